// Linked into every test program (tamsik_test, cmake/Tamsik.cmake): the process and the programs it
// starts use a machine folder of their own, made when the process starts and removed when it ends,
// never the one the environment would name (Machine.h), which is the user's. A test that needs a
// fresh machine makes one (TestMachine.h) and comes back to this one afterwards.
//
// The folder goes only when the process ends normally (main returns, or exit), as a test's machine
// goes at the end of its scope. A process that is killed (CTest ends a test past its time-out with
// SIGKILL, which nothing can catch) or ends by abort or _Exit leaves both behind: "tamsik-test-*"
// folders under TestMachine::TemporaryBase(), to be removed by hand.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win/TempMachine.h"

namespace {

class ProcessMachine {
public:
    ProcessMachine() {
        auto pattern = (win::TestMachine::TemporaryBase() / "tamsik-test-process-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            // Without it the tests would write into the user's machine folder: better none run.
            std::fprintf(stderr, "cannot make the tests' machine folder %s: %s\n", pattern.c_str(),
                         std::strerror(errno));
            std::_Exit(EXIT_FAILURE);
        }
        m_path = pattern;
        ::setenv("TAMSIK_MACHINE", m_path.c_str(), 1);
    }
    ~ProcessMachine() {
        // A child the process forked (a death test) ends without taking its parent's folder along.
        if (::getpid() != m_owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ProcessMachine(const ProcessMachine&) = delete;
    ProcessMachine& operator=(const ProcessMachine&) = delete;

private:
    std::filesystem::path m_path;
    pid_t m_owner = ::getpid();
};

// Made before main, ended after the registry's hive is closed (the hive is made later, so it goes
// first).
const ProcessMachine g_processMachine;

} // namespace
