// regsvr32 as a process: registering and unregistering a built file or a server library, and its exit
// codes.
#include "platform/com/BuiltFile.h"
#include "platform/com/Registration.h"
#include "platform/win/Files.h"
#include "platform/win/Registry.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Runs the program through the shell with its output thrown away and returns its exit code, or -1
// when it did not exit normally (for example, killed by a signal). Only the path is single-quoted.
// The arguments reach the shell as written, which is why callers double their backslashes: the C++
// literal "C:\\\\Lib.dll" is C:\\Lib.dll to the shell, and the shell passes on C:\Lib.dll.
int RunRegSvr32(const std::string& args) {
    const int status =
        std::system((std::string("'") + REGSVR32_PROGRAM + "' " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit code and everything printed.
std::pair<int, std::string> RunRegSvr32Output(const std::string& args) {
    // Standard error is merged into standard output so the pipe carries every line the program
    // prints. If popen fails, the pipe is null, the read loop never runs and pclose is not called.
    FILE* pipe = ::popen((std::string("'") + REGSVR32_PROGRAM + "' " + args + " 2>&1").c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    // Reads until fread returns 0, at end or on error, and appends exactly n bytes each time so
    // that raw control bytes survive for the escaping checks.
    for (std::size_t n; pipe && (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    const int status = pipe ? ::pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(RegSvr32, RegistersUnregistersAndSaysWhatFailed) {
    win::TestMachine machine;
    com::BuiltFile file;
    file.project = "Lib";
    file.type = "OleDll";
    file.version = "1.0.0";
    file.typeLib = com::GUID::New();
    // One class whose ProgID is the name that the registry lookups below look for.
    file.classes.push_back({"CThing", com::GUID::New(), com::GUID::New(), "Lib.CThing", {}});
    win::WriteFileAtomic(machine.DriveC() / "Lib.dll", file.Write());
    // Two bytes that are not a built file. Registering it is expected to fail with exit code 3,
    // the same as a missing file.
    win::WriteFileAtomic(machine.DriveC() / "Other.dll", "MZ");

    EXPECT_EQ(RunRegSvr32("/s C:\\\\Lib.dll"), 0);
    // The registration is written by a separate process, so the hive is closed before each lookup
    // to make the lookup read what that process left.
    win::Registry::CloseHive();
    EXPECT_EQ(com::CLSIDFromProgID("Lib.CThing"), file.classes[0].clsid);
    // The switches are matched in either case and with "-" as well as "/".
    EXPECT_EQ(RunRegSvr32("-u /S C:\\\\Lib.dll"), 0);
    win::Registry::CloseHive();
    EXPECT_FALSE(com::CLSIDFromProgID("Lib.CThing"));
    EXPECT_EQ(RunRegSvr32("/s C:\\\\Missing.dll"), 3);
    EXPECT_EQ(RunRegSvr32("/s C:\\\\Other.dll"), 3);
    // A device or a pipe is not loaded: nothing is read from it and nothing waits.
    const auto pipe = machine.DriveC() / "Pipe.dll";
    // Opening a FIFO for reading with no writer blocks under POSIX, so the run would hang if the
    // program opened this file instead of refusing it with 3.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(RunRegSvr32("/s C:\\\\Pipe.dll"), 3);
    // A device whose contents never end, so reading it as a library would never finish.
    EXPECT_EQ(RunRegSvr32("/s Z:\\\\dev\\\\zero"), 3);
}

// The outcome names the file: its control characters (C0, and C1 in UTF-8) reach the terminal escaped.
TEST(RegSvr32, TheOutcomeShowsTheFileNameEscaped) {
    win::TestMachine machine;
    // The argument is single-quoted so the shell passes its control bytes on as one word. The
    // literal is split in two because \x takes every following hex digit, and "\x9B2J" would
    // otherwise be a single escape.
    const auto [code, output] = RunRegSvr32Output("'C:\\Bad\x1B]0;T\x07\xC2\x9B"
                                                  "2J.dll'");
    EXPECT_EQ(code, 3);
    // Each control byte appears as \xNN. The two-byte UTF-8 sequence C2 9B appears as one \x9B,
    // its code point.
    EXPECT_NE(output.find("LoadLibrary(\"C:\\Bad\\x1B]0;T\\x07\\x9B2J.dll\") failed"), std::string::npos)
        << output;
    EXPECT_EQ(output.find_first_of("\x1B\x07"), std::string::npos) << output;
    EXPECT_EQ(output.find("\xC2\x9B"), std::string::npos) << output;
}

// A bad command line exits 2 with the usage, and says what was wrong.
TEST(RegSvr32, ABadCommandLineIsAUsageError) {
    win::TestMachine machine;
    const std::pair<const char*, const char*> cases[] = {
        {"", "regsvr32: no file named\n"},
        {"/s", "regsvr32: no file named\n"},
        {"--bogus", "regsvr32: unknown switch '--bogus'\n"},
        {"/bogus C:\\\\Lib.dll", "regsvr32: unknown switch '/bogus'\n"},
        {"/s a b", "regsvr32: unexpected argument 'b'\n"},
    };
    for (const auto& [args, message] : cases) {
        const auto run = RunRegSvr32Output(args);
        EXPECT_EQ(run.first, 2) << args;
        // Position 0 means the output starts with the specific message, ahead of the usage text.
        EXPECT_EQ(run.second.find(message), 0u) << args << "\n" << run.second;
        EXPECT_NE(run.second.find("Usage: regsvr32 [/s] [/u] <file>"), std::string::npos) << args;
    }
}

TEST(RegSvr32, RegistersAndUnregistersAServerLibraryThroughItsOwnEntries) {
    win::TestMachine machine;
    // A real server library: registering it goes through the library's own registration entries,
    // not through a built file.
    std::filesystem::copy_file(TEST_ADDIN_LIBRARY, machine.DriveC() / "TestAddIn.dll");

    EXPECT_EQ(RunRegSvr32("/s C:\\\\TestAddIn.dll"), 0);
    win::Registry::CloseHive();
    EXPECT_TRUE(com::CLSIDFromProgID("TamsikTest.Connect"));
    EXPECT_EQ(RunRegSvr32("/u /s C:\\\\TestAddIn.dll"), 0);
    win::Registry::CloseHive();
    EXPECT_FALSE(com::CLSIDFromProgID("TamsikTest.Connect"));
}

} // namespace
