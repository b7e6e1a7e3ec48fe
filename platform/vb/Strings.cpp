/*
 * Implements VB's string functions over one-byte code-page text, turning VB's 1-based positions
 * and argument checks into std::string_view work. Bad arguments go through CheckArgument, which
 * raises error 5 before any work is done. Comparisons in both modes go through Same, SameBytes and
 * Key, so binary and text modes share one set of search loops. InStr, InStrRev, Replace, Split and
 * StrComp each build a local Scan over the caller's progress and feed it the bytes they compare.
 * Like first tokenizes its pattern with ParseLike, which raises error 93, then matches the tokens
 * keeping a single backtracking point.
 */
#include "platform/vb/Strings.h"

#include "platform/vb/Error.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vb {

namespace {

// Raises error 5 (invalid procedure call or argument) when ok is false and returns normally
// otherwise, so every caller runs it before touching its inputs.
void CheckArgument(bool ok) {
    if (!ok)
        Raise(err::InvalidProcedureCall);
}

// Unicode values of Windows-1252's bytes 0x80..0x9F (undefined bytes keep their own value).
constexpr unsigned short kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The value a byte is compared by. Bytes 0x80..0x9F are looked up in kHighControls at index c -
// 0x80, so 0x80 reads entry 0. Every other byte keeps its own value, so binary order follows
// character values rather than raw bytes.
unsigned CodePoint(unsigned char c) noexcept {
    return c >= 0x80 && c <= 0x9F ? kHighControls[c - 0x80] : c;
}

// Mirrors FoldCase for UCase: a-z and 0xE0..0xFE drop by 32 (0xE4 becomes 0xC4), skipping 0xF7,
// and the switch maps four letters outside that block. Any other byte comes back unchanged, 0xDF
// included.
unsigned char Upper(unsigned char c) noexcept {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A:
        return 0x8A; // š
    case 0x9C:
        return 0x8C; // œ
    case 0x9E:
        return 0x8E; // ž
    case 0xFF:
        return 0x9F; // ÿ
    default:
        return c;
    }
}

// LCase maps exactly as FoldCase does, so lower-casing and text comparison agree on which bytes
// are letters and what they fold to.
unsigned char Lower(unsigned char c) noexcept {
    return FoldCase(c);
}

// Comparison key of one character: under Compare::Text the byte is folded first and then CodePoint
// gives its value. So 'A' and 'a' both key as 0x61 in text mode, while in binary mode they stay
// 0x41 and 0x61.
unsigned Key(char c, Compare compare) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return CodePoint(compare == Compare::Text ? FoldCase(byte) : byte);
}

// Equality used by the searches: identical bytes always match, and under Compare::Text bytes also
// match when their folded forms agree.
bool Same(char a, char b, Compare compare) noexcept {
    return a == b || (compare == Compare::Text &&
                      FoldCase(static_cast<unsigned char>(a)) == FoldCase(static_cast<unsigned char>(b)));
}

// How many bytes of s from at equal find's first ones, up to the first that differs.
std::size_t SameBytes(std::string_view s, std::size_t at, std::string_view find, Compare compare) noexcept {
    // Reads s[at + i] with no bound check, so every caller keeps at + find.size() <= s.size().
    // Example: s "abcx", at 0 and find "abd" give 2.
    std::size_t i = 0;
    while (i < find.size() && Same(s[at + i], find[i], compare))
        ++i;
    return i;
}

// True only when all of find matched at at; an empty find always matches.
bool MatchesAt(std::string_view s, std::size_t at, std::string_view find, Compare compare) noexcept {
    return SameBytes(s, at, find, compare) == find.size();
}

// 0-based position of find in s at or after from, npos when absent.
std::size_t FindWhole(std::string_view s, std::string_view find, std::size_t from, Compare compare) noexcept {
    // Binary mode defers to std::string_view::find, which gives npos for a from past the end. Text
    // mode tries each start from left to right, so in both modes the leftmost match wins.
    if (compare == Compare::Binary)
        return s.find(find, from);
    if (find.size() > s.size())
        return std::string_view::npos;
    for (std::size_t at = from; at + find.size() <= s.size(); ++at)
        if (MatchesAt(s, at, find, compare))
            return at;
    return std::string_view::npos;
}

// Counts the bytes one call compares and hands them to its progress in pieces: a counter in the
// loops, the progress called only now and then. A start tried costs the bytes compared there, so
// that a long find that nearly matches at every start counts all its work.
class Scan {
public:
    // Keeps a reference to the caller's progress, so a Scan must not outlive the ScanProgress it
    // was built from; each public function holds its Scan as a local.
    explicit Scan(const ScanProgress& progress) noexcept : m_progress(progress) {}
    // False for an empty ScanProgress; the search paths use it to skip counting altogether.
    bool Watched() const noexcept { return static_cast<bool>(m_progress); }
    // Once at least kScanBytesPerProgress (65536) bytes are pending, hands the whole pending count
    // to the progress, e.g. Adds of 40000 and 30000 call it with 70000. std::exchange resets
    // pending to 0 before the call runs, so a throwing progress leaves nothing pending. Bytes
    // still pending when the scan ends are never reported.
    void Add(std::size_t bytes) {
        m_pending += bytes;
        if (m_pending >= kScanBytesPerProgress && m_progress)
            m_progress(std::exchange(m_pending, 0));
    }

private:
    const ScanProgress& m_progress;
    // Bytes counted but not yet handed over; below kScanBytesPerProgress whenever Add returns with
    // a progress set.
    std::size_t m_pending{0};
};

// FindWhole, with the bytes it compares counted when the scan is watched, so that its progress
// comes inside a long search too. A binary search skips to the next start whose first byte
// matches, each byte passed counting one.
std::size_t Find(std::string_view s, std::string_view find, std::size_t from, Compare compare, Scan& scan) {
    // Unwatched scans, and an empty find (which matches at from without comparing anything), take
    // the uncounted FindWhole path.
    if (!scan.Watched() || find.empty())
        return FindWhole(s, find, from, compare);
    if (find.size() > s.size())
        return std::string_view::npos;
    // Cannot underflow, because of the size check just above.
    const std::size_t last = s.size() - find.size(); // the last start that fits
    for (std::size_t at = from; at <= last; ++at) {
        if (compare == Compare::Binary) { // a piece at a time, for the progress
            // memchr searches at most one piece for find's first byte, bounded by last, so it
            // never reports a start where find would not fit.
            const std::size_t piece = std::min(last - at + 1, kScanBytesPerProgress);
            const auto* next = static_cast<const char*>(std::memchr(s.data() + at, find.front(), piece));
            // With no hit the whole piece counts, and at jumps past it; the -1 offsets the loop's
            // ++at. Example: with last 200000 and at 0, piece is 65536 and the next start tried is
            // 65536.
            if (!next) {
                scan.Add(piece);
                at += piece - 1;
                continue;
            }
            const auto to = static_cast<std::size_t>(next - s.data());
            // The bytes skipped before the candidate count, and at moves onto it so that SameBytes
            // checks the whole find there.
            scan.Add(to - at);
            at = to;
        }
        const std::size_t same = SameBytes(s, at, find, compare);
        // Each start tried costs its matching bytes plus the one that differed. A find of 1000 'a'
        // bytes and a 'b' costs 1001 at every start of an all-'a' text, so a near miss everywhere
        // reports all its work.
        scan.Add(same + 1);
        if (same == find.size())
            return at;
    }
    return std::string_view::npos;
}

// Copies s and rewrites each byte through f, so the result always has s's length; the casts keep
// bytes above 0x7F non-negative for f.
std::string Map(std::string_view s, unsigned char (*f)(unsigned char) noexcept) {
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(f(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

long Len(std::string_view s) noexcept {
    return static_cast<long>(s.size());
}

// Only character 32 counts as a blank. An empty or all-blank s gives "" because find_first_not_of
// answers npos.
std::string LTrim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string{} : std::string(s.substr(first));
}

std::string RTrim(std::string_view s) {
    const auto last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string{} : std::string(s.substr(0, last + 1));
}

// RTrim runs first and LTrim trims its result.
std::string Trim(std::string_view s) {
    return LTrim(RTrim(s));
}

long InStr(std::string_view s1, std::string_view s2, Compare compare) {
    // Searches from position 1, without a progress.
    return InStr(1, s1, s2, compare);
}

long InStr(long start, std::string_view s1, std::string_view s2, Compare compare,
           const ScanProgress& progress) {
    // The start check runs before the empty-text check, so InStr(-1, "", "") is error 5 and not 0.
    CheckArgument(start >= 1);
    if (s1.empty())
        return 0;
    // A start one past the end is still allowed: InStr(4, "abc", "") answers 4, while a start of 5
    // answers 0.
    if (start > Len(s1) + 1)
        return 0;
    // An empty s2 matches at start itself without any scan.
    if (s2.empty())
        return start;
    Scan scan(progress);
    // Converts to a 0-based index for Find and back again: a match at index 3 answers 4.
    const auto at = Find(s1, s2, static_cast<std::size_t>(start - 1), compare, scan);
    return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

long InStrRev(std::string_view s1, std::string_view s2, long start, Compare compare,
              const ScanProgress& progress) {
    // -1 means the end of s1; 0 and anything below -1 are error 5.
    CheckArgument(start == -1 || start >= 1);
    if (s1.empty())
        return 0;
    if (start == -1)
        start = Len(s1);
    // A start past the end gives 0 even for an empty s2, because this check comes first.
    if (start > Len(s1))
        return 0;
    if (s2.empty())
        return start;
    Scan scan(progress);
    // at is the 0-based start of a candidate ending at or before start, tried from right to left.
    // For "abcabc", "abc" and start 5, at begins at 2 and the first full match is at 0, answering
    // 1. If s2 is longer than start reaches, at begins negative and the answer is 0.
    for (long at = start - Len(s2); at >= 0; --at) {
        const auto from = static_cast<std::size_t>(at);
        // Unwatched scans only test for a full match, while watched ones count same + 1 for each
        // miss, as Find does; the matching start returns before its bytes are counted.
        if (!scan.Watched()) {
            if (MatchesAt(s1, from, s2, compare))
                return at + 1;
            continue;
        }
        const std::size_t same = SameBytes(s1, from, s2, compare);
        if (same == s2.size())
            return at + 1;
        scan.Add(same + 1);
    }
    return 0;
}

std::string Mid(std::string_view s, long start) {
    CheckArgument(start >= 1);
    // A start past the end gives "" rather than an error.
    if (start > Len(s))
        return {};
    return std::string(s.substr(static_cast<std::size_t>(start - 1)));
}

std::string Mid(std::string_view s, long start, long length) {
    CheckArgument(start >= 1 && length >= 0);
    if (start > Len(s))
        return {};
    // substr clamps the length at the end of s, so Mid("abcdef", 5, 99) gives "ef".
    return std::string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

void MidAssign(std::string& target, long start, std::string_view text) {
    // Len(text) stands in for the length, so only the text and the room left in target limit the
    // overwrite.
    MidAssign(target, start, Len(text), text);
}

void MidAssign(std::string& target, long start, long length, std::string_view text) {
    // start must name an existing character of target. All checks run before replace, so a failing
    // call leaves target untouched.
    CheckArgument(start >= 1 && start <= Len(target) && length >= 0);
    // Example: target "abcdef", start 5, text "XYZ" give min(3, 3, 6 - 5 + 1 = 2) = 2, so "XY"
    // overwrites "ef" and the result is "abcdXY".
    const long count = std::min({length, Len(text), Len(target) - start + 1});
    // count characters are replaced by count characters, so target's length never changes.
    target.replace(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count),
                   text.substr(0, count));
}

std::string Left(std::string_view s, long length) {
    CheckArgument(length >= 0);
    // substr clamps, so a length past the end gives the whole text.
    return std::string(s.substr(0, static_cast<std::size_t>(length)));
}

std::string Right(std::string_view s, long length) {
    CheckArgument(length >= 0);
    // Lengths at or past the end return the whole text, which also keeps the subtraction below
    // from underflowing.
    if (length >= Len(s))
        return std::string(s);
    return std::string(s.substr(s.size() - static_cast<std::size_t>(length)));
}

std::string Replace(std::string_view expression, std::string_view find, std::string_view replacement,
                    long start, long count, Compare compare, const ScanProgress& progress) {
    CheckArgument(start >= 1 && count >= -1);
    // A start past the end gives "" before find or count is looked at.
    if (start > Len(expression))
        return {};
    // Only the text from start on is searched and returned; the part before start is dropped.
    const auto rest = expression.substr(static_cast<std::size_t>(start - 1));
    if (find.empty() || count == 0)
        return std::string(rest);
    std::string out;
    std::size_t from = 0;
    Scan scan(progress);
    // A count of -1 means no limit; done counts the replacements made so far.
    for (long done = 0; count == -1 || done < count; ++done) {
        const auto at = Find(rest, find, from, compare, scan);
        if (at == std::string_view::npos)
            break;
        // Copies the text between the previous match and this one, then the replacement. The
        // search resumes in rest after the matched text, so replaced text is never searched again
        // and matches never overlap: "aaaa" with "aa" replaced by "b" gives "bb".
        out.append(rest.substr(from, at - from)).append(replacement);
        from = at + find.size();
    }
    // Whatever follows the last match, or all of rest when nothing matched.
    out.append(rest.substr(from));
    return out;
}

std::vector<std::string> Split(std::string_view expression, std::string_view delimiter, long limit,
                               Compare compare, const ScanProgress& progress) {
    CheckArgument(limit >= -1);
    std::vector<std::string> parts;
    // An empty expression gives an empty array even with a positive limit.
    if (expression.empty() || limit == 0)
        return parts;
    // An empty delimiter never splits, so the whole expression is the only element.
    if (delimiter.empty()) {
        parts.emplace_back(expression);
        return parts;
    }
    std::size_t from = 0;
    Scan scan(progress);
    // Stops one element short of limit, so that the final element holds the rest: limit 2 on
    // "a,b,c" splits once into "a" and "b,c".
    while (limit == -1 || static_cast<long>(parts.size()) < limit - 1) {
        const auto at = Find(expression, delimiter, from, compare, scan);
        if (at == std::string_view::npos)
            break;
        parts.emplace_back(expression.substr(from, at - from));
        from = at + delimiter.size();
    }
    // Always appended, so n delimiters give n + 1 elements, and a trailing delimiter gives a
    // trailing "": "," splits into "" and "".
    parts.emplace_back(expression.substr(from));
    return parts;
}

std::string Join(const std::vector<std::string>& list, std::string_view delimiter) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The delimiter goes only between items, so an empty list gives "" and a single item comes
        // back alone.
        if (i > 0)
            out.append(delimiter);
        out.append(list[i]);
    }
    return out;
}

std::string UCase(std::string_view s) {
    return Map(s, Upper);
}
std::string LCase(std::string_view s) {
    return Map(s, Lower);
}

std::string Space(long count) {
    CheckArgument(count >= 0);
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string String(long count, char character) {
    CheckArgument(count >= 0);
    return std::string(static_cast<std::size_t>(count), character);
}

// Only the code is checked here; the char overload it forwards to checks count.
std::string String(long count, int code) {
    CheckArgument(code >= 0 && code <= 255);
    return String(count, static_cast<char>(code));
}

std::string String(long count, std::string_view text) {
    // Only the first character of text is repeated. An empty text is error 5 before count is
    // looked at.
    CheckArgument(!text.empty());
    return String(count, text.front());
}

int StrComp(std::string_view s1, std::string_view s2, Compare compare, const ScanProgress& progress) {
    // Compares the common prefix by Key, so binary mode orders by CodePoint value and text mode by
    // folded value. When the prefix is equal the shorter string sorts first, e.g. "ab" before
    // "abc".
    const auto n = std::min(s1.size(), s2.size());
    Scan scan(progress);
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = Key(s1[i], compare);
        const auto b = Key(s2[i], compare);
        if (a != b)
            return a < b ? -1 : 1;
        // Each equal byte is counted; the byte that decides the order is not.
        scan.Add(1);
    }
    if (s1.size() == s2.size())
        return 0;
    return s1.size() < s2.size() ? -1 : 1;
}

std::string StrReverse(std::string_view s) {
    return std::string(s.rbegin(), s.rend());
}

int Asc(std::string_view s) {
    CheckArgument(!s.empty());
    // The cast through unsigned char makes bytes above 0x7F answer 128..255 instead of a negative
    // char value.
    return static_cast<unsigned char>(s.front());
}

std::string Chr(long code) {
    CheckArgument(code >= 0 && code <= 255);
    return std::string(1, static_cast<char>(code));
}

namespace {

// One step of a Like pattern: "*", or a test of one character ("?", "#", a set or a literal).
struct LikeToken {
    // Star carries no payload, Set uses set, Literal uses literal, and Any and Digit need neither.
    enum Kind { Star, Any, Digit, Set, Literal } kind;
    // A view into the pattern given to ParseLike, so a token is valid only while that pattern's
    // storage lives; Like keeps both in the same scope.
    std::string_view set; // the set's text without brackets, "!" included
    char literal{0};
};

// Splits the pattern; error 93 for an unclosed "[" or a descending range. "[]" matches the
// zero-length string and so yields no token.
std::vector<LikeToken> ParseLike(std::string_view pattern, Compare compare) {
    std::vector<LikeToken> tokens;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        const char c = pattern[p];
        if (c == '*') {
            // Consecutive stars collapse into one token, since "**" matches the same runs as "*".
            if (tokens.empty() || tokens.back().kind != LikeToken::Star)
                tokens.push_back({LikeToken::Star, {}, 0});
        } else if (c == '?') {
            tokens.push_back({LikeToken::Any, {}, 0});
        } else if (c == '#') {
            tokens.push_back({LikeToken::Digit, {}, 0});
        } else if (c == '[') {
            // The set ends at the first "]" after the "[", so "]" cannot be a member. A "[" with
            // no later "]" is error 93.
            const auto close = pattern.find(']', p + 1);
            if (close == std::string_view::npos)
                Raise(err::InvalidPatternString);
            const auto set = pattern.substr(p + 1, close - p - 1);
            // A leading "!" negates only when something follows it, so "[!]" is a set holding just
            // "!"; the same rule is applied again in InSet.
            auto ranges = set.size() > 1 && set.front() == '!' ? set.substr(1) : set;
            // Checks each "-" that has a character on both sides; a "-" first or last in the set
            // is a literal and is not checked. Ends are compared by Key, so "[z-a]" is error 93 in
            // either mode.
            for (std::size_t i = 1; i + 1 < ranges.size(); ++i)
                if (ranges[i] == '-' && Key(ranges[i - 1], compare) > Key(ranges[i + 1], compare))
                    Raise(err::InvalidPatternString);
            // "[]" adds no token, so "a[]b" matches "ab".
            if (!set.empty())
                tokens.push_back({LikeToken::Set, set, 0});
            // Puts p on the "]" so that the loop's ++p steps past it.
            p = close;
        } else {
            tokens.push_back({LikeToken::Literal, {}, c});
        }
    }
    return tokens;
}

// set is never empty here, because ParseLike never emits an empty Set token.
bool InSet(char ch, std::string_view set, Compare compare) {
    bool negate = false;
    if (set.front() == '!' && set.size() > 1) {
        negate = true;
        set.remove_prefix(1);
    }
    const auto key = Key(ch, compare);
    bool found = false;
    for (std::size_t i = 0; i < set.size() && !found; ++i) {
        // A character followed by "-" and another character is an inclusive range compared by Key;
        // otherwise the character is a single member. With set "a-c", 'b' is found, while in "a-"
        // the "-" is read as a member.
        if (i + 2 < set.size() && set[i + 1] == '-') {
            found = key >= Key(set[i], compare) && key <= Key(set[i + 2], compare);
            i += 2;
            continue;
        }
        found = key == Key(set[i], compare);
    }
    // found != negate flips the answer for a "!" set.
    return found != negate;
}

bool MatchesOne(const LikeToken& token, char ch, Compare compare) {
    switch (token.kind) {
    case LikeToken::Any:
        return true;
    case LikeToken::Digit:
        // Only the ASCII digits match, whatever the compare mode.
        return ch >= '0' && ch <= '9';
    case LikeToken::Set:
        return InSet(ch, token.set, compare);
    case LikeToken::Literal:
        return Same(ch, token.literal, compare);
    default:
        // Star never reaches here, because Like handles it before calling.
        return false;
    }
}

} // namespace

// Greedy matching that backtracks only to the last "*": O(Len(text) x tokens), whatever the pattern.
bool Like(std::string_view text, std::string_view pattern, Compare compare) {
    // The pattern is parsed in full first, so error 93 comes before any text is matched.
    const auto tokens = ParseLike(pattern, compare);
    std::size_t t = 0, p = 0;
    // star is the index of the latest "*" seen (tokens.size() when there is none), and resume is
    // the text position up to which that star is currently assumed to reach.
    std::size_t star = tokens.size(), resume = 0;
    while (t < text.size()) {
        // A star is first tried as matching nothing, remembering where the text stood.
        if (p < tokens.size() && tokens[p].kind == LikeToken::Star) {
            star = p++;
            resume = t;
        } else if (p < tokens.size() && MatchesOne(tokens[p], text[t], compare)) {
            ++p;
            ++t;
        } else if (star != tokens.size()) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Once the text is used up, trailing stars match the empty rest, so "" Like "*" is true, while
    // any token left that is not a star makes the answer false.
    while (p < tokens.size() && tokens[p].kind == LikeToken::Star)
        ++p;
    return p == tokens.size();
}

} // namespace vb
