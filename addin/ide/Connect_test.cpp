// The connection object in-process: start-up, the splash window, the connection's error message,
// leftovers of an earlier run, and the toolbar's to-do button on a project never saved.
#include "addin/ide/Connect.h"

#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/TestEngine.h"
#include "addin/ide/frmSplash.h"
#include "platform/script/ScriptControlClass.h"
#include "platform/ui/TestUser.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/VBE.h"
#include "platform/win/Files.h"
#include "platform/win/Timers.h"
#include "shared/RegistryTools.h"

#include <map>

namespace {

const std::string kOptions = std::string(CPilvex::SettingsKey) + "\\Options";

// The number of controls carrying each tag, in every bar.
void CountTags(const vbide::CommandBarControls& controls, std::map<std::string, int>& counts) {
    for (const auto& control : controls) {
        if (!control->Tag().empty())
            ++counts[control->Tag()];
        if (control->Type() == vbide::msoControlPopup)
            CountTags(*control->Controls(), counts);
    }
}

class ConnectTest : public engine_test::EngineTest {
protected:
    ConnectTest() {
        script::RegisterScriptControlClass();
        vbe->SetCommandBars(vbide::CommandBars::Create());
        RegistryTools::subSetRegistryValue(kOptions, "Template Path", "C:\\Pilvex\\Templates\\");
        win::MkDir("C:\\Pilvex\\Templates");
    }

    std::map<std::string, int> Tags() const {
        std::map<std::string, int> counts;
        for (const auto& bar : *vbe->CommandBars())
            CountTags(*bar->Controls(), counts);
        return counts;
    }
    int BarsNamedPilvex() const {
        int count = 0;
        for (const auto& bar : *vbe->CommandBars())
            count += bar->Name() == "Pilvex" ? 1 : 0;
        return count;
    }
    void Connect(::Connect& connection, vbide::vbext_ConnectMode mode = vbide::vbext_cm_Startup) {
        std::vector<vb::Variant> custom;
        connection.OnConnection(vbe, mode, nullptr, custom);
    }
    void Disconnect(::Connect& connection) {
        std::vector<vb::Variant> custom;
        connection.OnDisconnection(vbide::vbext_dm_HostShutdown, custom);
    }

    win::VirtualClock clock;
    std::shared_ptr<vbide::VBE> vbe = vbide::VBE::Create();
};

TEST_F(ConnectTest, TheSplashWindowUnloadsItselfAfterFiveSecondsUnlessSwitchedOff) {
    for (const char* disable : {"", "False", "True"}) {
        RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "DisableSplash", disable);
        auto connection = std::make_shared<::Connect>();
        Connect(*connection);
        const bool shown = std::string(disable) != "True";
        EXPECT_EQ(TamsikCommon::FormLoaded("frmSplash", true), shown) << disable;
        clock.Advance(4999);
        EXPECT_EQ(TamsikCommon::FormLoaded("frmSplash", false), shown) << disable;
        clock.Advance(1);
        EXPECT_FALSE(TamsikCommon::FormLoaded("frmSplash", false)) << disable;
        Disconnect(*connection);
    }
}

TEST_F(ConnectTest, AnErrorWhileConnectingUnloadsTheSplashAndTellsTheUser) {
    ui::TestUser user;
    user.ExpectMessage(
            "Pilvex could not connect to your current VB IDE.\r\nPlease close your VB IDE and try again.")
        .WithStyle(0)
        .Titled("Pilvex");
    auto connection = std::make_shared<::Connect>();
    std::vector<vb::Variant> custom;
    connection->OnConnection(nullptr, vbide::vbext_cm_Startup, nullptr,
                             custom); // no environment to connect to
    EXPECT_FALSE(TamsikCommon::FormLoaded("frmSplash", false));
    EXPECT_TRUE(Tags().empty()) << "nothing after the error was made";
    Disconnect(*connection);
}

TEST_F(ConnectTest, EntriesLeftByAnEarlierRunAreReplacedNotDoubled) {
    auto bars = vbe->CommandBars();
    bars->Add("Pilvex", vbide::msoBarFloating, false)->Controls()->Add(vbide::msoControlButton);
    bars->Item("Code Window")->Controls()->Add(vbide::msoControlPopup)->SetTag("Pilvex_Insert");
    bars->Item("Controls")->Controls()->Add(vbide::msoControlButton)->SetTag("Pilvex_Property");
    bars->Item("Project Window Project")->Controls()->Add(vbide::msoControlButton)->SetTag("Pilvex_Options");

    auto connection = std::make_shared<::Connect>();
    Connect(*connection);
    const std::map<std::string, int> expected{
        {"Pilvex_Insert", 7},   {"Pilvex_Remove", 7},
        {"Pilvex_Number", 8},   {"Pilvex_Options", 5},
        {"Pilvex_Info", 2},     {"Pilvex_CloseWindows", 4},
        {"Pilvex_Property", 1}, {"Pilvex_ControlTemplates", 2},
    };
    EXPECT_EQ(Tags(), expected);
    EXPECT_EQ(BarsNamedPilvex(), 1);
    EXPECT_EQ(bars->Item("Pilvex")->Controls()->Count(), 7);

    Disconnect(*connection);
    EXPECT_TRUE(Tags().empty());
    EXPECT_EQ(BarsNamedPilvex(), 0);
}

TEST_F(ConnectTest, AMissingTemplateFolderIsMadeButOneWithoutParentIsNot) {
    struct Case {
        const char* path;
        bool made;
    };
    for (const Case& c : {Case{"C:\\Pilvex\\New\\", true}, Case{"C:\\Missing\\Deeper\\", false}}) {
        RegistryTools::subSetRegistryValue(kOptions, "Template Path", c.path);
        auto connection = std::make_shared<::Connect>();
        Connect(*connection, vbide::vbext_cm_CommandLine);
        EXPECT_EQ(win::FolderExists(c.path), c.made) << c.path;
        Disconnect(*connection);
    }
}

TEST_F(ConnectTest, TheToDoListOfAProjectNeverSavedAsksToSaveFirst) {
    vbe->VBProjects()->Add(vbide::vbext_pt_StandardExe);
    auto connection = std::make_shared<::Connect>();
    Connect(*connection);
    {
        ui::TestUser user;
        user.ExpectMessage("Please save the project first");
        bool handled = false;
        bool cancelDefault = false;
        connection->hWndToolbarToDo_Click(nullptr, handled, cancelDefault);
    }
    EXPECT_EQ(connection->ToDo(), nullptr);
    EXPECT_FALSE(win::FileExists("C:\\todo.dat"));
    Disconnect(*connection);
}

} // namespace
