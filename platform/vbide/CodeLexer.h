#pragma once
// Lexical helpers of the code model: the few rules of VB's source text that the code module's
// procedure index, its member list and the structure check share. Internal to platform/vbide.
//
// Text is VB's narrow code-page text; case folds with the code page's letters (platform/vb/Text.h).
//
// A physical line continues onto the next when, with trailing blanks removed, it ends in a "_"
// that stands alone (preceded by a blank or a tab, or the whole line). A logical line is a
// physical line with all its continuation lines; JoinLogical() glues them with one blank in place
// of each " _".
#include "platform/vb/Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

// A character of a name or keyword: an ASCII letter or digit, "_", or any byte from 0x80 on (the code
// page's letters). Inline: the code model asks it for every line it loads or edits.
inline bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    const auto lower = static_cast<unsigned char>(u | 0x20);
    return (lower >= 'a' && lower <= 'z') || (u >= '0' && u <= '9') || u == '_' || u >= 0x80;
}

bool EndsWithContinuation(std::string_view line);

// Joins the logical line whose physical lines are given, dropping each line's " _".
std::string JoinLogical(const std::vector<std::string_view>& physical);

// Lines containing hidden member or module settings ("Attribute VB_Name = ...",
// "Attribute Foo.VB_Description = ...") that the editor never shows.
bool IsAttributeLine(std::string_view line);

enum class TokenKind { Word, Number, String, Date, Punct };

struct Token {
    TokenKind kind{TokenKind::Punct};
    std::string_view text;
    std::size_t column{0}; // 0-based offset in the tokenized text

    bool Is(std::string_view word) const { return kind == TokenKind::Word && vb::EqualsNoCase(text, word); }
    bool IsPunct(std::string_view p) const { return kind == TokenKind::Punct && text == p; }
};

using Statement = std::vector<Token>;

// One logical line, split for analysis. The tokens refer into the text given to SplitLine,
// which must outlive the result.
struct LineParts {
    std::string label; // a line number or a label ("10", "ErrHandler"); empty when none
    bool labelIsNumber{false};
    std::vector<Statement> statements; // split at ":" outside strings; empty statements dropped
    bool hasComment{false};
    bool unterminatedString{false};
};

// Tokenizes a logical line (continuations already joined): strings with doubled quotes, date
// literals, comments introduced by "'" or "Rem", statements separated by ":", and a leading line
// number or "Name:" label (a reserved word followed by ":" is a statement, not a label).
LineParts SplitLine(std::string_view logical);

// The parts of a Sub, Function or Property statement.
struct ProcHeader {
    std::string name;
    long kind{0};     // 0 Sub or Function, 1 Property Let, 2 Property Set, 3 Property Get
    std::string word; // "Sub", "Function" or "Property"
    long scope{2};    // 1 Private, 2 Public, 3 Friend
    bool isStatic{false};
};

// Reads a statement as a procedure declaration: [Public|Private|Friend|Global] [Static]
// Sub|Function|Property Get|Let|Set name (scope and Static in either order).
std::optional<ProcHeader> ParseProcHeader(const Statement& statement);
// The same for the first statement of one logical line.
std::optional<ProcHeader> ParseProcHeaderLine(std::string_view logical);

// "End Sub", "End Function" or "End Property" as the line's first statement; returns the word.
std::optional<std::string> ParseProcEndLine(std::string_view logical);

} // namespace vbide
