// CPilvex: procedure scanning, the reading side shared by the insertion, the removal and the numbering.
#include "addin/engine/CPilvex_editing.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/clsMessages.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/win/Timers.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace editing {

bool Continues(std::string_view line) {
    const std::string_view trimmed = vb::TrimRightBlanks(line);
    return !trimmed.empty() && trimmed.back() == '_';
}

std::string_view WithoutNumber(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
        ++at;
    if (at == 0 || at == line.size() || !(IsBlank(line[at]) || line[at] == ':'))
        return line;
    return line.substr(at + 1);
}

bool OpensSelectCase(std::string_view line) {
    return MayBeginWith(line, 's') && BeginsWithAny(WithoutNumber(TrimBlanks(line)), {"Select Case"});
}

bool IsCaseLine(std::string_view line) {
    return MayBeginWith(line, 'c') && BeginsWithAny(WithoutNumber(TrimBlanks(line)), {"Case"});
}

bool DeclaresProcedure(std::string_view line) {
    // Public, Private, Property, Friend, Function, Global, Static, Sub, or a line number first.
    constexpr std::string_view kFirstCharacters = "pfgs0123456789";
    if (kFirstCharacters.find(static_cast<char>(FirstNonBlank(line) | 0x20)) == std::string_view::npos)
        return false;
    std::string_view rest = TrimBlanks(WithoutNumber(TrimBlanks(line)));
    // Scope and Static stand in either order before the kind word.
    for (int words = 0; words < 2; ++words) {
        bool skipped = false;
        for (std::string_view word : {"Public", "Private", "Friend", "Global", "Static"}) {
            if (rest.size() > word.size() && vb::EqualsNoCase(rest.substr(0, word.size()), word) &&
                IsBlank(rest[word.size()])) {
                rest = TrimBlanks(rest.substr(word.size()));
                skipped = true;
                break;
            }
        }
        if (!skipped)
            break;
    }
    return BeginsWithAny(rest, {"Sub", "Function", "Property"});
}

std::string LogicalLine(const vbide::CodeModule& module, long first, long& last) {
    std::string logical(module.Line(first));
    for (last = first; last < module.CountOfLines() && Continues(module.Line(last)); ++last) {
        while (!logical.empty() && IsBlank(logical.back()))
            logical.pop_back();
        logical.pop_back(); // the "_"
        logical.append(" ").append(module.Line(last + 1));
    }
    return logical;
}

bool EndsOnItsDeclaration(const vbide::CodeModule& module, long declaration) {
    // The logical line, its statements split at ":" outside string literals, up to a comment.
    long last = 0;
    const std::string logical = LogicalLine(module, declaration, last);
    bool inString = false;
    std::size_t statementStart = 0;
    bool first = true;
    auto endsProcedure = [&](std::size_t end) {
        if (first) {
            first = false;
            return false;
        }
        return CPilvex::IsEndProc(
            std::string(TrimBlanks(std::string_view(logical).substr(statementStart, end - statementStart))));
    };
    for (std::size_t at = 0; at < logical.size(); ++at) {
        const char c = logical[at];
        if (c == '"')
            inString = !inString;
        if (inString)
            continue;
        if (c == '\'')
            return endsProcedure(at);
        if (c == ':') {
            if (endsProcedure(at))
                return true;
            statementStart = at + 1;
        }
    }
    return endsProcedure(logical.size());
}

std::string FullDeclaration(const vbide::CodeModule& module, long declarationLine, long lastLine) {
    std::string text(module.Line(declarationLine));
    for (long line = declarationLine; line < lastLine && Continues(module.Line(line)); ++line)
        text.append("\r\n").append(module.Line(line + 1));
    return text;
}

long AfterDeclaration(const vbide::CodeModule& module, long declaration, long Limit) {
    long line = declaration;
    while (line < Limit && line < module.CountOfLines() && Continues(module.Line(line)))
        ++line;
    ++line;
    if (line > Limit || DirectiveOf(module.Line(line)) != Directive::Else)
        return line;
    // The declaration's alternatives: on to the "#End If" of the block it stands in.
    int depth = 1;
    for (long at = line + 1; at <= Limit; ++at) {
        const Directive directive = DirectiveOf(module.Line(at));
        if (directive == Directive::If)
            ++depth;
        else if (directive == Directive::EndIf && --depth == 0)
            return at + 1;
    }
    return line;
}

namespace {

bool IsWordCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool IsDigits(std::string_view token) {
    return !token.empty() &&
           std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The jump scan's view of one logical line: its statements (split at ":" outside strings, up to a
// comment), each as words, numbers and signs; a string is the one token "\"". A line number or label
// in front is left out. The token list is reused from statement to statement.
class StatementReader {
public:
    using Tokens = std::vector<std::string_view>;

    // Calls take(tokens) for each statement of the line until it answers true; answers whether one
    // did.
    template <typename Take> bool Read(std::string_view logical, Take take) {
        m_tokens.clear();
        bool lineStart = true;
        std::size_t at = 0;
        while (at < logical.size()) {
            const char c = logical[at];
            if (IsBlank(c)) {
                ++at;
                continue;
            }
            if (c == '\'') {
                break;
            } else if (c == '"') {
                at = StringEnd(logical, at);
                m_tokens.push_back("\"");
            } else if (c == ':' && (at + 1 == logical.size() || logical[at + 1] != '=')) {
                if (take(m_tokens))
                    return true;
                m_tokens.clear();
                ++at;
            } else if (IsWordCharacter(c)) {
                std::size_t end = at;
                while (end < logical.size() && IsWordCharacter(logical[end]))
                    ++end;
                const std::string_view word = logical.substr(at, end - at);
                at = end;
                if (m_tokens.empty() && vb::EqualsNoCase(word, "Rem"))
                    break;
                if (!(lineStart && IsDigits(word))) // a line number is a label, not a statement
                    m_tokens.push_back(word);
            } else {
                const std::size_t length = c == ':' ? 2 : 1; // ":=" of a named argument
                m_tokens.push_back(logical.substr(at, length));
                at += length;
            }
            lineStart = false;
        }
        return take(m_tokens);
    }

private:
    // The position after the string literal that begins at `at` ("" inside stands for one quote).
    static std::size_t StringEnd(std::string_view text, std::size_t at) {
        for (std::size_t end = at + 1; end < text.size(); ++end) {
            if (text[end] != '"')
                continue;
            if (end + 1 < text.size() && text[end + 1] == '"') {
                ++end;
                continue;
            }
            return end + 1;
        }
        return text.size();
    }

    Tokens m_tokens;
};

bool IsZero(std::string_view digits) {
    return IsDigits(digits) && digits.find_first_not_of('0') == std::string_view::npos;
}

bool IsName(std::string_view token) {
    return !token.empty() && IsWordCharacter(token[0]) && !IsDigits(token);
}

bool IsThenOrElse(std::string_view token) {
    return vb::EqualsNoCase(token, "Then") || vb::EqualsNoCase(token, "Else");
}

// Whether a statement begins at token i: the first token, or the one after Then or Else (the
// statements of a one-line If).
bool BeginsStatement(const StatementReader::Tokens& s, std::size_t i) {
    return i == 0 || IsThenOrElse(s[i - 1]);
}

// The position of the "=" that assigns in the statement that begins at `start` ("x = 1",
// "Let m.a(i)$ = 1"), s.size() when it assigns nothing ("If x = 1 Then", "If (x) = 1 Then",
// "Foo x = 1"). It reads no further than the statement's first Then or Else.
std::size_t AssignmentAt(const StatementReader::Tokens& s, std::size_t start) {
    static constexpr std::array<std::string_view, 4> kCondition = {"If", "ElseIf", "While", "Case"};
    std::size_t i = start;
    if (i < s.size() && std::any_of(kCondition.begin(), kCondition.end(),
                                    [&s, i](std::string_view word) { return vb::EqualsNoCase(s[i], word); }))
        return s.size();
    if (i < s.size() && (vb::EqualsNoCase(s[i], "Let") || vb::EqualsNoCase(s[i], "Set")))
        ++i;
    if (!(i < s.size() && IsName(s[i])))
        return s.size();
    for (++i; i < s.size();) {
        if (s[i] == "=")
            return i;
        if ((s[i] == "." || s[i] == "!") && i + 1 < s.size() && IsName(s[i + 1])) {
            i += 2;
        } else if (s[i] == "(") {
            for (int depth = 0; i < s.size() && !IsThenOrElse(s[i]); ++i) { // past the matching ")"
                if (s[i] == "(")
                    ++depth;
                else if (s[i] == ")" && --depth == 0)
                    break;
            }
            ++i;
        } else if (s[i].size() == 1 && std::string_view("$%&#@").find(s[i][0]) != std::string_view::npos) {
            ++i; // a type suffix
        } else {
            return s.size();
        }
    }
    return s.size();
}

// The line number a statement jumps to, "" when it jumps to none (see LineNumberJump).
std::string_view JumpIn(const StatementReader::Tokens& s) {
    const auto is = [&s](std::size_t i, std::string_view word) {
        return i < s.size() && vb::EqualsNoCase(s[i], word);
    };
    const auto number = [&s](std::size_t i) { return i < s.size() && IsDigits(s[i]); };
    bool on = false;      // the statement begins with On: GoTo and GoSub take a list
    bool onError = false; // it begins with On Error or On Local Error
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (BeginsStatement(s, i)) {
            if (is(i, "Resume") && number(i + 1) && !IsZero(s[i + 1]))
                return s[i + 1];
            if (i > 0 && number(i) && (i + 1 == s.size() || is(i + 1, "Else")))
                return s[i]; // "If x Then 10 Else 20"
            on = is(i, "On");
            onError = on && (is(i + 1, "Error") || (is(i + 1, "Local") && is(i + 2, "Error")));
        }
        if (is(i, "GoTo") || is(i, "GoSub")) {
            if (onError) {
                if (number(i + 1) && !IsZero(s[i + 1]))
                    return s[i + 1];
                continue;
            }
            // One target, or the list of On ... GoTo and On ... GoSub.
            for (std::size_t j = i + 1; j < s.size(); j += 2) {
                if (number(j))
                    return s[j];
                if (!on || !(j + 1 < s.size() && s[j + 1] == ","))
                    break;
            }
        }
    }
    return {};
}

bool IsComparison(std::string_view token) {
    return token == "=" || token == "<" || token == ">";
}

// Whether a token may stand inside an operand of a comparison: a name, number or string, a member's
// dot, a type suffix or an operator that binds tighter than a comparison. Not a comparison, a
// separator, a parenthesis, nor a word that binds looser (And, Not, Like...) or ends the operand
// (Then, To...).
bool InOperand(std::string_view token) {
    static constexpr std::array<std::string_view, 12> kLooser = {
        "And", "Or", "Xor", "Eqv", "Imp", "Not", "Is", "Like", "Then", "Else", "To", "Step"};
    if (IsWordCharacter(token[0]))
        return std::none_of(kLooser.begin(), kLooser.end(),
                            [token](std::string_view word) { return vb::EqualsNoCase(token, word); });
    return token.size() == 1 && std::string_view(".!\"+-*/\\^&$%#@").find(token[0]) != std::string_view::npos;
}

// Whether a statement tests Erl against a line (see LineNumberJump): it selects a Case by Erl, or Erl
// stands in an operand of a comparison with anything but 0, alone or anywhere in parentheses or a
// call's arguments there ("Erl = 4", "(Erl) = 4", "CLng(Erl) = 4", "4 = Format$(Erl, s)"). One pass,
// an operand at a time, with the operand being read at each level of parentheses.
bool TestsErl(const StatementReader::Tokens& s) {
    const auto isErl = [](std::string_view token) { return vb::EqualsNoCase(token, "Erl"); };
    if (std::none_of(s.begin(), s.end(), isErl))
        return false;
    if (vb::EqualsNoCase(s[0], "Select"))
        return true; // "Select Case Erl": its Cases name lines
    struct Level {
        bool comparedBefore{false}; // the operand follows a comparison with something but 0
        bool operandHoldsErl{false};
        bool holdsErl{false}; // Erl anywhere inside these parentheses
    };
    std::vector<Level> levels(1);
    std::size_t assignment = s.size(); // the assigning "=" of the statement being read
    for (std::size_t i = 0; i < s.size();) {
        if (BeginsStatement(s, i))
            assignment = AssignmentAt(s, i);
        Level& level = levels.back();
        const std::string_view token = s[i];
        if (token == "(") {
            levels.emplace_back();
            ++i;
        } else if (token == ")" && levels.size() > 1) {
            const bool holdsErl = level.holdsErl || level.operandHoldsErl;
            if (level.operandHoldsErl && level.comparedBefore)
                return true;
            levels.pop_back();
            levels.back().operandHoldsErl = levels.back().operandHoldsErl || holdsErl;
            ++i;
        } else if (InOperand(token)) {
            level.operandHoldsErl = level.operandHoldsErl || isErl(token);
            ++i;
        } else { // the operand ends
            const bool comparison = IsComparison(token) && i != assignment;
            std::size_t after = i + 1; // past "<>", "<=" and the like
            while (comparison && after < s.size() && IsComparison(s[after]))
                ++after;
            const bool comparedAfter = comparison && !(after < s.size() && IsZero(s[after]));
            if (level.operandHoldsErl && (level.comparedBefore || comparedAfter))
                return true;
            level.holdsErl = level.holdsErl || level.operandHoldsErl;
            level.operandHoldsErl = false;
            level.comparedBefore = comparison && !(i > 0 && IsZero(s[i - 1]));
            i = after;
        }
    }
    for (; !levels.empty(); levels.pop_back()) { // the statement ends: so do its open parentheses
        const Level& level = levels.back();
        if (level.operandHoldsErl && level.comparedBefore)
            return true;
        if (levels.size() > 1 && (level.holdsErl || level.operandHoldsErl))
            levels[levels.size() - 2].operandHoldsErl = true;
    }
    return false;
}

bool EndsProcedure(const StatementReader::Tokens& s) {
    return s.size() >= 2 && vb::EqualsNoCase(s[0], "End") &&
           (vb::EqualsNoCase(s[1], "Sub") || vb::EqualsNoCase(s[1], "Function") ||
            vb::EqualsNoCase(s[1], "Property"));
}

} // namespace

LineNumberUse LineNumberJump(const vbide::CodeModule& module, long declaration) {
    LineNumberUse use;
    if (EndsOnItsDeclaration(module, declaration))
        return use;
    const long count = module.CountOfLines();
    StatementReader reader;
    const auto take = [&use](const StatementReader::Tokens& statement) {
        if (use.jump.empty())
            use.jump = JumpIn(statement);
        use.testsErl = use.testsErl || TestsErl(statement);
        return EndsProcedure(statement);
    };
    for (long line = AfterDeclaration(module, declaration, count); line <= count; ++line) {
        if (DeclaresProcedure(module.Line(line)))
            break; // the procedure has no End: it ends above the next declaration
        // Most lines are not continued: they are read in place, without a copy.
        std::string_view logical = module.Line(line);
        std::string joined;
        if (Continues(logical)) {
            long last = line;
            joined = LogicalLine(module, line, last);
            logical = joined;
            line = last;
        }
        if (reader.Read(logical, take) || (!use.jump.empty() && use.testsErl))
            break;
    }
    return use;
}

std::string ExitLine(long TypeCode, const std::string& DeclarationLine) {
    return "\tExit " + CPilvex::ProcTypeString(TypeCode, DeclarationLine);
}

Directive DirectiveOf(std::string_view line) {
    if (FirstNonBlank(line) != '#')
        return Directive::None;
    const std::string trimmed(TrimBlanks(line));
    if (CPilvex::MatchFirstToken(trimmed, "#If"))
        return Directive::If;
    if (CPilvex::MatchFirstToken(trimmed, "#ElseIf") || CPilvex::MatchFirstToken(trimmed, "#Else"))
        return Directive::Else;
    if (CPilvex::MatchFirstToken(trimmed, "#End If") || CPilvex::MatchFirstToken(trimmed, "#EndIf"))
        return Directive::EndIf;
    return Directive::None;
}

bool InExclusiveBranches(const vbide::CodeModule& module, long a, long b) {
    struct Branch {
        long block;
        int index;
    };
    std::vector<Branch> open;
    std::vector<Branch> atA;
    std::vector<Branch> atB;
    long blocks = 0;
    const long last = std::min(std::max(a, b), module.CountOfLines());
    for (long line = 1; line <= last; ++line) {
        if (line == a)
            atA = open;
        if (line == b)
            atB = open;
        switch (DirectiveOf(module.Line(line))) {
        case Directive::If:
            open.push_back({++blocks, 0});
            break;
        case Directive::Else:
            if (!open.empty())
                ++open.back().index;
            break;
        case Directive::EndIf:
            if (!open.empty())
                open.pop_back();
            break;
        case Directive::None:
            break;
        }
    }
    for (const Branch& x : atA)
        for (const Branch& y : atB)
            if (x.block == y.block && x.index != y.index)
                return true;
    return false;
}

void FirstCaseTracker::See(std::string_view line) {
    switch (DirectiveOf(line)) {
    case Directive::If:
        m_frames.push_back({m_awaiting, false});
        return;
    case Directive::Else:
        if (!m_frames.empty()) {
            m_frames.back().anyBranch = m_frames.back().anyBranch || m_awaiting;
            m_awaiting = m_frames.back().atIf;
        }
        return;
    case Directive::EndIf:
        if (!m_frames.empty()) {
            m_awaiting = m_awaiting || m_frames.back().anyBranch;
            m_frames.pop_back();
        }
        return;
    case Directive::None:
        break;
    }
    if (OpensSelectCase(line))
        m_awaiting = true;
    else if (m_awaiting && IsCaseLine(line))
        m_awaiting = false;
}

clsMessages& Messages() {
    return EnsureMessages();
}

void Pump() {
    win::DoEvents();
}

} // namespace editing

using editing::BeginsWithAny;
using editing::ContainsText;
using editing::TrimBlanks;

namespace {

// MatchFirstToken's test on a line whose leading blanks are gone.
bool StartsWithToken(std::string_view text, std::string_view keyword) {
    // The first character decides for most lines, without a call.
    return !keyword.empty() && !text.empty() &&
           vb::FoldCase(static_cast<unsigned char>(text[0])) ==
               vb::FoldCase(static_cast<unsigned char>(keyword[0])) &&
           vb::StartsWithNoCase(text, keyword) &&
           (text.size() == keyword.size() || editing::IsBlank(text[keyword.size()]));
}

} // namespace

bool editing::BeginsWithAny(std::string_view line, std::initializer_list<std::string_view> keywords) {
    const std::string_view text = vb::TrimLeftBlanks(line);
    if (text.empty())
        return false;
    const unsigned char first = vb::FoldCase(static_cast<unsigned char>(text[0]));
    for (const std::string_view keyword : keywords)
        if (!keyword.empty() && vb::FoldCase(static_cast<unsigned char>(keyword[0])) == first &&
            StartsWithToken(text, keyword))
            return true;
    return false;
}

// The keyword must stand at the line's first non-blank character (then it is also its first
// occurrence, since no keyword begins with a blank) and be followed by a blank or the line's end.
bool CPilvex::MatchFirstToken(std::string_view Line, const std::string& Keyword) {
    return StartsWithToken(vb::TrimLeftBlanks(Line), Keyword);
}

bool CPilvex::IsDeclarationLine(std::string_view Line) {
    if (TrimBlanks(Line).empty())
        return true;
    return BeginsWithAny(Line, {"Dim", "Sub", "Function", "Private", "Friend", "Static", "Public", "Global",
                                "Option", "Const", "Declare", "Property", "Type", "End Type", "End Function",
                                "End Sub", "End Property"});
}

bool CPilvex::IsStartProc(std::string_view Line) {
    return BeginsWithAny(Line, {"Sub", "Function", "Property", "Public Sub", "Public Function",
                                "Public Property", "Private Sub", "Private Function", "Private Property",
                                "Friend Sub", "Friend Function", "Friend Property"});
}

bool editing::EndsProcedure(std::string_view line) {
    // Asked of every line of every procedure: most lines are told apart by their first letter.
    if ((FirstNonBlank(line) | 0x20) != 'e')
        return false;
    return BeginsWithAny(line, {"End Function", "End Sub", "End Property"});
}

bool CPilvex::IsEndProc(std::string_view Line) {
    return editing::EndsProcedure(Line);
}

std::string CPilvex::GetProcString(std::string_view Line, bool UpperCase) {
    std::string word;
    if (ContainsText(Line, " sub "))
        word = "Sub";
    else if (ContainsText(Line, " function "))
        word = "Function";
    else if (ContainsText(Line, " property "))
        word = "Property";
    else if (MatchFirstToken(Line, "sub"))
        word = "Sub";
    else if (MatchFirstToken(Line, "function"))
        word = "Function";
    else if (MatchFirstToken(Line, "property"))
        word = "Property";
    if (UpperCase)
        word = vb::UCase(word);
    return word;
}

long CPilvex::ProcType(vbide::CodeModule& CodeModule, long LineNumber) {
    const std::string_view line = CodeModule.Line(LineNumber);
    if (BeginsWithAny(
            line, {"Friend Property", "Private Property", "Public Property", "Property", "Static Property"}))
        return 1;
    if (BeginsWithAny(line, {"Friend Sub", "Private Sub", "Public Sub", "Sub", "Static Sub"}))
        return 3;
    if (BeginsWithAny(
            line, {"Public Function", "Private Function", "Function", "Friend Function", "Static Function"}))
        return 2;
    return 0;
}

std::string CPilvex::ProcTypeString(long TypeCode, const std::string& Line) {
    switch (TypeCode) {
    case 1:
        return "Property";
    case 2:
        return "Function";
    case 3:
        return "Sub";
    default:
        break;
    }
    std::string word = GetProcString(Line, false);
    return word.empty() ? std::string("Function") : word;
}

std::string CPilvex::GetNextProc(vbide::CodeModule& CodeModule, long LineNumber, std::string& KindWord) {
    std::string name;
    try {
        long kind = 0;
        name = CodeModule.ProcOfLine(LineNumber, kind);
    } catch (const vb::Error&) {
        return {};
    }
    if (name.empty())
        return name;
    // The first kind the module knows by that name gives the word.
    for (long kind : {vbide::vbext_pk_Proc, vbide::vbext_pk_Set, vbide::vbext_pk_Let, vbide::vbext_pk_Get}) {
        if (!vb::ResumeNextReporting([&] {
                KindWord = GetProcString(CodeModule.Line(CodeModule.ProcBodyLine(name, kind)), true);
            }))
            break;
    }
    return name;
}

namespace {

bool KindExists(vbide::CodeModule& module, const std::string& name, long kind) {
    try {
        module.ProcStartLine(name, kind);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

} // namespace

long CPilvex::GetProcKind(vbide::CodeModule& CodeModule, const std::string& ProcName, long LineNumber) {
    long line = LineNumber < 1 ? 1 : LineNumber;
    const long last = CodeModule.CountOfLines();
    std::string hint;
    // The forward search keeps the window live (and Cancel reachable) on long comment blocks.
    for (; line <= last; ++line) {
        editing::Pump();
        const std::string_view text = CodeModule.Line(line);
        if (!TrimBlanks(text).empty() && IsDeclarationLine(text)) {
            hint = std::string(TrimBlanks(text));
            break;
        }
        if (Cancel())
            break;
    }
    // The accessor whose range holds the line answers first: from inside a Property Let body the
    // search above meets "End Property", which tells nothing of the accessor.
    long holderKind = -1;
    vb::ResumeNext([&] {
        long kind = 0;
        const std::string holder = CodeModule.ProcOfLine(LineNumber < 1 ? 1 : LineNumber, kind);
        if (vb::EqualsNoCase(holder, ProcName) && KindExists(CodeModule, ProcName, kind))
            holderKind = kind;
    });
    if (holderKind >= 0)
        return holderKind;
    if (ContainsText(hint, " LET ") && KindExists(CodeModule, ProcName, 1))
        return 1;
    if (!ContainsText(hint, " LET ") && ContainsText(hint, " GET ") && KindExists(CodeModule, ProcName, 3))
        return 3;
    for (long kind : {0L, 2L, 3L, 1L})
        if (KindExists(CodeModule, ProcName, kind))
            return kind;
    return 99;
}

long CPilvex::SkipJunkLines(vbide::CodeModule& CodeModule, long LineNumber) {
    const long count = CodeModule.CountOfLines();
    while (LineNumber - 1 >= 1 && LineNumber - 1 <= count &&
           editing::Continues(CodeModule.Line(LineNumber - 1)))
        ++LineNumber;
    if (HeaderAfterComments())
        while (LineNumber <= count && MatchFirstToken(CodeModule.Line(LineNumber), "'"))
            ++LineNumber;
    return LineNumber;
}

bool CPilvex::SmallProcedure(long LastLine, long DeclarationLine) const {
    const long d = LastLine - DeclarationLine;
    return d < 2 || (d <= MinLines() && IgnoreSmall());
}

void CPilvex::TruncateBlankLinesIn(vbide::CodeModule& CodeModule) {
    long n = CodeModule.CountOfLines();
    while (n >= 1 && TrimBlanks(CodeModule.Line(n)).empty()) {
        CodeModule.DeleteLines(n, 1);
        --n;
    }
}

CPilvex::ProcGeometry CPilvex::ReadGeometry(vbide::CodeModule& CodeModule, const std::string& ProcName,
                                            long Kind) {
    ProcGeometry geometry;
    geometry.Kind = Kind;
    geometry.StartLine = CodeModule.ProcStartLine(ProcName, Kind);
    geometry.DeclarationLine = CodeModule.ProcBodyLine(ProcName, Kind);
    geometry.RegionEnd = geometry.StartLine + CodeModule.ProcCountLines(ProcName, Kind) - 1;
    return geometry;
}

void CPilvex::GetProcBounds(long LineNumber, long& StartLine, long& EndLine, bool SelectIt) {
    if (!goVBE || !goVBE->SelectedVBComponent())
        return;
    vbide::CodeModule* module = goVBE->SelectedVBComponent()->CodeModule();
    if (!module)
        return;
    std::string name;
    long heldKind = 0;
    try {
        name = module->ProcOfLine(LineNumber, heldKind);
    } catch (const vb::Error&) {
        return;
    }
    if (name.empty())
        return;
    // Every accessor that exists is probed; the one whose range holds the line wins, else the first
    // one found (its start and count together).
    long foundStart = 0;
    long foundCount = 0;
    for (long kind : {0L, 1L, 2L, 3L}) {
        long start = 0;
        long count = 0;
        try {
            start = module->ProcStartLine(name, kind);
            count = module->ProcCountLines(name, kind);
        } catch (const vb::Error&) {
            continue;
        }
        const bool holds = LineNumber >= start && LineNumber < start + count;
        if (foundStart != 0 && !holds)
            continue;
        foundStart = start;
        foundCount = count;
        if (holds)
            break;
    }
    if (foundStart == 0)
        return;
    StartLine = foundStart;
    EndLine = foundStart + foundCount;
    // A declaration whose alternatives stand in #If branches: the procedure runs on to its End line.
    std::string kindWord;
    const ProcedureAt located = LocateProcedure(*module, foundStart, kindWord);
    if (located.What == ProcedureAt::Found::Procedure && located.Geometry.StartLine == foundStart)
        EndLine = std::max(EndLine, located.Geometry.RegionEnd + 1);
    if (SelectIt && goVBE->ActiveCodePane())
        goVBE->ActiveCodePane()->SetSelection(StartLine, 1, EndLine, 1);
}

namespace {

bool SameProcedureAt(vbide::CodeModule& module, long line, const std::string& name, long kind) {
    long lineKind = 0;
    return line >= 1 && line <= module.CountOfLines() &&
           vb::EqualsNoCase(module.ProcOfLine(line, lineKind), name) && lineKind == kind;
}

long FirstEndFrom(vbide::CodeModule& module, long declaration, long from, long to) {
    if (editing::EndsOnItsDeclaration(module, declaration))
        return declaration;
    for (long line = from; line <= to; ++line)
        if (CPilvex::IsEndProc(module.Line(line)))
            return line;
    return 0;
}

// The geometry of the procedure of that name and kind that begins at or holds Line, read from the
// lines themselves: its declaration is the first one from Line on, it ends at its End line and the
// comment lines directly below it, or where the environment's answer for the line changes.
bool OwnGeometry(vbide::CodeModule& module, long line, const std::string& name, long kind,
                 CPilvex::ProcGeometry& geometry) {
    long runEnd = line;
    while (SameProcedureAt(module, runEnd + 1, name, kind))
        ++runEnd;
    long declaration = line;
    while (declaration <= runEnd && !editing::DeclaresProcedure(module.Line(declaration)))
        ++declaration;
    if (declaration > runEnd)
        return false;
    const long end = FirstEndFrom(module, declaration, declaration + 1, runEnd);
    long regionEnd = runEnd;
    if (end > 0) {
        regionEnd = end;
        while (regionEnd < runEnd && CPilvex::MatchFirstToken(module.Line(regionEnd + 1), "'"))
            ++regionEnd;
    }
    geometry.Kind = kind;
    geometry.StartLine = line;
    geometry.DeclarationLine = declaration;
    geometry.RegionEnd = regionEnd;
    return true;
}

} // namespace

CPilvex::ProcedureAt CPilvex::LocateProcedure(vbide::CodeModule& CodeModule, long LineNumber,
                                              std::string& KindWord) {
    ProcedureAt found;
    found.Name = GetNextProc(CodeModule, LineNumber, KindWord);
    if (found.Name.empty())
        return found;
    const long kind = GetProcKind(CodeModule, found.Name, LineNumber);
    if (kind == 99)
        return found;
    ProcGeometry& geometry = found.Geometry;
    geometry = ReadGeometry(CodeModule, found.Name, kind);
    found.What = ProcedureAt::Found::Procedure;
    if (LineNumber < geometry.StartLine || LineNumber > geometry.RegionEnd) {
        // The environment answered the first procedure of the name; this is another one.
        const long answered = geometry.DeclarationLine;
        if (!OwnGeometry(CodeModule, LineNumber, found.Name, kind, geometry))
            return ProcedureAt{};
        if (!editing::InExclusiveBranches(CodeModule, answered, geometry.DeclarationLine))
            found.What = ProcedureAt::Found::Duplicate;
    }
    // Declaration alternatives in #If branches: the next declaration of the name takes over before
    // an End line came; both are one procedure.
    found.EndLine =
        FirstEndFrom(CodeModule, geometry.DeclarationLine, geometry.DeclarationLine + 1, geometry.RegionEnd);
    while (found.EndLine == 0 && SameProcedureAt(CodeModule, geometry.RegionEnd + 1, found.Name, kind)) {
        ProcGeometry next;
        if (!OwnGeometry(CodeModule, geometry.RegionEnd + 1, found.Name, kind, next))
            break;
        geometry.RegionEnd = next.RegionEnd;
        found.EndLine =
            FirstEndFrom(CodeModule, next.DeclarationLine, next.DeclarationLine + 1, next.RegionEnd);
    }
    return found;
}
