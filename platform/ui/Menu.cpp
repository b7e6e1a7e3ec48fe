/*
 * Builds menus as a tree of raw pointers. Each entry puts itself into its parent's m_entries when
 * it is constructed and takes itself out in its destructor. A parent destroyed first clears its
 * entries' back pointers, so none of them touches it later. Visibility and enablement are checked
 * up the parent chain. Menus are windowless and have no position.
 */
#include "platform/ui/Menu.h"

#include <algorithm>

#include "platform/ui/ControlNames.h"

namespace ui {

Menu::Menu(Host* host, std::string name, int index, Menu* parent)
    : Control(host, std::move(name), "Menu", index), m_parent(parent) {
    SetHasPosition(false);
    SetWindowless();
    if (!m_parent)
        return;
    // An element of a menu array goes after the elements of its array with lower indexes, before those
    // with higher ones.
    auto& siblings = m_parent->m_entries;
    // The entry goes at the end unless a same-named sibling places it. Each element of its array
    // with a lower or equal index moves the spot just past that element, and the first element
    // with a higher index stops the search. With mnuMRU(1) and mnuMRU(3) present, mnuMRU(2) goes
    // between them.
    auto at = siblings.end();
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if ((*it)->Name() != Name())
            continue;
        if ((*it)->IndexRaw() > IndexRaw()) {
            at = it;
            break;
        }
        at = std::next(it);
    }
    siblings.insert(at, this);
}

Menu::~Menu() {
    // The entry leaves its parent's list so the parent never holds a dangling pointer.
    if (m_parent)
        std::erase(m_parent->m_entries, this);
    // Entries that outlive this menu become top-level instead of pointing at a destroyed parent.
    for (Menu* entry : m_entries)
        entry->m_parent = nullptr;
}

const std::string& Menu::Caption() const {
    Touch();
    return m_caption;
}
void Menu::SetCaption(std::string caption) {
    Touch();
    m_caption = std::move(caption);
}
bool Menu::Checked() const {
    Touch();
    return m_checked;
}
void Menu::SetChecked(bool value) {
    Touch();
    m_checked = value;
}
const std::string& Menu::Shortcut() const {
    Touch();
    return m_shortcut;
}
void Menu::SetShortcut(std::string value) {
    Touch();
    m_shortcut = std::move(value);
}

// Both captions are compared with their access keys removed, so "&File" matches "File". The first
// match in menu order wins. The raw caption is read, so no Touch happens.
Menu* Menu::FindEntry(const std::string& caption) const {
    for (Menu* entry : m_entries)
        if (WithoutAccessKeys(entry->m_caption) == WithoutAccessKeys(caption))
            return entry;
    return nullptr;
}

bool Menu::IsVisibleRaw() const noexcept {
    // An entry counts as visible only while it and every parent are visible.
    for (const Menu* m = this; m; m = m->m_parent)
        if (!m->VisibleRaw())
            return false;
    return true;
}

bool Menu::IsEnabledRaw() const noexcept {
    for (const Menu* m = this; m; m = m->m_parent)
        if (!m->EnabledRaw())
            return false;
    return true;
}

void Menu::UserClick() {
    Touch();
    // A click on an entry that is disabled, or whose parent is disabled, runs no Click.
    if (IsEnabledRaw() && Live())
        Click.Raise();
}

void Menu::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Caption", &Menu::Caption, &Menu::SetCaption, Defaults::Caption);
    list.Add("Checked", &Menu::Checked, &Menu::SetChecked, Defaults::Checked);
    list.Add("Shortcut", &Menu::Shortcut, &Menu::SetShortcut, Defaults::Shortcut);
}

} // namespace ui
