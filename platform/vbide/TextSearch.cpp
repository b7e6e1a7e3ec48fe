/*
 * Finds the first match of a literal or wildcard target in one slice of a line, with optional case
 * folding and whole-word checks. FindInLine tries each start position from left to right. A
 * literal target is compared character by character. A pattern goes to MatchPatternAt, which
 * tracks every pattern position reachable so far, with AddState supplying the free skips past "*".
 * The leftmost start that matches wins, and for a pattern the shortest end that passes the word
 * rule is taken.
 */
#include "platform/vbide/TextSearch.h"

#include "platform/vb/Strings.h"
#include "platform/vbide/CodeLexer.h"

#include <vector>

namespace vbide {

namespace {

// Without matchCase both bytes are folded as unsigned char, so bytes above 127 are not
// sign-extended before folding.
bool SameChar(char a, char b, bool matchCase) {
    if (matchCase)
        return a == b;
    return vb::FoldCase(static_cast<unsigned char>(a)) == vb::FoldCase(static_cast<unsigned char>(b));
}

// The line's own ends count as boundaries; only a word character right before start or right at
// end fails.
bool WordBoundaries(std::string_view text, std::size_t start, std::size_t end) {
    const bool before = start > 0 && IsWordChar(text[start - 1]);
    const bool after = end < text.size() && IsWordChar(text[end]);
    return !before && !after;
}

// Adds pattern position p and every position reachable from it through "*" to the state set.
void AddState(std::vector<char>& states, std::string_view pattern, std::size_t p) {
    while (p <= pattern.size() && !states[p]) {
        states[p] = 1;
        if (p < pattern.size() && pattern[p] == '*')
            ++p;
        else
            break;
    }
}

// The shortest match of the pattern starting at `start` that ends at or before `limit` and meets
// the word rule; returns its end.
std::optional<std::size_t> MatchPatternAt(std::string_view text, std::size_t start, std::size_t limit,
                                          std::string_view pattern, const SearchOptions& options) {
    // states[p] means the pattern's first p characters can match text[start, pos);
    // states[pattern.size()] means the whole pattern can.
    std::vector<char> states(pattern.size() + 1, 0);
    AddState(states, pattern, 0);
    for (std::size_t pos = start;; ++pos) {
        // pos > start refuses empty matches, so a lone "*" takes one character. An end that fails
        // the word rule does not stop the search, because a longer end may pass.
        if (states[pattern.size()] && pos > start && (!options.wholeWord || WordBoundaries(text, start, pos)))
            return pos;
        if (pos >= limit)
            return std::nullopt;
        std::vector<char> next(pattern.size() + 1, 0);
        bool any = false;
        for (std::size_t p = 0; p < pattern.size(); ++p) {
            if (!states[p])
                continue;
            const char pc = pattern[p];
            if (pc == '*') {
                // Example: "a*c" on "abcb" from 0. After 'a' the states are {1,2}, 'b' keeps
                // {1,2}, and 'c' adds 3, so the match ends at 3 with length 3.
                AddState(next, pattern, p); // the star takes this character and stays
                any = true;
            } else if (pc == '?' || SameChar(pc, text[pos], options.matchCase)) {
                AddState(next, pattern, p + 1);
                any = true;
            }
        }
        // With no live state, no longer stretch of text can match either.
        if (!any)
            return std::nullopt;
        states.swap(next);
    }
}

} // namespace

std::optional<std::pair<std::size_t, std::size_t>> FindInLine(std::string_view text, std::size_t from,
                                                              std::size_t limit, std::string_view target,
                                                              const SearchOptions& options) {
    if (target.empty())
        return std::nullopt;
    if (limit > text.size())
        limit = text.size();
    // The leftmost start wins, even when a later start would give a longer match.
    for (std::size_t start = from; start < limit; ++start) {
        if (options.pattern) {
            if (auto end = MatchPatternAt(text, start, limit, target, options))
                return std::make_pair(start, *end - start);
            continue;
        }
        // A literal that no longer fits before limit cannot fit at any later start either, so the
        // scan ends here.
        if (start + target.size() > limit)
            return std::nullopt;
        bool same = true;
        for (std::size_t i = 0; i < target.size() && same; ++i)
            same = SameChar(text[start + i], target[i], options.matchCase);
        if (same && (!options.wholeWord || WordBoundaries(text, start, start + target.size())))
            return std::make_pair(start, target.size());
    }
    return std::nullopt;
}

} // namespace vbide
