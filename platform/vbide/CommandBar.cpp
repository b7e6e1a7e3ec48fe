/*
 * Implements the parts of a command bar that need its owning CommandBars collection: renaming,
 * moving, its index in the collection, and deleting. The bar holds its owner only weakly. Once the
 * collection drops the bar or goes away, Index reports 0, IsAttached is false and renaming no
 * longer checks for clashes. The bar's controls collection is created on first request and holds
 * the bar weakly in turn. FindControl searches through that collection.
 */
#include "platform/vbide/CommandBar.h"

#include "platform/vb/Error.h"
#include "platform/vbide/CommandBars.h"

#include <algorithm>

namespace vbide {

CommandBar::CommandBar(std::string name, MsoBarType type, bool builtIn, bool temporary)
    : m_name(std::move(name)), m_type(type), m_builtIn(builtIn), m_temporary(temporary) {
    DeclareMembers();
}

std::shared_ptr<CommandBarControls> CommandBar::Controls() {
    // Made here rather than in the constructor, since shared_from_this needs the bar to be owned
    // by a shared_ptr already.
    if (!m_controls)
        m_controls = std::make_shared<CommandBarControls>(std::weak_ptr<vb::Object>(shared_from_this()));
    return m_controls;
}

void CommandBar::SetName(std::string value) {
    if (m_builtIn || value.empty())
        vb::Raise(vb::err::InvalidProcedureCall);
    if (const auto owner = m_owner.lock()) {
        // Names must be unique among the owner's bars. Finding this same bar, as when renaming to
        // its current name, is allowed.
        const auto other = owner->Find(value);
        if (other && other.get() != this)
            vb::Raise(vb::err::InvalidProcedureCall);
    }
    m_name = std::move(value);
}

void CommandBar::SetPosition(long value) {
    // Context menus and the menu bar stay where the environment puts them.
    if (m_type == msoBarTypePopup) {
        // A popup-type bar is fixed: setting 5 changes nothing, and any other value raises error
        // 5.
        if (value != msoBarPopup)
            vb::Raise(vb::err::InvalidProcedureCall);
        return;
    }
    // Toolbars take 0 (left) to 4 (floating). Popup 5 and menu bar 6 fall outside this range.
    if (value < msoBarLeft || value > msoBarFloating)
        vb::Raise(vb::err::InvalidProcedureCall);
    m_position = value;
}

long CommandBar::Index() const {
    const auto owner = m_owner.lock();
    if (!owner)
        return 0;
    const auto it = std::find_if(owner->m_bars.begin(), owner->m_bars.end(),
                                 [this](const auto& bar) { return bar.get() == this; });
    // The iterator distance plus one gives a 1-based index, so the third bar gives 3. A bar
    // missing from the list gives 0.
    return it == owner->m_bars.end() ? 0 : static_cast<long>(it - owner->m_bars.begin()) + 1;
}

bool CommandBar::IsAttached() const {
    return Index() != 0;
}

void CommandBar::Delete() {
    if (m_builtIn)
        vb::Raise(vb::err::InvalidProcedureCall);
    // Removal goes through the owner, which keeps its list in step. A bar already detached is left
    // as it is, with no error.
    if (const auto owner = m_owner.lock())
        owner->Remove(*this);
}

std::shared_ptr<CommandBarControl> CommandBar::FindControl(std::optional<long> type, std::optional<long> id,
                                                           const std::optional<std::string>& tag,
                                                           bool visibleOnly, bool recursive) {
    return Controls()->FindControl(type, id, tag, visibleOnly, recursive);
}

} // namespace vbide
