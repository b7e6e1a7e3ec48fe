/*
 * Tests the windowless compile pieces: ShellAndWait's answers, its message pumping and the way its
 * child ends, the build log's verdict and failure reason, the compiler's argument list, how build
 * managers claim a folder's log, version comparison and project numbers, and the registration
 * script's quoting. The win::MachineTest fixture supplies a machine whose drives have native
 * folders (machine.DriveC, machine.Path), so Windows paths such as "C:\Tools" and "X:\Tools" can
 * be mapped. Log tests pass text straight to LogReportsBuild, LogReportsSuccess and FailureReason,
 * so no compiler runs. Only the ShellAndWait tests start real programs ("true", "false", "sleep").
 */
#include "builder/Compiler.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "builder/RegistrationScript.h"
#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/TestMachine.h"
#include "platform/win/Timers.h"

namespace {

using ShellAndWaitTest = win::MachineTest;

TEST_F(ShellAndWaitTest, ShellAndWaitAnswersTheExitAndLetsMessagesThrough) {
    EXPECT_TRUE(ShellAndWait({"true"}));
    EXPECT_FALSE(ShellAndWait({"false"}));
    // A program that cannot be started, and an empty argument list, must both give false rather
    // than throw out of ShellAndWait.
    EXPECT_FALSE(ShellAndWait({"C:\\VB\\missing.exe", "x.vbp"})) << "a program that cannot be started";
    EXPECT_FALSE(ShellAndWait({}));
    // win::Post queues a callback that runs only when messages are let through; ShellAndWait calls
    // win::DoEvents in each polling round, so pumped turns true while the 0.05 s sleep is watched.
    bool pumped = false;
    win::Post([&] { pumped = true; });
    EXPECT_TRUE(ShellAndWait({"sleep", "0.05"}));
    EXPECT_TRUE(pumped);
}

// A build manager killed while its compiler runs leaves no compiler behind: the compiler (here one
// that would run for a minute) ends with it. The compiler holds the pipe's writing end, so the read
// sees the end of the pipe once the compiler has gone.
TEST_F(ShellAndWaitTest, TheCompilerEndsWithItsBuildManager) {
    // The forked child plays the build manager. It closes the read end, so the write end is held
    // only by it and by the compiler it starts.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t manager = ::fork();
    ASSERT_GE(manager, 0);
    if (manager == 0) {
        ::close(pipe[0]);
        // The compiler would run for a minute, so only its ending with the killed manager can
        // close the pipe within the poll's 20 s.
        ShellAndWait({"sleep", "60"});
        ::_exit(0);
    }
    ::close(pipe[1]);
    ::usleep(200000); // the compiler has started
    ::kill(manager, SIGKILL);
    ::waitpid(manager, nullptr, 0);
    // The manager is already reaped, so the compiler is the last writer left; the read end becomes
    // readable (at end of file) only once it has gone.
    pollfd ended{pipe[0], POLLIN, 0};
    ASSERT_EQ(::poll(&ended, 1, 20000), 1) << "the compiler outlived its build manager";
    char byte = 0;
    // A read of 0 bytes is end of file: nothing was written and no writer is left.
    EXPECT_EQ(::read(pipe[0], &byte, 1), 0);
    ::close(pipe[0]);
}

TEST(CompilerTest, OnlyAResultLineNamingTheBuiltFileIsAVerdict) {
    // Accepts only this exact path, so a result line about any other file is no verdict for this
    // compile.
    const NamesBuiltFile lib = [](std::string_view path) { return path == "C:\\bin\\DemoLib.dll"; };
    struct Case {
        const char* log;
        bool build;
        bool success;
    } cases[] = {
        {"Build of 'C:\\bin\\DemoLib.dll' succeeded.\r\n", true, true},
        {"Build of 'C:\\bin\\DemoApp.exe' succeeded.\r\n", false, false}, // another compile's line
        {"Build of 'C:\\bin\\DemoApp.exe' failed.\r\nBuild of 'C:\\bin\\DemoLib.dll' succeeded.\r\n", true,
         true},
        {"Build of 'C:\\bin\\DemoLib.dll' failed.\r\n", true, false},
        {"", false, false},
    };
    // Case three shows that another compile's failed line is skipped, so the library's own success
    // stands; the empty log reports neither a build nor a success.
    for (const auto& c : cases) {
        EXPECT_EQ(LogReportsBuild(c.log, lib), c.build) << c.log;
        EXPECT_EQ(LogReportsSuccess(c.log, lib), c.success) << c.log;
    }
}

// Paths with blanks stay single elements, since no shell splits them. BuildLogPath adds "\" only
// when it is missing, so "C:\" gives "C:\VBResult.log".
TEST(CompilerTest, CommandLineKeepsEveryPathWhole) {
    EXPECT_EQ(CompileArguments("C:\\VB 98\\vb6.exe", "..\\a b\\p.vbp", "C:\\Tools\\VBResult.log", ""),
              (std::vector<std::string>{"C:\\VB 98\\vb6.exe", "..\\a b\\p.vbp", "/make", "/out",
                                        "C:\\Tools\\VBResult.log"}));
    EXPECT_EQ(CompileArguments("vb6", "p.vbp", "l.log", "..\\bin\\"),
              (std::vector<std::string>{"vb6", "p.vbp", "/make", "/out", "l.log", "/outdir", "..\\bin\\"}));
    EXPECT_EQ(BuildLogPath("C:\\Tools"), "C:\\Tools\\VBResult.log");
    EXPECT_EQ(BuildLogPath("C:\\"), "C:\\VBResult.log");
}

// The first BuildLog locks the folder and gets the known name. While it lives, each further one
// gets "VBResult-<pid>-<n>.log", where n comes from a counter shared by the whole process, so two
// logs in one process still differ.
TEST_F(ShellAndWaitTest, EachBuildManagerOfAFolderHasALogOfItsOwn) {
    std::filesystem::create_directories(machine.DriveC() / "Tools");
    auto first = std::make_unique<BuildLog>("C:\\Tools");
    EXPECT_TRUE(first->Known());
    EXPECT_EQ(first->Path(), "C:\\Tools\\VBResult.log");
    std::string second;
    {
        const BuildLog other("C:\\Tools");
        EXPECT_FALSE(other.Known()) << "the folder's log is taken";
        second = other.Path();
        EXPECT_EQ(second.rfind("C:\\Tools\\VBResult-", 0), 0u) << second;
        EXPECT_NE(second, first->Path());
        // This temporary claims a name while other still lives, so the counter gives it a
        // different n.
        EXPECT_NE(BuildLog("C:\\Tools").Path(), second) << "a third one has another name again";
        // Something is written to other's own log so that its removal, checked after the block,
        // proves the destructor deletes it.
        win::WriteFileAtomic(win::ToNative(second), "Build of 'a.dll' failed.");
    }
    EXPECT_FALSE(win::FileExists(second)) << "its own log goes with it";
    // Resetting first closes its folder descriptor, which releases the flock, so the next BuildLog
    // gets the known name again.
    first.reset();
    EXPECT_TRUE(BuildLog("C:\\Tools").Known()) << "free again";
}

TEST_F(ShellAndWaitTest, LettingGoOfALogNeverThrowsWhenItsDriveHasGone) {
    const auto drive = machine.Path() / "drives" / "x";
    std::filesystem::create_directories(drive / "Tools");
    const BuildLog first("X:\\Tools");
    std::filesystem::path own;
    {
        const BuildLog other("X:\\Tools");
        ASSERT_FALSE(other.Known());
        own = win::ToNative(other.Path());
        win::WriteFileAtomic(own, "Build of 'a.dll' failed.");
        // Renaming the drive's native folder away leaves "X:" unmapped, so ToNative now throws.
        // The destructor must therefore not look the path up again; it uses the path captured when
        // the log was claimed and ignores remove's error.
        std::filesystem::rename(drive, machine.Path() / "gone");
        EXPECT_THROW(win::ToNative(other.Path()), vb::Error) << "the drive is unknown now";
    } // must not throw (that would end the process)
    EXPECT_FALSE(std::filesystem::exists(machine.Path() / "gone" / own.filename()))
        << "its own log still goes";
}

// Blank lines and failed result lines are dropped, and both "\n" and "\r\n" end a line. In case
// five the first line's path holds "failed.", but its last word is "failed.", so it is dropped;
// the second line ends in "trailing words", so it is no result line and is kept.
TEST(CompilerTest, TheReasonIsWhatTheLogSaysBesideItsVerdict) {
    const std::pair<const char*, const char*> cases[] = {
        {"Compile Error in File 'm.bas', Line 97 : Expected End Sub\r\nBuild of 'a.dll' failed.\r\n",
         "Compile Error in File 'm.bas', Line 97 : Expected End Sub"},
        {"Path not found\r\n\r\nBUILD OF 'a.dll' FAILED.", "Path not found"},
        {"first\nsecond\r\nBuild of 'a.dll' failed.", "first; second"},
        {"Build of 'a.dll' failed.\r\n", ""},
        {"Build of 'C:\\failed.d\\a.dll' failed.\r\nBuild of 'C:\\x' failed. trailing words",
         "Build of 'C:\\x' failed. trailing words"},
        {"", ""},
    };
    for (const auto& [log, reason] : cases)
        EXPECT_EQ(FailureReason(log), reason) << log;
}

// Only the last word after the closing quote decides. "failed. before, then build of 'a.dll'
// succeeded." succeeds because its last word is "succeeded."; "... succeeded. twice" ends in
// "twice", and "Build of a.dll" lacks the opening quote, so both are no verdict.
TEST(CompilerTest, TheLogDecides) {
    struct Case {
        const char* log;
        bool build;
        bool success;
    } cases[] = {
        {"Build of 'C:\\bin\\a.dll' succeeded.\r\n", true, true},
        {"Compile Error in File 'm.bas', Line 3 : Block If without End If\r\nBuild of 'a.dll' failed.\r\n",
         true, false},
        {"BUILD OF 'a.dll' FAILED.", true, false},
        {"failed. before, then build of 'a.dll' succeeded.", true, true},
        {"", false, false},
        {"The project could not be opened", false, false},
        // The path between the quotes is never read for the verdict.
        {"Build of 'C:\\vb6\\bin\\OnFailed.dll' succeeded.\r\n", true, true},
        {"Build of 'C:\\Jobs\\JobFailed.exe' succeeded.", true, true},
        {"Build of 'C:\\x.failed.old\\a.dll' succeeded.\r\n", true, true},
        {"Build of 'C:\\it' failed. now\\a.dll' succeeded.", true, true},
        {"Build of 'C:\\x succeeded.\\a.dll' failed.", true, false},
        // A group's log: one result line per project, and one failure fails it.
        {"Build of 'a.dll' succeeded.\r\nPath not found\r\nBuild of 'b.exe' failed.\r\n", true, false},
        // Only a result line's own form: "build of" and "failed." elsewhere are no verdict.
        {"The build of the group failed.", false, false},
        {"Build of 'a.dll' succeeded. twice", false, false},
        {"Build of a.dll succeeded.", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogReportsBuild(c.log), c.build) << c.log;
        EXPECT_EQ(LogReportsSuccess(c.log), c.success) << c.log;
    }
    // "..\a\p.vbp" is 10 characters, so the rule is 10 "=". The log's own CR LF plus the appended
    // one end the block in a blank line.
    EXPECT_EQ(FailedLogBlock("..\\a\\p.vbp", "Build of 'p.dll' failed.\r\n"),
              "..\\a\\p.vbp\r\n==========\r\nBuild of 'p.dll' failed.\r\n\r\n");
}

// Versions compare number by number, major first. {1,1,0} against {1,0,10} is not older, because
// minor 1 > 0 decides before revision is read; {1,2,0} is older than {1,10,0}, because 2 < 10 as
// numbers.
TEST(CompilerTest, VersionsCompareByMajorMinorRevision) {
    struct Case {
        ProjectVersion requested, current;
        bool older;
    } cases[] = {
        {{1, 1, 0}, {1, 0, 10}, false}, {{1, 2, 0}, {1, 10, 0}, true},   {{1, 0, 3}, {1, 0, 3}, false},
        {{0, 9, 99}, {1, 0, 0}, true},  {{2, 0, 0}, {1, 99, 99}, false}, {{1, 0, 2}, {1, 0, 3}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOlderVersion(c.requested, c.current), c.older)
            << c.requested.Major << "." << c.requested.Minor << "." << c.requested.Revision;
    // Val reads the leading number, 0 when there is none. "2.5" rounds half to even, giving 2, and
    // "99999999999" exceeds 32 bits, so CLng raises vb::Error.
    EXPECT_EQ(ProjectNumber(""), 0);
    EXPECT_EQ(ProjectNumber("abc"), 0);
    EXPECT_EQ(ProjectNumber("10 "), 10);
    EXPECT_EQ(ProjectNumber("2.5"), 2);
    EXPECT_EQ(ProjectNumber("-1"), -1);
    EXPECT_THROW(ProjectNumber("99999999999"), vb::Error);
}

// Each path is put in quotes for the command and those quotes are doubled inside the script's
// string literal. A quote within a path is doubled in the same way, as in "C:\a""b\x.ocx". Every
// line ends in CR LF.
TEST(RegistrationScriptTest, LinesQuoteThePathForRegSvr32AndForVBScript) {
    EXPECT_EQ(ScriptOpening() + ScriptLine("C:\\My Build\\Lib.dll") + ScriptLine("C:\\a\"b\\x.ocx") +
                  ScriptClosing(),
              "' VBScript Generated to automatically register built components\r\n"
              "Dim Wobbler\r\n"
              "Set Wobbler = CreateObject(\"Kandrix.Kandrix1.1\")\r\n"
              "Call Wobbler.Execute(\"RegSvr32 \"\"C:\\My Build\\Lib.dll\"\"\", True, False)\r\n"
              "Call Wobbler.Execute(\"RegSvr32 \"\"C:\\a\"\"b\\x.ocx\"\"\", True, False)\r\n"
              "Set WobbleR = nothing\r\n"
              "' End of Component registration\r\n");
}

} // namespace
