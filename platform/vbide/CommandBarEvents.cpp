/*
 * Creates click sources for a control and forwards its clicks to a source's handler. For registers
 * each new source in the control's m_sources, and RaiseClick does nothing until OnClick has set a
 * handler.
 */
#include "platform/vbide/CommandBarEvents.h"

#include "platform/vb/Error.h"

namespace vbide {

std::shared_ptr<CommandBarEvents> CommandBarEvents::For(const std::shared_ptr<CommandBarControl>& control) {
    if (!control)
        vb::Raise(vb::err::ObjectVariableNotSet);
    auto source = std::make_shared<CommandBarEvents>(control);
    control->m_sources.push_back(source);
    return source;
}

void CommandBarEvents::RaiseClick(const std::shared_ptr<CommandBarControl>& control, bool& handled,
                                  bool& cancelDefault) {
    if (m_click)
        m_click(control, handled, cancelDefault);
}

} // namespace vbide
