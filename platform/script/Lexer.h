#pragma once
// script::Lexer: splits VBScript source into tokens with their positions.
//
// "[text]" is a name as written between the brackets (blanks and reserved words allowed).
// Lines end at CR LF, LF or CR; a "_" after a blank at the end of a line joins it to the next. "'"
// and "Rem" start a comment to the end of the line. Names are case-insensitive: every name token
// carries its lower-case spelling. Reserved words come out as Keyword tokens; words that VBScript
// reserves only in context (Explicit, Error, Step, Preserve...) stay names.
// "=>" and "=<" are read as ">=" and "<="; "&h"/"&o" numbers are Integers up to four hexadecimal
// digits, and with the "&" suffix Longs of those 32 bits ("&hFFFF&" is 65535); a date literal may
// have blanks inside its "#"s.
// Lines are 1-based, columns 0-based, as the script control's Error object counts them.
// Errors are thrown as CompileError (1031 Invalid number, 1032 Invalid character, 1033
// Unterminated string constant, 1030 Identifier too long).
#include "platform/script/Errors.h"
#include "platform/script/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace script {

enum class Tok {
    End,
    NewLine,
    Colon,
    Name,
    Keyword,
    Number,
    String,
    Date,
    LParen,
    RParen,
    Comma,
    Dot,
    Amp,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
};

enum class Kw {
    None,
    And,
    ByRef,
    ByVal,
    Call,
    Case,
    Class,
    Const,
    Dim,
    Do,
    Each,
    Else,
    ElseIf,
    Empty,
    End,
    Eqv,
    Erase,
    Exit,
    False,
    For,
    Function,
    GoTo,
    If,
    Imp,
    In,
    Is,
    Let,
    Loop,
    Mod,
    New,
    Next,
    Not,
    Nothing,
    Null,
    On,
    Option,
    Or,
    Private,
    Public,
    ReDim,
    Resume,
    Select,
    Set,
    Sub,
    Then,
    To,
    True,
    Until,
    Wend,
    While,
    With,
    Xor,
};

struct Token {
    Tok kind{Tok::End};
    Kw keyword{Kw::None};
    std::string text;  // as written (a string literal: its value)
    std::string lower; // names and keywords in lower case
    Value number;      // Number and Date tokens
    int line{1};
    int column{0};
    bool spaceBefore{false}; // a blank stood right before the token
};

// A name's look-up form: ASCII letters in lower case (as the lexer keys every name).
std::string LowerName(std::string_view name);

class Lexer {
public:
    explicit Lexer(std::string_view source) : m_source(source) {}
    // The whole source as tokens, ending with NewLine and End.
    std::vector<Token> Tokenize();
    // Called every kTokensPerProgress tokens with the tokens made so far and the source bytes read,
    // so that a caller can stop the reading of a long text (by throwing).
    static constexpr std::size_t kTokensPerProgress = 4096;
    void SetProgress(std::function<void(std::size_t tokens, std::size_t bytes)> progress) {
        m_progress = std::move(progress);
    }
    // The text of a 1-based line, without its line break (for the Error object's Text).
    static std::string LineText(std::string_view source, int line);

private:
    char Peek(std::size_t ahead = 0) const;
    void Advance();
    bool AtLineBreak() const;
    void SkipLineBreak();
    void Push(Token token);
    void LexNumber(Token& token);
    void LexHexOrOctal(Token& token);
    void LexString(Token& token);
    void LexDate(Token& token);
    void LexName(Token& token);
    void LexBracketedName(Token& token);
    bool LexOperator(Token& token);
    void SkipToLineEnd();
    [[noreturn]] void Fail(long number) const;

    std::string_view m_source;
    std::size_t m_pos{0};
    int m_line{1};
    std::size_t m_lineStart{0};
    std::vector<Token> m_tokens;
    std::function<void(std::size_t, std::size_t)> m_progress;
};

} // namespace script
