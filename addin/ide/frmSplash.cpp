/*
 * A borderless splash form that shows the add-in's version and centres itself while the mouse
 * pointer shows an hourglass. Its timer unloads it after five seconds. Unloading puts the default
 * pointer back, whether the timer or the toolbar code's UnloadSplash closed it.
 */
#include "addin/ide/frmSplash.h"

#include "addin/engine/TamsikCommon.h"
#include "platform/vb/App.h"
#include "shared/ErrorReport.h"

frmSplash::frmSplash() : Form("frmSplash", {"MS Sans Serif", 8.25}) {
    SetBorderStyle(ui::vbBSNone);
    SetClientSize(5400, 3000);
    Frame1.Move(60, 0, 5280, 2940);
    imgLogo.Move(240, 240, 1440, 1440);
    lblVersion.Move(1920, 1320, 3135, 255);
    lblInfo.Move(240, 1800, 4815, 975);
    lblInfo.SetCaption("Help is given by e-mail only: see the help file and the About box. "
                       "Upgrades: https://tamsik.example/pilvex");
    // The interval is in milliseconds, so the timer fires once after five seconds and Timer1_Timer
    // unloads the form.
    Timer1.SetInterval(5000);
    Timer1.TimerEvent.Handle(this, &frmSplash::Timer1_Timer);
}

void frmSplash::Form_Load() {
    ErrorReport::RunSteps(": frmSplash.Form_Load",
                          {
                              {10, [&] { SetMousePointer(ui::vbHourglass); }},
                              {20,
                               [&] {
                                   // For example, Major 2 and Minor 10 give "v2.10", because the
                                   // minor number is not padded.
                                   lblVersion.SetCaption("v" + std::to_string(vb::App().Major()) + "." +
                                                         std::to_string(vb::App().Minor()));
                               }},
                              {30, [&] { TamsikCommon::form_center(*this); }},
                          });
}

void frmSplash::Timer1_Timer() {
    Unload();
}

void frmSplash::Form_Unload(int&) {
    // Undoes the hourglass set in step 10 of Form_Load.
    SetMousePointer(ui::vbDefault);
}
