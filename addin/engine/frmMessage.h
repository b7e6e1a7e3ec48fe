#pragma once
// frmMessage: the progress and status window (a sizable tool window). Only clsMessages touches it.
//
// OK closes it; Cancel asks "Are you sure you wish to Cancel?" (Yes/No, critical icon, system-modal)
// and on Yes sets goEngine's Cancel flag, which the running operation polls; the buttons stay as they
// are until the operation sets clsMessages.ButtonState. Double-clicking a status line shows it in a
// message box. While AllowResize is True the controls are scaled with the window (clsElasticForms),
// never below 4000 x 4000 twips.
#include "addin/engine/clsElasticForms.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"

#include <memory>

class frmMessage : public ui::Form {
public:
    ui::Label lblMessage{this, "lblMessage"};
    ui::ProgressBar prgProgress{this, "prgProgress"};
    ui::Label lblHeading{this, "lblHeading"};
    ui::ListBox lbStatus{this, "lbStatus"};
    ui::CommandButton cmdOK{this, "cmdOK"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};

    frmMessage();

    bool AllowResize() const { return mbAllowResize; }
    void SetAllowResize(bool value) { mbAllowResize = value; }

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    void lbStatus_DblClick();

    bool mbAllowResize{false};
    std::unique_ptr<clsElasticForms> moElastic;
};
