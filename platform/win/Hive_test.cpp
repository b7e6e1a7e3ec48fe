// The hive under concurrent processes: who waits for whom, what a deletion meanwhile leaves, and
// who may read the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/win/Registry.h"
#include "platform/win/Sqlite.h"
#include "platform/win/TestMachine.h"
#include "platform/win/TestPermissions.h"

namespace win {
namespace {

using HiveTest = MachineTest;

// A child process that runs body with its own connections and exits; the parent's hive must be
// closed before, so that no connection crosses the fork.
pid_t Child(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    return pid;
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Another process holding the hive's write lock (as during a long import) until Release.
class WriterProcess {
public:
    explicit WriterProcess(const std::filesystem::path& hive) {
        EXPECT_EQ(::pipe(m_ready), 0);
        EXPECT_EQ(::pipe(m_release), 0);
        m_pid = Child([&] {
            ::close(m_ready[0]);
            ::close(m_release[1]);
            sql::Connection db(hive, sql::Connection::Mode::ReadWrite);
            db.Execute("BEGIN IMMEDIATE");
            db.Execute("INSERT INTO hive(property, value) VALUES('import', 'running')");
            (void)!::write(m_ready[1], "x", 1);
            char c;
            while (::read(m_release[0], &c, 1) > 0) {
            }
            db.Execute("COMMIT");
        });
        ::close(m_ready[1]);
        ::close(m_release[0]);
        char c;
        EXPECT_EQ(::read(m_ready[0], &c, 1), 1); // the lock is held from here on
        ::close(m_ready[0]);
    }
    ~WriterProcess() { Release(); }
    int Release() {
        if (m_release[1] >= 0) {
            ::close(m_release[1]);
            m_release[1] = -1;
            m_code = ExitCodeOf(m_pid);
        }
        return m_code;
    }

private:
    int m_ready[2]{-1, -1};
    int m_release[2]{-1, -1};
    pid_t m_pid{0};
    int m_code{-1};
};

TEST_F(HiveTest, ReadersNeverWaitForAWriterAndWritersWaitTheirTurn) {
    Registry::SetString(HKEY_CURRENT_USER, "Software\\T", "v", "before");
    Registry::CloseHive();
    WriterProcess writer(Registry::HivePath());

    // Opening the hive afresh and reading it need no write lock.
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\T", "v"), "before");
    HKEY key{};
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\T", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);

    // A write waits for the other writer instead of failing.
    std::optional<std::string> failure;
    std::thread write([&] {
        try {
            Registry::SetString(HKEY_CURRENT_USER, "Software\\T", "v", "after");
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let it reach the lock
    EXPECT_EQ(writer.Release(), 0);
    write.join();
    EXPECT_FALSE(failure) << *failure;
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\T", "v"), "after");
}

TEST_F(HiveTest, AKeyDeletedByAnotherProcessGetsNoValues) {
    // Two processes at once: one creates a key and writes into it, the other deletes it.
    Registry::CreateKey(HKEY_CURRENT_USER, "Software");
    Registry::CloseHive();
    const pid_t writer = Child([] {
        for (int i = 0; i < 150; ++i) {
            HKEY key{};
            if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Churn", 0, "", 0, KEY_ALL_ACCESS, nullptr, &key,
                               nullptr) != ERROR_SUCCESS)
                continue;
            const BYTE data[] = {'x', 0};
            const LONG rc = RegSetValueEx(key, "v", 0, REG_SZ, data, sizeof data);
            if (rc != ERROR_SUCCESS && rc != ERROR_KEY_DELETED)
                ::_exit(4);
            RegCloseKey(key);
        }
        Registry::CloseHive();
    });
    for (int i = 0; i < 150; ++i)
        RegDeleteKey(HKEY_CURRENT_USER, "Software\\Churn");
    Registry::CloseHive();
    EXPECT_EQ(ExitCodeOf(writer), 0);
    {
        sql::Connection db(Registry::HivePath(), sql::Connection::Mode::ReadWrite);
        sql::Statement orphans(db, "SELECT count(*) FROM vals WHERE key NOT IN (SELECT id FROM keys)");
        ASSERT_TRUE(orphans.Step());
        EXPECT_EQ(orphans.Int(0), 0);
    }

    // A handle whose key another process deleted answers what Windows answers.
    HKEY doomed{};
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Doomed", 0, "", 0, KEY_ALL_ACCESS, nullptr,
                             &doomed, nullptr),
              ERROR_SUCCESS);
    const auto hive = Registry::HivePath();
    EXPECT_EQ(ExitCodeOf(Child([&] {
                  sql::Connection db(hive, sql::Connection::Mode::ReadWrite);
                  db.Execute("DELETE FROM keys WHERE lname = 'doomed'");
              })),
              0);
    const BYTE data[] = {'x', 0};
    EXPECT_EQ(RegSetValueEx(doomed, "v", 0, REG_SZ, data, sizeof data), ERROR_KEY_DELETED);
    HKEY sub{};
    EXPECT_EQ(RegCreateKeyEx(doomed, "Sub", 0, "", 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, "Software\\Doomed\\Sub"));
}

TEST_F(HiveTest, TheHiveIsItsOwnersOnlyAndReadableWhenReadOnly) {
    Registry::SetString(HKEY_CURRENT_USER, "Software\\T", "v", "text");
    struct stat st {};
    ASSERT_EQ(::stat(Registry::HivePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Registry::CloseHive();
    std::filesystem::permissions(Registry::HivePath(), std::filesystem::perms::owner_read);
    const testing::PermissionsApplyToThisThread permissions; // the superuser too
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\T", "v"), "text");
    EXPECT_THROW(Registry::SetString(HKEY_CURRENT_USER, "Software\\T", "v", "x"), RegistryError);
}

TEST_F(HiveTest, ImportWarnsOfCharactersTheCodePageLacks) {
    // UTF-16LE with BOM: line 4 holds a character outside Windows-1252, line 5 two inside.
    const std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\W]\r\n"
        u"\"a\"=\"\u4E2D\"\r\n\"b\"=\"\u00E9\u20AC\"\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    const auto result = Registry::ImportRegText(bytes, "w.reg");
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{
                  "w.reg:4: characters outside the Windows-1252 code page were stored as \"?\""});
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\W", "a"), "?");
    EXPECT_EQ(Registry::GetString(HKEY_CURRENT_USER, "Software\\W", "b"), "\xE9\x80");
}

} // namespace
} // namespace win
