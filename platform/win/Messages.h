#pragma once
// Text that goes into the programs' error messages.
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

} // namespace win
