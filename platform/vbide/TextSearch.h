#pragma once
// Searching one line of code, as the code module's Find does. Internal to platform/vbide.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace vbide {

struct SearchOptions {
    bool wholeWord{false};
    bool matchCase{false};
    bool pattern{false}; // "*" any run of characters (as few as match), "?" one character
};

// The first match of `target` in text[from, limit): its start and its length.
std::optional<std::pair<std::size_t, std::size_t>> FindInLine(std::string_view text, std::size_t from,
                                                              std::size_t limit, std::string_view target,
                                                              const SearchOptions& options);

} // namespace vbide
