#pragma once

// Reading the binary companion of a form file (".frx", ".ctx", ...). A property line refers to a
// record by the file's name and the record's hex offset: "frmMain.frx":0152, or $"frmMain.frx":0010
// for a long text. Every reader takes the whole file's bytes and gives nothing (an empty value)
// for a reference it cannot parse or a record that runs past the end of the file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbide::frx {

// The hex offset of a reference like "frmMain.frx":0152 or $"frmMain.frx":0000.
std::optional<std::size_t> Offset(std::string_view reference);

// A binary record: a 12-byte header ("lt\0\0" at 4, the size at 8) before a picture's bytes, or
// a 4-byte size before other data.
std::string Record(const std::string& bytes, std::string_view reference);

// A text record: a length byte, or 0xFF and a 16-bit length, then the text.
std::string Text(const std::string& bytes, std::string_view reference);

// A list record (List properties): a 16-bit count, then each item with its 16-bit length. A list
// cut short gives the items read before the cut.
std::vector<std::string> List(const std::string& bytes, std::string_view reference);

// Whether the file holds the whole record a property's reference points at, read as the readers
// above read it: a long text ($"...") as Text, List as a list; other properties as a binary
// Record, but for ItemData, whose record only has to start in the file.
bool Holds(const std::string& bytes, std::string_view property, std::string_view reference);

} // namespace vbide::frx
