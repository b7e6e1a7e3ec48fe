// End-to-end tests of the program: each runs plindor as a process in a temporary machine, in the
// folder of the example build project.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "builder/TestBuilder.h"
#include "builder/frmBuilder.h"
#include "platform/mail/MailStore.h"
#include "platform/sourcesafe/LocalFiles.h"
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/Store.h"
#include "platform/tools/vb6ide/RunProgram.h"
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
};

TEST_F(PlindorTest, HelpDocumentsTheCommandLineAndTheActions) {
    const auto run = Plindor({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"--script", "--do", "--answer", "show", "queue-add <project>",
                             "list tree|references|queue|info|status|title|menu|options", "answer <reply>",
                             "takes its default button", "TAMSIK_MACHINE", "\"<dialog>=<reply>\""})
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

// Every action is checked before the command line's build project is opened and built.
TEST_F(PlindorTest, ABadActionIsAUsageErrorBeforeTheBuild) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[]{
        {{"Demo.bpf", "--do", "frobnicate now"}, "plindor: --do: unknown action \"frobnicate\"\n"},
        {{"Demo.bpf", "--do", "list queue", "--do", "close now"}, "plindor: --do: usage: close\n"},
        {{"Demo.bpf", "--do", "answer Yes"}, "plindor: --do: an answer must follow an action\n"},
    };
    const auto bin = machine.DriveC() / "Work" / "vb6" / "bin";
    for (const auto& c : cases) {
        const auto run = Plindor(Args(c.args));
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("[Plindor]"), std::string::npos) << "no window: " << run.output;
        EXPECT_FALSE(std::filesystem::exists(bin / "DemoLib.dll")) << c.message;
    }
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

TEST_F(PlindorTest, AFailingActionSaysWhere) {
    const auto run = Plindor(Args({"--do", "select Nothing.vbp"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("--do: no project \"Nothing.vbp\" is in the tree"), std::string::npos)
        << run.output;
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
