/*
 * Converts between the narrow code page and Unicode one character at a time: a 32-entry table
 * covers bytes 0x80..0x9F, and every other byte is the code point of the same number. DecodeUtf8
 * walks UTF-8 text, and its failure is how Utf8ToNarrow and CharacterCount decide to treat text as
 * narrow instead. TextForTerminal applies that test to each part between path separators.
 * LinesForTerminal splits text into lines and passes each one to TextForTerminal.
 */
#include "platform/win/CodePage.h"

#include <algorithm>
#include <cstdint>

#include "platform/win/Messages.h"

namespace win {
namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t ToUnicode(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F)
        return High[c - 0x80] ? High[c - 0x80] : c;
    return c;
}

char FromUnicode(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    // Table entries are searched before the fallback below, so a code point listed there gets its
    // byte.
    for (int i = 0; i < 32; ++i)
        if (High[i] == u)
            return static_cast<char>(0x80 + i);
    if (u >= 0x80 && u <= 0x9F)
        return static_cast<char>(u); // unassigned bytes map to themselves
    return '?';
}

void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        // Callers here pass only char16_t values, so three bytes always suffice; for example,
        // U+00E9 gives 0xC3 0xA9.
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Hands each character of UTF-8 text to `each`; false (part of it handed over) when the text is not
// UTF-8 or ends inside a character.
template <class Each> bool DecodeUtf8(std::string_view utf8, const Each& each) {
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // The number of continuation bytes comes from the lead byte's top bits; a stray
        // continuation byte or 0xF8 and above gives -1.
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        // Fails when the last continuation byte, at i + extra, lies past the end; for one byte the
        // added 1 makes the test always false. For example, size 2 with a two-byte lead at i = 1
        // fails.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size() + (extra == 0 ? 1u : 0u))
            return false;
        // 0x3F >> extra keeps the lead byte's 5, 4 or 3 payload bits for 1, 2 or 3 continuation
        // bytes.
        char32_t u = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            u = (u << 6) | (next & 0x3F);
        }
        each(u);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

} // namespace

std::u16string NarrowToUtf16(std::string_view narrow) {
    std::u16string out;
    out.reserve(narrow.size());
    for (char c : narrow)
        out += ToUnicode(static_cast<unsigned char>(c));
    return out;
}

std::string Utf16ToNarrow(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t u = wide[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size()) {
            ++i; // a pair outside the code page's reach
            // A code point above the code page's range, which FromUnicode turns into a single '?'.
            u = 0x10000;
        }
        out += FromUnicode(u);
    }
    return out;
}

std::string NarrowToUtf8(std::string_view narrow) {
    std::string out;
    for (char c : narrow)
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToNarrow(std::string_view utf8) {
    std::string out;
    if (!DecodeUtf8(utf8, [&](char32_t u) { out += FromUnicode(u); }))
        return std::string(utf8); // not UTF-8 (or cut short): narrow text already
    return out;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    // For example, "é" in UTF-8 counts as 1, and the lone byte 0xE9 also counts as 1, its size.
    return DecodeUtf8(text, [&](char32_t) { ++count; }) ? count : text.size();
}

std::string TextForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The <= lets a text ending in a separator, or an empty text, still emit its last (empty)
    // part; start = end + 1 beyond the size ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\\/", start), text.size());
        const std::string_view part = text.substr(start, end - start);
        // Utf8ToNarrow keeps text that is not UTF-8 as it is: then it is narrow already.
        const bool utf8 = Utf8ToNarrow(part) != part || std::none_of(part.begin(), part.end(), [](char c) {
                              return static_cast<unsigned char>(c) >= 0x80;
                          });
        out += EscapeControls(utf8 ? part : std::string_view(NarrowToUtf8(part)), "\t");
        if (end < text.size())
            out += text[end];
        start = end + 1;
    }
    return out;
}

std::string LinesForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n", start);
        // With no line end, substr with npos takes the rest.
        out += TextForTerminal(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return out;
        // CR LF and LF stay; a CR alone, which would let the next line overwrite this one, is an LF.
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        out += crlf ? "\r\n" : "\n";
        start = end + (crlf ? 2 : 1);
    }
}

} // namespace win
