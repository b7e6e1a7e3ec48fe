#pragma once
// The narrow code page of this machine (Windows-1252) and its conversions to and from Unicode.
// Characters the code page lacks become "?", as the narrow Windows functions answer them.
#include <string>
#include <string_view>

namespace win {

std::u16string NarrowToUtf16(std::string_view narrow);
std::string Utf16ToNarrow(std::u16string_view wide);
std::string NarrowToUtf8(std::string_view narrow);
// Text that is not valid UTF-8 is taken as narrow text already and kept as it is.
std::string Utf8ToNarrow(std::string_view utf8);

} // namespace win
