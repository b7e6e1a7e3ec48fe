#pragma once
// clsMessages: the progress and status window every long operation of the add-in reports through
// (goMessages). The rest of the add-in touches frmMessage only through it; a member that touches the
// window loads it first (without showing it).
//
// A run:
//   goMessages->Show(true);  goMessages->SetButtonState(0);      // busy: OK off, Cancel on
//   goMessages->SetMessageText("Adding Error Code, please wait...");
//   goMessages->AddStatus("...");                                // per event worth a line
//   goMessages->SetMessageText("...outcome...");  goMessages->SetButtonState(1);   // finished
// The window stays until the user presses OK (or Hide).
//
// Rules:
//   - AddStatus adds a line unless it equals the last one (exactly); Show forgets the last line, so
//     a run's first line is always shown.
//   - ButtonState 1 is finished (normal pointer, OK on, Cancel off, the first five buttons of the
//     "Pilvex" command bar enabled); any other value is busy (hourglass, OK off, Cancel on, those
//     buttons disabled). Without goVBE or a "Pilvex" bar the toolbar is left alone.
//   - Value, Min, Max: Min and Max go to the progress bar at once; Value only while the bar is
//     enabled. ProgressBar shows and enables the bar (Show places it).
//   - Caption and Resize are applied by the next Show; MessageText at once while the window is shown.
// Errors touching the window show the standard error report under ": clsMessages.<member>".
#include <string>

class frmMessage;

class clsMessages {
public:
    void AddStatus(const std::string& Text);
    void SetButtonState(short State);
    // Whether the last ButtonState set was busy (any value but 1): a command is running.
    bool Busy() const { return mbBusy; }
    void SetValue(long value);
    long Value() const { return mlValue; }
    bool Resize() const { return mbResize; }
    void SetResize(bool value) { mbResize = value; }
    void SetMin(long value);
    long Min() const { return mlMin; }
    void SetMax(long value);
    long Max() const { return mlMax; }
    void SetProgressBar(bool value);
    bool ProgressBar() const { return mbProgressBar; }
    void SetCaption(std::string value) { msCaption = std::move(value); }
    const std::string& Caption() const { return msCaption; }
    void SetMaxWidth(long value) { mlMaxWidth = value; }
    long MaxWidth() const { return mlMaxWidth; }
    const std::string& MessageText() const { return msMessageText; }
    void SetMessageText(std::string value);
    void Show(bool& Flag);
    void Show(bool&& Flag) { Show(Flag); }
    void Hide();

    // The window (its default instance), for the add-in's own tests.
    static frmMessage& Window();

private:
    std::string msMessageText;
    std::string msCaption;
    long mlMaxWidth{0};
    bool mbProgressBar{false};
    long mlMin{0};
    long mlMax{0};
    long mlValue{0};
    bool mbResize{false};
    bool mbShown{false};
    bool mbBusy{false};
    std::string msLastStatus;
};
