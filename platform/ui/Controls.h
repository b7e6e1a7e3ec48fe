#pragma once
// The intrinsic controls: Label, Line, TextBox, CheckBox, OptionButton, CommandButton, Frame, PictureBox,
// Image, Timer, and the common controls' ProgressBar. Lists are in Lists.h, the ListView in ListView.h,
// menus in Menu.h, the common dialog in CommonDialog.h.
//
// Rules kept from VB (besides those of Control.h):
//   - Setting a CheckBox's Value (0 clear, 1 checked, 2 greyed; error 380 otherwise) to a new value runs
//     its Click, from code as from the user. The user's click turns 0 into 1 and 1 or 2 into 0.
//   - Setting an OptionButton's Value to True clears the other option buttons of its container and runs
//     its Click when it was not set before; the user's click does the same.
//   - Setting a CommandButton's Value to True runs its Click. Default and Cancel are unique per form:
//     making one button the default takes it from the others.
//   - A TextBox raises Change whenever its Text changes, from code or from typing. Typing (UserType) runs
//     KeyPress per character (KeyAscii 0 swallows it), honours MaxLength and Locked, and replaces the
//     selection. MaxLength does not limit text set from code. SelStart beyond the end goes to the end.
//   - A Label with AutoSize follows its text: its width and height become the text's size in its font.
//     With UseMnemonic (the default) an "&" marks the access key and is not shown ("&&" shows one).
//   - Containers (Frame, PictureBox) raise Resize when their size changes.
//   - A Timer raises Timer at every Interval milliseconds while Enabled, Interval > 0 and its form loaded:
//     it runs on a timer of the message pump (win::SetTimer), so DoEvents, or a test's
//     win::VirtualClock::Advance, fires it. Changing Enabled or Interval starts the count again.
//     Tick() fires it once by hand.
//   - A ProgressBar's Value must lie within Min..Max (error 380).
#include <cstdint>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Picture.h"

namespace ui {

class Label : public Control {
public:
    Label(Host* host, std::string name, int index = -1);
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    bool AutoSize() const;
    void SetAutoSize(bool value);
    int Alignment() const;
    void SetAlignment(int value);
    bool WordWrap() const;
    void SetWordWrap(bool value);
    int BackStyle() const;
    void SetBackStyle(int value);
    long ForeColor() const;
    void SetForeColor(long value);
    bool UseMnemonic() const;
    void SetUseMnemonic(bool value);
    void SetFont(Font font) override;

protected:
    void Describe(PropertyList& list) const override;

private:
    void Fit();
    std::string m_caption;
    bool m_autoSize{false};
    int m_alignment{0};
    bool m_wordWrap{false};
    int m_backStyle{1};
    long m_foreColor{color::ButtonText};
    bool m_useMnemonic{true};
};

class Line : public Control {
public:
    Line(Host* host, std::string name, int index = -1);
    double X1() const override;
    double Y1() const override;
    double X2() const override;
    double Y2() const override;
    void SetX1(double value) override;
    void SetY1(double value) override;
    void SetX2(double value) override;
    void SetY2(double value) override;
    long BorderColor() const;
    void SetBorderColor(long value);
    int BorderWidth() const;
    void SetBorderWidth(int value);
    int BorderStyle() const;
    void SetBorderStyle(int value);

protected:
    void Describe(PropertyList& list) const override;

private:
    double m_x1{0}, m_y1{0}, m_x2{0}, m_y2{0};
    long m_borderColor{color::WindowText};
    int m_borderWidth{1};
    int m_borderStyle{1};
};

class TextBox : public Control {
public:
    TextBox(Host* host, std::string name, int index = -1);
    const std::string& Text() const;
    void SetText(std::string text);
    long MaxLength() const;
    void SetMaxLength(long value);
    const std::string& PasswordChar() const;
    void SetPasswordChar(std::string value);
    bool MultiLine() const;
    void SetMultiLine(bool value);
    bool Locked() const;
    void SetLocked(bool value);
    int ScrollBars() const;
    void SetScrollBars(int value);
    long SelStart() const;
    void SetSelStart(long value);
    long SelLength() const;
    void SetSelLength(long value);
    std::string SelText() const;
    void SetSelText(std::string text);

    // The user types the text at the caret (KeyPress for each character, then Change).
    void UserType(const std::string& text);

    Event<> Change;

    bool CanHaveFocus() const override { return true; }

protected:
    void Describe(PropertyList& list) const override;
    void KeyReached(int keyCode, int shift) override;

private:
    void Replace(std::string text, bool raise);
    std::string m_text;
    long m_maxLength{0};
    std::string m_passwordChar;
    bool m_multiLine{false};
    bool m_locked{false};
    int m_scrollBars{0};
    long m_selStart{0};
    long m_selLength{0};
};

class CheckBox : public Control {
public:
    CheckBox(Host* host, std::string name, int index = -1);
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    int Value() const;
    void SetValue(int value);
    void UserClick() override;
    bool CanHaveFocus() const override { return true; }

protected:
    void Describe(PropertyList& list) const override;
    void KeyReached(int keyCode, int shift) override;

private:
    std::string m_caption;
    int m_value{0};
};

class OptionButton : public Control {
public:
    OptionButton(Host* host, std::string name, int index = -1);
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    bool Value() const;
    void SetValue(bool value);
    void UserClick() override;
    bool CanHaveFocus() const override { return true; }

protected:
    void Describe(PropertyList& list) const override;

private:
    std::string m_caption;
    bool m_value{false};
};

class CommandButton : public Control {
public:
    CommandButton(Host* host, std::string name, int index = -1);
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    bool Default() const;
    void SetDefault(bool value);
    bool Cancel() const;
    void SetCancel(bool value);
    bool Value() const { return false; }
    void SetValue(bool value);
    bool CanHaveFocus() const override { return true; }

protected:
    void Describe(PropertyList& list) const override;
    void KeyReached(int keyCode, int shift) override;

private:
    friend class Form;
    std::string m_caption;
    bool m_default{false};
    bool m_cancel{false};
};

class Frame : public Control {
public:
    Frame(Host* host, std::string name, int index = -1);
    const std::string& Caption() const;
    void SetCaption(std::string caption);

protected:
    void Describe(PropertyList& list) const override;

private:
    std::string m_caption;
};

class PictureBox : public Control {
public:
    PictureBox(Host* host, std::string name, int index = -1);
    const Picture& GetPicture() const;
    void SetPicture(Picture picture);
    bool AutoRedraw() const;
    void SetAutoRedraw(bool value);
    int BorderStyle() const;
    void SetBorderStyle(int value);
    long BackColor() const;
    void SetBackColor(long value);
    // The inner size: the outer size less a 2-pixel border a side when BorderStyle is 1.
    double ScaleWidth() const;
    double ScaleHeight() const;

    Event<> Resize;

protected:
    void Describe(PropertyList& list) const override;
    void SizeChanged() override { Resize.Raise(); }

private:
    Picture m_picture;
    bool m_autoRedraw{false};
    int m_borderStyle{1};
    long m_backColor{color::ButtonFace};
};

class Image : public Control {
public:
    Image(Host* host, std::string name, int index = -1);
    const Picture& GetPicture() const;
    void SetPicture(Picture picture);
    bool Stretch() const;
    void SetStretch(bool value);

protected:
    void Describe(PropertyList& list) const override;

private:
    Picture m_picture;
    bool m_stretch{false};
};

class Timer : public Control {
public:
    Timer(Host* host, std::string name, int index = -1);
    ~Timer() override;
    long Interval() const;
    void SetInterval(long value);
    void SetEnabled(bool enabled) override;
    // Raises the Timer event when the timer is running (Enabled and Interval > 0).
    void Tick();
    bool Running() const;

    Event<> TimerEvent; // VB's Timer event

    void FormLoaded() override { Arm(); }
    void FormUnloaded() override { Disarm(); }

protected:
    void Describe(PropertyList& list) const override;

private:
    void Arm();
    void Disarm();
    long m_interval{0};
    std::uintptr_t m_timerId{0};
};

class ProgressBar : public Control {
public:
    ProgressBar(Host* host, std::string name, int index = -1);
    double Min() const;
    void SetMin(double value);
    double Max() const;
    void SetMax(double value);
    double Value() const;
    void SetValue(double value);

protected:
    void Describe(PropertyList& list) const override;

private:
    double m_min{0};
    double m_max{100};
    double m_value{0};
};

} // namespace ui
