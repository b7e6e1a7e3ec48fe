/*
 * Implements a headless form: a state machine (Design, Unloaded, Loading, Loaded, Unloading),
 * window properties, and the routing of keys, focus and menus. Every property getter and most
 * setters call Touch, so reading or writing an unloaded form loads it and runs Form_Load. Load
 * takes one snapshot of the window and the controls at the first load, and each Unload restores
 * that snapshot. Loaded forms and default instances live in tables that are never destroyed. A
 * form's file is found by passing the address of its dynamic type_info to dladdr.
 */
#include "platform/ui/Form.h"

#include <algorithm>
#include <map>

#include <dlfcn.h>

#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/User.h"
#include "platform/ui/WindowServices.h"
#include "platform/vb/Error.h"

namespace ui {

namespace {

// The toolkit's tables are never destroyed (see Windows() in WindowServices.cpp): a form may go, or
// stay, while the process ends, and none of them depends on the order in which statics go.
std::vector<Form*>& LoadedForms() {
    // The vector is allocated with new and never deleted, so a Form destructor that runs during
    // static teardown can still erase itself from it.
    static auto& forms = *new std::vector<Form*>;
    return forms;
}

// The base address of the loaded file (the program or a library) that holds an address.
const void* ModuleBase(const void* address) {
    Dl_info info{};
    // dladdr returns 0 for an address that lies in no loaded file; the result is then nullptr, and
    // IsOfModule compares that like any other base.
    return ::dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// A form belongs to the file that holds its class (its type information comes with its code).
bool IsOfModule(const Form& form, const void* moduleBase) {
    return ModuleBase(&typeid(form)) == moduleBase;
}

// The counter starts at 0, so the calls return 1, 2, 3 and so on. A later ZOrder(0) always
// outranks an earlier one, and ZOrder(1) on the third call gives -3, which puts the form behind
// every other form.
int NextZOrder() {
    static int next = 0;
    return ++next;
}

} // namespace

const std::vector<Form*>& Forms() {
    return LoadedForms();
}

ScreenObject& Screen() {
    static ScreenObject screen;
    return screen;
}

// The strict > means that when two forms have equal m_zorder, the one earlier in load order stays
// in front.
Form* ScreenObject::ActiveForm() const {
    Form* front = nullptr;
    for (Form* form : LoadedForms())
        if (form->Visible() && (!front || form->ZOrderPosition() > front->ZOrderPosition()))
            front = form;
    return front;
}

namespace detail {
namespace {
// Never destroyed either: a default form still there when the process ends stays, as a window does
// when its process ends, instead of being taken apart while other statics go.
std::map<std::type_index, std::unique_ptr<Form>>& Slots() {
    // std::map::operator[] in DefaultSlot adds an empty slot on the first lookup of a type;
    // Default<T> then fills that slot.
    static auto& slots = *new std::map<std::type_index, std::unique_ptr<Form>>;
    return slots;
}
} // namespace
// The returned reference stays valid while other types are inserted or erased, because std::map
// nodes do not move. Default<T> can therefore hold it while T's constructor itself asks for
// another default form.
std::unique_ptr<Form>& DefaultSlot(std::type_index type) {
    return Slots()[type];
}
} // namespace detail

// Empty slots left behind by lookups are erased as well, so the table ends empty.
void ReleaseDefaultForms() {
    auto& slots = detail::Slots();
    while (!slots.empty())
        slots.erase(slots.begin()); // one at a time: a destructor may still look at the table
}

void ReleaseDefaultFormsOf(const void* addressInModule) {
    const void* base = ModuleBase(addressInModule);
    auto& slots = detail::Slots();
    // One at a time from the start again: a destructor may release another default form.
    for (auto it = slots.begin(); it != slots.end();) {
        // Empty slots are passed over and stay in the table.
        if (it->second && IsOfModule(*it->second, base)) {
            slots.erase(it);
            it = slots.begin();
        } else {
            ++it;
        }
    }
}

bool AnyFormOf(const void* addressInModule) {
    const void* base = ModuleBase(addressInModule);
    // The scan runs over detail::LiveForms, not over the default-instance table that
    // ReleaseDefaultFormsOf clears.
    const auto forms = detail::LiveForms();
    return std::any_of(forms.begin(), forms.end(),
                       [base](const Form* form) { return IsOfModule(*form, base); });
}

// The handle is made and registered before the body runs. The font goes into m_window, which
// HostFont hands to controls and which the first Load copies as the design window.
Form::Form(std::string name, Font font) : m_name(std::move(name)), m_hwnd(detail::NewWindowHandle()) {
    detail::RegisterWindow(m_hwnd, this);
    m_window.font = std::move(font);
}

// The form is taken off the lists directly, so destroying a loaded form raises neither
// Form_QueryUnload nor Form_Unload.
Form::~Form() {
    std::erase(LoadedForms(), this);
    detail::UnregisterWindow(m_hwnd);
}

void Form::EndDesign() {
    // Only Design changes, so calling EndDesign twice, or on a loaded form, does nothing.
    if (m_state == State::Design)
        m_state = State::Unloaded;
}

void Form::Touch() {
    // Only an Unloaded form loads. A form in Design, Loading or Unloading is left alone, so
    // properties used inside Form_Load or Form_Unload do not start a second load.
    if (m_state == State::Unloaded)
        Load();
}

void Form::Load() {
    // Design counts as Unloaded here, so the first explicit Load of a form constructed directly
    // ends its design phase.
    if (m_state == State::Design)
        m_state = State::Unloaded;
    if (m_state != State::Unloaded)
        return;
    m_state = State::Loading;
    // The snapshot is taken once, at the first load. Every setting made before it, including those
    // in the constructor, is the design state that each Unload restores.
    if (!m_designCaptured) {
        m_designWindow = m_window;
        CaptureControls();
        m_designCaptured = true;
    }
    // Cleared at each load so that the first SetVisible(true) after the load raises Form_Resize.
    m_shownSinceLoad = false;
    // The form joins Forms() before Form_Load runs, so Form_Load sees itself listed.
    LoadedForms().push_back(this);
    NotifyLoaded();
    Form_Load();
    // If Form_Load unloaded the form, its state is Unloaded again and must not become Loaded.
    if (m_state == State::Loading)
        m_state = State::Loaded;
}

void Form::Unload() {
    Unload(vbFormCode);
}

// Returns true when the form was not loaded or has unloaded, and false when a handler cancelled. A
// cancel in QueryUnload means Form_Unload is never raised.
bool Form::Unload(int unloadMode) {
    if (!IsLoaded())
        return true;
    int cancel = 0;
    Form_QueryUnload(cancel, unloadMode);
    if (cancel != 0)
        return false;
    Form_Unload(cancel);
    if (cancel != 0)
        return false;
    // Unloading makes EventsLive false and stops Touch from reloading the form while the controls
    // are restored.
    m_state = State::Unloading;
    NotifyUnloaded();
    // The form is hidden here without raising Form_Deactivate.
    m_window.visible = false;
    m_modal = false;
    m_active = nullptr;
    std::erase(LoadedForms(), this);
    RestoreControls();
    m_window = m_designWindow;
    // A later Touch loads the form again and runs Form_Load on the restored design state.
    m_state = State::Unloaded;
    return true;
}

void Form::UserClose() {
    // With ControlBox false the close box does nothing.
    if (IsLoaded() && m_window.controlBox)
        Unload(vbFormControlMenu);
}

void Form::Show(int modal, Form* owner) {
    Load();
    if (!IsLoaded())
        return; // unloaded again by its own Form_Load
    // A modal Show on a form that Form_Load itself made visible also reaches this error.
    if (modal != vbModeless && m_window.visible)
        vb::Raise(400, m_name, "Form already displayed; can't show modally");
    m_owner = owner;
    // SetVisible raises Form_Resize and Form_Activate before ZOrder brings the form to the front.
    SetVisible(true);
    ZOrder(0);
    if (modal == vbModeless)
        return;
    m_modal = true;
    try {
        CurrentUser().ShowModal(*this);
    } catch (...) {
        // The user gave up on the form (a scripted reply refused): the show ends with nothing more run.
        m_window.visible = false;
        m_modal = false;
        throw;
    }
    if (IsLoaded() && m_window.visible)
        SetVisible(false); // a headless modal show must end
    m_modal = false;
}

void Form::Hide() {
    // Hiding an unloaded form loads it and leaves it loaded and hidden.
    Touch();
    SetVisible(false);
}

const std::string& Form::Caption() const {
    const_cast<Form*>(this)->Touch();
    return m_window.caption;
}
void Form::SetCaption(std::string caption) {
    Touch();
    m_window.caption = std::move(caption);
}

bool Form::Visible() const {
    const_cast<Form*>(this)->Touch(); // reading a property of a form loads it, as in VB
    // A form still in design is not loaded by Touch, so this returns false.
    return IsLoaded() && m_window.visible;
}

void Form::SetVisible(bool visible) {
    Touch();
    // Setting the current value does nothing, so Form_Activate and Form_Deactivate are raised only
    // on a change.
    if (!IsLoaded() || m_window.visible == visible)
        return;
    m_window.visible = visible;
    if (!visible) {
        m_modal = false;
        Form_Deactivate();
        return;
    }
    if (!m_shownSinceLoad) {
        m_shownSinceLoad = true;
        Form_Resize();
    }
    Form_Activate();
}

bool Form::Enabled() const {
    const_cast<Form*>(this)->Touch();
    return m_window.enabled;
}
void Form::SetEnabled(bool enabled) {
    Touch();
    m_window.enabled = enabled;
}

double Form::Left() const {
    const_cast<Form*>(this)->Touch();
    return m_window.left;
}
double Form::Top() const {
    const_cast<Form*>(this)->Touch();
    return m_window.top;
}
double Form::Width() const {
    const_cast<Form*>(this)->Touch();
    return m_window.width;
}
double Form::Height() const {
    const_cast<Form*>(this)->Touch();
    return m_window.height;
}
void Form::SetLeft(double value) {
    Touch();
    m_window.left = value;
}
void Form::SetTop(double value) {
    Touch();
    m_window.top = value;
}

void Form::SetWidth(double value) {
    Touch();
    if (value < 0)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    // An equal width raises no Form_Resize.
    if (value == m_window.width)
        return;
    m_window.width = value;
    SizeChanged();
}

void Form::SetHeight(double value) {
    Touch();
    if (value < 0)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    if (value == m_window.height)
        return;
    m_window.height = value;
    SizeChanged();
}

// No resize is raised in Design, Unloaded or Unloading, so sizing in the constructor or while
// restoring is silent.
void Form::SizeChanged() {
    if (m_state == State::Loaded || m_state == State::Loading)
        Form_Resize();
}

void Form::Move(double left, std::optional<double> top, std::optional<double> width,
                std::optional<double> height) {
    // Each part goes through its own setter, so a Move that changes both width and height raises
    // Form_Resize twice.
    SetLeft(left);
    if (top)
        SetTop(*top);
    if (width)
        SetWidth(*width);
    if (height)
        SetHeight(*height);
}

// Unlike SetWidth, this skips both the negative check and the equality check, so a loaded sizable
// form always gets Form_Resize.
void Form::UserResize(double width, double height) {
    Touch();
    if (m_window.borderStyle != vbSizable && m_window.borderStyle != vbSizableToolWindow)
        return;
    m_window.width = width;
    m_window.height = height;
    SizeChanged();
}

double Form::NonClientWidth() const {
    // A sizable form has 2 * 4 * 15 = 120 twips of side borders, a fixed one 90 and a borderless
    // one 0.
    switch (m_window.borderStyle) {
    case vbBSNone:
        return 0;
    case vbSizable:
    case vbSizableToolWindow:
        return 2 * 4 * TwipsPerPixel;
    default:
        return 2 * 3 * TwipsPerPixel;
    }
}

// A sizable form with a menu bar loses 120 + 300 + 300 = 720 twips. A fixed tool window without a
// menu loses 90 + 240 = 330, and a borderless form with a menu loses 300.
double Form::NonClientHeight() const {
    if (m_window.borderStyle == vbBSNone)
        return HasMenuBar() ? 20 * TwipsPerPixel : 0;
    const bool tool =
        m_window.borderStyle == vbFixedToolWindow || m_window.borderStyle == vbSizableToolWindow;
    double height = NonClientWidth() + (tool ? 16 : 20) * TwipsPerPixel;
    if (HasMenuBar())
        height += 20 * TwipsPerPixel;
    return height;
}

bool Form::HasMenuBar() const {
    for (Control* control : Controls()) {
        const auto* menu = dynamic_cast<const Menu*>(control);
        // Only a visible top-level menu makes a bar; a hidden pop-up menu makes none.
        if (menu && !menu->ParentMenu() && menu->IsVisibleRaw())
            return true;
    }
    return false;
}

// There is no Touch here, so the constructor can call this without loading the form. For
// vbFixedToolWindow, (3015, 2310) gives 3105 by 2640 twips.
void Form::SetClientSize(double scaleWidth, double scaleHeight) {
    m_window.width = scaleWidth + NonClientWidth();
    m_window.height = scaleHeight + NonClientHeight();
    SizeChanged();
}

double Form::ScaleWidth() const {
    const_cast<Form*>(this)->Touch();
    // The inner size is clamped at 0. A sizable form 4800 twips wide has 4680 twips inside, which
    // is 312 pixels.
    const double twips = std::max(0.0, m_window.width - NonClientWidth());
    return m_window.scaleMode == vbPixels ? twips / TwipsPerPixel : twips;
}

double Form::ScaleHeight() const {
    const_cast<Form*>(this)->Touch();
    const double twips = std::max(0.0, m_window.height - NonClientHeight());
    return m_window.scaleMode == vbPixels ? twips / TwipsPerPixel : twips;
}

int Form::ScaleMode() const {
    const_cast<Form*>(this)->Touch();
    return m_window.scaleMode;
}
void Form::SetScaleMode(int mode) {
    Touch();
    if (mode != vbTwips && mode != vbPixels)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    m_window.scaleMode = mode;
}

int Form::WindowState() const {
    const_cast<Form*>(this)->Touch();
    return m_window.windowState;
}
void Form::SetWindowState(int state) {
    Touch();
    // Only 0 to 2 are accepted. A change raises Form_Resize even though Width and Height stay the
    // same.
    if (state < vbNormal || state > vbMaximized)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    if (state == m_window.windowState)
        return;
    m_window.windowState = state;
    SizeChanged();
}

int Form::BorderStyle() const {
    const_cast<Form*>(this)->Touch();
    return m_window.borderStyle;
}
void Form::SetBorderStyle(int style) {
    // There is no Touch, so setting the style never loads the form; Unload later restores the
    // design style.
    if (m_state != State::Design && m_state != State::Unloaded)
        vb::Raise(vb::err::PropertyIsReadOnly, m_name, "'BorderStyle' property is read-only");
    if (style < vbBSNone || style > vbSizableToolWindow)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    m_window.borderStyle = style;
}
bool Form::KeyPreview() const {
    const_cast<Form*>(this)->Touch();
    return m_window.keyPreview;
}
void Form::SetKeyPreview(bool value) {
    Touch();
    m_window.keyPreview = value;
}
int Form::MousePointer() const {
    const_cast<Form*>(this)->Touch();
    return m_window.mousePointer;
}
void Form::SetMousePointer(int pointer) {
    Touch();
    m_window.mousePointer = pointer;
}
bool Form::TopMost() const {
    const_cast<Form*>(this)->Touch();
    return m_window.topMost;
}
void Form::SetTopMost(bool value) {
    Touch();
    m_window.topMost = value;
}
bool Form::ControlBox() const {
    const_cast<Form*>(this)->Touch();
    return m_window.controlBox;
}
void Form::SetControlBox(bool value) {
    m_window.controlBox = value;
}
const std::string& Form::Tag() const {
    const_cast<Form*>(this)->Touch();
    return m_window.tag;
}
void Form::SetTag(std::string tag) {
    Touch();
    m_window.tag = std::move(tag);
}
Font Form::GetFont() const {
    const_cast<Form*>(this)->Touch();
    return m_window.font;
}
void Form::SetFont(Font font) {
    Touch();
    m_window.font = std::move(font);
}

double Form::TextWidth(const std::string& text) const {
    // GetFont loads the form. In 8.25-point Tahoma, "abc" measures 270 twips, or 18 pixels with
    // vbPixels.
    const double twips = ui::TextWidth(GetFont(), text);
    return m_window.scaleMode == vbPixels ? twips / TwipsPerPixel : twips;
}

double Form::TextHeight(const std::string& text) const {
    const double twips = ui::TextHeight(GetFont(), text);
    return m_window.scaleMode == vbPixels ? twips / TwipsPerPixel : twips;
}

void Form::ZOrder(int position) {
    Touch();
    m_zorder = position == 0 ? NextZOrder() : -NextZOrder();
}

Control* Form::ActiveControl() const {
    return m_active;
}

void Form::SetActive(Control* control) {
    if (control == m_active)
        return;
    Control* previous = m_active;
    // m_active changes before LostFocus runs, and GotFocus is raised only if that handler left the
    // focus on the new control. Both events fire only while the form is loaded.
    m_active = control;
    if (previous && EventsLive())
        previous->LostFocus.Raise();
    if (control && m_active == control && EventsLive())
        control->GotFocus.Raise();
}

void Form::ForgetControl(Control* control) {
    if (m_active == control)
        m_active = nullptr;
}

Control* Form::DefaultButton() const {
    // Returns the first match in Controls() order.
    for (Control* control : Controls())
        if (auto* button = dynamic_cast<CommandButton*>(control); button && button->m_default)
            return button;
    return nullptr;
}

Control* Form::CancelButton() const {
    for (Control* control : Controls())
        if (auto* button = dynamic_cast<CommandButton*>(control); button && button->m_cancel)
            return button;
    return nullptr;
}

void Form::ClearDefault(Control* except) {
    for (Control* control : Controls())
        if (auto* button = dynamic_cast<CommandButton*>(control); button && button != except)
            button->m_default = false;
}

void Form::ClearCancel(Control* except) {
    for (Control* control : Controls())
        if (auto* button = dynamic_cast<CommandButton*>(control); button && button != except)
            button->m_cancel = false;
}

Menu* Form::ShortcutMenu(int keyCode, int shift) const {
    for (Control* control : Controls()) {
        auto* menu = dynamic_cast<Menu*>(control);
        // A menu entry needs a shortcut, its own visible flag and enabled state. The first match
        // in Controls() order wins.
        if (!menu || menu->ShortcutRaw().empty() || !menu->VisibleRaw() || !menu->IsEnabledRaw())
            continue;
        if (ParseKey(menu->ShortcutRaw()) == KeyStroke{keyCode, shift})
            return menu;
    }
    return nullptr;
}

void Form::PressKey(int keyCode, int shift) {
    Touch();
    // A disabled form ignores the key completely, including KeyUp.
    if (!m_window.enabled)
        return;
    if (Menu* menu = ShortcutMenu(keyCode, shift)) {
        if (EventsLive())
            menu->Click.Raise();
        return;
    }
    // The original key is kept because KeyDown handlers can set keyCode to 0. KeyUp still gets the
    // key after a control's KeyDown swallowed it.
    const int pressed = keyCode;
    if (m_window.keyPreview) {
        Form_KeyDown(keyCode, shift);
        if (keyCode == 0)
            return;
    }
    auto pressable = [](Control* button) { return button && button->m_visible && button->m_enabled; };
    auto* focusedButton = dynamic_cast<CommandButton*>(m_active);
    auto* focusedText = dynamic_cast<TextBox*>(m_active);
    // Enter presses the default button unless a command button or a multi-line text box has the
    // focus. A press returns at once, with no KeyUp.
    if (keyCode == vbKeyReturn && !focusedButton && !(focusedText && focusedText->MultiLine())) {
        if (Control* button = DefaultButton(); pressable(button)) {
            button->Click.Raise();
            return;
        }
    }
    if (keyCode == vbKeyEscape) {
        if (Control* button = CancelButton(); pressable(button)) {
            button->Click.Raise();
            return;
        }
    }
    if (Control* target = m_active) {
        target->KeyDown.Raise(keyCode, shift);
        // PassKey is skipped if the control's KeyDown swallowed the key or moved the focus.
        if (keyCode != 0 && m_active == target)
            PassKey(*target, keyCode, shift);
    } else if (keyCode == vbKeyTab && (shift & (vbCtrlMask | vbAltMask)) == 0) {
        MoveFocus((shift & vbShiftMask) != 0);
    }
    int released = pressed;
    if (m_window.keyPreview)
        Form_KeyUp(released, shift);
    if (released != 0 && m_active)
        m_active->KeyUp.Raise(released, shift);
}

void Form::PassKey(Control& target, int keyCode, int shift) {
    // The character of the key (Tab moves the focus instead), then the control's own handling.
    if (keyCode != vbKeyTab) {
        // KeyAscii 0 means the key gives no character. Either KeyPress handler can set it to 0,
        // which stops the control's KeyPress and KeyReached.
        if (int ascii = KeyAscii({keyCode, shift}); ascii != 0) {
            if (m_window.keyPreview)
                Form_KeyPress(ascii);
            if (ascii != 0)
                target.KeyPress.Raise(ascii);
            if (ascii == 0)
                return;
        }
    }
    target.KeyReached(keyCode, shift);
    if (keyCode == vbKeyTab && (shift & (vbCtrlMask | vbAltMask)) == 0)
        MoveFocus((shift & vbShiftMask) != 0);
}

void Form::MoveFocus(bool backwards) {
    std::vector<Control*> stops;
    for (Control* control : Controls())
        if (control->CanHaveFocus() && control->m_tabStop && control->m_visible && control->m_enabled &&
            control->m_host == this)
            stops.push_back(control);
    if (stops.empty())
        return;
    // The stable sort keeps Controls() order among equal TabIndex values.
    std::stable_sort(stops.begin(), stops.end(),
                     [](Control* a, Control* b) { return a->m_tabIndex < b->m_tabIndex; });
    auto at = std::find(stops.begin(), stops.end(), m_active);
    std::size_t next = 0;
    if (at != stops.end()) {
        const auto here = static_cast<std::size_t>(at - stops.begin());
        // The focus wraps around: with 3 stops and the first focused, backwards gives (0 + 3 - 1)
        // % 3 = 2. With no focused stop, forward picks the first and backward the last.
        next = backwards ? (here + stops.size() - 1) % stops.size() : (here + 1) % stops.size();
    } else if (backwards) {
        next = stops.size() - 1;
    }
    SetActive(stops[next]);
}

void Form::PopupMenu(Menu& menu, int flags, std::optional<double> x, std::optional<double> y,
                     Menu* defaultMenu) {
    (void)flags, (void)x, (void)y, (void)defaultMenu; // where and how it shows is the renderer's matter
    Touch();
    // The chosen entry's Click runs only if it is enabled and the form is still loaded.
    Menu* chosen = CurrentUser().PopupMenu(*this, menu);
    if (chosen && chosen->IsEnabledRaw() && EventsLive())
        chosen->Click.Raise();
}

} // namespace ui
