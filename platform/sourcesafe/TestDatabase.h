#pragma once
// Test fixture: a temporary machine folder with a small source-control database.
//
// Everything lives in the test's own machine folder <tmp> (win::TestMachine). The database
// (srcsafe.ini + srcsafe.db in <tmp>/vss) has the users Admin ("admin"), Anna
// ("anna-pw") and Ben ("ben-pw") and the projects
//   $/App          Form1.frm "form v1\r\n", Module1.bas "module v1\r\n"
//   $/App/Lib      Util.bas "util v1\r\n"
// Anna's working folder of $/App is <tmp>/anna/App, Ben's <tmp>/ben/App; nothing is fetched yet.
// Paths given to the automation objects are Windows paths ("Z:\tmp\...").
#include "platform/sourcesafe/LocalFiles.h"
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/Store.h"
#include "platform/sourcesafe/VSSDatabase.h"
#include "platform/sourcesafe/VSSItem.h"
#include "platform/vb/Error.h"
#include "platform/vb/TestError.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace sourcesafe::test {

// Every commit of the store flushes the disk, which these tests do not examine: when nothing else
// chose a temporary folder, the test machines go to memory-backed /dev/shm, keeping the program fast.
inline const bool kMemoryBackedTemp = [] {
    std::error_code ec;
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ec) &&
        ::access("/dev/shm", W_OK) == 0)
        ::setenv("TMPDIR", "/dev/shm", 0);
    return true;
}();

inline std::string ReadNative(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteNative(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool IsWritable(const std::filesystem::path& path) {
    return (std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write) !=
           std::filesystem::perms::none;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class TestDatabase : public ::testing::Test {
protected:
    TestDatabase() {
        // The tests pose as several users through TAMSIK_USER; the programs never do.
        TrustUserVariableForTests(true);
        root = machine.Path();
        std::filesystem::create_directories(root / "vss");
        ini = root / "vss" / "srcsafe.ini";
        Store::Create(root / "vss" / "srcsafe.db", {.adminPassword = "admin", .kdfIterations = 1000});
        SrcSafeIni::Write(ini, "srcsafe.db", false);

        Store store(root / "vss" / "srcsafe.db");
        sql::Transaction tx(store.Db()); // one commit: each one costs a disk flush
        store.AddUser("Anna", "anna-pw");
        store.AddUser("Ben", "ben-pw");
        const UserRecord admin = *store.FindUser("Admin");
        const ItemRecord app = store.AddProject(1, "App", admin, "");
        store.AddFile(app.id, "Form1.frm", "form v1\r\n", admin, "first");
        store.AddFile(app.id, "Module1.bas", "module v1\r\n", admin, "first");
        const ItemRecord lib = store.AddProject(app.id, "Lib", admin, "");
        store.AddFile(lib.id, "Util.bas", "util v1\r\n", admin, "first");
        store.SetWorkingFolder(store.FindUser("Anna")->id, app.id, Win(root / "anna" / "App"));
        store.SetWorkingFolder(store.FindUser("Ben")->id, app.id, Win(root / "ben" / "App"));
        tx.Commit();
    }

    ~TestDatabase() override { TrustUserVariableForTests(false); }

    static std::string Win(const std::filesystem::path& native) { return WindowsPath(native); }

    std::shared_ptr<VSSDatabase> Login(const std::string& user, const std::string& password) {
        auto db = std::make_shared<VSSDatabase>();
        db->Open(Win(ini), user, password);
        return db;
    }
    std::shared_ptr<VSSDatabase> Anna() { return Login("Anna", "anna-pw"); }
    std::shared_ptr<VSSDatabase> Ben() { return Login("Ben", "ben-pw"); }

    std::filesystem::path AnnaFile(const std::string& name) const { return root / "anna" / "App" / name; }
    std::filesystem::path BenFile(const std::string& name) const { return root / "ben" / "App" / name; }

    win::TestMachine machine;
    std::filesystem::path root;
    std::filesystem::path ini;
};

} // namespace sourcesafe::test
