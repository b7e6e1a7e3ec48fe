#pragma once
// frmInsertOptions: the modal "Insert Mode" dialog in which the user chooses whether a command works
// on the text selected in the code pane or on the entire module.
//
//   auto& dialog = ui::Default<frmInsertOptions>();
//   dialog.optInertDest(2).SetValue(true);
//   dialog.Show(ui::vbModal);
//   if (dialog.Cancelled()) ...;  bool selection = dialog.optInertDest(2).Value();
//   dialog.Unload();
//
// OK (Enter) hides the dialog; Close (Esc) and the close box set Cancelled and hide it. It never
// unloads itself. Cancelled is False at every load: a command reads it only after showing the dialog.
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

class frmInsertOptions : public ui::Form {
public:
    ui::Frame fraInnsertMode{this, "fraInnsertMode"};
    ui::ControlArray<ui::OptionButton> optInertDest{this, "optInertDest"};
    ui::CommandButton cmdGo{this, "cmdGo"};
    ui::CommandButton cmdClose{this, "cmdClose"};

    frmInsertOptions();

    bool Cancelled() const noexcept { return mbCancelled; }

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

private:
    void cmdGo_Click();
    void cmdClose_Click();

    bool mbCancelled{false};
};
