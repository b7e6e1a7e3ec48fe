#pragma once
// The text rules everything above this layer shares, as VB applies them to narrow Windows-1252
// text: letters fold case with the code page's own letters (a-z and the accented letters, "ä" equals
// "Ä"); blanks are spaces and tabs; a line ends at CR LF, at a lone CR or at a lone LF.
//
// Nothing here allocates except SplitLines; the tests run on every source line.
//
//   vb::EqualsNoCase("VB_Name", "vb_name")       == true
//   vb::TrimBlanks("\t x = 1  ")                 == "x = 1"
//   vb::SplitLines("a\r\nb\rc\nd")               == {"a", "b", "c", "d"}
//   vb::SplitLines("a\r\n")                      == {"a", ""}
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// Case-insensitive comparison by the folded byte values: negative, 0 or positive as a sorts
// before, equal to or after b. For ASCII text this is the order of the C library's strcasecmp.
int CompareNoCase(std::string_view a, std::string_view b) noexcept;
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;
bool StartsWithNoCase(std::string_view text, std::string_view prefix) noexcept;
// 0-based position of needle in text at or after from, std::string_view::npos when absent (also
// for an empty needle).
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0) noexcept;

// Ordering for maps and sorts keyed without regard to case; looks up by string_view too.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return CompareNoCase(a, b) < 0; }
};

// ASCII letters only, for bytes that are not code-page text: native (UTF-8) file names, and names
// stored folded this way (the registry hive's keys).
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) noexcept;
std::string LowerAscii(std::string_view text);
// The value of a hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c) noexcept;

inline bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t';
}
inline bool IsLineBreak(char c) noexcept {
    return c == '\r' || c == '\n';
}

// Text without leading, trailing or either blanks (spaces and tabs). Inline: the code model and the
// add-in's walks trim every line they look at.
inline std::string_view TrimLeftBlanks(std::string_view text) noexcept {
    std::size_t first = 0;
    // Code is indented with spaces, often a dozen or more: eight at a time (one compare) first.
    constexpr std::string_view kEightSpaces = "        ";
    while (text.size() - first >= kEightSpaces.size() &&
           std::memcmp(text.data() + first, kEightSpaces.data(), kEightSpaces.size()) == 0)
        first += kEightSpaces.size();
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    return text.substr(first);
}
inline std::string_view TrimRightBlanks(std::string_view text) noexcept {
    std::size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}
inline std::string_view TrimBlanks(std::string_view text) noexcept {
    return TrimRightBlanks(TrimLeftBlanks(text));
}
// Blanks and line-break characters both: for a line read from a file that may keep its CR.
std::string_view TrimSpace(std::string_view text) noexcept;
std::string_view TrimRightSpace(std::string_view text) noexcept;

// The line break at or after from: its position and length (2 for CR LF, else 1); position
// std::string_view::npos and length 0 when there is none.
struct LineBreak {
    std::size_t at{std::string_view::npos};
    std::size_t length{0};
};
// Inline: it runs over every byte of every file read.
inline LineBreak FindLineBreak(std::string_view text, std::size_t from = 0) noexcept {
    // Eight bytes at a time while none of them lies below 14 (CR is 13, LF 10): the test is exact
    // for the word as a whole, and printable text passes it. Then a plain loop (find_first_of
    // looks each character up in the set); every printable character lies above CR, so most
    // characters cost one comparison there.
    constexpr std::uint64_t kEachByte = 0x0101'0101'0101'0101u;
    constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080u;
    std::size_t at = from;
    while (at < text.size() && text.size() - at >= sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (((word - kEachByte * 14) & ~word & kHighBits) != 0)
            break;
        at += sizeof word;
    }
    while (at < text.size() && (static_cast<unsigned char>(text[at]) > '\r' || !IsLineBreak(text[at])))
        ++at;
    if (at >= text.size())
        return {};
    const bool crLf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
    return {at, crLf ? std::size_t{2} : std::size_t{1}};
}

// The lines of a text: a text with n line breaks has n + 1 lines, the last empty when the text ends
// in a break ("" is one empty line).
std::vector<std::string_view> SplitLines(std::string_view text);

// The text with each of its line breaks (CR LF, a lone CR or a lone LF) written CR LF.
std::string WithCrLf(std::string_view text);

// The UTF-8 byte order mark that some editors put in front of a text file. It is no part of the
// file's first line: readers start after it, and a file that had one keeps it when it is written
// again.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// The length of the mark at the start of the text: its size, or 0 when the text has none.
inline std::size_t ByteOrderMarkLength(std::string_view text) noexcept {
    return text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
}

} // namespace vb
