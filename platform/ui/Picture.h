#pragma once
// ui::Picture: a picture as stored, the bytes of its file and the format they are in ("gif", "bmp",
// "cur"...). Pictures, icons and mouse icons of the controls hold one; nothing decodes it.
#include <string>

namespace ui {

struct Picture {
    std::string Bytes;
    std::string Format;
    friend bool operator==(const Picture&, const Picture&) = default;
};

} // namespace ui
