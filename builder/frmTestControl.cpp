/*
 * Holds the user controls that the harness places and, on each resize, stretches every one of them
 * to the full scale area, so earlier controls keep filling the window.
 */
#include "builder/frmTestControl.h"

#include "platform/ui/Control.h"
#include "shared/ErrorReport.h"

frmTestControl::frmTestControl() : Form("frmTestControl", {"Tahoma", 8.25}) {
    SetCaption("Test Component");
    SetClientSize(6000, 4500);
}

void frmTestControl::Form_Resize() {
    ErrorReport::RunSteps(": frmTestControl.Form_Resize", {
                                                              {10,
                                                               [&] {
                                                                   // All controls get the same rectangle, so each
                                                                   // covers the earlier ones; TestUserControl brings
                                                                   // the newest to the front.
                                                                   for (auto* control : Controls())
                                                                       control->Move(0, 0, ScaleWidth(),
                                                                                     ScaleHeight());
                                                               }},
                                                          });
}
