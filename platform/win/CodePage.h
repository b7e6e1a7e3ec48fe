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
// The number of characters in the text: of UTF-8 text its characters, of any other (narrow) text its
// bytes.
std::size_t CharacterCount(std::string_view text);
// Text for a UTF-8 terminal: names read from VB's files are narrow, names given on the command line
// are UTF-8, and a path may join both. Each part between path separators that is valid UTF-8 stays
// as it is; any other part is taken as narrow text and converted. Control characters but the tab
// are written as "\xHH" (EscapeControls): a name from a file never reaches the terminal as a command.
std::string TextForTerminal(std::string_view text);
// Text of several lines (a message box's prompt, an error's description) for the terminal: each line
// as TextForTerminal shows it, ended as it was by CR LF or LF (a CR alone ends it with LF).
std::string LinesForTerminal(std::string_view text);

} // namespace win
