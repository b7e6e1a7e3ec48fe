#pragma once
// clsASPGenerator: writes one form of the open project as an HTML page. Each control becomes an
// element in a table layout that follows the controls' places, the form's event code a VBScript
// block, and pictures are saved beside the page.
//
// The page, in order: HTMLHeader, FORMHeader, one single-row table per row of controls (controls
// whose rounded Top is equal share a row, ordered by Left, Width and their place in the designer),
// "</FORM>", the script block, "</BODY>", "</HTML>". Each control sits in a right-aligned cell whose
// width is the gap from the previous control's right edge in that row (or the form's left edge).
//
//   goASPGenerator->SetFilename("C:\\Pages\\frmOrder.html");
//   goASPGenerator->SetHTMLHeader(...);
//   goASPGenerator->SetFORMHeader("<FORM method=POST action=\"x\">");
//   long result = goASPGenerator->ConvertForm(*component->Designer());   // 0 or an error number
//
// Choices made here:
//   - Geometry is read in pixels: the form is switched to ScaleMode 3 for the reading and the
//     divisor is 1 whatever the form's own scale (a user scale, 0, converts too). The form's
//     ScaleMode and every control's position are put back as they were on every way out, so the
//     user's form is left unchanged.
//   - Controls that have no place on a page (a Timer, a Menu, any control without Top, Left or
//     Width) are passed over.
//   - The page is built whole in memory; the page's target is checked (its folder, and that the page
//     can be written there: not a folder, not a read-only file) before any picture is saved, so a bad
//     page path writes nothing, and the page replaces an older one only once complete (temporary
//     file and rename). Pictures are saved beside the page ("name.gif" when the page's
//     path has no folder); their src attribute is that same path. A member of a control array,
//     whose name the others share, saves its picture as "name(index).gif" (a name no control can
//     have), so that each picture has a file of its own. A picture whose file would lie
//     anywhere but in the page's folder is not saved (a line in Problems()): the converter writes
//     only into the folder the user chose.
//   - Text and attribute values (captions, list items, font names) are HTML-escaped, and a Label's
//     face is quoted. HTMLHeader and FORMHeader are written as given: whoever builds them escapes.
//   - An option button (OptionButton, or RadioButton) becomes a radio input, "checked" when its
//     Value is not 0 (True is -1).
//   - A control whose element or picture failed keeps the element built so far (an <object>) and
//     leaves a line in Problems(); the conversion goes on.
//   - Each Sub name is written once in the script block (control arrays, names with underscores).
//   - A Sub's body starts after the last line of a continued declaration, and "Next <counter>"
//     keeps only "Next", with the counter as a comment, since VBScript allows no counter there.
//   - The first script part is built before the second: a procedure both would take (a handler of a
//     control whose name holds an underscore, txt_Comment_Click) goes into the first.
//   - Code is copied into the script block so that the page's parser cannot read any of it as markup:
//     no end tag ("</" and a letter: an HTML 4 parser ends the block at any of them, a newer one at
//     "</script") and no "<!--" (inside which "<script" would hide the block's own end tag). A string
//     literal holding one is split after the "<" and joined again, in parentheses, so that the
//     script sees the same text ("a</SCRIPT>" becomes ("a<" & "/SCRIPT>")); outside a literal (a
//     comment) a blank is written after the "<". A Const whose value holds such text no longer
//     compiles, since VBScript takes only a literal there: the page's markup is kept whole first.
//   - Any error of the environment other than 35 (no such procedure) stops the conversion, and its
//     number is the result; nothing of the page is written then.
#include "platform/vb/Variant.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vbide {
class CodeModule;
class VBControl;
class VBForm;
} // namespace vbide

class clsASPGenerator : public vb::Object {
public:
    const std::string& Filename() const noexcept { return msFilename; }
    void SetFilename(std::string value) { msFilename = std::move(value); }
    const std::string& HTMLHeader() const noexcept { return msHTMLHeader; }
    void SetHTMLHeader(std::string value) { msHTMLHeader = std::move(value); }
    const std::string& FORMHeader() const noexcept { return msFORMHeader; }
    void SetFORMHeader(std::string value) { msFORMHeader = std::move(value); }

    // 0 when the page has been written, otherwise the number of the error that stopped it.
    long ConvertForm(vbide::VBForm& Designer, std::optional<std::string> FileName = std::nullopt);
    // The description of the error that stopped the last conversion; "" when it wrote its page.
    const std::string& Failure() const noexcept { return msFailure; }

    // Status lines for the controls of the last conversion whose element or picture failed.
    const std::vector<std::string>& Problems() const noexcept { return mProblems; }
    // The files the last conversion wrote, as full Windows paths: its pictures, then the page.
    const std::vector<std::string>& Written() const noexcept { return mWritten; }

    // The script block's pieces, public for their tests.
    static std::string BuildScriptProc(const std::string& ProcName, const std::string& ScriptName,
                                       vbide::CodeModule& module);
    static std::string RemoveInvalidVBScript(const std::string& ProcName, vbide::CodeModule& module);
    static bool IsEndProc(const std::string& line);
    static bool MatchFirstToken(const std::string& line, const std::string& token);
    // Code (lines joined by CR LF) written so that the page's parser reads none of it as markup.
    static std::string GuardScriptMarkup(const std::string& code);

    static std::string HtmlEscape(const std::string& text);

private:
    struct Picture {
        std::string path;
        std::string control;
        std::string bytes;
    };

    std::string BuildBody(vbide::VBForm& designer, const std::string& pictureFolder,
                          std::vector<Picture>& pictures);
    std::string ControlToHTML(vbide::VBControl& Control, double ScaleDivisor,
                              const std::string& PictureFolder, std::vector<Picture>& pictures);
    std::string AddTableInfo(std::optional<int> Kind = std::nullopt);
    std::string FirstScriptPart(vbide::VBForm& designer, vbide::CodeModule& module);
    std::string SecondScriptPart(vbide::CodeModule& module);
    std::string ScriptProcOnce(const std::string& procName, const std::string& scriptName,
                               vbide::CodeModule& module);
    void WritePage(const std::string& page, const std::vector<Picture>& pictures);

    std::string msFilename;
    std::string msHTMLHeader;
    std::string msFORMHeader;
    bool mbTableOpen{false};
    std::string msFailure;
    std::vector<std::string> mProblems;
    std::vector<std::string> mWritten;
    std::vector<std::string> mWrittenSubs; // of the conversion under way
};

// The add-in's one generator, made by the connection with its context menus and released with it.
extern std::shared_ptr<clsASPGenerator> goASPGenerator;
clsASPGenerator& EnsureASPGenerator();
