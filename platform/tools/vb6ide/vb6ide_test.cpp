// End-to-end tests of the host program: each runs vb6ide as a process in a temporary machine.
#include "platform/tools/vb6ide/RunProgram.h"
#include "platform/tools/vb6ide/TestGroup.h"
#include "platform/win/Paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

using vb6ide::test::Count;
using vb6ide::test::Run;

// Runs the built program with no working folder. Standard error is merged into run.output, so
// error messages are searched there too.
Run RunIde(const std::vector<std::string>& args) {
    return vb6ide::test::RunProgram(VB6IDE_PROGRAM, args);
}

using Vb6Ide = vb6ide::test::ExampleGroup;
using vb6ide::test::ReadFile;
using vb6ide::test::WithFirstCodeLine;
using vb6ide::test::WriteFile;

// --help ends with exit code 0. Each phrase only has to occur somewhere in the help text built
// from the actions' help and the footer.
TEST_F(Vb6Ide, HelpDocumentsTheActions) {
    const auto run = RunIde({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word :
         {"--script", "--do", "click <bar> <caption>", "answer <reply>", "vbaddin.ini",
          "takes its default button", "Ctrl+A, or Home then Shift+End", "panes", "\"<dialog>=<reply>\""})
        EXPECT_NE(run.output.find(word), std::string::npos) << word;
}

// Names from a project's files reach the terminal with their control characters escaped: what was
// loaded, the listing, a selection, a missing file's question and an error naming the project. C1
// controls count too: in UTF-8 (CSI, OSC) and as the narrow code page's unassigned bytes.
TEST_F(Vb6Ide, ControlCharactersFromProjectFilesNeverReachTheTerminal) {
    // hostile is the project name with raw control bytes in it. shown is how that name must reach
    // the terminal, with each control written as a \x escape.
    const std::string hostile = "Demo\x1B]0;PWN\x07\x1B[2J\xC2\x9B"
                                "2J\xC2\x9D"
                                "0;T\x07Lib";
    const std::string shown = "Demo\\x1B]0;PWN\\x07\\x1B[2J\\x9B2J\\x9D0;T\\x07Lib";
    // The same project file is edited for each case and restored right after that case's run.
    const auto project = folder / "DemoLib" / "DemoLib.vbp";
    struct Case {
        const char* what;
        std::string from, to; // the project file's line, and what it becomes
        std::vector<std::string> actions;
        std::vector<std::string> expected; // lines of the output
    };
    // The third case has no actions, so the default list runs. Its expected text comes from the
    // question about the missing member's file. In the second case, the byte the narrow code page
    // leaves unassigned is escaped, while the assigned high bytes come out converted to UTF-8.
    const Case cases[] = {
        {"the project's name",
         "Name=\"DemoLib\"",
         "Name=\"" + hostile + "\"",
         {"--do", "list", "--do", "select COrder", "--do", "compile Nope"},
         {"Loaded project " + shown + " (", "Project " + shown + " (active)", "Selected " + shown + ".COrder",
          "vb6ide: "}},
        {"a narrow name",
         "Name=\"DemoLib\"",
         "Name=\"Demo\x9D"
         "0;T\x9C\xE9Lib\"",
         {"--do", "select COrder"},
         {"Selected Demo\\x9D0;T\xC5\x93\xC3\xA9Lib.COrder"}},
        {"a missing member's file",
         "Class=COrder; COrder.cls",
         "Class=COrder; " + hostile + ".cls",
         {},
         {shown + ".cls"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto text = ReadFile(project);
        ASSERT_NE(text.find(c.from), std::string::npos);
        std::string changed = text;
        // Only the first occurrence of the line is replaced; the ASSERT above guarantees there is
        // one.
        changed.replace(changed.find(c.from), c.from.size(), c.to);
        WriteFile(project, changed);
        // Add-ins are left off so that only the project's names can reach the output.
        std::vector<std::string> args{project.string(), "--no-addins"};
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        const auto run = RunIde(args);
        // The file is restored before the checks, so a failed expectation still leaves the
        // original file for the next case.
        WriteFile(project, text);
        // Neither raw ESC nor BEL may appear anywhere in the output, not just on the expected
        // lines.
        EXPECT_EQ(run.output.find_first_of("\x1B\x07"), std::string::npos) << run.output;
        for (const char* c1 : {"\xC2\x9B", "\xC2\x9D"})
            EXPECT_EQ(run.output.find(c1), std::string::npos) << run.output;
        for (const auto& line : c.expected)
            EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

// With no actions the program plans a single list action, which prints the group, both projects
// and their components.
TEST_F(Vb6Ide, WithoutActionsItListsWhatItLoaded) {
    const auto run = RunIde({group});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"Group ", "Project DemoApp (active)", "Project DemoLib", "module modUtil",
                             "class COrder", "form frmMain"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST_F(Vb6Ide, AddInEntryClickedEditsTheSelectedModuleAndOnlyThat) {
    // Registers the test add-in's library and marks it "1", so it connects at start-up.
    InstallAddIn("1");
    struct Case {
        const char* answer;
        bool edited;
    };
    // "No" runs first, on untouched files. Because Changed compares contents, the save after "No"
    // must leave every file with its original bytes. In the reverse order, "No" would see the edit
    // left by "Yes".
    for (const Case& c : {Case{"No", false}, Case{"Yes", true}}) {
        const auto script =
            Script(std::string("select modUtil\n"
                               "click \"Project Window Module/Class Folder\" \"Insert Test Comment\"\n"
                               "answer ") +
                   c.answer + "\nsave\n");
        const auto run = RunIde({group, "--script", script.string()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Connected add-in TamsikTest.Connect (start-up)"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("Insert a comment line at the top of modUtil?"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("Disconnected add-in TamsikTest.Connect"), std::string::npos) << run.output;
        const auto changed = Changed();
        if (!c.edited) {
            EXPECT_TRUE(changed.empty()) << c.answer;
            continue;
        }
        // Exactly one file may change. Its expected text is the original copy with the comment
        // inserted below its Attribute lines.
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed.begin()->first, "DemoApp/modUtil.bas");
        EXPECT_EQ(changed.begin()->second,
                  WithFirstCodeLine(files["DemoApp/modUtil.bas"], "' Checked by TamsikTest"));
    }
}

TEST_F(Vb6Ide, DesignerEditsSaveAndCompile) {
    // The bin folder is created beforehand; the compile is expected to write bin/DemoLib.dll into
    // it.
    fs::create_directories(folder / "bin");
    const auto script = Script("rename-control frmMain txtCustomer txtClient\n"
                               "add-control frmMain CommandButton cmdExtra\n"
                               "save DemoApp\n"
                               "compile DemoLib\n");
    const auto run = RunIde({group, "--script", script.string(), "--no-addins"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line :
         {"Renamed frmMain.txtCustomer to txtClient", "Added VB.CommandButton cmdExtra to frmMain",
          "Saved DemoApp", "Compiled DemoLib to "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    const auto changed = Changed();
    EXPECT_TRUE(changed.contains("bin/DemoLib.dll"));
    ASSERT_TRUE(changed.contains("DemoApp/frmMain.frm"));
    const auto& form = changed.at("DemoApp/frmMain.frm");
    EXPECT_NE(form.find("Begin VB.TextBox txtClient"), std::string::npos);
    EXPECT_NE(form.find("Begin VB.CommandButton cmdExtra"), std::string::npos);
    // The form and the DLL are the only changes: saving DemoApp must write its other files byte
    // for byte unchanged.
    EXPECT_EQ(changed.size(), 2u) << "nothing else written";
}

TEST_F(Vb6Ide, AddedEntriesAreKeptBetweenRuns) {
    InstallAddIn("1");
    const std::string entry = "Insert Test Comment  [TamsikTest]";
    // No group is opened here; the three runs share the machine folder, so the bars saved by one
    // run are loaded by the next.
    auto run = RunIde({"--do", "bar \"Project Window Module/Class Folder\""});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, entry), 1) << run.output;

    // Not loaded this time: the entry left by the last run is still on its bar.
    ASSERT_TRUE(win::WritePrivateProfileString("Add-Ins32", "TamsikTest.Connect", "0", "vbaddin.ini"));
    run = RunIde({"--do", "bar \"Project Window Module/Class Folder\"", "--do", "addins"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, entry), 1) << run.output;
    // The trailing "\n" pins the value to exactly "0".
    EXPECT_NE(run.output.find("Add-in TamsikTest.Connect=0\n"), std::string::npos) << run.output;

    // Loaded again: it replaces its old entry instead of adding a second one.
    run = RunIde(
        {"--do", "load-addin TamsikTest.Connect", "--do", "bar \"Project Window Module/Class Folder\""});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Connected add-in TamsikTest.Connect (after start-up)"), std::string::npos);
    EXPECT_EQ(Count(run.output, entry), 1) << run.output;
}

TEST_F(Vb6Ide, LoadingAnAddInConnectedAlreadyKeepsItWithANote) {
    // Already connected once at start-up, the add-in is asked to load twice more.
    InstallAddIn("1"); // connected at start-up
    const auto run =
        RunIde({group, "--do", "load-addin TamsikTest.Connect", "--do", "load-addin TamsikTest.Connect",
                "--do", "select modUtil", "--do",
                "click \"Project Window Module/Class Folder\" \"Insert Test Comment\"", "--do", "answer No"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Each repeated load-addin gives the note and no failure, so the exit code stays 0.
    EXPECT_EQ(Count(run.output, "Add-in TamsikTest.Connect is connected already\n"), 2) << run.output;
    // Counting is case-sensitive, so "Connected add-in" does not match inside "Disconnected
    // add-in": the one match is the start-up connect.
    EXPECT_EQ(Count(run.output, "Connected add-in TamsikTest.Connect"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "Disconnected add-in TamsikTest.Connect"), 1) << run.output;
}

TEST_F(Vb6Ide, AFailingActionStopsTheRunWithExitCode1) {
    const auto run = RunIde({group, "--script", Script("list\nselect Nobody\nsave\n").string()});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("vb6ide: " + (machine.Path() / "script.txt").string() +
                              ":2: no open project has a component \"Nobody\""),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Saved"), std::string::npos) << "later actions do not run";
}

// A script that is a device or a pipe is refused at once: nothing is read from it, nothing waits.
TEST_F(Vb6Ide, AScriptThatIsNotARegularFileIsAUsageError) {
    const auto pipe = machine.Path() / "pipe";
    // Owner-only FIFO with no writer.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A read of /dev/zero never ends, and opening the FIFO for reading blocks without a writer.
    // The run returning at all shows that neither was read.
    for (const std::string& file : {std::string("/dev/zero"), pipe.string()}) {
        const auto run = RunIde({"--script", file});
        EXPECT_EQ(run.exitCode, 2) << file << run.output;
        EXPECT_NE(run.output.find("vb6ide: " + file + ": not a regular file"), std::string::npos)
            << run.output;
    }
}

TEST_F(Vb6Ide, ABadCommandLineExitsWith2) {
    // The cases are an unknown option, a script that does not exist, and --script without a value.
    // Each must be reported as a usage error.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--no-such-option"},
                                                 {"--script", (folder / "missing.txt").string()},
                                                 {"--script"}}) {
        const auto run = RunIde(args);
        EXPECT_EQ(run.exitCode, 2) << args.front() << "\n" << run.output;
        // rfind at position 0 checks that the output starts with the program's prefix.
        EXPECT_EQ(run.output.rfind("vb6ide: ", 0), 0u) << run.output;
    }
}

// Every action is checked before the first runs: a script with an unknown action or a wrong number
// of words does nothing, not even the edits and saves above the bad line.
TEST_F(Vb6Ide, ABadActionAnywhereIsAUsageErrorBeforeAnythingIsDone) {
    // A valid edit put before the bad action; it must not take effect.
    const std::string edit = "rename-control frmMain txtCustomer txtClient";
    const std::string scriptFile = (machine.Path() / "script.txt").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
        std::string script{}; // written to the script file before the run
    };
    // Each case is a valid edit and save followed by one bad action. Words that can be checked
    // without a project fail the same way as an unknown action. A negative wait and a wait too
    // large both give the usage message rather than "not a number".
    const Case cases[]{
        {{group, "--do", edit, "--do", "save", "--do", "frobnicate"},
         "vb6ide: --do: unknown action \"frobnicate\""},
        {{group, "--do", edit, "--do", "save", "--do", "save DemoApp DemoLib"},
         "vb6ide: --do: usage: save [<project>]"},
        {{group, "--do", edit, "--do", "save", "--do", "answer CorLib Set.bpf"},
         "vb6ide: --do: usage: answer <reply>; a reply with blanks goes in double quotes: answer \"CorLib "
         "Set.bpf\""},
        {{group, "--do", "answer Yes", "--do", edit}, "vb6ide: --do: an answer must follow an action"},
        {{group, "--script", scriptFile},
         "vb6ide: " + scriptFile + ":3: unknown action \"fly\"",
         edit + "\nsave\nfly away\n"},
        {{group, "--script", scriptFile},
         "vb6ide: " + scriptFile + ":3: a quote is not closed",
         edit + "\nsave\nclick \"Code\n"},
        // The words that need no project: numbers, times, words from a fixed set, control names.
        {{group, "--do", edit, "--do", "save", "--do", "wait soon"},
         "vb6ide: --do: \"soon\" is not a number"},
        {{group, "--do", edit, "--do", "save", "--do", "wait -1"},
         "vb6ide: --do: usage: wait <milliseconds>"},
        {{group, "--do", edit, "--do", "save", "--do", "wait 4294967296"},
         "vb6ide: --do: usage: wait <milliseconds>"},
        {{group, "--do", edit, "--do", "save", "--do", "place-bar Pilvex 4 120 80 maybe"},
         "vb6ide: --do: \"maybe\" is not one of: shown, hidden"},
        {{group, "--do", edit, "--do", "save", "--do", "place-bar Pilvex 4 left 80 shown"},
         "vb6ide: --do: \"left\" is not a number"},
        {{group, "--do", edit, "--do", "save", "--do", "load-addin Pilvex.Connect later"},
         "vb6ide: --do: usage: load-addin <ProgID> [command-line]"},
        {{group, "--do", edit, "--do", "save", "--do", "cursor 3 five"},
         "vb6ide: --do: \"five\" is not a number"},
        {{group, "--do", edit, "--do", "save", "--do", "selection 1 1 2 x"},
         "vb6ide: --do: \"x\" is not a number"},
        {{group, "--do", edit, "--do", "save", "--do", "scc-status modUtil high"},
         "vb6ide: --do: \"high\" is not a number"},
        {{group, "--do", edit, "--do", "save", "--do", "press frmOptions cmdGo(x)"},
         "vb6ide: --do: \"cmdGo(x)\": the index \"x\" is not a number from 0 to 32767"},
        {{group, "--do", edit, "--do", "save", "--do", "select-controls frmMain cmdAction(0) cmdAction(-1)"},
         "vb6ide: --do: \"cmdAction(-1)\": the index \"-1\" is not a number from 0 to 32767"},
        {{group, "--script", scriptFile},
         "vb6ide: " + scriptFile + ":3: \"hidden!\" is not one of: shown, hidden",
         edit + "\nsave\nplace-bar Pilvex 4 0 0 hidden!\n"},
    };
    for (const auto& c : cases) {
        // Rewrites the script file for every case; for the --do cases it is left empty.
        Script(c.script);
        const auto run = RunIde(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message << "\n" << run.output;
        // The "\n" makes the message the whole rest of its line.
        EXPECT_NE(run.output.find(c.message + "\n"), std::string::npos) << run.output;
        // No rename message and no changed file show that the actions before the bad one never
        // ran.
        EXPECT_EQ(run.output.find("Renamed"), std::string::npos) << run.output;
        EXPECT_TRUE(Changed().empty()) << c.message;
    }
}

TEST_F(Vb6Ide, AProjectThatCannotBeOpenedFailsTheRun) {
    // Open raises a vb::Error. main reports it as "run-time error" with its number, prefixed with
    // the path, and the run ends with exit code 1.
    const auto run = RunIde({(folder / "Missing.vbp").string()});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Missing.vbp: run-time error"), std::string::npos) << run.output;
}

} // namespace
