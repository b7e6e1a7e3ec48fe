/*
 * Splits one logical VB line into tokens and statements with a single forward scanner, then reads
 * procedure headers and procedure ends from the first statement. Tokenizer walks the text once:
 * Run skips blanks, stops at a comment, asks Next for a token whose kind is chosen by its first
 * character, and flushes the collected statement at each ":". Flush lets only the first non-empty
 * statement of a line become a label, which TakeLabel decides with EndedByColon looking back from
 * the cursor. Tokens are views into the given text, so that text must outlive the LineParts. The
 * continuation and attribute helpers work on raw physical lines.
 */
#include "platform/vbide/CodeLexer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"

namespace vbide {

namespace {

using vb::IsBlank;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes from 0x80 on count as letters here, since IsWordChar accepts them and only "_" and digits
// are excluded.
bool IsLetter(char c) {
    return IsWordChar(c) && c != '_' && !IsDigit(c);
}

// Words that end a block or stand alone; followed by ":" they are statements, never labels.
bool IsReservedStatementWord(std::string_view word) {
    // Also the argument-less statements that code writes alone before a ":" ("DoEvents: x = 1").
    static constexpr std::array<std::string_view, 22> words{
        "else",      "end",   "next", "loop",    "wend", "do",    "resume",   "return",
        "stop",      "exit",  "then", "case",    "rem",  "endif", "doevents", "beep",
        "randomize", "print", "cls",  "refresh", "hide", "show"};
    // The word is folded to lower case first, so "ELSE:" and "else:" are both treated as
    // statements.
    const std::string lower = vb::LCase(word);
    return std::find(words.begin(), words.end(), lower) != words.end();
}

// Single-use: m_pos and m_labelChecked only move forward, so each instance runs once over one
// text.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : m_text(text) {}

    LineParts Run() {
        LineParts parts;
        Statement current;
        while (SkipBlanks()) {
            const char c = m_text[m_pos];
            // A quote inside a string literal never reaches this point, because ReadString
            // consumes the whole literal.
            if (c == '\'') {
                parts.hasComment = true;
                break;
            }
            Token token;
            if (!Next(token, current, parts))
                break;
            // A ":=" comes from ReadPunct as one two-character token, so named arguments stay
            // inside their statement.
            if (token.IsPunct(":")) {
                Flush(parts, current);
                continue;
            }
            // "Rem" is a comment only at the start of a statement, including after a ":", as in "x
            // = 1: Rem note".
            if (current.empty() && token.Is("Rem")) {
                parts.hasComment = true;
                break;
            }
            current.push_back(token);
        }
        // This flushes the last statement; when the line ended on ":" or was empty, current is
        // empty and Flush returns at once.
        Flush(parts, current);
        return parts;
    }

private:
    bool SkipBlanks() {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
        return m_pos < m_text.size();
    }

    Token Make(TokenKind kind, std::size_t start) {
        return Token{kind, m_text.substr(start, m_pos - start), start};
    }

    bool Next(Token& token, const Statement& current, LineParts& parts) {
        const std::size_t start = m_pos;
        const char c = m_text[m_pos];
        if (c == '"') {
            token = ReadString(parts);
            return true;
        }
        // When ReadDate rejects the "#", it falls through the branches below and ends up as a
        // one-character punct from ReadPunct.
        if (c == '#' && DateAllowed(current) && ReadDate(token))
            return true;
        if (IsLetter(c) || c == '_') {
            token = ReadWord();
            return true;
        }
        // A bracketed name becomes one Word token with its brackets; without a "]" it runs to the
        // end of the line.
        if (c == '[') {
            const auto close = m_text.find(']', m_pos);
            m_pos = close == std::string_view::npos ? m_text.size() : close + 1;
            token = Make(TokenKind::Word, start);
            return true;
        }
        // ".5" reads as a number, while a "." before a non-digit stays punct, as member access
        // does.
        if (IsDigit(c) || (c == '.' && m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1]))) {
            token = ReadNumber();
            return true;
        }
        // std::strchr also matches the string's terminating null, so the extra test keeps a '\0'
        // byte in the text from passing as a radix letter.
        if (c == '&' && m_pos + 1 < m_text.size() && std::strchr("HhOo", m_text[m_pos + 1]) &&
            m_text[m_pos + 1] != '\0') {
            m_pos += 2;
            // Both &H and &O scan hex digits; a trailing "&" (the Long suffix) joins the token, as
            // in "&HFF&".
            while (m_pos < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_pos])))
                ++m_pos;
            if (m_pos < m_text.size() && m_text[m_pos] == '&')
                ++m_pos;
            token = Make(TokenKind::Number, start);
            return true;
        }
        token = ReadPunct();
        return true;
    }

    Token ReadString(LineParts& parts) {
        const std::size_t start = m_pos++;
        for (;;) {
            const auto quote = m_text.find('"', m_pos);
            if (quote == std::string_view::npos) {
                // A literal without a closing quote takes the rest of the line and is flagged
                // rather than rejected.
                parts.unterminatedString = true;
                m_pos = m_text.size();
                break;
            }
            m_pos = quote + 1;
            // A doubled quote is an escaped quote, so "a""b" stays one String token and the scan
            // resumes after the pair.
            if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                ++m_pos;
                continue;
            }
            break;
        }
        return Make(TokenKind::String, start);
    }

    // "#" opens a date literal only where a value may stand (not after "Print", "Get" or a
    // closing parenthesis, where it is a file number).
    static bool DateAllowed(const Statement& current) {
        // At the start of a statement "#" is never a date, which keeps "#If" and similar lines
        // from being read as literals.
        if (current.empty())
            return false;
        const Token& last = current.back();
        // After "=" a date may follow, but after the word "Print" or after ")" the "#" is a file
        // number.
        return last.kind == TokenKind::Punct && last.text != ")";
    }

    bool ReadDate(Token& token) {
        const auto close = m_text.find('#', m_pos + 1);
        if (close == std::string_view::npos)
            return false;
        const auto body = m_text.substr(m_pos + 1, close - m_pos - 1);
        // The body must hold a digit and only digits, letters, blanks and "/-:.,", so "#12:30:00
        // PM#" passes and "#1, t#" fails on nothing but lacks... no closing "#" in that case
        // anyway.
        const bool hasDigit = std::any_of(body.begin(), body.end(), IsDigit);
        const bool plausible = std::all_of(body.begin(), body.end(), [](char ch) {
            return IsDigit(ch) || IsLetter(ch) || std::strchr(" /-:.,", ch) != nullptr;
        });
        if (!hasDigit || !plausible)
            return false;
        const std::size_t start = m_pos;
        m_pos = close + 1;
        token = Make(TokenKind::Date, start);
        return true;
    }

    Token ReadWord() {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && IsWordChar(m_text[m_pos]))
            ++m_pos;
        // A type suffix belongs to the word when no word character follows it ("x!y" is a bang).
        if (m_pos < m_text.size() && std::strchr("$%&!#@", m_text[m_pos]) != nullptr &&
            m_text[m_pos] != '\0') {
            // In "n&" the "&" joins the word, but in "rs!Name" the "!" is followed by a word
            // character and becomes separate punct.
            const bool followedByWord = m_pos + 1 < m_text.size() && IsWordChar(m_text[m_pos + 1]);
            if (!followedByWord)
                ++m_pos;
        }
        return Make(TokenKind::Word, start);
    }

    Token ReadNumber() {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && (IsDigit(m_text[m_pos]) || m_text[m_pos] == '.'))
            ++m_pos;
        // An exponent is taken only when a digit follows: "1.5E+3" reads whole, while in "2E" the
        // "E" is left for the next token.
        if (m_pos < m_text.size() &&
            (m_text[m_pos] == 'E' || m_text[m_pos] == 'e' || m_text[m_pos] == 'D' || m_text[m_pos] == 'd')) {
            std::size_t p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-'))
                ++p;
            if (p < m_text.size() && IsDigit(m_text[p])) {
                m_pos = p;
                while (m_pos < m_text.size() && IsDigit(m_text[m_pos]))
                    ++m_pos;
            }
        }
        if (m_pos < m_text.size() && std::strchr("%&!#@", m_text[m_pos]) != nullptr && m_text[m_pos] != '\0')
            ++m_pos;
        return Make(TokenKind::Number, start);
    }

    Token ReadPunct() {
        const std::size_t start = m_pos;
        // Two-character operators are tried before single characters so "<>" and ":=" are never
        // split.
        static constexpr std::array<std::string_view, 4> pairs{":=", "<=", ">=", "<>"};
        for (const auto pair : pairs) {
            if (m_text.substr(m_pos, 2) == pair) {
                m_pos += 2;
                return Make(TokenKind::Punct, start);
            }
        }
        ++m_pos;
        return Make(TokenKind::Punct, start);
    }

    void Flush(LineParts& parts, Statement& current) {
        if (current.empty())
            return;
        // Only the first statement of a line may hold a label; m_labelChecked stops later flushes
        // from trying again.
        if (parts.statements.empty() && parts.label.empty() && !m_labelChecked)
            TakeLabel(parts, current);
        m_labelChecked = true;
        // TakeLabel may have emptied the statement (a lone "Name:" label), in which case nothing
        // is pushed.
        if (!current.empty())
            parts.statements.push_back(std::move(current));
        current.clear();
    }

    // A leading line number, or a single word closed by ":" at the start of the line.
    void TakeLabel(LineParts& parts, Statement& current) {
        const Token& first = current.front();
        // Only an all-digit number is a line number, so "1.5" or "10&" at the start stays part of
        // the statement.
        if (first.kind == TokenKind::Number && std::all_of(first.text.begin(), first.text.end(), IsDigit)) {
            parts.label = std::string(first.text);
            parts.labelIsNumber = true;
            current.erase(current.begin());
            return;
        }
        const bool endedByColon = EndedByColon();
        // "Foo_Err:" becomes a label, while "Else:" or "DoEvents:" stays a statement because the
        // word is reserved.
        if (current.size() == 1 && first.kind == TokenKind::Word && endedByColon &&
            !IsReservedStatementWord(first.text)) {
            parts.label = std::string(first.text);
            current.clear();
        }
    }

    // True when the statement being flushed was ended by a ":" (as opposed to the line's end).
    bool EndedByColon() const {
        if (m_pos == 0 || m_pos > m_text.size())
            return false;
        std::size_t p = m_pos;
        while (p > 0 && IsBlank(m_text[p - 1]))
            --p;
        // After a ":" token the cursor sits just past that colon; a colon directly preceded by
        // another colon does not count.
        return p > 0 && m_text[p - 1] == ':' && (p < 2 || m_text[p - 2] != ':');
    }

    std::string_view m_text;
    std::size_t m_pos{0};
    bool m_labelChecked{false};
};

} // namespace

bool EndsWithContinuation(std::string_view line) {
    line = vb::TrimRightBlanks(line); // leading blanks count as the blank before a lone "_"
    if (line.empty() || line.back() != '_')
        return false;
    // "my_" fails because the character before "_" is not a blank, and a lone "_" succeeds.
    return line.size() == 1 || IsBlank(line[line.size() - 2]);
}

std::string JoinLogical(const std::vector<std::string_view>& physical) {
    std::string out;
    for (std::size_t i = 0; i < physical.size(); ++i) {
        std::string_view part = physical[i];
        // The last physical line keeps any trailing "_", since nothing follows it.
        if (i + 1 < physical.size() && EndsWithContinuation(part)) {
            // Only continued parts are trimmed; the blank before their "_" survives, so "Sub A(x,
            // _" and "  y)" join as "Sub A(x," then four blanks then "y)".
            part = vb::TrimBlanks(part);
            part.remove_suffix(1);
        }
        if (i > 0)
            out += ' ';
        out += part;
    }
    return out;
}

bool IsAttributeLine(std::string_view line) {
    constexpr std::string_view word = "attribute";
    // The line must start with "attribute" in any case and be longer than it, with a blank right
    // after; leading blanks are not skipped.
    if (line.size() <= word.size() || !vb::EqualsNoCase(line.substr(0, word.size()), word))
        return false;
    return IsBlank(line[word.size()]);
}

LineParts SplitLine(std::string_view logical) {
    return Tokenizer(logical).Run();
}

std::optional<ProcHeader> ParseProcHeader(const Statement& statement) {
    ProcHeader header;
    std::size_t i = 0;
    bool sawScope = false;
    for (; i < statement.size(); ++i) {
        const Token& t = statement[i];
        // Public and Global both map to 2, which is also the scope when no scope word is present.
        if (!sawScope && (t.Is("Public") || t.Is("Global"))) {
            header.scope = 2;
        } else if (!sawScope && t.Is("Private")) {
            header.scope = 1;
        } else if (!sawScope && t.Is("Friend")) {
            header.scope = 3;
        } else if (!header.isStatic && t.Is("Static")) {
            header.isStatic = true;
            continue;
        } else {
            break;
        }
        sawScope = true;
    }
    if (i >= statement.size())
        return std::nullopt;
    const Token& word = statement[i];
    if (word.Is("Sub") || word.Is("Function")) {
        header.word = word.Is("Sub") ? "Sub" : "Function";
        ++i;
    } else if (word.Is("Property") && i + 1 < statement.size()) {
        const Token& accessor = statement[i + 1];
        if (accessor.Is("Let"))
            header.kind = 1;
        else if (accessor.Is("Set"))
            header.kind = 2;
        else if (accessor.Is("Get"))
            header.kind = 3;
        else
            return std::nullopt;
        header.word = "Property";
        i += 2;
    } else {
        return std::nullopt;
    }
    // The name must be a Word token, so "Declare Sub" style lines were already rejected and "Sub
    // (" is rejected here.
    if (i >= statement.size() || statement[i].kind != TokenKind::Word)
        return std::nullopt;
    std::string_view name = statement[i].text;
    // Type suffixes are stripped ("Count$" becomes "Count"), then one pair of brackets is removed
    // ("[Name]" becomes "Name").
    while (!name.empty() && std::strchr("$%&!#@", name.back()) != nullptr)
        name.remove_suffix(1);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    if (name.empty())
        return std::nullopt;
    header.name = std::string(name);
    return header;
}

std::optional<ProcHeader> ParseProcHeaderLine(std::string_view logical) {
    const LineParts parts = SplitLine(logical);
    // A labelled line such as "10 Sub Main()" is not a header, because TakeLabel moved "10" into
    // the label.
    if (parts.statements.empty() || !parts.label.empty())
        return std::nullopt;
    return ParseProcHeader(parts.statements.front());
}

std::optional<std::string> ParseProcEndLine(std::string_view logical) {
    const LineParts parts = SplitLine(logical);
    if (parts.statements.empty())
        return std::nullopt;
    const Statement& s = parts.statements.front();
    // "End" alone is rejected; the returned word comes from the list, so "end sub" gives "Sub".
    if (s.size() < 2 || !s[0].Is("End"))
        return std::nullopt;
    for (const std::string_view word : {"Sub", "Function", "Property"}) {
        if (s[1].Is(word))
            return std::string(word);
    }
    return std::nullopt;
}

} // namespace vbide
