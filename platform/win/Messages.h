#pragma once
// Text that goes into the programs' error messages.
#include <cstdio>
#include <string>
#include <string_view>

namespace win {

inline constexpr std::size_t kMessageTextLimit = 200;

// The text as it may be quoted in a message: an over-long input line is cut, with "..." after it. The
// cut never falls inside a UTF-8 character: one that the limit would split is left out whole.
inline std::string CutForMessage(std::string_view text, std::size_t limit = kMessageTextLimit) {
    if (text.size() <= limit)
        return std::string(text);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t cut = limit;
    // The lead byte of the character the cut falls in, at most three bytes back.
    std::size_t lead = cut;
    while (lead > 0 && cut - lead < 3 && (byte(lead) & 0xC0) == 0x80)
        --lead;
    if (lead < cut) {
        const std::size_t length = (byte(lead) & 0xE0) == 0xC0   ? 2
                                   : (byte(lead) & 0xF0) == 0xE0 ? 3
                                   : (byte(lead) & 0xF8) == 0xF0 ? 4
                                                                 : 0;
        std::size_t end = lead + 1;
        while (end < text.size() && end < lead + length && (byte(end) & 0xC0) == 0x80)
            ++end;
        if (length != 0 && end == lead + length && end > cut)
            cut = lead;
    }
    return std::string(text.substr(0, cut)) + "...";
}

// The text with each control character written as "\xHH" (upper-case hex) of its code, so that a
// name read from a file cannot move a terminal's cursor, retitle its window or start a line of its
// own, and a log keeps one entry a line. The control characters are those below 32, 127, and the C1
// controls U+0080..U+009F in UTF-8 (the bytes C2 80..C2 9F, which a UTF-8 terminal obeys as ESC
// sequences: C2 9B is CSI, C2 9D is OSC). The characters in `keep` stay as they are.
inline std::string EscapeControls(std::string_view text, std::string_view keep = {}) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        auto code = static_cast<unsigned char>(c);
        const bool c1 = code == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (!c1 && ((code >= 32 && code != 127) || keep.find(c) != std::string_view::npos)) {
            out += c;
            continue;
        }
        if (c1)
            code = static_cast<unsigned char>(text[++i]);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", code);
        out += hex;
    }
    return out;
}

} // namespace win
