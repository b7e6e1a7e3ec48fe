// ReadTemplateFile and ApplyTemplate: the template files and the engine's current template.
#include "addin/engine/Templates.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/clsTemplate.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "shared/ErrorReport.h"

#include <new>
#include <optional>

namespace {

constexpr const char* BlockMarker = "DO NOT CHANGE THE NEXT 4 LINES";

// The first item of a line as free-format input reads a text: leading blanks dropped, then either a
// quoted text up to its closing quote, or everything up to the first comma with blanks around it
// dropped.
std::string FirstInputItem(const std::string& line) {
    const std::string rest = vb::LTrim(line);
    if (!rest.empty() && rest.front() == '"') {
        const auto close = rest.find('"', 1);
        return rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return vb::Trim(rest.substr(0, rest.find(',')));
}

bool IsBlockMarker(const std::string& line) {
    return vb::StrComp(FirstInputItem(line), BlockMarker, vb::Compare::Text) == 0;
}

// A block line fills its property only while the property is still empty.
void TakeBlockLine(win::TextFile& file, clsTemplate& Template, int index) {
    std::string line = file.LineInput();
    if (index == 1 && Template.Name().empty())
        Template.SetName(std::move(line));
    else if (index == 2 && Template.BlockLine2().empty())
        Template.SetBlockLine2(std::move(line));
    else if (index == 3 && Template.BlockLine3().empty())
        Template.SetBlockLine3(std::move(line));
}

std::string ReadTemplateText(const std::string& path, clsTemplate& Template) {
    win::TextFile file(path, win::OpenMode::Input);
    std::string first = file.LineInput(); // an empty file fails here
    std::string text;
    bool firstLine = true;
    if (IsBlockMarker(first)) {
        for (int index = 1; index <= 3; ++index)
            TakeBlockLine(file, Template, index);
    } else {
        text = std::move(first);
        firstLine = false;
    }
    while (!file.Eof()) {
        if (!firstLine)
            text += "\r\n";
        text += file.LineInput();
        firstLine = false;
    }
    return text;
}

bool NormalFileExists(const std::string& path) {
    try {
        return !win::ListDir(path, win::vbNormal | win::vbReadOnly).empty();
    } catch (const vb::Error&) {
        return false;
    }
}

} // namespace

bool ReadTemplateFile(const std::string& FileBase, const std::string& Ext, clsTemplate& Template) {
    const std::string path = FileBase + Ext;
    std::string text;
    bool result = true;
    if (NormalFileExists(path)) {
        try {
            text = ReadTemplateText(path, Template);
        } catch (const vb::Error&) {
            text.clear();
            result = false;
        } catch (const std::bad_alloc&) {
            text.clear();
            result = false;
        }
    }
    if (Ext == ".hdr")
        Template.SetHeader(std::move(text));
    else
        Template.SetFooter(std::move(text));
    return result;
}

void ApplyTemplate(const std::string& Name) {
    std::string base;
    clsTemplate Template;
    ErrorReport::RunSteps(": AddIn.ApplyTemplate", {
                                                       {10,
                                                        [&] {
                                                            if (!goEngine)
                                                                vb::Raise(vb::err::ObjectVariableNotSet);
                                                        }},
                                                       {20,
                                                        [&] {
                                                            const std::string folder =
                                                                vb::Trim(goEngine->TemplatePath());
                                                            if (vb::Trim(Name).empty()) {
                                                                base = folder + goEngine->DefaultTemplate();
                                                                Template.SetName(goEngine->DefaultTemplate());
                                                            } else {
                                                                base = folder + Name;
                                                                Template.SetName(Name);
                                                            }
                                                        }},
                                                       {30,
                                                        [&] {
                                                            ReadTemplateFile(base, ".hdr", Template);
                                                            goEngine->SetHeaderText(Template.Header());
                                                        }},
                                                       {40,
                                                        [&] {
                                                            ReadTemplateFile(base, ".ftr", Template);
                                                            goEngine->SetFooterText(Template.Footer());
                                                        }},
                                                   });
}
