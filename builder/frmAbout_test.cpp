// The About box: its texts, and finding the System Information tool through either registry entry.
#include "builder/frmAbout.h"

#include <gtest/gtest.h>

#include "builder/TestBuilder.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/App.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"

namespace {

using builder_test::BuilderTest;

// Sets the application's title and its version parts before each test, so the box's texts can be
// checked: title "Plindor" and parts 1, 1 and 11.
class AboutTest : public BuilderTest {
protected:
    void SetUp() override {
        vb::App().SetTitle("Plindor");
        vb::App().SetMajor(1);
        vb::App().SetMinor(1);
        vb::App().SetRevision(11);
    }
    // Releases the default forms after each test, including the frmAbout instance that ui::Default
    // hands out.
    void TearDown() override { ui::ReleaseDefaultForms(); }
    // Writes a text value under HKEY_LOCAL_MACHINE, the root whose keys the box reads.
    static void SetEntry(const char* key, const char* name, const std::string& value) {
        win::Registry::SetString(win::HKEY_LOCAL_MACHINE, key, name, value);
    }
    // Starts the tool from the box; the exit code of the started program, or -1 when none started.
    static long StartFromBox() {
        // Shows the box and clicks "System Info..." as a user would, then reads the process id the
        // click left behind.
        auto& box = ui::Default<frmAbout>();
        box.Show();
        box.cmdSysInfo.UserClick();
        const long process = box.SysInfoProcess();
        // A process id of 0 means nothing was started, so -1 is returned; that keeps it apart from
        // a started tool that exits with 0.
        return process ? static_cast<long>(win::WaitForExit(process)) : -1;
    }
};

// The caption joins "About " and the title, and the version label joins the three parts with dots,
// giving "Version 1.1.11"; Escape then unloads the box.
TEST_F(AboutTest, ShowsTitleVersionAndDescription) {
    auto& box = ui::Default<frmAbout>();
    box.Show();
    EXPECT_EQ(box.Caption(), "About Plindor");
    EXPECT_EQ(box.lblTitle.Caption(), "Plindor");
    EXPECT_EQ(box.lblVersion.Caption(), "Version 1.1.11");
    EXPECT_NE(box.lblDescription.Caption().find("absolute breeze"), std::string::npos);
    box.PressKey(ui::vbKeyEscape);
    EXPECT_FALSE(box.IsLoaded());
}

// The PATH value alone leads to the tool, with no folder entry set.
TEST_F(AboutTest, FindsSystemInformationByItsPath) {
    SetEntry(frmAbout::MsInfoKey, "PATH", win::ToWindows(MSINFO32_PROGRAM));
    ui::TestUser user;
    EXPECT_EQ(StartFromBox(), 0);
}

// The folder name contains a blank, so this case also needs the tool's path to be started quoted;
// the registry names the folder without a trailing backslash.
TEST_F(AboutTest, FindsSystemInformationInTheSharedToolsFolder) {
    const auto folder = machine.DriveC() / "Shared Tools";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(MSINFO32_PROGRAM, folder / "MSINFO32.EXE");
    SetEntry(frmAbout::MsInfoLocationKey, "MSINFO", "C:\\Shared Tools");
    ui::TestUser user;
    EXPECT_EQ(StartFromBox(), 0);
}

// The tool is copied into C:\Tools first, so the last case shows that a PATH entry naming a
// missing program stops the box there, even though the folder entry would lead to a working tool.
TEST_F(AboutTest, SaysUnavailableWhenNoEntryLeadsToTheTool) {
    const auto folder = machine.DriveC() / "Tools";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(MSINFO32_PROGRAM, folder / "MSINFO32.EXE");
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"nothing registered", [] {}},
        {"folder without the tool", [] { SetEntry(frmAbout::MsInfoLocationKey, "MSINFO", "C:\\Windows"); }},
        {"a path to a missing program, the folder not tried",
         [] {
             SetEntry(frmAbout::MsInfoKey, "PATH", "C:\\Missing\\msinfo32.exe");
             SetEntry(frmAbout::MsInfoLocationKey, "MSINFO", "C:\\Tools");
         }},
    };
    // The registry entries are not reset between cases: each case adds to what the earlier ones
    // wrote, and the third overwrites the second case's folder entry.
    for (const auto& c : cases) {
        c.arrange();
        ui::TestUser user;
        // The message is expected with style 0, one OK button, under the application's title.
        user.ExpectMessage("System Information Is Unavailable At This Time").WithStyle(0).Titled("Plindor");
        EXPECT_EQ(StartFromBox(), -1) << c.name;
    }
}

// A DWORD value answers false and also clears the caller's stale text; an empty text value answers
// true; a missing key answers false.
TEST_F(AboutTest, KeyValuesAreReadAsTextOnly) {
    win::Registry::SetDword(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "Number", 7);
    SetEntry("SOFTWARE\\Test", "Empty", "");
    std::string value = "stale";
    EXPECT_FALSE(frmAbout::GetKeyValue(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "Number", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(frmAbout::GetKeyValue(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "Empty", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(frmAbout::GetKeyValue(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", "PATH", value));
}

} // namespace
