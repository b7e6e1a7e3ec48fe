#pragma once
// frmCopyOptions: the property copier's options, edited in the engine (they reach the registry only
// when the options dialog saves all options). Shown directly, modeless; it reads the engine at every
// load. OK stores the four values, raises OptionsChanged (the options dialog enables its Apply with it)
// and unloads; Close unloads and leaves the engine alone.
//
//   ui::Default<frmCopyOptions>().OptionsChanged.Handle([&] { cmdApply.SetEnabled(true); });
//   ui::Default<frmCopyOptions>().Show();
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Event.h"
#include "platform/ui/Form.h"
#include "shared/Divider.h"

class frmCopyOptions : public ui::Form {
public:
    ui::Label lblInfo{this, "lblInfo"};
    ui::CheckBox chkSilent{this, "chkSilent"};
    ui::CheckBox chkCopySize{this, "chkCopySize"};
    ui::CheckBox chkCopyPos{this, "chkCopyPos"};
    ui::ControlArray<ui::OptionButton> optDiscard{this, "optDiscard"};
    Divider Divider1{this, "Divider1"};
    ui::CommandButton cmdOK{this, "cmdOK"};
    ui::CommandButton cmdClose{this, "cmdClose"};

    // Raised by OK after the engine took the values.
    ui::Event<> OptionsChanged;

    frmCopyOptions();

protected:
    void Form_Load() override;

private:
    void cmdOK_Click();
    void cmdClose_Click();
};
