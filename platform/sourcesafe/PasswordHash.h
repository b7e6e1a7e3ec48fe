#pragma once
// Password hashing of the source-control database: PBKDF2-HMAC-SHA-256 (OpenSSL).
//
// A user's row keeps a random salt (kSaltBytes), the iteration count and the 32-byte derived key;
// the stored format is the same whatever library computes it, so databases made earlier still open.
#include <cstdint>
#include <string>
#include <string_view>

namespace sourcesafe {

inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kHashBytes = 32;

// The derived key of password and salt; iterations must be at least 1 (std::invalid_argument).
std::string HashPassword(std::string_view password, std::string_view salt, std::uint32_t iterations);

// kSaltBytes bytes from the system's random source.
std::string NewSalt();

// Compares two hashes in a time that depends only on their lengths.
bool SameHash(std::string_view a, std::string_view b);

} // namespace sourcesafe
