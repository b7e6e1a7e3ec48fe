// Registering and unregistering a reference's component through RegSvr32 from the reference view.
#include <gtest/gtest.h>

#include "builder/TestWindow.h"
#include "builder/frmBuilder.h"
#include "platform/com/BuiltFile.h"
#include "platform/ui/TestUser.h"

namespace {

using builder_test::WindowTest;

// Each test gets a machine with a RegSvr32 program and a project with two references: one to a DLL
// that is written here and carries a freshly made type library GUID, and one to a DLL whose file
// is never written.
class RegistrationTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        const auto system = machine.DriveC() / "Windows" / "System32";
        std::filesystem::create_directories(system);
        // The program named by REGSVR32_PROGRAM is placed as regsvr32.exe under Windows\System32
        // on the test machine's C drive.
        std::filesystem::copy_file(REGSVR32_PROGRAM, system / "regsvr32.exe");
        com::BuiltFile built;
        built.project = "Tools";
        built.type = "OleDll";
        built.version = "1.0.0";
        built.typeLib = com::GUID::New();
        WriteFile("C:\\Work\\Reg\\bin\\Tools.dll", built.Write());
        const std::string library = built.typeLib->ToString();
        // Both references name their files relative to the project's folder, so the registration
        // commands must prefix C:\Work\Reg to reach them.
        WriteFile("C:\\Work\\Reg\\Tool.vbp",
                  "Type=Exe\r\nReference=*\\G" + library + "#1.0#0#bin\\Tools.dll#Tools\r\nReference=*\\G" +
                      com::GUID::New().ToString() + "#1.0#0#bin\\Missing.dll#Missing\r\nName=\"Tool\"\r\n");
    }
    // Finds a reference row by its path column, SubItems(2). The test passes lower-case paths such
    // as "bin\\tools.dll" for the "bin\\Tools.dll" the project wrote, so it expects the view to
    // hold them lower-cased.
    ui::ListItem& Row(frmBuilder& window, const std::string& path) {
        for (auto* row : window.lvwData.GetListItems().Items())
            if (row->SubItems(2) == path)
                return *row;
        // Throwing means a row that is absent fails the test instead of handing back a dangling
        // reference.
        throw std::invalid_argument("no reference row " + path);
    }
};

TEST_F(RegistrationTest, RegistersAndUnregistersTheComponentFromTheProjectsFolder) {
    ui::TestUser user;
    auto& window = ui::Default<frmBuilder>();
    window.Load();
    window.colMembers = std::make_unique<MemberCollection>();
    ASSERT_TRUE(window.AddProject("C:\\Work\\Reg\\Tool.vbp"));
    window.ShowProjectReferences("C:\\Work\\Reg\\Tool.vbp");
    auto& tools = Row(window, "bin\\tools.dll");
    window.lvwData.UserClickItem(tools);
    // The built DLL's row starts out invalid. A register that succeeds clicks the row again, which
    // changes the icon; unregistering turns it back.
    EXPECT_EQ(tools.SmallIcon(), "invalidreference");
    window.mnuDataPopupReg.UserClick();
    EXPECT_NE(tools.SmallIcon(), "invalidreference");
    window.mnuDataPopupUnReg.UserClick();
    EXPECT_EQ(tools.SmallIcon(), "invalidreference");

    auto& missing = Row(window, "bin\\missing.dll");
    window.lvwData.UserClickItem(missing);
    // Both expectations are queued before the clicks that raise them. Each message names the path
    // after the project folder is prefixed, and style 0 is a plain OK box.
    user.ExpectMessage("Failed to Register C:\\Work\\Reg\\bin\\missing.dll").WithStyle(0);
    user.ExpectMessage("Failed to Unregister C:\\Work\\Reg\\bin\\missing.dll").WithStyle(0);
    window.mnuDataPopupReg.UserClick();
    window.mnuDataPopupUnReg.UserClick();
    window.Unload();
}

} // namespace
