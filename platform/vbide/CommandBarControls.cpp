/*
 * Keeps the ordered controls of one bar or popup in a vector of shared pointers and finds them by
 * 1-based position or by caption, ignoring case and accelerator marks. Add checks the type and
 * position a caller passes, while AddBuiltIn appends the environment's own controls; both go
 * through Insert. Insert gives each popup its own nested collection and points the control's owner
 * link back at this collection. Remove and Clear reset that link before dropping a control.
 * FindControl walks the controls depth first, and it reaches a popup's children through the nested
 * collection that Insert created.
 */
#include "platform/vbide/CommandBarControls.h"

#include "platform/ui/ControlNames.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"

#include <algorithm>

namespace vbide {

namespace {

// A key matches the caption as shown, whether or not it carries accelerator marks itself.
bool SameCaption(std::string_view caption, std::string_view key) {
    // Only the caption is stripped unconditionally; the key is tried both as given and stripped.
    // So key "file" matches caption "&File" (shown "File") directly, and key "&File" matches once
    // its mark is stripped.
    const std::string shown = StripAccelerators(caption);
    return vb::EqualsNoCase(shown, key) || vb::EqualsNoCase(shown, StripAccelerators(key));
}

} // namespace

std::string StripAccelerators(std::string_view caption) {
    return ui::WithoutAccessKeys(caption);
}

// The parent is held weakly, so the collection never keeps its bar or popup alive.
CommandBarControls::CommandBarControls(std::weak_ptr<vb::Object> parent) : m_parent(std::move(parent)) {
    DeclareMembers();
}

std::shared_ptr<CommandBarControl> CommandBarControls::Item(long index) const {
    // Any index outside 1..Count raises, including every index when the collection is empty.
    if (index < 1 || index > Count())
        vb::Raise(vb::err::InvalidProcedureCall);
    // Position 1 is m_items[0].
    return m_items[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<CommandBarControl> CommandBarControls::Find(std::string_view caption) const {
    // When several captions match, the earliest in order wins.
    const auto it = std::find_if(m_items.begin(), m_items.end(), [caption](const auto& item) {
        return SameCaption(item->Caption(), caption);
    });
    return it == m_items.end() ? nullptr : *it;
}

std::shared_ptr<CommandBarControl> CommandBarControls::Item(std::string_view caption) const {
    // Item raises where Find answers null.
    auto found = Find(caption);
    if (!found)
        vb::Raise(vb::err::InvalidProcedureCall);
    return found;
}

std::shared_ptr<CommandBarControl> CommandBarControls::Add(long type, long id, std::string parameter,
                                                           long before, bool temporary) {
    // Only buttons and popups can be added this way; AddBuiltIn takes any MsoControlType.
    if (type != msoControlButton && type != msoControlPopup)
        vb::Raise(vb::err::InvalidProcedureCall);
    // Both 0 and Count()+1 end up at the end. With 3 items, before = 4 gives begin() + 3, the end;
    // before = 1 puts the control first.
    if (before < 0 || before > Count() + 1)
        vb::Raise(vb::err::InvalidProcedureCall);
    auto control =
        std::make_shared<CommandBarControl>(static_cast<MsoControlType>(type), id, false, temporary);
    control->m_parameter = std::move(parameter);
    return Insert(std::move(control), before);
}

std::shared_ptr<CommandBarControl> CommandBarControls::AddBuiltIn(MsoControlType type, long id,
                                                                  std::string caption) {
    auto control = std::make_shared<CommandBarControl>(type, id, true, false);
    control->m_caption = std::move(caption);
    // Position 0 appends, so repeated calls keep the order of the calls.
    return Insert(std::move(control), 0);
}

std::shared_ptr<CommandBarControl> CommandBarControls::Insert(std::shared_ptr<CommandBarControl> control,
                                                              long before) {
    if (control->m_type == msoControlPopup)
        control->m_controls = std::make_shared<CommandBarControls>(std::weak_ptr<vb::Object>(control));
    // weak_from_this yields an empty link unless this collection is itself owned by a shared_ptr.
    control->m_owner = weak_from_this();
    // before has already been checked by Add, or is 0 from AddBuiltIn; 0 means the end.
    const auto at = before == 0 ? m_items.end() : m_items.begin() + (before - 1);
    m_items.insert(at, control);
    return control;
}

void CommandBarControls::Remove(const CommandBarControl& control) {
    // Matches by object identity, not by caption.
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const auto& item) { return item.get() == &control; });
    // A control that is not in this collection is ignored.
    if (it == m_items.end())
        return;
    (*it)->m_owner.reset();
    m_items.erase(it);
}

void CommandBarControls::Clear() {
    for (const auto& item : m_items)
        item->m_owner.reset();
    m_items.clear();
}

std::shared_ptr<CommandBarControl> CommandBarControls::FindControl(std::optional<long> type,
                                                                   std::optional<long> id,
                                                                   const std::optional<std::string>& tag,
                                                                   bool visibleOnly, bool recursive) const {
    for (const auto& item : m_items) {
        // A hidden popup is skipped together with everything inside it, because the skip happens
        // before the recursion.
        if (visibleOnly && !item->Visible())
            continue;
        const bool matches =
            (!type || *type == item->Type()) && (!id || *id == item->Id()) && (!tag || *tag == item->Tag());
        if (matches)
            return item;
        // Each item is tested before its children, so a matching popup wins over matches inside
        // it.
        if (!recursive || item->Type() != msoControlPopup)
            continue;
        if (auto inner = item->m_controls->FindControl(type, id, tag, visibleOnly, true))
            return inner;
    }
    return nullptr;
}

} // namespace vbide
