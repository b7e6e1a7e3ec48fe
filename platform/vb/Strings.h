#pragma once
// VB's string functions on narrow code-page text (Windows-1252, one byte per character).
//
// Positions are 1-based and lengths count characters (bytes), as in VB. Where VB raises a run-time
// error these functions throw vb::Error with the same number: error 5 (invalid procedure call or
// argument) for a start below 1, a negative length or count, an empty Asc argument or an out-of-range
// Chr code; error 93 for an invalid Like pattern.
//
// Text comparison (Compare::Text) folds case with the code page's own letters (a-z and the accented
// letters of Windows-1252, "ä" equals "Ä"); binary comparison (the default) compares characters by
// their Unicode values, as VB does on its wide strings.
//
//   vb::InStr("a,b,c", ",")            == 2
//   vb::InStr(3, "a,b,c", ",")         == 4
//   vb::Replace("aXbXc", "X", "-", 3)  == "b-c"        (VB answers the text from start on)
//   vb::Split("a b  c")                == {"a", "b", "", "c"}
//   vb::Split("")                      == {}            (an empty array)
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

enum class Compare { Binary = 0, Text = 1 };
inline constexpr Compare vbBinaryCompare = Compare::Binary;
inline constexpr Compare vbTextCompare = Compare::Text;

inline const std::string vbCr{"\r"};
inline const std::string vbLf{"\n"};
inline const std::string vbCrLf{"\r\n"};
inline const std::string vbNewLine{"\r\n"};
inline const std::string vbTab{"\t"};
inline const std::string vbBack{"\b"};
inline const std::string vbFormFeed{"\f"};
inline const std::string vbVerticalTab{"\v"};
inline const std::string vbNullChar{std::string(1, '\0')};
inline const std::string vbNullString{};

long Len(std::string_view s) noexcept;

// The progress of a long scan, for a caller that must be able to stop one (a script's time-out):
// InStr, InStrRev, Replace, Split and StrComp given one call it with the bytes they have compared,
// every kScanBytesPerProgress bytes or so, and it may throw to end the scan. None by default.
using ScanProgress = std::function<void(std::size_t bytes)>;
inline constexpr std::size_t kScanBytesPerProgress = std::size_t{1} << 16;

// Remove blanks (character 32 only; tabs and line breaks stay).
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Position of s2 in s1 from start (default 1), 0 when not found. An empty s1 gives 0; an empty s2
// gives start when start <= Len(s1) + 1 and 0 otherwise; a start past the end gives 0.
long InStr(std::string_view s1, std::string_view s2, Compare compare = Compare::Binary);
long InStr(long start, std::string_view s1, std::string_view s2, Compare compare = Compare::Binary,
           const ScanProgress& progress = {});

// Position of the last s2 in s1 that ends at or before start (-1: the end of s1). Error 5 for
// start 0 or below -1; a start past the end, or an empty s1, gives 0; an empty s2 gives start.
long InStrRev(std::string_view s1, std::string_view s2, long start = -1, Compare compare = Compare::Binary,
              const ScanProgress& progress = {});

// Mid(s, start [, length]): "" when start is past the end; error 5 for start < 1 or length < 0.
std::string Mid(std::string_view s, long start);
std::string Mid(std::string_view s, long start, long length);

// The Mid statement, Mid(target, start [, length]) = text: overwrites characters of target in
// place, never changing its length; as many as the shortest of length, Len(text) and what is left
// of target from start. Error 5 for start < 1, start > Len(target) or length < 0.
void MidAssign(std::string& target, long start, std::string_view text);
void MidAssign(std::string& target, long start, long length, std::string_view text);

// Error 5 for a negative length; a length past the end gives the whole text.
std::string Left(std::string_view s, long length);
std::string Right(std::string_view s, long length);

// Replace(expression, find, replacement [, start [, count [, compare]]]): the text of expression
// from start on, with at most count (-1: all) occurrences of find replaced. Error 5 for start < 1
// or count < -1. A start past the end gives ""; an empty find or a count of 0 gives the text from
// start unchanged.
std::string Replace(std::string_view expression, std::string_view find, std::string_view replacement,
                    long start = 1, long count = -1, Compare compare = Compare::Binary,
                    const ScanProgress& progress = {});

// Split(expression [, delimiter [, limit [, compare]]]): an empty expression gives an empty array;
// an empty delimiter gives the whole expression as one element; limit -1 splits at every delimiter,
// a positive limit gives at most that many elements (the last holding the rest), 0 an empty array.
// Error 5 for a limit below -1.
std::vector<std::string> Split(std::string_view expression, std::string_view delimiter = " ", long limit = -1,
                               Compare compare = Compare::Binary, const ScanProgress& progress = {});
std::string Join(const std::vector<std::string>& list, std::string_view delimiter = " ");

// Case in the code page: a-z and the Windows-1252 letters (à-þ but ÷, š, œ, ž, ÿ); "ß" stays.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);

// Space(n), String(n, character): error 5 for n < 0; String with an empty text or a code outside
// 0..255 is error 5 too.
std::string Space(long count);
std::string String(long count, char character);
std::string String(long count, int code);
std::string String(long count, std::string_view text);

// -1, 0 or 1 as s1 sorts before, equal to or after s2.
int StrComp(std::string_view s1, std::string_view s2, Compare compare = Compare::Binary,
            const ScanProgress& progress = {});
std::string StrReverse(std::string_view s);

// Asc: the code (0..255) of the first character; error 5 for "". Chr: error 5 outside 0..255.
int Asc(std::string_view s);
std::string Chr(long code);

// The Like operator: * (any run), ? (one character), # (one digit), [abc], [a-z], [!a-z]; binary
// comparison unless compare says Text. Error 93 for an unclosed "[" or a descending range.
bool Like(std::string_view text, std::string_view pattern, Compare compare = Compare::Binary);

// One character's case-folded value (its lower case in the code page), for text comparison elsewhere
// in the runtime.
constexpr unsigned char FoldCase(unsigned char c) noexcept {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A:
        return 0x9A; // š
    case 0x8C:
        return 0x9C; // œ
    case 0x8E:
        return 0x9E; // ž
    case 0x9F:
        return 0xFF; // ÿ
    default:
        return c;
    }
}

} // namespace vb
