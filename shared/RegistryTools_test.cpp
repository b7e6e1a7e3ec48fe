/*
 * Runs RegistryTools against a test machine's registry: root-name parsing, reads with their
 * defaults, writes by type name, the little-endian NUMBER encoding and its overflow reports, and
 * the texts a write or the hive answers when the registry refuses. Each fixture test sets the
 * application title to "Pilvex", which the expected report texts contain, and restores it
 * afterwards. Values are seeded and inspected directly through win::Registry, so the functions are
 * checked against stored bytes and types, not only against each other. Expected reports are
 * scripted on ui::TestUser together with the answer each should get.
 */
#include "shared/RegistryTools.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/TestUser.h"
#include "platform/vb/App.h"
#include "platform/win/TestMachine.h"

namespace {

using namespace RegistryTools;
using win::HKEY_CURRENT_USER;
using win::Registry::GetValue;

// The same key twice: Key is the path text the functions take, Sub the subkey under
// HKEY_CURRENT_USER that the direct win::Registry calls take.
constexpr const char* Key = "HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex\\Options";
constexpr const char* Sub = "Software\\Tamsik\\Pilvex\\Options";

class RegistryToolsTest : public win::MachineTest {
protected:
    // "Pilvex" appears in the expected report titles and texts; TearDown restores the title that
    // was in force before.
    void SetUp() override {
        m_title = vb::App().Title();
        vb::App().SetTitle("Pilvex");
    }
    void TearDown() override { vb::App().SetTitle(m_title); }

private:
    std::string m_title;
};

// Root names match in any letter case, but only in full and only before a backslash: "HKCU" and a
// bare "HKEY_CURRENT_USER" both answer 0.
TEST_F(RegistryToolsTest, RootNamesSelectRootKeys) {
    struct Case {
        const char* path;
        win::HKEY root;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software", win::HKEY_LOCAL_MACHINE},
        {"hkey_current_user\\Software", win::HKEY_CURRENT_USER},
        {"HKEY_USERS\\.DEFAULT", win::HKEY_USERS},
        {"HKEY_CLASSES_ROOT\\CLSID", win::HKEY_CLASSES_ROOT},
        {"HKEY_PERFORMANCE_DATA\\x", win::HKEY_PERFORMANCE_DATA},
        {"HKCU\\Software", 0},
        {"Software\\Tamsik", 0},
        {"HKEY_CURRENT_USER", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnlHKEYValue(c.path), c.root) << c.path;
}

TEST_F(RegistryToolsTest, ReadsAnswerTextsAndDefaults) {
    // Seeds a blank, a padded and an empty text, the key's default value, and texts of 254, 255
    // and 1000 characters, around the 255-byte first buffer.
    win::Registry::SetString(HKEY_CURRENT_USER, Sub, "Blank", "   ");
    win::Registry::SetString(HKEY_CURRENT_USER, Sub, "Padded", "  x  ");
    win::Registry::SetString(HKEY_CURRENT_USER, Sub, "Flag", "True");
    win::Registry::SetString(HKEY_CURRENT_USER, Sub, "Empty", "");
    win::Registry::SetString(HKEY_CURRENT_USER, Sub, "", "the default");
    win::Registry::SetString(HKEY_CURRENT_USER, Sub, "254", std::string(254, 'a'));
    win::Registry::SetString(HKEY_CURRENT_USER, Sub, "255", std::string(255, 'b'));
    win::Registry::SetString(HKEY_CURRENT_USER, Sub, "Long", std::string(1000, 'c'));
    struct Case {
        const char* path;
        const char* name;
        const char* type;
        std::string expected;
    } cases[] = {
        {Key, "Missing", "BOOL", "False"},
        {Key, "Missing", "", ""},
        {Key, "Missing", "NUMBER", ""},
        {Key, "Blank", "", ""},
        {Key, "Blank", "bool", "False"},
        {Key, "Empty", "BOOL", "False"},
        {Key, "Padded", "", "  x  "},
        {Key, "Flag", "BOOL", "True"},
        {Key, "Flag", "string", "True"},
        {Key, "Flag", "LONG", ""},
        {Key, "", "", "the default"},
        {Key, "254", "", std::string(254, 'a')},
        {Key, "255", "", std::string(255, 'b')}, // whole, not missing: reads of any length work
        {Key, "Long", "", std::string(1000, 'c')},
        {"hkey_current_user\\software\\tamsik\\pilvex\\options", "Flag", "", "True"},
        {"HKCU\\Software\\Tamsik\\Pilvex\\Options", "Flag", "", ""},
        {"HKCU\\Software\\Tamsik\\Pilvex\\Options", "Flag", "BOOL", "False"},
        {"Software\\Tamsik\\Pilvex\\Options", "Flag", "", ""},
        {"HKEY_CURRENT_USER\\Software\\Nowhere", "Flag", "BOOL", "False"},
    };
    // A blank value answers the default while a padded one comes back untrimmed; "LONG" is an
    // unknown type and answers ""; an unknown root or a missing key answers the default, "False"
    // for BOOL.
    for (const auto& c : cases)
        EXPECT_EQ(fnsGetRegistryValue(c.path, c.name, c.type), c.expected)
            << c.path << " / " << c.name << " / " << c.type;
}

TEST_F(RegistryToolsTest, WritesByTypeName) {
    // "BOOL" and "LONG" store nothing; the binary text holds a zero byte, so it is built with an
    // explicit length of 3.
    subSetRegistryValue(Key, "Text", "Hello");
    subSetRegistryValue(Key, "Empty", "");
    subSetRegistryValue(Key, "", "default value");
    subSetRegistryValue(Key, "Bool", "True", "BOOL");
    subSetRegistryValue(Key, "Long", "12", "LONG");
    subSetRegistryValue(Key, "Bin", std::string("\x00\xFFz", 3), "binary");

    EXPECT_EQ(fnsGetRegistryValue(Key, "Text"), "Hello");
    // An empty text is still stored, as an empty REG_SZ, and reads back as "".
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, Sub, "Empty")->type, win::REG_SZ);
    EXPECT_EQ(fnsGetRegistryValue(Key, "Empty"), "");
    EXPECT_EQ(fnsGetRegistryValue(Key, ""), "default value");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, Sub, "Bool"), std::nullopt);
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, Sub, "Long"), std::nullopt);
    // Each character becomes one byte, the zero byte included.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, Sub, "Bin")->data, (std::vector<win::BYTE>{0, 0xFF, 'z'}));
    EXPECT_EQ(fnsGetRegistryValue(Key, "Bin", "BINARY"), std::string("\x00\xFFz", 3));

    // "BOOL" stores nothing, but the key is created.
    subSetRegistryValue("HKEY_CURRENT_USER\\Software\\OnlyKey", "x", "True", "BOOL");
    EXPECT_TRUE(KeyExists("HKEY_CURRENT_USER\\Software\\OnlyKey"));
    EXPECT_TRUE(win::Registry::Values(HKEY_CURRENT_USER, "Software\\OnlyKey").empty());

    // Paths that name no key write nothing anywhere.
    subSetRegistryValue("HKCU\\Software\\Tamsik", "x", "1");
    subSetRegistryValue("Software\\Tamsik", "x", "1");
    // Only "Software", made by the earlier writes, lies under HKEY_CURRENT_USER: the two rejected
    // paths created nothing.
    EXPECT_TRUE(win::Registry::SubKeys(HKEY_CURRENT_USER, "").size() == 1); // Software only
    EXPECT_FALSE(KeyExists("HKCU\\Software"));
}

// Reads stay silent, but a write answers why the registry refused it, and the registry says why it
// cannot be read at all: both name the hive's file.
TEST_F(RegistryToolsTest, AWriteAndTheHiveSayWhyTheRegistryRefusesThem) {
    // The hive's file path, which every refusal text names.
    const std::string hive = win::Registry::HivePath().string();
    EXPECT_EQ(subSetRegistryValue(Key, "Text", "Hello"), "");
    // A path with an unknown root stores nothing and answers "", not a refusal.
    EXPECT_EQ(subSetRegistryValue("HKCU\\Software\\Tamsik", "x", "1"), "")
        << "names no key: nothing to store";
    EXPECT_EQ(UnreadableRegistry(), "");

    // With the Options key read-only, writes to it and to a new key below it are refused with the
    // access-denied text, while reads and the whole-registry probe still succeed.
    win::Registry::SetReadOnly(HKEY_CURRENT_USER, Sub, true);
    const std::string denied = "registry hive " + hive + ": access denied (the key is read-only)";
    EXPECT_EQ(subSetRegistryValue(Key, "Text", "Changed"), denied);
    EXPECT_EQ(subSetRegistryValue(Key + std::string("\\New"), "Text", "x"), denied) << "a key made below it";
    // The read still gives "Hello", since the refused write changed nothing.
    EXPECT_EQ(fnsGetRegistryValue(Key, "Text"), "Hello");
    EXPECT_EQ(UnreadableRegistry(), "") << "a read-only key is read";

    // Closes the hive and replaces its file with bytes that are not a registry database, so the
    // next open fails and Failure answers the hive's own message.
    win::Registry::CloseHive();
    std::filesystem::remove(hive);
    std::ofstream(hive, std::ios::binary) << "not a database, somebody's data" << std::string(5000, 'x');
    for (const auto& why : {subSetRegistryValue(Key, "Text", "x"), UnreadableRegistry()}) {
        // rfind from position 0 is a prefix check: both answers must begin with the hive's file
        // name.
        EXPECT_EQ(why.rfind("registry hive " + hive + ": ", 0), 0u) << why;
        EXPECT_NE(why.find("not a database"), std::string::npos) << why;
    }
    EXPECT_EQ(fnsGetRegistryValue(Key, "Text"), "") << "a read still answers its default";
}

TEST(RegistryToolsMessage, TheUnstoredValuesAreGroupedByWhy) {
    // Two values share one reason and are joined on one line in first-seen order; the empty name
    // shows as "(default)", and lines are separated by CR LF.
    EXPECT_EQ(UnstoredMessage({{"A", "registry hive f: database is locked"},
                               {"", "registry hive f: access denied (the key is read-only)"},
                               {"B", "registry hive f: database is locked"}}),
              "These settings could not be stored, and stay as they were in the registry:\r\n"
              "A, B (registry hive f: database is locked)\r\n"
              "(default) (registry hive f: access denied (the key is read-only))");
}

TEST_F(RegistryToolsTest, NumbersAreLittleEndianDwords) {
    struct Case {
        const char* text;
        std::vector<win::BYTE> bytes; // empty: nothing stored, after the error report
        const char* readBack;
    } cases[] = {
        {"258", {2, 1, 0, 0}, " 258"},
        {"0", {0, 0, 0, 0}, " 0"},
        {"", {0, 0, 0, 0}, " 0"},
        {"abc", {0, 0, 0, 0}, " 0"},
        {"12abc", {12, 0, 0, 0}, " 12"},
        {"2.5", {2, 0, 0, 0}, " 2"},
        {"3.5", {4, 0, 0, 0}, " 4"},
        {"2147483647", {0xFF, 0xFF, 0xFF, 0x7F}, " 2147483647"},
        {"-1", {}, ""},
        {"2147483648", {}, ""},
        {"1e12", {}, ""},
    };
    // 258 = 1 * 256 + 2 gives {2, 1, 0, 0}; a text without a leading number stores 0; halves round
    // to even; -1, 2^31 and 1e12 overflow at step 3, the report is answered Abort, nothing is
    // stored and the read answers "".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ui::TestUser user;
        // A report is scripted only for the overflowing cases; the others expect none.
        if (c.bytes.empty())
            user.ExpectMessage(
                    "Error 6: \r\nOverflow\r\nOccurred at line 3in Pilvex: RegistryTools.subSetRegistryValue")
                .Answer(ui::vbAbort);
        // Deleting the value first keeps a previous case's bytes from passing for a store.
        win::Registry::DeleteValue(HKEY_CURRENT_USER, Sub, "N");
        subSetRegistryValue(Key, "N", c.text, "NUMBER");
        auto stored = GetValue(HKEY_CURRENT_USER, Sub, "N");
        if (c.bytes.empty()) {
            EXPECT_EQ(stored, std::nullopt) << c.text;
        } else {
            ASSERT_TRUE(stored) << c.text;
            EXPECT_EQ(stored->type, win::REG_DWORD);
            EXPECT_EQ(stored->data, c.bytes) << c.text;
        }
        // The type is given in lower case; a missing value read as NUMBER answers "".
        EXPECT_EQ(fnsGetRegistryValue(Key, "N", "number"), c.readBack) << c.text;
    }
}

TEST_F(RegistryToolsTest, NumberOverflowsGoToTheErrorReport) {
    // {0, 0, 0, 0x80} is 2^31, one past the largest Long, so its read overflows; {1, 1} has only
    // two bytes, showing that a NUMBER read need not be four bytes long.
    win::Registry::SetValue(HKEY_CURRENT_USER, Sub, "Big", win::REG_BINARY, {0, 0, 0, 0x80});
    win::Registry::SetValue(HKEY_CURRENT_USER, Sub, "Short", win::REG_BINARY, {1, 1});
    ui::TestUser user;
    const char* readReport =
        "Error 6: \r\nOverflow\r\nOccurred at line 5in Pilvex: RegistryTools.fnsGetRegistryValue";
    // Retry runs the read again (and fails again); Ignore goes on: the answer is the default.
    user.ExpectMessage(readReport).WithStyle(ui::vbAbortRetryIgnore + ui::vbExclamation).Answer(ui::vbRetry);
    user.ExpectMessage(readReport).Answer(ui::vbIgnore);
    // Retry reruns step 5, which fails again and shows a second report; Ignore then leaves the
    // default "".
    EXPECT_EQ(fnsGetRegistryValue(Key, "Big", "NUMBER"), "");
    EXPECT_EQ(fnsGetRegistryValue(Key, "Short", "NUMBER"), " 257");

    user.ExpectMessage("Occurred at line 3in Pilvex: RegistryTools.subSetRegistryValue").Answer(ui::vbIgnore);
    // A negative number overflows at step 3 of the write; Ignore skips the store, so no value
    // appears.
    subSetRegistryValue(Key, "Neg", "-5", "NUMBER");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, Sub, "Neg"), std::nullopt);
    EXPECT_TRUE(user.Done());
}

TEST_F(RegistryToolsTest, ReadOnlyKeysReadButDoNotWrite) {
    // Makes HKEY_LOCAL_MACHINE\Software read-only after seeding a value below it; reads and
    // KeyExists succeed through read access, while the changed value and the new subkey are both
    // refused without any report.
    win::Registry::SetString(win::HKEY_LOCAL_MACHINE, "Software\\Tamsik", "Path", "C:\\Tamsik");
    win::Registry::SetReadOnly(win::HKEY_LOCAL_MACHINE, "Software", true);
    const char* key = "HKEY_LOCAL_MACHINE\\Software\\Tamsik";
    EXPECT_EQ(fnsGetRegistryValue(key, "Path"), "C:\\Tamsik");
    EXPECT_TRUE(KeyExists(key));
    subSetRegistryValue(key, "Path", "changed");
    subSetRegistryValue("HKEY_LOCAL_MACHINE\\Software\\Tamsik\\New", "x", "1");
    EXPECT_EQ(fnsGetRegistryValue(key, "Path"), "C:\\Tamsik");
    EXPECT_FALSE(KeyExists("HKEY_LOCAL_MACHINE\\Software\\Tamsik\\New"));
}

TEST_F(RegistryToolsTest, KeyExistsNeedsAKnownRootAndAnExistingKey) {
    // Creates the Options key and its parents under HKEY_CURRENT_USER only.
    subSetRegistryValue(Key, "x", "1");
    struct Case {
        const char* path;
        bool exists;
    } cases[] = {
        {Key, true},
        {"HKEY_CURRENT_USER\\SOFTWARE\\tamsik", true},
        {"HKEY_CURRENT_USER\\Software\\Missing", false},
        {"HKEY_LOCAL_MACHINE\\Software\\Tamsik", false},
        {"HKCU\\Software\\Tamsik", false},
        {"Software\\Tamsik", false},
    };
    // Subkey names match in any case; the same path under HKEY_LOCAL_MACHINE was not created in
    // this test, and unknown roots answer false.
    for (const auto& c : cases)
        EXPECT_EQ(KeyExists(c.path), c.exists) << c.path;
}

} // namespace
