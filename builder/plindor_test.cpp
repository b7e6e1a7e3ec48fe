// End-to-end tests of the program: each runs plindor as a process in a temporary machine, in the
// folder of the example build project.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "builder/TestBuilder.h"
#include "builder/frmBuilder.h"
#include "platform/mail/MailStore.h"
#include "platform/sourcesafe/LocalFiles.h"
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/Store.h"
#include "platform/tools/vb6ide/RunProgram.h"
#include "platform/vb/Strings.h"
#include "shared/RegistryTools.h"

namespace {

class PlindorTest : public builder_test::BuilderTest {
protected:
    void SetUp() override {
        const auto work = machine.DriveC() / "Work";
        std::filesystem::create_directories(work / "vb6" / "bin");
        std::filesystem::copy(std::filesystem::path(EXAMPLES_FOLDER) / "vb6", work / "vb6",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(std::filesystem::path(EXAMPLES_FOLDER) / "builder", work / "builder",
                              std::filesystem::copy_options::recursive);
        RegistryTools::subSetRegistryValue(frmBuilder::VBCommandKey, "", "\"C:\\VB\\vb6ide.exe\" \"%1\"");
        // The program keeps its build log and event logs in its own folder: each test runs its own
        // copy (a hard link where it can), so that tests running at once do not share those files.
        const auto tools = machine.DriveC() / "Tools";
        std::filesystem::create_directories(tools);
        std::error_code linkError;
        std::filesystem::create_hard_link(PLINDOR_PROGRAM, tools / "plindor", linkError);
        if (linkError)
            std::filesystem::copy_file(PLINDOR_PROGRAM, tools / "plindor");
    }

    vb6ide::test::Run Plindor(const std::vector<std::string>& args) {
        return vb6ide::test::RunProgram((machine.DriveC() / "Tools" / "plindor").string(), args,
                                        machine.DriveC() / "Work" / "builder");
    }

    // The splitter control is not registered in the test machine: its message comes first.
    static std::vector<std::string> Args(std::vector<std::string> args) {
        args.insert(args.begin(), {"--answer", "OK"});
        return args;
    }

    std::string Demo() { return ReadFile("C:\\Work\\builder\\Demo.bpf"); }

    // Runs plindor with a terminal (a pseudo-terminal) as standard input, on which typed is waiting
    // already; standard output and error go to the terminal too, or to the file output when one is
    // given. What the terminal showed is returned with the exit code.
    vb6ide::test::Run PlindorAtTerminal(const std::vector<std::string>& args, const std::string& typed,
                                        const std::filesystem::path& output = {}) {
        vb6ide::test::Run run;
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return run;
        }
        const std::string terminal = ::ptsname(master);
        const std::string program = (machine.DriveC() / "Tools" / "plindor").string();
        const std::string folder = (machine.DriveC() / "Work" / "builder").string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        EXPECT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        const pid_t child = ::fork();
        if (child == 0) {
            // Only calls that are safe between fork and exec.
            ::setsid();
            const int in = ::open(terminal.c_str(), O_RDWR);
            const int out = output.empty() ? in : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 ||
                ::chdir(folder.c_str()) != 0)
                ::_exit(127);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        // The terminal's screen until the program has gone (the terminal then reads as closed).
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(master);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
};

TEST_F(PlindorTest, HelpDocumentsTheCommandLineAndTheActions) {
    const auto run = Plindor({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"--script", "--do", "--answer", "show", "queue-add <project>",
                             "list tree|references|queue|info|status|title|menu|options", "answer <reply>",
                             "takes its default button", "TAMSIK_MACHINE", "\"<dialog>=<reply>\"",
                             "only when standard input and output are both a terminal"})
        EXPECT_NE(run.output.find(word), std::string::npos) << word;
}

TEST_F(PlindorTest, WithoutActionsTheWindowClosesAfterStartUp) {
    const auto run = Plindor(Args({}));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto missing = Plindor(Args({"Missing.bpf"}));
    EXPECT_EQ(missing.exitCode, 1) << "the file could not be opened";
    EXPECT_NE(missing.output.find("Could not open C:\\Work\\builder\\Missing.bpf project"), std::string::npos)
        << missing.output;
}

TEST_F(PlindorTest, OpensTheExampleAndListsWhatTheWindowShows) {
    const auto run =
        Plindor(Args({"Demo.bpf", "--answer", "No", "--do", "list title", "--do", "list tree", "--do",
                      "select DemoApp.vbp", "--do", "list references", "--do", "list queue"}));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* shown :
         {"DO NOT have compatability set", "Plindor Projects  [vbgroup]",
          "  ..\\vb6\\demoapp\\demoapp.vbp  [vbproject]", "    Members  [vbform]",
          "References of ..\\vb6\\demoapp\\demoapp.vbp", "*\\a..\\demolib\\demolib.vbp",
          "1. [x] demoreport\\demoreport.vbp | ..\\vb6\\demolib\\demolib.vbp | Compatible"})
        EXPECT_NE(run.output.find(shown), std::string::npos) << shown << "\n" << run.output;
}

TEST_F(PlindorTest, ChangedQueueAndTheSavePromptAnsweredEachWay) {
    const std::string original = Demo();
    const auto no = Plindor(
        Args({"Demo.bpf", "--answer", "No", "--answer", "No", "--do", "queue \"Arrange Queued Items\" 1"}));
    EXPECT_EQ(no.exitCode, 0) << no.output;
    EXPECT_NE(no.output.find("Save your Builder project?"), std::string::npos) << no.output;
    EXPECT_EQ(Demo(), original);

    const auto cancel =
        Plindor(Args({"Demo.bpf", "--answer", "No", "--answer", "Cancel", "--do", "check 2 off"}));
    EXPECT_EQ(cancel.exitCode, 1) << cancel.output;
    EXPECT_NE(cancel.output.find("the window stayed open"), std::string::npos) << cancel.output;
    EXPECT_EQ(Demo(), original);

    const auto yes = Plindor(
        Args({"Demo.bpf", "--answer", "No", "--answer", "Yes", "--do", "queue \"Arrange Queued Items\" 1"}));
    EXPECT_EQ(yes.exitCode, 0) << yes.output;
    EXPECT_EQ(Demo(),
              "project=..\\vb6\\demolib\\demolib.vbp\r\nproject=..\\vb6\\demoapp\\demoapp.vbp\r\n"
              "project=demoreport\\demoreport.vbp\r\n"
              "queue=*..\\vb6\\demolib\\demolib.vbp,\r\nqueue=*..\\vb6\\demoapp\\demoapp.vbp,\r\n"
              "queue=*demoreport\\demoreport.vbp,..\\vb6\\demolib\\demolib.vbp\r\n"
              "breakonerror=True\r\nchangerefs=False\r\nbuilddir=..\\vb6\\bin\\\r\nbreakcompat=False\r\n"
              "getonbuild=False\r\nversion=\r\n");
}

// Replies that name their dialogs hold whether or not the splitter control's message comes first.
TEST_F(PlindorTest, NamedRepliesHoldWhetherOrNotTheSplitterMessageComes) {
    const std::string original = Demo();
    const auto bpf = machine.DriveC() / "Work" / "builder" / "Demo.bpf";
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        if (registered) {
            const auto regsvr32 = vb6ide::test::RunProgram(REGSVR32_PROGRAM, {"/s", TAMSIK_SPLITTER_OCX});
            ASSERT_EQ(regsvr32.exitCode, 0) << regsvr32.output;
        }
        std::ofstream(bpf, std::ios::binary | std::ios::trunc) << original;
        const auto run =
            Plindor({"Demo.bpf", "--answer", "You are attempting=No", "--answer",
                     "save your builder project?=Yes", "--do", "queue \"Arrange Queued Items\" 1"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("The splitter control") != std::string::npos, !registered) << run.output;
        EXPECT_NE(run.output.find("continue with your build?\n  (Yes/No, Enter = Yes) No\n"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(Demo(), original) << "arranged and saved";
        EXPECT_EQ(Demo().find("project=..\\vb6\\demolib\\demolib.vbp\r\n"), 0u) << Demo();
    }
}

// The splitter control's message shares the title "Plindor" with the build's question, but offers
// only OK: a reply named by that title and saying No is the question's.
TEST_F(PlindorTest, AReplyNamedByTheTitleReachesTheQuestionPastTheSplitterMessage) {
    const auto run = Plindor({"Demo.bpf", "--answer", "PLINDOR=No", "--do", "list status"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("The splitter control"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("continue with your build?\n  (Yes/No, Enter = Yes) No\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Built 3 components."), std::string::npos) << run.output;
}

// Where the VB program is not registered, a file dialog asks for it first: a reply named for the
// build's question passes it (the dialog is cancelled) and the message that follows it.
TEST_F(PlindorTest, AReplyNamedForTheQuestionPassesTheFileDialogAskingForTheVBProgram) {
    RegistryTools::subSetRegistryValue(frmBuilder::VBCommandKey, "", "");
    const auto run = Plindor({"Demo.bpf", "--answer", "PLINDOR=No", "--do", "list status"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[Please enter path to Visual Basic executable file] path (empty to cancel): "
                              "(cancelled)\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("continue with your build?\n  (Yes/No, Enter = Yes) No\n"), std::string::npos)
        << run.output;
}

TEST_F(PlindorTest, WatchingTheInboxServesARequestDroppedIntoTheBuilderFolder) {
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    const auto store = mail::MailStore::OfMachine();
    const auto folder = store.CreateFolder({"Inbox", "Builder"});
    const std::string request = "From: Ann <ann@example.org>\r\nSubject: build request\r\n\r\n"
                                "BUILD,PROJECT C:\\Work\\vb6\\DemoLib\\DemoLib.vbp,PATH C:\\Windows,\r\n";
    std::ofstream(folder / "new" / "1.request.eml", std::ios::binary) << request;
    std::ofstream(folder / "new" / "2.stranger.eml", std::ios::binary)
        << "From: eve@example.org\r\nSubject: Build Request\r\n\r\nBUILD,PROJECT C:\\a.vbp,\r\n";

    const auto run = Plindor(Args({"Demo.bpf", "--answer", "No", "--do", "watch inbox 2"}));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto sent = store.Messages(store.Root() / "Outbox");
    ASSERT_EQ(sent.size(), 1u) << run.output;
    EXPECT_EQ(sent[0].subject, "Plindor failed to process your request");
    EXPECT_NE(sent[0].body.find("Reason : Output folder not allowed"), std::string::npos) << sent[0].body;
    for (const auto& message : store.Messages(folder))
        EXPECT_FALSE(message.unread) << message.file;

    std::filesystem::remove_all(folder);
    const auto missing = Plindor(Args({"Demo.bpf", "--answer", "No", "--do", "watch inbox"}));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("watching stopped: the request folder cannot be read"), std::string::npos)
        << missing.output;
}

TEST_F(PlindorTest, ABadCommandLineGivesTheUsageAndExitCode2) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--script", "Missing.txt"}, {"--do"}, {"--do", "click \"File"}}) {
        const auto run = Plindor(args);
        EXPECT_EQ(run.exitCode, 2) << args[0] << run.output;
        if (args[0] != "--do" || args.size() == 1) {
            EXPECT_NE(run.output.find("usage: plindor"), std::string::npos) << args[0] << run.output;
        }
    }
}

// Every action is checked before the command line's build project is opened and built: its verb,
// its number of words, and each word that needs no project (a word from a fixed set, a number).
TEST_F(PlindorTest, ABadActionIsAUsageErrorBeforeTheBuild) {
    std::filesystem::create_directories(machine.DriveC() / "VB");
    std::filesystem::create_symlink(VB6IDE_PROGRAM, machine.DriveC() / "VB" / "vb6ide.exe");
    const auto dll = machine.DriveC() / "Work" / "vb6" / "bin" / "DemoLib.dll";
    const std::string original = Demo();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[]{
        {{"Demo.bpf", "--do", "frobnicate now"}, "plindor: --do: unknown action \"frobnicate\"\n"},
        {{"Demo.bpf", "--do", "list queue", "--do", "close now"}, "plindor: --do: usage: close\n"},
        {{"Demo.bpf", "--do", "answer Yes"}, "plindor: --do: an answer must follow an action\n"},
        {{"Demo.bpf", "--do", "list bogus"},
         "plindor: --do: \"bogus\" is not one of: tree, references, queue, info, status, title, menu, "
         "options\n"},
        {{"Demo.bpf", "--do", "watch inbox abc"}, "plindor: --do: \"abc\" is no number of ticks\n"},
        {{"Demo.bpf", "--do", "watch inbox for 0"}, "plindor: --do: \"0\" is no number of seconds\n"},
        {{"Demo.bpf", "--do", "watch outbox"},
         "plindor: --do: usage: watch inbox [<ticks>] | watch inbox for <seconds>\n"},
        {{"Demo.bpf", "--do", "check 1 maybe"}, "plindor: --do: \"maybe\" is not one of: on, off\n"},
        {{"Demo.bpf", "--do", "check 0 on"}, "plindor: --do: no queue row \"0\"\n"},
        {{"Demo.bpf", "--do", "queue \"Move Up\" -1"}, "plindor: --do: no queue row \"-1\"\n"},
        {{"Demo.bpf", "--do", "queue bogus 1"}, "plindor: --do: the queue's menu has no entry \"bogus\"\n"},
        {{"Demo.bpf", "--do", "key queue Nokey"}, "plindor: --do: \"Nokey\" is no key\n"},
        {{"Demo.bpf", "--do", "key outside F5"},
         "plindor: --do: \"outside\" is not one of: tree, references, queue\n"},
    };
    for (const auto& c : cases) {
        const auto run = Plindor(Args(c.args));
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("[Plindor]"), std::string::npos) << "no window: " << run.output;
        EXPECT_FALSE(std::filesystem::exists(dll)) << c.message;
        EXPECT_EQ(Demo(), original) << c.message;
    }
    // A script's actions are checked the same way, each naming its line.
    WriteFile("C:\\Work\\builder\\run.txt", "list tree\ncheck 1 off\ncheck 2 perhaps\n");
    const auto script = Plindor(Args({"Demo.bpf", "--script", "run.txt"}));
    EXPECT_EQ(script.exitCode, 2) << script.output;
    EXPECT_NE(script.output.find("plindor: run.txt:3: \"perhaps\" is not one of: on, off\n"),
              std::string::npos)
        << script.output;
    EXPECT_FALSE(std::filesystem::exists(dll));
    // The same command line with good words builds, and the words do what they say.
    const auto good =
        Plindor(Args({"Demo.bpf", "--do", "check 1 OFF", "--do", "key Queue F5", "--do", "list QUEUE"}));
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_TRUE(std::filesystem::exists(dll)) << good.output;
    EXPECT_NE(good.output.find("1. [ ] demoreport\\demoreport.vbp"), std::string::npos) << good.output;
}

// The build question of start-up is asked at the terminal only when the person there sees it: with
// the output redirected to a file, the dialogs take their defaults and nothing reads the terminal.
TEST_F(PlindorTest, QuestionsAreAskedAtTheTerminalOnlyWhenItShowsThem) {
    std::filesystem::create_directories(machine.DriveC() / "VB");
    std::filesystem::create_symlink(VB6IDE_PROGRAM, machine.DriveC() / "VB" / "vb6ide.exe");
    const auto dll = machine.DriveC() / "Work" / "vb6" / "bin" / "DemoLib.dll";
    const auto log = machine.DriveC() / "Work" / "build.log";
    // Typed ahead: Enter for the splitter control's notice, "No" for the build, Enter for the rest.
    const std::string typed = "\nNo\n\n\n\n";
    const std::vector<std::string> args{"Demo.bpf", "--do", "list queue"};

    const auto redirected = PlindorAtTerminal(args, typed, log);
    EXPECT_EQ(redirected.exitCode, 0) << ReadFile("C:\\Work\\build.log");
    const std::string written = ReadFile("C:\\Work\\build.log");
    EXPECT_NE(written.find("continue with your build?\n  (Yes/No, Enter = Yes) Yes\n"), std::string::npos)
        << written;
    EXPECT_TRUE(std::filesystem::exists(dll)) << "built by default: " << written;

    std::filesystem::remove(dll);
    const auto shown = PlindorAtTerminal(args, typed);
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_NE(shown.output.find("continue with your build?"), std::string::npos) << shown.output;
    EXPECT_FALSE(std::filesystem::exists(dll)) << "answered No at the terminal: " << shown.output;
}

TEST_F(PlindorTest, ARepliesThatNoDialogTakesIsAnErrorNamingIt) {
    const auto outside = Plindor({"--answer", "Maybe"});
    EXPECT_EQ(outside.exitCode, 1) << outside.output;
    EXPECT_NE(outside.output.find("plindor: --answer: \"Maybe\" is not one of the dialog's replies (OK)\n"),
              std::string::npos)
        << outside.output;
    const auto action = Plindor(Args(
        {"--do", "click File \"Open Build Project\"", "--do", "answer Demo.bpf", "--do", "answer Extra"}));
    EXPECT_EQ(action.exitCode, 1) << action.output;
    EXPECT_NE(action.output.find("plindor: --do: no dialog asked for the answer \"Extra\"\n"),
              std::string::npos)
        << action.output;
}

// An --answer is one reply, for one dialog: one with a line break is a usage error before the window
// opens, and one that no dialog took is an error, as an "answer" action that no dialog took is.
TEST_F(PlindorTest, AnAnswerIsOneLineAndEveryAnswerIsTaken) {
    const std::string original = Demo();
    const auto twoLines = Plindor(Args({"Demo.bpf", "--answer", "No\nNo", "--do", "check 2 off"}));
    EXPECT_EQ(twoLines.exitCode, 2) << twoLines.output;
    EXPECT_NE(twoLines.output.find("plindor: --answer: a reply holds a line break (each reply answers one "
                                   "dialog)\n"),
              std::string::npos)
        << twoLines.output;
    EXPECT_EQ(twoLines.output.find("[Plindor]"), std::string::npos) << "no window: " << twoLines.output;
    EXPECT_EQ(Demo(), original);

    const auto left = Plindor(Args({"--answer", "Extra"}));
    EXPECT_EQ(left.exitCode, 1) << left.output;
    EXPECT_NE(left.output.find("plindor: --answer: no dialog asked for the answer \"Extra\"\n"),
              std::string::npos)
        << left.output;
    const auto taken = Plindor(Args({"Demo.bpf", "--answer", "No", "--answer", "No", "--do", "check 2 off"}));
    EXPECT_EQ(taken.exitCode, 0) << taken.output;
    EXPECT_EQ(Demo(), original);
}

// A run whose login dialog did not appear leaves its password unread: the error, which a scheduled
// run's log keeps, shows what it would have typed masked, as the dialog's echo would.
TEST_F(PlindorTest, APasswordThatNoLoginTookIsShownMasked) {
    const auto left = Plindor(Args({"--answer", "if asked: Login=type txtUserName \"ann\"", "--answer",
                                    "type txtPassword \"s3cret-Pa55\""}));
    EXPECT_EQ(left.exitCode, 1) << left.output;
    EXPECT_NE(left.output.find("plindor: --answer: no dialog asked for the answer \"type txtPassword "
                               "\"***********\"\"\n"),
              std::string::npos)
        << left.output;
    EXPECT_EQ(left.output.find("s3cret"), std::string::npos) << left.output;
}

TEST_F(PlindorTest, TheQueueShowsEachRowsBuildResultAndTheOptionsCanBeListed) {
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "BuildPath", "C:\\Out");
    const auto run =
        Plindor(Args({"Demo.bpf", "--answer", "No", "--do", "list queue", "--do", "list options"}));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(
        run.output.find("1. [x] demoreport\\demoreport.vbp | ..\\vb6\\demolib\\demolib.vbp | Compatible"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("  [vbproject]\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("StopProcessing : "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Interval : "), std::string::npos) << run.output;
}

// Run from the folder above the build project, whose lines then name projects that are not there:
// each row of the queue fails with its project named, and the run exits 1.
TEST_F(PlindorTest, RowsWhoseProjectsAreNotFoundFailAndTheRunExits1) {
    const auto run =
        vb6ide::test::RunProgram((machine.DriveC() / "Tools" / "plindor").string(),
                                 Args({"builder/Demo.bpf", "--do", "list queue"}), machine.DriveC() / "Work");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("has lines that were not read"), std::string::npos) << run.output;
    for (const char* project :
         {"demoreport\\demoreport.vbp", "..\\vb6\\demoapp\\demoapp.vbp", "..\\vb6\\demolib\\demolib.vbp"})
        EXPECT_NE(run.output.find(std::string("plindor: the build of ") + project +
                                  " failed: the project file could not be read"),
                  std::string::npos)
            << project << "\n"
            << run.output;
    EXPECT_EQ(run.output.find("[building]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Error 5"), std::string::npos) << run.output;
}

// With the splitter control registered the build's Yes/No question is the first dialog: a reply it
// does not take stops start-up there, before the build, and nothing is built or saved.
TEST_F(PlindorTest, ARefusedReplyStopsBeforeTheBuild) {
    const auto registered = vb6ide::test::RunProgram(REGSVR32_PROGRAM, {TAMSIK_SPLITTER_OCX});
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
    std::filesystem::create_directories(machine.DriveC() / "VB");
    std::filesystem::create_symlink(VB6IDE_PROGRAM, machine.DriveC() / "VB" / "vb6ide.exe");
    const std::string original = Demo();
    const auto run = Plindor({"Demo.bpf", "--answer", "OK", "--do", "list status"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("plindor: --answer: \"OK\" is not one of the dialog's replies (Yes/No)\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Status:"), std::string::npos) << "the actions do not run: " << run.output;
    EXPECT_FALSE(std::filesystem::exists(machine.DriveC() / "Work" / "vb6" / "bin" / "DemoLib.dll"))
        << run.output;
    EXPECT_EQ(Demo(), original);
}

// Without a VB program nothing is built: the run says how to set one and exits 1, and never says
// that no project is checked.
TEST_F(PlindorTest, WithoutAVBProgramTheRunFailsAndSaysHowToSetIt) {
    RegistryTools::subSetRegistryValue(frmBuilder::VBCommandKey, "", "");
    const auto run = Plindor(Args({"Demo.bpf", "--answer", "You are attempting=Yes", "--do", "list queue"}));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(
        run.output.find("No VB program is set, so nothing was built. Register the development environment "
                        "under HKEY_CLASSES_ROOT\\VisualBasic.Project\\shell\\open\\command"),
        std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("No projects checked"), std::string::npos) << run.output;
    EXPECT_NE(
        run.output.find("plindor: the build of ..\\vb6\\demolib\\demolib.vbp failed: no VB program is set"),
        std::string::npos)
        << run.output;
}

// A registry that cannot be read is said as such, with its file and why, not as a VB program left
// unset (registering one would fail the same way); the hive file is left as it was.
TEST_F(PlindorTest, AnUnreadableRegistryIsNamedInsteadOfAMissingVBProgram) {
    win::Registry::CloseHive();
    const auto hive = machine.Path() / "registry.db";
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(hive.string() + suffix);
    const std::string damaged = "not a database, somebody's data" + std::string(5000, 'x');
    std::ofstream(hive, std::ios::binary) << damaged;
    const auto run = Plindor(Args({"Demo.bpf", "--answer", "You are attempting=Yes", "--do", "list queue"}));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(
        run.output.find("The registry cannot be read, so no VB program was found and nothing was built: "
                        "registry hive " +
                        hive.string() + ": "),
        std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("No VB program is set"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(
                  "plindor: the build of ..\\vb6\\demolib\\demolib.vbp failed: the registry cannot be read"),
              std::string::npos)
        << run.output;
    std::ifstream in(hive, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged) << "the hive was changed";
}

// A version number that does not fit fails its row before the build, and the rest of the queue builds;
// an Abort at the error report ends the run, which exits 1 saying so.
TEST_F(PlindorTest, ARefusedVersionAndAnAbortAtTheErrorReportExit1) {
    std::filesystem::create_directories(machine.DriveC() / "VB");
    std::filesystem::create_symlink(VB6IDE_PROGRAM, machine.DriveC() / "VB" / "vb6ide.exe");
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    const std::string original = ReadFile(lib);
    WriteFile(lib, vb::Replace(original, "MajorVer=1", "MajorVer=99999999999"));
    WriteFile("C:\\Work\\builder\\Demo.bpf", vb::Replace(Demo(), "version=", "version=9.0.0"));
    const auto refused =
        Plindor(Args({"Demo.bpf", "--answer", "You are attempting=Yes", "--do", "list queue"}));
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(
        refused.output.find("plindor: the build of ..\\vb6\\demolib\\demolib.vbp failed: the version "
                            "number MajorVer=99999999999 of ..\\vb6\\demolib\\demolib.vbp does not fit"),
        std::string::npos)
        << refused.output;
    EXPECT_TRUE(std::filesystem::exists(machine.DriveC() / "Work" / "vb6" / "bin" / "DemoApp.exe"));
    EXPECT_TRUE(std::filesystem::exists(machine.DriveC() / "Work" / "vb6" / "bin" / "DemoReport.dll"));
    EXPECT_EQ(refused.output.find("Overflow"), std::string::npos) << refused.output;

    // A value the report stops at: its default, Abort, ends the run.
    WriteFile(lib, vb::Replace(original, "CodeViewDebugInfo=0", "CodeViewDebugInfo=99999999999"));
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "Debug Build", "True");
    const auto aborted =
        Plindor(Args({"Demo.bpf", "--answer", "You are attempting=Yes", "--do", "list queue"}));
    EXPECT_EQ(aborted.exitCode, 1) << aborted.output;
    EXPECT_NE(
        aborted.output.find("plindor: the run was abandoned at an error report: Error 6: Overflow, at line "
                            "1060 in Plindor: frmBuilder.mnuFileBuild_Click"),
        std::string::npos)
        << aborted.output;
    EXPECT_EQ(aborted.output.find("[building]"), std::string::npos) << aborted.output;
}

TEST_F(PlindorTest, AFailingActionSaysWhere) {
    const auto run = Plindor(Args({"--do", "select Nothing.vbp"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("--do: no project \"Nothing.vbp\" is in the tree"), std::string::npos)
        << run.output;
}

// A message quoting a name shows its control characters escaped (C0, and C1 in UTF-8).
TEST_F(PlindorTest, AFailingActionsMessageShowsControlCharactersEscaped) {
    const auto run = Plindor(Args({"--do", "select \"Nope\x1B]0;T\x07\xC2\x9B"
                                           "2J\""}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("--do: no project \"Nope\\x1B]0;T\\x07\\x9B2J\" is in the tree"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find_first_of("\x1B\x07"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\xC2\x9B"), std::string::npos) << run.output;
}

// A request with GET and BUILD, served by a plindor that logged in to the source-control database
// before watching: the broken working copy of a class is replaced by the stored one, the compiler
// builds the library into the requested folder, and the reply carries the built file.
TEST_F(PlindorTest, AMailRequestGetsTheLatestSourcesBuildsAndRepliesWithTheBuiltFile) {
    namespace ss = sourcesafe;
    std::filesystem::create_directories(machine.DriveC() / "VB");
    std::filesystem::create_symlink(VB6IDE_PROGRAM, machine.DriveC() / "VB" / "vb6ide.exe");
    // The database lets the machine's own account in without a password.
    const auto vss = machine.DriveC() / "VSS";
    std::filesystem::create_directories(vss);
    ss::Store::Create(vss / "srcsafe.db", {.adminPassword = "admin", .kdfIterations = 1000});
    ss::SrcSafeIni::Write(vss / "srcsafe.ini", "srcsafe.db", true);
    const std::string order = "C:\\Work\\vb6\\DemoLib\\COrder.cls";
    const std::string stored = ReadFile(order);
    {
        ss::Store store(vss / "srcsafe.db");
        const std::string me = ss::MachineUserName();
        if (!store.FindUser(me))
            store.AddUser(me, "unused-pw");
        const auto admin = *store.FindUser("Admin");
        const auto demo = store.AddProject(1, "Demo", admin, "");
        const auto lib = store.AddProject(demo.id, "DemoLib", admin, "");
        store.AddFile(lib.id, "COrder.cls", stored, admin, "");
        store.SetWorkingFolder(store.FindUser(me)->id, lib.id, "C:\\Work\\vb6\\DemoLib");
    }
    WriteFile(order, stored + "Sub Broken()\r\nIf True Then\r\nEnd Sub\r\n");
    win::SetAttr(order, win::vbReadOnly);
    WriteFile("C:\\Work\\vb6\\DemoLib\\mssccprj.scc",
              "SCC = This is a Source Code Control file\r\n\r\n[DemoLib.vbp]\r\n"
              "SCC_Aux_Path = \"C:\\VSS\"\r\nSCC_Project_Name = \"$/Demo/DemoLib\", BAAAAAAA\r\n");
    std::filesystem::create_directories(machine.DriveC() / "Work" / "vb6" / "bin" / "Mail");

    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    const auto store = mail::MailStore::OfMachine();
    const auto folder = store.CreateFolder({"Inbox", "Builder"});
    std::ofstream(folder / "new" / "1.request.eml", std::ios::binary)
        << "From: Ann <ann@example.org>\r\nSubject: Build Request\r\n\r\n"
           "GET,BUILD,PROJECT C:\\Work\\vb6\\DemoLib\\DemoLib.vbp,PATH C:\\Work\\vb6\\bin\\Mail,\r\n";

    const auto run =
        Plindor(Args({"--do", "click File \"Open Build Project\"", "--do", "answer Demo.bpf", "--do",
                      "click Tools \"Select VSS Source\"", "--do", "answer C:\\VSS\\srcsafe.ini", "--do",
                      "answer cmdOK", "--do", "list status", "--do", "watch inbox 1"}));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Logged into VSS Successfully"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(order), stored) << "the request's get";
    const auto sent = store.Messages(store.Root() / "Outbox");
    ASSERT_EQ(sent.size(), 1u) << run.output;
    EXPECT_EQ(sent[0].subject, "Your Build was successfull.") << sent[0].body;
    ASSERT_EQ(sent[0].attachments.size(), 1u);
    EXPECT_EQ(sent[0].attachments[0].name, "DemoLib.dll");
    EXPECT_EQ(sent[0].attachments[0].bytes, ReadFile("C:\\Work\\vb6\\bin\\Mail\\DemoLib.dll"));
    for (const auto& message : store.Messages(folder))
        EXPECT_FALSE(message.unread) << message.file;
}

TEST_F(PlindorTest, TwoRunsFromOneProgramFolderEachJudgeTheirOwnBuild) {
    std::filesystem::create_directories(machine.DriveC() / "VB");
    std::filesystem::create_symlink(VB6IDE_PROGRAM, machine.DriveC() / "VB" / "vb6ide.exe");
    const std::string module = "C:\\Work\\vb6\\DemoApp\\modUtil.bas";
    WriteFile(module, ReadFile(module) + "Sub Broken()\r\nIf True Then\r\nEnd Sub\r\n");
    const std::string settings = "breakonerror=False\r\nchangerefs=True\r\nbuilddir=..\\vb6\\bin\\\r\n";
    WriteFile("C:\\Work\\builder\\Good.bpf",
              "project=..\\vb6\\demolib\\demolib.vbp\r\nqueue=*..\\vb6\\demolib\\demolib.vbp,\r\n" +
                  settings);
    WriteFile("C:\\Work\\builder\\Bad.bpf",
              "project=..\\vb6\\demoapp\\demoapp.vbp\r\nqueue=*..\\vb6\\demoapp\\demoapp.vbp,\r\n" +
                  settings);
    for (int round = 0; round < 3; ++round) {
        vb6ide::test::Run good, bad;
        std::thread other([&] { bad = Plindor(Args({"Bad.bpf"})); });
        good = Plindor(Args({"Good.bpf"}));
        other.join();
        SCOPED_TRACE(round);
        EXPECT_NE(good.output.find("Built 1 components."), std::string::npos) << good.output;
        EXPECT_EQ(good.output.find("Error"), std::string::npos) << good.output;
        EXPECT_NE(bad.output.find("Errors during the build process"), std::string::npos) << bad.output;
        EXPECT_NE(bad.output.find("the build of ..\\vb6\\demoapp\\demoapp.vbp failed: Compile Error in File "
                                  "'C:\\Work\\vb6\\demoapp\\modUtil.bas', Line 68 : Block If without End If"),
                  std::string::npos)
            << "the reason, with breakonerror off too: " << bad.output;
        EXPECT_EQ(bad.output.find("Error 53"), std::string::npos) << bad.output;
    }
    EXPECT_TRUE(win::ListDir("C:\\Tools\\VBResult-*.log").empty()) << "each run's own log goes with it";
}

// A script that is a device or a pipe is refused at once: nothing is read from it, nothing waits.
TEST_F(PlindorTest, AScriptThatIsNotARegularFileIsRefused) {
    const auto pipe = machine.DriveC() / "Work" / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& file : {std::string("/dev/zero"), pipe.string()}) {
        const auto run = Plindor({"--script", file});
        EXPECT_EQ(run.exitCode, 2) << file << run.output;
        EXPECT_NE(run.output.find("plindor: " + file + ": not a regular file"), std::string::npos)
            << run.output;
    }
}

} // namespace
