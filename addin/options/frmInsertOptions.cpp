/*
 * Builds the Insert Mode dialog and handles its buttons: the constructor lays out one frame with
 * two option buttons, indices 1 and 2, and wires OK and Close. Load clears the cancelled flag and
 * centres the form. OK only hides the dialog, while Close and the close box set the flag first, so
 * when a caller's modal Show returns the choice can still be read.
 */
#include "addin/options/frmInsertOptions.h"

#include "addin/engine/TamsikCommon.h"
#include "shared/ErrorReport.h"

frmInsertOptions::frmInsertOptions() : Form("frmInsertOptions", {"MS Sans Serif", 8.25}) {
    SetCaption("Insert Mode");
    SetBorderStyle(ui::vbFixedToolWindow);
    SetClientSize(3015, 2310);
    fraInnsertMode.Move(120, 120, 2775, 1455);
    fraInnsertMode.SetCaption("Insert Code Into :");
    fraInnsertMode.SetTabIndex(0);
    auto& entire = optInertDest.Add(1);
    entire.SetContainer(&fraInnsertMode);
    entire.Move(600, 360, 1455, 255);
    entire.SetCaption("Entire Module");
    entire.SetTabIndex(1);
    auto& selected = optInertDest.Add(2);
    selected.SetContainer(&fraInnsertMode);
    selected.Move(600, 840, 1455, 255);
    selected.SetCaption("Selected Text");
    selected.SetTabIndex(2);
    // Selected Text (index 2) is the choice as built; both buttons share the frame, so Entire
    // Module starts unchecked.
    selected.SetValue(true);
    cmdClose.Move(1560, 1800, 1215, 375);
    cmdClose.SetCaption("Close");
    cmdClose.SetCancel(true);
    cmdClose.SetTabIndex(3);
    cmdGo.Move(240, 1800, 1215, 375);
    cmdGo.SetCaption("OK");
    cmdGo.SetDefault(true);
    cmdGo.SetTabIndex(4);
    cmdGo.Click.Handle(this, &frmInsertOptions::cmdGo_Click);
    cmdClose.Click.Handle(this, &frmInsertOptions::cmdClose_Click);
}

void frmInsertOptions::Form_Load() {
    mbCancelled = false;
    TamsikCommon::form_center(*this);
}

void frmInsertOptions::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // The close box is the same as Close: the dialog stays loaded for the command to read.
    if (UnloadMode != ui::vbFormControlMenu)
        return;
    Cancel = 1;
    cmdClose_Click();
}

void frmInsertOptions::cmdGo_Click() {
    Hide();
}

void frmInsertOptions::cmdClose_Click() {
    // The flag is set in the step before Hide, so it is already True when the caller's modal Show
    // returns.
    ErrorReport::RunSteps(": frmInsertOptions.cmdClose_Click", {
                                                                   {10, [&] { mbCancelled = true; }},
                                                                   {20, [&] { Hide(); }},
                                                               });
}
