/*
 * Exercises the registry end to end through its Win32-style handle functions, the win::Registry
 * C++ API, .reg import and export, and the command-line tool started as a child process. Each
 * RegistryTest case runs on the MachineTest fixture, whose machine folder (machine.Path()) holds
 * the hive that HivePath names. The small helpers Create, SetText and Slurp wrap the raw calls and
 * read files back as bytes. Cases that hand the hive to the tool or to a forked child first call
 * Registry::CloseHive so that no open connection is inherited; the next registry call in this
 * process opens the hive again. Case tables carry a name per row that is streamed into each
 * EXPECT, so a failing row identifies itself.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/vb/TestError.h"
#include "platform/win/Files.h"
#include "platform/win/Hive.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/TestMachine.h"

namespace win {
namespace {

using RegistryTest = MachineTest;

// Opens or creates path below root with an empty class and the given rights. EXPECT_EQ records a
// failure without leaving the function, so a failed create returns key as it was initialized, 0.
// disposition is passed straight through and may stay null.
HKEY Create(HKEY root, const char* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY key{};
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, "", REG_OPTION_NON_VOLATILE, sam, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
}

// Passes the text's bytes without a terminating zero; RegSetValueEx adds the one zero itself, so
// "abc" is stored as 4 bytes, which QueryFollowsTheBufferSizeRules relies on.
LONG SetText(HKEY key, const char* name, std::string_view text) {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                         static_cast<DWORD>(text.size()));
}

// Reads the whole file in binary mode, so CR LF pairs and zero bytes come back unchanged; a file
// that cannot be opened gives an empty string.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates a three-level path, then creates it again with every name in another case and one
// trailing backslash: the second disposition proves the same key was found, and SubKeys shows the
// stored spelling "Pilvex", not "PILVEX".
TEST_F(RegistryTest, KeyNamesMatchWithoutCaseAndKeepTheirCase) {
    DWORD disposition = 0;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Tamsik\\Pilvex", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    key = Create(HKEY_CURRENT_USER, "SOFTWARE\\tamsik\\PILVEX\\", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    EXPECT_EQ(Registry::SubKeys(HKEY_CURRENT_USER, "software\\TAMSIK"), std::vector<std::string>{"Pilvex"});
    EXPECT_TRUE(Registry::KeyExists(HKEY_CURRENT_USER, "software\\tamsik\\pilvex"));
    // Roots are separate trees.
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Tamsik"));
}

TEST_F(RegistryTest, OpenAnswersWin32Codes) {
    Registry::CreateKey(HKEY_CURRENT_USER, "Software\\A");
    // Each row carries its own name, streamed into the EXPECT message, so a failure says which
    // path broke.
    struct Case {
        const char* name;
        HKEY base;
        const char* path;
        LONG expected;
    } cases[] = {
        {"existing key", HKEY_CURRENT_USER, "Software\\A", ERROR_SUCCESS},
        {"empty path opens the base again", HKEY_CURRENT_USER, "", ERROR_SUCCESS},
        {"missing key", HKEY_CURRENT_USER, "Software\\B", ERROR_FILE_NOT_FOUND},
        {"leading backslash", HKEY_CURRENT_USER, "\\Software\\A", ERROR_BAD_PATHNAME},
        {"empty name inside", HKEY_CURRENT_USER, "Software\\\\A", ERROR_BAD_PATHNAME},
        {"not a handle", 0x1234, "Software", ERROR_INVALID_HANDLE},
    };
    for (const auto& c : cases) {
        // Only rows expected to succeed hand out a handle that must be released; failed rows leave
        // nothing to close.
        HKEY key = 0xDEAD;
        EXPECT_EQ(RegOpenKeyEx(c.base, c.path, 0, KEY_READ, &key), c.expected) << c.name;
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS) << c.name;
        }
    }
    // A number that was never handed out as a handle is refused by RegCloseKey with the same code
    // RegOpenKeyEx gave for it.
    EXPECT_EQ(RegCloseKey(0x1234), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, QueryFollowsTheBufferSizeRules) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Q");
    ASSERT_EQ(SetText(key, "Name", "abc"), ERROR_SUCCESS);

    // A null data pointer asks only for size and type, and the name is looked up in a different
    // case from the one it was written with.
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4u) << "the size counts the terminating zero";

    // With "abc" stored as 4 bytes: a 3- or 0-byte buffer answers ERROR_MORE_DATA with cb set to
    // 4, while 4 or 100 bytes succeed and cb still reports 4, the value's size, not the buffer's.
    struct Case {
        DWORD buffer;
        LONG expected;
        DWORD sizeAfter;
    } cases[] = {
        {3, ERROR_MORE_DATA, 4}, {4, ERROR_SUCCESS, 4}, {100, ERROR_SUCCESS, 4}, {0, ERROR_MORE_DATA, 4}};
    for (const auto& c : cases) {
        BYTE data[100];
        // Filling the buffer with 'x' means EXPECT_STREQ can pass only if the query itself copied
        // the terminating zero into place.
        std::memset(data, 'x', sizeof data);
        DWORD cb = c.buffer;
        EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, nullptr, data, &cb), c.expected) << c.buffer;
        EXPECT_EQ(cb, c.sizeAfter) << c.buffer;
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_STREQ(reinterpret_cast<char*>(data), "abc") << c.buffer;
        }
    }
    // A missing value answers ERROR_FILE_NOT_FOUND, the same code a missing key gives on open.
    EXPECT_EQ(RegQueryValueEx(key, "Other", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, StringsEndWithExactlyOneZero) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Z");
    const BYTE withZero[] = {'h', 'i', 0};
    // The rows trace the one-zero rule: 2 bytes "hi" are stored as 3, 3 bytes that already end in
    // a zero stay 3, and 0 bytes become the lone zero, 1.
    struct Case {
        const char* name;
        const BYTE* data;
        DWORD size;
        DWORD stored;
    } cases[] = {{"without zero", withZero, 2, 3}, {"with zero", withZero, 3, 3}, {"empty", withZero, 0, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(RegSetValueEx(key, c.name, 0, REG_SZ, c.data, c.size), ERROR_SUCCESS) << c.name;
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueEx(key, c.name, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(size, c.stored) << c.name;
    }
    // Binary data is kept exactly.
    ASSERT_EQ(RegSetValueEx(key, "bin", 0, REG_BINARY, withZero, 2), ERROR_SUCCESS);
    // REG_BINARY gets no zero appended: 2 bytes in, the same 2 out; the name "BIN" also checks
    // case-blind lookup through the C++ API.
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, "Software\\Z", "BIN")->data,
              (std::vector<BYTE>{'h', 'i'}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, DefaultValueIsTheEmptyName) {
    Registry::SetString(HKEY_CLASSES_ROOT, "Pilvex.Connect\\CLSID", "", "{9AFC0871}");
    EXPECT_EQ(Registry::GetString(HKEY_CLASSES_ROOT, "pilvex.connect\\clsid", ""), "{9AFC0871}");
    // A named value under the same key is still missing: the default value answers only for the
    // empty name.
    EXPECT_EQ(Registry::GetString(HKEY_CLASSES_ROOT, "pilvex.connect\\clsid", "x"), std::nullopt);
    // The default value appears in Values under the empty name; it is the first value because it
    // was the only one set.
    EXPECT_EQ(Registry::Values(HKEY_CLASSES_ROOT, "Pilvex.Connect\\CLSID").front().name, "");
}

TEST_F(RegistryTest, HandleRightsAndReadOnlyKeysRefuseWrites) {
    Registry::SetString(HKEY_LOCAL_MACHINE, "Software\\Locked\\Inner", "v", "1");
    // The mark on Software\Locked also covers Inner below it, which the rows rely on.
    Registry::SetReadOnly(HKEY_LOCAL_MACHINE, "Software\\Locked", true);

    // Reads succeed inside the marked subtree, any write right fails there, and full access
    // elsewhere under Software is unaffected.
    struct Case {
        const char* name;
        const char* path;
        REGSAM sam;
        LONG expected;
    } opens[] = {
        {"read a read-only key", "Software\\Locked", KEY_READ, ERROR_SUCCESS},
        {"full access to a read-only key", "Software\\Locked", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
        {"write access below it", "Software\\Locked\\Inner", KEY_SET_VALUE, ERROR_ACCESS_DENIED},
        {"query access below it", "Software\\Locked\\Inner", KEY_QUERY_VALUE, ERROR_SUCCESS},
        {"full access elsewhere", "Software", KEY_ALL_ACCESS, ERROR_SUCCESS},
    };
    for (const auto& c : opens) {
        HKEY key{};
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, c.path, 0, c.sam, &key), c.expected) << c.name;
        if (c.expected == ERROR_SUCCESS)
            RegCloseKey(key);
    }

    HKEY created{};
    // Creating below the marked key fails, and the KeyExists check after it shows no part of the
    // new key was left behind.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Locked\\New", 0, "", 0, KEY_ALL_ACCESS, nullptr,
                             &created, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Locked\\New"));
    // The C++ API reports the same refusal as RegistryError instead of a code.
    EXPECT_THROW(Registry::SetString(HKEY_LOCAL_MACHINE, "Software\\Locked", "v", "2"), RegistryError);

    // A handle opened for reading cannot write, even where the key is writable.
    HKEY reader{};
    // Software itself is writable, yet a KEY_READ handle lacks KEY_SET_VALUE, so both a set and a
    // delete through it are refused: rights are checked per handle as well as per key.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &reader), ERROR_SUCCESS);
    EXPECT_EQ(SetText(reader, "v", "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(reader, "v"), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);

    // Clearing the mark allows writes again straight away, shown by reading "2" back.
    Registry::SetReadOnly(HKEY_LOCAL_MACHINE, "Software\\Locked", false);
    Registry::SetString(HKEY_LOCAL_MACHINE, "Software\\Locked", "v", "2");
    EXPECT_EQ(Registry::GetString(HKEY_LOCAL_MACHINE, "Software\\Locked", "v"), "2");
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
    Registry::SetString(HKEY_CURRENT_USER, "Software\\D\\Child", "v", "1");
    HKEY child{};
    // The open handle to Child is kept across Child's deletion to show what a handle that outlives
    // its key answers.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\D\\Child", 0, KEY_ALL_ACCESS, &child),
              ERROR_SUCCESS);

    // RegDeleteKey refuses a key that still has subkeys; whole subtrees go through DeleteTree
    // further down.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\D"), ERROR_ACCESS_DENIED) << "a key with subkeys";
    EXPECT_EQ(RegDeleteValue(child, "missing"), ERROR_FILE_NOT_FOUND);
    // "V" matches the value written as "v", since value names compare without case.
    EXPECT_EQ(RegDeleteValue(child, "V"), ERROR_SUCCESS);
    // The key is deleted through a differently cased path while the child handle is still open.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\D\\CHILD"), ERROR_SUCCESS);
    EXPECT_EQ(SetText(child, "v", "1"), ERROR_KEY_DELETED) << "a handle outliving its key";
    // Closing a handle to a deleted key still succeeds, so cleanup code needs no special case for
    // it.
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    // A second delete of the same key finds nothing and answers ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\D\\Child"), ERROR_FILE_NOT_FOUND);

    Registry::SetString(HKEY_CURRENT_USER, "Software\\T\\A\\B", "v", "1");
    // The mark sits two levels below Software\T, so DeleteTree must find it anywhere in the
    // subtree before it deletes anything.
    Registry::SetReadOnly(HKEY_CURRENT_USER, "Software\\T\\A\\B", true);
    EXPECT_THROW(Registry::DeleteTree(HKEY_CURRENT_USER, "Software\\T"), RegistryError)
        << "a read-only key below";
    // The refused DeleteTree removed nothing: B, and therefore T and A above it, still exist.
    EXPECT_TRUE(Registry::KeyExists(HKEY_CURRENT_USER, "Software\\T\\A\\B"));
    Registry::SetReadOnly(HKEY_CURRENT_USER, "Software\\T\\A\\B", false);
    Registry::DeleteTree(HKEY_CURRENT_USER, "Software\\T");
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, "Software\\T"));
    Registry::DeleteTree(HKEY_CURRENT_USER, "Software\\T"); // missing: nothing to do
    // An empty path names the root itself, and DeleteTree refuses it with RegistryError.
    EXPECT_THROW(Registry::DeleteTree(HKEY_CURRENT_USER, ""), RegistryError);
}

TEST_F(RegistryTest, EnumerationOrderAndBufferSizes) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\E");
    // Subkeys are created out of order and in mixed case, so the expected Alpha, beta, gamma
    // proves sorting without regard to case.
    for (const char* name : {"beta", "Alpha", "gamma"})
        RegCloseKey(Create(key, name));
    for (const char* name : {"z", "a", "m"})
        SetText(key, name, name);
    SetText(key, "A", "again"); // an update keeps the value's place and first spelling

    std::vector<std::string> keys;
    // 16 characters fit every name here; each call overwrites cch with the name's length, so it is
    // reset to the buffer's size on every pass.
    char name[16];
    for (DWORD i = 0;; ++i) {
        DWORD cch = sizeof name;
        LONG rc = RegEnumKeyEx(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(cch, std::strlen(name));
        keys.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    std::vector<std::string> values;
    for (DWORD i = 0;; ++i) {
        DWORD cch = sizeof name, type = 0;
        BYTE data[16];
        DWORD cb = sizeof data;
        // The data is read back as C text because SetText stored each value with its terminating
        // zero.
        LONG rc = RegEnumValue(key, i, name, &cch, nullptr, &type, data, &cb);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        values.push_back(std::string(name) + "=" + reinterpret_cast<char*>(data));
    }
    // Values come back in first-set order z, a, m, and "a" shows the data of the later write made
    // through the name "A".
    EXPECT_EQ(values, (std::vector<std::string>{"z=z", "a=again", "m=m"}));

    DWORD tooSmall = 5; // "Alpha" needs 6 with its zero
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &tooSmall, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // A handle opened with only KEY_QUERY_VALUE lacks KEY_ENUMERATE_SUB_KEYS, so enumerating
    // subkeys through it is refused.
    HKEY noEnum{};
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\E", 0, KEY_QUERY_VALUE, &noEnum), ERROR_SUCCESS);
    DWORD cch = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(noEnum, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(noEnum);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TypedHelpers) {
    Registry::SetDword(HKEY_CURRENT_USER, "Software\\N", "n", 0x01020304);
    EXPECT_EQ(Registry::GetDword(HKEY_CURRENT_USER, "Software\\N", "N"), 0x01020304u);
    // DWORD data is stored little-endian: 0x01020304 becomes the bytes 4, 3, 2, 1.
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, "Software\\N", "n")->data,
              (std::vector<BYTE>{4, 3, 2, 1}));
    // A REG_EXPAND_SZ value reads as a string through GetString, but GetDword answers nullopt for
    // it because the type differs.
    Registry::SetString(HKEY_CURRENT_USER, "Software\\N", "s", "%PATH%", REG_EXPAND_SZ);
    EXPECT_EQ(Registry::GetDword(HKEY_CURRENT_USER, "Software\\N", "s"), std::nullopt) << "not a number";
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\N", "s"), "%PATH%");
    EXPECT_EQ(Registry::RootFromName("hkey_users"), HKEY_USERS);
    // Only full root names are known; a short form such as "HKCU" maps to 0.
    EXPECT_EQ(Registry::RootFromName("HKCU"), 0u);
}

// ---- the hive file ----------------------------------------------------------------------------

TEST_F(RegistryTest, ACorruptHiveIsReportedAndLeftAlone) {
    // Two kinds of bad hive file: arbitrary bytes, and a real SQLite database that holds only
    // another program's table.
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"garbage", std::string("this is not a database, but somebody's data\n") + std::string(5000, 'x')},
        {"foreign database", ""}, // filled below with another program's SQLite file
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing first makes the next registry call open the file written here instead of reusing
        // a connection to the old one.
        Registry::CloseHive();
        auto file = Registry::HivePath();
        std::filesystem::remove(file);
        if (std::string(c.name) == "foreign database") {
            // The sqlite3 shell creates the foreign database; its bytes are captured afterwards so
            // the final comparison covers them too.
            ASSERT_EQ(
                std::system(("sqlite3 '" + file.string() + "' 'CREATE TABLE t(x); INSERT INTO t VALUES(1);'")
                                .c_str()),
                0);
            c.content = Slurp(file);
        } else {
            std::ofstream(file, std::ios::binary) << c.content;
        }

        // A hive that cannot be opened makes GetString throw rather than answer nullopt, and the
        // message names the file.
        try {
            Registry::GetString(HKEY_CURRENT_USER, "Software", "x");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const RegistryError& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
        }
        HKEY key{};
        // The Win32-style call answers ERROR_BADDB instead of throwing, and leaves a message
        // naming the file in LastHiveError.
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\X", 0, "", 0, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
                  ERROR_BADDB)
            << c.name;
        EXPECT_NE(Registry::LastHiveError().find(file.string()), std::string::npos);
        // Comparing the whole content proves that neither the failed read nor the failed create
        // wrote to or replaced the file.
        EXPECT_EQ(Slurp(file), c.content) << c.name << ": the file was changed";
    }
    std::filesystem::remove(Registry::HivePath());
}

TEST_F(RegistryTest, TwoProcessesShareTheHive) {
    // Both processes start on a machine without a hive: they create it together.
    ASSERT_FALSE(std::filesystem::exists(Registry::HivePath()));
    Registry::CloseHive(); // the child must not inherit an open connection
    // After the fork both processes open the hive on their own first call and write the same key
    // concurrently; every write must succeed in both, with neither side failing on the other's
    // lock.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        // Any exception in the child becomes exit status 1, and _exit ends the child without
        // running the test framework's exit handlers or static destructors.
        try {
            for (int i = 0; i < 100; ++i)
                Registry::SetString(HKEY_CURRENT_USER, "Software\\Shared", "child" + std::to_string(i), "c");
            Registry::SetString(HKEY_CURRENT_USER, "Software\\Shared", "done", "yes");
        } catch (...) {
            status = 1;
        }
        _exit(status);
    }
    // The parent overwrites one value 100 times and reads the whole key back after each write, so
    // each read sees a committed state holding at least that value.
    for (int i = 0; i < 100; ++i) {
        Registry::SetString(HKEY_CURRENT_USER, "Software\\Shared", "parent", std::to_string(i));
        auto values = Registry::Values(HKEY_CURRENT_USER, "Software\\Shared");
        EXPECT_FALSE(values.empty());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\Shared", "done"), "yes");
    // 102 = 100 child values plus "done" plus "parent"; the parent's repeated writes update one
    // value rather than adding new ones.
    EXPECT_EQ(Registry::Values(HKEY_CURRENT_USER, "Software\\Shared").size(), 102u);
    // The last parent write, i = 99, is the one that stays.
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\Shared", "parent"), "99");
}

// ---- .reg text --------------------------------------------------------------------------------

TEST_F(RegistryTest, ImportsRegedit4Text) {
    // The fixture covers each value syntax: the default @, escaped backslashes and quotes, dword,
    // a hex list continued by a trailing backslash onto an indented line, hex(2), and a key
    // created and then removed by a [-key] line in the same file, its root written in lower case.
    auto result = Registry::ImportRegText("REGEDIT4\r\n"
                                          "\r\n"
                                          "; a fixture\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex]\r\n"
                                          "@=\"default\"\r\n"
                                          "\"Path\"=\"C:\\\\Program Files\\\\\"\r\n"
                                          "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
                                          "\"Count\"=dword:0000002a\r\n"
                                          "\"Blob\"=hex:01,02,\\\r\n"
                                          "  03\r\n"
                                          "\"Expand\"=hex(2):25,50,00\r\n"
                                          "\r\n"
                                          "[hkey_local_machine\\Software\\Gone]\r\n"
                                          "[-HKEY_LOCAL_MACHINE\\Software\\Gone]\r\n",
                                          "fixture.reg");
    EXPECT_TRUE(result.problems.empty());
    const char* key = "Software\\Tamsik\\Pilvex";
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, key, ""), "default");
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, key, "path"), "C:\\Program Files\\");
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, key, "Quote"), "say \"hi\"");
    EXPECT_EQ(Registry::GetDword(HKEY_CURRENT_USER, key, "Count"), 42u);
    EXPECT_EQ(Registry::GetValue(HKEY_CURRENT_USER, key, "Blob")->data, (std::vector<BYTE>{1, 2, 3}));
    auto expand = Registry::GetValue(HKEY_CURRENT_USER, key, "Expand");
    EXPECT_EQ(expand->type, REG_EXPAND_SZ);
    // In a REGEDIT4 file hex(2) bytes are narrow text, not UTF-16LE, so the three bytes read back
    // as a two-character REG_EXPAND_SZ string with its zero dropped.
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, key, "Expand"), "%P");
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Gone"));
}

TEST_F(RegistryTest, ImportReportsBadLinesAndGoesOn) {
    auto result = Registry::ImportRegText("REGEDIT4\n"
                                          "\"orphan\"=\"no key yet\"\n"
                                          "[HKCU\\Software]\n"
                                          "[HKEY_CURRENT_USER\\Software\\Ok]\n"
                                          "\"a\"=dword:xyz\n"
                                          "\"b\"=hex:1,zz\n"
                                          "\"c\"=\"unterminated\n"
                                          "\"d\"=\"fine\"\n"
                                          "\"d2\"=-\n",
                                          "bad.reg");
    EXPECT_EQ(result.problems, (std::vector<std::string>{"bad.reg:2: a value outside a valid key",
                                                         "bad.reg:3: unknown root key in [HKCU\\Software]",
                                                         "bad.reg:5: dword: takes 1 to 8 hexadecimal digits",
                                                         "bad.reg:6: bad hexadecimal byte list",
                                                         "bad.reg:7: bad string value"}));
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\Ok", "d"), "fine");

    // Text without a REGEDIT4 or Version 5 header is not a .reg file at all: it throws, and even
    // its well-formed key line imports nothing.
    EXPECT_THROW(Registry::ImportRegText("[HKEY_CURRENT_USER\\X]\n", "x.reg"), RegistryError);
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, "X"));
}

// A read-only mark holds for an import as for the user's writes: each refused line is named, and the
// rest of the file is imported.
TEST_F(RegistryTest, ImportKeepsReadOnlyMarks) {
    Registry::SetString(HKEY_CURRENT_USER, "Software\\RO", "v", "old");
    Registry::SetString(HKEY_CURRENT_USER, "Software\\RO\\Sub", "w", "kept");
    Registry::SetString(HKEY_CURRENT_USER, "Software\\Holds\\Marked", "m", "kept");
    Registry::SetReadOnly(HKEY_CURRENT_USER, "Software\\RO", true);
    Registry::SetReadOnly(HKEY_CURRENT_USER, "Software\\Holds\\Marked", true);
    const auto result = Registry::ImportRegText("REGEDIT4\n"
                                                "[HKEY_CURRENT_USER\\Software\\RO]\n"
                                                "\"v\"=\"new\"\n"
                                                "\"v\"=-\n"
                                                "[HKEY_CURRENT_USER\\Software\\RO\\New]\n"
                                                "\"x\"=dword:00000001\n"
                                                "[-HKEY_CURRENT_USER\\Software\\RO\\Sub]\n"
                                                "[-HKEY_CURRENT_USER\\Software\\Holds]\n"
                                                "[HKEY_CURRENT_USER\\Software\\Free]\n"
                                                "\"f\"=\"imported\"\n"
                                                "[-HKEY_CURRENT_USER\\Software\\RO]\n"
                                                "[-HKEY_CURRENT_USER\\Software\\Gone]\n",
                                                "ro.reg");
    const std::string readOnly = "access denied: HKEY_CURRENT_USER\\Software\\RO";
    EXPECT_EQ(result.problems,
              (std::vector<std::string>{
                  "ro.reg:3: " + readOnly + " is read-only",
                  "ro.reg:4: " + readOnly + " is read-only",
                  "ro.reg:5: " + readOnly + "\\New is read-only",
                  "ro.reg:6: " + readOnly + "\\New is read-only",
                  "ro.reg:7: " + readOnly + "\\Sub is read-only",
                  "ro.reg:8: access denied: HKEY_CURRENT_USER\\Software\\Holds holds read-only keys",
                  "ro.reg:11: " + readOnly + " is read-only",
              }));
    // Every refused line left the hive as it was, down to the kept values under RO\Sub and
    // Holds\Marked.
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\RO", "v"), "old");
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, "Software\\RO\\New"));
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\RO\\Sub", "w"), "kept");
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\Holds\\Marked", "m"), "kept");
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\Free", "f"), "imported");
    EXPECT_EQ(result.keys, 1);
    EXPECT_EQ(result.values, 1);
}

// A key path of `levels` names below Software\\Deep.
std::string DeepKey(std::size_t levels) {
    // DeepKey(n) lies n + 2 levels below the root because Software and Deep are two levels, so
    // DeepKey(510) is exactly at the 512 limit.
    std::string path = "Software\\Deep";
    for (std::size_t i = 0; i < levels; ++i)
        path += "\\k";
    return path;
}

// Runs the work on a thread with a small stack, which a walk that calls itself once per level of a
// deep tree overflows.
template <typename Work> void OnSmallStack(Work work) {
    // The work runs on a 512 KiB stack and is passed by address; pthread_join waits for the
    // thread, so work outlives it.
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // takes, and it recovers the Work object from the void* argument.
    auto run = [](void* argument) -> void* {
        (*static_cast<Work*>(argument))();
        return nullptr;
    };
    // A fatal assertion inside this void helper returns only from the helper, not from the calling
    // test.
    ASSERT_EQ(::pthread_create(&thread, &attributes, run, &work), 0);
    ::pthread_join(thread, nullptr);
    ::pthread_attr_destroy(&attributes);
}

// Makes the chain of keys below Software\Deep straight in the hive, as a hive written before the
// limits were kept may hold it.
void MakeDeepChainInHive(std::size_t levels) {
    // Only Software\Deep goes through the public API; the chain below it is added through
    // detail::Hive directly, so the depth check the public ways of making a key keep is not
    // applied to it.
    Registry::CreateKey(HKEY_CURRENT_USER, "Software\\Deep");
    auto& hive = detail::CurrentHive();
    // All levels go into one transaction that commits at the end, so thousands of inserts cost a
    // single commit.
    detail::Hive::Transaction transaction(hive);
    // Walk's result is dereferenced without a check because CreateKey has just made that path.
    auto id = *detail::Walk(hive, detail::Hive::RootId(HKEY_CURRENT_USER), {"Software", "Deep"});
    for (std::size_t i = 0; i < levels; ++i) {
        // An existing "k" at a level is reused, so a chain already there is followed rather than
        // duplicated.
        const auto child = hive.Child(id, "k");
        id = child ? *child : hive.AddChild(id, "k", {});
    }
    transaction.Commit();
}

// Windows keeps keys within 512 levels of their root; a file asking for more is refused at that
// line. A tree deeper than that (left by an older hive) is exported and deleted all the same.
TEST_F(RegistryTest, KeysBeyondTheDepthLimitAreRefusedAtImportAndDeepTreesExportWithoutRecursion) {
    const auto line = [](std::size_t levels) { return "[HKEY_CURRENT_USER\\" + DeepKey(levels) + "]\n"; };
    // Software\Deep are two of the levels.
    auto result =
        Registry::ImportRegText("REGEDIT4\n" + line(Registry::kMaxKeyDepth - 2) + "\"at\"=\"limit\"\n" +
                                    line(Registry::kMaxKeyDepth - 1) + "\"past\"=\"limit\"\n",
                                "deep.reg");
    ASSERT_EQ(result.problems.size(), 2u);
    EXPECT_TRUE(
        result.problems[0].starts_with("deep.reg:4: a key more than 512 levels deep: [HKEY_CURRENT_USER"))
        << result.problems[0];
    EXPECT_EQ(result.problems[1], "deep.reg:5: a value outside a valid key");
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, DeepKey(Registry::kMaxKeyDepth - 2), "at"), "limit");
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, DeepKey(Registry::kMaxKeyDepth - 1)));

    // 3000 levels, far past the limit, as an older hive may hold them.
    const std::size_t deep = 3000;
    MakeDeepChainInHive(deep);
    HKEY bottomKey{};
    // Opening and writing an existing deep key works: the limits refuse only the making of keys.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, DeepKey(deep), 0, KEY_WRITE, &bottomKey), ERROR_SUCCESS);
    const std::string reached = "reached";
    ASSERT_EQ(RegSetValueEx(bottomKey, "bottom", 0, REG_SZ, reinterpret_cast<const BYTE*>(reached.data()),
                            static_cast<DWORD>(reached.size())),
              ERROR_SUCCESS);
    RegCloseKey(bottomKey);
    // Export from Software\Deep and from the root itself (the empty path) both reach the bottom
    // key while running on the small stack.
    OnSmallStack([&] {
        for (const auto& [root, path] : {std::pair{HKEY_CURRENT_USER, std::string("Software\\Deep")},
                                         std::pair{HKEY_CURRENT_USER, std::string()}}) {
            const auto text = Registry::ExportRegText(root, path);
            const auto bottom = "[HKEY_CURRENT_USER\\" + DeepKey(deep) + "]\r\n\"bottom\"=\"reached\"\r\n";
            EXPECT_NE(text.find(bottom), std::string::npos) << path;
            // The key at the limit comes before the deepest one in the text, since each key is
            // written before its subkeys.
            EXPECT_LT(text.find("[HKEY_CURRENT_USER\\" + DeepKey(Registry::kMaxKeyDepth - 2) + "]\r\n\"at\""),
                      text.find(bottom))
                << "each key before its subkeys";
        }
        // Deleting the 3000-level tree also runs on the small stack.
        Registry::DeleteTree(HKEY_CURRENT_USER, "Software\\Deep");
    });
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, "Software\\Deep"));
}

// The same limits hold wherever a key is made: a key 512 levels below its root and a name of 255
// characters are made, one level or one character more is refused, naming the key, and nothing of
// it is made.
TEST_F(RegistryTest, EveryWayOfMakingAKeyKeepsTheDepthAndNameLimits) {
    const std::string longest(Registry::kMaxKeyNameLength, 'n');
    const std::string tooLong = longest + "n";
    struct Case {
        const char* what;
        std::string path; // below HKEY_CURRENT_USER
        bool made;
        const char* why = ""; // words of the refusal
    };
    // Software\Deep are two of the levels.
    const Case cases[] = {
        {"at the depth limit", DeepKey(Registry::kMaxKeyDepth - 2), true},
        {"past the depth limit", DeepKey(Registry::kMaxKeyDepth - 1), false, "more than 512 levels deep"},
        {"the longest name", "Software\\Deep\\" + longest, true},
        {"a name too long", "Software\\Deep\\" + tooLong + "\\below", false, "longer than 255 characters"},
    };
    const auto made = [](const std::string& path) { return Registry::KeyExists(HKEY_CURRENT_USER, path); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The C++ API: set and create.
        if (c.made) {
            Registry::SetString(HKEY_CURRENT_USER, c.path, "v", "1");
        } else {
            try {
                Registry::SetString(HKEY_CURRENT_USER, c.path, "v", "1");
                ADD_FAILURE() << "made";
            } catch (const RegistryError& error) {
                EXPECT_EQ(error.Code(), ERROR_INVALID_PARAMETER);
                EXPECT_TRUE(
                    std::string(error.what()).starts_with("cannot create HKEY_CURRENT_USER\\Software\\Deep"))
                    << error.what();
                EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
            }
            EXPECT_THROW(Registry::CreateKey(HKEY_CURRENT_USER, c.path), RegistryError);
        }
        // A refused row made nothing, and deleting Software\Deep resets the tree before the next
        // way of making the key is tried.
        EXPECT_EQ(made(c.path), c.made);
        Registry::DeleteTree(HKEY_CURRENT_USER, "Software\\Deep");

        // The Win32-style function, from a root and from a key below it.
        HKEY software{};
        // Software is opened so the same key can be made relative to a handle; depth counts from
        // the root, not from the handle, so the shorter relative path must be refused the same
        // way.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, "", 0, KEY_ALL_ACCESS, nullptr, &software,
                                 nullptr),
                  ERROR_SUCCESS);
        for (const auto& [base, path] :
             {std::pair{HKEY_CURRENT_USER, c.path},
              std::pair{software, c.path.substr(std::string("Software\\").size())}}) {
            HKEY key{};
            EXPECT_EQ(RegCreateKeyEx(base, path, 0, "", 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      c.made ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER);
            if (c.made)
                RegCloseKey(key);
            EXPECT_EQ(made(c.path), c.made);
            Registry::DeleteTree(HKEY_CURRENT_USER, "Software\\Deep");
        }
        RegCloseKey(software);

        // Import.
        const auto result =
            Registry::ImportRegText("REGEDIT4\n[HKEY_CURRENT_USER\\" + c.path + "]\n", "k.reg");
        EXPECT_EQ(result.problems.empty(), c.made);
        if (!c.made) {
            ASSERT_EQ(result.problems.size(), 1u);
            EXPECT_TRUE(result.problems[0].starts_with("k.reg:2: a key")) << result.problems[0];
        }
        EXPECT_EQ(made(c.path), c.made);
        // Not even Software\Deep, which the refused path passes through, is made.
        EXPECT_FALSE(made("Software\\Deep") && !c.made) << "nothing of a refused key is made";
        Registry::DeleteTree(HKEY_CURRENT_USER, "Software\\Deep");
    }
}

// The name limit counts characters: a UTF-8 name (from the command line) of 255 characters is made
// however many bytes it takes, a narrow one by its bytes, and a message quoting a refused name cuts
// it between characters.
TEST_F(RegistryTest, AKeyNameIsMeasuredInCharacters) {
    const auto repeated = [](const std::string& text, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i)
            out += text;
        return out;
    };
    // Two- and three-byte UTF-8 sequences: 200 of e take 400 bytes yet count as 200 characters.
    const std::string e = "\xC3\xA9";
    const std::string euro = "\xE2\x82\xAC";
    // Names of 255 characters are made whatever their byte count, for example 255 of euro take 765
    // bytes, and one more character is refused. 0xE9 bytes alone are not UTF-8, so that name
    // counts by bytes: 255 made, 256 refused.
    const std::pair<std::string, bool> cases[] = {
        {repeated(e, 200), true},          {"x" + repeated(e, 254), true},  {repeated(euro, 255), true},
        {std::string(255, '\xE9'), true},  {"x" + repeated(e, 255), false}, {repeated(euro, 256), false},
        {std::string(256, '\xE9'), false},
    };
    for (const auto& [name, made] : cases) {
        const std::string path = "Software\\Deep\\" + name;
        SCOPED_TRACE(path);
        if (made) {
            Registry::SetString(HKEY_CURRENT_USER, path, "v", "1");
            // The stored name comes back byte for byte, multi-byte sequences included.
            EXPECT_EQ(Registry::SubKeys(HKEY_CURRENT_USER, "Software\\Deep"), std::vector<std::string>{name});
            HKEY key{};
            // Deleted first, so the RegCreateKeyEx call below makes the key anew through the
            // Win32-style path.
            Registry::DeleteTree(HKEY_CURRENT_USER, "Software\\Deep");
            ASSERT_EQ(
                RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, "", 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_SUCCESS);
            RegCloseKey(key);
        } else {
            try {
                Registry::CreateKey(HKEY_CURRENT_USER, path);
                ADD_FAILURE() << "made";
            } catch (const RegistryError& error) {
                EXPECT_EQ(error.Code(), ERROR_INVALID_PARAMETER);
                EXPECT_NE(std::string(error.what()).find(": a key name longer than 255 characters"),
                          std::string::npos)
                    << error.what();
            }
        }
        EXPECT_EQ(Registry::KeyExists(HKEY_CURRENT_USER, path), made);
        Registry::DeleteTree(HKEY_CURRENT_USER, "Software\\Deep");
    }
    // "HKEY_CURRENT_USER\Software\Deep\x" is 33 bytes: the 200 bytes quoted end inside the 84th é.
    try {
        Registry::CreateKey(HKEY_CURRENT_USER, "Software\\Deep\\x" + repeated(e, 300));
        ADD_FAILURE() << "made";
    } catch (const RegistryError& error) {
        // 33 + 83 × 2 = 199 bytes; the 200th byte would begin the 84th sequence, so that partial
        // sequence is dropped before the "...".
        EXPECT_EQ(std::string(error.what()), "cannot create HKEY_CURRENT_USER\\Software\\Deep\\x" +
                                                 repeated(e, 83) +
                                                 "...: a key name longer than 255 characters");
    }
}

TEST_F(RegistryTest, ExportAndImportRoundTrip) {
    const char* key = "Software\\Round";
    // The default value holds quotes and backslashes, a trailing one included, which export must
    // escape and import must undo.
    Registry::SetString(HKEY_CURRENT_USER, key, "", "top \"quoted\" C:\\x\\");
    Registry::SetDword(HKEY_CURRENT_USER, key, "n", 7);
    // Data with CR LF inside it must survive as one value, not be split into lines.
    Registry::SetString(HKEY_CURRENT_USER, key, "two lines", "a\r\nb");
    // An 0xE9 byte in narrow text, which the Version5 round trip carries through UTF-16LE and
    // back.
    Registry::SetString(HKEY_CURRENT_USER, key, "expand", "%TEMP%\\caf\xE9", REG_EXPAND_SZ);
    // 100 bytes of binary, enough to need several wrapped hex lines.
    Registry::SetValue(HKEY_CURRENT_USER, key, "long", REG_BINARY, std::vector<BYTE>(100, 0xAB));
    Registry::SetString(HKEY_CURRENT_USER, std::string(key) + "\\Sub Key", "x", "y");

    for (auto format : {Registry::RegFormat::Regedit4, Registry::RegFormat::Version5}) {
        auto file = machine.Path() / "out.reg";
        Registry::ExportRegFile(file, HKEY_CURRENT_USER, "software\\round", format);
        // Values are captured before the delete and compared after the import, so type, bytes and
        // order must all survive in both formats.
        auto before = Registry::Values(HKEY_CURRENT_USER, key);
        Registry::DeleteTree(HKEY_CURRENT_USER, key);
        auto result = Registry::ImportRegFile(file);
        EXPECT_TRUE(result.problems.empty()) << result.problems.front();
        EXPECT_EQ(Registry::Values(HKEY_CURRENT_USER, key), before);
        EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, std::string(key) + "\\sub key", "x"), "y");
    }

    auto text = Registry::ExportRegText(HKEY_CURRENT_USER, key);
    // The REGEDIT4 header is followed by one empty line, 12 bytes in all.
    EXPECT_EQ(text.substr(0, 12), "REGEDIT4\r\n\r\n");
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Round]\r\n@=\"top \\\"quoted\\\" C:\\\\x\\\\\"\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"n\"=dword:00000007\r\n"), std::string::npos);
    // Every line, split at CR LF, is at most 80 characters, so the 100-byte blob must span several
    // lines.
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end - start, 80u) << "long hex lines are wrapped";
}

} // namespace
} // namespace win

namespace win {
namespace {

// The command-line tool, started as a separate process on the test's machine folder.
std::uint32_t RunTool(const std::string& arguments) {
    // The tool's path is converted with ToWindows and quoted before the arguments; the exit code
    // comes from WaitForExit on the started process.
    return WaitForExit(Shell("\"" + ToWindows(TAMSIK_REG_TOOL) + "\" " + arguments));
}

// Under the address sanitizer the leak check at each child's exit costs more than the child's
// work; the tool's own leaks are not what this test is about.
class NoLeakCheckInChildren {
public:
    // Any existing ASAN_OPTIONS are kept and detect_leaks=0 is appended after a colon, so children
    // still get the caller's other sanitizer settings.
    NoLeakCheckInChildren() {
        if (const char* old = std::getenv("ASAN_OPTIONS"))
            m_old = old;
        ::setenv("ASAN_OPTIONS", (m_old ? *m_old + ":" : std::string()).append("detect_leaks=0").c_str(), 1);
    }
    // Restores the variable exactly as it was, unsetting it when it had been absent.
    ~NoLeakCheckInChildren() {
        if (m_old)
            ::setenv("ASAN_OPTIONS", m_old->c_str(), 1);
        else
            ::unsetenv("ASAN_OPTIONS");
    }

private:
    // nullopt means ASAN_OPTIONS was unset, which differs from being set to an empty string.
    std::optional<std::string> m_old;
};

// A stream named as the export's file gets the text at its descriptor: a shell's ">>" keeps what
// the file held, and a pipe is written as standard output is.
TEST_F(RegistryTest, TheToolExportsToAStreamNamedAsAFile) {
    // Closing the hive here lets the tool, a separate process, open it on its own.
    Registry::SetString(HKEY_LOCAL_MACHINE, "Software\\Tool", "a", "1");
    Registry::CloseHive();
    NoLeakCheckInChildren fasterChildren;
    const auto combined = machine.Path() / "combined.reg";
    // Single quotes keep the shell from touching the backslashes of the key path.
    const std::string key = "'HKEY_LOCAL_MACHINE\\Software\\Tool'";
    // The expected export: header, empty line, key, value and a closing empty line, all ending in
    // CR LF.
    const std::string exported =
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tool]\r\n\"a\"=\"1\"\r\n\r\n";
    // Rows name the same output stream as /dev/stdout, /dev/fd/1, "-" and a Windows-style Z: path,
    // appended with >> or through cat; the last row passes descriptor 3 opened by the shell for
    // appending.
    struct Case {
        std::string file;
        std::string redirect;
    } cases[] = {
        {"/dev/stdout", " >> "},       {"/dev/fd/1", " >> "},  {"-", " >> "}, {"/dev/stdout", " | cat >> "},
        {"'Z:\\dev\\stdout'", " >> "}, {"/dev/fd/3", " 3>> "}, // a descriptor the caller passes in
    };
    for (const auto& c : cases) {
        // "earlier" is written first so the check proves the export appended instead of truncating
        // the file.
        std::ofstream(combined, std::ios::binary) << "earlier\r\n";
        const auto command = std::string("'") + TAMSIK_REG_TOOL + "' export " + key + " " + c.file +
                             c.redirect + "'" + combined.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(Slurp(combined), "earlier\r\n" + exported) << command;
    }
}

// A name of a descriptor the tool was not given at its start (the hive it opens itself) is refused,
// naming it, and the hive stays whole; "/dev/fd/01" names no descriptor.
TEST_F(RegistryTest, TheToolRefusesADescriptorItWasNotGiven) {
    Registry::SetString(HKEY_CURRENT_USER, "Software\\T", "v", "1");
    Registry::CloseHive();
    NoLeakCheckInChildren fasterChildren;
    const auto output = machine.Path() / "output.txt";
    // 3>&- closes descriptor 3 in the shell, so any descriptor 3 the tool sees is one it opened
    // itself, such as the hive.
    for (const std::string file : {"/dev/fd/3", "/proc/self/fd/3", "'Z:\\dev\\fd\\3'", "/dev/fd/01"}) {
        const auto command = std::string("'") + TAMSIK_REG_TOOL +
                             "' export 'HKEY_CURRENT_USER\\Software\\T' " + file + " 3>&- >'" +
                             output.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        // Each row exits with 1, and no export text appears anywhere in the output.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command;
        const auto said = Slurp(output);
        EXPECT_EQ(said.find("REGEDIT4"), std::string::npos) << command;
        // "/dev/fd/01" fails for its own reason, so the descriptor message is not required for
        // that row.
        if (file != "/dev/fd/01") {
            EXPECT_NE(said.find("descriptor 3 was not open when the program started"), std::string::npos)
                << said;
        }
        EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\T", "v"), "1") << command;
        // GetString just reopened the hive in this process, so it is closed again before the next
        // tool run.
        Registry::CloseHive();
    }
}

TEST_F(RegistryTest, TheToolImportsSetsExportsAndMarksKeys) {
    auto fixture = machine.Path() / "fixture.reg";
    std::ofstream(fixture, std::ios::binary)
        << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tool]\r\n\"a\"=\"1\"\r\n";
    auto bad = machine.Path() / "bad.reg";
    std::ofstream(bad, std::ios::binary) << "REGEDIT4\r\n\"orphan\"=\"x\"\r\n";
    auto out = machine.Path() / "out.reg";
    // Quotes a path in its Windows form with double quotes for the tool's command line.
    auto q = [](const std::filesystem::path& p) { return "\"" + ToWindows(p) + "\""; };
    // What is at an export's target: a link is written through, a pipe or a device is refused and
    // stays as it was; a pipe is not read from either (nothing would ever write into it).
    const auto pipe = machine.Path() / "pipe.reg";
    // A named pipe the export must refuse and the import must not read; opening it for reading
    // would block with no writer.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto linked = machine.Path() / "linked.reg";
    // The link's relative target resolves inside the machine folder, so writing through it creates
    // exported.reg there.
    std::filesystem::create_symlink("exported.reg", linked);
    const auto device = machine.Path() / "device.reg";
    // A link to a device, which the export must refuse without writing to the device.
    std::filesystem::create_symlink("/dev/null", device);

    // Exit codes: 0 success, 1 a failure, 2 a usage error, 3 an import that skipped lines. Rows
    // run in order on one hive, so the readonly row makes the later set fail and the final import
    // answer 3.
    struct Case {
        std::string arguments;
        std::uint32_t exitCode;
    } cases[] = {
        {"import " + q(fixture), 0},
        {"import " + q(bad), 3},
        {"import " + q(machine.Path() / "missing.reg"), 1},
        {"import \"Z:\\dev\\zero\"", 1}, // endless: refused at the size bound
        {"import", 2},
        {"frobnicate", 2},
        {"--help", 0},
        {R"(set "HKEY_LOCAL_MACHINE\Software\Tool" "" "default text")", 0},
        {R"(set "HKEY_LOCAL_MACHINE\Software\Tool" n 0x10 --type REG_DWORD)", 0},
        {R"(set "HKEY_LOCAL_MACHINE\Software\Tool" n ten --type REG_DWORD)", 1},
        {R"(set "HKCU\Software" x y)", 1},
        {R"(query "HKEY_LOCAL_MACHINE\Software\Tool" a)", 0},
        {R"(query "HKEY_LOCAL_MACHINE\Software\Missing")", 1},
        {R"(export "HKEY_LOCAL_MACHINE\Software\Tool" )" + q(out), 0},
        {R"(export "HKEY_LOCAL_MACHINE\Software\Tool" -)", 0}, // standard output, no file "-"
        {R"(export "HKEY_LOCAL_MACHINE\Software\Tool" )" + q(linked), 0},
        {R"(export "HKEY_LOCAL_MACHINE\Software\Tool" )" + q(pipe), 1},
        {R"(export "HKEY_LOCAL_MACHINE\Software\Tool" )" + q(device), 1},
        {"import " + q(pipe), 1},
        {R"(readonly "HKEY_LOCAL_MACHINE\Software\Tool")", 0},
        {R"(set "HKEY_LOCAL_MACHINE\Software\Tool" a 2)", 1},
        {"import " + q(fixture), 3}, // its value line is refused in the read-only key
    };
    Registry::CloseHive();
    NoLeakCheckInChildren fasterChildren;
    for (const auto& c : cases)
        EXPECT_EQ(RunTool(c.arguments), c.exitCode) << c.arguments;

    // The "-" export went to standard output: no file named "-" exists in the current folder or in
    // the machine folder.
    EXPECT_FALSE(std::filesystem::exists("-"));
    EXPECT_FALSE(std::filesystem::exists(machine.Path() / "-"));
    // The failing REG_DWORD "ten" left n as 0x10, which is 16.
    EXPECT_EQ(Registry::GetString(HKEY_LOCAL_MACHINE, "Software\\Tool", ""), "default text");
    EXPECT_EQ(Registry::GetDword(HKEY_LOCAL_MACHINE, "Software\\Tool", "n"), 16u);
    // a is still 1: the set to 2 came after the readonly row and was refused.
    EXPECT_EQ(Registry::GetString(HKEY_LOCAL_MACHINE, "Software\\Tool", "a"), "1");
    // Values are exported in first-set order: a from the import, then the default, then n.
    EXPECT_EQ(Slurp(out),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tool]\r\n\"a\"=\"1\"\r\n@=\"default text\"\r\n"
              "\"n\"=dword:00000010\r\n\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(linked));
    EXPECT_EQ(Slurp(machine.Path() / "exported.reg"), Slurp(out));
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(std::filesystem::read_symlink(device), "/dev/null");
    HKEY key{};
    // The mark the tool set holds in the hive this process opens again: no write rights on the
    // key.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Tool", 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
}

// The output of a command, standard output and error together, with its exit code.
std::pair<std::string, int> ToolOutput(const std::string& arguments) {
    // 2>&1 merges standard error into the pipe; the exit code is -1 when the child did not exit
    // normally.
    FILE* pipe = ::popen((std::string("'") + TAMSIK_REG_TOOL + "' " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return {"popen failed", -1};
    std::string output;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A write never replaces the program's hive, open or not opened yet, through any name or link to it:
// it is refused with 75, naming the hive, and nothing is written, in a batch either.
TEST_F(RegistryTest, AWriteOfTheHiveIsRefused) {
    namespace fs = std::filesystem;
    Registry::SetString(HKEY_CURRENT_USER, "Software\\T", "v", "1");
    const auto hive = Registry::HivePath();
    // Four names of one file: its path, a symbolic link, a hard link and a path through
    // drive_c\..; since the hive is recognised by device and inode, each must be refused.
    fs::create_symlink(hive, machine.Path() / "link.db");
    fs::create_hard_link(hive, machine.Path() / "hard.db");
    const auto other = machine.Path() / "other.txt";
    // Both with the hive open and after CloseHive, when the hive has to be found through the
    // machine folder instead.
    for (const bool open : {true, false}) {
        if (!open)
            Registry::CloseHive();
        const auto before = Slurp(hive);
        for (const auto& target : {hive, machine.Path() / "link.db", machine.Path() / "hard.db",
                                   machine.Path() / "drive_c" / ".." / "registry.db"}) {
            std::string said = "no error";
            try {
                // The batch adds an ordinary file first; the refused hive entry must stop the
                // whole batch, so other.txt is never created.
                AtomicWriteBatch batch;
                batch.Add(other, "written first");
                batch.Add(target, "a build log");
                batch.Commit();
            } catch (const vb::Error& error) {
                said = std::to_string(error.Number()) + ": " + error.Description();
            }
            EXPECT_EQ(said, "75: cannot write " + ToWindows(target) + ": it is the registry hive " +
                                ToWindows(hive))
                << target << (open ? ", open" : ", not opened yet");
            // The single-file write is refused with the same error 75.
            EXPECT_VB_ERROR(75, WriteFileAtomic(target, "a build log"));
        }
        EXPECT_FALSE(fs::exists(other));
        // The hive's bytes are unchanged after every refused write, by every name.
        EXPECT_EQ(Slurp(hive), before);
    }
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\T", "v"), "1");
    // Ordinary files still write, so the refusal applies to the hive alone.
    WriteFileAtomic(other, "any other file");
    EXPECT_EQ(Slurp(other), "any other file");
}

// A failure of the tool names its action and the file: a file whose save did not finish, a folder
// that is not there, the hive itself (by its name, a link or a descriptor the caller opened on it).
TEST_F(RegistryTest, TheToolNamesTheFileOfAFailure) {
    namespace fs = std::filesystem;
    Registry::SetString(HKEY_CURRENT_USER, "Software\\T", "v", "1");
    const auto hive = Registry::HivePath();
    const auto file = machine.Path() / "a.reg";
    std::ofstream(file, std::ios::binary)
        << "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\T]\r\n\"v\"=\"2\"\r\n";
    // The .before-unfinished-save file beside a.reg makes it the subject of an unfinished save, so
    // the import refuses to read it and names both files.
    std::ofstream(file.string() + ".before-unfinished-save", std::ios::binary) << "REGEDIT4\r\n";
    fs::create_symlink(hive, machine.Path() / "link.db");
    const auto missing = machine.Path() / "nosuchdir" / "x.reg";
    Registry::CloseHive();
    NoLeakCheckInChildren fasterChildren;
    const std::string key = "export 'HKEY_CURRENT_USER\\Software\\T' ";
    const std::string isHive = ": it is the registry hive " + ToWindows(hive);
    // The last row hands the tool descriptor 3, opened by the shell for appending on the hive, and
    // expects it refused by the descriptor's name.
    const std::pair<std::string, std::string> cases[] = {
        {"import '" + file.string() + "'",
         "tamsik-reg: " + file.string() + ": cannot read the file: a save of " + ToWindows(file) +
             " did not finish, and it may be damaged: its former content is kept in " + ToWindows(file) +
             ".before-unfinished-save."},
        {key + "'" + missing.string() + "'",
         "tamsik-reg: cannot write " + ToWindows(missing) + ": Path not found\n"},
        {key + "'" + hive.string() + "'", "tamsik-reg: cannot write " + ToWindows(hive) + isHive + "\n"},
        {key + "'" + (machine.Path() / "link.db").string() + "'",
         "tamsik-reg: cannot write " + ToWindows(machine.Path() / "link.db") + isHive + "\n"},
        {key + "/dev/fd/3 3>>'" + hive.string() + "'", "tamsik-reg: cannot write /dev/fd/3" + isHive + "\n"},
    };
    for (const auto& [arguments, message] : cases) {
        const auto [output, code] = ToolOutput(arguments);
        EXPECT_EQ(code, 1) << arguments;
        // Position 0 means the message must begin the output, not merely appear somewhere in it.
        EXPECT_EQ(output.find(message), 0u) << arguments << "\n" << output;
        // Whatever failed, the hive's value is still 1.
        EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\T", "v"), "1") << arguments;
        Registry::CloseHive();
    }
}

// Names and data in the hive are anyone's text: the tool shows their control characters escaped,
// never as bytes a terminal would act on.
TEST_F(RegistryTest, TheToolEscapesControlCharactersOfNamesAndData) {
    // C0 controls, and C1 ones in UTF-8 (CSI, OSC) and in the narrow code page (0x9D).
    const std::string hostile = "Demo\x1B]0;PWN\x07\x1B[2J\xC2\x9B"
                                "2J\xC2\x9D"
                                "0;T\x07Lib";
    // The hostile text serves as key name, value name and data, the data with CR LF appended.
    Registry::SetString(HKEY_CURRENT_USER, "Software\\Shown\\" + hostile, hostile, hostile + "\r\nmore");
    // A narrow key name holding a 0x9D byte, the code-page form of a C1 control.
    Registry::CreateKey(HKEY_CURRENT_USER, "Software\\Shown\\narrow\x9D"
                                           "0;T");
    Registry::CloseHive();
    NoLeakCheckInChildren fasterChildren;
    // The expected rendering writes each control as \x and two hex digits; the two-byte UTF-8 C1
    // sequences each show as one code, \x9B or \x9D.
    const std::string shown = "Demo\\x1B]0;PWN\\x07\\x1B[2J\\x9B2J\\x9D0;T\\x07Lib";
    for (const auto& [arguments, expected] :
         {std::pair{std::string(R"(query "HKEY_CURRENT_USER\Software\Shown")"),
                    "HKEY_CURRENT_USER\\Software\\Shown\\" + shown + "\n"},
          std::pair{std::string(R"(query "HKEY_CURRENT_USER\Software\Shown")"),
                    std::string("HKEY_CURRENT_USER\\Software\\Shown\\narrow\\x9D0;T\n")},
          std::pair{"query \"HKEY_CURRENT_USER\\Software\\Shown\\" + hostile + "\"",
                    "    " + shown + "    REG_SZ    " + shown + "\\x0D\\x0Amore\n"},
          std::pair{std::string(R"(query "HKEY_CURRENT_USER\Software\Shown" "a)") + hostile + "\"",
                    "tamsik-reg: no such value: a" + shown + "\n"}}) {
        const auto [output, code] = ToolOutput(arguments);
        EXPECT_NE(output.find(expected), std::string::npos) << arguments << "\n" << output;
        // No raw ESC, BEL, CR or C1 byte appears anywhere in the output.
        EXPECT_EQ(output.find_first_of("\x1B\x07\r\x9B\x9D"), std::string::npos) << output;
    }
}

// A word the tool does not know before the command is named, not answered "A subcommand is required".
TEST(RegistryTool, AnUnknownCommandOrOptionIsNamed) {
    // Every row exits with 2; after --machine and its value the unknown word is still named, and
    // no arguments at all gives the general message.
    const std::pair<const char*, const char*> cases[] = {
        {"bogus", "tamsik-reg: unknown command \"bogus\"\n"},
        {"--bogus", "tamsik-reg: unknown option \"--bogus\"\n"},
        {"--machine /nowhere frob query", "tamsik-reg: unknown command \"frob\"\n"},
        {"", "A subcommand is required\n"},
    };
    for (const auto& [arguments, message] : cases) {
        // The same reading loop as ToolOutput, but a failed popen stops the test at once.
        FILE* pipe = ::popen((std::string("'") + TAMSIK_REG_TOOL + "' " + arguments + " 2>&1").c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string output;
        std::array<char, 4096> buffer{};
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            output.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << arguments;
        EXPECT_EQ(output.find(message), 0u) << arguments << "\n" << output;
    }
}

} // namespace
} // namespace win
