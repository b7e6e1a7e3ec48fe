// The component test harness: its entries, and user controls and classes of a built, registered
// component created by ProgID.
#include "builder/frmSelectControl.h"

#include <gtest/gtest.h>

#include "builder/PlindorHost.h"
#include "builder/TestWindow.h"
#include "builder/frmTestControl.h"
#include "platform/com/BuiltFile.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/TestUser.h"

namespace {

using builder_test::BuilderTest;
using builder_test::WindowTest;

// SetUp writes a built Tools.ocx holding a class with the property Total and a user control, and
// registers it, so both can be created by ProgID. TearDown releases the default forms, so each
// test starts with fresh windows.
class HarnessTest : public BuilderTest {
protected:
    void SetUp() override {
        com::BuiltFile built;
        built.project = "Tools";
        built.type = "Control";
        built.version = "1.0.0";
        built.typeLib = com::GUID::New();
        built.classes.push_back({"clsMath", com::GUID::New(), com::GUID::New(), "Tools.clsMath", {"Total"}});
        built.classes.push_back({"ctlGauge", com::GUID::New(), com::GUID::New(), "Tools.ctlGauge", {}, true});
        WriteFile("C:\\Bin\\Tools.ocx", built.Write());
        com::RegisterBuiltFile(built, "C:\\Bin\\Tools.ocx");
    }
    void TearDown() override { ui::ReleaseDefaultForms(); }
};

// Upper-case extensions are not stripped, and a ';' entry is cut there and counted as an object.
TEST_F(HarnessTest, EntriesNameKindAndProgID) {
    const std::pair<const char*, const char*> cases[] = {
        {"ctlGauge.ctl", "(u) Tools.ctlGauge"},
        {"clsMath.cls", "(o) Tools.clsMath"},
        {"CTLGAUGE.CTL", "(u) Tools.CTLGAUGE.CTL"},
        {"CMath; clsMath.cls", "(o) Tools.CMath"},
        {"Gauge", "(u) Tools.Gauge"},
    };
    for (const auto& [file, entry] : cases)
        EXPECT_EQ(frmSelectControl::EntryFor("Tools", file), entry) << file;
}

// The scripted user first clicks Test with nothing chosen, then places ctlGauge twice, resizes the
// window, and tests clsMath with Total set to 42. It then tries the upper-case entry, whose ProgID
// is not registered, and closes.
TEST_F(HarnessTest, TestsPlaceUserControlsAndCreateObjects) {
    ui::TestUser user;
    user.ExpectDialog("frmSelectControl")
        .Do<frmSelectControl>([](frmSelectControl& f) {
            ASSERT_EQ(f.cboComponents.ListCount(), 3);
            EXPECT_EQ(f.cboComponents.List(0), "(u) Tools.ctlGauge");
            EXPECT_EQ(f.cboComponents.List(1), "(o) Tools.clsMath");
            f.cmdTest.UserClick(); // nothing chosen: nothing happens
            f.cboComponents.UserSelect("(u) Tools.ctlGauge");
        })
        .Click("cmdTest")
        .Click("cmdTest")
        .Do<frmSelectControl>([](frmSelectControl& f) {
            auto& window = ui::Default<frmTestControl>();
            EXPECT_TRUE(window.Visible());
            ASSERT_EQ(window.Controls().size(), 2u);
            EXPECT_EQ(window.Controls()[0]->Name(), "ChildControl0");
            EXPECT_EQ(window.Controls()[1]->Name(), "ChildControl1");
            window.UserResize(7000, 5000);
            for (auto* control : window.Controls()) {
                EXPECT_EQ(control->Width(), window.ScaleWidth());
                EXPECT_EQ(control->Height(), window.ScaleHeight());
                EXPECT_TRUE(control->Visible());
            }
            f.cboComponents.UserSelect("(o) Tools.clsMath");
            f.txtName.SetText("Total");
            f.txtValue.SetText("42");
        })
        .Click("cmdTest")
        .Do<frmSelectControl>(
            [](frmSelectControl& f) { f.cboComponents.UserSelect("(u) Tools.CTLGAUGE.CTL"); })
        .Click("cmdTest")
        .Click("cmdClose");
    // These are the messages the object test and the failed placement should show.
    user.ExpectMessage("object created Tools.clsMath");
    user.ExpectMessage("property Total set to value 42");
    user.ExpectMessage("property Total got value 42");
    user.ExpectMessage("error 711.");
    // Display shows the dialog modally while the scripted user drives it; once it returns, the
    // test window must have been unloaded with it.
    ui::Default<frmSelectControl>().Display("Tools", {"ctlGauge.ctl", "clsMath.cls", "CTLGAUGE.CTL"});
    EXPECT_FALSE(ui::Default<frmTestControl>().IsLoaded()) << "closed with the dialog";
}

TEST_F(HarnessTest, ObjectTestReportsWhatFails) {
    struct Case {
        const char* progId;
        const char* property;
        const char* message;
    };
    // The unregistered ProgID fails at creation, before any "object created" message. clsMath is
    // created but has no property "Missing", so the read fails after the creation message.
    const Case cases[] = {
        {"Tools.clsNothing", "", "error 429."},
        {"Tools.clsMath", "Missing", "error 438."},
    };
    auto& harness = ui::Default<frmSelectControl>();
    for (const auto& c : cases) {
        ui::TestUser user;
        // A creation message is expected only for the case whose creation succeeds, which here is
        // the case with a property name.
        if (std::string(c.property) != "")
            user.ExpectMessage("object created");
        user.ExpectMessage(c.message);
        EXPECT_FALSE(harness.TestObject(c.progId, c.property, "")) << c.progId;
    }
    ui::TestUser user;
    user.ExpectMessage("error 430.");
    // A class ProgID cannot be placed as a control, so placing it fails after a message.
    EXPECT_FALSE(harness.TestUserControl("Tools.clsMath")) << "a class is no control";
}

class HarnessWindowTest : public WindowTest {};

// After the start-up build is answered Yes, the test clicks the demoreport row and then the queue
// menu's Test. The harness should list only that project's single class.
TEST_F(HarnessWindowTest, QueueEntryListsTheSelectedProjectsComponents) {
    std::ostringstream out;
    PlindorHost host(out);
    host.Start("\"Demo.bpf\"", {"Yes"});
    auto& window = host.Window();
    ui::TestUser user;
    for (auto* row : window.lvwQueue.GetListItems().Items())
        if (row->SubItems(1) == "demoreport\\demoreport.vbp")
            window.lvwQueue.UserClickItem(*row);
    user.ExpectDialog("frmSelectControl")
        .Do<frmSelectControl>([](frmSelectControl& f) {
            ASSERT_EQ(f.cboComponents.ListCount(), 1);
            EXPECT_EQ(f.cboComponents.List(0), "(o) DemoReport.CReport");
        })
        .Click("cmdClose");
    // The click opens the harness modally; the queued dialog script checks it and closes it.
    window.mnuQueueTest.UserClick();
    host.Close();
}

// At a terminal the questions of start-up are asked there: "n" to the build's question builds nothing.
TEST_F(HarnessWindowTest, AtATerminalTheStartUpQuestionsAreAskedThere) {
    std::ostringstream out;
    // Only "n" is typed, so the build's question is answered No and nothing else can be read from
    // the terminal.
    std::istringstream terminal("n\n");
    PlindorHost host(out, &terminal);
    host.Start("\"Demo.bpf\"", {});
    EXPECT_NE(out.str().find("continue with your build?\n  (Yes/No, Enter = Yes) "), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("Built 3 components."), std::string::npos) << out.str();
    EXPECT_TRUE(host.FailedBuilds().empty());
    for (auto* row : host.Window().lvwQueue.GetListItems().Items())
        EXPECT_EQ(row->SmallIcon(), "vbproject") << "not built";
    std::string rest;
    // getline fails because the whole typed reply was consumed by the question.
    EXPECT_FALSE(std::getline(terminal, rest)) << "the reply was read";
    host.Close();
}

} // namespace
