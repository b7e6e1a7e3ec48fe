#pragma once
// ui::Form: a headless window that behaves like a VB6 form.
//
// How a form of the system is written
// -----------------------------------
// A form is a class derived from ui::Form. Its controls are members, declared in design order; its
// design settings are made in the constructor; its event handlers are member functions named as in VB
// and connected in the constructor. The form's own events are virtual functions with VB's names.
//
//     class frmInsertOptions : public ui::Form {
//     public:
//         ui::Frame fraInnsertMode{this, "fraInnsertMode"};
//         ui::ControlArray<ui::OptionButton> optInertDest{this, "optInertDest"};
//         ui::CommandButton cmdGo{this, "cmdGo"};
//         ui::CommandButton cmdClose{this, "cmdClose"};
//
//         frmInsertOptions() : Form("frmInsertOptions", {"Tahoma", 8.25}) {   // name, design font
//             SetCaption("Insert Mode");
//             SetBorderStyle(ui::vbFixedToolWindow);
//             SetClientSize(3015, 2310);
//             fraInnsertMode.Move(120, 120, 2775, 1455);
//             auto& entire = optInertDest.Add(1);
//             entire.SetContainer(&fraInnsertMode);
//             ...
//             cmdGo.SetDefault(true);
//             cmdClose.SetCancel(true);
//             cmdGo.Click.Handle(this, &frmInsertOptions::cmdGo_Click);
//             optInertDest.OnEach([this](ui::OptionButton& o) {
//                 o.Click.Handle([this, &o] { optInertDest_Click(o.Index()); });
//             });
//         }
//         bool Cancelled = false;
//
//     protected:
//         void Form_Load() override { ... }
//
//     private:
//         void cmdGo_Click() { Hide(); }
//     };
//
// The one instance per process is ui::Default<frmInsertOptions>() (VB's default instance); a form with
// several instances is made with ui::New<T>(). Both end the design phase; a form constructed directly is
// in design until its first Load or Show (or EndDesign). A user control on a form (UserControl.h) is
// sited by the constructor too: InitNew() and its design settings, or ReadFrom(bag).
//
// A person drives the form through the current ui::User (User.h); a test scripts that person:
//
//     ui::TestUser user;
//     user.ExpectDialog("frmInsertOptions").Click("optInertDest", 1).Click("cmdGo");
//     auto& dialog = ui::Default<frmInsertOptions>();
//     dialog.optInertDest(2).SetValue(true);
//     dialog.Show(ui::vbModal);                    // returns when cmdGo_Click hides it
//     bool selected = dialog.optInertDest(2).Value();
//     dialog.Unload();
//
// User actions for tests and renderers: Control::UserClick, TextBox::UserType, ListControl::UserSelect,
// ListView::UserClickItem/UserCheckItem, Form::PressKey, Form::UserClose, Form::UserResize.
//
// Rules kept from VB
// ------------------
//   - Load runs Form_Load once; touching any control of an unloaded form loads it without showing it.
//   - Show(vbModeless) shows the form and returns; Show(vbModal) shows it and hands it to the current
//     ui::User, returning when the form is hidden or unloaded (a headless modal show always ends: if the
//     user leaves it visible, the toolkit hides it). Form_Resize and Form_Activate run when it appears.
//   - Unload raises Form_QueryUnload(Cancel, UnloadMode) and then Form_Unload(Cancel); a Cancel other than
//     0 in either keeps the form loaded. The close box (UserClose) does the same with UnloadMode 0
//     (vbFormControlMenu), Unload from code with 1 (vbFormCode). After unloading, every control is back
//     to its design state (properties, list contents, control-array elements), as at a fresh load; the
//     form's own member variables keep their values, as VB's form-level variables do.
//   - Enter presses the Default button and Esc the Cancel button, only while that button is enabled and
//     visible (Enter on a focused command button presses that button instead). With KeyPreview the form's
//     KeyDown sees every key first and can swallow it by setting KeyCode to 0; then the focused control's
//     KeyDown. A key that gives a character (Keys.h: KeyAscii) then raises KeyPress, the form's first
//     with KeyPreview, either able to swallow it with KeyAscii 0; then the control handles the key. Tab
//     (Shift+Tab) not swallowed moves the focus to the next (previous) control in TabIndex order that can
//     take it; Ctrl+Tab and Alt+Tab move nothing (a form with KeyPreview uses Ctrl+Tab for its tabs).
//     Last KeyUp, the form's first with KeyPreview, then the control that has the focus by then.
//     PressKey does not type: text is typed with TextBox::UserType.
//   - A key that is the Shortcut of a menu entry ("Ctrl+O") runs that entry's Click instead, when the
//     entry is visible and enabled with its parents (the top-level menu may be hidden: a hidden pop-up
//     menu's shortcuts work); no KeyDown is raised for it.
//   - Left, Top, Width, Height are the outer place and size in twips; ScaleWidth and ScaleHeight the inner
//     size in ScaleMode units (twips or pixels), the border, the caption bar and a visible menu bar taken
//     off: borders of 4 pixels a side when sizable, 3 when fixed, none for BorderStyle 0; a caption bar
//     of 20 pixels, 16 for tool windows; a menu bar of 20 pixels. Changing the size of a loaded form
//     raises Form_Resize.
//   - Forms() lists the loaded forms in the order they were loaded.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class Menu;
class CommandButton;

inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;

// BorderStyle
inline constexpr int vbBSNone = 0;
inline constexpr int vbFixedSingle = 1;
inline constexpr int vbSizable = 2;
inline constexpr int vbFixedDialog = 3;
inline constexpr int vbFixedToolWindow = 4;
inline constexpr int vbSizableToolWindow = 5;

// WindowState
inline constexpr int vbNormal = 0;
inline constexpr int vbMinimized = 1;
inline constexpr int vbMaximized = 2;

// UnloadMode
inline constexpr int vbFormControlMenu = 0;
inline constexpr int vbFormCode = 1;
inline constexpr int vbAppWindows = 2;
inline constexpr int vbAppTaskManager = 3;

// ScaleMode
inline constexpr int vbTwips = 1;
inline constexpr int vbPixels = 3;

// MousePointer
inline constexpr int vbDefault = 0;
inline constexpr int vbHourglass = 11;
inline constexpr int vbCustom = 99; // the control's MouseIcon

class Form : public Host, public vb::Object {
public:
    // The font is the form's design font, which its controls take when they are made.
    explicit Form(std::string name, Font font = {});
    ~Form() override;

    const std::string& Name() const noexcept { return m_name; }
    long hWnd() const noexcept { return m_hwnd; }

    // Life cycle.
    void Load();
    void Unload(); // from code: UnloadMode vbFormCode
    void Show(int modal = vbModeless, Form* owner = nullptr);
    void Hide();
    bool IsLoaded() const noexcept { return m_state == State::Loaded || m_state == State::Loading; }
    bool IsModal() const noexcept { return m_modal; }
    Form* Owner() const noexcept { return m_owner; }
    void Refresh() {
        Touch();
        ++m_refreshCount;
    }
    int RefreshCount() const noexcept { return m_refreshCount; }
    // Ends the design phase (ui::Default and ui::New do this).
    void EndDesign();

    // Properties of the window.
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void SetLeft(double value);
    void SetTop(double value);
    void SetWidth(double value);
    void SetHeight(double value);
    void Move(double left, std::optional<double> top = {}, std::optional<double> width = {},
              std::optional<double> height = {});
    // Sets the outer size from an inner size in twips (design convenience).
    void SetClientSize(double scaleWidth, double scaleHeight);
    double ScaleWidth() const;
    double ScaleHeight() const;
    int ScaleMode() const;
    void SetScaleMode(int mode); // vbTwips or vbPixels; error 380 otherwise
    int WindowState() const;
    void SetWindowState(int state);
    int BorderStyle() const;
    void SetBorderStyle(int style);
    bool KeyPreview() const;
    void SetKeyPreview(bool value);
    int MousePointer() const;
    void SetMousePointer(int pointer);
    bool TopMost() const;
    void SetTopMost(bool value);
    bool ControlBox() const;
    void SetControlBox(bool value);
    const std::string& Tag() const;
    void SetTag(std::string tag);
    Font GetFont() const;
    void SetFont(Font font);
    // Text size in the form's font and ScaleMode units.
    double TextWidth(const std::string& text) const;
    double TextHeight(const std::string& text) const;
    // Brings the window to the front (0) or sends it back (1).
    void ZOrder(int position = 0);
    int ZOrderPosition() const noexcept { return m_zorder; }

    Control* ActiveControl() const;
    Control* DefaultButton() const;
    Control* CancelButton() const;

    // Shows a pop-up menu (a top-level menu, usually hidden) and runs the Click of the entry the user
    // chooses, before it returns; choosing nothing runs nothing. Flags, place and default entry are kept
    // for a renderer's sake only.
    void PopupMenu(Menu& menu, int flags = 0, std::optional<double> x = {}, std::optional<double> y = {},
                   Menu* defaultMenu = nullptr);

    // The user's actions.
    void PressKey(int keyCode, int shift = 0);
    // The close box: QueryUnload and Unload with vbFormControlMenu.
    void UserClose();
    // The user drags the border.
    void UserResize(double width, double height);

    // Host.
    void EnsureLoaded() override { Touch(); }
    bool EventsLive() const override { return IsLoaded(); }
    // Loads the form when it is not loaded.
    void Touch();
    Form* ParentForm() override { return this; }
    long WindowHandle() const override { return m_hwnd; }
    Font HostFont() const override { return m_window.font; }

    // The form's events, overridden by the system's forms.
    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_Resize() {}
    virtual void Form_QueryUnload(int& Cancel, int UnloadMode) { (void)Cancel, (void)UnloadMode; }
    virtual void Form_Unload(int& Cancel) { (void)Cancel; }
    virtual void Form_KeyDown(int& KeyCode, int Shift) { (void)KeyCode, (void)Shift; }
    virtual void Form_KeyPress(int& KeyAscii) { (void)KeyAscii; }
    virtual void Form_KeyUp(int& KeyCode, int Shift) { (void)KeyCode, (void)Shift; }
    virtual void Form_Click() {}

private:
    friend class Control;
    friend class CommandButton;
    enum class State { Design, Unloaded, Loading, Loaded, Unloading };

    struct Window {
        std::string caption;
        bool visible{false};
        bool enabled{true};
        double left{0}, top{0}, width{4800}, height{3600};
        int scaleMode{vbTwips};
        int windowState{vbNormal};
        int borderStyle{vbSizable};
        bool keyPreview{false};
        int mousePointer{vbDefault};
        bool topMost{false};
        bool controlBox{true};
        std::string tag;
        Font font;
    };

    bool Unload(int unloadMode);
    void SizeChanged();
    double NonClientWidth() const;
    double NonClientHeight() const;
    bool HasMenuBar() const;
    void SetActive(Control* control);
    void MoveFocus(bool backwards);
    Menu* ShortcutMenu(int keyCode, int shift) const;
    void PassKey(Control& target, int keyCode, int shift);
    void ForgetControl(Control* control);
    void ClearDefault(Control* except);
    void ClearCancel(Control* except);

    std::string m_name;
    long m_hwnd;
    State m_state{State::Design};
    Window m_window;
    Window m_designWindow;
    bool m_designCaptured{false};
    bool m_shownSinceLoad{false};
    bool m_modal{false};
    Form* m_owner{nullptr};
    Control* m_active{nullptr};
    int m_refreshCount{0};
    int m_zorder{0};
};

// The loaded forms, in the order they were loaded.
const std::vector<Form*>& Forms();

// The screen.
class ScreenObject {
public:
    double Width() const noexcept { return m_widthPixels * TwipsPerPixel; }
    double Height() const noexcept { return m_heightPixels * TwipsPerPixel; }
    int TwipsPerPixelX() const noexcept { return TwipsPerPixel; }
    int TwipsPerPixelY() const noexcept { return TwipsPerPixel; }
    int MousePointer() const noexcept { return m_mousePointer; }
    void SetMousePointer(int pointer) noexcept { m_mousePointer = pointer; }
    // The visible form brought to the front last; nullptr when none.
    Form* ActiveForm() const;
    // For tests: the screen's size in pixels (1024 x 768 at start).
    void SetSizePixels(int width, int height) noexcept { m_widthPixels = width, m_heightPixels = height; }

private:
    int m_widthPixels{1024};
    int m_heightPixels{768};
    int m_mousePointer{0};
};
ScreenObject& Screen();

// Default instances: one per form class and process, created on first use. One still there when the
// process ends is left as it is (not destroyed), so ending the program needs no order of releases.
namespace detail {
std::unique_ptr<Form>& DefaultSlot(std::type_index type);
}
template <typename T> T& Default() {
    auto& slot = detail::DefaultSlot(typeid(T));
    if (!slot) {
        slot = std::make_unique<T>();
        slot->EndDesign();
    }
    return static_cast<T&>(*slot);
}
// VB's "Set frmX = Nothing" on the default instance: unloads (without asking) and destroys it.
template <typename T> void Release() {
    detail::DefaultSlot(typeid(T)).reset();
}
// Destroys every default instance (tests start each case from fresh forms).
void ReleaseDefaultForms();
// The forms of one loaded file, the program or a library loaded at run time, named by any address in
// it: a form belongs to the file that holds its class's code. A library that is about to be unloaded
// releases its default forms, and can go once none of its forms is left.
void ReleaseDefaultFormsOf(const void* addressInModule);
bool AnyFormOf(const void* addressInModule);

// A further instance of a form class.
template <typename T, typename... Args> std::shared_ptr<T> New(Args&&... args) {
    auto form = std::make_shared<T>(std::forward<Args>(args)...);
    form->EndDesign();
    return form;
}

} // namespace ui
