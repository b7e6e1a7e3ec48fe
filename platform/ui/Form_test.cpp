// Forms: life cycle, modal show through the user, keys, focus, control arrays, sizes.
#include "platform/ui/Form.h"
#include "platform/vb/TestError.h"

#include <gtest/gtest.h>

#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StateScopes.h"
#include "platform/ui/TestUser.h"

namespace {

// How a form of the system is declared: controls as members in design order, design settings and
// handler wiring in the constructor, handlers named as in VB, the form's events as overrides.
class frmInsertOptions : public ui::Form {
public:
    // Members are declared in design order; later tests show that this order is also the tab
    // order.
    ui::Frame fraInnsertMode{this, "fraInnsertMode"};
    // Elements 1 and 2 are added in the constructor; there is no element 0.
    ui::ControlArray<ui::OptionButton> optInertDest{this, "optInertDest"};
    ui::CommandButton cmdGo{this, "cmdGo"};
    ui::CommandButton cmdClose{this, "cmdClose"};

    // Everything set here is the design state that each new load of the form starts from.
    frmInsertOptions() : Form("frmInsertOptions") {
        SetCaption("Insert Mode");
        SetBorderStyle(ui::vbFixedToolWindow);
        SetClientSize(3015, 2310);
        fraInnsertMode.SetCaption("Insert Code Into :");
        fraInnsertMode.Move(120, 120, 2775, 1455);
        auto& entire = optInertDest.Add(1);
        entire.SetContainer(&fraInnsertMode);
        entire.SetCaption("Entire Module");
        entire.Move(600, 360, 1455, 255);
        auto& selected = optInertDest.Add(2);
        selected.SetContainer(&fraInnsertMode);
        selected.SetCaption("Selected Text");
        selected.Move(600, 840, 1455, 255);
        // "Selected Text" is the designed choice; later tests check that it comes back after an
        // unload.
        selected.SetValue(true);
        cmdGo.SetCaption("OK");
        cmdGo.Move(240, 1800, 1215, 375);
        // The default button is pressed by Enter and the cancel button by Esc, subject to the
        // conditions tested below.
        cmdGo.SetDefault(true);
        cmdClose.SetCaption("Close");
        cmdClose.Move(1560, 1800, 1215, 375);
        cmdClose.SetCancel(true);

        cmdGo.Click.Handle(this, &frmInsertOptions::cmdGo_Click);
        cmdClose.Click.Handle(this, &frmInsertOptions::cmdClose_Click);
        // OnEach also reaches elements loaded later, as the control array test shows. The lambda
        // captures the element by reference, so Index() is read when the click happens.
        optInertDest.OnEach(
            [this](ui::OptionButton& o) { o.Click.Handle([this, &o] { optInertDest_Click(o.Index()); }); });
    }

    bool Cancelled() const { return mbCancelled; }

    // Counts Form_Load calls, so a test can tell a fresh load from a form that was only hidden.
    int loads = 0;
    std::vector<int> optionClicks;

protected:
    void Form_Load() override {
        ++loads;
        // Resetting here makes every new load start uncancelled, even when the previous opening
        // was closed with Close.
        mbCancelled = false;
    }

private:
    // Hiding rather than unloading ends a modal Show while keeping the controls loaded, so the
    // caller can read the user's choice.
    void cmdGo_Click() { Hide(); }
    void cmdClose_Click() {
        mbCancelled = true;
        Hide();
    }
    void optInertDest_Click(int Index) { optionClicks.push_back(Index); }

    bool mbCancelled = false;
};

class FormTest : public ::testing::Test {
protected:
    // Default instances survive between tests unless released, so each test starts from a fresh,
    // unloaded default form.
    void TearDown() override { ui::ReleaseDefaultForms(); }
};

TEST_F(FormTest, TouchingAControlLoadsTheFormWithoutShowingIt) {
    auto& form = ui::Default<frmInsertOptions>();
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.loads, 0);
    // Reading a control's property is enough to load the form, and Form_Load runs once.
    EXPECT_TRUE(form.optInertDest(2).Value());
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.loads, 1);
    EXPECT_EQ(ui::Forms().size(), 1u);
    EXPECT_EQ(&ui::Default<frmInsertOptions>(), &form); // one instance per process
}

TEST_F(FormTest, ModalShowIsHandedToTheUserAndEndsWhenHidden) {
    ui::TestUser user;
    // The script is queued before Show; the modal Show plays it against the dialog of this name
    // and returns once cmdGo hides the form.
    user.ExpectDialog("frmInsertOptions").Click("optInertDest", 1).Click("cmdGo");
    auto& form = ui::Default<frmInsertOptions>();
    form.optInertDest(2).SetValue(true);
    form.Show(ui::vbModal);
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(form.IsLoaded()); // hidden, not unloaded: the caller reads the choice
    // Option buttons in the same frame exclude each other, so the user's click on element 1 clears
    // element 2.
    EXPECT_FALSE(form.optInertDest(2).Value());
    EXPECT_TRUE(form.optInertDest(1).Value());
    EXPECT_FALSE(form.Cancelled());
    // Only the user's click is recorded here.
    EXPECT_EQ(form.optionClicks, std::vector<int>{1});
}

TEST_F(FormTest, TypedScriptActionsReachTheFormsMembers) {
    ui::TestUser user;
    // Do gives typed access to the form's members in the middle of the script; Esc then presses
    // cmdClose, the cancel button.
    user.ExpectDialog("frmInsertOptions")
        .Do<frmInsertOptions>([](frmInsertOptions& f) { EXPECT_EQ(f.Caption(), "Insert Mode"); })
        .PressKey(ui::vbKeyEscape);
    auto& form = ui::Default<frmInsertOptions>();
    form.Show(ui::vbModal);
    EXPECT_TRUE(form.Cancelled());
}

TEST_F(FormTest, EnterAndEscPressTheDefaultAndCancelButtonsOnlyWhileEnabled) {
    struct Case {
        int key;
        bool goEnabled, closeEnabled, goVisible;
        bool hidden, cancelled;
    };
    // Rows trace the rules. Enter with cmdGo disabled or invisible presses nothing, so the form
    // stays visible. Esc with cmdClose disabled does the same. Space presses neither button, since
    // no button has the focus.
    const Case cases[] = {
        {ui::vbKeyReturn, true, true, true, true, false},
        {ui::vbKeyEscape, true, true, true, true, true},
        {ui::vbKeyReturn, false, true, true, false, false},
        {ui::vbKeyEscape, true, false, true, false, false},
        {ui::vbKeyReturn, true, true, false, false, false},
        {ui::vbKeySpace, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " go " << c.goEnabled << " close "
                                        << c.closeEnabled << " visible " << c.goVisible);
        auto& form = ui::Default<frmInsertOptions>();
        form.Show();
        form.cmdGo.SetEnabled(c.goEnabled);
        form.cmdGo.SetVisible(c.goVisible);
        form.cmdClose.SetEnabled(c.closeEnabled);
        form.PressKey(c.key);
        EXPECT_EQ(!form.Visible(), c.hidden);
        EXPECT_EQ(form.Cancelled(), c.cancelled);
        // Releasing the default form inside the loop gives each case a freshly loaded form with
        // the designed Default and Cancel settings.
        ui::ReleaseDefaultForms();
    }
}

TEST_F(FormTest, EnterOnAFocusedButtonPressesThatButton) {
    auto& form = ui::Default<frmInsertOptions>();
    form.Show();
    form.cmdClose.SetFocus();
    // A focused command button takes Enter over the default button, so cmdClose runs and sets the
    // cancelled flag.
    form.PressKey(ui::vbKeyReturn);
    EXPECT_TRUE(form.Cancelled());
}

TEST_F(FormTest, OneDefaultAndOneCancelButtonPerForm) {
    auto& form = ui::Default<frmInsertOptions>();
    form.Show();
    // A form keeps a single default button, so setting it on cmdClose clears it on cmdGo.
    form.cmdClose.SetDefault(true); // takes the default from cmdGo
    EXPECT_FALSE(form.cmdGo.Default());
    EXPECT_EQ(form.DefaultButton(), &form.cmdClose);
    form.PressKey(ui::vbKeyReturn);
    EXPECT_TRUE(form.Cancelled());
}

TEST_F(FormTest, EachOpeningStartsFromTheDesign) {
    ui::TestUser user;
    // Each ExpectDialog is used by one modal Show, in the order queued.
    user.ExpectDialog("frmInsertOptions").Click("optInertDest", 1).Click("cmdClose");
    user.ExpectDialog("frmInsertOptions").PressKey(ui::vbKeyReturn);
    auto& form = ui::Default<frmInsertOptions>();
    form.Show(ui::vbModal);
    EXPECT_TRUE(form.Cancelled());
    form.Unload();
    EXPECT_FALSE(form.IsLoaded());
    // An unloaded form is no longer listed in Forms.
    EXPECT_TRUE(ui::Forms().empty());
    // Loaded again: "Selected Text" chosen as designed, and Close in the last opening is forgotten.
    EXPECT_TRUE(form.optInertDest(2).Value());
    form.Show(ui::vbModal);
    EXPECT_FALSE(form.Cancelled());
    // The second Show reloaded the form, so Form_Load ran twice and reset the cancelled flag
    // before Enter pressed cmdGo.
    EXPECT_EQ(form.loads, 2);
}

// A form whose closing can be refused.
class frmClosing : public ui::Form {
public:
    frmClosing() : Form("frmClosing") {}
    // Any non-zero value stored here refuses the close; the table also uses -1.
    int queryCancel = 0;
    int unloadCancel = 0;
    std::vector<std::string> log;

protected:
    // UnloadMode is 0 when closed by the close box and 1 when closed by code, as the table
    // records.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override {
        log.push_back("QueryUnload " + std::to_string(UnloadMode));
        Cancel = queryCancel;
    }
    void Form_Unload(int& Cancel) override {
        log.push_back("Unload");
        Cancel = unloadCancel;
    }
};

TEST_F(FormTest, QueryUnloadAndUnloadCanKeepTheFormOpen) {
    struct Case {
        const char* name;
        bool closeBox;
        int queryCancel, unloadCancel;
        bool stillLoaded;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"close box", true, 0, 0, false, {"QueryUnload 0", "Unload"}},
        {"code", false, 0, 0, false, {"QueryUnload 1", "Unload"}},
        {"refused by QueryUnload", true, 1, 0, true, {"QueryUnload 0"}},
        {"refused by Unload", false, 0, -1, true, {"QueryUnload 1", "Unload"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmClosing form;
        form.Show();
        form.queryCancel = c.queryCancel;
        form.unloadCancel = c.unloadCancel;
        if (c.closeBox)
            form.UserClose();
        else
            form.Unload();
        EXPECT_EQ(form.IsLoaded(), c.stillLoaded);
        if (c.stillLoaded) {
            // A refused close leaves the form visible as well as loaded.
            EXPECT_TRUE(form.Visible());
        }
        EXPECT_EQ(form.log, c.log);
    }
}

// A form with a text box whose LostFocus validates, and a list.
class frmFocus : public ui::Form {
public:
    ui::TextBox txtName{this, "txtName"};
    ui::CommandButton cmdApply{this, "cmdApply"};
    ui::ListBox lstItems{this, "lstItems"};
    // A label takes no focus; the focus tests rely on this.
    ui::Label lblInfo{this, "lblInfo"};
    std::vector<std::string> log;

    frmFocus() : Form("frmFocus") {
        cmdApply.SetDefault(true);
        // Design content of the list; unloading restores it.
        lstItems.AddItem("design entry");
        txtName.LostFocus.Handle([this] { log.push_back("txtName_LostFocus"); });
        txtName.GotFocus.Handle([this] { log.push_back("txtName_GotFocus"); });
        cmdApply.GotFocus.Handle([this] { log.push_back("cmdApply_GotFocus"); });
        cmdApply.Click.Handle([this] { log.push_back("cmdApply_Click"); });
    }
};

TEST_F(FormTest, LostFocusRunsBeforeTheNextControlsClick) {
    frmFocus form;
    form.Show();
    form.txtName.SetFocus();
    // A user click first moves the focus, so the text box's LostFocus and the button's GotFocus
    // run before its Click.
    form.cmdApply.UserClick();
    EXPECT_EQ(form.log, (std::vector<std::string>{"txtName_GotFocus", "txtName_LostFocus",
                                                  "cmdApply_GotFocus", "cmdApply_Click"}));
    EXPECT_EQ(form.ActiveControl(), &form.cmdApply);
}

TEST_F(FormTest, TabMovesTheFocusUnlessTheControlTakesTheKey) {
    frmFocus form;
    form.Show();
    form.txtName.SetFocus();
    // Tab follows declaration order, txtName, cmdApply, lstItems, skips the label and wraps back
    // to txtName.
    form.PressKey(ui::vbKeyTab);
    EXPECT_EQ(form.ActiveControl(), &form.cmdApply);
    form.PressKey(ui::vbKeyTab);
    EXPECT_EQ(form.ActiveControl(), &form.lstItems);
    form.PressKey(ui::vbKeyTab);
    EXPECT_EQ(form.ActiveControl(), &form.txtName); // round again; the label takes no focus
    // Passing 1 as the second argument moves backwards here: from txtName back to lstItems.
    form.PressKey(ui::vbKeyTab, 1);
    EXPECT_EQ(form.ActiveControl(), &form.lstItems);
    // An editor that takes Tab as a character swallows the key.
    form.txtName.KeyDown.Handle([&](int& KeyCode, int) {
        if (KeyCode == ui::vbKeyTab) {
            form.txtName.SetSelText("\t");
            // Setting KeyCode to 0 swallows the key, so the form does not move the focus.
            KeyCode = 0;
        }
    });
    form.txtName.SetFocus();
    form.PressKey(ui::vbKeyTab);
    EXPECT_EQ(form.ActiveControl(), &form.txtName);
    EXPECT_EQ(form.txtName.Text(), "\t");
}

TEST_F(FormTest, EnterOnTheDefaultButtonLeavesTheFocusWhereItIs) {
    frmFocus form;
    form.Show();
    form.txtName.SetFocus();
    // Enter presses the default button without moving the focus, so no LostFocus or
    // cmdApply_GotFocus is logged.
    form.PressKey(ui::vbKeyReturn);
    EXPECT_EQ(form.log, (std::vector<std::string>{"txtName_GotFocus", "cmdApply_Click"}));
}

TEST_F(FormTest, SetFocusWhereFocusCannotGoIsError5) {
    struct Case {
        const char* name;
        std::function<void(frmFocus&)> prepare;
        std::function<void(frmFocus&)> focus;
    };
    const Case cases[] = {
        {"hidden form", [](frmFocus& f) { f.Load(); }, [](frmFocus& f) { f.txtName.SetFocus(); }},
        {"disabled control",
         [](frmFocus& f) {
             f.Show();
             f.txtName.SetEnabled(false);
         },
         [](frmFocus& f) { f.txtName.SetFocus(); }},
        {"invisible control",
         [](frmFocus& f) {
             f.Show();
             f.txtName.SetVisible(false);
         },
         [](frmFocus& f) { f.txtName.SetFocus(); }},
        {"label", [](frmFocus& f) { f.Show(); }, [](frmFocus& f) { f.lblInfo.SetFocus(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmFocus form;
        c.prepare(form);
        try {
            c.focus(form);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            // All four cases raise error 5 instead of ignoring the call.
            EXPECT_EQ(e.Number(), 5);
        }
    }
}

TEST_F(FormTest, UnloadRestoresControlsButKeepsTheFormsVariables) {
    frmFocus form;
    // EndDesign records the constructor's settings as the design; Unload later restores controls
    // to that record.
    form.EndDesign();
    form.txtName.SetText("typed");
    form.lstItems.AddItem("added");
    form.lstItems.SetListIndex(1);
    form.SetCaption("changed");
    form.log.push_back("kept");
    form.Unload();
    EXPECT_EQ(form.txtName.Text(), "");
    EXPECT_EQ(form.lstItems.ListCount(), 1);
    EXPECT_EQ(form.lstItems.List(0), "design entry");
    EXPECT_EQ(form.lstItems.ListIndex(), -1);
    // The constructor set no caption, so the form's caption goes back to an empty string.
    EXPECT_EQ(form.Caption(), "");
    // A plain member is not a control property, so Unload leaves it as it was.
    EXPECT_EQ(form.log, std::vector<std::string>{"kept"});
}

// Control arrays.
class frmArrays : public ui::Form {
public:
    ui::Menu mnuFile{this, "mnuFile"};
    ui::ControlArray<ui::Menu> mnuFileMRU{this, "mnuFileMRU", &mnuFile};
    ui::TextBox txtSingle{this, "txtSingle"};
    ui::ControlArray<ui::Label> lblHeading{this, "lblHeading"};
    std::vector<int> clicks;

    frmArrays() : Form("frmArrays") {
        mnuFile.SetCaption("File");
        // Element 0 is the model for the menu: its tag and visibility are copied to elements
        // loaded later.
        auto& mru = mnuFileMRU.Add(0);
        mru.SetCaption("MRU");
        mru.SetTag("model");
        mru.SetVisible(false);
        lblHeading.Add(0).SetCaption("Project Name :");
        lblHeading.Add(1).SetCaption("Filename :");
        mnuFileMRU.OnEach(
            [this](ui::Menu& m) { m.Click.Handle([this, &m] { clicks.push_back(m.Index()); }); });
    }
};

TEST_F(FormTest, ControlArrayRules) {
    frmArrays form;
    form.EndDesign();
    auto expectError = [](long number, const std::function<void()>& action) {
        try {
            action();
            ADD_FAILURE() << "no error " << number;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), number);
        }
    };
    // 343 when indexing a control that is not an array, 340 for an element that does not exist,
    // 362 for unloading an element created at design time, and 360 for loading an index already in
    // use.
    expectError(343, [&] { (void)form.txtSingle.Index(); });
    expectError(340, [&] { (void)form.lblHeading(5); });
    expectError(362, [&] { form.mnuFileMRU.Unload(0); });
    auto& added = form.mnuFileMRU.Load(1);
    expectError(360, [&] { form.mnuFileMRU.Load(1); });
    EXPECT_EQ(added.Tag(), "model"); // copied from the lowest element
    EXPECT_FALSE(added.Visible());   // and loaded invisible
    // The loaded element joins its parent menu's entries, so mnuFile now has 2.
    EXPECT_EQ(form.mnuFile.Entries().size(), 2u);
    added.SetCaption("C:\\a.bpf");
    added.SetVisible(true);
    added.UserClick(); // wired by OnEach, although loaded later
    EXPECT_EQ(form.clicks, std::vector<int>{1});
    EXPECT_EQ(form.lblHeading.UBound(), 1);
    // FindControl matches the name regardless of case.
    EXPECT_EQ(form.FindControl("LBLHEADING", 1), &form.lblHeading(1));
    form.Unload();
    EXPECT_FALSE(form.mnuFileMRU.Exists(1)); // elements loaded at run time go with the form
    EXPECT_EQ(form.mnuFile.Entries().size(), 1u);
}

TEST_F(FormTest, PopupMenuRunsTheChosenEntrysClick) {
    class frmPopup : public ui::Form {
    public:
        ui::Menu mnuQueue{this, "mnuQueue"};
        ui::Menu mnuQueueMoveUp{this, "mnuQueueMoveUp", &mnuQueue};
        ui::Menu mnuQueueEmpty{this, "mnuQueueEmpty", &mnuQueue};
        std::vector<std::string> log;
        // The form's name differs from the class name; scripts match on the name passed here.
        frmPopup() : Form("frmBuilder") {
            mnuQueue.SetVisible(false);
            mnuQueueMoveUp.SetCaption("Move Up");
            mnuQueueEmpty.SetCaption("Empty Queue");
            mnuQueueMoveUp.Click.Handle([this] { log.push_back("up"); });
            mnuQueueEmpty.Click.Handle([this] { log.push_back("empty"); });
        }
    } form;
    ui::TestUser user;
    user.ExpectPopup("mnuQueue").Choose("mnuQueueEmpty");
    // A popup entry can be chosen by control name or by caption.
    user.ExpectPopup("mnuQueue").Choose("Move Up");
    // A popup with no choice is dismissed, and no Click runs.
    user.ExpectPopup("mnuQueue"); // dismissed
    form.Show();
    form.PopupMenu(form.mnuQueue);
    form.PopupMenu(form.mnuQueue);
    form.PopupMenu(form.mnuQueue);
    EXPECT_EQ(form.log, (std::vector<std::string>{"empty", "up"}));
    // (8 + 20) * 15 = 420 twips, the same 120 + 300 that the sizable border takes below. mnuQueue
    // is hidden, so no menu bar row is taken.
    EXPECT_DOUBLE_EQ(form.ScaleHeight(), form.Height() - (8 + 20) * 15); // hidden menus make no menu bar
}

class frmSized : public ui::Form {
public:
    frmSized() : Form("frmSized") {}
    int resizes = 0;
    int activations = 0;

protected:
    void Form_Resize() override { ++resizes; }
    void Form_Activate() override { ++activations; }
};

TEST_F(FormTest, InnerSizeDependsOnTheBorder) {
    struct Case {
        int border;
        double scaleWidth, scaleHeight; // for an outer size of 6000 x 4000
    };
    // Each border takes its thickness off both sides, and each border except none also takes a
    // caption row. Sizable: 6000 - 120 = 5880 wide, 4000 - 120 - 300 = 3580 high. Tool windows
    // have a 240 caption instead of 300.
    const Case cases[] = {
        {ui::vbBSNone, 6000, 4000},
        {ui::vbFixedSingle, 6000 - 90, 4000 - 90 - 300},
        {ui::vbSizable, 6000 - 120, 4000 - 120 - 300},
        {ui::vbFixedDialog, 6000 - 90, 4000 - 90 - 300},
        {ui::vbFixedToolWindow, 6000 - 90, 4000 - 90 - 240},
        {ui::vbSizableToolWindow, 6000 - 120, 4000 - 120 - 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.border);
        frmSized form;
        form.SetBorderStyle(c.border);
        form.EndDesign();
        form.Move(0, 0, 6000, 4000);
        EXPECT_DOUBLE_EQ(form.ScaleWidth(), c.scaleWidth);
        EXPECT_DOUBLE_EQ(form.ScaleHeight(), c.scaleHeight);
        form.SetScaleMode(ui::vbPixels);
        // In pixels the width is divided by 15 twips per pixel: 5910 / 15 = 394.
        EXPECT_DOUBLE_EQ(form.ScaleWidth(), c.scaleWidth / 15);
    }
}

TEST_F(FormTest, AVisibleMenuBarTakesItsHeightOffTheInside) {
    class frmMenus : public ui::Form {
    public:
        ui::Menu mnuFile{this, "mnuFile"};
        ui::Menu mnuFileExit{this, "mnuFileExit", &mnuFile};
        frmMenus() : Form("frmMenus") { Move(0, 0, 6000, 4000); }
    } form;
    form.Load();
    // A visible menu bar takes a further 300: 4000 - 120 - 300 - 300 = 3280.
    EXPECT_DOUBLE_EQ(form.ScaleHeight(), 4000 - 120 - 300 - 300);
    form.mnuFile.SetVisible(false);
    EXPECT_DOUBLE_EQ(form.ScaleHeight(), 4000 - 120 - 300);
    // Menus have no position, so reading Left raises 438.
    EXPECT_VB_ERROR(438, (void)form.mnuFile.Left()); // menus have no place
}

TEST_F(FormTest, ResizeAndActivateFollowShowingAndSizing) {
    frmSized form;
    form.EndDesign();
    form.Load();
    // Loading alone fires no Resize; the first Show fires one Resize and one Activate.
    EXPECT_EQ(form.resizes, 0);
    form.Show();
    EXPECT_EQ(form.resizes, 1);
    EXPECT_EQ(form.activations, 1);
    form.SetWidth(9000);
    form.SetWidth(9000); // no change, no event
    // The second SetWidth(9000) changed nothing, so only one Resize came from the two calls.
    EXPECT_EQ(form.resizes, 2);
    form.SetWindowState(ui::vbMinimized);
    EXPECT_EQ(form.resizes, 3);
    form.UserResize(5000, 5000);
    EXPECT_EQ(form.resizes, 4);
    EXPECT_THROW(form.SetBorderStyle(ui::vbFixedDialog), vb::Error); // read-only at run time
}

TEST_F(FormTest, KeyPreviewSeesKeysFirstAndCanSwallowThem) {
    class frmPreview : public ui::Form {
    public:
        ui::CommandButton cmdOK{this, "cmdOK"};
        int clicks = 0;
        bool swallow = false;
        frmPreview() : Form("frmPreview") {
            SetKeyPreview(true);
            cmdOK.SetDefault(true);
            cmdOK.Click.Handle([this] { ++clicks; });
        }

    protected:
        // With KeyPreview on, Form_KeyDown sees the key before the default button; zeroing KeyCode
        // keeps Enter from clicking cmdOK.
        void Form_KeyDown(int& KeyCode, int) override {
            if (swallow)
                KeyCode = 0;
        }
    } form;
    form.Show();
    form.PressKey(ui::vbKeyReturn);
    form.swallow = true;
    form.PressKey(ui::vbKeyReturn);
    // Only the first Enter, before swallowing began, reached the button.
    EXPECT_EQ(form.clicks, 1);
}

TEST_F(FormTest, FormsAreListedInLoadOrderAndTheScreenKnowsTheFrontOne) {
    frmSized a;
    frmFocus b;
    b.Show();
    a.Show();
    ASSERT_EQ(ui::Forms().size(), 2u);
    // Forms lists forms in the order they were loaded, so b, shown first, is at index 0.
    EXPECT_EQ(ui::Forms()[0], &b);
    // The last form shown is the active one until ZOrder(0) brings b to the front.
    EXPECT_EQ(ui::Screen().ActiveForm(), &a);
    b.ZOrder(0);
    EXPECT_EQ(ui::Screen().ActiveForm(), &b);
    // The test screen is 1024 pixels wide at 15 twips per pixel, 15360 twips.
    EXPECT_DOUBLE_EQ(ui::Screen().Width(), 1024 * 15);
}

} // namespace

TEST_F(FormTest, StateScopesPutBackWhatTheyFoundHoweverTheBlockEnds) {
    auto& form = ui::Default<frmInsertOptions>();
    form.SetMousePointer(ui::vbDefault);
    try {
        ui::MousePointerScope outer(form, ui::vbHourglass);
        {
            // Each scope saves the value it found when created, so the inner scope puts back the
            // outer scope's hourglass, not the default pointer.
            ui::MousePointerScope inner(form, ui::vbHourglass);
            ui::EnabledScope noGo(form.cmdGo, false);
            EXPECT_FALSE(form.cmdGo.Enabled());
        }
        EXPECT_EQ(form.MousePointer(), ui::vbHourglass); // the outer hourglass still shows
        EXPECT_TRUE(form.cmdGo.Enabled());
        ui::EnabledScope noClose(form.cmdClose, false);
        // Throwing shows that the scopes still restore what they found when the block ends by an
        // exception.
        throw vb::Error(5);
    } catch (const vb::Error&) {
    }
    EXPECT_EQ(form.MousePointer(), ui::vbDefault);
    EXPECT_TRUE(form.cmdClose.Enabled());

    // A disabled control stays disabled after a scope that enabled it.
    form.cmdGo.SetEnabled(false);
    std::vector<ui::EnabledScope> scopes;
    scopes.emplace_back(form.cmdGo, true);
    // Adding the second scope can move the first one inside the vector; the moved-from scope must
    // not restore anything.
    scopes.emplace_back(form.cmdClose, false); // moving the first scope puts nothing back twice
    EXPECT_TRUE(form.cmdGo.Enabled());
    scopes.clear();
    // Destroying the scopes restores the values they found: cmdGo disabled and cmdClose enabled
    // again.
    EXPECT_FALSE(form.cmdGo.Enabled());
    EXPECT_TRUE(form.cmdClose.Enabled());
}
