#pragma once
// com::GUID: a 128-bit class, interface or type-library identifier.
//
// Text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces required, hex digits of either case
// on input, upper case on output (as the registry and VB's project files write it).
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com {

struct GUID {
    std::uint32_t Data1{0};
    std::uint16_t Data2{0};
    std::uint16_t Data3{0};
    std::array<std::uint8_t, 8> Data4{};

    // Nothing when the text is not a braced GUID.
    static std::optional<GUID> TryParse(std::string_view text);
    // Raises error 5 when the text is not a braced GUID.
    static GUID Parse(std::string_view text);
    // A new random (version 4) GUID.
    static GUID New();

    std::string ToString() const;
    bool IsNull() const noexcept { return *this == GUID{}; }

    friend auto operator<=>(const GUID&, const GUID&) = default;
};

} // namespace com
