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
//     KeyDown, KeyPress, Change and KeyUp per character (KeyAscii 0 swallows it), honours MaxLength and
//     Locked, and replaces the selection. MaxLength does not limit text set from code. The caret and
//     selection follow TextSelection.h (SelStart beyond the end goes to the end). Keys pressed in it:
//     Ctrl+A selects all, Home and End move the caret, Shift+Home and Shift+End select from the caret
//     to the start or the end.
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
#include "platform/ui/TextSelection.h"

namespace ui {

class Label : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr bool AutoSize = false;
        static constexpr const char* Caption = "";
        static constexpr int Alignment = 0;
        static constexpr bool WordWrap = false;
        static constexpr int BackStyle = 1;
        static constexpr long ForeColor = color::ButtonText;
        static constexpr bool UseMnemonic = true;
    };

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
    std::string m_caption{Defaults::Caption};
    bool m_autoSize{Defaults::AutoSize};
    int m_alignment{Defaults::Alignment};
    bool m_wordWrap{Defaults::WordWrap};
    int m_backStyle{Defaults::BackStyle};
    long m_foreColor{Defaults::ForeColor};
    bool m_useMnemonic{Defaults::UseMnemonic};
};

class Line : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr double X1 = 0;
        static constexpr double Y1 = 0;
        static constexpr double X2 = 0;
        static constexpr double Y2 = 0;
        static constexpr long BorderColor = color::WindowText;
        static constexpr int BorderWidth = 1;
        static constexpr int BorderStyle = 1;
    };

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
    double m_x1{Defaults::X1}, m_y1{Defaults::Y1}, m_x2{Defaults::X2}, m_y2{Defaults::Y2};
    long m_borderColor{Defaults::BorderColor};
    int m_borderWidth{Defaults::BorderWidth};
    int m_borderStyle{Defaults::BorderStyle};
};

class TextBox : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr bool MultiLine = false;
        static constexpr const char* Text = "";
        static constexpr long MaxLength = 0;
        static constexpr const char* PasswordChar = "";
        static constexpr bool Locked = false;
        static constexpr int ScrollBars = 0;
    };

    TextBox(Host* host, std::string name, int index = -1);
    const std::string& Text() const;
    void SetText(std::string text);
    long MaxLength() const;
    void SetMaxLength(long value);
    const std::string& PasswordChar() const;
    void SetPasswordChar(const std::string& value);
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
    void SetSelText(const std::string& text);

    // The user types the text at the caret (KeyPress for each character, then Change).
    void UserType(const std::string& text);

    Event<> Change;

    bool CanHaveFocus() const override { return true; }

protected:
    void Describe(PropertyList& list) const override;
    void KeyReached(int keyCode, int shift) override;

private:
    void Replace(const std::string& text, bool raise);
    std::string m_text{Defaults::Text};
    long m_maxLength{Defaults::MaxLength};
    std::string m_passwordChar{Defaults::PasswordChar};
    bool m_multiLine{Defaults::MultiLine};
    bool m_locked{Defaults::Locked};
    int m_scrollBars{Defaults::ScrollBars};
    TextSelection m_sel;
};

class CheckBox : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr const char* Caption = "";
        static constexpr int Value = 0;
    };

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
    std::string m_caption{Defaults::Caption};
    int m_value{Defaults::Value};
};

class OptionButton : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr const char* Caption = "";
        static constexpr bool Value = false;
    };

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
    std::string m_caption{Defaults::Caption};
    bool m_value{Defaults::Value};
};

class CommandButton : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr const char* Caption = "";
        static constexpr bool Default = false;
        static constexpr bool Cancel = false;
    };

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
    std::string m_caption{Defaults::Caption};
    bool m_default{Defaults::Default};
    bool m_cancel{Defaults::Cancel};
};

class Frame : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr const char* Caption = "";
    };

    Frame(Host* host, std::string name, int index = -1);
    const std::string& Caption() const;
    void SetCaption(std::string caption);

protected:
    void Describe(PropertyList& list) const override;

private:
    std::string m_caption{Defaults::Caption};
};

class PictureBox : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr bool AutoRedraw = false;
        static constexpr int BorderStyle = 1;
        static constexpr long BackColor = color::ButtonFace;
    };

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
    bool m_autoRedraw{Defaults::AutoRedraw};
    int m_borderStyle{Defaults::BorderStyle};
    long m_backColor{Defaults::BackColor};
};

class Image : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr bool Stretch = false;
    };

    Image(Host* host, std::string name, int index = -1);
    const Picture& GetPicture() const;
    void SetPicture(Picture picture);
    bool Stretch() const;
    void SetStretch(bool value);

protected:
    void Describe(PropertyList& list) const override;

private:
    Picture m_picture;
    bool m_stretch{Defaults::Stretch};
};

class Timer : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr long Interval = 0;
    };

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
    long m_interval{Defaults::Interval};
    std::uintptr_t m_timerId{0};
};

class ProgressBar : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr double Min = 0;
        static constexpr double Max = 100;
        static constexpr double Value = 0;
    };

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
    double m_min{Defaults::Min};
    double m_max{Defaults::Max};
    double m_value{Defaults::Value};
};

} // namespace ui
