#pragma once
// vbide::CodeModule: the code of one component as the code window shows it, with the procedure
// geometry of the development environment.
//
// Loading and saving (contract with the component):
//   The component hands over every line of its file that follows the designer block (for a .bas,
//   the whole file), without line ends: CodeModule(name, fileLines) or Load(fileLines). Lines that
//   begin with "Attribute " (any case) are hidden: they are not counted, not numbered and not
//   searched. Hidden lines before the first visible line stay at the top; every other hidden line
//   stays attached to the visible line above it and moves with it. AllLinesForSave() gives back the
//   visible and hidden lines in file order, so loading and saving an unchanged module gives the same
//   lines. Deleting a visible line drops the hidden lines attached to it (as deleting a procedure
//   drops its attributes); ReplaceLine keeps them.
//   Every change through the editing members increments Revision() and calls the change handler
//   (SetChangeHandler); Load does neither.
//
// Lines and errors:
//   Lines are numbered from 1 and are physical lines (a " _" continuation does not merge them).
//   Lines(start, count) joins with CR LF, no break after the last line. Text given to InsertLines,
//   ReplaceLine and AddFromString is split at CR LF (a lone CR or LF also breaks a line); "" is one
//   empty line and a final CR LF adds an empty line.
//   A line number outside the module raises error 9 ("Subscript out of range"): Lines needs
//   1 <= start and start + count - 1 <= CountOfLines (count 0 is allowed for start up to
//   CountOfLines + 1 and gives ""); InsertLines takes 1..CountOfLines + 1 (the latter appends);
//   DeleteLines and ReplaceLine take existing lines only. A negative count raises error 5.
//   Edits do not enforce the line-length and continuation limits; the structure check reports them
//   (StructureCheck.h).
//   A procedure looked up by a name and kind that does not exist raises error 35 ("Sub or Function
//   not defined"); names compare without regard to case; with two procedures of the same name and
//   kind, the first one answers.
//
// Procedure geometry (kinds: 0 Sub or Function, 1 Property Let, 2 Property Set, 3 Property Get):
//   - A procedure's declaration is a Sub, Function or Property Get/Let/Set statement, optionally
//     prefixed by Public, Private, Friend, Global and/or Static, as the first statement of a line
//     that is not a continuation. Declare statements, Event lines and Type or Enum blocks are
//     declarations, not procedures. ProcBodyLine is the declaration's first physical line, also
//     when the declaration is continued.
//   - A procedure ends at its first "End Sub", "End Function" or "End Property" statement (also one
//     behind a line number or label, or on the declaration's own line: "Sub A(): Beep: End Sub").
//     A declaration met before that End begins a new procedure; the one without an End then ends
//     on the line before the new one's declaration.
//   - CountOfDeclarationLines is the last physical line of the last statement (not blank, not a
//     comment) above the first procedure's declaration, 0 when there is none. Without procedures
//     the whole module is the declarations section: CountOfDeclarationLines = CountOfLines.
//   - The first procedure starts at CountOfDeclarationLines + 1: blank and comment lines above it
//     are its own.
//   - Between two procedures, the comment lines directly below the first one's End line (no blank
//     line between) stay with it; the next procedure starts at the first line that is not such a
//     comment (a blank line, for example). A comment ending in " _" carries its continuation line.
//   - The last procedure owns every line after its End, to the end of the module.
//   - ProcCountLines = last line - ProcStartLine + 1. ProcOfLine answers "" and kind 0 for a line
//     of the declarations section.
//
// Storage: the lines of a module live in one block of text (LineStore.h), about 8 bytes a line
// beside the text itself.
//
// Cost: the procedure index is kept up to date by each edit; an edit that touches no declaration,
// End or continued line only moves the procedures below it, one that does re-reads the procedures
// around it. Line storage has a movable gap, so a top-to-bottom walk that edits as it goes costs
// time in proportion to the module, not to the module times the edits. Lookup by name is a hash
// lookup; ProcOfLine is a binary search.
//
// Find(target, startLine, startColumn, endLine, endColumn, wholeWord, matchCase, patternSearch)
//   searches from (startLine, startColumn) through (endLine, endColumn), columns from 1, both ends
//   inclusive; endLine -1 (or one below the last line) means the last line and endColumn -1 the
//   end of the line. A match lies on
//   one line. On success the four positions are set to the match: its first line and column, and
//   the same line with the column after its last character (so SetSelection with them selects it).
//   Without matchCase, ASCII letters compare without regard to case. wholeWord needs no letter,
//   digit or "_" on either side. patternSearch knows "*" (any run of characters, the shortest that
//   matches) and "?" (one character). matchCase together with patternSearch raises error 5, as does
//   a start line below 1. An empty target, an empty module or a start line below the last line
//   finds nothing (so "search again from the line after the match" ends cleanly at the last line).
//
// AddFromString inserts before the first procedure's start (CountOfDeclarationLines + 1), at the
// end when there is none.
#include "platform/vbide/Members.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

class CodePane;
class VBComponent;

inline constexpr long vbext_pk_Proc = 0;
inline constexpr long vbext_pk_Let = 1;
inline constexpr long vbext_pk_Set = 2;
inline constexpr long vbext_pk_Get = 3;

class CodeModule {
public:
    explicit CodeModule(std::string name = {}, std::vector<std::string> fileLines = {});
    ~CodeModule();
    CodeModule(const CodeModule&) = delete;
    CodeModule& operator=(const CodeModule&) = delete;
    CodeModule(CodeModule&& other) noexcept;
    CodeModule& operator=(CodeModule&& other) noexcept;

    const std::string& Name() const;
    void SetName(std::string name);
    VBComponent* Parent() const;
    void SetParent(VBComponent* parent);
    vbide::CodePane& CodePane();
    const vbide::CodePane& CodePane() const;

    // Text
    std::string Lines(long startLine, long count) const;
    long CountOfLines() const;
    long CountOfDeclarationLines() const;
    void InsertLines(long line, std::string_view code);
    void DeleteLines(long startLine, long count = 1);
    void ReplaceLine(long line, std::string_view code);
    void AddFromString(std::string_view code);

    // Procedures
    std::string ProcOfLine(long line, long& procKind) const;
    long ProcStartLine(std::string_view procName, long procKind) const;
    long ProcBodyLine(std::string_view procName, long procKind) const;
    long ProcCountLines(std::string_view procName, long procKind) const;

    bool Find(std::string_view target, long& startLine, long& startColumn, long& endLine, long& endColumn,
              bool wholeWord = false, bool matchCase = false, bool patternSearch = false) const;

    // The module's members as they stand now (a snapshot).
    vbide::Members Members() const;

    // Host side: loading, saving, change tracking.
    void Load(std::vector<std::string> fileLines);
    // The same from views (read before Load returns).
    void LoadViews(const std::vector<std::string_view>& fileLines);
    std::vector<std::string> AllLinesForSave() const;
    // The same lines as views into the module, valid until its next change (saving many modules).
    std::vector<std::string_view> LineViewsForSave() const;
    unsigned long Revision() const;
    void SetChangeHandler(std::function<void()> handler);

    // One visible line without its break (1-based; error 9 outside), cheaper than Lines(line, 1).
    // The view is valid until the next change of the module.
    std::string_view Line(long line) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<vbide::CodePane> m_pane;
};

} // namespace vbide
