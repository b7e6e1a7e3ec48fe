#pragma once
// ui::Font and the toolkit's text metrics; colours.
//
// There is no screen to measure text on, so text is measured by a fixed rule that depends only on the
// font (all lengths in twips, 15 twips to the pixel):
//   - a line is Round(size in pixels * 1.2) pixels high, where size in pixels = points * 96 / 72;
//   - a character is Round(size in pixels * 0.5) pixels wide, 0.6 for fixed-pitch fonts (Courier,
//     Courier New, Lucida Console, Fixedsys, Terminal), one pixel more when bold;
//   - a text is as wide as its longest line (lines end at vbCrLf or vbLf) and as high as its lines.
// 8.25-point Tahoma thus measures 195 twips high and 90 twips per character.
#include <cstdint>
#include <string>

namespace ui {

struct Font {
    std::string Name{"MS Sans Serif"};
    double Size{8.25};
    bool Bold{false};
    bool Italic{false};
    bool Underline{false};
    bool Strikethrough{false};

    friend bool operator==(const Font&, const Font&) = default;
};

inline constexpr int TwipsPerPixel = 15;

double TextWidth(const Font& font, const std::string& text);
double TextHeight(const Font& font, const std::string& text);

// Colours are VB's OLE_COLOR Longs (signed 32-bit): &HBBGGRR, or &H800000nn for the system colour nn.
constexpr long SystemColor(int index) {
    return static_cast<long>(static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(index)));
}
namespace color {
inline constexpr long WindowBackground = SystemColor(0x05);
inline constexpr long WindowText = SystemColor(0x08);
inline constexpr long ButtonFace = SystemColor(0x0F);
inline constexpr long ButtonShadow = SystemColor(0x10);
inline constexpr long ButtonText = SystemColor(0x12);
inline constexpr long Highlight3D = SystemColor(0x14);
inline constexpr long Black = 0x000000L;
inline constexpr long White = 0xFFFFFFL;
} // namespace color

// True for a system colour; its index is the low byte.
inline bool IsSystemColor(long value) {
    return (static_cast<std::uint32_t>(value) & 0xFFFFFF00u) == 0x80000000u;
}

} // namespace ui
