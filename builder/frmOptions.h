#pragma once
// frmOptions: the build manager's options dialog ("Builder Options"), opened modally from Tools >
// Build Options. Three tabbed pages edit the main window's options object: "Build" (compatibility,
// references, errors, dependants, the project launched after builds, the output folder, debug
// builds), "EMail" (watching the mail folder, its interval, who receives error replies, which
// senders are served) and "VSS" (getting the latest sources before a build). Apply (and OK) writes
// the options to the registry; Cancel keeps what an earlier Apply saved. Ctrl+Tab goes to the next tab.
//
// Choices of this implementation:
//   - The dialog edits the options object given to Display (the main window's moOptions).
//   - Cancelling the folder browser keeps the output folder's text; a chosen folder ends in "\".
//   - The "EMail" page also holds the senders whose mail build requests are served (AllowedSenders).
#include <string>

#include "builder/clsOptions.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/TabStrip.h"

class frmOptions : public ui::Form {
public:
    ui::TabStrip tbsOptions{this, "tbsOptions"};
    ui::ControlArray<ui::PictureBox> picOptions{this, "picOptions"};
    ui::ControlArray<ui::Frame> fraOptions{this, "fraOptions"};
    ui::CheckBox chkCompatability{this, "chkCompatability"};
    ui::CheckBox chkChangeRefs{this, "chkChangeRefs"};
    ui::CheckBox chkStopOnErrors{this, "chkStopOnErrors"};
    ui::CheckBox chkAutoDependant{this, "chkAutoDependant"};
    ui::CheckBox chkAutoLaunchVBP{this, "chkAutoLaunchVBP"};
    ui::TextBox txtVBPName{this, "txtVBPName"};
    ui::CommandButton cmdBrowseVBP{this, "cmdBrowseVBP"};
    ui::ControlArray<ui::Label> lblHeader{this, "lblHeader"};
    ui::TextBox txtBuildPath{this, "txtBuildPath"};
    ui::CommandButton cmdBrowse{this, "cmdBrowse"};
    ui::CheckBox chkDebug{this, "chkDebug"};
    ui::CheckBox chkAutoStart{this, "chkAutoStart"};
    ui::TextBox txtInterval{this, "txtInterval"};
    ui::Frame fraMailSource{this, "fraMailSource"};
    ui::ControlArray<ui::OptionButton> optMailSource{this, "optMailSource"};
    ui::Frame Frame1{this, "Frame1"};
    ui::ControlArray<ui::OptionButton> optReply{this, "optReply"};
    ui::TextBox txtErrorUser{this, "txtErrorUser"};
    ui::TextBox txtAllowedSenders{this, "txtAllowedSenders"};
    ui::CheckBox chkGetLatest{this, "chkGetLatest"};
    ui::CommandButton cmdOK{this, "cmdOK"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};
    ui::CommandButton cmdApply{this, "cmdApply"};
    ui::CommonDialog dlgBrowse{this, "dlgBrowse"};

    frmOptions();

    // Shows the dialog modally over the options; returns when it is closed.
    void Display(clsOptions& options);

    void cmdApply_Click();

protected:
    void Form_Load() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;

private:
    void DesignBuildPage();
    void DesignMailPage();
    void WireEvents();
    void Changed() { cmdApply.SetEnabled(true); }
    void chkAutoLaunchVBP_Click();
    void cmdBrowse_Click();
    void cmdBrowseVBP_Click();
    void tbsOptions_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    clsOptions* m_options{nullptr};
};
