/*
 * Estimates text extents in twips from a font's size, name and boldness, without measuring glyphs:
 * width comes from the longest line, height from the line count.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "platform/vb/Text.h"

namespace ui {

namespace {

bool IsFixedPitch(const std::string& name) {
    static constexpr std::array<std::string_view, 5> fixed{"courier", "courier new", "lucida console",
                                                           "fixedsys", "terminal"};
    return std::any_of(fixed.begin(), fixed.end(),
                       [&](std::string_view f) { return vb::EqualsNoCase(f, name); });
}

double PixelSize(const Font& font) {
    // Points to pixels at 96 per inch: 12 pt gives 16 px.
    return font.Size * 96.0 / 72.0;
}

double LinePixels(const Font& font) {
    return std::round(PixelSize(font) * 1.2);
}

double CharPixels(const Font& font) {
    const double ratio = IsFixedPitch(font.Name) ? 0.6 : 0.5;
    // Bold adds one pixel; 12 pt bold Courier New gives round(9.6)+1, 11 px.
    return std::round(PixelSize(font) * ratio) + (font.Bold ? 1 : 0);
}

// Lengths of the lines of a text; vbCrLf and vbLf both end a line.
template <typename Visit> void ForEachLine(const std::string& text, Visit visit) {
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        std::size_t length = (end == std::string::npos ? text.size() : end) - start;
        // Drops the carriage return of a vbCrLf so it is not counted as a character.
        if (length > 0 && text[start + length - 1] == '\r')
            --length;
        // Visited before the end test, so empty text or a trailing newline adds a zero-length
        // line; TextHeight of empty text is one line.
        visit(length);
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}

} // namespace

double TextWidth(const Font& font, const std::string& text) {
    std::size_t longest = 0;
    ForEachLine(text, [&](std::size_t length) { longest = std::max(longest, length); });
    return static_cast<double>(longest) * CharPixels(font) * TwipsPerPixel;
}

double TextHeight(const Font& font, const std::string& text) {
    int lines = 0;
    ForEachLine(text, [&](std::size_t) { ++lines; });
    return lines * LinePixels(font) * TwipsPerPixel;
}

} // namespace ui
