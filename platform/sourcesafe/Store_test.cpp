#include "platform/sourcesafe/Store.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/TestDatabase.h"

namespace sourcesafe::test {
namespace {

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
    EXPECT_EQ(ErrorOf([&] { store.AddFile(app, "FORM1.FRM", "x", admin, ""); }), err::ItemExists);
    EXPECT_EQ(ErrorOf([&] { store.AddProject(app, "lib", admin, ""); }), err::ItemExists);
    EXPECT_EQ(ErrorOf([&] { store.AddFile(app, "..", "x", admin, ""); }), err::InvalidSpec);
    EXPECT_EQ(ErrorOf([&] { store.AddFile(store.Find("$/App/Form1.frm")->id, "x", "x", admin, ""); }),
              err::WrongItemType);
    EXPECT_EQ(ErrorOf([&] { store.AddUser("ANNA", "x"); }), err::UserExists);
    EXPECT_EQ(ErrorOf([&] { store.AddUser("a\\b", "x"); }), err::InvalidSpec);
    EXPECT_EQ(store.UserNames(), (std::vector<std::string>{"Admin", "Anna", "Ben"}));
}

TEST_F(StoreRules, APasswordChangeTakesEffectAtOnce) {
    Store store(root / "vss" / "srcsafe.db");
    store.SetPassword("Anna", "new-pw");
    EXPECT_FALSE(store.Authenticate("Anna", "anna-pw"));
    EXPECT_TRUE(store.Authenticate("anna", "new-pw"));
    EXPECT_EQ(ErrorOf([&] { store.SetPassword("Nobody", "x"); }), err::InvalidUser);
}

TEST_F(StoreRules, CreationRefusesToOverwriteOrToHashCheaply) {
    EXPECT_EQ(ErrorOf([&] { Store::Create(root / "vss" / "srcsafe.db", {.adminPassword = "x"}); }),
              err::Database);
    EXPECT_EQ(ErrorOf([&] { Store::Create(root / "new.db", {.adminPassword = "x", .kdfIterations = 10}); }),
              err::Database);
    EXPECT_FALSE(std::filesystem::exists(root / "new.db"));
    // The database of the fixture is untouched and still opens.
    EXPECT_TRUE(Store(root / "vss" / "srcsafe.db").Authenticate("Admin", "admin"));
}

TEST_F(StoreRules, ADatabaseOfAnotherSchemaIsNotOpened) {
    {
        sql::Connection raw(root / "vss" / "srcsafe.db", false);
        raw.Execute("UPDATE meta SET value = '99' WHERE key = 'schema'");
    }
    EXPECT_EQ(ErrorOf([&] { Store store(root / "vss" / "srcsafe.db"); }), err::Database);
    VSSDatabase db;
    EXPECT_EQ(ErrorOf([&] { db.Open(Win(ini), "Anna", "anna-pw"); }), err::InvalidIni);
}

} // namespace
} // namespace sourcesafe::test
