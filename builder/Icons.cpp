/*
 * Builds each icon as a 24-bit BMP file in memory: a 54-byte header, then 16 rows of 16 pixels
 * holding a square of the index's colour on the masked grey.
 */
#include "builder/Icons.h"

#include <cstdint>

namespace {

// Appends size bytes, lowest first, as BMP fields are stored: 822 with size 4 gives 0x36, 0x03,
// 0x00, 0x00.
void PutLE(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A distinct colour per icon, never the mask colour.
std::uint32_t ColourOf(int index) {
    static constexpr std::uint32_t colours[] = {0x0000C0, 0xC08000, 0xC0C000, 0x808000, 0x800080, 0x008080,
                                                0x004080, 0xC00000, 0x0000FF, 0x00A000, 0xFF8000, 0x404040,
                                                0x008000, 0x800000, 0x808080, 0x000080};
    // index & 15 wraps any index into the table: 17 gives entry 1, and -1 gives entry 15.
    return colours[index & 15];
}

} // namespace

ui::Picture IconPicture(int index) {
    constexpr int side = 16;
    // 768 bytes of pixels. Each 48-byte row is a multiple of 4, so no row padding is needed.
    constexpr std::uint32_t pixels = side * side * 3;
    std::string bytes = "BM";
    // File size 54 + 768 = 822; 54 is the 14-byte file header plus the 40-byte info header that
    // follows.
    PutLE(bytes, 54 + pixels, 4);
    PutLE(bytes, 0, 4);
    PutLE(bytes, 54, 4);
    PutLE(bytes, 40, 4);
    PutLE(bytes, side, 4);
    PutLE(bytes, side, 4);
    PutLE(bytes, 1, 2);
    PutLE(bytes, 24, 2);
    PutLE(bytes, 0, 4);
    PutLE(bytes, pixels, 4);
    PutLE(bytes, 2835, 4);
    PutLE(bytes, 2835, 4);
    PutLE(bytes, 0, 4);
    PutLE(bytes, 0, 4);
    const std::uint32_t colour = ColourOf(index);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // A 10 by 10 square with a 3-pixel border, so BMP's bottom-up row order does not
            // matter.
            const bool inside = x >= 3 && x < 13 && y >= 3 && y < 13;
            PutLE(bytes, inside ? colour : 0xC0C0C0, 3); // blue, green, red
        }
    return {bytes, "bmp"};
}
