/*
 * Implements the property accessors, user input handlers and property descriptions of the
 * intrinsic controls, each built on Control. Every public accessor calls Touch() before it reads
 * or writes its field. Setters with a limited range raise the invalid-property-value error through
 * BadValue before storing anything. Click, Change and TimerEvent are raised only while Live()
 * holds, so values set while a form is being designed run no handlers. Each Describe lets Control
 * add its entries first, then adds the class's own properties with their design defaults, which
 * decide what is saved to and loaded from property bags.
 */
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/Form.h"
#include "platform/vb/Error.h"
#include "platform/win/Timers.h"

namespace ui {

namespace {
// Raises the invalid-property-value error (380 in the tests), naming the control. Being noreturn,
// it means a setter's assignment after the check is never reached for a rejected value.
[[noreturn]] void BadValue(const std::string& name) {
    vb::Raise(vb::err::InvalidPropertyValue, name);
}
} // namespace

// ---- Label ----

Label::Label(Host* host, std::string name, int index) : Control(host, std::move(name), "Label", index) {
    SetWindowless();
}

const std::string& Label::Caption() const {
    Touch();
    return m_caption;
}
void Label::SetCaption(std::string caption) {
    Touch();
    m_caption = std::move(caption);
    // A new caption re-fits the size when AutoSize is on; otherwise Fit returns at once and the
    // size stays as it is.
    Fit();
}
bool Label::AutoSize() const {
    Touch();
    return m_autoSize;
}
void Label::SetAutoSize(bool value) {
    Touch();
    // Turning AutoSize on fits the label to its current caption straight away. Turning it off
    // keeps the last fitted size.
    m_autoSize = value;
    Fit();
}
int Label::Alignment() const {
    Touch();
    return m_alignment;
}
void Label::SetAlignment(int value) {
    Touch();
    // Only 0, 1 and 2 are accepted; any other value raises 380 and leaves the old alignment in
    // place.
    if (value < 0 || value > 2)
        BadValue(Name());
    m_alignment = value;
}
bool Label::WordWrap() const {
    Touch();
    return m_wordWrap;
}
void Label::SetWordWrap(bool value) {
    Touch();
    m_wordWrap = value;
}
int Label::BackStyle() const {
    Touch();
    return m_backStyle;
}
void Label::SetBackStyle(int value) {
    Touch();
    m_backStyle = value;
}
long Label::ForeColor() const {
    Touch();
    return m_foreColor;
}
void Label::SetForeColor(long value) {
    Touch();
    m_foreColor = value;
}
void Label::SetFont(Font font) {
    // The font changes the measured text, so an auto-sized label re-fits once the base class has
    // stored it.
    Control::SetFont(std::move(font));
    Fit();
}

bool Label::UseMnemonic() const {
    Touch();
    return m_useMnemonic;
}
void Label::SetUseMnemonic(bool value) {
    Touch();
    m_useMnemonic = value;
    // The flag decides whether "&" counts in the measured text, so the size is fitted again.
    Fit();
}

// Builds the caption as it would be shown, then sets width and height to that text's measured size
// in the current font.
void Label::Fit() {
    if (!m_autoSize)
        return;
    std::string shown;
    for (std::size_t i = 0; i < m_caption.size(); ++i) {
        // With UseMnemonic an "&" is dropped and the character after it is always kept, even a
        // second "&"; a trailing "&" ends the loop. "&Templates Path:" yields the 15 characters of
        // "Templates Path:", and "Control && Coding" yields the 16 of "Control & Coding".
        if (m_useMnemonic && m_caption[i] == '&' && ++i >= m_caption.size())
            break;
        shown += m_caption[i];
    }
    const Font font = GetFont();
    // An empty caption measures width 0 but still a one-line height, as the label tests expect.
    SetWidth(TextWidth(font, shown));
    SetHeight(TextHeight(font, shown));
}

void Label::Describe(PropertyList& list) const {
    // Each entry pairs a getter and setter with the default a new control starts with. A value
    // equal to its default is left out of a saved bag.
    Control::Describe(list);
    list.Add("Font", &Label::GetFont, &Label::SetFont, Font{});
    list.Add("AutoSize", &Label::AutoSize, &Label::SetAutoSize, Defaults::AutoSize);
    list.Add("Caption", &Label::Caption, &Label::SetCaption, Defaults::Caption);
    list.Add("Alignment", &Label::Alignment, &Label::SetAlignment, Defaults::Alignment);
    list.Add("WordWrap", &Label::WordWrap, &Label::SetWordWrap, Defaults::WordWrap);
    list.Add("BackStyle", &Label::BackStyle, &Label::SetBackStyle, Defaults::BackStyle);
    list.Add("ForeColor", &Label::ForeColor, &Label::SetForeColor, Defaults::ForeColor);
    list.Add("UseMnemonic", &Label::UseMnemonic, &Label::SetUseMnemonic, Defaults::UseMnemonic);
}

// ---- Line ----

Line::Line(Host* host, std::string name, int index) : Control(host, std::move(name), "Line", index) {
    // A Line has no position of its own; its geometry lives in X1..Y2, which override base
    // accessors that other controls answer with error 438.
    SetHasPosition(false);
    SetWindowless();
}

double Line::X1() const {
    Touch();
    return m_x1;
}
double Line::Y1() const {
    Touch();
    return m_y1;
}
double Line::X2() const {
    Touch();
    return m_x2;
}
double Line::Y2() const {
    Touch();
    return m_y2;
}
void Line::SetX1(double value) {
    Touch();
    m_x1 = value;
}
void Line::SetY1(double value) {
    Touch();
    m_y1 = value;
}
void Line::SetX2(double value) {
    Touch();
    m_x2 = value;
}
void Line::SetY2(double value) {
    Touch();
    m_y2 = value;
}
long Line::BorderColor() const {
    Touch();
    return m_borderColor;
}
void Line::SetBorderColor(long value) {
    Touch();
    m_borderColor = value;
}
int Line::BorderWidth() const {
    Touch();
    return m_borderWidth;
}
void Line::SetBorderWidth(int value) {
    Touch();
    // A width below 1 raises 380 and keeps the old width.
    if (value < 1)
        BadValue(Name());
    m_borderWidth = value;
}
int Line::BorderStyle() const {
    Touch();
    return m_borderStyle;
}
void Line::SetBorderStyle(int value) {
    Touch();
    m_borderStyle = value;
}

void Line::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("X1", &Line::X1, &Line::SetX1, Defaults::X1);
    list.Add("Y1", &Line::Y1, &Line::SetY1, Defaults::Y1);
    list.Add("X2", &Line::X2, &Line::SetX2, Defaults::X2);
    list.Add("Y2", &Line::Y2, &Line::SetY2, Defaults::Y2);
    list.Add("BorderColor", &Line::BorderColor, &Line::SetBorderColor, Defaults::BorderColor);
    list.Add("BorderWidth", &Line::BorderWidth, &Line::SetBorderWidth, Defaults::BorderWidth);
    list.Add("BorderStyle", &Line::BorderStyle, &Line::SetBorderStyle, Defaults::BorderStyle);
}

// ---- TextBox ----

TextBox::TextBox(Host* host, std::string name, int index)
    : Control(host, std::move(name), "TextBox", index) {}

const std::string& TextBox::Text() const {
    Touch();
    return m_text;
}
void TextBox::SetText(std::string text) {
    Touch();
    // The comparison runs before the move, so Change fires only for a real difference; setting the
    // same text twice raises one Change.
    const bool changed = text != m_text;
    m_text = std::move(text);
    // The selection is brought into line with the new length. MaxLength is not applied to text set
    // from code, so "12345" goes in whole under MaxLength 2.
    m_sel.TextSet(m_text.size());
    if (changed && Live())
        Change.Raise();
}
long TextBox::MaxLength() const {
    Touch();
    return m_maxLength;
}
void TextBox::SetMaxLength(long value) {
    Touch();
    if (value < 0)
        BadValue(Name());
    m_maxLength = value;
}
const std::string& TextBox::PasswordChar() const {
    Touch();
    return m_passwordChar;
}
void TextBox::SetPasswordChar(const std::string& value) {
    Touch();
    m_passwordChar = value.substr(0, 1);
}
bool TextBox::MultiLine() const {
    Touch();
    return m_multiLine;
}
void TextBox::SetMultiLine(bool value) {
    Touch();
    m_multiLine = value;
}
bool TextBox::Locked() const {
    Touch();
    return m_locked;
}
void TextBox::SetLocked(bool value) {
    Touch();
    m_locked = value;
}
int TextBox::ScrollBars() const {
    Touch();
    return m_scrollBars;
}
void TextBox::SetScrollBars(int value) {
    Touch();
    m_scrollBars = value;
}
long TextBox::SelStart() const {
    Touch();
    return m_sel.start;
}
void TextBox::SetSelStart(long value) {
    Touch();
    m_sel.SetStart(value, m_text.size(), Name());
}
long TextBox::SelLength() const {
    Touch();
    return m_sel.length;
}
void TextBox::SetSelLength(long value) {
    Touch();
    m_sel.SetLength(value, m_text.size(), Name());
}
std::string TextBox::SelText() const {
    Touch();
    return m_sel.Of(m_text);
}
void TextBox::SetSelText(const std::string& text) {
    Touch();
    // Replaces the selection with the text and raises Change when the result differs. MaxLength is
    // not applied on this path.
    Replace(text, true);
}

void TextBox::Replace(const std::string& text, bool raise) {
    // Works on a copy so the old text is still there to compare with. The casts rely on the
    // selection lying within the text.
    std::string next = m_text;
    next.replace(static_cast<std::size_t>(m_sel.start), static_cast<std::size_t>(m_sel.length), text);
    const bool changed = next != m_text;
    m_text = std::move(next);
    // Replaced updates the selection for the inserted length, leaving the caret after the new
    // text. Typing "15" into an empty box therefore reads "15".
    m_sel.Replaced(text.size());
    if (changed && raise && Live())
        Change.Raise();
}

void TextBox::UserType(const std::string& text) {
    // TypeKeys drives the key events for each character and hands this lambda the character's
    // KeyAscii. In the tests, a KeyPress handler that sets it to 0 keeps the character out of the
    // text.
    TypeKeys(text, [this](int keyAscii) {
        // A locked box takes no typed character, backspace included.
        if (m_locked)
            return;
        if (keyAscii == vbKeyBack) {
            // Backspace widens an empty selection to the character before the caret, then deletes
            // the selection. "abc" with the caret at 3 becomes "ab".
            m_sel.TakeCharacterBefore();
            Replace({}, true);
            return;
        }
        // This is the length the text would have once the selection is replaced. With MaxLength 2,
        // "12" fully selected counts as 0, so "9" goes in; "12" with nothing selected counts as 2,
        // so the key is dropped. MaxLength 0 sets no limit.
        const long length = static_cast<long>(m_text.size()) - m_sel.length;
        if (m_maxLength > 0 && length >= m_maxLength)
            return;
        Replace(std::string(1, static_cast<char>(keyAscii)), true);
    });
}

void TextBox::KeyReached(int keyCode, int shift) {
    const auto length = static_cast<long>(m_text.size());
    const bool shifted = (shift & vbShiftMask) != 0;
    // Ctrl+A selects all only when Ctrl is the sole modifier.
    if (keyCode == vbKeyA && shift == vbCtrlMask) { // select all
        m_sel.start = 0;
        m_sel.length = length;
    } else if (keyCode == vbKeyHome) { // the caret to the start; Shift selects from there to the caret
        // Shift+Home selects from the start to the old caret: with "Log In" and the caret at 6,
        // the length becomes 6 and the start 0, covering the whole text.
        m_sel.length = shifted ? m_sel.start : 0;
        m_sel.start = 0;
    } else if (keyCode == vbKeyEnd) { // the caret to the end; Shift selects from the caret to there
        if (shifted) {
            // Shift+End keeps the start and stretches the selection to the end. From the start of
            // "Log In" this selects all 6 characters.
            m_sel.length = length - m_sel.start;
        } else {
            m_sel.start = length;
            m_sel.length = 0;
        }
    }
    // Enter inserts a CR LF pair only in a multi-line box that is not locked, replacing any
    // selection.
    if (keyCode == vbKeyReturn && m_multiLine && !m_locked)
        Replace("\r\n", true);
    if (keyCode == vbKeyDelete && !m_locked) {
        // Delete widens an empty selection to the character after the caret, then removes the
        // selection.
        m_sel.TakeCharacterAfter(m_text.size());
        Replace({}, true);
    }
}

void TextBox::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &TextBox::GetFont, &TextBox::SetFont, Font{});
    list.Add("MultiLine", &TextBox::MultiLine, &TextBox::SetMultiLine, Defaults::MultiLine);
    list.Add("Text", &TextBox::Text, &TextBox::SetText, Defaults::Text);
    list.Add("MaxLength", &TextBox::MaxLength, &TextBox::SetMaxLength, Defaults::MaxLength);
    list.Add("PasswordChar", &TextBox::PasswordChar, &TextBox::SetPasswordChar, Defaults::PasswordChar);
    list.Add("Locked", &TextBox::Locked, &TextBox::SetLocked, Defaults::Locked);
    list.Add("ScrollBars", &TextBox::ScrollBars, &TextBox::SetScrollBars, Defaults::ScrollBars);
    // SelStart and SelLength can be read and written by name at run time, but they are never saved
    // to a bag.
    list.AddRunTime("SelStart", &TextBox::SelStart, &TextBox::SetSelStart);
    list.AddRunTime("SelLength", &TextBox::SelLength, &TextBox::SetSelLength);
}

// ---- CheckBox ----

CheckBox::CheckBox(Host* host, std::string name, int index)
    : Control(host, std::move(name), "CheckBox", index) {}

const std::string& CheckBox::Caption() const {
    Touch();
    return m_caption;
}
void CheckBox::SetCaption(std::string caption) {
    Touch();
    m_caption = std::move(caption);
}
int CheckBox::Value() const {
    Touch();
    return m_value;
}
void CheckBox::SetValue(int value) {
    Touch();
    // The range check runs before the equality test, so 3 raises 380 even when it would change
    // nothing.
    if (value < 0 || value > 2)
        BadValue(Name());
    // An equal value raises no Click, so setting the same value twice clicks once.
    if (value == m_value)
        return;
    m_value = value;
    if (Live())
        Click.Raise();
}

void CheckBox::UserClick() {
    Touch();
    // A hidden or disabled box ignores the click entirely and takes no focus.
    if (!VisibleRaw() || !EnabledRaw())
        return;
    TakeFocus();
    // The toggle maps 0 to 1 and both 1 and 2 to 0. SetValue then raises Click, since the value
    // always changes.
    SetValue(m_value == 0 ? 1 : 0);
}

void CheckBox::KeyReached(int keyCode, int) {
    // Space toggles the same way as a click, but this path makes no visible or enabled check.
    if (keyCode == vbKeySpace)
        SetValue(m_value == 0 ? 1 : 0);
}

void CheckBox::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &CheckBox::GetFont, &CheckBox::SetFont, Font{});
    list.Add("Caption", &CheckBox::Caption, &CheckBox::SetCaption, Defaults::Caption);
    list.Add("Value", &CheckBox::Value, &CheckBox::SetValue, Defaults::Value);
}

// ---- OptionButton ----

OptionButton::OptionButton(Host* host, std::string name, int index)
    : Control(host, std::move(name), "OptionButton", index) {}

const std::string& OptionButton::Caption() const {
    Touch();
    return m_caption;
}
void OptionButton::SetCaption(std::string caption) {
    Touch();
    m_caption = std::move(caption);
}
bool OptionButton::Value() const {
    Touch();
    return m_value;
}

void OptionButton::SetValue(bool value) {
    Touch();
    // Clearing never raises Click and leaves the other buttons alone.
    if (!value) {
        m_value = false;
        return;
    }
    // An option that is already set does nothing when set from code; UserClick handles a repeated
    // click itself.
    if (m_value)
        return;
    // Only buttons with the same Container are cleared, so an option inside a frame forms its own
    // group. The other buttons' flags are written directly, so they raise no Click.
    for (Control* other : Parent()->Controls()) {
        auto* option = dynamic_cast<OptionButton*>(other);
        if (option && option != this && option->Container() == Container())
            option->m_value = false;
    }
    m_value = true;
    if (Live())
        Click.Raise();
}

void OptionButton::UserClick() {
    Touch();
    if (!VisibleRaw() || !EnabledRaw())
        return;
    TakeFocus();
    // Clicking an option that is already on raises Click again without changing any value.
    if (m_value) {
        if (Live())
            Click.Raise();
        return;
    }
    SetValue(true);
}

void OptionButton::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &OptionButton::GetFont, &OptionButton::SetFont, Font{});
    list.Add("Caption", &OptionButton::Caption, &OptionButton::SetCaption, Defaults::Caption);
    list.Add("Value", &OptionButton::Value, &OptionButton::SetValue, Defaults::Value);
}

// ---- CommandButton ----

CommandButton::CommandButton(Host* host, std::string name, int index)
    : Control(host, std::move(name), "CommandButton", index) {}

const std::string& CommandButton::Caption() const {
    Touch();
    return m_caption;
}
void CommandButton::SetCaption(std::string caption) {
    Touch();
    m_caption = std::move(caption);
}
bool CommandButton::Default() const {
    Touch();
    return m_default;
}
void CommandButton::SetDefault(bool value) {
    Touch();
    // Making this button the default asks the form to clear the flag on its other buttons (Form is
    // a friend for this). Setting False touches only this button, and a button with no form just
    // keeps its flag.
    if (value)
        if (Form* form = Parent() ? Parent()->ParentForm() : nullptr)
            form->ClearDefault(this);
    m_default = value;
}
bool CommandButton::Cancel() const {
    Touch();
    return m_cancel;
}
void CommandButton::SetCancel(bool value) {
    Touch();
    // Cancel follows the same rule as Default: one cancel button per form.
    if (value)
        if (Form* form = Parent() ? Parent()->ParentForm() : nullptr)
            form->ClearCancel(this);
    m_cancel = value;
}
void CommandButton::SetValue(bool value) {
    Touch();
    // True runs Click and False does nothing. The getter always answers false, so the value never
    // stays set.
    if (value && Live())
        Click.Raise();
}

void CommandButton::KeyReached(int keyCode, int) {
    // Space or Enter reaching the button clicks it.
    if ((keyCode == vbKeySpace || keyCode == vbKeyReturn) && Live())
        Click.Raise();
}

void CommandButton::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &CommandButton::GetFont, &CommandButton::SetFont, Font{});
    list.Add("Caption", &CommandButton::Caption, &CommandButton::SetCaption, Defaults::Caption);
    list.Add("Default", &CommandButton::Default, &CommandButton::SetDefault, Defaults::Default);
    list.Add("Cancel", &CommandButton::Cancel, &CommandButton::SetCancel, Defaults::Cancel);
}

// ---- Frame ----

Frame::Frame(Host* host, std::string name, int index) : Control(host, std::move(name), "Frame", index) {}
const std::string& Frame::Caption() const {
    Touch();
    return m_caption;
}
void Frame::SetCaption(std::string caption) {
    Touch();
    m_caption = std::move(caption);
}
void Frame::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &Frame::GetFont, &Frame::SetFont, Font{});
    list.Add("Caption", &Frame::Caption, &Frame::SetCaption, Defaults::Caption);
}

// ---- PictureBox ----

PictureBox::PictureBox(Host* host, std::string name, int index)
    : Control(host, std::move(name), "PictureBox", index) {}
const Picture& PictureBox::GetPicture() const {
    Touch();
    return m_picture;
}
void PictureBox::SetPicture(Picture picture) {
    Touch();
    m_picture = std::move(picture);
}
bool PictureBox::AutoRedraw() const {
    Touch();
    return m_autoRedraw;
}
void PictureBox::SetAutoRedraw(bool value) {
    Touch();
    m_autoRedraw = value;
}
int PictureBox::BorderStyle() const {
    Touch();
    return m_borderStyle;
}
void PictureBox::SetBorderStyle(int value) {
    Touch();
    // Only 0 and 1 are accepted; anything else raises 380.
    if (value < 0 || value > 1)
        BadValue(Name());
    m_borderStyle = value;
}
long PictureBox::BackColor() const {
    Touch();
    return m_backColor;
}
void PictureBox::SetBackColor(long value) {
    Touch();
    m_backColor = value;
}
double PictureBox::ScaleWidth() const {
    // The inner width loses two pixels a side (4 * TwipsPerPixel) when BorderStyle is 1, and is
    // clamped at zero for a box smaller than its border.
    return std::max(0.0, Width() - (m_borderStyle == 1 ? 4 * TwipsPerPixel : 0));
}
double PictureBox::ScaleHeight() const {
    return std::max(0.0, Height() - (m_borderStyle == 1 ? 4 * TwipsPerPixel : 0));
}
void PictureBox::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &PictureBox::GetFont, &PictureBox::SetFont, Font{});
    list.Add("AutoRedraw", &PictureBox::AutoRedraw, &PictureBox::SetAutoRedraw, Defaults::AutoRedraw);
    list.Add("BorderStyle", &PictureBox::BorderStyle, &PictureBox::SetBorderStyle, Defaults::BorderStyle);
    list.Add("BackColor", &PictureBox::BackColor, &PictureBox::SetBackColor, Defaults::BackColor);
}

// ---- Image ----

Image::Image(Host* host, std::string name, int index) : Control(host, std::move(name), "Image", index) {
    SetWindowless();
}
const Picture& Image::GetPicture() const {
    Touch();
    return m_picture;
}
void Image::SetPicture(Picture picture) {
    Touch();
    m_picture = std::move(picture);
}
bool Image::Stretch() const {
    Touch();
    return m_stretch;
}
void Image::SetStretch(bool value) {
    Touch();
    m_stretch = value;
}
void Image::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Stretch", &Image::Stretch, &Image::SetStretch, Defaults::Stretch);
}

// ---- Timer ----

Timer::Timer(Host* host, std::string name, int index) : Control(host, std::move(name), "Timer", index) {
    SetHasPosition(false);
    SetWindowless();
}
Timer::~Timer() {
    // Kills any pending pump timer, whose callback captures this, before the control goes away.
    Disarm();
}
long Timer::Interval() const {
    Touch();
    return m_interval;
}
void Timer::SetInterval(long value) {
    Touch();
    // Interval is limited to 0..65535 milliseconds; 70000 raises 380.
    if (value < 0 || value > 65535)
        BadValue(Name());
    m_interval = value;
    // Disarming and then arming restarts the count. After SetInterval(60000), the next tick comes
    // a full 60000 ms later, however long the old interval had run.
    Disarm();
    Arm();
}
void Timer::SetEnabled(bool enabled) {
    Control::SetEnabled(enabled);
    // Enabling or disabling also restarts the count. A disabled timer stays disarmed because Arm
    // checks Running.
    Disarm();
    Arm();
}
void Timer::Arm() {
    // Arms at most once, and only when enabled, with a non-zero interval and Live(). FormLoaded
    // calls this, so a timer on an unloaded form does not run.
    if (m_timerId || !Running() || !Live())
        return;
    // A timer with no window and id 0. The returned id is kept for KillTimer and doubles as the
    // armed flag.
    m_timerId = win::SetTimer(0, 0, m_interval,
                              [this](win::HWND, win::UINT, win::UINT_PTR, std::uint32_t) { Tick(); });
}
void Timer::Disarm() {
    if (!m_timerId)
        return;
    win::KillTimer(0, m_timerId);
    m_timerId = 0;
}
bool Timer::Running() const {
    return EnabledRaw() && m_interval > 0;
}
void Timer::Tick() {
    // Checked again on each tick, so a manual Tick() on a stopped timer raises nothing.
    if (Running() && Live())
        TimerEvent.Raise();
}
void Timer::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Interval", &Timer::Interval, &Timer::SetInterval, Defaults::Interval);
}

// ---- ProgressBar ----

ProgressBar::ProgressBar(Host* host, std::string name, int index)
    : Control(host, std::move(name), "ProgressBar", index) {}
double ProgressBar::Min() const {
    Touch();
    return m_min;
}
void ProgressBar::SetMin(double value) {
    Touch();
    // Min must stay below Max; a value equal to Max raises 380 as well.
    if (value >= m_max)
        BadValue(Name());
    m_min = value;
    // Raising Min pulls Value up with it, so Value stays in range.
    m_value = std::max(m_value, m_min);
}
double ProgressBar::Max() const {
    Touch();
    return m_max;
}
void ProgressBar::SetMax(double value) {
    Touch();
    if (value <= m_min)
        BadValue(Name());
    m_max = value;
    // Lowering Max pulls Value down: with Max 50 and Value 50, SetMax(10) leaves Value at 10.
    m_value = std::min(m_value, m_max);
}
double ProgressBar::Value() const {
    Touch();
    return m_value;
}
void ProgressBar::SetValue(double value) {
    Touch();
    // A value outside Min..Max raises 380 and keeps the old value; both ends are allowed.
    if (value < m_min || value > m_max)
        BadValue(Name());
    m_value = value;
}
void ProgressBar::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Min", &ProgressBar::Min, &ProgressBar::SetMin, Defaults::Min);
    list.Add("Max", &ProgressBar::Max, &ProgressBar::SetMax, Defaults::Max);
    list.Add("Value", &ProgressBar::Value, &ProgressBar::SetValue, Defaults::Value);
}

} // namespace ui
