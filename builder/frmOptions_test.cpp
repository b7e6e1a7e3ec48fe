// The options dialog over its three tabs, the main window's re-application of the options after it,
// and the version question.
#include "builder/frmOptions.h"

#include <gtest/gtest.h>

#include "builder/TestWindow.h"
#include "builder/frmBuilder.h"
#include "platform/ui/TestUser.h"
#include "shared/RegistryTools.h"

namespace {

using builder_test::BuilderTest;
using builder_test::WindowTest;

// Reads an option back from the registry under the options' settings key, to check what was
// actually stored.
std::string Stored(const char* name) {
    return RegistryTools::fnsGetRegistryValue(clsOptions::SettingsKey, name);
}

// The page in front of the others.
int FrontPage(frmOptions& f) {
    // Starts from page 0 and keeps whichever page has the largest ZOrderPosition, taken as the one
    // in front.
    int front = 0;
    for (int i = 1; i < 3; ++i)
        if (f.picOptions(i).ZOrderPosition() > f.picOptions(front).ZOrderPosition())
            front = i;
    return front;
}

class OptionsDialogTest : public BuilderTest {
protected:
    // Releases the default form instances so each test's Display builds and loads a fresh dialog.
    void TearDown() override { ui::ReleaseDefaultForms(); }
    clsOptions options;
};

TEST_F(OptionsDialogTest, ShowsEveryOptionAndAppliesEveryTabBackToTheRegistry) {
    options.SetGetLatest(true);
    options.SetAutoStart(false);
    options.SetReplyTo(1);
    options.SetReplyUser("admin@example.com");
    options.SetCompatible(true);
    options.SetChangeRefs(true);
    options.SetBuildPath("C:\\Out\\");
    options.SetInterval(30);
    options.SetAutoLaunchName("C:\\Test\\Test.vbp");
    options.SetAutoLaunchVBP(false);
    options.SetAllowedSenders("ann@example.com");
    ui::TestUser user;
    // The scripted actions must be queued before Display, since the modal Show blocks; they run
    // once the dialog is up, and the final OK click closes it.
    user.ExpectDialog("frmOptions")
        .Do<frmOptions>([](frmOptions& f) {
            EXPECT_EQ(f.Caption(), "Builder Options");
            EXPECT_EQ(f.chkGetLatest.Value(), 1);
            EXPECT_EQ(f.chkAutoStart.Value(), 0);
            EXPECT_TRUE(f.optReply(1).Value());
            EXPECT_EQ(f.txtErrorUser.Text(), "admin@example.com");
            // Compatible is true, so the "Break Compatability" box shows unchecked.
            EXPECT_EQ(f.chkCompatability.Value(), 0) << "shown negated";
            EXPECT_EQ(f.chkChangeRefs.Value(), 1);
            EXPECT_EQ(f.txtBuildPath.Text(), "C:\\Out\\");
            EXPECT_EQ(f.txtInterval.Text(), "30");
            EXPECT_EQ(f.txtAllowedSenders.Text(), "ann@example.com");
            // AutoLaunchVBP is false, so the project name and its browse button start disabled,
            // and Apply is off right after loading.
            EXPECT_FALSE(f.txtVBPName.Enabled());
            EXPECT_FALSE(f.cmdBrowseVBP.Enabled());
            EXPECT_FALSE(f.cmdApply.Enabled());
            // Build tab.
            f.chkCompatability.UserClick();
            EXPECT_TRUE(f.cmdApply.Enabled());
            f.chkStopOnErrors.UserClick();
            f.chkDebug.UserClick();
            f.chkAutoLaunchVBP.UserClick();
            EXPECT_TRUE(f.txtVBPName.Enabled());
            // EMail tab.
            f.tbsOptions.UserClickTab(f.tbsOptions.GetTabs().Item("tabEMail"));
            EXPECT_EQ(FrontPage(f), 1);
            f.chkAutoStart.UserClick();
            f.optReply(0).UserClick();
            // Clears the box first so the typed "45" replaces "30" rather than being added to it.
            f.txtInterval.SetText("");
            f.txtInterval.UserType("45");
            f.txtAllowedSenders.SetSelStart(static_cast<long>(f.txtAllowedSenders.Text().size()));
            f.txtAllowedSenders.UserType("; bob@example.com");
            // VSS tab.
            f.tbsOptions.UserClickTab(f.tbsOptions.GetTabs().Item("tabVSS"));
            f.chkGetLatest.UserClick();
        })
        .Click("cmdOK");
    ui::Default<frmOptions>().Display(options);
    EXPECT_FALSE(ui::Default<frmOptions>().IsLoaded());
    // The options object passed to Display is itself changed, because the dialog writes into it
    // through its pointer.
    EXPECT_FALSE(options.Compatible());
    EXPECT_TRUE(options.StopProcessing());
    EXPECT_TRUE(options.DebugBuild());
    EXPECT_TRUE(options.AutoLaunchVBP());
    EXPECT_TRUE(options.AutoStart());
    EXPECT_EQ(options.ReplyTo(), 0);
    EXPECT_EQ(options.Interval(), 45);
    EXPECT_FALSE(options.GetLatest());
    EXPECT_EQ(options.AutoLaunchName(), "C:\\Test\\Test.vbp");
    EXPECT_TRUE(options.IsAllowedSender("BOB@example.com"));
    EXPECT_TRUE(options.IsAllowedSender("ann@example.com"));
    EXPECT_FALSE(options.IsAllowedSender("eve@example.com"));
    EXPECT_EQ(Stored("Compatible"), "False");
    EXPECT_EQ(Stored("ReplyTo"), "0");
    EXPECT_EQ(Stored("Interval"), "45");
    EXPECT_EQ(Stored("GetLatest"), "False");
    EXPECT_EQ(Stored("AllowedSenders"), "ann@example.com; bob@example.com");

    // A fresh object loaded from the registry must see the saved values, which shows they were
    // stored and not only kept in memory.
    clsOptions reloaded;
    reloaded.LoadSettings();
    EXPECT_EQ(reloaded.AllowedSenders(), options.AllowedSenders());
    EXPECT_EQ(reloaded.BuildPath(), "C:\\Out\\");
}

// Options the registry refuses are named with why and the hive's file, not dropped without a word.
TEST_F(OptionsDialogTest, ApplyNamesTheOptionsTheRegistryDidNotStore) {
    // SettingsKey begins with "HKEY_CURRENT_USER\", which is cut off because the hive is passed
    // separately.
    const std::string key =
        std::string(clsOptions::SettingsKey).substr(std::string("HKEY_CURRENT_USER\\").size());
    win::Registry::SetString(win::HKEY_CURRENT_USER, key, "Debug Build", "False");
    // Seeds Debug Build as "False" and then makes the key read-only, so every value SaveSettings
    // writes is refused.
    win::Registry::SetReadOnly(win::HKEY_CURRENT_USER, key, true);
    ui::TestUser user;
    user.ExpectDialog("frmOptions")
        .Do<frmOptions>([](frmOptions& f) { f.chkDebug.UserClick(); })
        .Click("cmdOK");
    // The expected message lists every setting, followed by the hive file's path and the reason
    // for the refusal.
    user.ExpectMessage("These settings could not be stored, and stay as they were in the registry:\r\n"
                       "Interval, AutoStart, GetLatest, Compatible, ChangeRefs, StopProcessing, BuildPath, "
                       "WatchFolder, ReplyTo, ReplyUser, AutoDependant, AutoLaunch Name, AutoLaunch VBP, "
                       "Debug Build, AllowedSenders, MailSizeLimit (registry hive " +
                       win::Registry::HivePath().string() + ": access denied (the key is read-only))")
        .WithStyle(ui::vbOKOnly + ui::vbExclamation);
    ui::Default<frmOptions>().Display(options);
    user.Verify();
    // The refused value still holds in the options object, while the registry keeps the seeded
    // "False".
    EXPECT_TRUE(options.DebugBuild()) << "kept for this session";
    EXPECT_EQ(Stored("Debug Build"), "False");
}

TEST_F(OptionsDialogTest, OKAppliesTheIntervalTextWithinOneToSixty) {
    // Each text is paired with the interval it becomes: no number or 0 gives 1, 90 is capped at
    // 60, halves round to even (2.5 to 2, 3.5 to 4), and trailing words are ignored.
    const std::pair<const char*, int> cases[] = {{"0", 1},   {"", 1},    {"abc", 1},        {"90", 60},
                                                 {"2.5", 2}, {"3.5", 4}, {"12 seconds", 12}};
    for (const auto& [text, applied] : cases) {
        ui::TestUser user;
        // Sets the text directly without any key press; OK applies every control anyway.
        user.ExpectDialog("frmOptions")
            .On<ui::TextBox>("txtInterval", [text = std::string(text)](ui::TextBox& t) { t.SetText(text); })
            .Click("cmdOK");
        ui::Default<frmOptions>().Display(options);
        EXPECT_EQ(options.Interval(), applied) << text;
        EXPECT_EQ(Stored("Interval"), std::to_string(applied)) << text;
    }
}

TEST_F(OptionsDialogTest, BrowsersKeepTheTextWhenCancelledAndFolderGetsItsBackslash) {
    options.SetBuildPath("C:\\Keep\\");
    options.SetAutoLaunchName("C:\\Keep.vbp");
    options.SetAutoLaunchVBP(true);
    ui::TestUser user;
    // Each browse button is clicked twice: the first pair is cancelled and the second answered,
    // matching the four ExpectFile replies consumed in that order.
    user.ExpectDialog("frmOptions")
        .Click("cmdBrowse")
        .Click("cmdBrowseVBP")
        .Do<frmOptions>([](frmOptions& f) {
            EXPECT_EQ(f.txtBuildPath.Text(), "C:\\Keep\\");
            EXPECT_EQ(f.txtVBPName.Text(), "C:\\Keep.vbp");
            // Both cancels left the texts as loaded and Apply disabled.
            EXPECT_FALSE(f.cmdApply.Enabled());
        })
        .Click("cmdBrowse")
        .Click("cmdBrowseVBP")
        .Do<frmOptions>([](frmOptions& f) {
            // The chosen "C:\Binaries" comes back with its closing backslash.
            EXPECT_EQ(f.txtBuildPath.Text(), "C:\\Binaries\\");
            EXPECT_EQ(f.txtVBPName.Text(), "C:\\Src\\Tool.vbp");
            EXPECT_TRUE(f.cmdApply.Enabled());
        })
        .Click("cmdCancel");
    user.ExpectFile().Cancel();
    user.ExpectFile().Cancel();
    user.ExpectFile().Answer("C:\\Binaries");
    user.ExpectFile().Answer("C:\\Src\\Tool.vbp");
    ui::Default<frmOptions>().Display(options);
    // The edits were cancelled, so the options keep the loaded folder.
    EXPECT_EQ(options.BuildPath(), "C:\\Keep\\") << "cancelled dialog applies nothing";
}

TEST_F(OptionsDialogTest, CtrlTabCyclesThroughTheTabs) {
    ui::TestUser user;
    user.ExpectDialog("frmOptions")
        .Do<frmOptions>([](frmOptions& f) {
            EXPECT_EQ(f.tbsOptions.SelectedItem()->Key(), "tabBuild");
            f.tbsOptions.UserClickTab(f.tbsOptions.GetTabs().Item("tabVSS"));
        })
        .PressKey("Ctrl+Tab")
        .Do<frmOptions>([](frmOptions& f) {
            // From VSS, the last tab, Ctrl+Tab wraps to Build and brings page 0 forward.
            EXPECT_EQ(f.tbsOptions.SelectedItem()->Key(), "tabBuild");
            EXPECT_EQ(FrontPage(f), 0);
        })
        .PressKey("Ctrl+Tab")
        .Do<frmOptions>([](frmOptions& f) { EXPECT_EQ(f.tbsOptions.SelectedItem()->Key(), "tabEMail"); })
        .PressKey("Esc");
    ui::Default<frmOptions>().Display(options);
    // Esc triggers the Cancel button, so the dialog ends up unloaded.
    EXPECT_FALSE(ui::Default<frmOptions>().IsLoaded());
}

class ToolsMenuTest : public WindowTest {};

// After the dialog closes, even by Cancel, the main window takes the build path and the mail timer
// from its options again.
TEST_F(ToolsMenuTest, CancelledOptionsStillResetOutputFolderAndMailTimer) {
    ui::TestUser user;
    auto& window = ui::Default<frmBuilder>();
    window.Load();
    window.moOptions->SetBuildPath("C:\\Out\\");
    window.moOptions->SetInterval(20);
    window.msBuildPath = "C:\\Elsewhere\\";
    user.ExpectDialog("frmOptions").Click("cmdCancel");
    window.mnuToolsBuildOptions.UserClick();
    EXPECT_EQ(window.msBuildPath, "C:\\Out\\");
    // The interval of 20 seconds becomes a 20000-millisecond timer.
    EXPECT_EQ(window.tmrOutlook.Interval(), 20000);
    // Nothing was applied, so the registry holds no BuildPath.
    EXPECT_EQ(Stored("BuildPath"), "") << "Cancel saves nothing";
    window.Unload();
}

TEST_F(ToolsMenuTest, VersionAnswerWithoutAPointClearsTheVersion) {
    ui::TestUser user;
    auto& window = ui::Default<frmBuilder>();
    window.Load();
    window.moOptions->SetVersionComponents("1.0.0");
    user.ExpectInput("Enter version number for components in this build (x.x.x).\r\n"
                     "Enter nothing for project default version.")
        .Answer("2");
    user.ExpectInput("Enter version number").Answer("1.2");
    user.ExpectInput("Enter version number").Cancel();
    // The queued answers are used in turn: "2" has no point and clears the version, "1.2" is kept,
    // and a cancelled input clears it again.
    window.mnuToolsVersion.UserClick();
    EXPECT_EQ(window.moOptions->VersionComponents(), "");
    window.mnuToolsVersion.UserClick();
    EXPECT_EQ(window.moOptions->VersionComponents(), "1.2");
    window.mnuToolsVersion.UserClick();
    EXPECT_EQ(window.moOptions->VersionComponents(), "");
    window.Unload();
}

} // namespace
