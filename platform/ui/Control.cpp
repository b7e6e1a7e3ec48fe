/*
 * Keeps a host's list of its controls and implements the behaviour every control shares:
 * properties that load their host when touched, position and size, focus, z-order, simulated user
 * input (clicks, mouse, keys, dropped files), drag and drop, late-bound methods and saving,
 * loading and restoring properties. Each Control registers itself with its host when built and
 * unregisters when destroyed, so m_controls holds raw pointers, while the controls added at run
 * time are owned by m_runTimeControls. One drag at a time is kept in file-wide state shared by all
 * controls. CaptureControls records design values that RestoreControls puts back after dropping
 * run-time controls and array elements.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Keys.h"

#include <algorithm>

#include "platform/ui/ControlArray.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Form.h"
#include "platform/ui/UserControl.h"
#include "platform/ui/WindowServices.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Text.h"

namespace ui {

namespace {
// The one drag in progress: the control that began it, the control last moved over, and the last
// point in that control's coordinates. A null source means no drag is under way.
struct DragState {
    Control* source{nullptr};
    Control* over{nullptr};
    double x{0}, y{0};
};
DragState g_drag;

void EndDrag() {
    g_drag = DragState{};
}
} // namespace

// ---- Host ----

Control* Host::FindControl(std::string_view name, std::optional<int> index) const {
    // Names match case aside. Without an index the first control of that name is returned, array
    // element or not; with an index only an array element with that index matches.
    for (Control* control : m_controls) {
        if (!vb::EqualsNoCase(control->Name(), name))
            continue;
        if (!index || (control->IsArrayElement() && control->m_index == *index))
            return control;
    }
    return nullptr;
}

namespace {
// The bag key of a control: its name, or for an array element its name and index, as "txtName(2)",
// so elements of one array keep separate bags.
std::string BagKey(const Control& control) {
    if (!control.IsArrayElement())
        return control.Name();
    return control.Name() + "(" + std::to_string(control.Index()) + ")";
}
} // namespace

std::map<std::string, PropertyBag, vb::NoCaseLess> Host::SaveControls() const {
    std::map<std::string, PropertyBag, vb::NoCaseLess> bags;
    // operator[] adds an entry for each control, even one whose SaveProperties writes nothing.
    for (const Control* control : m_controls)
        control->SaveProperties(bags[BagKey(*control)]);
    return bags;
}

void Host::LoadControls(const std::map<std::string, PropertyBag, vb::NoCaseLess>& bags) {
    // Loops over a copy, since setters run by LoadProperties may add or remove controls. A control
    // with no bag keeps its values.
    for (Control* control : std::vector<Control*>(m_controls))
        if (const auto found = bags.find(BagKey(*control)); found != bags.end())
            control->LoadProperties(found->second);
}

Host::~Host() {
    // Controls that outlive their host (added at run time, or members destroyed later) forget it.
    for (Control* control : m_controls)
        control->m_host = nullptr;
    m_controls.clear();
    // Host pointers were cleared first, so the run-time controls destroyed here skip ForgetControl
    // and Unregister on this host.
    m_runTimeControls.clear();
}

// Controls.Add: raises 727 when any control, array element or not, already has the name. The new
// control is no array element, comes last in tab order, takes the host's font and the given
// container, starts hidden, and is owned by the host; a UserControl gets InitNew only once
// registered.
Control& Host::AddControl(const std::string& progId, const std::string& name, Control* container) {
    EnsureLoaded();
    if (FindControl(name))
        vb::Raise(727, "Controls.Add", "There is already a control with the name '" + name + "'");
    std::shared_ptr<Control> control = CreateControl(progId);
    control->m_host = this;
    control->m_name = name;
    control->m_index = -1;
    control->m_tabIndex = static_cast<int>(m_controls.size());
    control->m_font = HostFont();
    control->m_container = container;
    control->m_visible = false;
    Register(control.get());
    m_runTimeControls.push_back(control);
    if (auto* user = dynamic_cast<UserControl*>(control.get()))
        user->InitNew();
    return *control;
}

// Controls.Remove: raises 730 when no control has the name, and 365 when it was not added at run
// time. Erasing drops the host's ownership; the control's destructor takes it off m_controls.
void Host::RemoveControl(const std::string& name) {
    EnsureLoaded();
    Control* control = FindControl(name);
    if (!control)
        vb::Raise(730, "Controls.Remove", "Control '" + name + "' not found");
    const auto found = std::find_if(m_runTimeControls.begin(), m_runTimeControls.end(),
                                    [&](const auto& added) { return added.get() == control; });
    if (found == m_runTimeControls.end())
        vb::Raise(365, "Controls.Remove");
    m_runTimeControls.erase(found);
}

void Host::RemoveRunTimeControls() {
    // The member is emptied before the controls are released, so code their destructors reach
    // finds no run-time controls left.
    auto controls = std::move(m_runTimeControls);
    m_runTimeControls.clear();
    controls.clear();
}

void Host::Unregister(Control* control) {
    // Controls that sat in the removed one lose their container, so OriginOnForm and Contains
    // never follow the old pointer.
    std::erase(m_controls, control);
    for (Control* other : m_controls)
        if (other->m_container == control)
            other->m_container = nullptr;
}

void Host::CaptureControls() {
    for (Control* control : m_controls)
        control->CaptureDesign();
}

void Host::NotifyLoaded() {
    // A copy, as FormLoaded handlers may add or remove controls.
    for (Control* control : std::vector<Control*>(m_controls))
        control->FormLoaded();
}

void Host::NotifyUnloaded() {
    for (Control* control : std::vector<Control*>(m_controls))
        control->FormUnloaded();
}

void Host::RestoreControls() {
    // Order matters: run-time controls and run-time array elements go first, so only design-time
    // controls take back their captured values.
    RemoveRunTimeControls();
    for (ControlArrayBase* array : m_arrays)
        array->UnloadRunTimeElements();
    for (Control* control : m_controls)
        control->RestoreDesign();
}

// ---- Control ----

Control::Control(Host* host, std::string name, std::string typeName, int index)
    : m_host(host), m_name(std::move(name)), m_typeName(std::move(typeName)), m_index(index),
      m_hwnd(detail::NewWindowHandle()) {
    // The handle is registered so ControlOfHandle can find this control; a control built without a
    // host is in no host's list.
    detail::RegisterWindow(m_hwnd, this);
    if (!m_host)
        return;
    // The count before registering, so the new control comes last in tab order.
    m_tabIndex = static_cast<int>(m_host->Controls().size());
    m_font = m_host->HostFont();
    m_host->Register(this);
}

// Unhooks the control from every place that holds it by raw pointer: the window registry, mouse
// capture, the drag state, its form and its host.
Control::~Control() {
    if (m_hwnd)
        detail::UnregisterWindow(m_hwnd);
    if (CaptureControl() == this)
        SetCaptureControl(nullptr);
    if (g_drag.source == this || g_drag.over == this)
        g_drag = {};
    if (!m_host)
        return;
    if (Form* form = m_host->ParentForm())
        form->ForgetControl(this);
    m_host->Unregister(this);
}

// Any property access first makes sure the host is loaded; a control without a host does nothing
// here.
void Control::Touch() const {
    if (m_host)
        m_host->EnsureLoaded();
}

bool Control::Live() const {
    // Events are raised only when there is no host or the host's events are live.
    return !m_host || m_host->EventsLive();
}

void Control::NotSupported() const {
    vb::Raise(vb::err::ObjectDoesntSupport, m_name);
}

int Control::Index() const {
    Touch();
    // A control that is no array element has index -1, so reading Index raises NotAControlArray.
    if (m_index < 0)
        vb::Raise(vb::err::NotAControlArray, m_name);
    return m_index;
}

void Control::SetContainer(Control* container) {
    Touch();
    m_container = container;
}

long Control::hWnd() const {
    Touch();
    // A windowless control (handle 0, see SetWindowless) raises on hWnd.
    if (!m_hwnd)
        NotSupported();
    return m_hwnd;
}

void Control::SetWindowless() {
    if (!m_hwnd)
        return;
    detail::UnregisterWindow(m_hwnd);
    m_hwnd = 0;
}

long Control::DefaultParentWindow() const {
    // The window a child would sit in: the container's when it has a window, else the host's, else
    // 0.
    if (m_container && m_container->m_hwnd)
        return m_container->m_hwnd;
    return m_host ? m_host->WindowHandle() : 0;
}

bool Control::Contains(const Control* other) const {
    // Walks up from other through window parents, containers and hosts that are controls.
    for (int depth = 0; other && depth < 1000; ++depth) {
        if (other == this)
            return true;
        if (other->m_parentWindow) {
            if (Control* parent = detail::ControlOfHandle(other->m_parentWindow)) {
                other = parent;
                continue;
            }
            return false;
        }
        if (other->m_container) {
            other = other->m_container;
            continue;
        }
        other = dynamic_cast<const Control*>(other->m_host);
    }
    return false;
}

// Own Left and Top (0 for a control without position) plus the origin of what holds it. Example: a
// control at Left 120 in a container at Left 600 on the form gets 720.
std::pair<double, double> Control::OriginOnForm() const {
    const double left = m_hasPosition ? m_left : 0;
    const double top = m_hasPosition ? m_top : 0;
    std::pair<double, double> parent{0.0, 0.0};
    if (m_parentWindow && detail::FormOfHandle(m_parentWindow))
        parent = {0.0, 0.0};
    else if (Control* window = m_parentWindow ? detail::ControlOfHandle(m_parentWindow) : nullptr)
        parent = window->OriginOnForm();
    else if (m_container)
        parent = m_container->OriginOnForm();
    else if (m_host)
        parent = m_host->HostOriginOnForm();
    return {parent.first + left, parent.second + top};
}

const std::string& Control::Tag() const {
    Touch();
    return m_tag;
}
void Control::SetTag(std::string tag) {
    Touch();
    m_tag = std::move(tag);
}
bool Control::Visible() const {
    Touch();
    return m_visible;
}
void Control::SetVisible(bool visible) {
    Touch();
    m_visible = visible;
    // HasFocus holds only when the host has a parent form, which the next line relies on.
    if (!visible && HasFocus())
        m_host->ParentForm()->SetActive(nullptr);
}
bool Control::Enabled() const {
    Touch();
    return m_enabled;
}
void Control::SetEnabled(bool enabled) {
    Touch();
    m_enabled = enabled;
    if (!enabled && HasFocus())
        m_host->ParentForm()->SetActive(nullptr);
}
int Control::TabIndex() const {
    Touch();
    return m_tabIndex;
}
void Control::SetTabIndex(int index) {
    Touch();
    m_tabIndex = index;
}
bool Control::TabStop() const {
    Touch();
    return m_tabStop;
}
void Control::SetTabStop(bool tabStop) {
    Touch();
    m_tabStop = tabStop;
}
const std::string& Control::ToolTipText() const {
    Touch();
    return m_toolTipText;
}
void Control::SetToolTipText(std::string text) {
    Touch();
    m_toolTipText = std::move(text);
}
int Control::MousePointer() const {
    Touch();
    return m_mousePointer;
}
void Control::SetMousePointer(int pointer) {
    Touch();
    m_mousePointer = pointer;
}
const Picture& Control::MouseIcon() const {
    Touch();
    return m_mouseIcon;
}
void Control::SetMouseIcon(Picture icon) {
    Touch();
    m_mouseIcon = std::move(icon);
}
Font Control::GetFont() const {
    Touch();
    return m_font;
}
void Control::SetFont(Font font) {
    Touch();
    m_font = std::move(font);
}

double Control::Left() const {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    return m_left;
}
double Control::Top() const {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    return m_top;
}
double Control::Width() const {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    return m_width;
}
double Control::Height() const {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    return m_height;
}
void Control::SetLeft(double value) {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    m_left = value;
}
void Control::SetTop(double value) {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    m_top = value;
}
void Control::SetWidth(double value) {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    // A negative size raises. SizeChanged runs only on a real change, not while Move defers it,
    // and only when events are live: setting Width 100 when it is 100 raises nothing.
    if (value < 0)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    const bool changed = value != m_width;
    m_width = value;
    if (changed && !m_sizeDeferred && Live())
        SizeChanged();
}
void Control::SetHeight(double value) {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    if (value < 0)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    const bool changed = value != m_height;
    m_height = value;
    if (changed && !m_sizeDeferred && Live())
        SizeChanged();
}

void Control::Move(double left, std::optional<double> top, std::optional<double> width,
                   std::optional<double> height) {
    SetLeft(left);
    if (top)
        SetTop(*top);
    // A new width and height are one size change, as one WM_SIZE: a container's Resize runs once.
    const double oldWidth = m_width;
    const double oldHeight = m_height;
    const auto sizeChanged = [&] {
        m_sizeDeferred = false;
        if ((m_width != oldWidth || m_height != oldHeight) && Live())
            SizeChanged();
    };
    m_sizeDeferred = true;
    try {
        if (width)
            SetWidth(*width);
        if (height)
            SetHeight(*height);
    } catch (...) {
        // Even when a setter raises, deferral ends and a change already made is reported before
        // the error goes on.
        sizeChanged();
        throw;
    }
    sizeChanged();
}

// The base control supports none of these members: each raises ObjectDoesntSupport.
double Control::X1() const {
    NotSupported();
}
double Control::Y1() const {
    NotSupported();
}
double Control::X2() const {
    NotSupported();
}
double Control::Y2() const {
    NotSupported();
}
void Control::SetX1(double) {
    NotSupported();
}
void Control::SetY1(double) {
    NotSupported();
}
void Control::SetX2(double) {
    NotSupported();
}
void Control::SetY2(double) {
    NotSupported();
}
bool Control::IntegralHeight() const {
    NotSupported();
}
void Control::SetIntegralHeight(bool) {
    NotSupported();
}

bool Control::HasFocus() const {
    Form* form = m_host ? m_host->ParentForm() : nullptr;
    // Focus is the form's active control being this one.
    return form && form->m_active == this;
}

void Control::SetFocus() {
    Touch();
    Form* form = m_host ? m_host->ParentForm() : nullptr;
    // Raises 5 when there is no form, the form is hidden or disabled, or the control is hidden,
    // disabled or cannot take focus.
    if (!form || !form->Visible() || !form->Enabled() || !m_visible || !m_enabled || !CanHaveFocus())
        vb::Raise(vb::err::InvalidProcedureCall, m_name, "Invalid procedure call or argument");
    form->SetActive(this);
}

// Z-order among controls with the same container: 0 puts this one above the highest, anything else
// below the lowest; front starts at 0 and back at 0. Example: siblings at 0, 2 and -1 give 3 to
// the front, -2 to the back.
void Control::ZOrder(int position) {
    Touch();
    int front = 0;
    int back = 0;
    for (Control* other : m_host->Controls()) {
        if (other == this || other->m_container != m_container)
            continue;
        front = std::max(front, other->m_zorder);
        back = std::min(back, other->m_zorder);
    }
    m_zorder = position == 0 ? front + 1 : back - 1;
}

// A person's click: ignored when hidden or disabled; takes focus when it can, and raises Click
// only when events are live.
void Control::UserClick() {
    Touch();
    if (!m_visible || !m_enabled)
        return;
    Form* form = m_host ? m_host->ParentForm() : nullptr;
    if (form && CanHaveFocus())
        form->SetActive(this);
    if (Live())
        Click.Raise();
}

void Control::UserDoubleClick() {
    UserClick();
    // Checked again because the Click handler may have hidden or disabled the control.
    if (m_visible && m_enabled && Live())
        DblClick.Raise();
}

Control* Control::DragSource() {
    return g_drag.source;
}

int Control::DragMode() const {
    Touch();
    return m_dragMode;
}
void Control::SetDragMode(int mode) {
    Touch();
    // Only vbManual and vbAutomatic are taken.
    if (mode != vbManual && mode != vbAutomatic)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    m_dragMode = mode;
}
const Picture& Control::DragIcon() const {
    Touch();
    return m_dragIcon;
}
void Control::SetDragIcon(Picture icon) {
    Touch();
    m_dragIcon = std::move(icon);
}

// Begin makes this the source, replacing any drag. End works only for the source: the state is
// cleared and capture released before DragDrop is raised on the last control moved over, at its
// last point, so the handler sees no drag. Cancel clears without a drop. Any other action raises
// InvalidProcedureCall.
void Control::Drag(int action) {
    Touch();
    switch (action) {
    case vbBeginDrag:
        g_drag = DragState{this, nullptr, 0, 0};
        break;
    case vbEndDrag:
        if (g_drag.source == this) {
            const DragState drag = g_drag;
            EndDrag();
            SetCaptureControl(nullptr);
            if (drag.over && drag.over->Live())
                drag.over->DragDrop.Raise(*this, drag.x, drag.y);
        }
        break;
    case vbCancelDrag:
        if (g_drag.source == this)
            EndDrag();
        break;
    default:
        vb::Raise(vb::err::InvalidProcedureCall, m_name);
    }
}

int Control::OLEDropMode() const {
    Touch();
    return m_oleDropMode;
}
void Control::SetOLEDropMode(int mode) {
    Touch();
    // Only 0 and 1; files are dropped only at 1.
    if (mode < 0 || mode > 1)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    m_oleDropMode = mode;
}

void Control::UserDropFiles(const std::vector<std::string>& files, double x, double y, int button,
                            int shift) {
    Touch();
    if (!m_visible || !m_enabled || m_oleDropMode != 1 || !Live())
        return;
    DataObject data = DataObject::WithFiles(files);
    long effect = vbDropEffectCopy;
    OLEDragOver.Raise(data, effect, button, shift, x, y, vbEnter);
    // The effect is reset to copy, so a change made by the OLEDragOver handler does not carry into
    // OLEDragDrop.
    effect = vbDropEffectCopy;
    OLEDragDrop.Raise(data, effect, button, shift, x, y);
}

void Control::UserMouseDown(int button, int shift, double x, double y) {
    Touch();
    if (!m_visible || !m_enabled)
        return;
    // Focus and mouse capture come first; with automatic drag mode a left button begins a drag
    // instead of raising MouseDown.
    TakeFocus();
    SetCaptureControl(this);
    if (m_dragMode == vbAutomatic && button == vbLeftButton) {
        Drag(vbBeginDrag);
        return;
    }
    if (Live())
        MouseDown.Raise(button, shift, x, y);
}

namespace {
// The control that receives a move or release made over `over`, and the point in its coordinates.
Control& MouseTarget(Control& over, double& x, double& y) {
    Control* capture = CaptureControl();
    if (!capture || capture == &over)
        return over;
    const auto from = over.OriginOnForm();
    const auto to = capture->OriginOnForm();
    // Example: this control's origin at (100,50), the capture's at (40,20), point (5,5) becomes
    // (65,35) for the capture.
    x += from.first - to.first;
    y += from.second - to.second;
    return *capture;
}
} // namespace

void Control::UserMouseMove(int button, int shift, double x, double y) {
    Touch();
    if (g_drag.source) {
        Control* source = g_drag.source;
        // Moving onto another control raises DragOver with vbLeave on the previous one, the point
        // converted into its coordinates; no MouseMove is raised during a drag.
        if (g_drag.over && g_drag.over != this && g_drag.over->Live()) {
            const auto from = OriginOnForm();
            const auto to = g_drag.over->OriginOnForm();
            g_drag.over->DragOver.Raise(*source, x + from.first - to.first, y + from.second - to.second,
                                        vbLeave);
        }
        const int state = g_drag.over == this ? vbOver : vbEnter;
        g_drag.over = this;
        g_drag.x = x;
        g_drag.y = y;
        // The source is checked again because the vbLeave handler may have ended the drag.
        if (Live() && g_drag.source)
            DragOver.Raise(*source, x, y, state);
        return;
    }
    Control& target = MouseTarget(*this, x, y);
    // A hidden or disabled control gets nothing, but a move made over it still reaches another
    // control holding capture.
    if (&target == this && (!m_visible || !m_enabled))
        return;
    if (target.Live())
        target.MouseMove.Raise(button, shift, x, y);
}

void Control::UserMouseUp(int button, int shift, double x, double y) {
    Touch();
    if (g_drag.source) {
        // A release during a drag drops on this control, at this point, through the source's
        // Drag(vbEndDrag).
        g_drag.over = this;
        g_drag.x = x;
        g_drag.y = y;
        g_drag.source->Drag(vbEndDrag);
        return;
    }
    Control& target = MouseTarget(*this, x, y);
    // Capture is released before MouseUp, so the handler sees none.
    SetCaptureControl(nullptr);
    if (&target == this && (!m_visible || !m_enabled))
        return;
    if (target.Live())
        target.MouseUp.Raise(button, shift, x, y);
}

void Control::KeyReached(int, int) {}

namespace {

// The key that types a character: a letter's capital (with Shift for a capital), a digit, or the
// character's own code for the rest (Space, Enter, Backspace, Tab; punctuation keys are not modelled
// by their keyboard's codes).
KeyStroke KeyOfCharacter(char c) {
    // Cast so characters above 127 are not negative. Examples: 'a' gives 'A' without Shift, 'Q'
    // gives 'Q' with Shift, '5' gives '5'.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 'a' && code <= 'z')
        return {code - 'a' + 'A', 0};
    if (code >= 'A' && code <= 'Z')
        return {code, vbShiftMask};
    return {code, 0};
}

} // namespace

// Each character is a whole keystroke. With KeyPreview the form's handler runs first and may set
// the code to 0, which skips the control's event; a zeroed keyAscii also skips the typed callback
// that makes the change.
void Control::TypeKeys(const std::string& text, const std::function<void(int keyAscii)>& typed) {
    Touch();
    if (!VisibleRaw() || !EnabledRaw())
        return;
    Form* form = Parent() ? Parent()->ParentForm() : nullptr;
    const bool preview = form && form->KeyPreview();
    TakeFocus();
    for (char c : text) {
        // A person's key: KeyDown, KeyPress, the change it makes, KeyUp (each through the form first
        // when KeyPreview is on).
        const auto [code, shift] = KeyOfCharacter(c);
        int keyCode = code;
        if (preview)
            form->Form_KeyDown(keyCode, shift);
        if (keyCode != 0)
            KeyDown.Raise(keyCode, shift);
        // KeyPress gets the character itself ('a' is 97) while KeyDown and KeyUp get the key ('A',
        // 65).
        int keyAscii = static_cast<unsigned char>(c);
        if (preview)
            form->Form_KeyPress(keyAscii);
        if (keyAscii != 0)
            KeyPress.Raise(keyAscii);
        if (keyAscii != 0)
            typed(keyAscii);
        int released = code;
        if (preview)
            form->Form_KeyUp(released, shift);
        if (released != 0)
            KeyUp.Raise(released, shift);
    }
}

// Unlike SetFocus, raises nothing when focus cannot be taken.
void Control::TakeFocus() {
    Form* form = m_host ? m_host->ParentForm() : nullptr;
    if (form && CanHaveFocus())
        form->SetActive(this);
}

// ---- Late binding ----

vb::Variant Control::CallMethod(const std::string& name, std::vector<vb::Variant>& args) {
    // A missing or Empty argument gives nothing; any other goes through CDbl, which raises when it
    // cannot be converted.
    auto optional = [&](std::size_t i) -> std::optional<double> {
        if (i >= args.size() || args[i].IsEmpty())
            return std::nullopt;
        return vb::CDbl(args[i]);
    };
    auto most = [&](std::size_t count) {
        // More arguments than the method takes raise 450.
        if (args.size() > count)
            vb::Raise(450, m_name);
    };
    if (vb::EqualsNoCase(name, "Move")) {
        most(4);
        // Converted left to right, as VB does: the first argument that cannot be converted names the error.
        const auto left = optional(0);
        if (!left)
            vb::Raise(449, m_name);
        const auto top = optional(1);
        const auto width = optional(2);
        const auto height = optional(3);
        Move(*left, top, width, height);
    } else if (vb::EqualsNoCase(name, "ZOrder")) {
        most(1);
        // A missing position means 0, bringing the control to the front.
        ZOrder(static_cast<int>(optional(0).value_or(0)));
    } else if (vb::EqualsNoCase(name, "SetFocus")) {
        most(0);
        SetFocus();
    } else if (vb::EqualsNoCase(name, "Refresh")) {
        most(0);
        // Refresh only makes sure the host is loaded.
        Touch();
    } else {
        NotSupported();
    }
    return {};
}

// ---- Properties ----

void Control::Describe(PropertyList& list) const {
    // Position properties are listed only for controls that have a position, tab properties only
    // for controls that can take focus. LoadProperties and CaptureDesign follow this order.
    list.Add("Tag", &Control::Tag, &Control::SetTag, Defaults::Tag);
    list.Add("Visible", &Control::Visible, &Control::SetVisible, Defaults::Visible);
    list.Add("Enabled", &Control::Enabled, &Control::SetEnabled, Defaults::Enabled);
    if (m_hasPosition) {
        list.Add("Left", &Control::Left, &Control::SetLeft, Defaults::Left);
        list.Add("Top", &Control::Top, &Control::SetTop, Defaults::Top);
        list.Add("Width", &Control::Width, &Control::SetWidth, Defaults::Width);
        list.Add("Height", &Control::Height, &Control::SetHeight, Defaults::Height);
    }
    if (CanHaveFocus()) {
        list.Add("TabIndex", &Control::TabIndex, &Control::SetTabIndex, Defaults::TabIndex);
        list.Add("TabStop", &Control::TabStop, &Control::SetTabStop, Defaults::TabStop);
        list.Add("ToolTipText", &Control::ToolTipText, &Control::SetToolTipText, Defaults::ToolTipText);
    }
}

PropertyList Control::Properties() const {
    PropertyList list;
    Describe(list);
    return list;
}

PropertyValue Control::GetProperty(const std::string& name) const {
    const auto list = Properties();
    const PropertyInfo* info = list.Find(name);
    if (!info)
        NotSupported();
    return info->Get(*this);
}

// Raises ObjectDoesntSupport for an unknown name and PropertyIsReadOnly for one without a setter.
void Control::SetProperty(const std::string& name, const PropertyValue& value) {
    const auto list = Properties();
    const PropertyInfo* info = list.Find(name);
    if (!info)
        NotSupported();
    if (!info->Set)
        vb::Raise(vb::err::PropertyIsReadOnly, m_name);
    info->Set(*this, value);
}

void Control::SaveProperties(PropertyBag& bag) const {
    const auto list = Properties();
    for (const auto& info : list.Items())
        if (info.Persisted)
            bag.WriteValue(info.Name, info.Get(*this), info.Default);
}

void Control::LoadProperties(const PropertyBag& bag) {
    // Two passes, as RestoreDesign: a value refused because of one not yet loaded (a simple combo's
    // Height before its Style) is set again once the others are in; refused twice, its error stands.
    const auto list = Properties();
    std::vector<const PropertyInfo*> refused;
    for (const auto& info : list.Items()) {
        if (!info.Persisted || !info.Set)
            continue;
        try {
            info.Set(*this, bag.ReadValue(info.Name, info.Default));
        } catch (const vb::Error&) {
            refused.push_back(&info);
        }
    }
    for (const PropertyInfo* info : refused)
        info->Set(*this, bag.ReadValue(info->Name, info->Default));
}

// Records the current value of each persisted property that has a setter, in list order.
void Control::CaptureDesign() {
    m_design.clear();
    const auto list = Properties();
    for (const auto& info : list.Items())
        if (info.Persisted && info.Set)
            m_design.emplace_back(info.Name, info.Get(*this));
}

void Control::RestoreDesign() {
    // Two passes: a value refused because of another one not yet restored (a range's Min above the
    // current Max) is taken on the second.
    const auto list = Properties();
    std::vector<const std::pair<std::string, PropertyValue>*> refused;
    for (const auto& entry : m_design) {
        try {
            // A captured property the list no longer holds is skipped.
            if (const PropertyInfo* info = list.Find(entry.first))
                info->Set(*this, entry.second);
        } catch (const vb::Error&) {
            refused.push_back(&entry);
        }
    }
    for (const auto* entry : refused) // refused again: the control keeps its own value
        vb::ResumeNext([&] { list.Find(entry->first)->Set(*this, entry->second); });
    // Undoes any ZOrder call made since design.
    m_zorder = 0;
}

} // namespace ui
