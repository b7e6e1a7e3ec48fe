#pragma once
// SHA-256, HMAC-SHA-256 and PBKDF2-HMAC-SHA-256, the password hashing of the source-control
// database.
//
// Plain functions over byte strings; no state is kept between calls. Sha256 follows FIPS 180-4,
// HmacSha256 RFC 2104 and Pbkdf2Sha256 RFC 8018 (section 5.2), so the published test vectors of
// those documents apply. Pbkdf2Sha256 costs `iterations` times two compressions per 32 output bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sourcesafe {

using Digest = std::array<std::uint8_t, 32>;

Digest Sha256(std::string_view data);

Digest HmacSha256(std::string_view key, std::string_view message);

// Derives `length` bytes from password and salt; iterations must be at least 1.
std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                         std::size_t length);

// Lower-case hexadecimal text of bytes, for tests and diagnostics.
std::string ToHex(std::string_view bytes);
std::string ToHex(const Digest& digest);

// Compares two byte strings in a time that depends only on their lengths.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

} // namespace sourcesafe
