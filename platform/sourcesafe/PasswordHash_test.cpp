/*
 * Checks HashPassword against published PBKDF2-HMAC-SHA-256 vectors, the same ones Sha256_test.cpp
 * uses for Pbkdf2Sha256. It also checks NewSalt's length and variety, and how SameHash treats
 * bytes and lengths.
 */
#include "platform/sourcesafe/PasswordHash.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sourcesafe {
namespace {

// Hex text with the high nibble first, so that a failing comparison prints readable digits: byte
// 0xAB gives "ab".
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(PasswordHash, MatchesPublishedPbkdf2Vectors) {
    struct Case {
        const char* password;
        const char* salt;
        std::uint32_t iterations;
        const char* hex;
    };
    const Case cases[] = {
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
    };
    // The password and iteration count are streamed with each failure, so the failing vector can
    // be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(Hex(HashPassword(c.password, c.salt, c.iterations)), c.hex)
            << c.password << " " << c.iterations;
    EXPECT_THROW(HashPassword("p", "s", 0), std::invalid_argument);
}

TEST(PasswordHash, SaltsDifferAndHashesCompareByBytesAndLength) {
    EXPECT_EQ(NewSalt().size(), kSaltBytes);
    // Two independent 16-byte random salts are equal only with negligible chance, so every run
    // expects them to differ.
    EXPECT_NE(NewSalt(), NewSalt());
    EXPECT_TRUE(SameHash("abc", "abc"));
    EXPECT_FALSE(SameHash("abc", "abd"));
    EXPECT_FALSE(SameHash("abc", "ab"));
    EXPECT_TRUE(SameHash("", ""));
}

} // namespace
} // namespace sourcesafe
