// What crashes, concurrent processes and damaged files leave behind.
#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/StepHook.h"
#include "platform/sourcesafe/TestDatabase.h"
#include "platform/win/Temporaries.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

namespace sourcesafe::test {
namespace {

// Runs the operation in a child process that is killed (SIGKILL) when it reaches the step; true
// when it was. The child opens its own connections: none of the parent's cross the fork.
bool KilledAt(const std::string& step, const std::function<void()>& operation) {
    // The parent only waits. The child alone installs the hook, and SIGKILL stops it at once, so
    // no destructor, rollback or later step of the operation runs.
    const pid_t pid = ::fork();
    if (pid == 0) {
        SetStepHookForTests([step](std::string_view reached) {
            if (reached == step)
                ::raise(SIGKILL);
        });
        // A thrown error exits with 3 and a completed operation exits with 0. Neither is a
        // SIGKILL, so KilledAt returns false when the step was never reached.
        try {
            operation();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

using Crashes = TestDatabase;

// Each case kills one operation at one named step. It then checks that the check-out record and
// the writability of the working copy agree, and that the next command of the same kind completes
// from there.
TEST_F(Crashes, EveryStepLeavesAStateThatTheNextCommandRepairs) {
    struct Case {
        const char* step;
        bool checkedOutBefore; // the crashing operation starts from Anna's check-out
        std::function<void(VSSItem&)> crashing;
        int checkedOutAfter; // IsCheckedOut for Anna after the crash
        std::function<void(VSSItem&)> next;
        bool writableAtTheEnd;
    };
    const Case cases[] = {
        {"checkout: copy written", false, [](VSSItem& f) { f.Checkout("x"); }, 0,
         [](VSSItem& f) { f.Checkout("again"); }, true},
        {"checkout: committed", false, [](VSSItem& f) { f.Checkout("x"); }, 2,
         [](VSSItem& f) { f.Checkout("again"); }, true},
        {"checkin: copy read-only", true, [](VSSItem& f) { f.Checkin("x"); }, 2,
         [](VSSItem& f) { f.Checkin("again"); }, false},
        {"undo: copy written", true, [](VSSItem& f) { f.UndoCheckout(); }, 2,
         [](VSSItem& f) { f.UndoCheckout(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string spec = "$/App/Form1.frm";
        auto anna = Anna();
        if (c.checkedOutBefore) {
            anna->VSSItem(spec)->Checkout("editing");
            WriteNative(AnnaFile("Form1.frm"), "edited\r\n");
        }
        // The setup session is released before forking, so the killed child and the checks after
        // it each open fresh connections.
        anna.reset();
        // The loop stops if the operation finished without reaching the step, because the
        // expectations below assume a crash at that step.
        ASSERT_TRUE(KilledAt(c.step, [&] { c.crashing(*Anna()->VSSItem(spec)); }));

        // The database and the copy agree, whatever state the crash left.
        auto item = Anna()->VSSItem(spec);
        EXPECT_EQ(item->IsCheckedOut(), c.checkedOutAfter);
        if (c.checkedOutAfter == 0) {
            EXPECT_FALSE(IsWritable(AnnaFile("Form1.frm"))) << "a writable copy that no check-out records";
        }
        // next repeats the interrupted kind of command on the same item. Its result is checked
        // from both sides: the mode of the copy and the database's record.
        c.next(*item);
        EXPECT_EQ(IsWritable(AnnaFile("Form1.frm")), c.writableAtTheEnd);
        EXPECT_EQ(item->IsCheckedOut(), c.writableAtTheEnd ? 2 : 0);
        // A check-out that remains is undone, so the next case starts from the checked-in file
        // that checkedOutBefore assumes.
        if (c.writableAtTheEnd)
            item->UndoCheckout();
    }
    // The edit survived its interrupted check-in.
    EXPECT_EQ(Store(root / "vss" / "srcsafe.db")
                  .Content(Store(root / "vss" / "srcsafe.db").Find("$/App/Form1.frm")->id),
              "edited\r\n");
}

using Concurrency = TestDatabase;

TEST_F(Concurrency, OfTwoCreatesAtOnceExactlyOneSucceeds) {
    const auto folder = root / "race";
    std::filesystem::create_directories(folder);
    // Both children wait at the pipe, so that they create at the same moment.
    int start[2];
    // The pipe is a start gate. Each child blocks in read until the parent closes the write end,
    // and then read returns end-of-file in both children.
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            char go;
            (void)!::read(start[0], &go, 1);
            try {
                // Each child uses its own Admin password, pw0 or pw1, so the database that
                // survives shows which child won.
                Store::Create(folder / "srcsafe.db",
                              {.adminPassword = "pw" + std::to_string(i), .kdfIterations = 1000});
            } catch (const vb::Error&) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]); // both readers wake up at once
    int succeeded = 0;
    int winner = -1;
    // children[i] used "pw" + i, so the index of the zero exit is the winner's password suffix.
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ::waitpid(children[i], &status, 0);
        // A child that lost throws vb::Error and exits with 1. Any other exception ends the child
        // by a signal, which this assertion rejects.
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) {
            ++succeeded;
            winner = static_cast<int>(i);
        }
    }
    ASSERT_EQ(succeeded, 1);
    // The winner's Admin password holds, and nothing else is left in the folder.
    EXPECT_TRUE(Store(folder / "srcsafe.db").Authenticate("Admin", "pw" + std::to_string(winner)));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Only the database may remain: neither child may leave a temporary file or a journal in the
    // folder.
    EXPECT_EQ(names, std::vector<std::string>{"srcsafe.db"});
}

TEST_F(Crashes, ACreateKilledMidwayLeavesNamedLeftoversTheNextCreateRemoves) {
    const auto folder = root / "killed";
    std::filesystem::create_directories(folder);
    // Killing at "create: tables written" leaves no srcsafe.db, only the file the creation was
    // writing and its SQLite journal.
    ASSERT_TRUE(KilledAt("create: tables written", [&] {
        Store::Create(folder / "srcsafe.db", {.adminPassword = "pw", .kdfIterations = 1000});
    }));
    // The names are sorted so that the journal, whose name extends the database's name, comes
    // second.
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> left = names();
    ASSERT_EQ(left.size(), 2u) << "the database being built and its journal";
    EXPECT_TRUE(left[0].starts_with(".srcsafe.db.being-created-by-pid")) << left[0];
    EXPECT_EQ(left[1], left[0] + "-journal");
    // The test only requires TemporaryOwner to find a positive owner in the journal's name.
    EXPECT_GT(win::TemporaryOwner(left[1]), 0);

    // A new Create at the same path must clear both leftovers and succeed, as the listing and the
    // login below check.
    Store::Create(folder / "srcsafe.db", {.adminPassword = "again", .kdfIterations = 1000});
    EXPECT_EQ(names(), std::vector<std::string>{"srcsafe.db"});
    EXPECT_TRUE(Store(folder / "srcsafe.db").Authenticate("Admin", "again"));
}

TEST_F(Concurrency, TheDatabaseIsTheOwnersOnlyAndWorkingCopiesFollowTheUmask) {
    // Keeps only the permission bits. A failed stat leaves st zeroed, so the result is 0.
    const auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(root / "vss" / "srcsafe.db"), 0600u);
    // Under umask 022 the fetched copy is expected at 0444. The umask removes no read bits, and
    // the copy gets no write bit.
    const mode_t old = ::umask(022);
    Anna()->VSSItem("$/App/Form1.frm")->Get();
    ::umask(old);
    EXPECT_EQ(mode(AnnaFile("Form1.frm")), 0444u);
}

using Damage = TestDatabase;

TEST_F(Damage, ADamagedDatabaseIsReportedAsDamagedAndLeftAsItIs) {
    const auto file = root / "vss" / "srcsafe.db";
    std::string bytes = ReadNative(file);
    // The file must extend past 4096 bytes, so the overwrite below keeps the first page and
    // damages everything after it.
    ASSERT_GT(bytes.size(), 4096u);
    // Page 2 onwards overwritten: the header still says SQLite, the tables are gone.
    for (std::size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5);
    WriteNative(file, bytes);
    try {
        Store store(file);
        FAIL() << "a damaged database opened";
    } catch (const vb::Error& e) {
        // The message must name the damage and carry SQLite's "malformed" text, and must not call
        // the file a foreign database.
        EXPECT_EQ(e.Number(), err::Database);
        EXPECT_NE(e.Description().find("damaged"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find("malformed"), std::string::npos) << e.Description();
        EXPECT_EQ(e.Description().find("not a source-control database"), std::string::npos);
    }
    // Opening must not rewrite the file: its bytes are still the damaged ones.
    EXPECT_EQ(ReadNative(file), bytes);
    // Another program's database is still told apart.
    const auto foreign = root / "foreign.db";
    {
        // A valid SQLite file without the store's tables stands for another program's database.
        sql::Connection db(foreign, sql::Connection::Mode::Create);
        db.Execute("CREATE TABLE t(x)");
    }
    try {
        Store store(foreign);
        FAIL() << "a foreign database opened";
    } catch (const vb::Error& e) {
        EXPECT_NE(e.Description().find("not a source-control database"), std::string::npos)
            << e.Description();
    }
}

} // namespace
} // namespace sourcesafe::test
