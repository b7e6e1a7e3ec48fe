/*
 * Checks Sha256, HmacSha256 and Pbkdf2Sha256 against published vectors. These include inputs at
 * the padding boundaries and a one-million-byte input that spans many blocks. It also checks
 * ConstantTimeEqual on equal, differing and differently sized inputs.
 */
#include "platform/sourcesafe/Sha256.h"

#include <gtest/gtest.h>

namespace sourcesafe {
namespace {

// input is a std::string, so that long repeated inputs can be built in place.
struct HashCase {
    std::string input;
    const char* hex;
};

TEST(Sha256, MatchesPublishedVectors) {
    const HashCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // 55, 56 and 64 bytes: the padding boundaries.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The failure message prints the size instead of the input, which would flood the output for
    // the million-byte case.
    for (const auto& c : cases)
        EXPECT_EQ(ToHex(Sha256(c.input)), c.hex) << c.input.size() << " bytes";
}

TEST(Sha256, HmacMatchesRfc4231) {
    // Test cases 1, 2 and 6 (a key longer than the block).
    EXPECT_EQ(ToHex(HmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(ToHex(HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // The 131-byte key exceeds the 64-byte block, so it exercises the key-hashing branch of the
    // Hmac constructor.
    EXPECT_EQ(
        ToHex(HmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
        "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

// The first two vectors match PasswordHash_test's, so this code and the OpenSSL path are held to
// the same keys.
TEST(Sha256, Pbkdf2MatchesPublishedVectors) {
    EXPECT_EQ(ToHex(Pbkdf2Sha256("password", "salt", 1, 32)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(ToHex(Pbkdf2Sha256("password", "salt", 4096, 32)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // Output longer than one block, password and salt longer than usual (RFC 7914 section 11).
    EXPECT_EQ(ToHex(Pbkdf2Sha256("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    // Zero iterations is rejected before any hashing is done.
    EXPECT_THROW(Pbkdf2Sha256("p", "s", 0, 32), std::invalid_argument);
}

TEST(Sha256, ConstantTimeEqualComparesBytesAndLengths) {
    EXPECT_TRUE(ConstantTimeEqual("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEqual("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEqual("abc", "ab"));
    // Two empty inputs are equal: the length check passes and the loop leaves diff at 0.
    EXPECT_TRUE(ConstantTimeEqual("", ""));
}

} // namespace
} // namespace sourcesafe
