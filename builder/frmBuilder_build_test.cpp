// The build run, the single builds and the registration script against the compiler itself: the
// development environment's program, at C:\VB\vb6ide.exe as the VB program is registered.
#include <gtest/gtest.h>
#include <signal.h>

#include <sys/wait.h>
#include <unistd.h>

#include "builder/TestWindow.h"
#include "builder/VBProjectFile.h"
#include "builder/frmBuilder.h"
#include "platform/com/BuiltFile.h"
#include "platform/com/GuidReader.h"
#include "platform/mail/MailStore.h"
#include "platform/mail/Outlook.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/Strings.h"
#include "platform/win/Process.h"
#include "platform/win/Temporaries.h"
#include "platform/win/TestPermissions.h"
#include "platform/win/Timers.h"
#include "shared/ErrorReport.h"
#include "shared/RegistryTools.h"

namespace {

using builder_test::WindowTest;

constexpr const char* kLib = "..\\vb6\\demolib\\demolib.vbp";
constexpr const char* kApp = "..\\vb6\\demoapp\\demoapp.vbp";
constexpr const char* kReport = "demoreport\\demoreport.vbp";
constexpr const char* kCompatWarning = "DO NOT have compatability set";

class BuildRunTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        std::filesystem::create_directories(machine.DriveC() / "VB");
        std::filesystem::create_symlink(VB6IDE_PROGRAM, machine.DriveC() / "VB" / "vb6ide.exe");
        com::RegisterGuidReader();
    }

    // The window with the example build project open; nothing built yet.
    frmBuilder& Open() {
        auto& window = ui::Default<frmBuilder>();
        window.Show(ui::vbModeless);
        window.LoadProject("Demo.bpf");
        return window;
    }

    static std::vector<std::string> Icons(frmBuilder& window) {
        std::vector<std::string> icons;
        for (auto* row : window.lvwQueue.GetListItems().Items())
            icons.push_back(row->SmallIcon());
        return icons;
    }

    static std::string Script(const std::vector<std::string>& builtFiles) {
        std::string script =
            "' VBScript Generated to automatically register built components\r\nDim Wobbler\r\n"
            "Set Wobbler = CreateObject(\"Kandrix.Kandrix1.1\")\r\n";
        for (const auto& file : builtFiles)
            script +=
                "Call Wobbler.Execute(\"RegSvr32 \"\"..\\vb6\\bin\\" + file + "\"\"\", True, False)\r\n";
        return script + "Set WobbleR = nothing\r\n' End of Component registration\r\n";
    }

    std::vector<std::string> LogLines(frmBuilder& window) {
        std::vector<std::string> lines;
        for (const auto& name : win::ListDir(window.msLogPath + "\\*.log"))
            for (const auto& line : vb::Split(ReadFile(window.msLogPath + "\\" + name), "\r\n"))
                if (line.size() > 22)
                    lines.push_back(line.substr(22)); // without "[dd/mm/yyyy hh:nn:ss] "
        return lines;
    }

    void BreakDemoApp() {
        const std::string module = "C:\\Work\\vb6\\DemoApp\\modUtil.bas";
        WriteFile(module, ReadFile(module) + "Sub Broken()\r\nIf True Then\r\nEnd Sub\r\n");
    }
};

TEST_F(BuildRunTest, TheRunBuildsEveryCheckedRowLogsAndWritesTheScript) {
    ui::TestUser user;
    auto& window = Open();
    user.ExpectMessage(kCompatWarning).WithStyle(ui::vbYesNo + ui::vbCritical).Answer(ui::vbYes);
    user.ExpectMessage("Built 3 components.").WithStyle(ui::vbOKOnly);
    window.mnuFileBuild_Click();
    user.Verify();

    EXPECT_EQ(Icons(window), (std::vector<std::string>{"buildok", "buildok", "buildok"}));
    for (const char* file : {"DemoReport.dll", "DemoApp.exe", "DemoLib.dll"})
        EXPECT_TRUE(win::FileExists(std::string("C:\\Work\\vb6\\bin\\") + file)) << file;
    // DemoLib is registered as built: its type library is known to the registry.
    const auto lib = com::BuiltFile::Read("C:\\Work\\vb6\\bin\\DemoLib.dll");
    ASSERT_TRUE(lib.typeLib);
    EXPECT_TRUE(RegistryTools::KeyExists("HKEY_CLASSES_ROOT\\TypeLib\\" + lib.typeLib->ToString()));
    EXPECT_EQ(window.msScript, Script({"DemoReport.dll", "DemoApp.exe", "DemoLib.dll"}));
    EXPECT_EQ(window.msLogFile, "\"C:\\Tools\\VBResult.log\"");
    EXPECT_TRUE(window.mnuFileGenScript.Enabled());
    EXPECT_TRUE(window.mnuFileBuild.Enabled());
    EXPECT_TRUE(window.mnuFileOpen.Enabled());
    EXPECT_FALSE(window.Busy());
    EXPECT_EQ(window.MousePointer(), ui::vbDefault);
    EXPECT_FALSE(window.tmrOutlook.Enabled()) << "Watch InBox is not checked";
    EXPECT_EQ(window.stbStatus.GetPanels().Item(1).Text(), "Build Process finished");
    const auto lines = LogLines(window);
    const std::vector<std::string> expected = {"Build Started", "Build was Succesfull",
                                               "Build was Succesfull", "Build was Succesfull",
                                               "Build Finished succesfully."};
    std::vector<std::string> run(lines.end() - 5, lines.end());
    EXPECT_EQ(run, expected);

    // Saving the script: the file holds it and one more line end; the entry waits for the next build.
    user.ExpectFile().Cancel();
    window.mnuFileGenScript_Click();
    EXPECT_EQ(window.stbStatus.GetPanels().Item(1).Text(), "Cancelled");
    EXPECT_TRUE(window.mnuFileGenScript.Enabled());
    user.ExpectFile().Answer("C:\\No Such Folder\\reg.svb");
    window.mnuFileGenScript_Click();
    EXPECT_NE(window.stbStatus.GetPanels().Item(1).Text().find("Script not saved"), std::string::npos);
    EXPECT_TRUE(window.mnuFileGenScript.Enabled());
    user.ExpectFile().Answer("C:\\Work\\reg.svb");
    window.mnuFileGenScript_Click();
    EXPECT_EQ(ReadFile("C:\\Work\\reg.svb"), window.msScript + "\r\n");
    EXPECT_EQ(window.stbStatus.GetPanels().Item(1).Text(), "Script Saved");
    EXPECT_FALSE(window.mnuFileGenScript.Enabled());
}

TEST_F(BuildRunTest, FailedCompilesAreCountedShownAndTheirDebugSettingsRestored) {
    BreakDemoApp();
    const std::string project = ReadFile("C:\\Work\\vb6\\DemoApp\\DemoApp.vbp");
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetStopProcessing(false);
    window.moOptions->SetDebugBuild(true);
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Errors during the build process").WithStyle(ui::vbOKOnly);
    window.mnuFileBuild_Click();
    user.Verify();

    EXPECT_EQ(Icons(window), (std::vector<std::string>{"buildok", "builderror", "buildok"}));
    EXPECT_EQ(ReadFile("C:\\Work\\vb6\\DemoApp\\DemoApp.vbp"), project) << "debug settings put back";
    EXPECT_EQ(GetVBPValue("C:\\Work\\vb6\\DemoLib\\DemoLib.vbp", "OptimizationType").Value, "0");
    EXPECT_TRUE(window.txtLogFile.Visible());
    const std::string shown = window.txtLogFile.Text();
    EXPECT_EQ(
        shown.rfind(std::string(kApp) + "\r\n" + std::string(std::string(kApp).size(), '=') + "\r\n", 0), 0u)
        << shown;
    EXPECT_NE(shown.find("Block If without End If"), std::string::npos) << shown;
    EXPECT_NE(shown.find("failed."), std::string::npos) << shown;
    EXPECT_EQ(window.msScript, Script({"DemoReport.dll", "DemoLib.dll"}));
    const auto lines = LogLines(window);
    EXPECT_EQ(lines.back(), "Build Finished with errors.");
    EXPECT_EQ(lines[lines.size() - 3],
              "Build was Unsuccesfull. Reason : Compile Error in File "
              "'C:\\Work\\vb6\\demoapp\\modUtil.bas', Line 68 : Block If without End If")
        << "the reason, with breakonerror off too";
    EXPECT_TRUE(window.mnuFileBuild.Enabled());
}

TEST_F(BuildRunTest, CancelAtTheStopPromptEndsTheLoopAndClosesTheScript) {
    BreakDemoApp();
    ui::TestUser user;
    auto& window = Open();
    ASSERT_TRUE(window.moOptions->StopProcessing());
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Error Building " + std::string(kApp) + " Continue?")
        .WithStyle(ui::vbOKCancel + ui::vbCritical)
        .Answer(ui::vbCancel);
    window.mnuFileBuild_Click(); // no summary message with StopProcessing on
    user.Verify();
    // The question says why: the compile's log lines as the log box shows them.
    const std::string question = user.Messages().back().Prompt;
    EXPECT_EQ(
        question.rfind("Error Building " + std::string(kApp) + " Continue?\r\n\r\n" + kApp + "\r\n===", 0),
        0u)
        << question;
    EXPECT_NE(question.find("Block If without End If"), std::string::npos) << question;
    EXPECT_NE(question.find("failed."), std::string::npos) << question;
    EXPECT_EQ(Icons(window), (std::vector<std::string>{"buildok", "builderror", "vbproject"}));
    EXPECT_EQ(window.msScript, Script({"DemoReport.dll"}));
    EXPECT_TRUE(window.txtLogFile.Visible());
}

// A class of DemoLib that cannot be loaded fails its compile, which nobody is asked about: the row
// shows the failure with the compile's reason, and nothing is built.
TEST_F(BuildRunTest, AProjectMissingAComponentFailsItsRow) {
    std::filesystem::remove(machine.DriveC() / "Work" / "vb6" / "DemoLib" / "COrderLine.cls");
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetStopProcessing(false);
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Errors during the build process");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(Icons(window), (std::vector<std::string>{"buildok", "buildok", "builderror"}));
    EXPECT_FALSE(win::FileExists("C:\\Work\\vb6\\bin\\DemoLib.dll"));
    const std::string reason = window.mBuildFailures[kLib];
    EXPECT_NE(reason.find("COrderLine.cls"), std::string::npos) << reason;
    EXPECT_NE(reason.find("File not found"), std::string::npos) << reason;
}

// Opened from another folder, the build project's lines name projects that are not there: each
// row of the queue fails, saying so, and the run goes on to its end.
TEST_F(BuildRunTest, ARowWhoseProjectWasNotReadFailsAndTheRunGoesOn) {
    std::filesystem::current_path(machine.DriveC() / "Work");
    ui::TestUser user;
    auto& window = ui::Default<frmBuilder>();
    window.Show(ui::vbModeless);
    user.ExpectMessage("builder\\Demo.bpf has lines that were not read");
    window.LoadProject("builder\\Demo.bpf");
    for (const char* project : {kReport, kApp, kLib})
        user.ExpectMessage(std::string("Error Building ") + project + " Continue?").Answer(ui::vbOK);
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(Icons(window), (std::vector<std::string>{"builderror", "builderror", "builderror"}));
    for (const char* project : {kReport, kApp, kLib})
        EXPECT_EQ(window.mBuildFailures[project], "the project file could not be read") << project;
    EXPECT_EQ(window.stbStatus.GetPanels().Item(1).Text(), "Build Process finished");
    const auto lines = LogLines(window);
    EXPECT_EQ(lines[lines.size() - 2], "Build was Unsuccesfull. Reason : the project file could not be read");
    EXPECT_EQ(lines.back(), "Build Finished with errors.");
    EXPECT_TRUE(window.mnuFileBuild.Enabled());
    EXPECT_FALSE(window.Busy());
}

TEST_F(BuildRunTest, TwoBuildManagersOfOneFolderJudgeByTheirOwnLogs) {
    BreakDemoApp();
    ui::TestUser user;
    auto& first = Open();
    frmBuilder second;
    second.EndDesign();
    second.Load();
    second.LoadProject("Demo.bpf");
    EXPECT_TRUE(first.MakeProject(kLib, ""));
    EXPECT_FALSE(second.MakeProject(kApp, ""));
    EXPECT_EQ(first.msLogFile, "\"C:\\Tools\\VBResult.log\"") << "the name users know";
    EXPECT_NE(second.msLogFile, first.msLogFile);
    EXPECT_TRUE(first.CheckLogFile(first.msLogFile, kLib)) << "the other's failure is not read as its own";
    EXPECT_TRUE(second.MakeProject(kLib, ""));
    EXPECT_FALSE(first.MakeProject(kApp, ""));
    EXPECT_TRUE(second.CheckLogFile(second.msLogFile, kLib));
    second.Unload();
}

TEST_F(BuildRunTest, TheScriptIsSavedUnderANameOfItsOwnAndReplacesAFileOnlyWhenAllowed) {
    struct ProposingUser : ui::TestUser {
        std::optional<std::string> FileDialog(const ui::FileRequest& request) override {
            proposed.push_back(request.FileName);
            return TestUser::FileDialog(request);
        }
        std::vector<std::string> proposed;
    } user;
    auto& window = Open();
    const std::string buildProject = "C:\\Work\\builder\\Demo.bpf";
    const std::string kept = ReadFile(buildProject);
    window.cdlBrowse.SetFileName(buildProject); // as opening it left the dialog
    window.msScript = "' script";
    window.mnuFileGenScript.SetEnabled(true);
    user.ExpectFile().Answer(buildProject);
    user.ExpectMessage(buildProject + " already exists.")
        .WithStyle(ui::vbYesNo + ui::vbExclamation)
        .Answer(ui::vbNo);
    window.mnuFileGenScript_Click();
    user.Verify();
    EXPECT_EQ(user.proposed, std::vector<std::string>{""}) << "the build project is never proposed";
    EXPECT_EQ(ReadFile(buildProject), kept);
    EXPECT_EQ(window.stbStatus.GetPanels().Item(1).Text(), "Cancelled");
    EXPECT_TRUE(window.mnuFileGenScript.Enabled());

    user.ExpectFile().Answer("C:\\Work\\regscript");
    window.mnuFileGenScript_Click();
    EXPECT_EQ(ReadFile("C:\\Work\\regscript.svb"), "' script\r\n") << "the extension added";
    window.msScript = "' again";
    user.ExpectFile().Answer("C:\\Work\\regscript.svb");
    user.ExpectMessage("C:\\Work\\regscript.svb already exists.").Answer(ui::vbYes);
    window.mnuFileGenScript_Click();
    user.Verify();
    EXPECT_EQ(ReadFile("C:\\Work\\regscript.svb"), "' again\r\n");
    EXPECT_EQ(window.stbStatus.GetPanels().Item(1).Text(), "Script Saved");
}

TEST_F(BuildRunTest, DecliningTheWarningTouchesNothing) {
    ui::TestUser user;
    auto& window = Open();
    window.msScript = "kept";
    user.ExpectMessage(kCompatWarning).Answer(ui::vbNo);
    window.mnuFileBuild_Click();
    EXPECT_EQ(window.msScript, "kept");
    EXPECT_FALSE(win::FileExists("C:\\Work\\vb6\\bin\\DemoLib.dll"));
    EXPECT_TRUE(window.mnuFileBuild.Enabled());
    EXPECT_EQ(LogLines(window).back(), "Build Started");

    // With ChangeRefs on the warning is never asked.
    window.moOptions->SetChangeRefs(true);
    for (auto* row : window.lvwQueue.GetListItems().Items())
        row->SetChecked(false);
    user.ExpectMessage("No projects checked for build");
    window.mnuFileBuild_Click();
    EXPECT_EQ(window.msScript, Script({}));
    EXPECT_EQ(Icons(window), (std::vector<std::string>{"vbproject", "vbproject", "vbproject"}));
}

TEST_F(BuildRunTest, TheRequestedVersionIsAskedAboutOnlyWhenOlder) {
    struct Case {
        const char* requested;
        const char* current[3];
        int answer; // 0: not asked
        const char* written[3];
    } cases[] = {
        {"1.1.0", {"1", "0", "10"}, 0, {"1", "1", "0"}},
        {"1.2.0", {"1", "10", "0"}, ui::vbNo, {"1", "10", "0"}},
        {"1.2.0", {"1", "10", "0"}, ui::vbYes, {"1", "2", "0"}},
        {"1.0.3", {"1", "0", "3"}, 0, {"1", "0", "3"}},
    };
    const char* keys[] = {"MajorVer", "MinorVer", "RevisionVer"};
    const std::string report = "C:\\Work\\builder\\DemoReport\\DemoReport.vbp";
    ui::TestUser user;
    auto& window = Open();
    window.lvwQueue.GetListItems().Item(2).SetChecked(false);
    window.lvwQueue.GetListItems().Item(3).SetChecked(false);
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i)
            SetVBPValue(report, keys[i], c.current[i]);
        window.moOptions->SetVersionComponents(c.requested);
        if (c.answer)
            user.ExpectMessage("is older than the existing version number")
                .WithStyle(ui::vbYesNo + ui::vbQuestion)
                .Answer(c.answer);
        user.ExpectMessage("Built 1 components.");
        window.mnuFileBuild_Click();
        user.Verify();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(GetVBPValue(report, keys[i]).Value, c.written[i]) << c.requested << " " << keys[i];
        EXPECT_EQ(com::BuiltFile::Read("C:\\Work\\vb6\\bin\\DemoReport.dll").version,
                  std::string(c.written[0]) + "." + c.written[1] + "." + c.written[2]);
    }
}

TEST_F(BuildRunTest, BrokenCompatibilityGivesNewIdentifiersAndDependantsFollow) {
    ui::TestUser user;
    auto& window = Open();
    window.mnuQueueArrange_Click();
    ASSERT_EQ(window.lvwQueue.GetListItems().Item(3).SubItems(1), kReport) << "below the library";
    window.moOptions->SetChangeRefs(true);
    window.moOptions->SetCompatible(false);
    const std::string report = "C:\\Work\\builder\\DemoReport\\DemoReport.vbp";
    const std::string before = ReadFile(report);
    std::string previous;
    for (int run = 0; run < 2; ++run) {
        user.ExpectMessage("Built 3 components.");
        window.mnuFileBuild_Click();
        user.Verify();
        for (const char* project : {"C:\\Work\\vb6\\DemoLib\\DemoLib.vbp", report.c_str()})
            EXPECT_EQ(GetVBPValue(project, "CompatibleMode").Value, "\"0\"") << project;
        const auto lib = com::BuiltFile::Read("C:\\Work\\vb6\\bin\\DemoLib.dll");
        ASSERT_TRUE(lib.typeLib);
        const std::string typeLib = lib.typeLib->ToString();
        EXPECT_NE(typeLib, previous) << "no compatibility: a new type library each build";
        // The reference to the library now names the library just built, and nothing else changed.
        std::string expected = vb::Replace(before, "{5B8E1C7A-3D42-4F0E-9A61-2C7D0E4B9F11}", typeLib);
        expected = vb::Replace(expected, "CompatibleMode=\"2\"", "CompatibleMode=\"0\"");
        EXPECT_EQ(ReadFile(report), expected) << "run " << run;
        previous = typeLib;
    }
    EXPECT_NE(LogLines(window).back(), "");
    const auto lines = LogLines(window);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Updating References on demoreport\\demoreport.vbp"),
              lines.end());
}

TEST_F(BuildRunTest, WhileTheCompilerRunsTheQueueAndProjectCommandsAreDisabled) {
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetChangeRefs(true);
    std::vector<bool> during;
    win::Post([&] {
        during = {window.Busy(),
                  window.mnuFileOpen.Enabled(),
                  window.mnuFileNew.Enabled(),
                  window.mnuFileBuild.Enabled(),
                  window.mnuQueueRemove.Enabled(),
                  window.mnuQueueBuild.Enabled(),
                  window.mnuTreePopupBuildNow.Enabled()};
    });
    user.ExpectMessage("Built 3 components.");
    window.mnuFileBuild_Click();
    EXPECT_EQ(during, (std::vector<bool>{true, false, false, false, false, false, false}));
    for (ui::Menu* entry : {&window.mnuFileOpen, &window.mnuFileNew, &window.mnuFileBuild,
                            &window.mnuQueueRemove, &window.mnuQueueBuild, &window.mnuTreePopupBuildNow})
        EXPECT_TRUE(entry->Enabled()) << entry->Name();
}

TEST_F(BuildRunTest, AbortInTheErrorReportLeavesNoStateBehind) {
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    const std::string original = ReadFile(lib);
    SetVBPValue(lib, "CodeViewDebugInfo", "99999999999"); // more than a Long holds
    const std::string broken = ReadFile(lib);
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetChangeRefs(true);
    window.moOptions->SetDebugBuild(true);
    window.moOptions->SetVersionComponents("1.0.0");
    window.mnuToolsInBox.SetChecked(true);
    window.lvwQueue.GetListItems().Item(1).SetChecked(false);
    window.lvwQueue.GetListItems().Item(2).SetChecked(false);
    user.ExpectMessage("Overflow").WithStyle(ui::vbAbortRetryIgnore + ui::vbExclamation).Answer(ui::vbAbort);
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(ReadFile(lib), broken) << "the debug switch is undone";
    EXPECT_TRUE(window.mnuFileBuild.Enabled());
    EXPECT_FALSE(window.Busy());
    EXPECT_EQ(window.MousePointer(), ui::vbDefault);
    EXPECT_TRUE(window.tmrOutlook.Enabled()) << "as Watch InBox says";
    EXPECT_EQ(Icons(window), (std::vector<std::string>{"vbproject", "vbproject", "builderror"}))
        << "the row that was building failed";
    EXPECT_EQ(window.mBuildFailures[kLib], "the build was abandoned at an error report");
    EXPECT_NE(ErrorReport::FirstAbort().find("Error 6: Overflow, at line 1060 in "), std::string::npos)
        << ErrorReport::FirstAbort();
    (void)original;
}

// A version number of the project that does not fit is refused before the build, naming the project
// file and the key: that row fails, and the rest of the queue builds.
TEST_F(BuildRunTest, AVersionNumberThatDoesNotFitFailsItsRowAndTheQueueGoesOn) {
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    SetVBPValue(lib, "MajorVer", "99999999999");
    const std::string broken = ReadFile(lib);
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetStopProcessing(false);
    window.moOptions->SetVersionComponents("9.0.0");
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Errors during the build process");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(Icons(window), (std::vector<std::string>{"buildok", "buildok", "builderror"}));
    const std::string reason =
        "the version number MajorVer=99999999999 of ..\\vb6\\demolib\\demolib.vbp does not fit";
    EXPECT_EQ(window.mBuildFailures[kLib], reason);
    EXPECT_EQ(ReadFile(lib), broken);
    EXPECT_FALSE(win::FileExists("C:\\Work\\vb6\\bin\\DemoLib.dll"));
    EXPECT_TRUE(win::FileExists("C:\\Work\\vb6\\bin\\DemoApp.exe"));
    const auto lines = LogLines(window);
    EXPECT_EQ(lines[lines.size() - 2], "Build was Unsuccesfull. Reason : " + reason);
}

// A version that the build project asks for and that does not fit in 32 bits fails each row that it
// would change, naming the build project and the number; no project file is written, not even the
// compatibility the run also asks for, and the run goes on.
TEST_F(BuildRunTest, ARequestedVersionThatDoesNotFitFailsTheRowsAndWritesNothing) {
    for (const char* version : {"99999999999.0.0", "2147483648.0.0", "1.2147483648.0"}) {
        const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
        const std::string original = ReadFile(lib);
        ui::TestUser user;
        auto& window = Open();
        window.mnuFileSave.SetTag("Demo.bpf"); // as opening it from the File menu names it
        window.moOptions->SetStopProcessing(false);
        window.moOptions->SetCompatible(false);
        window.moOptions->SetVersionComponents(version);
        window.lvwQueue.GetListItems().Item(1).SetChecked(false);
        window.lvwQueue.GetListItems().Item(2).SetChecked(false);
        user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
        user.ExpectMessage("Errors during the build process");
        window.mnuFileBuild_Click();
        user.Verify();
        EXPECT_EQ(Icons(window).back(), "builderror") << version;
        EXPECT_EQ(window.mBuildFailures[kLib],
                  std::string("the version number version=") + version + " of Demo.bpf does not fit");
        EXPECT_EQ(ReadFile(lib), original) << version;
        window.Unload();
    }
}

// The changes a run asks of a project file (compatibility, version) are written together: when one
// of them refuses the row, none is written.
TEST_F(BuildRunTest, TheChangesOfARowAreWrittenTogetherOrNotAtAll) {
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    SetVBPValue(lib, "RevisionVer", "99999999999");
    const std::string broken = ReadFile(lib);
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetStopProcessing(false);
    window.moOptions->SetCompatible(false);
    window.moOptions->SetVersionComponents("9.0.0");
    window.lvwQueue.GetListItems().Item(1).SetChecked(false);
    window.lvwQueue.GetListItems().Item(2).SetChecked(false);
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Errors during the build process");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(ReadFile(lib), broken) << "compatibility is not written without the version";

    // Both written: in one write.
    SetVBPValue(lib, "RevisionVer", "0");
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Built 1 components.");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(GetVBPValue(lib, "CompatibleMode").Value, "\"0\"");
    EXPECT_EQ(GetVBPValue(lib, "MajorVer").Value, "9");
    EXPECT_EQ(GetVBPValue(lib, "RevisionVer").Value, "0");
}

// What a killed writer left beside a build project or a project file is removed by the next open of
// the build project or the next build of the project, and the event log names it.
TEST_F(BuildRunTest, TheNextRunRemovesAndNamesWhatAKilledWriterLeft) {
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string tail =
        ".being-written-by-pid" + std::to_string(gone) + "-on-" + win::ThisHost() + "-0.tmp";
    const std::string bpf = "C:\\Work\\builder\\.Demo.bpf" + tail;
    const std::string vbp = "C:\\Work\\vb6\\DemoLib\\.DemoLib.vbp" + tail;
    WriteFile(bpf, "queue=");
    ui::TestUser user;
    auto& window = Open();
    EXPECT_FALSE(win::FileExists(bpf));
    auto lines = LogLines(window);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Removed " + bpf + ", which an interrupted write left"),
              lines.end());

    WriteFile(vbp, "Type=OleDll");
    window.lvwQueue.GetListItems().Item(1).SetChecked(false);
    window.lvwQueue.GetListItems().Item(2).SetChecked(false);
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Built 1 components.");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_FALSE(win::FileExists(vbp));
    lines = LogLines(window);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Removed " + vbp + ", which an interrupted write left"),
              lines.end());
}

// A compiler that fails without a log of its own, while a log names another project's built file
// (what a killed build manager's compiler wrote): that line is no verdict, and the row fails.
TEST_F(BuildRunTest, AResultLineOfAnotherBuiltFileIsNoVerdict) {
    const auto program = machine.DriveC() / "VB" / "vb6ide.exe";
    std::filesystem::remove(program);
    WriteFile("C:\\VB\\vb6ide.exe", "#!/bin/sh\nprintf \"Build of 'C:\\\\Work\\\\vb6\\\\bin\\\\DemoLib.dll' "
                                    "succeeded.\\r\\n\" > '" +
                                        (machine.DriveC() / "Tools" / "VBResult.log").string() +
                                        "'\nexit 1\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetStopProcessing(false);
    window.lvwQueue.GetListItems().Item(1).SetChecked(false);
    window.lvwQueue.GetListItems().Item(3).SetChecked(false);
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Errors during the build process");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(Icons(window)[1], "builderror");
    EXPECT_EQ(window.mBuildFailures[kApp], "the build log reports no build");
}

// A change that the build project asks of a project file that cannot be written fails that row,
// naming the file and the reason; the project is not compiled as it stands, and its file keeps its
// text.
TEST_F(BuildRunTest, AChangeThatCannotBeWrittenFailsTheRowBeforeItsCompile) {
    struct Case {
        const char* name;
        std::function<void(clsOptions&)> ask;
        const char* key;
    } cases[] = {
        {"compatibility", [](clsOptions& o) { o.SetCompatible(false); }, "CompatibleMode"},
        {"version", [](clsOptions& o) { o.SetVersionComponents("2.0.0"); }, "MajorVer"},
        {"debug settings", [](clsOptions& o) { o.SetDebugBuild(true); }, "OptimizationType"},
    };
    const auto folder = machine.DriveC() / "Work" / "vb6" / "DemoLib";
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    SetVBPValue(lib, "CompatibleMode", "\"2\"");
    const std::string original = ReadFile(lib);
    for (const auto& c : cases) {
        std::filesystem::remove(machine.DriveC() / "Work" / "vb6" / "bin" / "DemoLib.dll");
        ui::TestUser user;
        auto& window = Open();
        window.moOptions->SetStopProcessing(false);
        c.ask(*window.moOptions);
        window.lvwQueue.GetListItems().Item(1).SetChecked(false);
        window.lvwQueue.GetListItems().Item(2).SetChecked(false);
        user.ExpectMessage("Errors during the build process");
        std::filesystem::permissions(folder / "DemoLib.vbp", std::filesystem::perms::owner_read);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        {
            const win::testing::PermissionsApplyToThisThread permissions;
            window.mnuFileBuild_Click();
        }
        std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        user.Verify();
        EXPECT_EQ(Icons(window).back(), "builderror") << c.name;
        const std::string reason = window.mBuildFailures[kLib];
        EXPECT_EQ(
            reason.rfind(std::string(c.key) + " could not be written to ..\\vb6\\demolib\\demolib.vbp: ", 0),
            0u)
            << c.name << ": " << reason;
        EXPECT_NE(reason.find("Permission denied"), std::string::npos) << c.name << ": " << reason;
        EXPECT_FALSE(win::FileExists("C:\\Work\\vb6\\bin\\DemoLib.dll")) << c.name;
        EXPECT_EQ(ReadFile(lib), original) << c.name;
        const auto lines = LogLines(window);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Build was Unsuccesfull. Reason : " + reason), 1)
            << c.name;
        window.Unload();
    }
}

// A debug build killed while the compiler ran left its settings in the project file, and its record
// of the project's own: the next build of the project puts them back, and the event log says so.
TEST_F(BuildRunTest, TheNextBuildPutsBackWhatAnInterruptedDebugBuildLeft) {
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    const std::string original = ReadFile(lib);
    ASSERT_EQ(GetVBPValue(lib, "OptimizationType").Value, "0");
    const std::string recordKey = "HKEY_CURRENT_USER\\Software\\Harvel\\Plindor\\Debug Builds";
    const std::string recordName = win::ToWindows(std::filesystem::canonical(win::ToNative(lib)));
    const long ended = win::Spawn({"true"});
    win::WaitForExit(ended);
    struct Case {
        const char* name;
        long process;
        const char* optimization; // as the file has it when the next build starts
        const char* expected;     // after the build
        const char* logged;       // the start of the event log's line, "" for none
    } cases[] = {
        {"left by an ended build", ended, "2", "0",
         "Put back OptimizationType=0 and CodeViewDebugInfo=0 in "},
        {"changed by the user since", ended, "1", "1", "An interrupted debug build of "},
        {"a build still running", 1, "2", "2", ""},
    };
    for (const auto& c : cases) {
        win::WriteFileAtomic(win::ToNative(lib), original);
        SetVBPValue(lib, "OptimizationType", c.optimization);
        SetVBPValue(lib, "CodeViewDebugInfo", "-1");
        RegistryTools::subSetRegistryValue(recordKey, recordName, std::to_string(c.process) + " 0 0");
        ui::TestUser user;
        auto& window = Open();
        window.lvwQueue.GetListItems().Item(1).SetChecked(false);
        window.lvwQueue.GetListItems().Item(2).SetChecked(false);
        user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
        user.ExpectMessage("Built 1 components.");
        window.mnuFileBuild_Click();
        user.Verify();
        EXPECT_EQ(GetVBPValue(lib, "OptimizationType").Value, c.expected) << c.name;
        const auto lines = LogLines(window);
        const auto logged = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("interrupted debug build") != std::string::npos;
        });
        if (*c.logged) {
            ASSERT_NE(logged, lines.end()) << c.name;
            EXPECT_EQ(logged->rfind(c.logged, 0), 0u) << c.name << ": " << *logged;
            EXPECT_NE(logged->find("..\\vb6\\demolib\\demolib.vbp"), std::string::npos) << *logged;
            EXPECT_EQ(RegistryTools::fnsGetRegistryValue(recordKey, recordName), "") << c.name;
        } else {
            EXPECT_EQ(logged, lines.end()) << c.name;
        }
        window.Unload();
        for (const auto& name : win::ListDir(window.msLogPath + "\\*.log"))
            win::Kill(window.msLogPath + "\\" + name);
    }
    win::WriteFileAtomic(win::ToNative(lib), original);
    // A debug build that ends as it should leaves no record behind.
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetDebugBuild(true);
    window.lvwQueue.GetListItems().Item(1).SetChecked(false);
    window.lvwQueue.GetListItems().Item(2).SetChecked(false);
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Built 1 components.");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(ReadFile(lib), original);
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(recordKey, recordName), "");
}

// The record of a debug build, as a build manager of this machine writes it: the recording process
// (its id, start and boot) and the project's own settings, OptimizationType=0 and CodeViewDebugInfo=0.
std::string DebugRecord(const win::ProcessIdentity& recorder) {
    return std::to_string(recorder.pid) + " 0 0 " + std::to_string(recorder.started) + " " + recorder.boot;
}

// A process that runs while a test needs one: a build manager's, doing another run.
struct OtherRun {
    OtherRun() = default;
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;
    ~OtherRun() {
        ::kill(static_cast<pid_t>(Id), SIGKILL);
        win::WaitForExit(Id);
    }
    const long Id = win::Spawn({"sleep", "120"});
};

// DemoLib's project text without the two keys that a debug build switches, as the example WebForm has.
std::string WithoutDebugKeys(std::string text) {
    for (const std::string line : {"OptimizationType=0\r\n", "CodeViewDebugInfo=0\r\n"})
        text.erase(text.find(line), line.size());
    return text;
}

// What a debug build left, by a process that has ended, is put back key by key: each key that still
// holds what the debug build wrote gets the project's own back, one the user has changed since stays.
// A process is known by more than its id: an id that now names another process (given again, or
// process 1 of a container) or one of an earlier boot is of a build that has ended. A project without
// the keys has nothing to put back, and nothing is logged.
TEST_F(BuildRunTest, WhatAnInterruptedDebugBuildLeftIsPutBackKeyByKey) {
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    const std::string original = ReadFile(lib);
    const std::string recordKey = "HKEY_CURRENT_USER\\Software\\Harvel\\Plindor\\Debug Builds";
    const std::string recordName = win::ToWindows(std::filesystem::canonical(win::ToNative(lib)));
    const OtherRun other;
    const long live = other.Id;
    const win::ProcessIdentity running = win::IdentityOf(live);
    ASSERT_NE(running.started, 0u);
    const long endedId = win::Spawn({"true"});
    win::WaitForExit(endedId);
    const win::ProcessIdentity ended{endedId, running.started, running.boot};
    const std::string put = "Put back OptimizationType=0 and CodeViewDebugInfo=0 in ";
    struct Case {
        const char* name;
        std::string record;
        std::string text;                // of the project file when the next build starts
        const char* optimization;        // after the build ("" for none)
        const char* debugInfo;           //
        std::vector<std::string> logged; // the starts of the event log's lines about it
    } cases[] = {
        {"killed between its two switches",
         DebugRecord(ended),
         "2 0",
         "0",
         "0",
         {"Put back OptimizationType=0 in "}},
        {"killed between its two put-backs",
         DebugRecord(ended),
         "0 -1",
         "0",
         "0",
         {"Put back CodeViewDebugInfo=0 in "}},
        {"one key changed by the user since",
         DebugRecord(ended),
         "1 -1",
         "1",
         "0",
         {"An interrupted debug build of ..\\vb6\\demolib\\demolib.vbp had switched its debug settings; "
          "OptimizationType has changed since and stays as it is (its own was OptimizationType=0)",
          "Put back CodeViewDebugInfo=0 in "}},
        {"its id given again to a later process",
         DebugRecord({live, running.started + 1, running.boot}),
         "2 -1",
         "0",
         "0",
         {put}},
        {"process 1 of a container",
         DebugRecord({1, running.started, running.boot}),
         "2 -1",
         "0",
         "0",
         {put}},
        {"of an earlier boot",
         DebugRecord({live, running.started, "00000000-0000-0000-0000-000000000000"}),
         "2 -1",
         "0",
         "0",
         {put}},
        {"a debug build still running", DebugRecord(running), "2 -1", "2", "-1", {}},
        {"a project without the keys", DebugRecord(ended), "", "", "", {}},
    };
    for (const auto& c : cases) {
        if (c.text.empty()) {
            win::WriteFileAtomic(win::ToNative(lib), WithoutDebugKeys(original));
        } else {
            win::WriteFileAtomic(win::ToNative(lib), original);
            const auto blank = c.text.find(' ');
            SetVBPValue(lib, "OptimizationType", c.text.substr(0, blank));
            SetVBPValue(lib, "CodeViewDebugInfo", c.text.substr(blank + 1));
        }
        RegistryTools::subSetRegistryValue(recordKey, recordName, c.record);
        ui::TestUser user;
        auto& window = Open();
        window.lvwQueue.GetListItems().Item(1).SetChecked(false);
        window.lvwQueue.GetListItems().Item(2).SetChecked(false);
        user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
        user.ExpectMessage("Built 1 components.");
        window.mnuFileBuild_Click();
        user.Verify();
        EXPECT_EQ(GetVBPValue(lib, "OptimizationType").Value, c.optimization) << c.name;
        EXPECT_EQ(GetVBPValue(lib, "CodeViewDebugInfo").Value, c.debugInfo) << c.name;
        std::vector<std::string> logged;
        for (const auto& line : LogLines(window))
            if (line.find("interrupted debug build") != std::string::npos)
                logged.push_back(line);
        EXPECT_EQ(logged.size(), c.logged.size()) << c.name;
        for (std::size_t i = 0; i < std::min(logged.size(), c.logged.size()); ++i)
            EXPECT_EQ(logged[i].rfind(c.logged[i], 0), 0u) << c.name << ": " << logged[i];
        // A running build's record is its own; every other one is cleared.
        EXPECT_EQ(RegistryTools::fnsGetRegistryValue(recordKey, recordName),
                  c.record == DebugRecord(running) ? c.record : "")
            << c.name;
        window.Unload();
        for (const auto& name : win::ListDir(window.msLogPath + "\\*.log"))
            win::Kill(window.msLogPath + "\\" + name);
    }
}

// A debug build of a project whose debug build another run has under way fails its row, naming that
// run: the project file holds that run's debug values, which are not the project's own.
TEST_F(BuildRunTest, ADebugBuildOfAProjectWhoseDebugBuildIsUnderWayElsewhereFailsItsRow) {
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    const std::string recordKey = "HKEY_CURRENT_USER\\Software\\Harvel\\Plindor\\Debug Builds";
    const std::string recordName = win::ToWindows(std::filesystem::canonical(win::ToNative(lib)));
    const OtherRun other;
    const long live = other.Id;
    const std::string record = DebugRecord(win::IdentityOf(live));
    SetVBPValue(lib, "OptimizationType", "2");
    SetVBPValue(lib, "CodeViewDebugInfo", "-1");
    const std::string switched = ReadFile(lib);
    RegistryTools::subSetRegistryValue(recordKey, recordName, record);
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetStopProcessing(false);
    window.moOptions->SetDebugBuild(true);
    window.lvwQueue.GetListItems().Item(1).SetChecked(false);
    window.lvwQueue.GetListItems().Item(2).SetChecked(false);
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Errors during the build process");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(Icons(window).back(), "builderror");
    EXPECT_EQ(window.mBuildFailures[kLib], "a debug build of ..\\vb6\\demolib\\demolib.vbp is under way "
                                           "in another run (process " +
                                               std::to_string(live) + ")");
    EXPECT_EQ(ReadFile(lib), switched) << "left to the other run";
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(recordKey, recordName), record);
}

// A debug build of a project without the keys it switches (as the example WebForm) switches nothing
// and leaves no record behind, so the next build has nothing to report.
TEST_F(BuildRunTest, ADebugBuildOfAProjectWithoutItsKeysLeavesNoRecord) {
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    const std::string recordKey = "HKEY_CURRENT_USER\\Software\\Harvel\\Plindor\\Debug Builds";
    const std::string recordName = win::ToWindows(std::filesystem::canonical(win::ToNative(lib)));
    win::WriteFileAtomic(win::ToNative(lib), WithoutDebugKeys(ReadFile(lib)));
    const std::string project = ReadFile(lib);
    ui::TestUser user;
    auto& window = Open();
    window.moOptions->SetDebugBuild(true);
    window.lvwQueue.GetListItems().Item(1).SetChecked(false);
    window.lvwQueue.GetListItems().Item(2).SetChecked(false);
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Built 1 components.");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(ReadFile(lib), project);
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(recordKey, recordName), "");
}

// Without a VB program nothing is compiled: every checked row fails, and the message says how to set
// the program instead of that no project is checked.
TEST_F(BuildRunTest, WithoutAVBProgramTheCheckedRowsFailAndTheMessageSaysHowToSetIt) {
    RegistryTools::subSetRegistryValue(frmBuilder::VBCommandKey, "", "");
    ui::TestUser user;
    user.ExpectFile().Cancel();
    user.ExpectMessage("You must specify the VB path");
    auto& window = Open();
    window.msVBPath.clear();
    window.lvwQueue.GetListItems().Item(2).SetChecked(false);
    user.ExpectMessage("You need to specify a VB path");
    user.ExpectFile().Cancel();
    user.ExpectMessage("You must specify the VB path");
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage(
        "No VB program is set, so nothing was built. Register the development environment under "
        "HKEY_CLASSES_ROOT\\VisualBasic.Project\\shell\\open\\command");
    window.mnuFileBuild_Click();
    user.Verify();
    for (const auto& message : user.Messages())
        EXPECT_EQ(message.Prompt.find("No projects checked"), std::string::npos) << message.Prompt;
    EXPECT_EQ(Icons(window), (std::vector<std::string>{"builderror", "vbproject", "builderror"}));
    EXPECT_EQ(window.mBuildFailures[kLib], "no VB program is set");
    EXPECT_EQ(LogLines(window).back(), "Build Finished with errors.");

    // With no row checked there is nothing to build, and that is what it says.
    for (auto* row : window.lvwQueue.GetListItems().Items())
        row->SetChecked(false);
    user.ExpectMessage("You need to specify a VB path");
    user.ExpectFile().Cancel();
    user.ExpectMessage("You must specify the VB path");
    user.ExpectMessage("No projects checked for build");
    window.mnuFileBuild_Click();
    user.Verify();
}

// The built file's name holds "failed.": the log's result line says the build succeeded, and so do
// the queue, the event log and the reply to a mail request.
TEST_F(BuildRunTest, ABuiltFileNamedFailedIsABuildThatSucceeded) {
    const std::string lib = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    SetVBPValue(lib, "ExeName32", "\"OnFailed.dll\"");
    mail::RegisterOutlookAutomation();
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    const auto store = mail::MailStore::OfMachine();
    const auto requests = store.CreateFolder({"Inbox", "Builder"});
    store.Deliver(requests, "From: ann@example.org\r\nSubject: build request\r\n\r\n"
                            "BUILD,PROJECT ..\\vb6\\demolib\\demolib.vbp,\r\n");
    ui::TestUser user;
    auto& window = Open();
    window.lvwQueue.GetListItems().Item(1).SetChecked(false);
    window.lvwQueue.GetListItems().Item(2).SetChecked(false);
    user.ExpectMessage(kCompatWarning).Answer(ui::vbYes);
    user.ExpectMessage("Built 1 components.");
    window.mnuFileBuild_Click();
    user.Verify();
    ASSERT_TRUE(win::FileExists("C:\\Work\\vb6\\bin\\OnFailed.dll"));
    EXPECT_EQ(Icons(window).back(), "buildok");
    EXPECT_EQ(LogLines(window).back(), "Build Finished succesfully.");

    window.mnuToolsInBox_Click();
    window.tmrOutlook_Timer();
    const auto replies = store.Messages(store.Root() / "Outbox");
    ASSERT_EQ(replies.size(), 1u) << vb::Join(LogLines(window), "\n");
    EXPECT_EQ(replies[0].subject, "Your Build was successfull.");
    ASSERT_EQ(replies[0].attachments.size(), 1u);
    EXPECT_EQ(replies[0].attachments[0].name, "OnFailed.dll");
}

TEST_F(BuildRunTest, SingleBuildsFromTheQueueAndTheTree) {
    ui::TestUser user;
    auto& window = Open();
    auto& row = window.lvwQueue.GetListItems().Item(3);
    row.SetSelected(true);
    user.ExpectMessage("Component built succesfully");
    window.mnuQueueBuild_Click();
    EXPECT_EQ(row.SmallIcon(), "buildok");
    EXPECT_EQ(window.msScript, "") << "the queue's build leaves the script alone";

    // A compiler that cannot be started writes no log: that is reported, and the build failed.
    window.msVBPath = "C:\\VB\\missing.exe";
    user.ExpectMessage("Error 53").WithStyle(ui::vbAbortRetryIgnore + ui::vbExclamation).Answer(ui::vbAbort);
    user.ExpectMessage("Failed to build component");
    window.mnuQueueBuild_Click();
    user.Verify();
    EXPECT_EQ(row.SmallIcon(), "builderror");
    EXPECT_TRUE(window.txtLogFile.Visible());
    EXPECT_EQ(window.txtLogFile.Text(), "");
    window.msVBPath = "C:\\VB\\vb6ide.exe";

    // The tree: into the output folder, or into a chosen one.
    window.tvwProjects.SetSelectedItem(window.tvwProjects.GetNodes().Items()[1]);
    const std::string project = window.tvwProjects.SelectedItem()->Text();
    ASSERT_EQ(project, kLib);
    user.ExpectMessage("Built DemoLib.dll successfully.");
    window.mnuTreePopupBuildNowDefault_Click();
    EXPECT_EQ(window.msScript, Script({"DemoLib.dll"}));
    EXPECT_TRUE(window.mnuFileGenScript.Enabled());

    std::filesystem::create_directories(machine.DriveC() / "Out Dir");
    window.msScript = "kept";
    for (const char* answer : {"", "C:\\"}) {
        if (*answer)
            user.ExpectFile().Answer(answer);
        else
            user.ExpectFile().Cancel();
        window.mnuTreePopupBuildNowNewLocation_Click();
        EXPECT_EQ(window.stbStatus.GetPanels().Item(1).Text(), "Build Cancelled");
        EXPECT_EQ(window.msScript, "kept");
    }
    user.ExpectFile().Answer("C:\\Out Dir");
    user.ExpectMessage("Built DemoLib.dll successfully.");
    window.mnuTreePopupBuildNowNewLocation_Click();
    user.Verify();
    EXPECT_TRUE(win::FileExists("C:\\Out Dir\\DemoLib.dll"));
    EXPECT_NE(window.msScript.find("RegSvr32 \"\"C:\\Out Dir\\DemoLib.dll\"\""), std::string::npos)
        << window.msScript;
}

// A request to build into an output folder that does not exist: the reply says that the folder is
// missing without naming it, and the event log has the compile's reason.
TEST_F(BuildRunTest, AFailedRequestSaysWhatFailed) {
    mail::RegisterOutlookAutomation();
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    const auto store = mail::MailStore::OfMachine();
    const auto requests = store.CreateFolder({"Inbox", "Builder"});
    store.Deliver(requests, "From: ann@example.org\r\nSubject: build request\r\n\r\n"
                            "BUILD,PROJECT ..\\vb6\\demolib\\demolib.vbp,PATH ..\\vb6\\bin\\Missing,\r\n");
    auto& window = Open();
    window.mnuToolsInBox_Click();
    window.tmrOutlook_Timer();
    const auto replies = store.Messages(store.Root() / "Outbox");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].subject, "Your Build failed.");
    EXPECT_NE(replies[0].body.find("Reason : Failed to create binary\r\nCause  : The output folder does not "
                                   "exist.\r\n"),
              std::string::npos)
        << replies[0].body;
    EXPECT_EQ(replies[0].body.find("Missing"), std::string::npos) << "no path: " << replies[0].body;
    const auto lines = LogLines(window);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("the build of ..\\vb6\\demolib\\demolib.vbp failed: Path not "
                         "found") != std::string::npos;
    })) << vb::Join(lines, "\n");
}

// The example request mail, dropped into a request folder that has new/ only (as one makes it by
// hand), is served by the example build project: the project named as the build project names it,
// relative to the folder the build manager runs in.
TEST_F(BuildRunTest, TheExampleRequestMailIsServed) {
    mail::RegisterOutlookAutomation();
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "AllowedSenders", "ann@example.org");
    const auto store = mail::MailStore::OfMachine();
    const auto requests = store.Root() / "Inbox" / "Builder";
    std::filesystem::create_directories(requests / "new");
    std::filesystem::copy_file(machine.DriveC() / "Work" / "builder" / "request.eml",
                               requests / "new" / "request.eml");
    auto& window = Open();
    window.mnuToolsInBox_Click();
    window.tmrOutlook_Timer();
    const auto replies = store.Messages(store.Root() / "Outbox");
    ASSERT_EQ(replies.size(), 1u) << vb::Join(LogLines(window), "\n");
    EXPECT_EQ(replies[0].subject, "Your Build was successfull.");
    ASSERT_EQ(replies[0].attachments.size(), 1u);
    EXPECT_EQ(replies[0].attachments[0].name, "DemoLib.dll");
    EXPECT_FALSE(store.List(requests)[0].unread);
}

} // namespace
