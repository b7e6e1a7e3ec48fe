/*
 * Checks the rules Store keeps on names, users, passwords and its own database file. Apart from
 * the first test, each one opens its own Store on the srcsafe.db that the TestDatabase fixture
 * built. Failures are matched by the vb::Error number that EXPECT_VB_ERROR expects, not by message
 * text.
 */
#include "platform/sourcesafe/Store.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/TestDatabase.h"

namespace sourcesafe::test {
namespace {

// Names are judged alone, with no parent. The table shows that path separators, a drive colon,
// wildcard, quote and pipe characters, a tab, a leading or trailing space, a trailing dot, "." and
// "..", and lengths past 255 characters are refused. "$" and inner dots pass.
TEST(StoreNames, OnlyNamesThatStayInsideAFolderAreValid) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"Form1.frm", true},
        {"My Project", true},
        {"$", true},
        {"a.b.c", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a\\b", false},
        {"a/b", false},
        {"C:x", false},
        {"a*", false},
        {"a?", false},
        {"\"a\"", false},
        {"a<b", false},
        {"a|b", false},
        {" lead", false},
        {"trail ", false},
        {"dot.", false},
        {"tab\tx", false},
        {std::string(256, 'a'), false},
        {std::string(255, 'a'), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Store::IsValidName(c.name), c.valid) << c.name;
}

using StoreRules = TestDatabase;

TEST_F(StoreRules, NamesAreUniqueWithoutRegardToCase) {
    Store store(root / "vss" / "srcsafe.db");
    const UserRecord admin = *store.FindUser("admin");
    const Id app = store.Find("$/App")->id;
    // "FORM1.FRM" collides with the fixture's Form1.frm and "lib" with its Lib project, so names
    // in a project are compared without regard to case.
    EXPECT_VB_ERROR(err::ItemExists, store.AddFile(app, "FORM1.FRM", "x", admin, ""));
    EXPECT_VB_ERROR(err::ItemExists, store.AddProject(app, "lib", admin, ""));
    // A name that IsValidName refuses gives InvalidSpec. A file's id as the parent gives
    // WrongItemType, because only projects hold children.
    EXPECT_VB_ERROR(err::InvalidSpec, store.AddFile(app, "..", "x", admin, ""));
    EXPECT_VB_ERROR(err::WrongItemType,
                    store.AddFile(store.Find("$/App/Form1.frm")->id, "x", "x", admin, ""));
    EXPECT_VB_ERROR(err::UserExists, store.AddUser("ANNA", "x"));
    EXPECT_VB_ERROR(err::InvalidSpec, store.AddUser("a\\b", "x"));
    // The refused "ANNA" added nothing. Names come back spelled as they were added: "Admin" from
    // Store::Create, and "Anna" and "Ben" from the fixture.
    EXPECT_EQ(store.UserNames(), (std::vector<std::string>{"Admin", "Anna", "Ben"}));
}

TEST_F(StoreRules, APasswordChangeTakesEffectAtOnce) {
    Store store(root / "vss" / "srcsafe.db");
    store.SetPassword("Anna", "new-pw");
    // The old password fails at once on the same Store, with no reopen. The lookup by "anna" shows
    // that user names ignore case while passwords do not.
    EXPECT_FALSE(store.Authenticate("Anna", "anna-pw"));
    EXPECT_TRUE(store.Authenticate("anna", "new-pw"));
    EXPECT_VB_ERROR(err::InvalidUser, store.SetPassword("Nobody", "x"));
}

TEST_F(StoreRules, AHashStoredByEarlierVersionsStillVerifies) {
    // Salt, iterations and hash as the program's own SHA-256 code stored them for "Old password!".
    const std::string salt = "0123456789abcdef";
    const unsigned char hash[] = {0x04, 0xa8, 0x4f, 0xbd, 0x71, 0x41, 0x9d, 0x1a, 0xb7, 0xd9, 0x07,
                                  0x1b, 0x06, 0x33, 0x2c, 0x4e, 0x81, 0x7a, 0x5e, 0x13, 0x24, 0x52,
                                  0x93, 0xe8, 0xbb, 0xec, 0x1b, 0x2e, 0x16, 0x7e, 0xbb, 0xc3};
    Store store(root / "vss" / "srcsafe.db");
    // The row is written straight through SQL rather than through AddUser, so Authenticate must
    // derive the key from the stored salt, hash and iteration count of 1000.
    sql::Statement st(store.Db(),
                      "INSERT INTO users(name, salt, hash, iterations) VALUES('Olga', ?, ?, 1000)");
    st.BindBlob(1, salt).BindBlob(2, hash, sizeof hash).Run();
    EXPECT_TRUE(store.Authenticate("Olga", "Old password!"));
    // Only the case of the first letter differs from the stored password, and the check fails, so
    // passwords are compared case-sensitively.
    EXPECT_FALSE(store.Authenticate("Olga", "old password!"));
}

TEST_F(StoreRules, CreationRefusesToOverwriteOrToHashCheaply) {
    // Create refuses an existing file and also an iteration count of 10. The check on new.db below
    // shows that the refused call leaves no file behind.
    EXPECT_VB_ERROR(err::Database, Store::Create(root / "vss" / "srcsafe.db", {.adminPassword = "x"}));
    EXPECT_VB_ERROR(err::Database,
                    Store::Create(root / "new.db", {.adminPassword = "x", .kdfIterations = 10}));
    EXPECT_FALSE(std::filesystem::exists(root / "new.db"));
    // The database of the fixture is untouched and still opens.
    EXPECT_TRUE(Store(root / "vss" / "srcsafe.db").Authenticate("Admin", "admin"));
}

TEST_F(StoreRules, ADatabaseOfAnotherSchemaIsNotOpened) {
    {
        // The inner block closes the raw connection before Store opens the same file.
        sql::Connection raw(root / "vss" / "srcsafe.db", sql::Connection::Mode::ReadWrite);
        raw.Execute("UPDATE meta SET value = '99' WHERE key = 'schema'");
    }
    // The schema value kept in meta must match what Store expects, and '99' does not.
    EXPECT_VB_ERROR(err::Database, Store store(root / "vss" / "srcsafe.db"));
    VSSDatabase db;
    // Through VSSDatabase the same failure surfaces as InvalidIni, because OpenStore re-raises any
    // vb::Error from Store's constructor under that number.
    EXPECT_VB_ERROR(err::InvalidIni, db.Open(Win(ini), "Anna", "anna-pw"));
}

} // namespace
} // namespace sourcesafe::test
