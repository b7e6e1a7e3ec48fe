#pragma once
// A temporary machine folder, for a test or a fuzz entry.
//
//   win::TestMachine machine;  machine.Path();           // RAII, for a test body or a helper
//
// TestMachine creates a fresh, empty folder under /dev/shm (or $TMPDIR when that is set), points
// TAMSIK_MACHINE at it for the whole process and, when destroyed, restores the variable's previous
// state, closes the registry hive and removes the folder. Nothing touches the user's home. A process
// killed meanwhile (a CTest time-out) leaves the folder behind (TestProcessMachine.cpp).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/win/Machine.h"
#include "platform/win/Registry.h"

namespace win {

class TestMachine {
public:
    TestMachine() {
        if (const char* old = std::getenv("TAMSIK_MACHINE"))
            m_previous = old;
        std::random_device random;
        const auto base = TemporaryBase();
        for (;;) {
            m_path = base / ("tamsik-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(m_path))
                break;
        }
        ::setenv("TAMSIK_MACHINE", m_path.c_str(), 1);
        MachineFolder(); // lay out drive_c/Windows
    }
    ~TestMachine() {
        Registry::CloseHive();
        if (m_previous)
            ::setenv("TAMSIK_MACHINE", m_previous->c_str(), 1);
        else
            ::unsetenv("TAMSIK_MACHINE");
        std::error_code ignored;
        // Tests may leave read-only files behind; removal only needs the folders writable.
        std::filesystem::remove_all(m_path, ignored);
    }
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path DriveC() const { return m_path / "drive_c"; }

    // Where test machines are made: memory-backed /dev/shm unless TMPDIR asks for another place (the
    // hive's flushes to disk are what makes a test slow).
    static std::filesystem::path TemporaryBase() {
        std::error_code ec;
        if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ec) &&
            ::access("/dev/shm", W_OK) == 0)
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_previous;
};

} // namespace win
