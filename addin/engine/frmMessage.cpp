/*
 * Builds the status window with its controls at fixed twip positions and wires the OK, Cancel and
 * list double-click handlers. Each handler body runs as numbered steps through
 * ErrorReport::RunSteps. Form_Load creates the elastic resizer, Form_Resize drives it, and
 * Form_Unload releases it, so resizing only has an effect between load and unload.
 */
#include "addin/engine/frmMessage.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "shared/ErrorReport.h"

frmMessage::frmMessage() : Form("frmMessage") {
    SetCaption("Message");
    SetBorderStyle(ui::vbSizableToolWindow);
    SetClientSize(7245, 3075);
    lblMessage.Move(120, 120, 7215, 495);
    lblMessage.SetCaption("Message Form");
    lblMessage.SetFont({"Tahoma", 9});
    prgProgress.Move(120, 720, 6975, 255);
    lblHeading.Move(120, 1080, 6975, 255);
    lblHeading.SetCaption("Status Warning/Errors");
    lbStatus.Move(120, 1320, 6975, 1260);
    lbStatus.SetFont({"Courier New", 9});
    cmdOK.Move(4080, 2640, 1455, 375);
    cmdOK.SetCaption("&OK");
    cmdOK.SetDefault(true);
    // OK is both the Default and the Cancel button, so Enter and Esc both close the window without
    // going through the Cancel confirmation.
    cmdOK.SetCancel(true);
    cmdCancel.Move(5640, 2640, 1455, 375);
    cmdCancel.SetCaption("&Cancel");

    cmdOK.Click.Handle(this, &frmMessage::cmdOK_Click);
    cmdCancel.Click.Handle(this, &frmMessage::cmdCancel_Click);
    lbStatus.DblClick.Handle(this, &frmMessage::lbStatus_DblClick);
}

void frmMessage::Form_Load() {
    ErrorReport::RunSteps(": frmMessage.Form_Load", {
                                                        {10, [&] { mbAllowResize = true; }},
                                                        {20,
                                                         [&] {
                                                             // The resizer is created only after mbAllowResize is
                                                             // set; Form_Resize checks both, so a resize before
                                                             // this step does nothing.
                                                             moElastic = std::make_unique<clsElasticForms>();
                                                             moElastic->Form(*this);
                                                             moElastic->MinHeight(4000);
                                                             moElastic->MinWidth(4000);
                                                         }},
                                                        {30, [&] { TamsikCommon::form_center(*this); }},
                                                        {40, [&] { Refresh(); }},
                                                        {50, [&] { SetMousePointer(ui::vbHourglass); }},
                                                    });
}

void frmMessage::Form_Resize() {
    ErrorReport::RunSteps(": frmMessage.Form_Resize", {{10, [&] {
                                                            // The null check also covers resize events after
                                                            // Form_Unload has reset moElastic.
                                                            if (mbAllowResize && moElastic)
                                                                moElastic->FormResize();
                                                        }}});
}

void frmMessage::Form_Unload(int& Cancel) {
    (void)Cancel;
    ErrorReport::RunSteps(": frmMessage.Form_Unload", {
                                                          {10, [&] { lbStatus.Clear(); }},
                                                          {20, [&] { moElastic.reset(); }},
                                                      });
}

void frmMessage::cmdOK_Click() {
    ErrorReport::RunSteps(": frmMessage.cmdOK_Click", {{10, [&] { Unload(); }}});
}

void frmMessage::cmdCancel_Click() {
    ErrorReport::RunSteps(
        ": frmMessage.cmdCancel_Click",
        {{10, [&] {
              constexpr int style = ui::vbYesNo + ui::vbCritical + ui::vbSystemModal; // 4116
              // Any answer other than Yes leaves the running operation alone.
              if (ui::MsgBox("Are you sure you wish to Cancel?", style, vb::App().Title()) != ui::vbYes)
                  return;
              // A missing engine raises ObjectVariableNotSet inside the step rather than
              // dereferencing a null pointer.
              if (!goEngine)
                  vb::Raise(vb::err::ObjectVariableNotSet);
              goEngine->SetCancel(true);
          }}});
}

void frmMessage::lbStatus_DblClick() {
    // Shows the whole selected line, which may be wider than the list box can display.
    ErrorReport::RunSteps(": frmMessage.lbStatus_DblClick",
                          {{10, [&] { ui::MsgBox(lbStatus.List(lbStatus.ListIndex())); }}});
}
