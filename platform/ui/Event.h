#pragma once
// ui::Event: one event of a form or control, raised by the toolkit and handled by at most one handler.
//
// VB wires an event to the procedure named control-underscore-event; here a form connects its member
// function once, usually in its constructor:
//
//     cmdOK.Click.Handle(this, &frmInsertOptions::cmdGo_Click);
//     txtName.KeyPress.Handle(this, &frmX::txtName_KeyPress);   // void txtName_KeyPress(int& KeyAscii)
//
// Arguments that VB passes by reference (Cancel, KeyAscii) are references here. Raising an event that has
// no handler does nothing. Connecting again replaces the handler.
#include <functional>
#include <utility>

namespace ui {

template <typename... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    void Handle(Handler handler) { m_handler = std::move(handler); }

    template <typename T, typename Method> void Handle(T* object, Method method) {
        m_handler = [object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); };
    }

    bool Connected() const noexcept { return static_cast<bool>(m_handler); }

    void Raise(Args... args) const {
        if (m_handler)
            m_handler(std::forward<Args>(args)...);
    }

private:
    Handler m_handler;
};

} // namespace ui
