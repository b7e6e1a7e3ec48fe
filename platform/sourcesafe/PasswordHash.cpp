/*
 * Derives password keys with OpenSSL's PBKDF2-HMAC-SHA-256, draws salts from OpenSSL's random
 * generator, and compares keys. HashPassword and SameHash are used together: the typed password is
 * hashed with the row's salt and iteration count, then compared with the stored kHashBytes key.
 */
#include "platform/sourcesafe/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <stdexcept>

namespace sourcesafe {

std::string HashPassword(std::string_view password, std::string_view salt, std::uint32_t iterations) {
    // OpenSSL takes the count as an int. Counts above INT_MAX are therefore refused here, so the
    // cast below cannot turn negative.
    if (iterations == 0 || iterations > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        throw std::invalid_argument("password hash: iterations out of range");
    std::string key(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          static_cast<int>(iterations), EVP_sha256(), static_cast<int>(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("password hash: OpenSSL failed");
    return key;
}

std::string NewSalt() {
    std::string salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("password hash: no random bytes");
    return salt;
}

bool SameHash(std::string_view a, std::string_view b) {
    // The lengths are compared first because CRYPTO_memcmp compares exactly a.size() bytes, so
    // only inputs of equal length reach it.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace sourcesafe
