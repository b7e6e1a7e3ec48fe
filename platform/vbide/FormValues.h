#pragma once

// Property values as a form file writes them: numbers (decimal or "&H...&"), quoted texts with
// doubled quotes, and the typed value a property's line stands for. The designer's object model
// (VBForm.h) reads and writes every value through these.

#include "platform/vb/Variant.h"
#include "platform/vbide/PropertyCatalog.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vbide {

// Raises "Invalid property value" (380) with the detail after the colon.
[[noreturn]] void InvalidValue(const std::string& detail);

// A name as a file holds it for a component or a control: a letter, then letters, digits or
// underscores, of any length. A letter is an ASCII letter or any byte above ASCII (a national letter
// of the narrow code page, as forms made in other languages hold). Such a name holds no path
// separator, dot, colon, blank or control byte, so it may become part of a file's name: names read
// from a file are checked with this. Their length is not limited, since VB writes longer names than
// it lets a user give (forms of 57 bytes and controls of 41 exist in real projects).
bool IsPathSafeName(std::string_view name);

// A name VB accepts when a user gives it (a rename, a new control): a path-safe name of at most
// 40 bytes.
bool IsIdentifier(std::string_view name);

// A number written in a file or given as text: decimal, or "&H...&" hexadecimal (read as a signed
// 32-bit value). Blanks around it are allowed; anything else gives no number.
std::optional<double> ParseNumber(std::string_view text);

// A quoted text with its doubled quotes undone; a text that is not quoted comes back trimmed.
std::string UnquoteVB(std::string_view raw);
// The text quoted as VB writes it, a quote doubled.
std::string QuoteVB(std::string_view text);
// A whole number without decimals (below 1e15), anything else with seven significant digits.
std::string FormatNumber(double value);

// The value a property's line stands for, given the property's type.
vb::Variant ParseStored(PropertyType type, std::string_view raw);
// A property the catalogue does not know: its type guessed from how the file writes it.
PropertyType GuessType(std::string_view raw);

// A value given to a property, as text or as a number; 13 (type mismatch) when it is neither.
std::string TextOf(const vb::Variant& value);
double NumberOf(const vb::Variant& value);

// The value as the file writes it, with its comment; checks type and range (380 when out of range).
std::pair<std::string, std::string> FormatStored(std::string_view progId, const PropertyInfo& info,
                                                 const vb::Variant& value);

} // namespace vbide
