/*
 * Turns VBScript source text into a flat vector of Token values in one forward pass. Tokenize
 * reads the byte at m_pos and skips blanks, remembering them for spaceBefore. It hands each token
 * start to one of the Lex* helpers, which advance m_pos past what they consume and fill in the
 * token; Push then appends it and drives the optional progress callback. Only SkipLineBreak
 * updates m_line and m_lineStart, so every column is a byte offset from the current line's start.
 * Errors leave through Fail, which throws with the current line and column, so helpers rewind
 * m_pos to a token's start before failing.
 */
#include "platform/script/Lexer.h"

#include "platform/script/Operators.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

namespace script {

namespace {

// Pairs a lower-case spelling with its keyword for the table below.
struct KeywordName {
    const char* name;
    Kw keyword;
};

// Only these words become Keyword tokens; LexName compares a name's lower-case form against each
// entry in order, so any word absent here stays a Name.
constexpr std::array kKeywords{
    KeywordName{"and", Kw::And},         KeywordName{"byref", Kw::ByRef},
    KeywordName{"byval", Kw::ByVal},     KeywordName{"call", Kw::Call},
    KeywordName{"case", Kw::Case},       KeywordName{"class", Kw::Class},
    KeywordName{"const", Kw::Const},     KeywordName{"dim", Kw::Dim},
    KeywordName{"do", Kw::Do},           KeywordName{"each", Kw::Each},
    KeywordName{"else", Kw::Else},       KeywordName{"elseif", Kw::ElseIf},
    KeywordName{"empty", Kw::Empty},     KeywordName{"end", Kw::End},
    KeywordName{"eqv", Kw::Eqv},         KeywordName{"erase", Kw::Erase},
    KeywordName{"exit", Kw::Exit},       KeywordName{"false", Kw::False},
    KeywordName{"for", Kw::For},         KeywordName{"function", Kw::Function},
    KeywordName{"goto", Kw::GoTo},       KeywordName{"if", Kw::If},
    KeywordName{"imp", Kw::Imp},         KeywordName{"in", Kw::In},
    KeywordName{"is", Kw::Is},           KeywordName{"let", Kw::Let},
    KeywordName{"loop", Kw::Loop},       KeywordName{"mod", Kw::Mod},
    KeywordName{"new", Kw::New},         KeywordName{"next", Kw::Next},
    KeywordName{"not", Kw::Not},         KeywordName{"nothing", Kw::Nothing},
    KeywordName{"null", Kw::Null},       KeywordName{"on", Kw::On},
    KeywordName{"option", Kw::Option},   KeywordName{"or", Kw::Or},
    KeywordName{"private", Kw::Private}, KeywordName{"public", Kw::Public},
    KeywordName{"redim", Kw::ReDim},     KeywordName{"resume", Kw::Resume},
    KeywordName{"select", Kw::Select},   KeywordName{"set", Kw::Set},
    KeywordName{"sub", Kw::Sub},         KeywordName{"then", Kw::Then},
    KeywordName{"to", Kw::To},           KeywordName{"true", Kw::True},
    KeywordName{"until", Kw::Until},     KeywordName{"wend", Kw::Wend},
    KeywordName{"while", Kw::While},     KeywordName{"with", Kw::With},
    KeywordName{"xor", Kw::Xor},
};

// Blanks separate tokens but are not tokens themselves; line breaks are left out because they
// produce NewLine tokens.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Every byte at or above 0x80 counts as a letter, so names may contain non-ASCII bytes of any
// encoding; LowerName leaves those bytes unchanged.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// The limit on a name's length in bytes, for plain and bracketed names alike; one byte more raises
// IdentifierTooLong.
constexpr std::size_t kMaxNameLength = 255;

// The numbers of a date literal's text: "m/d/yyyy", "yyyy-mm-dd", optionally a time "h:mm[:ss]"
// with "AM"/"PM", with blanks allowed around it ("# 1/1/2011 #"). nullopt when the text is no date.
std::optional<double> ParseDateLiteral(std::string_view literal) {
    // Digits are collected as numbers, separators in their order and all letters into one
    // upper-case word, so "1/2/2011 3:04 pm" gives parts 1,2,2011,3,4, separators '/','/',' ',':'
    // and the word "PM".
    const std::string_view text = vb::TrimBlanks(literal);
    std::vector<long> parts;
    std::vector<char> separators;
    std::string ampm;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsDigit(c)) {
            long n = 0;
            std::size_t digits = 0;
            // At most six digits form one number; a seventh digit straight after rejects the
            // literal instead of splitting it.
            while (i < text.size() && IsDigit(text[i]) && digits < 6) {
                n = n * 10 + (text[i] - '0');
                ++i;
                ++digits;
            }
            if (i < text.size() && IsDigit(text[i]))
                return std::nullopt;
            parts.push_back(n);
        } else if (c == '/' || c == '-' || c == ':' || c == ' ') {
            separators.push_back(c);
            ++i;
        } else if (IsLetter(c)) {
            // All letters anywhere are concatenated into one word, so only "AM" or "PM" survive
            // the checks below; any other word fails later.
            while (i < text.size() && IsLetter(text[i]))
                ampm += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
        } else {
            return std::nullopt;
        }
    }
    // A date needs day, month and year; a time alone such as "10:30" is no date here.
    if (parts.size() < 3)
        return std::nullopt;
    long year = 0, month = 0, day = 0;
    // The first separator picks the order: "-" means year-month-day and "/" means month-day-year;
    // a space or colon first rejects the literal.
    if (separators.size() >= 2 && separators[0] == '-') {
        year = parts[0], month = parts[1], day = parts[2];
    } else if (separators.size() >= 2 && separators[0] == '/') {
        month = parts[0], day = parts[1], year = parts[2];
    } else {
        return std::nullopt;
    }
    // Years below 100 are rejected, so two-digit years are never widened.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 100 || year > 9999)
        return std::nullopt;
    // DateSerial rolls an out-of-range day over into the next month, so comparing the resulting
    // day with the written one catches days beyond a month's end.
    double serial = vb::DateSerial(year, month, day).serial;
    if (vb::Day(vb::Date{serial}) != day) // 2/30/2020 is no date
        return std::nullopt;
    if (parts.size() > 3) {
        long h = parts[3];
        const long m = parts.size() > 4 ? parts[4] : 0;
        const long s = parts.size() > 5 ? parts[5] : 0;
        // More than three time numbers, or minutes or seconds above 59, reject the literal.
        if (parts.size() > 6 || m > 59 || s > 59)
            return std::nullopt;
        // Twelve-hour clock: "3 PM" becomes 15 and "12 AM" becomes 0; the hour is checked against
        // 23 only after this adjustment.
        if (ampm == "PM" && h < 12)
            h += 12;
        else if (ampm == "AM" && h == 12)
            h = 0;
        else if (!ampm.empty() && ampm != "AM" && ampm != "PM")
            return std::nullopt;
        if (h > 23)
            return std::nullopt;
        // On the continuous time line: before 30 December 1899 the time still counts forward.
        serial = (vb::Date{serial} + vb::Date{(h * 3600 + m * 60 + s) / 86400.0}).serial;
    } else if (!ampm.empty()) {
        // Letters without a time part, as in "1/1/2011 PM", reject the literal.
        return std::nullopt;
    }
    return serial;
}

} // namespace

// Only ASCII capitals are changed; bytes at or above 0x80 pass through as they are.
std::string LowerName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Walks line breaks from the start of source, counting a CR LF pair as one break so that line
// numbers agree with SkipLineBreak; a line past the last one gives an empty string.
std::string Lexer::LineText(std::string_view source, int line) {
    std::size_t pos = 0;
    for (int current = 1; current < line; ++current) {
        const std::size_t brk = source.find_first_of("\r\n", pos);
        if (brk == std::string_view::npos)
            return {};
        pos = brk + ((source[brk] == '\r' && brk + 1 < source.size() && source[brk + 1] == '\n') ? 2 : 1);
    }
    const std::size_t end = source.find_first_of("\r\n", pos);
    return std::string(
        source.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
}

// Reads past the end as '\0', which none of the character tests accept, so scanning loops stop at
// the end of the source without their own bounds checks.
char Lexer::Peek(std::size_t ahead) const {
    const std::size_t at = m_pos + ahead;
    return at < m_source.size() ? m_source[at] : '\0';
}

void Lexer::Advance() {
    ++m_pos;
}

bool Lexer::AtLineBreak() const {
    return m_pos < m_source.size() && (Peek() == '\r' || Peek() == '\n');
}

// A CR followed by LF is consumed as one break; the new line's start is recorded so later columns
// count from it.
void Lexer::SkipLineBreak() {
    if (Peek() == '\r' && Peek(1) == '\n')
        ++m_pos;
    ++m_pos;
    ++m_line;
    m_lineStart = m_pos;
}

// The column comes from m_pos, so a caller that wants the error at a token's start must reset
// m_pos first.
void Lexer::Fail(long number) const {
    throw CompileError(number, m_line, static_cast<int>(m_pos - m_lineStart));
}

void Lexer::SkipToLineEnd() {
    while (m_pos < m_source.size() && !AtLineBreak())
        Advance();
}

// The callback sees the number of tokens and the byte offset reached; if it throws, the exception
// propagates out of Tokenize and stops the scan.
void Lexer::Push(Token token) {
    m_tokens.push_back(std::move(token));
    if (m_progress && m_tokens.size() % kTokensPerProgress == 0)
        m_progress(m_tokens.size(), m_pos);
}

std::vector<Token> Lexer::Tokenize() {
    // Whether blanks or a line continuation came before the next token; it becomes that token's
    // spaceBefore.
    bool blank = false;
    while (m_pos < m_source.size()) {
        const char c = Peek();
        if (IsBlank(c)) {
            Advance();
            blank = true;
            continue;
        }
        // The position is taken before any helper advances, so line and column point at the
        // token's first byte.
        Token token;
        token.line = m_line;
        token.column = static_cast<int>(m_pos - m_lineStart);
        token.spaceBefore = blank;
        blank = false;
        if (c == '\r' || c == '\n') {
            token.kind = Tok::NewLine;
            SkipLineBreak();
            Push(std::move(token));
            continue;
        }
        // The comment's text is dropped, but its line break stays for the next pass to produce a
        // NewLine.
        if (c == '\'') {
            SkipToLineEnd();
            continue;
        }
        // A "_" at a token start is only ever a continuation, because IsLetter rejects it and
        // LexName never begins with it.
        if (c == '_') {
            // A continuation: "_" followed by nothing but blanks up to the line's end.
            std::size_t at = m_pos + 1;
            while (at < m_source.size() && IsBlank(m_source[at]))
                ++at;
            // Anything but blanks after the "_" on the same line fails with InvalidCharacter;
            // reaching the end of the source is allowed.
            if (at < m_source.size() && m_source[at] != '\r' && m_source[at] != '\n')
                Fail(err::InvalidCharacter);
            m_pos = at;
            if (m_pos < m_source.size())
                SkipLineBreak();
            // The joined line counts as a blank before the next token.
            blank = true;
            continue;
        }
        // A "." followed by a digit starts a number unless it directly follows a name or ")" with
        // no blank between. So "a .5" gives a Name and the number 0.5, while "a.5" gives a Name, a
        // Dot and the number 5.
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)) &&
                           !(token.spaceBefore == false && !m_tokens.empty() &&
                             (m_tokens.back().kind == Tok::Name || m_tokens.back().kind == Tok::RParen)))) {
            LexNumber(token);
        } else if (c == '&' && (Peek(1) == 'h' || Peek(1) == 'H' || Peek(1) == 'o' || Peek(1) == 'O') &&
                   std::isxdigit(static_cast<unsigned char>(Peek(2)))) {
            // Reached only when a hex digit follows "&h" or "&o"; any other "&" falls through to
            // the concatenation operator.
            LexHexOrOctal(token);
        } else if (c == '"') {
            LexString(token);
        } else if (c == '#') {
            LexDate(token);
        } else if (c == '[') {
            LexBracketedName(token);
        } else if (IsLetter(c)) {
            LexName(token);
            // "Rem" starts a comment, but after a dot it is a member's name ("d.Rem").
            if (token.lower == "rem" && (m_tokens.empty() || m_tokens.back().kind != Tok::Dot)) {
                SkipToLineEnd();
                continue;
            }
        } else if (!LexOperator(token)) {
            Fail(err::InvalidCharacter);
        }
        Push(std::move(token));
    }
    // A closing NewLine is always added, even when the source already ended with a line break, so
    // the last statement is always terminated; End then follows with the same position.
    Token newline;
    newline.kind = Tok::NewLine;
    newline.line = m_line;
    newline.column = static_cast<int>(m_pos - m_lineStart);
    Push(newline);
    Token end = newline;
    end.kind = Tok::End;
    Push(end);
    // m_tokens is moved out, so the lexer keeps no tokens afterwards.
    return std::move(m_tokens);
}

void Lexer::LexNumber(Token& token) {
    const std::size_t start = m_pos;
    bool integral = true;
    while (IsDigit(Peek()))
        Advance();
    // The fraction part. A "." followed by a letter is left alone so it can become a Dot token,
    // while "1." followed by anything else still counts as a Double.
    if (Peek() == '.' && IsDigit(Peek(1))) {
        integral = false;
        Advance();
        while (IsDigit(Peek()))
            Advance();
    } else if (Peek() == '.' && !IsLetter(Peek(1))) {
        integral = false;
        Advance();
    }
    // An exponent is taken only when digits follow "e", optionally after a sign; in "2e" the "e"
    // is left for the next token.
    if ((Peek() == 'e' || Peek() == 'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
        integral = false;
        Advance();
        if (Peek() == '+' || Peek() == '-')
            Advance();
        while (IsDigit(Peek()))
            Advance();
    }
    token.kind = Tok::Number;
    token.text = std::string(m_source.substr(start, m_pos - start));
    // Text that matches the digit pattern but that ParseNumber rejects is reported at the number's
    // first column.
    const auto value = ParseNumber(token.text);
    if (!value) {
        m_pos = start;
        Fail(err::InvalidNumber);
    }
    const double d = *value;
    // The smallest subtype that fits is chosen: "100" is an Integer, "40000" a Long, and
    // "3000000000" or anything with a fraction or exponent a Double. Literals carry no sign, so
    // only upper bounds are checked.
    if (integral && d <= 32767)
        token.number = Value(static_cast<std::int16_t>(d));
    else if (integral && d <= 2147483647.0)
        token.number = Value(static_cast<std::int32_t>(d));
    else
        token.number = Value(d);
}

void Lexer::LexHexOrOctal(Token& token) {
    const std::size_t start = m_pos;
    // Tokenize has already checked that the prefix letter is h, H, o or O; the two prefix bytes
    // are skipped here.
    const bool hex = Peek(1) == 'h' || Peek(1) == 'H';
    m_pos += 2;
    while (hex ? std::isxdigit(static_cast<unsigned char>(Peek())) != 0 : (Peek() >= '0' && Peek() <= '7'))
        Advance();
    if (Peek() == '&') // an explicit Long suffix
        Advance();
    token.kind = Tok::Number;
    // The token's text keeps the prefix and any suffix as written.
    token.text = std::string(m_source.substr(start, m_pos - start));
    std::string digits = token.text;
    const bool longSuffix = digits.back() == '&';
    if (longSuffix)
        digits.pop_back();
    // A size above 2 means at least one digit follows the prefix.
    if (longSuffix && digits.size() > 2) {
        // "&hFFFF&" is the Long 65535: with the suffix the digits are the 32 bits of a Long, so
        // only eight hexadecimal (eleven octal) digits' worth makes a negative number.
        std::uint64_t bits = 0;
        for (const char c : std::string_view(digits).substr(2)) {
            bits = bits * (hex ? 16 : 8) + static_cast<std::uint64_t>(vb::HexDigitValue(c));
            // More than 32 bits of digits fail with InvalidNumber at the literal's start.
            if (bits > 0xFFFFFFFFu) {
                m_pos = start;
                Fail(err::InvalidNumber);
            }
        }
        // The 32 bits are reinterpreted as signed, so "&hFFFFFFFF&" is the Long -1 while "&hFFFF&"
        // stays 65535.
        token.number = Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
        return;
    }
    // Without the suffix, the whole text, prefix included, goes to ParseNumber.
    const auto value = ParseNumber(digits);
    if (!value) {
        m_pos = start;
        Fail(err::InvalidNumber);
    }
    const double d = *value;
    // An Integer needs the value in range and at most four digits after the two-byte prefix;
    // longer spellings become a Long.
    if (d >= -32768 && d <= 32767 && digits.size() <= 6)
        token.number = Value(static_cast<std::int16_t>(d));
    else
        token.number = Value(static_cast<std::int32_t>(d));
}

void Lexer::LexString(Token& token) {
    // Skips the opening quote; the token's text gets only the characters between the quotes.
    Advance();
    std::string text;
    for (;;) {
        // A string must close on its own line; the error's column is where the line or the source
        // ended.
        if (m_pos >= m_source.size() || AtLineBreak())
            Fail(err::UnterminatedString);
        const char c = Peek();
        Advance();
        // A doubled quote stands for one quote character: "a""b" yields a"b.
        if (c == '"') {
            if (Peek() != '"')
                break;
            Advance();
        }
        text += c;
    }
    token.kind = Tok::String;
    token.text = std::move(text);
}

void Lexer::LexDate(Token& token) {
    // Scans to the closing "#" on the same line; if it is missing, the error is InvalidCharacter
    // at the opening "#".
    const std::size_t start = m_pos;
    Advance();
    while (m_pos < m_source.size() && Peek() != '#' && !AtLineBreak())
        Advance();
    if (Peek() != '#') {
        m_pos = start;
        Fail(err::InvalidCharacter);
    }
    // Only the text between the "#"s is parsed; a literal that is no valid date fails with
    // SyntaxError at the opening "#".
    const auto serial = ParseDateLiteral(m_source.substr(start + 1, m_pos - start - 1));
    if (!serial) {
        m_pos = start;
        Fail(err::SyntaxError);
    }
    Advance();
    token.kind = Tok::Date;
    // The token's text includes both "#" signs, while number holds the parsed Date.
    token.text = std::string(m_source.substr(start, m_pos - start));
    token.number = Value(vb::Date{*serial});
}

void Lexer::LexName(Token& token) {
    const std::size_t start = m_pos;
    while (IsNameChar(Peek()))
        Advance();
    // The length limit is in bytes, checked after the whole name is scanned and reported at the
    // name's start.
    if (m_pos - start > kMaxNameLength) {
        m_pos = start;
        Fail(err::IdentifierTooLong);
    }
    token.text = std::string(m_source.substr(start, m_pos - start));
    token.lower = LowerName(token.text);
    token.kind = Tok::Name;
    // The keyword lookup is a linear search on the lower-case form, so "END" and "End" both give
    // Kw::End.
    const auto it = std::find_if(kKeywords.begin(), kKeywords.end(),
                                 [&](const KeywordName& k) { return token.lower == k.name; });
    if (it != kKeywords.end()) {
        token.kind = Tok::Keyword;
        token.keyword = it->keyword;
    }
}

// "[any text]": a name that may hold blanks or be a reserved word.
void Lexer::LexBracketedName(Token& token) {
    const std::size_t start = m_pos;
    Advance();
    while (m_pos < m_source.size() && Peek() != ']' && !AtLineBreak())
        Advance();
    if (Peek() != ']') {
        m_pos = start;
        Fail(err::ExpectedRBracket);
    }
    // The limit applies to the text between the brackets, which may also be empty.
    if (m_pos - start - 1 > kMaxNameLength) {
        m_pos = start;
        Fail(err::IdentifierTooLong);
    }
    token.text = std::string(m_source.substr(start + 1, m_pos - start - 1));
    token.lower = LowerName(token.text);
    // No keyword lookup is done, so "[end]" stays a Name whose text and lower form are "end".
    token.kind = Tok::Name;
    // Consumes the closing "]".
    Advance();
}

bool Lexer::LexOperator(Token& token) {
    const char c = Peek();
    const char n = Peek(1);
    // one and two fill in the token and advance past one or two bytes; both return true so each
    // case can return their result directly.
    auto one = [&](Tok kind) {
        token.kind = kind;
        token.text = std::string(1, c);
        Advance();
        return true;
    };
    auto two = [&](Tok kind) {
        token.kind = kind;
        token.text = std::string{c, n};
        m_pos += 2;
        return true;
    };
    switch (c) {
    case ':':
        return one(Tok::Colon);
    case '(':
        return one(Tok::LParen);
    case ')':
        return one(Tok::RParen);
    case ',':
        return one(Tok::Comma);
    case '.':
        return one(Tok::Dot);
    // Reached only when "&" did not start a hex or octal literal.
    case '&':
        return one(Tok::Amp);
    case '+':
        return one(Tok::Plus);
    case '-':
        return one(Tok::Minus);
    case '*':
        return one(Tok::Star);
    case '/':
        return one(Tok::Slash);
    case '\\':
        return one(Tok::Backslash);
    case '^':
        return one(Tok::Caret);
    case '=': // "=>" and "=<" are VBScript's other spellings of ">=" and "<="
        if (n == '>')
            return two(Tok::Ge);
        if (n == '<')
            return two(Tok::Le);
        return one(Tok::Eq);
    case '<':
        if (n == '>')
            return two(Tok::Ne);
        if (n == '=')
            return two(Tok::Le);
        return one(Tok::Lt);
    case '>': // "><" is VBScript's other spelling of "<>"
        if (n == '=')
            return two(Tok::Ge);
        if (n == '<')
            return two(Tok::Ne);
        return one(Tok::Gt);
    // Returning false lets Tokenize report InvalidCharacter at this byte.
    default:
        return false;
    }
}

} // namespace script
