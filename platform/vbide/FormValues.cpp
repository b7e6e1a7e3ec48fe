/*
 * Reads and writes property values in the form file's text. It parses decimal and "&H...&"
 * numbers, undoes and applies VB's doubled-quote quoting, and checks names byte by byte.
 * ParseStored and GuessType turn a line's text into a typed Variant. TextOf and NumberOf coerce a
 * value someone gives, and FormatStored turns it back into the file's text and comment, checking
 * its range first. Errors are raised through vb::Raise: 380 for a value out of range, 13 for one
 * of the wrong kind.
 */
#include "platform/vbide/FormValues.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vbide {

void InvalidValue(const std::string& detail) {
    vb::Raise(vb::err::InvalidPropertyValue, {}, "Invalid property value: " + detail);
}

namespace {

// An ASCII letter, or a byte above ASCII: the narrow code page's national letters (Windows-1252's
// "\xE9" for an accented e) and the bytes of a double-byte character, which VB takes in names as
// letters. Read without the C library's locale, so that the rule is the same in every program.
bool IsNameLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

} // namespace

bool IsPathSafeName(std::string_view name) {
    // An empty name fails, and so does one that starts with a digit or an underscore.
    if (name.empty() || !IsNameLetter(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return IsNameLetter(byte) || (byte >= '0' && byte <= '9') || byte == '_';
    });
}

bool IsIdentifier(std::string_view name) {
    // The size counts bytes, so a double-byte character uses two of the 40.
    return name.size() <= 40 && IsPathSafeName(name);
}

std::optional<double> ParseNumber(std::string_view text) {
    auto trimmed = std::string(vb::TrimBlanks(text));
    if (trimmed.empty())
        return std::nullopt;
    // "&H" with nothing after it is too short for this branch; strtod then stops at '&' and no
    // number is returned.
    if (trimmed.size() > 2 && trimmed[0] == '&' && (trimmed[1] == 'H' || trimmed[1] == 'h')) {
        auto digits = trimmed.substr(2);
        // The closing '&' is optional: "&HFF&" and "&HFF" both leave the digits "FF".
        if (!digits.empty() && digits.back() == '&')
            digits.pop_back();
        char* end = nullptr;
        auto value = std::strtoul(digits.c_str(), &end, 16);
        // The empty check is needed because strtoul on "" leaves end at the terminator; "&H&"
        // therefore gives no number.
        if (digits.empty() || *end != '\0')
            return std::nullopt;
        // The value goes through 32 unsigned bits into a signed 32-bit number, so "&HFFFFFFFF&"
        // reads as -1, while "&H8000&" stays 32768.
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    }
    char* end = nullptr;
    double value = std::strtod(trimmed.c_str(), &end);
    // Any trailing character gives no number: "12px" is rejected.
    if (*end != '\0')
        return std::nullopt;
    return value;
}

std::string UnquoteVB(std::string_view raw) {
    auto text = std::string(vb::TrimBlanks(raw));
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return text;
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        out += text[i];
        // The i + 2 test keeps the closing quote from counting as the second of a pair: "a""b" in
        // quotes gives a"b.
        if (text[i] == '"' && i + 2 < text.size() && text[i + 1] == '"')
            ++i;
    }
    return out;
}

std::string QuoteVB(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string FormatNumber(double value) {
    // Whole numbers below 1e15 are written without decimals (1500 gives "1500"). Anything else
    // uses seven significant digits: 1234567.5 gives "1234568", and 1e15 gives "1e+15".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

vb::Variant ParseStored(PropertyType type, std::string_view raw) {
    auto number = ParseNumber(raw);
    switch (type) {
    case PropertyType::String:
    case PropertyType::List:
        return UnquoteVB(raw);
    case PropertyType::Boolean:
        // "True" in any case is true; otherwise any nonzero number is true ("-1"), and text that
        // is not a number is false.
        if (vb::EqualsNoCase(vb::TrimBlanks(raw), "True"))
            return true;
        return number.value_or(0) != 0;
    case PropertyType::Integer:
    case PropertyType::Enum:
        return static_cast<std::int16_t>(number.value_or(0));
    case PropertyType::Long:
    case PropertyType::Color:
        return static_cast<long>(number.value_or(0));
    case PropertyType::Single:
        return number.value_or(0);
    default:
        return UnquoteVB(raw);
    }
}

// A quoted text is a Picture only when it points into a binary companion file: "frmMain.frx":0152
// is a Picture, while $"frmMain.frx":0010 is a String.
PropertyType GuessType(std::string_view raw) {
    auto text = std::string(vb::TrimBlanks(raw));
    if (!text.empty() && (text[0] == '"' || text[0] == '$')) {
        for (const char* binary : {".frx\":", ".ctx\":", ".pgx\":", ".dox\":", ".dca\":"})
            if (text[0] == '"' && text.find(binary) != std::string::npos)
                return PropertyType::Picture;
        return PropertyType::String;
    }
    if (auto number = ParseNumber(text))
        return *number == std::floor(*number) ? PropertyType::Long : PropertyType::Single;
    return PropertyType::String;
}

// The kinds are tested in this order. Empty gives "", and any other kind raises 13.
std::string TextOf(const vb::Variant& value) {
    if (auto* text = value.String())
        return *text;
    if (auto* flag = value.Get<bool>())
        return *flag ? "True" : "False";
    if (auto* number = value.Get<double>())
        return FormatNumber(*number);
    if (auto* number = value.Get<std::int32_t>())
        return std::to_string(*number);
    if (auto* number = value.Get<std::int16_t>())
        return std::to_string(*number);
    if (auto* number = value.Get<std::uint8_t>())
        return std::to_string(*number);
    if (value.IsEmpty())
        return {};
    vb::Raise(vb::err::TypeMismatch);
}

double NumberOf(const vb::Variant& value) {
    if (auto* flag = value.Get<bool>())
        return *flag ? -1 : 0;
    if (auto* number = value.Get<double>())
        return *number;
    if (auto* number = value.Get<std::int32_t>())
        return *number;
    if (auto* number = value.Get<std::int16_t>())
        return *number;
    if (auto* number = value.Get<std::uint8_t>())
        return *number;
    if (value.IsEmpty())
        return 0;
    // Text may be "True" or "False" in any case, or a number; any other text raises 13.
    if (auto* text = value.String()) {
        if (vb::EqualsNoCase(vb::TrimBlanks(*text), "True"))
            return -1;
        if (vb::EqualsNoCase(vb::TrimBlanks(*text), "False"))
            return 0;
        if (auto number = ParseNumber(*text))
            return *number;
    }
    vb::Raise(vb::err::TypeMismatch);
}

// Returns the text the file writes and the comment that goes after it on the line (empty when
// there is none).
std::pair<std::string, std::string> FormatStored(std::string_view progId, const PropertyInfo& info,
                                                 const vb::Variant& value) {
    switch (info.type) {
    case PropertyType::String:
        return {QuoteVB(TextOf(value)), {}};
    case PropertyType::Boolean: {
        bool flag = NumberOf(value) != 0;
        return {flag ? "-1" : "0", flag ? "True" : "False"};
    }
    case PropertyType::Integer:
    case PropertyType::Enum: {
        // Under the default rounding mode, halves go to the even number: 2.5 becomes 2, and 3.5
        // becomes 4.
        double number = std::nearbyint(NumberOf(value));
        // An Enum is bounded by the catalogue's range, an Integer by the 16-bit range.
        double minimum = info.type == PropertyType::Enum ? info.minimum : -32768;
        double maximum = info.type == PropertyType::Enum ? info.maximum : 32767;
        if (number < minimum || number > maximum)
            InvalidValue(info.name + " cannot be " + FormatNumber(number));
        return {FormatNumber(number), EnumComment(progId, info.name, static_cast<int>(number))};
    }
    case PropertyType::Long: {
        double number = std::nearbyint(NumberOf(value));
        if (number < -2147483648.0 || number > 2147483647.0)
            InvalidValue(info.name + " cannot be " + FormatNumber(number));
        return {FormatNumber(number), {}};
    }
    case PropertyType::Color: {
        double number = std::nearbyint(NumberOf(value));
        // Colors may be given signed or unsigned and are kept to their low 32 bits: -1 is written
        // "&HFFFFFFFF&", 255 "&H000000FF&".
        if (number < -2147483648.0 || number > 4294967295.0)
            InvalidValue(info.name + " cannot be " + FormatNumber(number));
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "&H%08X&",
                      static_cast<unsigned>(static_cast<std::int64_t>(number) & 0xFFFFFFFF));
        return {buffer, {}};
    }
    case PropertyType::Single:
        // A Single is written as given, without a range check.
        return {FormatNumber(NumberOf(value)), {}};
    default:
        vb::Raise(vb::err::TypeMismatch);
    }
}

} // namespace vbide
