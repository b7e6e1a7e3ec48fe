/*
 * Converts GUIDs between their braced text form and their four fields, and makes new random ones.
 * TryParse checks length, braces and dash positions before it reads any digit, then reads each
 * field with ReadHex. Parse turns a failed TryParse into an InvalidProcedureCall VB error.
 * ToString writes the same layout back in upper case, so a parsed or new GUID round-trips.
 */
#include "platform/com/Guid.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"

#include <cstdio>
#include <random>

namespace com {

namespace {

// Reads `digits` hex digits at `at`; nothing when one is not a hex digit.
std::optional<std::uint64_t> ReadHex(std::string_view text, std::size_t at, std::size_t digits) {
    // Each digit shifts the value four bits left: "4BE3" gives 0x4, 0x4B, 0x4BE, then 0x4BE3;
    // TryParse checks the text length first, so at + digits never runs past the end.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = vb::HexDigitValue(text[at + i]);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

} // namespace

std::optional<GUID> GUID::TryParse(std::string_view text) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    // The dashes sit at indexes 9, 14, 19 and 24 of the 38 characters, so text whose digits line
    // up but whose separators are wrong is refused.
    for (std::size_t dash : {9u, 14u, 19u, 24u})
        if (text[dash] != '-')
            return std::nullopt;
    const auto d1 = ReadHex(text, 1, 8);
    const auto d2 = ReadHex(text, 10, 4);
    const auto d3 = ReadHex(text, 15, 4);
    if (!d1 || !d2 || !d3)
        return std::nullopt;
    GUID guid;
    guid.Data1 = static_cast<std::uint32_t>(*d1);
    guid.Data2 = static_cast<std::uint16_t>(*d2);
    guid.Data3 = static_cast<std::uint16_t>(*d3);
    // Data4 is read a byte at a time: two bytes from index 20, then six from 25 after the dash at
    // 24. For {00020424-0000-0000-C000-000000000046}, "C0" at 20 becomes Data4[0] and "46" at 35
    // becomes Data4[7].
    const std::size_t starts[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto byte = ReadHex(text, starts[i], 2);
        if (!byte)
            return std::nullopt;
        guid.Data4[i] = static_cast<std::uint8_t>(*byte);
    }
    return guid;
}

GUID GUID::Parse(std::string_view text) {
    const auto guid = TryParse(text);
    if (!guid)
        vb::Raise(vb::err::InvalidProcedureCall, "GUID", "Not a GUID: \"" + std::string(text) + "\"");
    return *guid;
}

GUID GUID::New() {
    static std::random_device device;
    // Being static, the engine is seeded once per process from two 32-bit random_device draws
    // joined into one 64-bit seed.
    static std::mt19937_64 engine(static_cast<std::uint64_t>(device()) << 32 | device());
    const std::uint64_t high = engine();
    const std::uint64_t low = engine();
    GUID guid;
    guid.Data1 = static_cast<std::uint32_t>(high >> 32);
    guid.Data2 = static_cast<std::uint16_t>(high >> 16);
    // Masking to the low 12 bits and OR-ing in 0x4000 makes the top nibble of Data3 always 4,
    // which Guid_test checks with Data3 >> 12.
    guid.Data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x4000); // version 4
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    guid.Data4[0] = static_cast<std::uint8_t>((guid.Data4[0] & 0x3F) | 0x80); // RFC 4122 variant
    return guid;
}

std::string GUID::ToString() const {
    // 38 characters of braced GUID plus the terminating NUL; the zero-padded widths keep leading
    // zeros, so the text is always that long.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1, Data2,
                  Data3, Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
    return text;
}

} // namespace com
