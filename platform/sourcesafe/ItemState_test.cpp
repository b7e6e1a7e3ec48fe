// The state of a working file as the development environment's provider reads it: checked in, out
// to the machine's user or to another, not controlled; the database named by the binding, or the
// default one.
#include "platform/sourcesafe/ItemState.h"

#include "platform/sourcesafe/TestDatabase.h"

namespace sourcesafe::test {
namespace {

// Writes the two check-outs straight into the store, one file for each user, before any test runs.
class ItemStateTest : public TestDatabase {
protected:
    ItemStateTest() {
        Store store(root / "vss" / "srcsafe.db");
        store.SetCheckout(store.Find("$/App/Form1.frm")->id, *store.FindUser("Anna"), "Z:\\a\\Form1.frm", "");
        store.SetCheckout(store.Find("$/App/Lib/Util.bas")->id, *store.FindUser("Ben"), "Z:\\b\\Util.bas",
                          "");
    }
    // MachineUserName reads this variable only while the test switch is on. The lowercase value
    // checks that user names match without regard to case.
    ScopedEnv user{"TAMSIK_USER", "anna"}; // names compare without regard to case
};

TEST_F(ItemStateTest, CheckedInOutToMeOutToAnotherOrNotControlled) {
    struct Case {
        const char* spec;
        ItemState state;
    };
    // The mixed-case spec shows that specs match without regard to case. A project spec and a
    // malformed spec both count as not controlled.
    const Case cases[] = {
        {"$/App/Module1.bas", ItemState::CheckedIn},
        {"$/App/Form1.frm", ItemState::CheckedOutToMe},
        {"$/App/Lib/Util.bas", ItemState::CheckedOutToOther},
        {"$/app/lib/util.BAS", ItemState::CheckedOutToOther},
        {"$/App/Missing.bas", ItemState::NotControlled},
        {"$/App/Lib", ItemState::NotControlled}, // a project, not a file
        {"no spec", ItemState::NotControlled},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemStateOf(Win(root / "vss"), c.spec), c.state) << c.spec;
}

TEST_F(ItemStateTest, TheBindingsDatabaseElseTheDefaultOne) {
    const std::string other = Win(root / "other");
    std::filesystem::create_directories(root / "other");
    struct Case {
        const char* what;
        std::string auxPath;
        std::optional<std::string> ssdir;
        ItemState state;
    };
    // SSDIR names the default database in these cases. An aux path that names no ini file falls
    // back to it. With no SSDIR there is no default, so nothing is controlled. A UNC path cannot
    // be mapped to a native path, so it is treated like an empty one.
    const Case cases[] = {
        {"the ini file itself", Win(ini), std::nullopt, ItemState::CheckedIn},
        {"a native folder", (root / "vss").string(), std::nullopt, ItemState::CheckedIn},
        {"no aux path: the default database", "", (root / "vss").string(), ItemState::CheckedIn},
        {"a folder without ini: the default database", other, (root / "vss").string(), ItemState::CheckedIn},
        {"no database at all", other, std::nullopt, ItemState::NotControlled},
        {"an aux path of another machine", "\\\\server\\vss", std::nullopt, ItemState::NotControlled},
    };
    for (const auto& c : cases) {
        ScopedEnv ssdir("SSDIR", c.ssdir);
        EXPECT_EQ(ItemStateOf(c.auxPath, "$/App/Module1.bas"), c.state) << c.what;
    }
}

// The store fails to open a file that is not a database; ItemStateOf catches the failure and
// reports NotControlled.
TEST_F(ItemStateTest, ADamagedDatabaseControlsNothing) {
    WriteNative(root / "vss" / "srcsafe.db", "not a database");
    EXPECT_EQ(ItemStateOf(Win(root / "vss"), "$/App/Module1.bas"), ItemState::NotControlled);
}

} // namespace
} // namespace sourcesafe::test
