// CPilvex: line numbering and un-numbering.
#include "addin/engine/CPilvex_editing.h"

#include "addin/engine/clsMessages.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/CodePane.h"
#include "shared/ErrorReport.h"

#include <cctype>
#include <charconv>
#include <iterator>

using editing::TrimBlanks;

namespace {

// The lines a numbering run covers: the selection, or everything below the declarations.
void NumberingRange(vbide::CodeModule& module, bool SelectionOnly, long& first, long& last) {
    if (!SelectionOnly) {
        first = module.CountOfDeclarationLines() + 1;
        last = module.CountOfLines();
        return;
    }
    long firstColumn = 0, lastColumn = 0;
    module.CodePane().GetSelection(first, firstColumn, last, lastColumn);
}

// Digits, optionally with a sign and one decimal point.
bool IsNumericText(std::string_view text) {
    text = TrimBlanks(text);
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// An identifier directly followed by ":" (not ":="): VB reads it as a label.
bool BeginsWithLabel(std::string_view trimmed) {
    if (trimmed.empty() || !std::isalpha(static_cast<unsigned char>(trimmed[0])))
        return false;
    std::size_t at = 1;
    while (at < trimmed.size() &&
           (std::isalnum(static_cast<unsigned char>(trimmed[at])) || trimmed[at] == '_'))
        ++at;
    return at < trimmed.size() && trimmed[at] == ':' && (at + 1 == trimmed.size() || trimmed[at + 1] != '=');
}

bool IsCommentOrBlank(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    return trimmed.empty() || trimmed[0] == '\'';
}

// A line without its leading line number: the part after the first of the delimiter, ":" or " " that
// the line holds, when what stands before it is a number. Lines that begin with a blank have none.
std::string_view WithoutLineNumber(std::string_view line, std::string_view delimiter) {
    if (line.empty() || editing::IsBlank(line[0]))
        return line;
    for (const std::string_view separator : {delimiter, std::string_view(":"), std::string_view(" ")}) {
        const std::size_t at = line.find(separator);
        if (at == std::string_view::npos)
            continue;
        if (!IsNumericText(line.substr(0, at)))
            return line;
        return line.substr(at + separator.size());
    }
    return line;
}

// The status line for a procedure whose lines a numbering or un-numbering run leaves as they are:
// "... : it jumps to line 10." or, when it jumps to none, "... : it tests Erl.".
std::string LeftAloneStatus(std::string_view procedure, std::string_view module, std::string_view what,
                            const editing::LineNumberUse& use) {
    std::string text(procedure);
    text.append(" in ").append(module).append(" ").append(what);
    if (use.jump.empty())
        text.append(": it tests Erl.");
    else
        text.append(": it jumps to line ").append(use.jump).append(".");
    return text;
}

// What a line's number depends on from the last statement line above it.
struct PreviousStatement {
    bool continues{false};       // it goes on on this line
    bool opensSelectCase{false}; // this line is the first inside a Select Case

    static PreviousStatement Of(std::string_view line) {
        return {editing::Continues(line), editing::OpensSelectCase(line)};
    }
};

// Declarations, the ends of Type blocks and procedures, and directives: statements that never carry a
// number. The keywords are grouped by their first letter, so that a line meets only those that may
// match it (the test runs for every statement line).
bool IsDeclarationOrBlockEnd(std::string_view trimmed) {
    if (trimmed.empty())
        return false;
    switch (vb::FoldCase(static_cast<unsigned char>(trimmed[0]))) {
    case 'p':
        return editing::BeginsWithAny(trimmed, {"Private", "Public", "Property"});
    case 'f':
        return editing::BeginsWithAny(trimmed, {"Friend"});
    case 'g':
        return editing::BeginsWithAny(trimmed, {"Global"});
    case 'o':
        return editing::BeginsWithAny(trimmed, {"Option"});
    case 'c':
        return editing::BeginsWithAny(trimmed, {"Const"});
    case 'd':
        return editing::BeginsWithAny(trimmed, {"Declare"});
    case 't':
        return editing::BeginsWithAny(trimmed, {"Type"});
    case 'e':
        return editing::BeginsWithAny(trimmed, {"End Type", "End Function", "End Sub", "End Property"});
    case '#':
        return editing::BeginsWithAny(trimmed, {"#"});
    case 's':
        return editing::BeginsWithAny(trimmed, {"Static Sub", "Static Function", "Static Property"});
    default:
        return false;
    }
}

// Whether a line (without its old number) takes a number after the previous statement line.
bool TakesNumber(const CPilvex& engine, const PreviousStatement& previous, std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() && !engine.NumberBlankLines())
        return false;
    if (!trimmed.empty() && trimmed[0] == '\'' && !engine.NumberCommentLines())
        return false;
    if (previous.continues)
        return false;
    if (editing::Continues(line) && !editing::BeginsWithAny(line, {"If"}))
        return false;
    if (!trimmed.empty() && trimmed.back() == ':')
        return false;
    // The keyword tests need the first letter to match: most lines are told by it alone.
    const unsigned char first = trimmed.empty() ? 0 : vb::FoldCase(static_cast<unsigned char>(trimmed[0]));
    if (first == 'd' && editing::BeginsWithAny(trimmed, {"Dim"}))
        return engine.NumberDims();
    if ((first == 's' || first == 'f') && editing::BeginsWithAny(trimmed, {"Sub", "Function"}))
        return false;
    // The first line inside a Select Case: only a Case may stand there. The previous statement
    // decides, not a comment or string that mentions the words.
    if (previous.opensSelectCase)
        return false;
    if (IsDeclarationOrBlockEnd(trimmed))
        return false;
    if (!trimmed.empty() && trimmed[0] == '#')
        return false;
    // The first field of the statement (indentation does not hide a label).
    // GetField(trimmed, " ", 1) without copies: up to the first space after the first character.
    const auto space = trimmed.find(' ', 1);
    const std::string_view field = space == std::string_view::npos ? trimmed : trimmed.substr(0, space);
    if (TrimBlanks(field).empty())
        return true;
    if (field.back() == ':' || BeginsWithLabel(trimmed))
        return false;
    if (IsNumericText(field))
        return false;
    return true;
}

// The numbering pass over a range of lines. It walks the lines once, top to bottom, and keeps what
// the rules need to know of the lines above the current one:
//   - the procedure holding the line (as the module answers it), and whether its restrictions
//     leave it out;
//   - where its body begins (after the declaration, its continuation lines and its #If
//     alternatives) and whether its End line has passed;
//   - the last statement line (continued? opening a Select Case?) and the physical line above;
//   - whether the walk stands before the first Case of a Select Case (FirstCaseTracker).
// Each line is numbered when it lies in a body, is not the continuation of the line above nor a
// first Case, and TakesNumber accepts it. Comment lines are passed over. A procedure that jumps to
// one of its line numbers or tests Erl (LineNumberJump) keeps its lines as they are: its numbers are
// labels.
class NumberingWalk {
public:
    NumberingWalk(CPilvex& engine, vbide::CodeModule& module, long first)
        : m_engine(engine), m_module(module), m_increment(engine.LineIncrement()),
          m_base(engine.StartLine() > 0 ? engine.StartLine() : 0),
          m_delimiter(engine.LineDelimiter().empty() ? std::string(" ") : engine.LineDelimiter()),
          m_number(m_base - m_increment) {
        // A selection may begin on a continuation line or inside a Select Case before its first Case.
        m_previousContinues =
            first > 1 && first <= module.CountOfLines() + 1 && editing::Continues(module.Line(first - 1));
        m_firstCase = editing::FirstCaseTracker(first > 1 && SelectCaseOpenAbove(module, first));
    }

    // First for each line: the procedure holding it, and where that procedure's body begins.
    void FollowProcedure(long line) {
        long kind = 0;
        const std::string name = m_module.ProcOfLine(line, kind);
        const bool nameChanged = !m_started || name != m_name;
        const bool procedureChanged = nameChanged || kind != m_kind;
        if (nameChanged)
            EnterProcedureNamed(name, kind, line);
        // A new procedure (or property accessor, or another procedure of the same name in an #If
        // branch): its body starts after the declaration and its #If alternatives.
        const bool declares =
            !name.empty() && line > m_declarationEnd && editing::DeclaresProcedure(m_module.Line(line));
        if (procedureChanged || declares)
            EnterProcedure(name, kind, declares ? line : 0, line);
        m_started = true;
        m_inProcedure = !name.empty();
    }

    // Then: the line numbered when the rules allow it.
    void NumberLine(long line) {
        const std::string_view original = m_module.Line(line); // valid until the line is replaced
        const bool originalContinues = editing::Continues(original);
        const bool inBody = m_inProcedure && line > m_declarationEnd && !m_afterEnd;
        m_text.assign(WithoutLineNumber(original, m_delimiter));
        // The tests below look past the indentation: it is skipped once, here.
        const std::string_view statement = vb::TrimLeftBlanks(m_text);
        if (m_inProcedure && !m_fails && !m_numbersUsed)
            TakeStatement(line, inBody, statement);
        if (inBody) {
            m_firstCase.See(statement);
            if (editing::EndsProcedure(statement))
                m_afterEnd = true;
        }
        m_previousContinues = originalContinues;
    }

private:
    static bool SelectCaseOpenAbove(vbide::CodeModule& module, long line);

    void EnterProcedureNamed(const std::string& name, long kind, long line) {
        m_fails = false;
        if (!name.empty()) {
            std::string kindWord;
            m_engine.GetNextProc(m_module, line, kindWord);
            const long declaration = m_module.ProcBodyLine(name, kind);
            m_fails = m_engine.FailRestrictions(
                kindWord, name, editing::FullDeclaration(m_module, declaration, m_module.CountOfLines()));
        }
        m_name = name;
        if (m_engine.ResetLines()) {
            m_number = m_base - m_increment;
            m_previousText = {};
        }
    }

    // declaration: the line that declares it, 0 to ask the module; line: the walk's current line.
    void EnterProcedure(const std::string& name, long kind, long declaration, long line) {
        m_declarationEnd = 0;
        m_afterEnd = false;
        m_numbersUsed = {};
        if (!name.empty()) {
            if (declaration == 0)
                declaration = m_module.ProcBodyLine(name, kind);
            if (!m_fails) {
                m_numbersUsed = editing::LineNumberJump(m_module, declaration);
                if (m_numbersUsed)
                    editing::Messages().AddStatus(
                        LeftAloneStatus(name, m_module.Name(), "left unnumbered", m_numbersUsed));
            }
            m_declarationEnd = editing::AfterDeclaration(m_module, declaration, m_module.CountOfLines()) - 1;
            // A procedure on one line has no body; a walk that enters below the body (a selection
            // that begins on the comments after an End line, which belong to that procedure) has
            // passed it.
            m_afterEnd =
                editing::EndsOnItsDeclaration(m_module, declaration) || EndAbove(m_declarationEnd + 1, line);
        }
        if (m_started)
            m_firstCase = editing::FirstCaseTracker();
        m_kind = kind;
    }

    // Whether one of the lines from `first` to the one above `line` ends the procedure, as the walk
    // would have found had it begun at the body's first line.
    bool EndAbove(long first, long line) const {
        for (long above = first; above < line; ++above)
            if (editing::EndsProcedure(
                    vb::TrimLeftBlanks(WithoutLineNumber(m_module.Line(above), m_delimiter))))
                return true;
        return false;
    }

    // A line of a procedure the restrictions do not leave out: comment lines are passed over, every
    // other line becomes the previous statement of the next one, numbered or not.
    void TakeStatement(long line, bool inBody, std::string_view statement) {
        if (m_previousText.isCode)
            m_previousCode = m_previousText.statement;
        if (!statement.empty() && statement[0] == '\'' && editing::BeginsWithAny(statement, {"'"})) {
            editing::Pump(); // comment lines are passed over unnumbered
            return;
        }
        if (inBody && !m_previousContinues && !m_firstCase.Awaiting() &&
            TakesNumber(m_engine, m_previousCode, statement))
            WriteNumber(line);
        m_previousText = PassedLine::Of(m_text, statement);
    }

    void WriteNumber(long line) {
        m_number += m_increment;
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), m_number);
        m_replacement.assign(digits, written.ptr);
        m_replacement += m_delimiter;
        m_replacement += m_text;
        m_module.ReplaceLine(line, m_replacement);
    }

    // The last line taken as a statement, blank or not.
    struct PassedLine {
        bool isCode{false}; // not blank, and not beginning with a comment mark
        PreviousStatement statement;

        // text without its indentation is statement. An indented comment counts as code here.
        static PassedLine Of(std::string_view text, std::string_view statement) {
            if (statement.empty() || text[0] == '\'')
                return {};
            return {true, PreviousStatement::Of(statement)};
        }
    };

    CPilvex& m_engine;
    vbide::CodeModule& m_module;
    const long m_increment;
    const long m_base;
    const std::string m_delimiter;
    long m_number;

    std::string m_name;
    long m_kind{-1};
    bool m_inProcedure{false};
    bool m_started{false};
    bool m_fails{false};
    editing::LineNumberUse m_numbersUsed; // whether the procedure's numbers are labels, and why
    long m_declarationEnd{0};
    bool m_afterEnd{false};
    PassedLine m_previousText;
    PreviousStatement m_previousCode;
    bool m_previousContinues{false};
    editing::FirstCaseTracker m_firstCase;

    std::string m_text;        // the current line without its old number
    std::string m_replacement; // the numbered line
};

bool NumberingWalk::SelectCaseOpenAbove(vbide::CodeModule& module, long line) {
    for (long above = line - 1; above >= 1; --above) {
        const std::string_view text = module.Line(above);
        if (IsCommentOrBlank(text))
            continue;
        return editing::OpensSelectCase(text);
    }
    return false;
}

// For the un-numbering's walk down a module: whether the procedure holding a line jumps to one of its
// line numbers or tests Erl (LineNumberJump), so that its numbers are labels that must stay. Each
// procedure is scanned once, when the walk enters it, and named in a status line when it does.
class JumpingProcedures {
public:
    explicit JumpingProcedures(vbide::CodeModule& module) : m_module(module) {}

    bool Holds(long line) {
        long kind = 0;
        const std::string name = m_module.ProcOfLine(line, kind);
        if (name.empty())
            return false;
        const bool changed = name != m_name || kind != m_kind;
        long declaration = changed ? m_module.ProcBodyLine(name, kind) : m_declaration;
        const long bodyStart = changed ? BodyStart(declaration) : m_bodyStart;
        // A declaration below the body's start (another of the name, in another #If branch) begins a
        // procedure of its own.
        if (line >= bodyStart && editing::DeclaresProcedure(m_module.Line(line)))
            declaration = line;
        if (changed || declaration != m_declaration)
            Enter(name, kind, declaration);
        return static_cast<bool>(m_use);
    }

private:
    long BodyStart(long declaration) const {
        return editing::AfterDeclaration(m_module, declaration, m_module.CountOfLines());
    }

    void Enter(const std::string& name, long kind, long declaration) {
        m_name = name;
        m_kind = kind;
        m_declaration = declaration;
        m_bodyStart = BodyStart(declaration);
        m_use = editing::LineNumberJump(m_module, declaration);
        if (m_use)
            editing::Messages().AddStatus(
                LeftAloneStatus(name, m_module.Name(), "keeps its line numbers", m_use));
    }

    vbide::CodeModule& m_module;
    std::string m_name;
    long m_kind{-1};
    long m_declaration{0};
    long m_bodyStart{0};
    editing::LineNumberUse m_use;
};

} // namespace

std::string CPilvex::RemoveLineNumber(std::string_view Line) const {
    const std::string delimiter = LineDelimiter().empty() ? std::string(" ") : LineDelimiter();
    return std::string(WithoutLineNumber(Line, delimiter));
}

bool CPilvex::ValidLineForNumbering(const std::string& PrevCodeLine, const std::string& Line) const {
    return TakesNumber(*this, PreviousStatement::Of(PrevCodeLine), Line);
}

void CPilvex::NumberModule(vbide::CodeModule* CodeModule, bool SelectionOnly) {
    clsMessages& messages = editing::Messages();
    try {
        if (!CodeModule)
            vb::Raise(vb::err::ObjectVariableNotSet);
        vbide::CodeModule& module = *CodeModule;
        SetCancel(false);
        long first = 0, last = 0;
        NumberingRange(module, SelectionOnly, first, last);
        if (last < first)
            return; // no lines (a module of Attribute lines only): no progress bar of no steps
        messages.SetProgressBar(true);
        messages.SetMax(last);
        NumberingWalk walk(*this, module, first);
        for (long line = first; line <= last; ++line) {
            walk.FollowProcedure(line);
            if (line % 20 == 0)
                messages.SetValue(line);
            walk.NumberLine(line);
            if (Cancel())
                break;
        }
        messages.SetProgressBar(false);
    } catch (const vb::Error& error) {
        messages.AddStatus(error.Description() + " in NumberModule");
        messages.SetProgressBar(false);
    }
}

void CPilvex::UnNumberModule(vbide::CodeModule* CodeModule, bool SelectionOnly) {
    ErrorReport::RunSteps(": CPilvex.UnNumberModule",
                          {
                              {10,
                               [&] {
                                   if (!CodeModule)
                                       vb::Raise(vb::err::ObjectVariableNotSet);
                                   vbide::CodeModule& module = *CodeModule;
                                   long first = 0, last = 0;
                                   NumberingRange(module, SelectionOnly, first, last);
                                   JumpingProcedures jumping(module);
                                   for (long line = first; line <= last; ++line) {
                                       if (jumping.Holds(line))
                                           continue;
                                       const std::string_view text = module.Line(line);
                                       std::string plain = RemoveLineNumber(text);
                                       if (plain != text)
                                           module.ReplaceLine(line, plain);
                                   }
                               }},
                          });
}
