// Window services: re-parenting, mouse capture, update locking, controls added at run time, late
// binding, menu arrays and pop-up menus, keys at form level.
#include "platform/ui/WindowServices.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/ConsoleUser.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/LateBound.h"
#include "platform/ui/Licenses.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestUser.h"
#include "platform/ui/UserControl.h"
#include "platform/vb/TestError.h"

namespace {

// A bar that the user drags, built as a splitter builds its own: a grab area and a ghost bar that, while
// the mouse is held, moves into the form so that it can follow the pointer outside the control.
class GhostBar : public ui::UserControl {
public:
    // Grab area and ghost bar start on the same 3000 by 100 strip at Top 1000 of this control; the
    // ghost stays hidden until a drag begins.
    ui::Image imgGrab{this, "imgGrab"};
    ui::PictureBox picGhost{this, "picGhost"};
    std::vector<std::string> log;
    std::pair<double, double> ghostOnFormDuringDrag{};

    GhostBar(ui::Host* host, std::string name) : UserControl(host, std::move(name), "GhostBar") {
        imgGrab.Move(0, 1000, 3000, 100);
        picGhost.Move(0, 1000, 3000, 100);
        picGhost.SetVisible(false);
        // The ghost is moved into the host's window and placed where the grab area sits on the
        // form: with the bar at (1000,500), that is (1000,1500).
        imgGrab.MouseDown.Handle([this](int, int, double x, double y) {
            log.push_back("down " + Point(x, y));
            picGhost.SetVisible(true);
            // The press point is kept so that each move shifts the ghost by y minus this start,
            // not by y itself.
            m_startY = y;
            ui::SetParent(picGhost.hWnd(), Parent()->WindowHandle());
            picGhost.Move(Left(), Top() + imgGrab.Top()); // now in the form's coordinates
        });
        imgGrab.MouseMove.Handle([this](int, int, double x, double y) {
            log.push_back("move " + Point(x, y));
            // Sets Top in the form's coordinates: from 50 to -700 gives 500 + 1000 - 750 = 750.
            picGhost.SetTop(Top() + imgGrab.Top() + y - m_startY);
            ghostOnFormDuringDrag = picGhost.OriginOnForm();
        });
        imgGrab.MouseUp.Handle([this](int, int, double x, double y) {
            log.push_back("up " + Point(x, y));
            // The ghost's form Top minus the bar's Top turns the drop point back into this
            // control's coordinates: 750 - 500 = 250.
            committed = picGhost.Top() - Top();
            picGhost.SetVisible(false);
            // The ghost goes back into this control's window before it is moved, so Move(0,
            // committed) counts from the control's own corner again.
            ui::SetParent(picGhost.hWnd(), hWnd());
            picGhost.Move(0, committed);
        });
    }
    double committed = 0;

private:
    // Whole numbers keep the log free of the decimals that std::to_string gives doubles.
    static std::string Point(double x, double y) {
        return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    }
    double m_startY = 0;
};

class frmHost : public ui::Form {
public:
    ui::PictureBox picFrame{this, "picFrame"};
    ui::TextBox txtName{this, "txtName"};
    ui::CommandButton cmdOK{this, "cmdOK"};
    GhostBar ctlBar{this, "ctlBar"};
    ui::Menu mnuFile{this, "mnuFile"};
    ui::Menu mnuFileExit{this, "mnuFileExit", &mnuFile};
    ui::ControlArray<ui::Menu> mnuFileMRU{this, "mnuFileMRU", &mnuFile};
    ui::Menu mnuTree{this, "mnuTree"};
    ui::Menu mnuTreeAdd{this, "mnuTreeAdd", &mnuTree};
    ui::Menu mnuTreeRemove{this, "mnuTreeRemove", &mnuTree};
    ui::Menu mnuTreeSep{this, "mnuTreeSep", &mnuTree};
    ui::Menu mnuTreeBuild{this, "mnuTreeBuild", &mnuTree};
    ui::Menu mnuTreeBuildDefault{this, "mnuTreeBuildDefault", &mnuTreeBuild};
    std::vector<std::string> log;

    // txtName sits at (120,120) inside picFrame at (600,300), so it is at (720,420) on the form.
    frmHost() : Form("frmHost") {
        picFrame.Move(600, 300, 4000, 3000);
        txtName.Move(120, 120, 2000, 300);
        txtName.SetContainer(&picFrame);
        ctlBar.Move(1000, 500, 3000, 2000);
        mnuFileExit.SetCaption("E&xit");
        mnuFileExit.SetShortcut("Ctrl+X");
        // Element 0 of the MRU array exists but is hidden, so menu-array tests can load further
        // elements after it.
        mnuFileMRU.Add(0).SetCaption("MRU");
        mnuFileMRU(0).SetVisible(false);
        // mnuTree is hidden from the menu bar and used only as a pop-up menu.
        mnuTree.SetVisible(false);
        mnuTreeAdd.SetCaption("&Add Project");
        mnuTreeRemove.SetCaption("&Remove Project");
        // A caption of "-" makes this entry a separator.
        mnuTreeSep.SetCaption("-");
        // Build Now has a sub-menu entry and no Click handler of its own.
        mnuTreeBuild.SetCaption("Build Now");
        mnuTreeBuildDefault.SetCaption("Default Location");
        mnuFileExit.Click.Handle([this] { log.push_back("exit"); });
        mnuTreeAdd.Click.Handle([this] { log.push_back("add"); });
        mnuTreeRemove.Click.Handle([this] { log.push_back("remove"); });
        mnuTreeBuildDefault.Click.Handle([this] { log.push_back("build default"); });
        txtName.KeyDown.Handle([this](int& KeyCode, int Shift) { Log("txtName_KeyDown", KeyCode, Shift); });
        txtName.KeyPress.Handle([this](int& KeyAscii) { Log("txtName_KeyPress", KeyAscii, 0); });
        txtName.KeyUp.Handle([this](int& KeyCode, int Shift) { Log("txtName_KeyUp", KeyCode, Shift); });
    }

    bool swallowCtrlTab = false;

protected:
    void Form_KeyDown(int& KeyCode, int Shift) override {
        Log("Form_KeyDown", KeyCode, Shift);
        // Setting KeyCode to 0 in the form's KeyDown stops Ctrl+Tab before it reaches txtName; the
        // test shows only Form_KeyDown logged.
        if (swallowCtrlTab && KeyCode == ui::vbKeyTab && Shift == ui::vbCtrlMask)
            KeyCode = 0;
    }
    void Form_KeyPress(int& KeyAscii) override { Log("Form_KeyPress", KeyAscii, 0); }
    void Form_KeyUp(int& KeyCode, int Shift) override { Log("Form_KeyUp", KeyCode, Shift); }

private:
    void Log(const std::string& event, int a, int b) {
        // The second number is written only when it is not zero: Ctrl+Tab logs "9/2", while Esc
        // with no modifier logs "27".
        log.push_back(event + " " + std::to_string(a) + (b ? "/" + std::to_string(b) : std::string{}));
    }
};

class WindowServicesTest : public ::testing::Test {
protected:
    // The lock, the capture, the license list and the default forms are process-wide, so each test
    // clears them to leave nothing for the next one.
    void TearDown() override {
        ui::LockWindowUpdate(0);
        ui::ReleaseCapture();
        ui::Licenses().Clear();
        ui::ReleaseDefaultForms();
    }
};

TEST_F(WindowServicesTest, ReParentedControlsCountFromTheirNewParent) {
    frmHost form;
    form.Load();
    // txtName's Container is picFrame, so with no override its default parent window is picFrame.
    EXPECT_EQ(ui::GetParent(form.txtName.hWnd()), form.picFrame.hWnd());
    EXPECT_EQ(form.txtName.OriginOnForm(), std::make_pair(720.0, 420.0));
    // ctlBar at (1000,500) plus picGhost at (0,1000) inside it.
    EXPECT_EQ(form.ctlBar.picGhost.OriginOnForm(), std::make_pair(1000.0, 1500.0)); // inside the user control

    // Into the form: the same Left and Top now count from the form's corner.
    EXPECT_EQ(ui::SetParent(form.txtName.hWnd(), form.hWnd()), form.picFrame.hWnd());
    EXPECT_EQ(ui::GetParent(form.txtName.hWnd()), form.hWnd());
    // The Left and Top stay at (120,120) but now count from the form's corner.
    EXPECT_EQ(form.txtName.OriginOnForm(), std::make_pair(120.0, 120.0));
    EXPECT_EQ(form.txtName.Container(), &form.picFrame); // VB's Container is not the window parent
    // Into a user control, and back into its container.
    EXPECT_EQ(ui::SetParent(form.txtName.hWnd(), form.ctlBar.hWnd()), form.hWnd());
    // ctlBar's corner at (1000,500) plus (120,120).
    EXPECT_EQ(form.txtName.OriginOnForm(), std::make_pair(1120.0, 620.0));
    // Going back answers ctlBar as the previous parent and clears the override, so the origin is
    // (720,420) again.
    EXPECT_EQ(ui::SetParent(form.txtName.hWnd(), form.picFrame.hWnd()), form.ctlBar.hWnd());
    EXPECT_EQ(form.txtName.OriginOnForm(), std::make_pair(720.0, 420.0));

    struct Refused {
        const char* what;
        long child, parent;
    };
    // 4 is below the first handle ever made, so it is an unknown handle both as a child and as a
    // parent.
    const Refused refused[] = {
        {"unknown child", 4, form.hWnd()},
        {"unknown parent", form.txtName.hWnd(), 4},
        {"the desktop", form.txtName.hWnd(), 0},
        {"a form as the child", form.hWnd(), form.picFrame.hWnd()},
        {"the child itself", form.picFrame.hWnd(), form.picFrame.hWnd()},
        {"inside the child", form.picFrame.hWnd(), form.txtName.hWnd()},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ui::SetParent(r.child, r.parent), 0);
    }
    // Every refused call left txtName's parent unchanged.
    EXPECT_EQ(ui::GetParent(form.txtName.hWnd()), form.picFrame.hWnd());
    EXPECT_VB_ERROR(438, (void)form.ctlBar.imgGrab.hWnd()); // windowless
}

TEST_F(WindowServicesTest, ADragFollowsTheCaptureAcrossReParenting) {
    ui::TestUser user;
    // The drag ends at -700, above the control, so the later move and release reach imgGrab only
    // because the press captured the mouse.
    user.ExpectDialog("frmHost")
        .DragMouse("ctlBar.imgGrab", 1500, 50, 1500,
                   -700) // up and out of the control: the grab area keeps the mouse
        .PressKey(ui::vbKeyEscape);
    frmHost form;
    // Esc then clicks cmdOK, whose handler hides the form and ends the modal Show.
    form.cmdOK.SetCancel(true);
    form.cmdOK.Click.Handle([&] { form.Hide(); });
    form.Show(ui::vbModal);
    // The drag gives one move, at the end point, between the press and the release.
    EXPECT_EQ(form.ctlBar.log, (std::vector<std::string>{"down 1500,50", "move 1500,-700", "up 1500,-700"}));
    // While dragged the ghost sat in the form, at the control's place plus the distance moved.
    EXPECT_EQ(form.ctlBar.ghostOnFormDuringDrag, std::make_pair(1000.0, 500.0 + 1000 - 750));
    EXPECT_DOUBLE_EQ(form.ctlBar.committed, 250);
    // After the release the ghost is back in the bar's window at Top 250, which is (1000,750) on
    // the form.
    EXPECT_EQ(ui::GetParent(form.ctlBar.picGhost.hWnd()), form.ctlBar.hWnd());
    EXPECT_EQ(form.ctlBar.picGhost.OriginOnForm(), std::make_pair(1000.0, 750.0));
    // Releasing the button ends the capture that pressing it began.
    EXPECT_EQ(ui::CaptureControl(), nullptr);
}

TEST_F(WindowServicesTest, MovesOverOtherControlsReachTheCapturingControlInItsCoordinates) {
    frmHost form;
    form.Show();
    std::vector<std::string> seen;
    auto record = [&](const char* who) {
        return [&seen, who](int button, int, double x, double y) {
            seen.push_back(std::string(who) + " " + std::to_string(button) + " " + std::to_string(int(x)) +
                           "," + std::to_string(int(y)));
        };
    };
    form.txtName.MouseMove.Handle(record("txt move"));
    form.txtName.MouseUp.Handle(record("txt up"));
    form.cmdOK.MouseMove.Handle(record("cmd move"));
    form.cmdOK.MouseUp.Handle(record("cmd up"));
    // Putting the button at (3000,3000) makes the coordinate shifts below easy to check against
    // txtName at (720,420).
    form.cmdOK.Move(3000, 3000, 600, 300);

    // The press focuses the text box and captures the mouse for it; button 2 is the right button,
    // as the log shows.
    form.txtName.UserMouseDown(ui::vbRightButton, 0, 10, 10);
    EXPECT_EQ(form.ActiveControl(), &form.txtName);
    EXPECT_EQ(ui::GetCapture(), form.txtName.hWnd());
    // A move at the button's (0,0) is form point (3000,3000), which is (2280,2580) in txtName's
    // coordinates.
    form.cmdOK.UserMouseMove(ui::vbRightButton, 0, 0, 0);  // over the button: the text box has the mouse
    // (100,50) on the button becomes 3000+100-720 = 2380 and 3000+50-420 = 2630 on the text box.
    form.cmdOK.UserMouseUp(ui::vbRightButton, 0, 100, 50); // and the release
    // The release ended the capture, so the button gets its own move, unshifted.
    form.cmdOK.UserMouseMove(0, 0, 5, 5);                  // capture over: the button sees its own moves
    EXPECT_EQ(seen,
              (std::vector<std::string>{"txt move 2 2280,2580", "txt up 2 2380,2630", "cmd move 0 5,5"}));

    // A capture set by code holds until released.
    ui::SetCapture(form.cmdOK.hWnd());
    form.txtName.UserMouseMove(0, 0, 0, 0);
    // Now the shift runs the other way: txtName's (0,0) is 720-3000 = -2280 and 420-3000 = -2580
    // on the button.
    EXPECT_EQ(seen.back(), "cmd move 0 -2280,-2580");
    EXPECT_TRUE(ui::ReleaseCapture());
    EXPECT_EQ(ui::GetCapture(), 0);
}

TEST_F(WindowServicesTest, OneWindowIsLockedAtATimeAndTheLockDoesNotCount) {
    frmHost form;
    form.Load();
    const long list = form.txtName.hWnd();
    const long other = form.picFrame.hWnd();
    struct Step {
        long hWnd;
        bool answer;
        long lockedAfter;
    };
    // Each step gives the handle passed, the answer expected and the handle locked afterwards; the
    // last step can lock other only because the unlocks before it cleared the lock.
    const Step steps[] = {
        {list, true, list},   {list, false, list}, // locking again, even the same window, is refused
        {other, false, list}, {0, true, 0},        // the first unlock ends the lock
        {0, true, 0},         {12345, false, 0},   // unknown handles are refused
        {other, true, other},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ui::LockWindowUpdate(steps[i].hWnd), steps[i].answer);
        EXPECT_EQ(ui::LockedWindow(), steps[i].lockedAfter);
    }
    {
        // A control made on the stack registers its handle and unregisters it when the block ends.
        ui::TextBox temporary(&form, "txtTemporary");
        // The last step left picFrame locked, so it is unlocked first; otherwise locking the
        // temporary box would be refused.
        ui::LockWindowUpdate(0);
        ui::LockWindowUpdate(temporary.hWnd());
    }
    EXPECT_EQ(ui::LockedWindow(), 0); // a locked window that goes away takes its lock with it
}

TEST_F(WindowServicesTest, AFormThatIsGoneTakesItsHandleWithIt) {
    frmHost form;
    form.Load();
    long gone = 0;
    {
        // ui::New gives a shared owner, so the form is destroyed, and its handle unregistered,
        // when the block ends.
        auto other = ui::New<frmHost>();
        other->Load();
        gone = other->hWnd();
        EXPECT_EQ(ui::detail::FormOfHandle(gone), other.get());
        EXPECT_TRUE(ui::LockWindowUpdate(gone));
    }
    EXPECT_EQ(ui::LockedWindow(), 0); // the lock went with the form
    EXPECT_EQ(ui::detail::FormOfHandle(gone), nullptr);
    EXPECT_FALSE(ui::LockWindowUpdate(gone));
    // A handle that is gone is unknown, so SetParent refuses it and cmdOK keeps the form as its
    // parent.
    EXPECT_EQ(ui::SetParent(form.cmdOK.hWnd(), gone), 0);
    EXPECT_EQ(ui::GetParent(form.cmdOK.hWnd()), form.hWnd());
}

// A user control that a control library serves under a ProgID.
class ctlGauge : public ui::UserControl {
public:
    // Logs its events so a test can see that InitNew ran InitProperties before Resize.
    ctlGauge(ui::Host* host, std::string name) : UserControl(host, std::move(name), "ctlGauge") {}
    std::vector<std::string> log;

protected:
    void UserControl_InitProperties() override { log.push_back("InitProperties"); }
    void UserControl_Resize() override { log.push_back("Resize"); }
};

class frmTestControl : public ui::Form {
public:
    frmTestControl() : Form("frmTestControl") {}
};

TEST_F(WindowServicesTest, ControlsAddedAtRunTimeLiveUntilRemovedOrUnloaded) {
    // Registers a factory under this ProgID only for the scope of gauge.
    const ui::ScopedControlClass gauge("Tools.ctlGauge",
                                       [] { return std::make_shared<ctlGauge>(nullptr, ""); });
    frmTestControl form;
    form.EndDesign();
    // The first Add of a class answers an empty string; a second Add of the same ProgID in another
    // case raises 457, so ProgIDs match without regard to case.
    EXPECT_EQ(ui::Licenses().Add("Tools.ctlGauge"), "");
    EXPECT_VB_ERROR(457, ui::Licenses().Add("TOOLS.CTLGAUGE"));

    // The form has no controls yet, so the name is "ChildControl0"; adding a control also loads
    // the form.
    auto& first = form.AddControl("Tools.ctlGauge", "ChildControl" + std::to_string(form.Controls().size()));
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_EQ(first.Name(), "ChildControl0");
    EXPECT_FALSE(first.Visible()); // invisible until shown, as in VB
    // Adding a user control at run time goes through InitNew, so InitProperties and then Resize
    // ran.
    EXPECT_EQ(dynamic_cast<ctlGauge&>(first).log, (std::vector<std::string>{"InitProperties", "Resize"}));
    // The ProgID is matched in any case, while TypeName keeps the class's own spelling.
    auto& second = form.AddControl("vb.commandbutton", "ChildControl1");
    EXPECT_EQ(second.TypeName(), "CommandButton");
    EXPECT_EQ(form.FindControl("childcontrol1"), &second);
    // With no Container set, a control added at run time has the form as its parent window.
    EXPECT_EQ(ui::GetParent(second.hWnd()), form.hWnd());

    struct Case {
        const char* progId;
        const char* name;
        long error;
    };
    // A name already taken fails with 727; an unknown or empty ProgID fails with 711.
    const Case cases[] = {
        {"VB.TextBox", "ChildControl0", 727}, // the name is taken
        {"Tools.ctlMissing", "ChildControl2", 711},
        {"", "ChildControl2", 711},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        EXPECT_VB_ERROR(c.error, form.AddControl(c.progId, c.name));
    }
    // Failed adds leave only the two controls added before.
    EXPECT_EQ(form.Controls().size(), 2u);

    form.RemoveControl("ChildControl1");
    EXPECT_EQ(form.FindControl("ChildControl1"), nullptr);
    // A name that is no longer there raises 730 on removal.
    EXPECT_VB_ERROR(730, form.RemoveControl("ChildControl1"));
    form.Unload();
    EXPECT_TRUE(form.Controls().empty()); // the form takes its run-time controls with it
}

TEST_F(WindowServicesTest, AClassRegisteredForAScopeIsGoneOrPutBackAfterIt) {
    {
        // Inside this scope, the gauge is created from a ProgID in any case.
        const ui::ScopedControlClass gauge("Tools.ctlGauge",
                                           [] { return std::make_shared<ctlGauge>(nullptr, ""); });
        EXPECT_NE(std::dynamic_pointer_cast<ctlGauge>(ui::CreateControl("TOOLS.CTLGAUGE")), nullptr);
        {
            // A scoped class can take a toolkit ProgID such as vb.label, and within the scope it
            // is served instead of the toolkit's own Label.
            const ui::ScopedControlClass label("vb.label",
                                               [] { return std::make_shared<ctlGauge>(nullptr, ""); });
            EXPECT_NE(std::dynamic_pointer_cast<ctlGauge>(ui::CreateControl("VB.Label")), nullptr);
        }
        // Leaving the inner scope puts the toolkit's Label back, not the outer scope's gauge.
        EXPECT_EQ(ui::CreateControl("VB.Label")->TypeName(), "Label") << "the toolkit's own class is back";
    }
    // Leaving the outer scope removes the gauge's ProgID, so creating it raises 711.
    EXPECT_VB_ERROR(711, ui::CreateControl("Tools.ctlGauge"));
}

TEST_F(WindowServicesTest, ControlsAreReachedByNameAtRunTime) {
    frmHost form;
    form.Load();
    using com::vbGet, com::vbLet, com::vbMethod;
    // Member names match in any case; a Let answers an empty Variant.
    EXPECT_EQ(ui::CallByName(form.cmdOK, "caption", vbLet, {vb::Variant("Go")}), vb::Variant());
    EXPECT_EQ(form.cmdOK.Caption(), "Go");
    EXPECT_EQ(ui::CallByName(form.cmdOK, "Caption", vbGet), vb::Variant("Go"));
    EXPECT_EQ(ui::CallByName(form.cmdOK, "NAME", vbGet), vb::Variant("cmdOK"));
    // Move with three arguments sets Left, Top and Width only.
    ui::CallByName(form.cmdOK, "Move", vbMethod, {vb::Variant(10), vb::Variant(20), vb::Variant(30)});
    EXPECT_EQ(form.cmdOK.Left(), 10);
    EXPECT_EQ(form.cmdOK.Width(), 30);
    // Letting 0 into Enabled turns it off.
    ui::CallByName(form.cmdOK, "Enabled", vbLet, {vb::Variant(0)});
    EXPECT_FALSE(form.cmdOK.Enabled());

    struct Case {
        const char* what;
        com::CallType type;
        com::Args args;
        long error;
    };
    // A missing member fails with 438, Letting Name with 383, Getting Index with 343, a Let
    // without a value with 449, Getting Font with 13, a text Width with 13, and Move with no
    // arguments with 449.
    const Case cases[] = {
        {"Missing", vbGet, {}, 438},
        {"Missing", vbLet, {vb::Variant(1)}, 438},
        {"Name", vbLet, {vb::Variant("x")}, 383},
        {"Index", vbGet, {}, 343},
        {"Caption", vbLet, {}, 449},
        {"Font", vbGet, {}, 13},
        {"Width", vbLet, {vb::Variant("wide")}, 13},
        {"Move", vbMethod, {}, 449},
        // Arguments convert left to right: the first one that cannot be converted names the error.
        {"Move", vbMethod, {vb::Variant("abc"), vb::Variant("1e999")}, 13},
        {"Move", vbMethod, {vb::Variant(0), vb::Variant("abc"), vb::Variant("1e999")}, 13},
        {"Move", vbMethod, {vb::Variant(0), vb::Variant(0), vb::Variant("1e999"), vb::Variant("abc")}, 6},
        {"Move",
         vbMethod,
         {vb::Variant(0), vb::Variant(0), vb::Variant(0), vb::Variant(0), vb::Variant(0)},
         450},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_VB_ERROR(c.error, ui::CallByName(form.cmdOK, c.what, c.type, c.args));
    }
}

TEST_F(WindowServicesTest, MenuArrayElementsLoadedAtRunTimeStandInIndexOrder) {
    frmHost form;
    // Element 2 is loaded before element 1, yet the menu lists them by index.
    form.mnuFileMRU.Load(2).SetCaption("C:\\b.bpf");
    form.mnuFileMRU.Load(1).SetCaption("C:\\a.bpf");
    std::vector<std::string> captions;
    for (ui::Menu* entry : form.mnuFile.Entries())
        captions.push_back(entry->Caption());
    // The hidden element 0 is listed too, so Entries includes entries that are not visible.
    EXPECT_EQ(captions, (std::vector<std::string>{"E&xit", "MRU", "C:\\a.bpf", "C:\\b.bpf"}));
    // Unloading element 1 leaves Exit, the hidden element 0 and element 2.
    form.mnuFileMRU.Unload(1);
    EXPECT_EQ(form.mnuFile.Entries().size(), 3u);
}

TEST_F(WindowServicesTest, PopupMenusOfferOnlyWhatCanBeChosen) {
    frmHost form;
    form.Show();
    {
        ui::TestUser user;
        // Expectations are used in order, one per PopupMenu call; the first reaches an entry of
        // the Build Now sub-menu by name.
        user.ExpectPopup("mnuTree").Choose("mnuTreeBuildDefault"); // in a sub-menu
        // The second finds its entry by caption, "&" included.
        user.ExpectPopup("mnuTree").Choose("&Add Project");        // by caption
        form.PopupMenu(form.mnuTree, 0, 100.0, 200.0);
        form.PopupMenu(form.mnuTree);
    }
    EXPECT_EQ(form.log, (std::vector<std::string>{"build default", "add"}));

    // With Remove disabled, the cases cover a disabled entry, a separator, an entry with a
    // sub-menu and a name that does not exist.
    form.mnuTreeRemove.SetEnabled(false);
    struct Case {
        const char* entry;
        const char* failure; // part of the report
    };
    const Case cases[] = {
        {"mnuTreeRemove", "cannot be chosen"},
        {"mnuTreeSep", "cannot be chosen"},
        {"mnuTreeBuild", "cannot be chosen"},
        {"mnuNothing", "has no entry mnuNothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<std::string> failures;
        // The ScriptedUser reports each failure to this callback instead of ending the test, so
        // the message can be checked.
        ui::ScriptedUser script([&](const std::string& message) { failures.push_back(message); });
        ui::UserScope scope(script);
        script.ExpectPopup("mnuTree").Choose(c.entry);
        form.PopupMenu(form.mnuTree);
        // Each refused choice gives exactly one report.
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
    }
    // The two entries from the first part are still the only ones logged: no refused choice ran a
    // Click.
    EXPECT_EQ(form.log.size(), 2u); // nothing ran
}

// At the console a pop-up menu's entry is chosen by its number or by its caption, in any case and
// without its "&"; anything else is refused.
TEST_F(WindowServicesTest, AConsoleReplyChoosesAnEntryByItsNumberOrItsCaption) {
    frmHost form;
    form.Show();
    // Each reply answers one PopupMenu call; the fourth, "Add", is only part of a caption and is
    // refused.
    std::istringstream in("1\nadd project\nDefault Location\nAdd\n");
    std::ostringstream out;
    ui::ConsoleUser console(ui::ConsoleUser::Mode::Answers, in, out);
    ui::UserScope scope(console);
    // Three pop-ups use the first three replies: a number, a caption in another case without its
    // "&", and a caption inside the sub-menu.
    for (int i = 0; i < 3; ++i)
        form.PopupMenu(form.mnuTree);
    EXPECT_EQ(form.log.size(), 3u) << out.str();
    EXPECT_EQ(form.log[1], "add");
    EXPECT_EQ(form.log[2], "build default");
    // The fourth pop-up reads "Add" and throws ReplyRefused, whose message names the reply.
    try {
        form.PopupMenu(form.mnuTree);
        ADD_FAILURE() << "a reply that is no entry was taken";
    } catch (const ui::ReplyRefused& refused) {
        EXPECT_NE(std::string(refused.what()).find("\"Add\" is not one of the menu's entries"),
                  std::string::npos)
            << refused.what();
    }
}

TEST_F(WindowServicesTest, KeysReachTheFormFirstWithKeyPreview) {
    frmHost form;
    // With KeyPreview on, each key event reaches the form before the focused text box.
    form.SetKeyPreview(true);
    form.Show();
    form.txtName.SetFocus();
    ui::TestUser user;
    // Ctrl+Tab gives no character, so it raises no KeyPress; Shift+A gives 65; Ctrl+X is
    // mnuFileExit's shortcut; Esc clicks the cancel button.
    user.ExpectDialog("frmHost").PressKey("Ctrl+Tab").PressKey("Shift+A").PressKey("Ctrl+X").PressKey("Esc");
    form.cmdOK.SetCancel(true);
    form.cmdOK.Click.Handle([&] { form.Hide(); });
    form.Hide();
    form.Show(ui::vbModal);
    // Esc's KeyDown is the last entry because the cancel button's click hides the form and ends
    // the modal Show.
    EXPECT_EQ(form.log,
              (std::vector<std::string>{
                  "Form_KeyDown 9/2", "txtName_KeyDown 9/2", "Form_KeyUp 9/2", "txtName_KeyUp 9/2",
                  "Form_KeyDown 65/1", "txtName_KeyDown 65/1", "Form_KeyPress 65", "txtName_KeyPress 65",
                  "Form_KeyUp 65/1", "txtName_KeyUp 65/1", "exit", // a shortcut raises no key events
                  "Form_KeyDown 27",                               // Esc pressed the cancel button
              }));
    EXPECT_EQ(form.ActiveControl(), &form.txtName); // Ctrl+Tab moves no focus

    form.log.clear();
    // Now the form's KeyDown clears Ctrl+Tab, so txtName sees nothing of it.
    form.swallowCtrlTab = true;
    form.Show();
    form.PressKey(ui::vbKeyTab, ui::vbCtrlMask);
    EXPECT_EQ(form.log, (std::vector<std::string>{"Form_KeyDown 9/2"}));
    form.log.clear();
    form.mnuFileExit.SetEnabled(false);
    // 'X' is 88 and Ctrl is 2, so the form logs "88/2" instead of running the disabled entry.
    form.PressKey('X', ui::vbCtrlMask); // a disabled entry's shortcut is an ordinary key
    EXPECT_EQ(form.log.front(), "Form_KeyDown 88/2");
}

TEST(Keys, NamesParseToKeyCodesAndShiftStates) {
    struct Case {
        const char* name;
        std::optional<ui::KeyStroke> key;
        int ascii;
    };
    // Shift is 1, Ctrl 2 and Alt 4, and they add up: Ctrl+Shift gives 3. Ctrl+O gives character
    // 15, Alt+A gives none, and a plain "a" keeps KeyCode 'A' with character 'a'.
    const Case cases[] = {
        {"Ctrl+Tab", ui::KeyStroke{9, 2}, 0},
        {"ctrl+shift+f5", ui::KeyStroke{116, 3}, 0},
        {"Ctrl+O", ui::KeyStroke{'O', 2}, 15},
        {"a", ui::KeyStroke{'A', 0}, 'a'},
        {"Shift+a", ui::KeyStroke{'A', 1}, 'A'},
        {"Alt+A", ui::KeyStroke{'A', 4}, 0},
        {"Del", ui::KeyStroke{46, 0}, 0},
        {"Enter", ui::KeyStroke{13, 0}, 13},
        {"7", ui::KeyStroke{'7', 0}, '7'},
        {"F13", std::nullopt, 0},
        {"Hyper+A", std::nullopt, 0},
        {"", std::nullopt, 0},
        {"Ctrl+", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::ParseKey(c.name), c.key);
        // KeyAscii is checked only for names that parse.
        if (c.key) {
            EXPECT_EQ(ui::KeyAscii(*c.key), c.ascii);
        }
    }
}

} // namespace
