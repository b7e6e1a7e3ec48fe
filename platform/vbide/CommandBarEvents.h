#pragma once
// vbide::CommandBarEvents: the event source that reports clicks on one command-bar control.
//
// The environment hands out a source per request (VBE.Events.CommandBarEvents(control)); the
// control delivers its Click to every source that is still alive. A sink keeps receiving clicks
// exactly as long as it holds its source: releasing it (or replacing it with another one) ends
// the delivery, as with a WithEvents variable in VB.
//
// Example:
//
//     m_insert = vbide::CommandBarEvents::For(button);
//     m_insert->OnClick([this](auto& control, bool& handled, bool& cancelDefault) { ... });
#include "platform/vbide/CommandBarControl.h"

#include <functional>
#include <memory>

namespace vbide {

class CommandBarEvents : public vb::Object {
public:
    using ClickHandler = std::function<void(const std::shared_ptr<CommandBarControl>& control, bool& handled,
                                            bool& cancelDefault)>;

    // A new source for the control's clicks.
    static std::shared_ptr<CommandBarEvents> For(const std::shared_ptr<CommandBarControl>& control);

    explicit CommandBarEvents(std::weak_ptr<CommandBarControl> control) : m_control(std::move(control)) {}

    // The sink's Click handler; one per source, a later call replaces it.
    void OnClick(ClickHandler handler) { m_click = std::move(handler); }
    std::shared_ptr<CommandBarControl> Control() const { return m_control.lock(); }

private:
    friend class CommandBarControl;
    void RaiseClick(const std::shared_ptr<CommandBarControl>& control, bool& handled, bool& cancelDefault);

    std::weak_ptr<CommandBarControl> m_control;
    ClickHandler m_click;
};

} // namespace vbide
