/*
 * Builds the options dialog's three tab pages in code, copies a clsOptions object into its
 * controls and writes edits back. Display keeps a pointer to the caller's options and shows the
 * form modally. Form_Load, run as it shows, centres the form and fills every control from the
 * options; cmdApply_Click reads every control back and saves to the registry. Each edit handler
 * calls Changed, which only enables Apply, so Apply's enabled state marks unapplied edits. Each
 * page is a borderless picture box at the same spot, and the selected tab's page is brought to the
 * front.
 */
#include "builder/frmOptions.h"

#include <algorithm>

#include "builder/frmBuilder.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "shared/ErrorReport.h"
#include "shared/RegistryTools.h"

namespace {

// Maps an option flag to a check box value: 1 for checked, 0 for unchecked.
int Checked(bool value) {
    return value ? 1 : 0;
}

// The number at the start of the text, rounded halves to even; 0 when there is none.
std::int32_t LeadingWholeNumber(const std::string& text) {
    try {
        // Val takes the leading number ("12 seconds" gives 12, "abc" gives 0), and Round goes half
        // to even ("2.5" gives 2, "3.5" gives 4). The clamp keeps the double inside int32 range
        // before the cast; the tests expect the applied interval to end up between 1 and 60.
        return static_cast<std::int32_t>(std::clamp(vb::Round(vb::Val(text)), -1.0, 61.0));
    } catch (const vb::Error&) {
        // Any vb::Error from the conversion gives 0.
        return 0;
    }
}

} // namespace

frmOptions::frmOptions() : Form("frmOptions", {"Tahoma", 8.25}) {
    SetCaption("Builder Options");
    SetBorderStyle(ui::vbFixedDialog);
    SetClientSize(6150, 5445);
    // KeyPreview lets Form_KeyDown see Ctrl+Tab before the focused control does.
    SetKeyPreview(true);
    tbsOptions.Move(120, 120, 5910, 4680);
    auto& tabs = tbsOptions.GetTabs();
    tabs.Add({}, "tabBuild", "Build").SetToolTipText("Builder Options");
    tabs.Add({}, "tabEMail", "EMail").SetToolTipText("Email Checking Options");
    tabs.Add({}, "tabVSS", "VSS").SetToolTipText("Source-Safe Options");
    // Page i belongs to tab i + 1, since tab indexes start at 1; each page holds a frame of the
    // same size that contains that page's controls.
    for (int i = 0; i < 3; ++i) {
        auto& page = picOptions.Add(i);
        page.SetBorderStyle(0);
        page.Move(240, 480, 5670, 4200);
        auto& frame = fraOptions.Add(i);
        frame.SetContainer(&page);
        frame.SetCaption("");
        frame.Move(0, 0, 5670, 4200);
    }
    DesignBuildPage();
    DesignMailPage();
    // Get Latest is the only control placed on the VSS page.
    chkGetLatest.SetContainer(&fraOptions(2));
    chkGetLatest.SetCaption("Get Latest before build");
    chkGetLatest.Move(240, 240, 5000, 255);
    // The Build page starts in front, matching the first tab.
    picOptions(0).ZOrder(0);

    cmdOK.SetCaption("OK");
    cmdOK.Move(2430, 4950, 1095, 375);
    cmdCancel.SetCaption("Cancel");
    cmdCancel.SetCancel(true);
    cmdCancel.Move(3645, 4950, 1095, 375);
    cmdApply.SetCaption("Apply");
    cmdApply.Move(4860, 4950, 1095, 375);
    // With CancelError set, a cancelled file dialog raises a vb::Error, which cmdBrowseVBP_Click
    // catches.
    dlgBrowse.SetCancelError(true);
    WireEvents();
}

void frmOptions::DesignBuildPage() {
    auto& page = fraOptions(0);
    const std::pair<ui::CheckBox*, const char*> boxes[] = {
        {&chkCompatability, "Break Compatability"},
        {&chkChangeRefs, "Automatically change dependant references."},
        {&chkStopOnErrors, "Stop on Build Errors"},
        {&chkAutoDependant, "Automaticaly Build Dependants"},
        {&chkAutoLaunchVBP, "Launch a VBP after succesfull builds"},
    };
    // Layout runs top-down in twips: five check boxes 360 apart put the project name at 2040, the
    // Build Path header at 2520, the path box at 2820 and Debug at 3300.
    double top = 240;
    for (const auto& [box, caption] : boxes) {
        box->SetContainer(&page);
        box->SetCaption(caption);
        box->Move(240, top, 5000, 255);
        top += 360;
    }
    txtVBPName.SetContainer(&page);
    txtVBPName.Move(480, top, 4560, 315);
    cmdBrowseVBP.SetContainer(&page);
    cmdBrowseVBP.SetCaption("...");
    cmdBrowseVBP.Move(5100, top, 375, 315);
    top += 480;
    auto& header = lblHeader.Add(0);
    header.SetContainer(&page);
    header.SetCaption("Build Path");
    header.Move(240, top, 2000, 255);
    top += 300;
    txtBuildPath.SetContainer(&page);
    // Placeholder only; Form_Load replaces it with the options' BuildPath.
    txtBuildPath.SetText("C:\\Binaries");
    txtBuildPath.Move(240, top, 4800, 315);
    cmdBrowse.SetContainer(&page);
    cmdBrowse.SetCaption("...");
    cmdBrowse.Move(5100, top, 375, 315);
    top += 480;
    chkDebug.SetContainer(&page);
    chkDebug.SetCaption("Debug Build (includes symbolic info)");
    chkDebug.Move(240, top, 5000, 255);
}

void frmOptions::DesignMailPage() {
    auto& page = fraOptions(1);
    chkAutoStart.SetContainer(&page);
    chkAutoStart.SetCaption("Start checking when app starts.");
    chkAutoStart.Move(240, 240, 5000, 255);
    auto& every = lblHeader.Add(1);
    every.SetContainer(&page);
    every.SetCaption("Check every");
    every.Move(240, 660, 1000, 255);
    txtInterval.SetContainer(&page);
    txtInterval.SetText("60");
    txtInterval.Move(1320, 600, 600, 315);
    auto& seconds = lblHeader.Add(2);
    seconds.SetContainer(&page);
    seconds.SetCaption("seconds.");
    seconds.Move(2040, 660, 1000, 255);
    fraMailSource.SetContainer(&page);
    fraMailSource.SetCaption("EMail Mailbox Source");
    fraMailSource.Move(240, 1080, 5190, 615);
    auto& source = optMailSource.Add(1);
    source.SetContainer(&fraMailSource);
    source.SetCaption("\"Builder\" Folder in private folders");
    source.SetValue(true);
    source.Move(120, 240, 4900, 255);
    Frame1.SetContainer(&page);
    Frame1.SetCaption("Send Builder Error Messages to");
    Frame1.Move(240, 1800, 5190, 1095);
    auto& sender = optReply.Add(0);
    sender.SetContainer(&Frame1);
    sender.SetCaption("Sender");
    // Sender is the default; Form_Load changes it only when ReplyTo is 1 and leaves it for values
    // other than 0 and 1.
    sender.SetValue(true);
    sender.Move(120, 240, 2000, 255);
    auto& other = optReply.Add(1);
    other.SetContainer(&Frame1);
    other.SetCaption("Other User");
    other.Move(120, 600, 1400, 255);
    txtErrorUser.SetContainer(&Frame1);
    // Placeholder; Form_Load replaces it with the ReplyUser option.
    txtErrorUser.SetText("Postmaster");
    txtErrorUser.Move(1560, 570, 3480, 315);
    auto& allowed = lblHeader.Add(3);
    allowed.SetContainer(&page);
    allowed.SetCaption("Serve build requests only from (addresses, separated by \";\")");
    allowed.Move(240, 3000, 5190, 255);
    txtAllowedSenders.SetContainer(&page);
    txtAllowedSenders.Move(240, 3300, 5190, 315);
}

void frmOptions::WireEvents() {
    // chkAutoLaunchVBP gets its own handler, which also calls Changed after enabling or disabling
    // the project name controls.
    chkAutoLaunchVBP.Click.Handle(this, &frmOptions::chkAutoLaunchVBP_Click);
    for (ui::CheckBox* box : {&chkCompatability, &chkChangeRefs, &chkStopOnErrors, &chkAutoDependant,
                              &chkDebug, &chkAutoStart, &chkGetLatest})
        box->Click.Handle(this, &frmOptions::Changed);
    optReply.OnEach([this](ui::OptionButton& o) { o.Click.Handle(this, &frmOptions::Changed); });
    optMailSource.OnEach([this](ui::OptionButton& o) { o.Click.Handle(this, &frmOptions::Changed); });
    for (ui::TextBox* text : {&txtBuildPath, &txtErrorUser, &txtVBPName, &txtInterval, &txtAllowedSenders})
        text->KeyPress.Handle([this](int&) { Changed(); });
    cmdBrowse.Click.Handle(this, &frmOptions::cmdBrowse_Click);
    cmdBrowseVBP.Click.Handle(this, &frmOptions::cmdBrowseVBP_Click);
    tbsOptions.Click.Handle(this, &frmOptions::tbsOptions_Click);
    cmdOK.Click.Handle(this, &frmOptions::cmdOK_Click);
    cmdCancel.Click.Handle(this, &frmOptions::cmdCancel_Click);
    cmdApply.Click.Handle(this, &frmOptions::cmdApply_Click);
}

void frmOptions::Display(clsOptions& options) {
    // The pointer is kept after this call, so the options object must stay alive while the dialog
    // is open; Apply writes into it directly.
    m_options = &options;
    // Modal: Form_Load runs during Show, and the call returns once the form is unloaded.
    Show(ui::vbModal);
}

void frmOptions::Form_Load() {
    ErrorReport::RunSteps(": frmOptions.Form_Load",
                          {
                              {10,
                               [&] {
                                   // Centres the form; for example, a 6000-twip form on a
                                   // 12000-twip-wide screen gets a left of 3000.
                                   Move((ui::Screen().Width() - Width()) / 2,
                                        (ui::Screen().Height() - Height()) / 2);
                                   // Reports whether Display supplied options, which the next step
                                   // dereferences.
                                   return m_options != nullptr;
                               }},
                              {20,
                               [&] {
                                   const clsOptions& o = *m_options;
                                   chkGetLatest.SetValue(Checked(o.GetLatest()));
                                   chkAutoStart.SetValue(Checked(o.AutoStart()));
                                   // ReplyTo 0 picks Sender and 1 picks Other User; any other
                                   // value keeps the Sender default set in DesignMailPage.
                                   if (o.ReplyTo() == 0)
                                       optReply(0).SetValue(true);
                                   else if (o.ReplyTo() == 1)
                                       optReply(1).SetValue(true);
                                   txtErrorUser.SetText(o.ReplyUser());
                                   // The box reads "Break Compatability", so it is checked when
                                   // the Compatible option is false.
                                   chkCompatability.SetValue(Checked(!o.Compatible()));
                                   chkChangeRefs.SetValue(Checked(o.ChangeRefs()));
                                   chkAutoDependant.SetValue(Checked(o.AutoBuildDependant()));
                                   chkStopOnErrors.SetValue(Checked(o.StopProcessing()));
                                   txtBuildPath.SetText(o.BuildPath());
                                   txtInterval.SetText(std::to_string(o.Interval()));
                                   txtVBPName.SetText(o.AutoLaunchName());
                                   chkDebug.SetValue(Checked(o.DebugBuild()));
                                   chkAutoLaunchVBP.SetValue(Checked(o.AutoLaunchVBP()));
                                   txtAllowedSenders.SetText(o.AllowedSenders());
                               }},
                              {30,
                               [&] {
                                   // Runs the handler to enable or disable the project name and
                                   // its browse button from the loaded flag. That handler also
                                   // calls Changed, so Apply is disabled after it, and a freshly
                                   // opened dialog has nothing to apply.
                                   chkAutoLaunchVBP_Click();
                                   cmdApply.SetEnabled(false);
                               }},
                          });
}

void frmOptions::chkAutoLaunchVBP_Click() {
    // Only value 1 counts as on.
    const bool on = chkAutoLaunchVBP.Value() == 1;
    txtVBPName.SetEnabled(on);
    cmdBrowseVBP.SetEnabled(on);
    Changed();
}

void frmOptions::cmdBrowse_Click() {
    ErrorReport::RunSteps(": frmOptions.cmdBrowse_Click",
                          {
                              {10,
                               [&] {
                                   std::string folder =
                                       frmBuilder::BrowseForDir(this, "Please select Build Folder");
                                   // An empty result is taken as a cancelled browse, so the text
                                   // and Apply stay as they were.
                                   if (folder.empty())
                                       return;
                                   // A chosen "C:\Binaries" is stored as "C:\Binaries\".
                                   if (folder.back() != '\\')
                                       folder += '\\';
                                   txtBuildPath.SetText(folder);
                                   Changed();
                               }},
                          });
}

void frmOptions::cmdBrowseVBP_Click() {
    try {
        dlgBrowse.SetDialogTitle("Please select a VB Project to load");
        dlgBrowse.SetFilter("VB Projects (*.vbp)|*.vbp");
        dlgBrowse.SetDefaultExt(".vbp");
        dlgBrowse.SetFlags(ui::cdlOFNFileMustExist);
        // Set again here so a cancel raises a vb::Error; any vb::Error while opening the dialog is
        // also treated as a cancel.
        dlgBrowse.SetCancelError(true);
        dlgBrowse.ShowOpen();
    } catch (const vb::Error&) {
        return; // cancelled: the text box keeps its text
    }
    txtVBPName.SetText(dlgBrowse.FileName());
    Changed();
}

void frmOptions::tbsOptions_Click() {
    ErrorReport::RunSteps(": frmOptions.tbsOptions_Click",
                          {
                              {10, [&] { picOptions(tbsOptions.SelectedItem()->Index() - 1).ZOrder(0); }},
                          });
}

void frmOptions::Form_KeyDown(int& KeyCode, int Shift) {
    // Only Ctrl+Tab with no other modifier moves on; Ctrl+Shift+Tab is ignored.
    if (KeyCode != ui::vbKeyTab || Shift != ui::vbCtrlMask)
        return;
    auto& tabs = tbsOptions.GetTabs();
    // Wraps after the last tab: with 3 tabs, Index 3 gives 3 % 3 + 1 = 1, and Index 1 gives 2.
    const int next = tbsOptions.SelectedItem()->Index() % tabs.Count() + 1;
    tbsOptions.SetSelectedItem(&tabs.Item(next));
}

void frmOptions::cmdApply_Click() {
    // Apply is disabled before saving, so it stays off even when the save reports unstored
    // settings; the options object keeps the new values either way.
    ErrorReport::RunSteps(": frmOptions.cmdApply_Click",
                          {
                              {10,
                               [&] {
                                   // Reverse of Form_Load: every control is copied back, including
                                   // the ones not edited, so the options object then matches the
                                   // dialog.
                                   clsOptions& o = *m_options;
                                   o.SetGetLatest(chkGetLatest.Value() == 1);
                                   o.SetAutoStart(chkAutoStart.Value() == 1);
                                   // Anything other than Sender being selected means Other User
                                   // (1).
                                   o.SetReplyTo(optReply(0).Value() ? 0 : 1);
                                   o.SetReplyUser(txtErrorUser.Text());
                                   // Negated again: a checked "Break Compatability" stores
                                   // Compatible as false.
                                   o.SetCompatible(chkCompatability.Value() != 1);
                                   o.SetChangeRefs(chkChangeRefs.Value() == 1);
                                   o.SetAutoBuildDependant(chkAutoDependant.Value() == 1);
                                   o.SetStopProcessing(chkStopOnErrors.Value() == 1);
                                   o.SetBuildPath(txtBuildPath.Text());
                                   o.SetInterval(LeadingWholeNumber(txtInterval.Text()));
                                   o.SetAutoLaunchName(txtVBPName.Text());
                                   o.SetAutoLaunchVBP(chkAutoLaunchVBP.Value() == 1);
                                   o.SetDebugBuild(chkDebug.Value() == 1);
                                   o.SetAllowedSenders(txtAllowedSenders.Text());
                               }},
                              {20, [&] { cmdApply.SetEnabled(false); }},
                              {30,
                               [&] {
                                   // What could not be stored is told once the rest is.
                                   if (const auto unstored = m_options->SaveSettings(); !unstored.empty())
                                       ui::MsgBox(RegistryTools::UnstoredMessage(unstored),
                                                  ui::vbOKOnly + ui::vbExclamation);
                               }},
                          });
}

void frmOptions::cmdOK_Click() {
    // OK applies whether or not Apply is enabled, then closes.
    cmdApply_Click();
    Unload();
}

void frmOptions::cmdCancel_Click() {
    // Closes without copying anything back; values saved by an earlier Apply remain.
    Unload();
}
