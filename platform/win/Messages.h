#pragma once
// Text that goes into the programs' error messages.
#include <cstdio>
#include <string>
#include <string_view>

namespace win {

inline constexpr std::size_t kMessageTextLimit = 200;

// The text as it may be quoted in a message: an over-long input line is cut, with "..." after it.
inline std::string CutForMessage(std::string_view text, std::size_t limit = kMessageTextLimit) {
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, limit)) + "...";
}

// The text with each control character (below 32, and 127) written as "\xHH" (upper-case hex), so
// that a name read from a file cannot move a terminal's cursor, retitle its window or start a line
// of its own, and a log keeps one entry a line. The characters in `keep` stay as they are.
inline std::string EscapeControls(std::string_view text, std::string_view keep = {}) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 32 && byte != 127) || keep.find(c) != std::string_view::npos) {
            out += c;
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
    }
    return out;
}

} // namespace win
