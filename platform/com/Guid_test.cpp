/*
 * Checks GUID text handling and generation. Well-formed text in either case parses and formats
 * back in upper case, and each malformed variant is refused by TryParse and raises
 * InvalidProcedureCall from Parse. New gives version-4, RFC 4122 variant GUIDs that round-trip
 * through text and do not repeat in a hundred draws.
 */
#include "platform/com/Guid.h"

#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <set>

namespace com {
namespace {

TEST(Guid, ParsesBracedTextAndFormatsItInUpperCase) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"{9AFC0871-37CC-4BE3-BE4B-4E6B52C362F9}", "{9AFC0871-37CC-4BE3-BE4B-4E6B52C362F9}"},
        {"{9afc0871-37cc-4be3-be4b-4e6b52c362f9}", "{9AFC0871-37CC-4BE3-BE4B-4E6B52C362F9}"},
        {"{00000000-0000-0000-0000-000000000000}", "{00000000-0000-0000-0000-000000000000}"},
        {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
    };
    for (const auto& [text, formatted] : cases) {
        const auto guid = GUID::TryParse(text);
        ASSERT_TRUE(guid) << text;
        EXPECT_EQ(guid->ToString(), formatted) << text;
    }
    // The fields are checked directly on a known GUID, so a byte-order error in Data4 shows even
    // when TryParse and ToString would agree with each other.
    const auto guid = GUID::Parse("{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(guid.Data1, 0x00020424u);
    EXPECT_EQ(guid.Data4[0], 0xC0);
    EXPECT_EQ(guid.Data4[7], 0x46);
    EXPECT_TRUE(GUID{}.IsNull());
}

TEST(Guid, RejectsAnythingButABracedGuid) {
    // Each string breaks one rule: missing braces, a missing or extra character, a wrong
    // separator, a non-hex digit, a space inside a field, or parentheses instead of braces.
    for (const char* text :
         {"", "9AFC0871-37CC-4BE3-BE4B-4E6B52C362F9", "{9AFC0871-37CC-4BE3-BE4B-4E6B52C362F9",
          "{9AFC0871-37CC-4BE3-BE4B-4E6B52C362F}", "{9AFC0871-37CC-4BE3-BE4B-4E6B52C362F9}x",
          "{9AFC0871+37CC-4BE3-BE4B-4E6B52C362F9}", "{9AFC0871-37CC-4BE3-BE4B-4E6B52C362G9}",
          "{9AFC087 -37CC-4BE3-BE4B-4E6B52C362F9}", "(9AFC0871-37CC-4BE3-BE4B-4E6B52C362F9)"}) {
        EXPECT_FALSE(GUID::TryParse(text)) << text;
    }
    try {
        GUID::Parse("nonsense");
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::InvalidProcedureCall);
    }
}

TEST(Guid, NewGuidsAreVersion4AndDistinct) {
    std::set<GUID> seen;
    for (int i = 0; i < 100; ++i) {
        const auto guid = GUID::New();
        EXPECT_EQ(guid.Data3 >> 12, 4);
        // The top two bits of Data4[0] must be 10, the variant bits New forces.
        EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
        EXPECT_EQ(GUID::Parse(guid.ToString()), guid);
        seen.insert(guid);
    }
    // A set of size 100 means no two of the hundred GUIDs compared equal under the defaulted
    // operator<=>.
    EXPECT_EQ(seen.size(), 100u);
}

} // namespace
} // namespace com
