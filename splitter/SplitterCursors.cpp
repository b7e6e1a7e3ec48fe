#include "splitter/SplitterCursors.h"

#include <array>
#include <cstdint>
#include <string>

namespace TamsikSplitter {

namespace {

constexpr int kSize = 32;
using Pixels = std::array<std::array<bool, kSize>, kSize>; // [y][x], true: black

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One monochrome cursor file: header, directory entry, bitmap header, two-colour palette, then the
// XOR and AND masks bottom row first. Black pixels are AND 0 / XOR 0, the rest transparent (AND 1).
ui::Picture CursorFile(const Pixels& black, unsigned hotX, unsigned hotY) {
    constexpr std::uint32_t kRowBytes = kSize / 8;
    constexpr std::uint32_t kImageBytes = 40 + 8 + 2 * kSize * kRowBytes;
    std::string out;
    Put16(out, 0); // reserved
    Put16(out, 2); // cursor
    Put16(out, 1); // one image
    out += static_cast<char>(kSize);
    out += static_cast<char>(kSize);
    out += static_cast<char>(2); // colours
    out += static_cast<char>(0);
    Put16(out, hotX);
    Put16(out, hotY);
    Put32(out, kImageBytes);
    Put32(out, 22); // offset of the image
    Put32(out, 40); // BITMAPINFOHEADER
    Put32(out, kSize);
    Put32(out, 2 * kSize); // XOR and AND masks
    Put16(out, 1);
    Put16(out, 1);
    for (int field = 0; field < 6; ++field)
        Put32(out, 0);
    Put32(out, 0x000000); // black
    Put32(out, 0xFFFFFF); // white
    for (bool andMask : {false, true}) {
        for (int y = kSize - 1; y >= 0; --y) {
            for (int byte = 0; byte < kSize / 8; ++byte) {
                unsigned bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const bool set = andMask && !black[y][byte * 8 + bit];
                    bits |= (set ? 1u : 0u) << (7 - bit);
                }
                out += static_cast<char>(bits);
            }
        }
    }
    return {out, "cur"};
}

// Two lines across the middle with an arrow pointing away from them on each side, drawn for a
// vertical bar; the up-down cursor is the same picture mirrored over the diagonal.
Pixels LeftRightPixels() {
    Pixels p{};
    for (int y = 8; y <= 23; ++y)
        p[y][13] = p[y][17] = true;
    for (int x = 3; x <= 11; ++x)
        p[15][x] = p[15][30 - x] = true;
    for (int d = 1; d <= 4; ++d) {
        p[15 - d][3 + d] = p[15 + d][3 + d] = true;
        p[15 - d][27 - d] = p[15 + d][27 - d] = true;
    }
    return p;
}

} // namespace

ui::Picture LeftRightCursor() {
    return CursorFile(LeftRightPixels(), 15, 15);
}

ui::Picture UpDownCursor() {
    const Pixels across = LeftRightPixels();
    Pixels p{};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            p[y][x] = across[x][y];
    return CursorFile(p, 15, 14);
}

} // namespace TamsikSplitter
