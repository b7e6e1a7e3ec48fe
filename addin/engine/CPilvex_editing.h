#pragma once
// Helpers shared by the engine's source-editing files (CPilvex_scanning.cpp, CPilvex_insert.cpp,
// CPilvex_remove.cpp, CPilvex_numbering.cpp); not part of the engine's interface.
//
// Text tests here never allocate: they run once or more per source line.
#include "addin/engine/CPilvex.h"
#include "platform/vb/Text.h"

#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {
class CodeModule;
}
class clsMessages;

// The geometry of one procedure as the environment reports it for a name and kind.
struct CPilvex::ProcGeometry {
    long Kind{99};
    long StartLine{0};
    long DeclarationLine{0};
    long RegionEnd{0}; // StartLine + ProcCountLines - 1
};

// The procedure that the walks of the insertion and the removal meet at a line.
//   Procedure  the procedure holding the line. Where the environment answers another procedure of
//              the same name (it answers the first), the geometry is read from the lines themselves;
//              a declaration whose alternatives stand in branches of #If ... #Else ... #End If counts
//              as one procedure from its first declaration through its End line.
//   Duplicate  a second procedure of the name and kind that is not in another #If branch than the
//              one the environment answers: the environment cannot reach it. The geometry is its own.
//   None       no procedure at the line (declarations section, or nothing the environment knows).
struct CPilvex::ProcedureAt {
    enum class Found { None, Procedure, Duplicate };
    Found What{Found::None};
    std::string Name;
    ProcGeometry Geometry;
    long EndLine{0}; // the End line, 0 when the procedure has none
};

namespace editing {

using vb::IsBlank;
using vb::TrimBlanks;

// 1-based position of Needle in Text from Start on, compared without regard to case; 0 when absent
// (also for an empty needle).
inline long FindText(std::string_view Text, std::string_view Needle, long Start = 1) {
    const std::size_t at = Start < 1 ? std::string_view::npos
                                     : vb::FindNoCase(Text, Needle, static_cast<std::size_t>(Start - 1));
    return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}
inline bool ContainsText(std::string_view Text, std::string_view Needle) {
    return vb::FindNoCase(Text, Needle) != std::string_view::npos;
}

// The line's first character that is not a blank, '\0' when there is none: the cheap first test of
// the keyword tests below, which run on every line of a walk.
inline char FirstNonBlank(std::string_view line) {
    const std::string_view rest = vb::TrimLeftBlanks(line);
    return rest.empty() ? '\0' : rest.front();
}
// Whether that character is the letter (given in lower case) or a digit, which may begin a line
// number before the statement.
inline bool MayBeginWith(std::string_view line, char lowerLetter) {
    const char c = FirstNonBlank(line);
    return (c | 0x20) == lowerLetter || (c >= '0' && c <= '9');
}

// Whether a statement character stands at `after`: a keyword text matched just before it is then part
// of a longer word.
inline bool WordGoesOn(std::string_view text, std::size_t after) {
    if (after >= text.size())
        return false;
    const auto c = static_cast<unsigned char>(text[after]);
    return std::isalnum(c) || c == '_';
}

// CPilvex::IsEndProc on a view: the line begins with End Sub, End Function or End Property.
bool EndsProcedure(std::string_view line);

// The line, trimmed, ends with "_": the statement goes on on the next line.
bool Continues(std::string_view line);
// CPilvex::MatchFirstToken with any of the keywords, without making a string of each.
bool BeginsWithAny(std::string_view line, std::initializer_list<std::string_view> keywords);

// The statement of a line without a leading line number (digits and a blank, tab or colon).
std::string_view WithoutNumber(std::string_view line);

// The statement (trimmed, without a line number) begins a Select Case block.
bool OpensSelectCase(std::string_view line);
// The statement begins with the keyword "Case".
bool IsCaseLine(std::string_view line);

// A procedure declaration: Sub, Function or Property, after any of Public, Private, Friend, Global
// and Static.
bool DeclaresProcedure(std::string_view line);
// The declaration on that line ends its procedure on the same logical line ("Sub A(): End Sub").
bool EndsOnItsDeclaration(const vbide::CodeModule& module, long declaration);
// The first line after a declaration: past its continuation lines and, when its alternatives stand in
// the branches of an #If block ("#If Win32 Then", declaration, "#Else", declaration, "#End If"), past
// that block's "#End If". Never beyond Limit + 1.
long AfterDeclaration(const vbide::CodeModule& module, long declaration, long Limit);
// The declaration with its continuation lines (none beyond lastLine), joined by CR LF: the filters
// look at all of it, since a trailing comment (skip tag, routine marker) stands on its last line.
std::string FullDeclaration(const vbide::CodeModule& module, long declarationLine, long lastLine);

// The logical line that begins at `first`: its continuation lines joined on, each " _" replaced by a
// blank. `last` receives its last physical line.
std::string LogicalLine(const vbide::CodeModule& module, long first, long& last);

// What makes a procedure's line numbers part of its meaning, so that numbering and un-numbering
// must leave them as they are.
struct LineNumberUse {
    std::string jump;     // the first line number it jumps to, "" when it jumps to none
    bool testsErl{false}; // it tests Erl against a line

    explicit operator bool() const { return !jump.empty() || testsErl; }
};

// How the procedure declared at `declaration` uses its line numbers.
// It jumps to a line number given after GoTo or GoSub (also in the list of On ... GoTo and
// On ... GoSub), after On Error GoTo (0 and -1 switch the handler off and name no line), after Resume
// (Resume 0 resumes at the failing statement and names none), or standing alone after Then or Else
// ("If x Then 10"). The statements after Then and Else of a one-line If are read as statements of
// their own ("If n < 3 Then Resume 10", "If x Then On Error GoTo 0"). The first such number is the
// answer's jump.
// It tests Erl when Erl is compared (=, <>, <, >, <=, >=) with anything but 0 ("If Erl = 20 Then",
// "IIf(Erl > 100, ...)"; "If Erl <> 0 Then" asks only whether the line had a number), or stands in
// a Select Case statement ("Select Case Erl"). Erl as a value to report ("line " & Erl, an argument,
// "l = Erl") is no test: the error handlers that the insertion writes read it so.
// Strings and comments are not read. The procedure's lines run from its body (past the
// declaration's continuation lines and #If alternatives) through its End line, or up to the next
// declaration when it has none. Such a procedure's line numbers are its labels.
LineNumberUse LineNumberJump(const vbide::CodeModule& module, long declaration);

// The Exit statement the insertion puts before a footer: a tab, "Exit " and the kind word.
std::string ExitLine(long TypeCode, const std::string& DeclarationLine);

// Conditional-compilation lines.
enum class Directive { None, If, Else, EndIf }; // #ElseIf counts as Else
Directive DirectiveOf(std::string_view line);
// The two lines stand in different branches of one #If block, so only one of them is compiled.
bool InExclusiveBranches(const vbide::CodeModule& module, long a, long b);

// Whether a line stands between a Select Case and its first Case, where neither a line number nor
// a logging statement may stand. Branches of #If blocks are followed: a Case that is the first one
// in an #Else branch is still a first Case, and after "#End If" the next Case counts as first when
// any branch left the Select Case without one.
class FirstCaseTracker {
public:
    explicit FirstCaseTracker(bool awaiting = false) : m_awaiting(awaiting) {}
    bool Awaiting() const { return m_awaiting; }
    // Takes in one line (after it has been judged by Awaiting).
    void See(std::string_view line);

private:
    struct Frame {
        bool atIf;      // awaiting a Case where the #If began
        bool anyBranch; // some branch ended awaiting one
    };
    bool m_awaiting;
    std::vector<Frame> m_frames;
};

// The progress window (created when missing) and one round of the message pump.
clsMessages& Messages();
void Pump();

} // namespace editing
