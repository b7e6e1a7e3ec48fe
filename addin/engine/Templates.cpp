// ReadTemplateFile and ApplyTemplate: the template files and the engine's current template.
#include "addin/engine/Templates.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/clsTemplate.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/FileAccess.h"
#include "platform/win/Files.h"
#include "shared/ErrorReport.h"

#include <new>
#include <optional>
#include <string_view>
#include <vector>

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
void TakeBlockLine(std::string line, clsTemplate& Template, int index) {
    if (index == 1 && Template.Name().empty())
        Template.SetName(std::move(line));
    else if (index == 2 && Template.BlockLine2().empty())
        Template.SetBlockLine2(std::move(line));
    else if (index == 3 && Template.BlockLine3().empty())
        Template.SetBlockLine3(std::move(line));
}

// The template text of a file's bytes, its block taken into Template. Lines are read as Line Input
// reads them: an empty file, or one that ends inside its block, raises 62 (block lines read before
// that stay).
std::string ReadTemplateText(std::string_view bytes, clsTemplate& Template) {
    std::vector<std::string_view> lines = vb::SplitLines(bytes);
    if (lines.back().empty())
        lines.pop_back(); // a final line break ends the last line; an empty file has none
    std::size_t next = 0;
    auto lineInput = [&] {
        if (next == lines.size())
            vb::Raise(vb::err::InputPastEndOfFile);
        return std::string(lines[next++]);
    };
    std::string first = lineInput();
    std::string text;
    bool firstLine = true;
    if (IsBlockMarker(first)) {
        for (int index = 1; index <= 3; ++index)
            TakeBlockLine(lineInput(), Template, index);
    } else {
        text = std::move(first);
        firstLine = false;
    }
    while (next < lines.size()) {
        if (!firstLine)
            text += "\r\n";
        text += lines[next++];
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

// The file's bytes; nullopt when the file is there but cannot be read, with why (naming the file) in
// Unreadable when given.
std::optional<std::string> TemplateBytes(const std::string& path, std::string* Unreadable) {
    try {
        return vbide::files::Read(path);
    } catch (const vb::Error& error) {
        if (Unreadable)
            *Unreadable = error.Description();
    } catch (const std::bad_alloc&) {
        if (Unreadable)
            *Unreadable = "'" + path + "' cannot be read: " + vb::ErrorText(vb::err::OutOfMemory);
    }
    return std::nullopt;
}

} // namespace

bool ReadTemplateFile(const std::string& FileBase, const std::string& Ext, clsTemplate& Template,
                      std::string* Unreadable) {
    const std::string path = FileBase + Ext;
    std::string text;
    bool result = true;
    if (NormalFileExists(path)) {
        try {
            if (const auto bytes = TemplateBytes(path, Unreadable))
                text = ReadTemplateText(*bytes, Template);
            else
                result = false;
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
    std::string shownName;
    clsTemplate Template;
    std::string unreadable; // why the first file that is there could not be read
    ErrorReport::RunSteps(
        ": AddIn.ApplyTemplate",
        {
            {10,
             [&] {
                 if (!goEngine)
                     vb::Raise(vb::err::ObjectVariableNotSet);
             }},
            {20,
             [&] {
                 const std::string folder = vb::Trim(goEngine->TemplatePath());
                 shownName = vb::Trim(Name).empty() ? goEngine->DefaultTemplate() : Name;
                 base = folder + shownName;
                 Template.SetName(shownName);
             }},
            {30,
             [&] {
                 ReadTemplateFile(base, ".hdr", Template, &unreadable);
                 goEngine->SetHeaderText(Template.Header());
             }},
            {40,
             [&] {
                 ReadTemplateFile(base, ".ftr", Template, unreadable.empty() ? &unreadable : nullptr);
                 goEngine->SetFooterText(Template.Footer());
             }},
            {50,
             [&] {
                 goEngine->SetTemplateFault(unreadable.empty() ? std::string()
                                                               : "The template " + shownName +
                                                                     " cannot be read: " + unreadable);
             }},
        });
}

bool TemplateReadable(const std::string& Name) {
    auto& engine = EnsureEngine();
    if (engine.TemplateFault().empty())
        return true;
    ApplyTemplate(Name);
    if (engine.TemplateFault().empty())
        return true;
    ui::MsgBox(engine.TemplateFault() + vb::vbCrLf + vb::vbCrLf + "Nothing was changed.",
               ui::vbOKOnly | ui::vbExclamation, vb::App().Title());
    return false;
}
