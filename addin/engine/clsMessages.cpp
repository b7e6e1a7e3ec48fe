/*
 * Reports a long operation's progress through the default frmMessage. Each member stores its value
 * and then changes the window inside ErrorReport::RunSteps, which reports a failed step under the
 * member's name. Show sets up the window in a fixed order (texts, heading height, progress bar
 * under the heading, centring, resizing) and then shows it modeless. Hide clears it and unloads
 * it. Three flags carry state between calls: mbShown decides whether MessageText reaches the
 * window, msLastStatus suppresses repeated status lines, and mbBusy records the last ButtonState.
 */
#include "addin/engine/clsMessages.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/frmMessage.h"
#include "platform/ui/Form.h"
#include "platform/vbide/CommandBarControls.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/VBE.h"
#include "shared/ErrorReport.h"

// Every member reaches the form through this, so all of them share the one default instance.
frmMessage& clsMessages::Window() {
    return ui::Default<frmMessage>();
}

// A line equal to the last one is skipped, but step 20 runs either way. The sequence "a", "a", "b"
// adds two lines.
void clsMessages::AddStatus(const std::string& Text) {
    frmMessage& form = Window();
    ErrorReport::RunSteps(": clsMessages.AddStatus", {
                                                         {10,
                                                          [&] {
                                                              if (Text != msLastStatus)
                                                                  form.lbStatus.AddItem(Text);
                                                          }},
                                                         {20, [&] { msLastStatus = Text; }},
                                                         {30, [&] { form.Refresh(); }},
                                                     });
}

namespace {

// The first five buttons of the add-in's own toolbar follow the window's state; without the
// environment or the toolbar there is nothing to switch.
void SwitchToolbar(bool enabled) {
    if (!goVBE)
        return;
    const auto bars = goVBE->CommandBars();
    if (!bars)
        return;
    const auto bar = bars->Find("Pilvex");
    if (!bar)
        return;
    const auto controls = bar->Controls();
    // The toolbar's buttons are taken by 1-based index, so buttons 1 to 5 are switched.
    for (long index = 1; index <= 5; ++index)
        controls->Item(index)->SetEnabled(enabled);
    bars->ReleaseFocus();
}

} // namespace

// Only 1 counts as finished; 0, 2 or any other value is busy. mbBusy is set before the steps, so
// Busy reflects the call even if a window step fails.
void clsMessages::SetButtonState(short State) {
    frmMessage& form = Window();
    const bool finished = State == 1;
    mbBusy = !finished;
    ErrorReport::RunSteps(": clsMessages.ButtonState",
                          {
                              {10,
                               [&] {
                                   form.SetMousePointer(finished ? ui::vbDefault : ui::vbHourglass);
                                   form.cmdOK.SetEnabled(finished);
                                   form.cmdCancel.SetEnabled(!finished);
                               }},
                              {20, [&] { SwitchToolbar(finished); }},
                              {30, [&] { form.Refresh(); }},
                          });
}

// The value is always stored, but it reaches the bar only while the bar is enabled.
void clsMessages::SetValue(long value) {
    mlValue = value;
    ErrorReport::RunSteps(": clsMessages.Value",
                          {{10, [&] {
                                frmMessage& form = Window();
                                if (form.prgProgress.Enabled())
                                    form.prgProgress.SetValue(static_cast<float>(value));
                            }}});
}

void clsMessages::SetMin(long value) {
    mlMin = value;
    ErrorReport::RunSteps(": clsMessages.Min",
                          {{10, [&] { Window().prgProgress.SetMin(static_cast<double>(value)); }}});
}

void clsMessages::SetMax(long value) {
    mlMax = value;
    ErrorReport::RunSteps(": clsMessages.Max",
                          {{10, [&] { Window().prgProgress.SetMax(static_cast<double>(value)); }}});
}

// This only shows or hides the bar; Show places it under the heading.
void clsMessages::SetProgressBar(bool value) {
    mbProgressBar = value;
    ErrorReport::RunSteps(": clsMessages.ProgressBar", {{10, [&] {
                                                             frmMessage& form = Window();
                                                             form.prgProgress.SetEnabled(value);
                                                             form.prgProgress.SetVisible(value);
                                                         }}});
}

// Before Show the text is only stored; Show copies it to the heading.
void clsMessages::SetMessageText(std::string value) {
    msMessageText = std::move(value);
    if (!mbShown)
        return;
    ErrorReport::RunSteps(": clsMessages.MessageText",
                          {{10, [&] { Window().lblHeading.SetCaption(msMessageText); }}});
}

// Step 20 sizes the heading to its text plus 50 twips, and the bar goes 100 twips below it. The
// bar is 100 from the left and its width is the form's width minus 300. When Flag is false, step
// 70 refreshes the window once it is shown.
void clsMessages::Show(bool& Flag) {
    frmMessage& form = Window();
    ErrorReport::RunSteps(": clsMessages.Show",
                          {
                              {10,
                               [&] {
                                   form.SetCaption(msCaption);
                                   form.lblHeading.SetCaption(msMessageText);
                                   form.lbStatus.Clear();
                                   // A new run starts with a clean slate: its first line is never taken for a
                                   // repeat.
                                   msLastStatus.clear();
                               }},
                              {20, [&] { form.lblHeading.SetHeight(form.TextHeight(msMessageText) + 50); }},
                              {30,
                               [&] {
                                   auto& bar = form.prgProgress;
                                   bar.SetVisible(mbProgressBar);
                                   bar.SetEnabled(mbProgressBar);
                                   // This return ends only this step; centring, resizing and
                                   // showing still run.
                                   if (!mbProgressBar)
                                       return;
                                   bar.SetTop(form.lblHeading.Top() + form.lblHeading.Height() + 100);
                                   bar.SetLeft(100);
                                   bar.SetWidth(form.Width() - 300);
                               }},
                              {40, [&] { TamsikCommon::form_center(form); }},
                              {50, [&] { form.SetAllowResize(mbResize); }},
                              {60,
                               [&] {
                                   // mbShown is set before the window appears, so any MessageText
                                   // set from then on goes straight to the heading.
                                   mbShown = true;
                                   form.Show(ui::vbModeless);
                               }},
                              {70,
                               [&] {
                                   if (!Flag)
                                       form.Refresh();
                               }},
                          });
}

// mbShown is cleared first, so a MessageText set after Hide is only stored. The list and heading
// are emptied before the form is unloaded.
void clsMessages::Hide() {
    ErrorReport::RunSteps(": clsMessages.Hide", {
                                                    {10, [&] { mbShown = false; }},
                                                    {20,
                                                     [&] {
                                                         frmMessage& form = Window();
                                                         form.lbStatus.Clear();
                                                         form.lblHeading.SetCaption("");
                                                     }},
                                                    {30, [&] { Window().Unload(); }},
                                                });
}
