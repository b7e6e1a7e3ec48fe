/*
 * Case-insensitive comparison and search for code-page text, ASCII-only folding, trimming and line
 * splitting. Code-page comparisons go through kFolded, a table built at compile time from
 * FoldCase, and MatchesAt, which compares folded bytes and leaves bounds checks to its callers.
 * FindNoCase also uses kOtherCase to know which raw bytes can start a match. SplitLines and
 * WithCrLf walk the text with FindLineBreak.
 */
#include "platform/vb/Text.h"

#include "platform/vb/Strings.h"

#include <array>
#include <cstring>

namespace vb {

namespace {

// FoldCase for every byte, looked up rather than computed: the comparisons below run over whole modules.
constexpr auto kFolded = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned c = 0; c < table.size(); ++c)
        table[c] = FoldCase(static_cast<unsigned char>(c));
    return table;
}();

unsigned char Folded(char c) noexcept {
    return kFolded[static_cast<unsigned char>(c)];
}

// For each folded value, the other byte that folds to it (its upper case), or the value itself:
// FoldCase joins at most two bytes.
constexpr auto kOtherCase = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned c = 0; c < table.size(); ++c)
        table[c] = static_cast<unsigned char>(c);
    // The table starts as the identity. Only bytes that fold elsewhere then overwrite their folded
    // value's entry, so a non-letter maps to itself.
    for (unsigned c = 0; c < table.size(); ++c)
        if (kFolded[c] != c)
            table[kFolded[c]] = static_cast<unsigned char>(c);
    return table;
}();

// Precondition: at + needle.size() <= text.size(). Each caller checks lengths before calling.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view needle) noexcept {
    for (std::size_t i = 0; i < needle.size(); ++i)
        if (Folded(text[at + i]) != Folded(needle[i]))
            return false;
    return true;
}

} // namespace

// At the first differing folded byte the result is their difference. With equal prefixes the
// shorter text sorts first, so "ab" precedes "abc".
int CompareNoCase(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int x = Folded(a[i]);
        const int y = Folded(b[i]);
        if (x != y)
            return x - y;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The size test keeps MatchesAt within a, which reads b.size() bytes of it.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && MatchesAt(a, 0, b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && MatchesAt(text, 0, prefix);
}

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) noexcept {
    // Unlike std::string_view::find, which reports an empty needle at from, this reports it
    // absent.
    if (needle.empty() || needle.size() > text.size())
        return std::string_view::npos;
    // The candidates are found with memchr, for each case of the needle's first character.
    const auto lower = static_cast<char>(Folded(needle[0]));
    const auto upper = static_cast<char>(kOtherCase[static_cast<unsigned char>(lower)]);
    // next gives memchr only the range at..last and returns npos once at passes last. That also
    // covers a from beyond the text.
    const std::size_t last = text.size() - needle.size(); // the last place a match can start
    auto next = [&](char c, std::size_t at) -> std::size_t {
        if (at > last)
            return std::string_view::npos;
        const void* found = std::memchr(text.data() + at, c, last - at + 1);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                     : std::string_view::npos;
    };
    std::size_t nextLower = next(lower, from);
    // A needle that starts with a non-letter has a single case, so only one memchr stream is used.
    std::size_t nextUpper = lower == upper ? std::string_view::npos : next(upper, from);
    // The two streams are merged in text order. The first byte already matches, so MatchesAt
    // checks from at + 1, and only the stream of a failed candidate advances. Example: "xxOn" with
    // "on" has last 2; no 'o' lies in 0..2, 'O' lies at 2, and "n" matches at 3, so the result is
    // 2.
    while (nextLower != std::string_view::npos || nextUpper != std::string_view::npos) {
        const bool isLower = nextLower <= nextUpper; // npos is the largest
        const std::size_t at = isLower ? nextLower : nextUpper;
        if (MatchesAt(text, at + 1, needle.substr(1)))
            return at;
        if (isLower)
            nextLower = next(lower, at + 1);
        else
            nextUpper = next(upper, at + 1);
    }
    return std::string_view::npos;
}

namespace {

// Blanks plus CR and LF; only the Space trims use it.
bool IsSpace(char c) noexcept {
    return IsBlank(c) || IsLineBreak(c);
}

// Folds A to Z only: code-page letters such as "Ä" stay as they are.
char LowerAsciiChar(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i]))
            return false;
    return true;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerAsciiChar(c);
    return out;
}

int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view TrimRightSpace(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimSpace(std::string_view text) noexcept {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return TrimRightSpace(text);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Each break closes one line, and the rest after the last break is always pushed. So "a\r\n"
    // gives "a" then "", and "" gives one empty line.
    for (LineBreak br = FindLineBreak(text); br.length != 0; br = FindLineBreak(text, start)) {
        lines.push_back(text.substr(start, br.at - start));
        start = br.at + br.length;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string WithCrLf(std::string_view text) {
    std::string result;
    // CR LF keeps its length, while a lone CR or LF grows by one byte, so the input size is only a
    // lower bound.
    result.reserve(text.size());
    std::size_t start = 0;
    for (LineBreak br = FindLineBreak(text); br.length != 0; br = FindLineBreak(text, start)) {
        result.append(text.substr(start, br.at - start)).append("\r\n");
        start = br.at + br.length;
    }
    return result.append(text.substr(start));
}

} // namespace vb
