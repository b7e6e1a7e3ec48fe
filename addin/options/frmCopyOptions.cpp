/*
 * Shows the property copier's options in a fixed tool window: three check boxes and a control
 * array of three option buttons for what happens to the original control. The constructor lays out
 * the controls and connects both buttons. Form_Load fills the controls from the engine's copier
 * settings and centres the window. OK writes each setting back, raises OptionsChanged, then
 * unloads; Close unloads and writes nothing.
 */
#include "addin/options/frmCopyOptions.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "shared/ErrorReport.h"

namespace {

// Check boxes hold 1 for checked; cmdOK_Click reads them back with "== 1", so any other value
// saves as false.
int Checked(bool value) {
    return value ? 1 : 0;
}

} // namespace

frmCopyOptions::frmCopyOptions() : Form("frmCopyOptions", {"MS Sans Serif", 8.25}) {
    SetCaption("Property Copier Options");
    SetBorderStyle(ui::vbFixedToolWindow);
    SetClientSize(3570, 4125);
    const ui::Font tahoma{"Tahoma", 8.25};
    lblInfo.Move(120, 120, 3615, 495);
    lblInfo.SetFont(tahoma);
    lblInfo.SetCaption(
        "Please select which of the following options you wish to use for the property copier.");
    chkSilent.Move(600, 840, 2055, 255);
    chkSilent.SetFont(tahoma);
    chkSilent.SetCaption("Silent Operation");
    chkCopySize.Move(600, 1200, 2175, 255);
    chkCopySize.SetFont(tahoma);
    chkCopySize.SetCaption("Copy Control Dimensions");
    chkCopyPos.Move(600, 1560, 2055, 255);
    chkCopyPos.SetFont(tahoma);
    chkCopyPos.SetCaption("Copy Control Position");
    const char* captions[] = {"Discard Original Control", "Rename Original Control",
                              "Leave Original Control"};
    // An option's index is the discard setting it stands for, 0 to 2, which is how Form_Load picks
    // one and cmdOK_Click reads one back.
    for (int index = 0; index < 3; ++index) {
        auto& option = optDiscard.Add(index);
        option.Move(600, 2160 + 360 * index, 2175, 255);
        option.SetCaption(captions[index]);
    }
    // Option 2 starts set; Form_Load then sets the engine's value.
    optDiscard(2).SetValue(true);
    Divider1.InitNew();
    Divider1.SetCaption("");
    Divider1.Move(120, 3360, 3375, 135);
    cmdOK.Move(960, 3600, 1215, 375);
    cmdOK.SetCaption("OK");
    cmdOK.SetDefault(true);
    cmdClose.Move(2280, 3600, 1215, 375);
    cmdClose.SetCaption("Close");
    cmdClose.SetCancel(true);
    cmdOK.Click.Handle(this, &frmCopyOptions::cmdOK_Click);
    cmdClose.Click.Handle(this, &frmCopyOptions::cmdClose_Click);
}

void frmCopyOptions::Form_Load() {
    ErrorReport::RunSteps(": frmCopyOptions.Form_Load",
                          {
                              // A value outside 0..2 (edited by hand in the registry) names no button:
                              // error 340, as a missing control-array element gives.
                              {10, [&] { optDiscard(EnsureEngine().CopierDiscard()).SetValue(true); }},
                              {20,
                               [&] {
                                   // Step 20 reads goEngine directly and comes after step 10's
                                   // EnsureEngine call.
                                   chkCopyPos.SetValue(Checked(goEngine->CopierPosition()));
                                   chkCopySize.SetValue(Checked(goEngine->CopierDimensions()));
                                   chkSilent.SetValue(Checked(goEngine->CopierSilent()));
                               }},
                              {30, [&] { TamsikCommon::form_center(*this); }},
                          });
}

// Every setting is written before OptionsChanged is raised, so handlers read the new values; the
// unload comes last.
void frmCopyOptions::cmdOK_Click() {
    ErrorReport::RunSteps(
        ": frmCopyOptions.cmdOK_Click",
        {
            {10,
             [&] {
                 auto& engine = EnsureEngine();
                 engine.SetCopierSilent(chkSilent.Value() == 1);
                 engine.SetCopierDimensions(chkCopySize.Value() == 1);
                 engine.SetCopierPosition(chkCopyPos.Value() == 1);
             }},
            {20,
             [&] { goEngine->SetCopierDiscard(optDiscard(0).Value()   ? 0
                                              : optDiscard(1).Value() ? 1
                                                                      : 2); }},
            {30, [&] { OptionsChanged.Raise(); }},
            {40, [&] { Unload(); }},
        });
}

// Leaves the engine's settings as they were and raises no OptionsChanged.
void frmCopyOptions::cmdClose_Click() {
    Unload();
}
