/*
 * Keeps a process-wide map from window handle to the form or control that registered it, plus two
 * globals: the locked handle and the capturing control. Forms and controls register and unregister
 * through detail, and every lookup goes through that map, so a handle that is gone answers nullptr
 * or 0. SetParent stores an override parent in the control's m_parentWindow, and GetParent falls
 * back to the control's DefaultParentWindow when there is no override or the override's handle is
 * unregistered. Unregistering the locked handle clears the lock. The capture is kept as a Control
 * pointer, so windowless controls can hold it even though GetCapture reports them as 0.
 */
#include "platform/ui/WindowServices.h"

#include <map>

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

namespace ui {

namespace {

// Exactly one pointer is set, depending on which RegisterWindow overload made the entry.
struct Window {
    Form* form{nullptr};
    Control* control{nullptr};
};

// Never destroyed: forms and controls that live until the process ends (a default form, an object
// of the program's own statics) unregister from it while the process ends, whatever order the
// statics go in.
std::map<long, Window>& Windows() {
    static auto& windows = *new std::map<long, Window>;
    return windows;
}

// 0 means no window is locked; at most one handle is held at a time.
long g_locked = 0;
// May point to a windowless control; GetCapture then answers 0 while CaptureControl still answers
// it.
Control* g_capture = nullptr;

} // namespace

namespace detail {

// Handles go up in steps of 4 from 0x10000, so the first is 0x10004 and the next 0x10008; small
// numbers such as 4 are never handed out.
long NewWindowHandle() {
    static long next = 0x10000;
    return next += 4;
}

void RegisterWindow(long hWnd, Form* form) {
    // Registering a handle again replaces its entry instead of adding a second one.
    Windows()[hWnd] = Window{form, nullptr};
}
void RegisterWindow(long hWnd, Control* control) {
    Windows()[hWnd] = Window{nullptr, control};
}

void UnregisterWindow(long hWnd) {
    Windows().erase(hWnd);
    if (g_locked == hWnd)
        g_locked = 0;
}

// A handle that belongs to a control also answers nullptr here, because its entry's form pointer
// is null.
Form* FormOfHandle(long hWnd) {
    const auto found = Windows().find(hWnd);
    return found == Windows().end() ? nullptr : found->second.form;
}

// The map is ordered by handle, so forms come out in the order their handles were made.
std::vector<Form*> LiveForms() {
    std::vector<Form*> forms;
    for (const auto& [hWnd, window] : Windows())
        if (window.form)
            forms.push_back(window.form);
    return forms;
}

Control* ControlOfHandle(long hWnd) {
    const auto found = Windows().find(hWnd);
    return found == Windows().end() ? nullptr : found->second.control;
}

} // namespace detail

long SetParent(long hWndChild, long hWndNewParent) {
    Control* child = detail::ControlOfHandle(hWndChild);
    // A form's handle finds no control here, so a form as the child is refused, and so is 0 as the
    // new parent.
    if (!child || hWndNewParent == 0)
        return 0;
    Control* parentControl = detail::ControlOfHandle(hWndNewParent);
    if (!parentControl && !detail::FormOfHandle(hWndNewParent))
        return 0;
    // Refuses a new parent that the child contains, which stops a window from becoming its own
    // ancestor.
    if (parentControl && child->Contains(parentControl))
        return 0;
    // The previous parent is read before the change so that the answer is the old parent, whether
    // it was an override or the default.
    const long previous = GetParent(hWndChild);
    // Moving back to the default parent stores 0 instead of that handle, so GetParent again
    // follows DefaultParentWindow: moving txtName back into picFrame clears the override.
    child->m_parentWindow = hWndNewParent == child->DefaultParentWindow() ? 0 : hWndNewParent;
    return previous;
}

long GetParent(long hWnd) {
    if (Control* control = detail::ControlOfHandle(hWnd)) {
        // An override whose window has been unregistered is ignored, and the control reports its
        // default parent instead.
        if (control->m_parentWindow && Windows().count(control->m_parentWindow))
            return control->m_parentWindow;
        return control->DefaultParentWindow();
    }
    return 0;
}

bool LockWindowUpdate(long hWnd) {
    // 0 always unlocks and answers true, even when nothing was locked.
    if (hWnd == 0) {
        g_locked = 0;
        return true;
    }
    // Any existing lock refuses a new one, the same handle included, and so does an unregistered
    // handle; nothing changes on refusal.
    if (g_locked != 0 || !Windows().count(hWnd))
        return false;
    g_locked = hWnd;
    return true;
}

long LockedWindow() {
    return g_locked;
}

long SetCapture(long hWnd) {
    const long previous = GetCapture();
    // An unknown handle leaves the capture as it was, but the previous capture is still answered.
    if (Control* control = detail::ControlOfHandle(hWnd))
        g_capture = control;
    return previous;
}

bool ReleaseCapture() {
    g_capture = nullptr;
    return true;
}

long GetCapture() {
    return g_capture && g_capture->IsWindowed() ? g_capture->hWnd() : 0;
}

Control* CaptureControl() {
    return g_capture;
}

// Sets the capture directly, with no registry check, so windowless controls and nullptr are both
// allowed.
void SetCaptureControl(Control* control) {
    g_capture = control;
}

} // namespace ui
