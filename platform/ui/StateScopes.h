#pragma once
// Scopes that change a piece of window state for the length of a block and put back what they found,
// however the block ends (return, error, exception):
//
//   MousePointerScope  a form's MousePointer (the hourglass of a long command);
//   EnabledScope       a control's or menu entry's Enabled.
//
// What is put back is the value found when the scope began, so scopes nest: an inner hourglass ends
// with the outer one still showing. A scope can end early with std::optional::reset. Putting a value
// back never throws: a VB error then (the form was unloaded and cannot load again, say) is ignored,
// as the window it belonged to is gone.
#include <utility>

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"

namespace ui {

class MousePointerScope {
public:
    MousePointerScope(Form& form, int pointer) : m_form(form), m_previous(form.MousePointer()) {
        m_form.SetMousePointer(pointer);
    }
    ~MousePointerScope() {
        vb::ResumeNext([&] { m_form.SetMousePointer(m_previous); });
    }
    MousePointerScope(const MousePointerScope&) = delete;
    MousePointerScope& operator=(const MousePointerScope&) = delete;

private:
    Form& m_form;
    int m_previous;
};

class EnabledScope {
public:
    EnabledScope(Control& control, bool enabled) : m_control(&control), m_previous(control.Enabled()) {
        m_control->SetEnabled(enabled);
    }
    ~EnabledScope() {
        if (!m_control)
            return;
        vb::ResumeNext([&] { m_control->SetEnabled(m_previous); });
    }
    // Movable, so that a set of entries can be kept in a vector; the moved-from scope puts back nothing.
    EnabledScope(EnabledScope&& other) noexcept
        : m_control(std::exchange(other.m_control, nullptr)), m_previous(other.m_previous) {}
    EnabledScope& operator=(EnabledScope&&) = delete;
    EnabledScope(const EnabledScope&) = delete;
    EnabledScope& operator=(const EnabledScope&) = delete;

private:
    Control* m_control;
    bool m_previous;
};

} // namespace ui
