/*
 * Scans the lines of a code module for structural compile errors (unbalanced blocks, procedures
 * left open, statements outside procedures, undefined or duplicate labels, misused conditional
 * compilation and over-long or over-continued lines) and returns each as a StructureFault with its
 * 1-based line. Checker::Run joins continued physical lines into logical lines and checks the
 * physical limits. It then handles a # directive, or, while the current #If branch is active,
 * routes each statement through OneStatement to Type/Enum, procedure, module-level or executable
 * handling. Open blocks, labels and jumps are kept per procedure and resolved when it ends, and
 * all faults are sorted by line at the end.
 */
#include "platform/vbide/StructureCheck.h"

#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodeLexer.h"
#include "platform/vbide/CodeModule.h"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_map>

namespace vbide {

namespace {

// A physical line longer than this many bytes is reported; exactly 1023 is allowed.
constexpr std::size_t kMaxLineLength = 1023;
// Compared with last - first, so 25 physical lines (24 continuations) pass and 26 do not.
constexpr long kMaxContinuations = 24;
// Reported for labels and for non-procedure module statements once any procedure has ended.
constexpr const char* kOnlyComments = "Only comments may appear after End Sub, End Function, or End Property";

enum class Block { If, Select, For, Do, While, With };

// The fault for a block still open when its procedure ends or when an outer block of another kind
// closes over it.
const char* UnclosedText(Block kind) {
    switch (kind) {
    case Block::If:
        return "Block If without End If";
    case Block::Select:
        return "Select Case without End Select";
    case Block::For:
        return "For without Next";
    case Block::Do:
        return "Do without Loop";
    case Block::While:
        return "While without Wend";
    case Block::With:
        return "Expected End With";
    }
    return "";
}

struct OpenBlock {
    Block kind;
    long line;
};

// Also used for an open Type or Enum block, whose word is then "Type" or "Enum".
struct OpenProc {
    std::string word; // "Sub", "Function" or "Property"
    long line{0};
};

struct Jump {
    std::string target; // normalised
    long line{0};
};

// One #If level. parentActive: the enclosing code is compiled; taken: some branch of this #If was
// already chosen; active: the current branch is compiled; sawElse: an #Else was seen, so a later
// #Else or #ElseIf is a fault.
struct Conditional {
    bool parentActive{true};
    bool taken{false};
    bool active{true};
    bool sawElse{false};
    long line{0};
};

using Tokens = std::span<const Token>;

// Numeric labels lose leading zeros so that "010" and "10" match, and "000" becomes "0"; other
// labels are lower-cased because label names are compared without case.
std::string NormaliseLabel(std::string_view label) {
    const bool numeric = !label.empty() &&
                         std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!numeric)
        return vb::LCase(label);
    std::size_t first = label.find_first_not_of('0');
    return first == std::string_view::npos ? "0" : std::string(label.substr(first));
}

bool IsNumber(const Token& t) {
    return t.kind == TokenKind::Number;
}

// Statements that can only stand inside a procedure.
bool IsExecutableStart(const Token& t) {
    // ModuleLevel reports any of these words at the start of a statement outside a procedure.
    static constexpr std::string_view words[] = {
        "If",   "ElseIf", "Else", "Select", "Case", "For",    "Next", "Do",   "Loop",   "While",
        "Wend", "With",   "GoTo", "GoSub",  "Exit", "Resume", "On",   "Call", "Return", "ReDim"};
    return std::any_of(std::begin(words), std::end(words), [&](std::string_view w) { return t.Is(w); });
}

// Small evaluator of conditional-compilation expressions.
class ConditionEvaluator {
public:
    // Recursive descent, from lowest to highest precedence: Or/Xor, And, Not, comparisons, +/-,
    // unary minus, primary. Truth is -1 and falsehood 0, so And, Or and Not work bitwise: "Win32
    // And Not Win16" gives -1 & ~0 = -1. Tokens left over after the expression are not read.
    ConditionEvaluator(Tokens tokens, const std::unordered_map<std::string, long>& constants)
        : m_tokens(tokens), m_constants(constants) {}

    long Evaluate() { return Or(); }

private:
    // Past the end Peek gives null, and Primary then answers 0, so an empty condition is false.
    const Token* Peek() const { return m_pos < m_tokens.size() ? &m_tokens[m_pos] : nullptr; }
    bool Accept(std::string_view word) {
        const Token* t = Peek();
        if (t && (t->Is(word) || t->IsPunct(word))) {
            ++m_pos;
            return true;
        }
        return false;
    }

    long Or() {
        long value = And();
        for (;;) {
            if (Accept("Or"))
                value |= And();
            else if (Accept("Xor"))
                value ^= And();
            else
                return value;
        }
    }
    long And() {
        long value = Not();
        while (Accept("And"))
            value &= Not();
        return value;
    }
    long Not() {
        if (Accept("Not"))
            return ~Not();
        return Compare();
    }
    // Only one comparison is taken; in "a = b = c" the trailing "= c" is left unread.
    long Compare() {
        const long left = Add();
        auto truth = [](bool b) { return b ? -1L : 0L; };
        if (Accept("="))
            return truth(left == Add());
        if (Accept("<>"))
            return truth(left != Add());
        if (Accept("<="))
            return truth(left <= Add());
        if (Accept(">="))
            return truth(left >= Add());
        if (Accept("<"))
            return truth(left < Add());
        if (Accept(">"))
            return truth(left > Add());
        return left;
    }
    long Add() {
        long value = Unary();
        for (;;) {
            if (Accept("+"))
                value += Unary();
            else if (Accept("-"))
                value -= Unary();
            else
                return value;
        }
    }
    long Unary() {
        if (Accept("-"))
            return -Unary();
        return Primary();
    }
    long Primary() {
        const Token* t = Peek();
        if (!t)
            return 0;
        ++m_pos;
        // The closing parenthesis is accepted when present; a missing one is not reported.
        if (t->IsPunct("(")) {
            const long value = Or();
            Accept(")");
            return value;
        }
        if (t->kind == TokenKind::Number)
            return std::strtol(std::string(t->text).c_str(), nullptr, 10);
        if (t->Is("True"))
            return -1;
        // Words are looked up in lower case; unknown names, False among them, evaluate to 0.
        if (t->kind == TokenKind::Word) {
            const auto found = m_constants.find(vb::LCase(t->text));
            return found == m_constants.end() ? 0 : found->second;
        }
        return 0;
    }

    Tokens m_tokens;
    std::size_t m_pos{0};
    const std::unordered_map<std::string, long>& m_constants;
};

class Checker {
public:
    // The Checker keeps a reference to the lines, which must outlive it, and its own copy of the
    // file name.
    Checker(const std::vector<std::string_view>& lines, std::string_view file,
            const ConditionalConstants& constants)
        : m_lines(lines), m_file(file) {
        // The compiler's own constants; the project's may override them.
        m_constants["win32"] = -1;
        m_constants["win16"] = 0;
        for (const auto& [name, value] : constants)
            m_constants[vb::LCase(name)] = value;
    }

    std::vector<StructureFault> Run() {
        const long count = static_cast<long>(m_lines.size());
        // Line numbers are 1-based. A logical line runs from first through every following line
        // that its predecessor continues; a continuation on the last line of the file ends at the
        // file's end.
        for (long first = 1; first <= count;) {
            long last = first;
            while (last < count && EndsWithContinuation(Text(last)))
                ++last;
            CheckPhysicalLines(first, last);
            std::vector<std::string_view> physical;
            for (long l = first; l <= last; ++l)
                physical.push_back(Text(l));
            const std::string logical = JoinLogical(physical);
            const LineParts parts = SplitLine(logical);
            // Directives are handled even in inactive branches so that #If nesting stays balanced;
            // other lines, labels included, are checked only while the current branch is active.
            if (!Directive(parts, first) && Active())
                LogicalLine(first, parts);
            first = last + 1;
        }
        Finish();
        // Faults are found out of line order (an open block is reported at its opening line only
        // when its procedure ends), so they are sorted; stable_sort keeps the order in which
        // faults of one line were found.
        std::stable_sort(m_faults.begin(), m_faults.end(),
                         [](const StructureFault& a, const StructureFault& b) { return a.line < b.line; });
        // m_faults is moved out, so Run is meant to be called once per Checker.
        return std::move(m_faults);
    }

private:
    // Converts a 1-based line number to an index into m_lines.
    std::string_view Text(long line) const { return m_lines[static_cast<std::size_t>(line - 1)]; }

    void Fault(long line, std::string text) {
        m_faults.push_back(StructureFault{m_file, line, std::move(text)});
    }

    bool Active() const { return m_conditionals.empty() || m_conditionals.back().active; }

    void CheckPhysicalLines(long first, long last) {
        for (long l = first; l <= last; ++l) {
            if (Text(l).size() > kMaxLineLength)
                Fault(l, "Line too long");
        }
        if (last - first > kMaxContinuations)
            Fault(first, "Too many line continuations");
        // Only lines after the first are checked; the first physical line may carry a line number.
        for (long l = first + 1; l <= last; ++l) {
            if (StartsWithLineNumber(Text(l)))
                Fault(l, "Line number on a continuation line");
        }
    }

    // A number, a blank, then a word that cannot carry on an expression ("10 x = 1", not "10 To 20").
    static bool StartsWithLineNumber(std::string_view text) {
        // "10 x = 1" gives true, while "10 To 20", a bare "10", "10 20" and "10 + x" give false:
        // the number must be followed by a blank and then a word that does not carry an expression
        // on.
        text = vb::TrimBlanks(text);
        std::size_t n = 0;
        while (n < text.size() && text[n] >= '0' && text[n] <= '9')
            ++n;
        if (n == 0 || n >= text.size() || (text[n] != ' ' && text[n] != '\t'))
            return false;
        const std::string_view rest = vb::TrimBlanks(text.substr(n));
        std::size_t w = 0;
        while (w < rest.size() && IsWordChar(rest[w]))
            ++w;
        if (w == 0 || (rest[0] >= '0' && rest[0] <= '9'))
            return false;
        static constexpr std::string_view carryOn[] = {"and",  "or", "xor",  "mod",  "eqv", "imp", "is",
                                                       "like", "to", "step", "then", "as",  "else"};
        const std::string word = vb::LCase(rest.substr(0, w));
        return std::find(std::begin(carryOn), std::end(carryOn), word) == std::end(carryOn);
    }

    // Conditional compilation lines; true when the line was one.
    bool Directive(const LineParts& parts, long line) {
        // A line with a label is not a directive; a directive is a first statement made of '#'
        // followed by its keyword.
        if (parts.statements.empty() || !parts.label.empty())
            return false;
        const Statement& s = parts.statements.front();
        if (s.size() < 2 || !s[0].IsPunct("#"))
            return false;
        const Tokens rest = Tokens(s).subspan(2);
        if (s[1].Is("Const")) {
            // #Const takes effect only in an active branch and needs a name and '='; the value is
            // evaluated with the constants known so far and overwrites any earlier value.
            if (Active() && rest.size() >= 2 && rest[0].kind == TokenKind::Word && rest[1].IsPunct("="))
                m_constants[vb::LCase(rest[0].text)] = Evaluate(rest.subspan(2));
        } else if (s[1].Is("If")) {
            // The condition is evaluated even inside an inactive parent, but the branch is active
            // only when both hold.
            Conditional c;
            c.parentActive = Active();
            c.taken = Evaluate(rest) != 0;
            c.active = c.parentActive && c.taken;
            c.line = line;
            m_conditionals.push_back(c);
        } else if (s[1].Is("ElseIf") || s[1].Is("Else")) {
            // An #Else or #ElseIf with no open #If, or after an #Else, is reported and otherwise
            // ignored.
            if (m_conditionals.empty() || m_conditionals.back().sawElse) {
                Fault(line, "#Else without #If");
                return true;
            }
            Conditional& c = m_conditionals.back();
            // For #If 0 / #ElseIf 1 / #Else, the #ElseIf becomes active and sets taken, so the
            // #Else gets active = false.
            const bool on = s[1].Is("Else") || Evaluate(rest) != 0;
            c.active = c.parentActive && !c.taken && on;
            c.taken = c.taken || on;
            c.sawElse = s[1].Is("Else");
        } else if ((s[1].Is("End") && s.size() >= 3 && s[2].Is("If")) || s[1].Is("EndIf")) {
            if (m_conditionals.empty())
                Fault(line, "#End If without #If");
            else
                m_conditionals.pop_back();
        }
        // Any other line starting with '#' also counts as a directive and is skipped without a
        // fault.
        return true;
    }

    // A trailing Then is dropped so that "#If x Then" evaluates just x.
    long Evaluate(Tokens tokens) const {
        if (!tokens.empty() && tokens.back().Is("Then"))
            tokens = tokens.first(tokens.size() - 1);
        return ConditionEvaluator(tokens, m_constants).Evaluate();
    }

    void LogicalLine(long line, const LineParts& parts) {
        if (!parts.label.empty())
            Label(line, parts.label);
        for (std::size_t k = 0; k < parts.statements.size(); ++k) {
            const Statement& s = parts.statements[k];
            const bool last = k + 1 == parts.statements.size();
            // A single-line If is recognised only inside a procedure and outside a Type; it takes
            // the rest of the line, hence the return.
            if (m_proc && !m_typeBlock && IsSingleLineIf(s, last)) {
                CloseAwaitingCase(line, s);
                SingleLineIf(line, parts.statements, k);
                return;
            }
            OneStatement(line, s);
        }
    }

    void Label(long line, const std::string& label) {
        if (m_awaitingCase) {
            Fault(line, "Statements and labels invalid between Select Case and first Case");
            m_awaitingCase = false;
        }
        if (!m_proc) {
            Fault(line, m_afterProcedure ? kOnlyComments : "Invalid outside procedure");
            return;
        }
        // Labels are keyed by their normalised form; a second definition is reported and the first
        // line is kept.
        if (!m_labels.emplace(NormaliseLabel(label), line).second)
            Fault(line, "Duplicate label");
    }

    // Single-line when there is no Then ("If x GoTo 10"), when tokens follow Then, or when Then
    // ends the statement but more statements follow on the line ("If x Then: y"). A block If has
    // Then as the last token of the line's last statement.
    static bool IsSingleLineIf(const Statement& s, bool lastOnLine) {
        if (!s[0].Is("If"))
            return false;
        const auto then = std::find_if(s.begin(), s.end(), [](const Token& t) { return t.Is("Then"); });
        if (then == s.end())
            return true; // "If x GoTo 10"
        return then + 1 != s.end() || !lastOnLine;
    }

    // Right after Select Case, the next statement must be Case or End Select; anything else is
    // reported once and clears the wait. This runs before every statement, single-line Ifs
    // included.
    void CloseAwaitingCase(long line, const Statement& s) {
        // A Select Case without any Case (only comments before End Select) compiles.
        if (m_awaitingCase && (s[0].Is("Case") || (s.size() >= 2 && s[0].Is("End") && s[1].Is("Select")))) {
            m_awaitingCase = false;
            return;
        }
        if (m_awaitingCase) {
            Fault(line, "Statements and labels invalid between Select Case and first Case");
            m_awaitingCase = false;
        }
    }

    // The statements of a single-line If, from its "If" to the end of the line: only jumps and exits
    // are checked; nothing opens or closes a block.
    void SingleLineIf(long line, const std::vector<Statement>& statements, std::size_t first) {
        // The first statement contributes only its tokens after Then; statements after colons also
        // belong to the If. Each part is split at Else into simple statements: "If a Then GoTo 10
        // Else Exit For" checks "GoTo 10" and then "Exit For".
        for (std::size_t k = first; k < statements.size(); ++k) {
            Tokens tokens(statements[k]);
            if (k == first) {
                const auto then =
                    std::find_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.Is("Then"); });
                // "If x GoTo 10" has no Then, so only its jump is recorded.
                if (then == tokens.end()) {
                    Jumps(line, tokens);
                    continue;
                }
                tokens = tokens.subspan(static_cast<std::size_t>(then - tokens.begin()) + 1);
            }
            // Split at Else.
            std::size_t start = 0;
            // The pass at i == tokens.size() flushes the part after the last Else.
            for (std::size_t i = 0; i <= tokens.size(); ++i) {
                if (i < tokens.size() && !tokens[i].Is("Else"))
                    continue;
                SimpleStatement(line, tokens.subspan(start, i - start));
                start = i + 1;
            }
        }
    }

    void SimpleStatement(long line, Tokens tokens) {
        if (tokens.empty())
            return;
        // A lone number after Then or Else is a jump to that line number, as in "If x Then 100".
        if (IsNumber(tokens[0]) && tokens.size() == 1) {
            m_jumps.push_back(Jump{NormaliseLabel(tokens[0].text), line});
            return;
        }
        if (tokens[0].Is("Exit"))
            Exit(line, tokens);
        Jumps(line, tokens);
    }

    // The order matters: the Select Case wait is checked first, an open Type or Enum swallows
    // every statement up to its End, and procedure headers and ends are recognised before
    // module-level or executable handling.
    void OneStatement(long line, const Statement& s) {
        CloseAwaitingCase(line, s);
        if (m_typeBlock) {
            TypeMember(s);
            return;
        }
        if (auto header = ParseProcHeader(s)) {
            OpenProcedure(line, *header);
            return;
        }
        if (s.size() >= 2 && s[0].Is("End")) {
            for (const std::string_view word : {"Sub", "Function", "Property"}) {
                if (s[1].Is(word)) {
                    CloseProcedure(line, std::string(word));
                    return;
                }
            }
        }
        if (!m_proc) {
            ModuleLevel(line, s);
            return;
        }
        Executable(line, s);
    }

    // Inside a Type or Enum only End statements matter. The matching End closes the block; End
    // Type inside an Enum, or End Enum inside a Type, reports the open block and closes it.
    void TypeMember(const Statement& s) {
        if (s.size() < 2 || !s[0].Is("End"))
            return;
        const std::string& open = m_typeBlock->word;
        if (s[1].Is(open)) {
            m_typeBlock.reset();
            return;
        }
        if (s[1].Is("Type") || s[1].Is("Enum")) {
            Fault(m_typeBlock->line, "Expected End " + open);
            m_typeBlock.reset();
        }
    }

    // Once a procedure has ended, every further module-level statement is reported with
    // kOnlyComments, Type and Enum openings included, because that check comes first.
    void ModuleLevel(long line, const Statement& s) {
        std::size_t i = 0;
        if (s[0].Is("Public") || s[0].Is("Private") || s[0].Is("Global") || s[0].Is("Friend"))
            ++i;
        const bool opensBlock = i < s.size() && (s[i].Is("Type") || s[i].Is("Enum"));
        if (m_afterProcedure) {
            Fault(line, kOnlyComments);
            return;
        }
        if (opensBlock) {
            m_typeBlock = OpenProc{s[i].Is("Type") ? "Type" : "Enum", line};
            return;
        }
        if (s.size() >= 2 && s[0].Is("End") && (s[1].Is("Type") || s[1].Is("Enum"))) {
            const std::string word = s[1].Is("Type") ? "Type" : "Enum";
            Fault(line, "End " + word + " without " + word);
            return;
        }
        const bool endsBlock =
            s.size() >= 2 && s[0].Is("End") && (s[1].Is("If") || s[1].Is("Select") || s[1].Is("With"));
        if (IsExecutableStart(s[0]) || endsBlock)
            Fault(line, "Invalid outside procedure");
    }

    // A header met inside a procedure reports that procedure as unclosed and finishes it,
    // resolving its blocks and jumps, before opening the new one.
    void OpenProcedure(long line, const ProcHeader& header) {
        if (m_proc) {
            Fault(line, "Expected End " + m_proc->word);
            FinishProcedure();
        }
        m_proc = OpenProc{header.word, line};
    }

    void CloseProcedure(long line, const std::string& word) {
        if (!m_proc) {
            Fault(line, "End " + word + " without " + word);
            return;
        }
        // A mismatched End (End Function inside a Sub) is reported but still closes the procedure.
        if (word != m_proc->word)
            Fault(line, "Expected End " + m_proc->word);
        FinishProcedure();
    }

    // Open blocks are reported innermost first. Jumps are checked only against labels of this same
    // procedure; the per-procedure state is then cleared and m_afterProcedure set.
    void FinishProcedure() {
        for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
            Fault(it->line, UnclosedText(it->kind));
        m_blocks.clear();
        for (const Jump& jump : m_jumps) {
            if (!m_labels.contains(jump.target))
                Fault(jump.line, "Label not defined");
        }
        m_jumps.clear();
        m_labels.clear();
        m_awaitingCase = false;
        m_proc.reset();
        m_afterProcedure = true;
    }

    // At the end of the file: an open procedure is finished, then an open Type or Enum and every
    // #If still open are reported.
    void Finish() {
        if (m_proc) {
            Fault(m_proc->line, "Expected End " + m_proc->word);
            FinishProcedure();
        }
        if (m_typeBlock)
            Fault(m_typeBlock->line, "Expected End " + m_typeBlock->word);
        for (const Conditional& c : m_conditionals)
            Fault(c.line, "#If without #End If");
    }

    void Push(Block kind, long line) { m_blocks.push_back(OpenBlock{kind, line}); }

    // Closes the innermost block of that kind; blocks left open above it are reported.
    void Close(Block kind, long line, const char* withoutOpener) {
        const auto found = std::find_if(m_blocks.rbegin(), m_blocks.rend(),
                                        [&](const OpenBlock& b) { return b.kind == kind; });
        if (found == m_blocks.rend()) {
            Fault(line, withoutOpener);
            return;
        }
        // Converts the reverse iterator into the forward index of the block found.
        const std::size_t index = static_cast<std::size_t>(m_blocks.rend() - found) - 1;
        for (std::size_t i = m_blocks.size() - 1; i > index; --i)
            Fault(m_blocks[i].line, UnclosedText(m_blocks[i].kind));
        m_blocks.resize(index);
    }

    bool Inside(Block kind) const {
        return std::any_of(m_blocks.begin(), m_blocks.end(),
                           [&](const OpenBlock& b) { return b.kind == kind; });
    }

    void Executable(long line, const Statement& s) {
        const Token& w = s[0];
        const bool two = s.size() >= 2;
        if (w.Is("If")) {
            Push(Block::If, line);
        } else if (w.Is("ElseIf") || w.Is("Else")) {
            // Only checks that the innermost open block is an If; the block list is not changed.
            if (m_blocks.empty() || m_blocks.back().kind != Block::If)
                Fault(line, "Else without If");
            // The rest after Else is checked as its own statement: a single-line If, a nested
            // block If or a plain statement.
            if (w.Is("Else") && two) { // "Else If x Then" opens a nested block; "Else x = 1" is a statement
                const Statement rest(s.begin() + 1, s.end());
                if (IsSingleLineIf(rest, true))
                    SingleLineIf(line, {rest}, 0);
                else
                    Executable(line, rest);
                return;
            }
        } else if (w.Is("End") && two && s[1].Is("If")) {
            Close(Block::If, line, "End If without block If");
        } else if (w.Is("Select") && two && s[1].Is("Case")) {
            Push(Block::Select, line);
            m_awaitingCase = true;
        } else if (w.Is("Case")) {
            if (m_blocks.empty() || m_blocks.back().kind != Block::Select)
                Fault(line, "Case without Select Case");
        } else if (w.Is("End") && two && s[1].Is("Select")) {
            Close(Block::Select, line, "End Select without Select Case");
        } else if (w.Is("For")) {
            Push(Block::For, line);
        } else if (w.Is("Next")) {
            // "Next i, j" closes two For blocks, one more than the number of commas.
            const auto commas =
                std::count_if(s.begin(), s.end(), [](const Token& t) { return t.IsPunct(","); });
            for (long i = 0; i <= commas; ++i)
                Close(Block::For, line, "Next without For");
        } else if (w.Is("Do")) {
            Push(Block::Do, line);
        } else if (w.Is("Loop")) {
            Close(Block::Do, line, "Loop without Do");
        } else if (w.Is("While")) {
            Push(Block::While, line);
        } else if (w.Is("Wend")) {
            Close(Block::While, line, "Wend without While");
        } else if (w.Is("With")) {
            Push(Block::With, line);
        } else if (w.Is("End") && two && s[1].Is("With")) {
            Close(Block::With, line, "End With without With");
        } else if (w.Is("Exit")) {
            Exit(line, s);
        }
        // Jumps are looked for in every executable statement, block openers included.
        Jumps(line, s);
    }

    // A bare "Exit" is ignored. Exit For and Exit Do need an enclosing block of that kind anywhere
    // in the list, not necessarily the innermost; Exit Sub, Function and Property must match the
    // procedure's word.
    void Exit(long line, Tokens s) {
        if (s.size() < 2)
            return;
        const Token& what = s[1];
        if (what.Is("For")) {
            if (!Inside(Block::For))
                Fault(line, "Exit For not within For...Next");
            return;
        }
        if (what.Is("Do")) {
            if (!Inside(Block::Do))
                Fault(line, "Exit Do not within Do...Loop");
            return;
        }
        if (!m_proc)
            return;
        const std::string& word = m_proc->word;
        if (what.Is("Sub") && word != "Sub")
            Fault(line, "Exit Sub not allowed in Function or Property");
        else if (what.Is("Function") && word != "Function")
            Fault(line, "Exit Function not allowed in Sub or Property");
        else if (what.Is("Property") && word != "Property")
            Fault(line, "Exit Property not allowed in Function or Sub");
    }

    // GoTo, GoSub, On ... GoTo/GoSub lists, On Error GoTo and Resume targets of one statement.
    void Jumps(long line, Tokens s) {
        if (s.empty())
            return;
        // "Resume Next" and "Resume 0" name no label; any other Resume target is recorded as a
        // jump.
        if (s[0].Is("Resume") && s.size() >= 2) {
            if (!s[1].Is("Next") && !(IsNumber(s[1]) && NormaliseLabel(s[1].text) == "0"))
                AddJump(line, s[1]);
            return;
        }
        const bool onError = s.size() >= 2 && s[0].Is("On") &&
                             (s[1].Is("Error") || (s[1].Is("Local") && s.size() >= 3 && s[2].Is("Error")));
        // Only the first GoTo or GoSub of a statement is used. After it, On ... GoTo/GoSub records
        // every comma-separated target, other statements only the first, and the scan stops at the
        // first token that is neither a word nor a number.
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (!s[i].Is("GoTo") && !s[i].Is("GoSub"))
                continue;
            for (std::size_t j = i + 1; j < s.size(); ++j) {
                const Token& t = s[j];
                if (t.IsPunct(","))
                    continue;
                // On Error GoTo 0 and GoTo -1 name no label, so nothing is recorded for them.
                if (onError && (t.IsPunct("-") || (IsNumber(t) && NormaliseLabel(t.text) == "0")))
                    break; // "On Error GoTo 0" and "On Error GoTo -1"
                if (t.kind != TokenKind::Word && t.kind != TokenKind::Number)
                    break;
                AddJump(line, t);
                if (!s[0].Is("On"))
                    break;
            }
            return;
        }
    }

    void AddJump(long line, const Token& target) {
        m_jumps.push_back(Jump{NormaliseLabel(target.text), line});
    }

    const std::vector<std::string_view>& m_lines;
    std::string m_file;
    std::unordered_map<std::string, long> m_constants;
    std::vector<StructureFault> m_faults;
    std::vector<Conditional> m_conditionals;
    std::optional<OpenProc> m_proc;
    std::optional<OpenProc> m_typeBlock; // word "Type" or "Enum"
    std::vector<OpenBlock> m_blocks;
    std::unordered_map<std::string, long> m_labels;
    std::vector<Jump> m_jumps;
    bool m_awaitingCase{false};
    bool m_afterProcedure{false};
};

} // namespace

std::vector<StructureFault> CheckStructure(const std::vector<std::string>& lines, std::string_view fileName,
                                           const ConditionalConstants& constants) {
    // The views refer to the caller's strings, which stay alive for the whole of Run.
    std::vector<std::string_view> views(lines.begin(), lines.end());
    return Checker(views, fileName, constants).Run();
}

std::vector<StructureFault> CheckStructure(const CodeModule& module, std::string_view fileName,
                                           const ConditionalConstants& constants) {
    std::vector<std::string_view> views;
    views.reserve(static_cast<std::size_t>(module.CountOfLines()));
    // Module lines are numbered from 1 to CountOfLines, as the Checker's own line numbers are.
    for (long line = 1; line <= module.CountOfLines(); ++line)
        views.push_back(module.Line(line));
    return Checker(views, fileName, constants).Run();
}

// Formats a fault as "file:line: text", for example "Form1.frm:12: Loop without Do".
std::string DescribeFault(const StructureFault& fault) {
    return fault.file + ":" + std::to_string(fault.line) + ": " + fault.text;
}

} // namespace vbide
