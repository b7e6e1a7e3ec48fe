#include "addin/tools/clsASPGenerator.h"

#include "addin/engine/TamsikCommon.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBForm.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "shared/RegistryTools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <tuple>

std::shared_ptr<clsASPGenerator> goASPGenerator;

clsASPGenerator& EnsureASPGenerator() {
    if (!goASPGenerator)
        goASPGenerator = std::make_shared<clsASPGenerator>();
    return *goASPGenerator;
}

namespace {

constexpr const char* CrLf = "\r\n";
constexpr const char* Tab = "\t";
constexpr long ErrNoSuchProcedure = 35;

// Page events of a control's handlers: the VB procedure's suffix and the VBScript Sub's suffix.
struct EventMapping {
    const char* vbSuffix;
    const char* scriptSuffix;
};
constexpr EventMapping ControlEvents[] = {
    {"_Click", "_Click"},       {"_DblClick", "_OnDblClick"}, {"_MouseMove", "_OnMouseOver"},
    {"_MouseUp", "_OnMouseUp"}, {"_KeyDown", "_OnKeyDown"},   {"_KeyPress", "_OnKeyPress"},
    {"_KeyUp", "_OnKeyUp"},
};
// Members whose suffix occurs in this text are event handlers that the first part maps (or drops).
constexpr const char* EventSuffixes = "_Click_DblClick_MouseMove_MouseUp_KeyDown_KeyPress_KeyUp_Unload_Load";

std::shared_ptr<vbide::Property> PropertyOf(vbide::VBControl& control, const char* name) {
    return control.Properties()->Item(name);
}
vb::Variant ValueOf(vbide::VBControl& control, const char* name) {
    return PropertyOf(control, name)->Value();
}
std::string TextOf(vbide::VBControl& control, const char* name) {
    return vb::CStr(ValueOf(control, name));
}
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The designer's geometry in pixels for the time of a conversion. The form is switched to ScaleMode
// 3; on leaving, its ScaleMode comes back and every position that the two conversions moved (they
// round) is put back to the value it had, so that the form is left as the user made it.
class PixelScale {
public:
    explicit PixelScale(vbide::VBForm& form) : m_form(form) {
        m_scaleMode = form.Properties()->Item("ScaleMode")->Value();
        if (vb::CLng(m_scaleMode) == 3)
            return;
        m_scaleModeWritten = form.Root()->FindProperty("ScaleMode") != nullptr;
        Remember(form.RootControl());
        for (const auto& control : form.VBControls()->All())
            Remember(control);
        form.Properties()->Item("ScaleMode")->SetValue(3L);
        m_switched = true;
    }
    ~PixelScale() {
        if (!m_switched)
            return;
        // The form stays as it is; a destructor has nobody to tell.
        vb::ResumeNext([&] {
            m_form.Properties()->Item("ScaleMode")->SetValue(m_scaleMode);
            if (!m_scaleModeWritten) // the form had the default scale: leave no line for it
                m_form.Root()->RemoveProperty("ScaleMode");
            for (const auto& [property, value] : m_positions)
                if (vb::CDbl(property->Value()) != vb::CDbl(value))
                    property->SetValue(value);
        });
    }
    PixelScale(const PixelScale&) = delete;
    PixelScale& operator=(const PixelScale&) = delete;

private:
    void Remember(const std::shared_ptr<vbide::VBControl>& control) {
        static constexpr const char* Positions[] = {"Left",       "Top",         "Width",     "Height",
                                                    "X1",         "X2",          "Y1",        "Y2",
                                                    "ScaleWidth", "ScaleHeight", "ScaleLeft", "ScaleTop"};
        for (const char* name : Positions) {
            // The control has no such property.
            vb::ResumeNext([&] {
                auto property = control->Properties()->Item(name);
                m_positions.emplace_back(property, property->Value());
            });
        }
    }

    vbide::VBForm& m_form;
    vb::Variant m_scaleMode;
    bool m_switched{false};
    bool m_scaleModeWritten{false};
    std::vector<std::pair<std::shared_ptr<vbide::Property>, vb::Variant>> m_positions;
};

// Where a control goes on the page: its row (Top), its place in the row (Left, then Width) and its
// place in the designer. Ordered as numbers, so negative or very large positions order sensibly too.
struct Placement {
    long top;
    long left;
    long width;
    long index;
    auto operator<=>(const Placement&) const = default;
};

// Top, Left and Width as whole numbers, halves away from zero; nothing for a control that has no
// place on a page.
std::optional<Placement> PlacementOf(vbide::VBControl& control, long index) {
    const std::string className = control.ClassName();
    if (className == "Timer" || className == "Menu")
        return std::nullopt;
    try {
        auto whole = [&](const char* name) { return std::lround(vb::CDbl(ValueOf(control, name))); };
        return Placement{whole("Top"), whole("Left"), whole("Width"), index};
    } catch (const vb::Error&) {
        return std::nullopt;
    }
}

// Whether the text before `end` (exclusive) holds spaces only.
bool BlanksOnly(const std::string& text, std::size_t end) {
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end),
                       [](char c) { return c == ' '; });
}

// The counter after "Next" becomes a comment: VBScript closes a loop with "Next" alone.
std::string CommentNextCounter(const std::string& line) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || vb::StrComp(line.substr(start, 5), "Next ", vb::vbTextCompare) != 0)
        return line;
    std::size_t counter = line.find_first_not_of(' ', start + 5);
    if (counter == std::string::npos || line[counter] == '\'')
        return line;
    return line.substr(0, start + 5) + "' " + line.substr(start + 5);
}

// Whether markup that the page's parser reads inside a script block begins at `at`: an end tag
// ("</" and a letter: an HTML 4 parser ends the block at any, a newer one at "</script"), or the
// opening of an HTML comment "<!--" (inside which "<script" would hide the block's own end tag).
bool MarkupAt(std::string_view line, std::size_t at) {
    const std::string_view rest = line.substr(at);
    return (rest.size() >= 3 && rest.starts_with("</") &&
            std::isalpha(static_cast<unsigned char>(rest[2])) != 0) ||
           rest.starts_with("<!--");
}

// A string literal (quotes included; an unterminated one runs to the line's end) with its markup
// split after each "<" that begins it, the pieces joined by "&" in parentheses so that they stay one
// operand: "a</SCRIPT>" becomes ("a<" & "/SCRIPT>").
std::string GuardLiteral(std::string_view literal) {
    std::string pieces;
    bool split = false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        pieces += literal[i];
        if (literal[i] == '<' && MarkupAt(literal, i)) {
            pieces += "\" & \"";
            split = true;
        }
    }
    return split ? "(" + pieces + ")" : std::string(literal);
}

// The end of the string literal that opens at `at`: the position after its closing quote ("" is a
// quote inside it), or the line's end.
std::size_t LiteralEnd(std::string_view line, std::size_t at) {
    for (std::size_t i = at + 1; i < line.size(); ++i) {
        if (line[i] != '"')
            continue;
        if (i + 1 < line.size() && line[i + 1] == '"')
            ++i;
        else
            return i + 1;
    }
    return line.size();
}

// One line of code: markup in a string literal is split; outside one (a comment: code cannot hold
// such text) a blank after the "<" keeps the parser from reading it, and changes no meaning.
std::string GuardLine(std::string_view line) {
    std::string guarded;
    bool comment = false;
    for (std::size_t i = 0; i < line.size();) {
        if (!comment && line[i] == '"') {
            const std::size_t end = LiteralEnd(line, i);
            guarded += GuardLiteral(line.substr(i, end - i));
            i = end;
            continue;
        }
        comment = comment || line[i] == '\'';
        guarded += line[i];
        if (line[i] == '<' && MarkupAt(line, i))
            guarded += ' ';
        ++i;
    }
    return guarded;
}

} // namespace

std::string clsASPGenerator::GuardScriptMarkup(const std::string& code) {
    std::string guarded;
    std::size_t start = 0;
    while (start <= code.size()) {
        const std::size_t end = std::min(code.find(CrLf, start), code.size());
        guarded += GuardLine(std::string_view(code).substr(start, end - start));
        if (end == code.size())
            break;
        guarded += CrLf;
        start = end + 2;
    }
    return guarded;
}

std::string clsASPGenerator::HtmlEscape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

long clsASPGenerator::ConvertForm(vbide::VBForm& Designer, std::optional<std::string> FileName) {
    msFailure.clear();
    mProblems.clear();
    mWritten.clear();
    mWrittenSubs.clear();
    mbTableOpen = false;
    if (FileName)
        msFilename = vb::Replace(*FileName, "\"", "");
    try {
        std::string body;
        std::vector<Picture> pictures;
        {
            PixelScale pixels(Designer);
            body = BuildBody(Designer, TamsikCommon::GetPath(msFilename), pictures);
        }
        auto component = Designer.Parent();
        if (!component)
            vb::Raise(vb::err::ObjectVariableNotSet);
        auto* module = component->CodeModule();
        if (!module)
            vb::Raise(vb::err::ObjectVariableNotSet);
        // The parts in their order: a procedure is written once, in the first part that takes it.
        const std::string firstPart = FirstScriptPart(Designer, *module);
        const std::string secondPart = SecondScriptPart(*module);
        const std::string page =
            msHTMLHeader + CrLf + msFORMHeader + CrLf + body + CrLf + firstPart + CrLf + secondPart + CrLf;
        WritePage(page, pictures);
        return 0;
    } catch (const vb::Error& error) {
        msFailure = error.Description();
        return error.Number();
    }
}

std::string clsASPGenerator::BuildBody(vbide::VBForm& designer, const std::string& pictureFolder,
                                       std::vector<Picture>& pictures) {
    // The designer's list is made once: each Count or Item of VBControls walks the whole designer.
    const auto controls = designer.VBControls()->All();
    std::vector<Placement> placements;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (auto placement = PlacementOf(*controls[i], static_cast<long>(i)))
            placements.push_back(*placement);
    std::sort(placements.begin(), placements.end());

    constexpr double scaleDivisor = 1; // the positions are read in pixels
    std::string body;
    long rowTop = 0;
    long previousRight = 0;
    for (std::size_t k = 0; k < placements.size(); ++k) {
        const auto& place = placements[k];
        const long top = vb::CLng(place.top / scaleDivisor);
        const long left = vb::CLng(place.left / scaleDivisor);
        const long width = vb::CLng(place.width / scaleDivisor);
        if (k == 0 || top != rowTop) {
            body += AddTableInfo();
            previousRight = 0;
            rowTop = top;
        }
        body += std::string(Tab) + Tab + "<TD width=\"" + std::to_string(left - previousRight) +
                "\" align=right>" + CrLf;
        body += std::string(Tab) + Tab + Tab +
                ControlToHTML(*controls[static_cast<std::size_t>(place.index)], scaleDivisor, pictureFolder,
                              pictures) +
                CrLf;
        body += std::string(Tab) + Tab + "</TD>" + CrLf;
        previousRight = left + width;
    }
    if (mbTableOpen) // a form without controls opened no table
        body += AddTableInfo(2);
    return body + "</FORM>";
}

std::string clsASPGenerator::AddTableInfo(std::optional<int> Kind) {
    std::string open = std::string("<TABLE WIDTH=\"100%\" border=0>") + CrLf + Tab + "<TR>" + CrLf;
    std::string close = std::string(Tab) + "</TR>" + CrLf + "</TABLE>" + CrLf;
    if (Kind) {
        mbTableOpen = false;
        return *Kind == 1 ? open : close;
    }
    if (mbTableOpen)
        return close + open;
    mbTableOpen = true;
    return open;
}

std::string clsASPGenerator::ControlToHTML(vbide::VBControl& Control, double ScaleDivisor,
                                           const std::string& PictureFolder, std::vector<Picture>& pictures) {
    std::string name;
    std::string qn = "\"\"";
    long W = 0;
    long H = 0;
    std::string classId;
    try {
        name = TextOf(Control, "Name");
        qn = Quoted(HtmlEscape(name));
        W = vb::CLng(vb::CLng(ValueOf(Control, "Width")) / ScaleDivisor);
        H = vb::CLng(vb::CLng(ValueOf(Control, "Height")) / ScaleDivisor);
        // A member of a control array shares its name: its index tells its picture from the others'.
        const std::string member =
            Control.Index() < 0 ? name : name + "(" + std::to_string(Control.Index()) + ")";
        std::string picturePath = PictureFolder;
        if (!picturePath.empty() && picturePath.back() != '\\')
            picturePath += '\\';
        picturePath += member + ".gif";

        const std::string className = Control.ClassName();
        if (className == "TextBox") {
            if (vb::CBool(ValueOf(Control, "MultiLine")))
                return "<textarea rows=3 name=" + qn + " cols=20></textarea>";
            const std::string type = TextOf(Control, "PasswordChar").empty() ? "text" : "password";
            return "<input type=" + type + " name=" + qn +
                   " size=" + std::to_string(vb::CLng(ValueOf(Control, "MaxLength"))) + ">";
        }
        if (className == "ListBox" || className == "ComboBox") {
            auto list = Control.ControlObject();
            const long count = list->ListCount();
            std::string element =
                "<SELECT size=" + std::to_string(count == 0 ? 1 : count) + " name=" + qn + ">";
            for (long i = 0; i < count; ++i)
                element += std::string(CrLf) + "<OPTION>" + HtmlEscape(list->List(i)) + "</OPTION>";
            return element + "</SELECT>";
        }
        if (className == "CommandButton") {
            const std::string caption = TextOf(Control, "Caption");
            std::string type = "button";
            if (caption.find("Submit") != std::string::npos || vb::CBool(ValueOf(Control, "Default")))
                type = "submit";
            else if (caption.find("Reset") != std::string::npos)
                type = "reset";
            return "<input type=" + type + " value=" + qn + " name=" + qn + ">";
        }
        if (className == "CheckBox")
            return "<input type=checkbox name=" + qn +
                   " value=" + (vb::CLng(ValueOf(Control, "Value")) != 0 ? "ON" : "OFF") + ">";
        if (className == "OptionButton" || className == "RadioButton")
            return "<input type=radio value=" + qn + " " +
                   (vb::CBool(ValueOf(Control, "Value")) ? "checked" : "") + " name=" + qn + ">";
        if (className == "PictureBox" || className == "Image") {
            auto picture = std::dynamic_pointer_cast<vbide::StdPicture>(ValueOf(Control, "Picture").Object());
            if (picture && !picture->Data().empty())
                pictures.push_back({picturePath, member, picture->Data()});
            return "<input border=0 src=\"" + HtmlEscape(picturePath) + "\" width=" + std::to_string(W) +
                   " height=" + std::to_string(H) + " type=image>";
        }
        if (className == "Label") {
            auto font = std::dynamic_pointer_cast<vbide::StdFont>(ValueOf(Control, "Font").Object());
            return "<FONT Face=\"" + HtmlEscape(font ? font->Name : std::string()) + "\">" +
                   HtmlEscape(TextOf(Control, "Caption")) + "</FONT>";
        }
        classId =
            RegistryTools::fnsGetRegistryValue("HKEY_CLASSES_ROOT\\" + Control.ProgID() + "\\Clsid", "");
        if (!classId.empty())
            classId = classId.size() >= 2 ? classId.substr(1, classId.size() - 2) : std::string();
    } catch (const vb::Error& error) {
        mProblems.push_back("Control '" + name + "' was written as an object: " + error.Description());
    }
    return "<object classid=\"clsid:" + classId + "\" id=" + qn + " width=" + std::to_string(W) +
           " height=" + std::to_string(H) + "></object>";
}

void clsASPGenerator::WritePage(const std::string& page, const std::vector<Picture>& pictures) {
    // The page's folder first: a page that cannot be written leaves no pictures behind.
    const std::string folder = TamsikCommon::GetPath(msFilename);
    if (vb::Trim(msFilename).empty() || TamsikCommon::GetFile(msFilename).empty())
        vb::Raise(52); // Bad file name or number
    if (!folder.empty() && !win::FolderExists(folder))
        vb::Raise(76); // Path not found
    // The page is staged first (its temporary written beside it, every check of its target made),
    // so that a page that cannot be written leaves no pictures behind; it is put in place last.
    const auto file = win::ToNative(msFilename);
    win::AtomicWriteBatch pageWrite;
    pageWrite.Add(file, page);
    // Pictures go into the page's own folder and nowhere else, whatever their names hold.
    const auto pageFolder = file.parent_path();
    for (const auto& picture : pictures) {
        try {
            const auto pictureFile = win::ToNative(picture.path);
            if (pictureFile.parent_path() != pageFolder)
                vb::Raise(vb::err::BadFileNameOrNumber, {},
                          "'" + picture.path + "' lies outside the page's folder '" +
                              win::ToWindows(pageFolder) + "'");
            win::WriteFileAtomic(pictureFile, picture.bytes);
            mWritten.push_back(win::ToWindows(pictureFile));
        } catch (const vb::Error& error) {
            mProblems.push_back("Picture of '" + picture.control + "' was not saved: " + error.Description());
        }
    }
    pageWrite.Commit();
    mWritten.push_back(win::ToWindows(file));
}

std::string clsASPGenerator::FirstScriptPart(vbide::VBForm& designer, vbide::CodeModule& module) {
    std::string part = std::string(CrLf) + "<SCRIPT Language=VBScript>" + CrLf +
                       "' Converted from original VB Project using Pilvex" + CrLf +
                       "' Written by the Pilvex HTML form converter";
    for (const auto& control : designer.VBControls()->All()) {
        const std::string name = TextOf(*control, "Name");
        for (const auto& event : ControlEvents)
            part += ScriptProcOnce(name + event.vbSuffix, name + event.scriptSuffix, module);
    }
    part += ScriptProcOnce("Form_Load", "Window_OnLoad", module);
    part += ScriptProcOnce("Form_UnLoad", "Window_OnUnLoad", module);
    return part;
}

std::string clsASPGenerator::SecondScriptPart(vbide::CodeModule& module) {
    std::string part = CrLf;
    for (const auto& member : module.Members()) {
        const auto underscore = member.Name.find('_');
        if (underscore == std::string::npos ||
            vb::InStr(1, EventSuffixes, member.Name.substr(underscore), vb::vbTextCompare) == 0)
            part += ScriptProcOnce(member.Name, member.Name, module);
    }
    return part + CrLf + "</SCRIPT>" + CrLf + "</BODY>" + CrLf + "</HTML>";
}

std::string clsASPGenerator::ScriptProcOnce(const std::string& procName, const std::string& scriptName,
                                            vbide::CodeModule& module) {
    const bool written = std::any_of(mWrittenSubs.begin(), mWrittenSubs.end(), [&](const std::string& sub) {
        return vb::StrComp(sub, scriptName, vb::vbTextCompare) == 0;
    });
    if (written)
        return {};
    std::string text = BuildScriptProc(procName, scriptName, module);
    if (!text.empty())
        mWrittenSubs.push_back(scriptName);
    return text;
}

std::string clsASPGenerator::BuildScriptProc(const std::string& ProcName, const std::string& ScriptName,
                                             vbide::CodeModule& module) {
    try {
        std::string text = std::string(CrLf) + "Sub " + ScriptName + CrLf;
        if (module.ProcBodyLine(ProcName, 0) >= 1)
            text += CrLf + GuardScriptMarkup(RemoveInvalidVBScript(ProcName, module));
        else
            text += std::string(CrLf) + "' No VB Code was found for this control_Click Event";
        return text + CrLf + "End Sub" + CrLf;
    } catch (const vb::Error& error) {
        if (error.Number() == ErrNoSuchProcedure)
            return {};
        throw;
    }
}

std::string clsASPGenerator::RemoveInvalidVBScript(const std::string& ProcName, vbide::CodeModule& module) {
    long b = module.ProcBodyLine(ProcName, 0);
    if (b < 1)
        return {};
    const long c = module.ProcCountLines(ProcName, 0);
    if (c < 1)
        return {};
    // A declaration continued over several lines ends on its last line.
    const long last = module.CountOfLines();
    while (b < last && vb::Right(vb::RTrim(module.Line(b)), 2) == " _")
        ++b;
    long e = b + 2 + c;
    for (long line = b + 1; line <= std::min(b + 1 + c, last); ++line) {
        if (IsEndProc(std::string(module.Line(line)))) {
            e = line;
            break;
        }
    }
    const long end = std::min(e - 1, last);
    if (end < b + 1)
        return {};
    std::string body;
    for (long line = b + 1; line <= end; ++line) {
        if (line > b + 1)
            body += CrLf;
        body += CommentNextCounter(std::string(module.Line(line)));
    }
    if (body.empty())
        return {};
    // Type clauses become comments: " As Integer" -> " ' As Integer".
    for (std::size_t p = body.find(" As "); p != std::string::npos; p = body.find(" As ", p + 3)) {
        body.insert(p + 1, "' ");
        p += 2;
    }
    return body;
}

bool clsASPGenerator::IsEndProc(const std::string& line) {
    return MatchFirstToken(line, "End Function") || MatchFirstToken(line, "End Sub") ||
           MatchFirstToken(line, "End Property");
}

bool clsASPGenerator::MatchFirstToken(const std::string& line, const std::string& token) {
    const long p = vb::InStr(1, line, token, vb::vbTextCompare);
    if (p == 0)
        return false;
    const std::size_t before = static_cast<std::size_t>(p - 1);
    if (!BlanksOnly(line, before))
        return false;
    if (static_cast<long>(vb::Trim(line).size()) > p) {
        const std::size_t after = before + token.size();
        return after >= line.size() || line[after] == ' ';
    }
    return true;
}
