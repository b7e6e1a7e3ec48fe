/*
 * Tests the Windows-style process layer: splitting command lines, starting a helper through Shell
 * and Spawn, polling its exit code, opening documents through registry associations, telling
 * processes apart by id, start and boot, and reading the environment. The child is a copy of the
 * test helper TAMSIK_TEST_CHILD. These tests rely on it writing each of its arguments, starting
 * with the program as spelled, on a line of its own in the file named by its first argument, and
 * exiting with the code given as its second. The machine fixture provides drive C and a registry
 * for each test.
 */
#include "platform/win/Process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/vb/Error.h"
#include "platform/win/Paths.h"
#include "platform/win/TestMachine.h"
#include "platform/win/Timers.h"

namespace win {
namespace {

// A worked case: in a\\\"b the three backslashes before the quote are 2n + 1 with n = 1, giving
// one backslash and a literal quote, so a\"b. In a\\\\"b c" the four are 2n with n = 2, giving two
// backslashes, and the quote opens quoting, so the blank is kept and the word is a\\b c.
TEST(CommandLineTest, SplitsWithTheWindowsQuotingRules) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {R"(prog a b)", {"prog", "a", "b"}},
        {R"("C:\Program Files\VB98\VB6.EXE" /make "C:\My Projects\p.vbp")",
         {R"(C:\Program Files\VB98\VB6.EXE)", "/make", R"(C:\My Projects\p.vbp)"}},
        {R"(C:\dir\prog.exe "a b"c d)", {R"(C:\dir\prog.exe)", "a bc", "d"}},
        {R"(p a\\\"b)", {"p", R"(a\"b)"}},
        {R"(p a\\\\"b c")", {"p", R"(a\\b c)"}},
        {R"(p a\b\c)", {"p", R"(a\b\c)"}},
        {R"(p "C:\out\\")", {"p", R"(C:\out\)"}},
        {R"(p "say ""hi""")", {"p", R"(say "hi")"}},
        {R"(p "")", {"p", ""}},
        {"  p\t x  ", {"p", "x"}},
        {R"("C:\a b\p" x)", {R"(C:\a b\p)", "x"}},
        {"", {}},
    };
    // Each case names its line in the failure message, so a failing split shows which input
    // produced it.
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineToArgv(c.line), c.args) << c.line;
}

TEST_F(MachineTest, StartsAProgramWithQuotedArgumentsAndReportsItsExitCode) {
    // The program is spelled in lower case and without ".exe" in the command line, so the test
    // also relies on a case-insensitive lookup and on ".exe" being tried.
    auto out = machine.DriveC() / "args.txt";
    // The program named by a Windows path with a blank in it, as the build manager starts the compiler.
    auto bin = machine.DriveC() / "Program Files" / "Tools";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(TAMSIK_TEST_CHILD, bin / "Child.exe");
    // Adds the owner's execute bit so that the copied helper can be started.
    std::filesystem::permissions(bin / "Child.exe", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);

    // The child is a plain native program: it gets the output file as a native path.
    auto pid =
        Shell(R"("C:\program files\tools\child" ")" + out.string() + R"(" 3 "two words" a\"b "C:\out dir\\")",
              vbNormalFocus);
    // OpenProcess answers 0 for a process that is not a child, so a nonzero handle also shows that
    // Shell recorded the child.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, false, pid);
    ASSERT_NE(process, 0u);
    std::uint32_t code = STILL_ACTIVE;
    int rounds = 0;
    // At most 10000 rounds of about a millisecond each, so a child that never ends fails the test
    // after about ten seconds instead of hanging it; the code then stays STILL_ACTIVE and the
    // check below fails.
    while (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE && rounds++ < 10000) {
        DoEvents();
        ::usleep(1000);
    }
    EXPECT_TRUE(CloseHandle(process));
    EXPECT_EQ(code, 3u);

    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The first line is the program as written in the command line, not the file that was found;
    // "C:\out dir\\" arrives with one closing backslash, because two backslashes before a quote
    // give one.
    EXPECT_EQ(text.str(),
              "C:\\program files\\tools\\child\n" + out.string() + "\n3\ntwo words\na\"b\nC:\\out dir\\\n");

    // A bare name with no blank needs no quotes; WaitForExit answers the helper's exit code, here
    // 0.
    EXPECT_EQ(WaitForExit(Shell(R"("C:\PROGRAM FILES\Tools\CHILD" )" + out.string() + " 0")), 0u);
    // Process 1 exists but was not started by this process, so no handle is given.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, false, 1), 0u) << "not a child of ours";
}

// Spawn's arguments arrive untouched: the closing backslash, the quotes and the shell characters
// in $(x);| would be changed by splitting or by a shell.
TEST_F(MachineTest, SpawnPassesEveryArgumentAsItIs) {
    auto out = machine.DriveC() / "args.txt";
    std::filesystem::copy_file(TAMSIK_TEST_CHILD, machine.DriveC() / "child");
    std::filesystem::permissions(machine.DriveC() / "child", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    // What a command line would take apart: quotes, a closing backslash, blanks, shell characters.
    const std::vector<std::string> args = {"C:\\child", out.string(), "0",
                                           "..\\bin\\", "say \"hi\"", "$(x);|"};
    EXPECT_EQ(WaitForExit(Spawn(args)), 0u);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "C:\\child\n" + out.string() + "\n0\n..\\bin\\\nsay \"hi\"\n$(x);|\n");
    // An empty argument list has no program, and a missing program fails as in Shell; both throw
    // vb::Error.
    EXPECT_THROW(Spawn({}), vb::Error);
    EXPECT_THROW(Spawn({"C:\\missing.exe"}), vb::Error);
}

// The three shapes take different paths to the same error 53: a full path, a bare name searched in
// the folders and on PATH, and a quoted path with a blank.
TEST_F(MachineTest, ShellOfAMissingProgramRaisesFileNotFound) {
    for (const char* line :
         {R"(C:\nothing\here.exe)", "no-such-program-anywhere /x", R"("C:\a b\c.exe" x)"}) {
        try {
            Shell(line);
            ADD_FAILURE() << line;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), 53) << line;
        }
    }
}

// Saves the variable the test overwrites and sets it again at the end, so tests that run later see
// the environment unchanged.
TEST(EnvironmentTest, UserNameAndEnviron) {
    std::optional<std::string> saved;
    if (const char* user = std::getenv("TAMSIK_USER"))
        saved = user;
    ::setenv("TAMSIK_USER", "builder", 1);
    EXPECT_EQ(UserName(), "builder");
    ::unsetenv("TAMSIK_USER");
    // With TAMSIK_USER unset, the name comes from the login name, which is expected to be
    // non-empty.
    EXPECT_FALSE(UserName().empty());
    ::setenv("TAMSIK_TEST_VALUE", "x y", 1);
    EXPECT_EQ(Environ("TAMSIK_TEST_VALUE"), "x y");
    // An unset variable reads as "", the same as a variable set to an empty value.
    EXPECT_EQ(Environ("TAMSIK_TEST_UNSET_VALUE"), "");
    ::unsetenv("TAMSIK_TEST_VALUE");
    if (saved)
        ::setenv("TAMSIK_USER", saved->c_str(), 1);
}

} // namespace
} // namespace win

#include "platform/win/Registry.h"
#include "platform/win/ShellExecute.h"

namespace win {
namespace {

// The .bpf extension points to a class whose open command runs the viewer with the document in
// place of "%1". mailto is registered as a protocol key. The .xyz extension and http have no
// entry, so they answer SE_ERR_NOASSOC.
TEST_F(MachineTest, ShellExecuteOpensThroughTheRegisteredAssociation) {
    auto bin = machine.DriveC() / "Tools";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(TAMSIK_TEST_CHILD, bin / "viewer.exe");
    std::filesystem::permissions(bin / "viewer.exe", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    auto out = machine.Path() / "opened.txt";
    std::ofstream(machine.DriveC() / "Group1.bpf") << "x";
    std::ofstream(machine.DriveC() / "notes.xyz") << "x";
    // The child writes its arguments to the file named first: the association passes it in.
    Registry::SetString(HKEY_CLASSES_ROOT, ".bpf", "", "Plindor.Project");
    Registry::SetString(HKEY_CLASSES_ROOT, "Plindor.Project\\shell\\open\\command", "",
                        "C:\\Tools\\viewer.exe \"" + out.string() + "\" 0 \"%1\"");
    Registry::SetString(HKEY_CLASSES_ROOT, "mailto\\shell\\open\\command", "",
                        "C:\\Tools\\viewer.exe \"" + out.string() + "\" 0 %1");

    struct Case {
        const char* file;
        const char* directory;
        bool started;
        std::intptr_t error;
        const char* passed;
    } cases[] = {
        {"C:\\group1.BPF", "", true, 0, "C:\\Group1.bpf"},
        {"Group1.bpf", "C:\\", true, 0, "C:\\Group1.bpf"},
        {"mailto:someone@example.com", "", true, 0, "mailto:someone@example.com"},
        {"C:\\notes.xyz", "", false, SE_ERR_NOASSOC, nullptr},
        {"C:\\missing.bpf", "", false, SE_ERR_FNF, nullptr},
        {"http://example.com", "", false, SE_ERR_NOASSOC, nullptr},
    };
    for (const auto& c : cases) {
        // Removed before each case, so the wait below never reads the lines that the previous case
        // left.
        std::filesystem::remove(out);
        auto result = ShellExecute(0, "open", c.file, "", c.directory, SW_SHOWNORMAL);
        if (!c.started) {
            EXPECT_EQ(result, c.error) << c.file;
            continue;
        }
        // ShellExecute answers a value above 32 on success and an error code of 32 or less on
        // failure.
        EXPECT_GT(result, 32) << c.file;
        // The viewer writes four lines (program, output file, exit code, document); wait for them.
        std::vector<std::string> lines;
        // The viewer runs alongside the test, so the file is read again about every millisecond,
        // for up to about five seconds, until its four lines are all there. A partly written file
        // gives fewer lines and another round.
        for (int i = 0; i < 5000 && lines.size() < 4; ++i) {
            ::usleep(1000);
            std::ifstream in(out);
            std::string line;
            lines.clear();
            while (std::getline(in, line))
                lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), 4u) << c.file;
        // The last line is the document as the association passed it: the case-differing and
        // relative names both come out as the stored spelling C:\Group1.bpf.
        EXPECT_EQ(lines.back(), c.passed) << c.file;
    }
}

// A process runs while a process of its id, its start and its boot runs: its id naming another
// process now (given again later, or that of another namespace) or its boot being over means that it
// has ended. A record of an id alone is asked after by the id.
TEST_F(MachineTest, AProcessIsKnownByItsIdItsStartAndItsBoot) {
    // A child that has already ended gives an id to test an ended process, and a sleeping child
    // gives a running process whose start and boot can be read.
    const long ended = Spawn({"true"});
    WaitForExit(ended);
    const long child = Spawn({"sleep", "60"});
    const ProcessIdentity running = IdentityOf(child);
    ASSERT_NE(running.started, 0u);
    ASSERT_FALSE(running.boot.empty());
    struct Case {
        const char* name;
        ProcessIdentity process;
        bool running;
    } cases[] = {
        {"this process", ThisProcess(), true},
        {"a running child", running, true},
        {"its id given again to a later process", {child, running.started + 1, running.boot}, false},
        {"process 1 of another namespace", {1, running.started, running.boot}, false},
        {"of an earlier boot", {child, running.started, "00000000-0000-0000-0000-000000000000"}, false},
        {"an ended child", {ended, running.started, running.boot}, false},
        {"an id alone, running", {child, 0, ""}, true},
        {"an id alone, ended", {ended, 0, ""}, false},
    };
    // The cases vary one part at a time. Adding 1 to the start models a reused id. Process 1 with
    // the child's start is another process in this namespace. An identity with start 0 and no boot
    // is checked by its id alone.
    for (const auto& c : cases)
        EXPECT_EQ(IsRunning(c.process), c.running) << c.name;
    ::kill(static_cast<pid_t>(child), SIGKILL);
    // The sleeping child is killed and then waited on, so that it does not outlive the test.
    WaitForExit(child);
}

} // namespace
} // namespace win
