/*
 * Tests VSSDatabase end to end against the fixture's database. It covers the login rules, how ini
 * files are read or refused, how the default database is found through SSDIR and the registry, and
 * how specs resolve to items. Most tests are table-driven and open a fresh VSSDatabase for each
 * case. Tests that rely on the default database clear the registry key and set SSDIR through a
 * ScopedEnv for each case, so no setting carries over to the next case.
 */
#include "platform/sourcesafe/VSSDatabase.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/TestDatabase.h"
#include "platform/win/Files.h"

#include <sys/stat.h>

namespace sourcesafe::test {
namespace {

// These numbers are fixed at compile time, so a change to them in Errors.h breaks the build
// instead of breaking callers that compare numbers.
static_assert(err::InvalidUser == -2147166526);
static_assert(err::InvalidIni == -2147166146);
static_assert(err::WritableCopy == -2147221504);

using DatabaseOpen = TestDatabase;

TEST_F(DatabaseOpen, AcceptsOnlyTheRightPassword) {
    struct Case {
        const char* user;
        const char* password;
        long error;
    };
    // A case with error 0 must open. Every refused case must also leave the object closed, which
    // the IsOpen check confirms.
    const Case cases[] = {
        {"Anna", "anna-pw", 0},
        {"anna", "anna-pw", 0}, // user names ignore case
        {"Anna", "ANNA-PW", err::InvalidUser},
        {"Anna", "", err::InvalidUser},
        {"Anna", "ben-pw", err::InvalidUser},
        {"Nobody", "anna-pw", err::InvalidUser},
        {"", "", err::InvalidUser},
        {"Admin", "admin", 0},
    };
    for (const Case& c : cases) {
        VSSDatabase db;
        EXPECT_VB_ERROR(c.error, db.Open(Win(ini), c.user, c.password)) << c.user << "/" << c.password;
        EXPECT_EQ(db.IsOpen(), c.error == 0) << c.user << "/" << c.password;
    }
}

TEST_F(DatabaseOpen, ReportsTheUserAsTheDatabaseSpellsIt) {
    VSSDatabase db;
    EXPECT_EQ(db.UserName(), "");
    db.Open(Win(ini), "ANNA", "anna-pw");
    EXPECT_EQ(db.UserName(), "Anna");
    EXPECT_EQ(db.CurrentProject(), "$/");
}

TEST_F(DatabaseOpen, AWrongPasswordClosesTheDatabaseOpenedBefore) {
    auto db = Anna();
    EXPECT_VB_ERROR(err::InvalidUser, db->Open(Win(ini), "Ben", "wrong"));
    EXPECT_EQ(db->UserName(), "");
    // After the refused login even item lookups fail with NotOpen, so the earlier Anna session was
    // dropped, not kept.
    EXPECT_VB_ERROR(err::NotOpen, db->VSSItem("$/App"));
}

TEST_F(DatabaseOpen, RefusesUnusableIniFiles) {
    WriteNative(root / "bad" / "noname.ini", "; nothing here\n");
    WriteNative(root / "bad" / "missingdb.ini", "Data_Path = gone.db\n");
    WriteNative(root / "bad" / "notadb.ini", "Data_Path = notadb.db\n");
    WriteNative(root / "bad" / "notadb.db", "this is not a database at all, just text long enough to read");
    WriteNative(root / "bad" / "foreign.ini", "Data_Path = foreign.db\n");
    {
        sql::Connection foreign(root / "bad" / "foreign.db", sql::Connection::Mode::Create);
        foreign.Execute("CREATE TABLE t(x)");
    }
    // "absent.ini" is never written, so it covers a missing ini. The other files cover an ini with
    // no Data_Path, a Data_Path to a missing file, a Data_Path to plain text, and a database
    // without the store's tables. All of them give the same error.
    for (const char* name : {"absent.ini", "noname.ini", "missingdb.ini", "notadb.ini", "foreign.ini"}) {
        VSSDatabase db;
        EXPECT_VB_ERROR(err::InvalidIni, db.Open(Win(root / "bad" / name), "Anna", "anna-pw")) << name;
    }
}

// An ini file that is there but is no regular file is not reported missing; a pipe is not waited on.
TEST_F(DatabaseOpen, AnIniFileThatIsNoRegularFileSaysSo) {
    const auto pipe = root / "pipe.ini";
    // No writer ever opens the FIFO, so a plain open for reading would block. A hang here means
    // Read opened the file before checking its type.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(root / "folder.ini");
    const struct {
        std::filesystem::path file;
        const char* why;
    } cases[] = {
        {pipe, "the file is not a regular file"},
        {root / "folder.ini", "the file is not a regular file"},
        {root / "absent.ini", "the file does not exist"},
    };
    for (const auto& c : cases) {
        try {
            SrcSafeIni::Read(c.file);
            ADD_FAILURE() << c.file << " was read";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), err::InvalidIni);
            EXPECT_EQ(e.Description(), "Invalid SRCSAFE.INI file " + c.file.string() + ": " + c.why);
        }
    }
}

// An ini file whose save did not finish is refused as the other readers refuse such a file: the
// message names the unfinished save and its backup, and says how to restore it.
TEST_F(DatabaseOpen, AnIniFileWhoseSaveDidNotFinishNamesItsBackup) {
    const auto backup = ini.parent_path() / "srcsafe.ini.before-unfinished-save";
    // A backup with this name beside the ini is enough to mark the save as unfinished. Removing it
    // below makes the same, unchanged ini readable again.
    std::filesystem::copy_file(ini, backup);
    try {
        SrcSafeIni::Read(ini);
        ADD_FAILURE() << "the ini file was read";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), err::InvalidIni);
        EXPECT_EQ(e.Description(),
                  "Invalid SRCSAFE.INI file " + ini.string() + ": " + win::UnfinishedSave(ini, backup));
    }
    std::filesystem::remove(backup);
    EXPECT_NO_THROW(SrcSafeIni::Read(ini));
}

TEST_F(DatabaseOpen, IniFileFormVariantsAreRead) {
    const struct {
        const char* text;
    } cases[] = {
        {"DATA_PATH=../vss/srcsafe.db\r\n"},
        {"[General]\n# comment\n  data_path   =   \"..\\vss\\srcsafe.db\"  \n"},
    };
    for (const auto& c : cases) {
        WriteNative(root / "other" / "srcsafe.ini", c.text);
        VSSDatabase db;
        EXPECT_VB_ERROR(0, db.Open(Win(root / "other" / "srcsafe.ini"), "Ben", "ben-pw")) << c.text;
    }
    // An absolute Windows path in Data_Path.
    WriteNative(root / "other" / "srcsafe.ini", "Data_Path = " + Win(root / "vss" / "srcsafe.db") + "\n");
    VSSDatabase db;
    // This ini path is native (it starts with '/'), so IniFile passes it through, while Data_Path
    // inside is a Windows path.
    EXPECT_VB_ERROR(0, db.Open((root / "other" / "srcsafe.ini").string(), "Ben", "ben-pw"));
}

TEST_F(DatabaseOpen, WithoutArgumentsUsesSsdirAndTheMachineUser) {
    const std::string me = MachineUserName();
    struct Case {
        const char* name;
        bool setDir;
        bool automatic;
        std::optional<std::string> password; // the machine user's password; none: not a user
        long error;
    };
    // With SSDIR unset and the registry key deleted, no default database exists. With automatic
    // login the machine user gets in without its stored "secret", but a machine user missing from
    // the store is still refused.
    const Case cases[] = {
        {"no default database", false, false, "", err::InvalidIni},
        {"not a user", true, false, std::nullopt, err::InvalidUser},
        {"user with a password", true, false, "secret", err::InvalidUser},
        {"user with an empty password", true, false, "", 0},
        {"automatic login", true, true, "secret", 0},
        {"automatic login, not a user", true, true, std::nullopt, err::InvalidUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = root / c.name;
        std::filesystem::create_directories(dir);
        Store::Create(dir / "srcsafe.db", {.adminPassword = "x", .kdfIterations = 1000});
        SrcSafeIni::Write(dir / "srcsafe.ini", "srcsafe.db", c.automatic);
        // When the machine account is kAdminUser, no user is added, and the Admin made by Create
        // with password "x" takes part.
        if (c.password && me != kAdminUser)
            Store(dir / "srcsafe.db").AddUser(me, *c.password);
        ScopedEnv ssdir("SSDIR", c.setDir ? std::optional<std::string>(dir.string()) : std::nullopt);
        win::Registry::DeleteTree(win::HKEY_CURRENT_USER, kDefaultKey);
        VSSDatabase db;
        EXPECT_VB_ERROR(c.error, db.Open());
        if (c.error == 0) {
            EXPECT_EQ(db.UserName(), me);
        }
    }
}

TEST_F(DatabaseOpen, AutomaticLoginTrustsTheAccountNotAVariable) {
    // The fixture trusts TAMSIK_USER. Turning that off makes MachineUserName report the real
    // account, so setting the variable to "Anna" must not log in as Anna.
    TrustUserVariableForTests(false);
    const std::string account = MachineUserName();
    ASSERT_FALSE(account.empty());
    ASSERT_NE(account, "Anna");
    SrcSafeIni::Write(ini, "srcsafe.db", true);
    ScopedEnv ssdir("SSDIR", root.string() + "/vss");
    ScopedEnv user("TAMSIK_USER", "Anna");
    // The real account is refused while it is missing from the store, even with automatic login.
    // Once it is added, Open succeeds without its password.
    if (account != kAdminUser) {
        VSSDatabase stranger;
        EXPECT_VB_ERROR(err::InvalidUser, stranger.Open());
        Store(root / "vss" / "srcsafe.db").AddUser(account, "own-pw");
    }
    VSSDatabase db;
    db.Open();
    EXPECT_EQ(db.UserName(), account);
}

TEST_F(DatabaseOpen, DefaultDatabaseSettings) {
    // The machine user is added with an empty password, so the cases differ only in how the
    // default ini is found.
    Store(root / "vss" / "srcsafe.db").AddUser(MachineUserName(), "");
    struct Case {
        const char* name;
        std::optional<std::string> ssdir;
        std::optional<std::string> registry;
        long error;
    };
    // SSDIR and the registry value may each name the ini file or its folder. SSDIR may be native
    // or Windows, and the registry value is given in Windows form. An SSDIR folder with no ini
    // fails even when the registry names a good one, so SSDIR is used first, with no fallback. An
    // empty registry value finds nothing.
    const Case cases[] = {
        {"SSDIR names the ini file", (root / "vss" / "srcsafe.ini").string(), std::nullopt, 0},
        {"SSDIR as a Windows path", Win(root / "vss"), std::nullopt, 0},
        {"SSDIR names a folder without one", (root / "empty").string(), std::nullopt, err::InvalidIni},
        {"registry names the folder", std::nullopt, Win(root / "vss"), 0},
        {"registry names the ini file", std::nullopt, Win(root / "vss" / "srcsafe.ini"), 0},
        {"SSDIR wins over the registry", (root / "empty").string(), Win(root / "vss"), err::InvalidIni},
        {"empty registry value", std::nullopt, "", err::InvalidIni},
    };
    std::filesystem::create_directories(root / "empty");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv ssdir("SSDIR", c.ssdir);
        win::Registry::DeleteTree(win::HKEY_CURRENT_USER, kDefaultKey);
        if (c.registry)
            win::Registry::SetString(win::HKEY_CURRENT_USER, kDefaultKey, kDefaultValue, *c.registry);
        VSSDatabase db;
        EXPECT_VB_ERROR(c.error, db.Open());
    }
}

TEST_F(DatabaseOpen, PasswordsAreNotStoredInTheClear) {
    // The raw bytes of the whole file are searched, so any plain copy of a password anywhere in it
    // would be found.
    const std::string bytes = ReadNative(root / "vss" / "srcsafe.db");
    for (const char* password : {"anna-pw", "ben-pw", "admin"})
        EXPECT_EQ(bytes.find(password), std::string::npos) << password;
}

using DatabaseItems = TestDatabase;

TEST_F(DatabaseItems, FindsItemsBySpec) {
    auto db = Anna();
    struct Case {
        const char* spec;
        const char* current; // CurrentProject set first
        const char* name;
        const char* fullSpec;
        int type;
        long error;
    };
    // A type of 1 marks a file and 0 a project. Case-insensitive specs come back in stored
    // spelling, and "$" and "$/" both give the root, named "$/". A spec that goes through a file
    // is not found. "$App", an empty segment "//" and a name with ':' are refused as invalid.
    const Case cases[] = {
        {"$/App/Form1.frm", "$/", "Form1.frm", "$/App/Form1.frm", 1, 0},
        {"$/app/FORM1.FRM", "$/", "Form1.frm", "$/App/Form1.frm", 1, 0},
        {"$/App/", "$/", "App", "$/App", 0, 0},
        {"$/", "$/", "$/", "$/", 0, 0},
        {"$", "$/", "$/", "$/", 0, 0},
        {"Form1.frm", "$/App", "Form1.frm", "$/App/Form1.frm", 1, 0},
        {"Lib/Util.bas", "$/App", "Util.bas", "$/App/Lib/Util.bas", 1, 0},
        {"$/App/Form2.frm", "$/", nullptr, nullptr, 0, err::ItemNotFound},
        {"$/App/Form1.frm/x", "$/", nullptr, nullptr, 0, err::ItemNotFound},
        {"$App", "$/", nullptr, nullptr, 0, err::InvalidSpec},
        {"$/App//Form1.frm", "$/", nullptr, nullptr, 0, err::InvalidSpec},
        {"$/App/a:b", "$/", nullptr, nullptr, 0, err::InvalidSpec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        db->SetCurrentProject(c.current);
        std::shared_ptr<VSSItem> item;
        // ASSERT stops the loop on a wrong error before a missing item is used below.
        ASSERT_VB_ERROR(c.error, item = db->VSSItem(c.spec, false));
        if (c.error)
            continue;
        EXPECT_EQ(item->Name(), c.name);
        EXPECT_EQ(item->Spec(), c.fullSpec);
        EXPECT_EQ(item->Type(), c.type);
    }
}

TEST_F(DatabaseItems, CurrentProjectMustBeAProject) {
    auto db = Anna();
    db->SetCurrentProject("$/app");
    EXPECT_EQ(db->CurrentProject(), "$/App");
    EXPECT_VB_ERROR(err::ItemNotFound, db->SetCurrentProject("$/App/Form1.frm"));
    // An empty spec is refused by Absolute before any lookup. None of these failures changes the
    // current project, as the final check shows.
    EXPECT_VB_ERROR(err::InvalidSpec, db->SetCurrentProject(""));
    EXPECT_VB_ERROR(err::InvalidSpec, db->VSSItem(""));
    EXPECT_VB_ERROR(err::ItemNotFound, db->SetCurrentProject("$/Nowhere"));
    EXPECT_EQ(db->CurrentProject(), "$/App");
}

TEST_F(DatabaseItems, ClosedDatabaseRefusesCalls) {
    VSSDatabase db;
    EXPECT_VB_ERROR(err::NotOpen, db.VSSItem("$/App"));
    EXPECT_VB_ERROR(err::NotOpen, db.CurrentProject());
    EXPECT_VB_ERROR(err::NotOpen, db.SetCurrentProject("$/App"));
}

TEST_F(DatabaseItems, ItemsListsDirectChildrenProjectsFirst) {
    auto db = Anna();
    auto items = db->VSSItem("$/App")->Items(false);
    // Only the direct children are listed: Util.bas inside Lib is absent. Projects come before
    // files, and indexes start at 1.
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Item(1)->Name(), "Lib");
    EXPECT_EQ(items->Item(2)->Name(), "Form1.frm");
    EXPECT_EQ(items->Item(3)->Name(), "Module1.bas");
    EXPECT_VB_ERROR(vb::err::SubscriptOutOfRange, items->Item(0));
    EXPECT_VB_ERROR(vb::err::SubscriptOutOfRange, items->Item(4));
    int files = 0;
    // Summing Type counts the files, because a file's type is 1 and a project's is 0. Here that
    // gives 2.
    for (const auto& item : *items)
        files += item->Type();
    EXPECT_EQ(files, 2);
    // A file has no children, so its collection is empty rather than an error.
    EXPECT_EQ(db->VSSItem("$/App/Form1.frm")->Items()->Count(), 0);
}

} // namespace
} // namespace sourcesafe::test
