/*
 * Keeps a tab strip's tabs and the one selected tab, held as a single pointer on the strip.
 * Tabs::Add and the removal and clear hooks keep that pointer on a live tab or null, without
 * raising events. TabStrip::Select is the path used when the user clicks a new tab, when
 * SelectedItem is set, and when a tab's Selected is set: it raises BeforeClick, honours a cancel,
 * then raises Click. The design keeps only each tab's key and caption.
 */
#include "platform/ui/TabStrip.h"

#include <algorithm>

#include "platform/vb/Error.h"

namespace ui {

// ---- Tab ----

bool Tab::Selected() const {
    // The selection is one pointer on the owner, so at most one tab answers true.
    return m_owner->m_selected == this;
}

void Tab::SetSelected(bool value) {
    // Setting false does nothing: a tab is deselected only when another one is selected.
    if (value)
        m_owner->Select(*this);
}

// ---- Tabs ----

Tab& Tabs::Add(std::optional<int> index, std::string key, std::string caption, std::string image) {
    RequireUnusedKey(key);
    const std::size_t at = PlaceOf(index);
    Tab& tab = Insert(at, std::make_unique<Tab>(m_owner, std::move(key), std::move(caption)));
    tab.m_image = std::move(image);
    // The first tab added becomes selected by a direct assignment, not through Select, so no event
    // is raised.
    if (!m_owner->m_selected)
        m_owner->m_selected = &tab;
    return tab;
}

// Removing the selected tab selects the first one left.
void Tabs::BeforeRemove(Tab& tab) {
    if (!tab.Selected())
        return;
    const auto& tabs = Elements();
    // The new selection is the first tab that is not the one leaving. With tabs A, B and C and A
    // selected, removing A selects B. Removing the only tab leaves the selection null.
    const auto first =
        std::find_if(tabs.begin(), tabs.end(), [&](const auto& each) { return each.get() != &tab; });
    m_owner->m_selected = first == tabs.end() ? nullptr : first->get();
}

void Tabs::BeforeClear() {
    m_owner->m_selected = nullptr;
}

// ---- TabStrip ----

TabStrip::TabStrip(Host* host, std::string name, int index)
    : Control(host, std::move(name), "TabStrip", index) {}

Tab* TabStrip::SelectedItem() const {
    Touch();
    return m_selected;
}

void TabStrip::SetSelectedItem(Tab* tab) {
    Touch();
    if (!tab)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    // The tab is looked up by its index in this strip's collection, and the tab found there is the
    // one selected.
    Select(m_tabs.Item(tab->Index()));
}

void TabStrip::Select(Tab& tab) {
    if (m_selected == &tab)
        return;
    // Cancel starts at 0, and a handler keeps the current tab by setting it to a nonzero value.
    // When the control is not live, no event is raised and the selection changes without one.
    int cancel = 0;
    if (Live())
        BeforeClick.Raise(cancel);
    if (cancel != 0)
        return;
    m_selected = &tab;
    if (Live())
        Click.Raise();
}

bool TabStrip::MultiRow() const {
    Touch();
    return m_multiRow;
}
void TabStrip::SetMultiRow(bool value) {
    Touch();
    m_multiRow = value;
}
int TabStrip::Style() const {
    Touch();
    return m_style;
}
void TabStrip::SetStyle(int value) {
    Touch();
    if (value < 0 || value > 2)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_style = value;
}

void TabStrip::UserClickTab(Tab& tab) {
    Touch();
    if (!VisibleRaw() || !EnabledRaw())
        return;
    // Focus is taken even when the click is on the tab that is already selected.
    TakeFocus();
    // A click on the selected tab raises Click only, with no BeforeClick.
    if (m_selected == &tab) {
        if (Live())
            Click.Raise();
        return;
    }
    Select(tab);
}

void TabStrip::CaptureDesign() {
    m_design.clear();
    for (const auto& tab : m_tabs.Elements())
        m_design.emplace_back(tab->Key(), tab->Caption());
    Control::CaptureDesign();
}

void TabStrip::RestoreDesign() {
    // Clear nulls the selection through BeforeClear, and re-adding through Add makes the first tab
    // selected again.
    m_tabs.Clear();
    for (const auto& [key, caption] : m_design)
        m_tabs.Add({}, key, caption);
    Control::RestoreDesign();
}

void TabStrip::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &TabStrip::GetFont, &TabStrip::SetFont, Font{});
    list.Add("MultiRow", &TabStrip::MultiRow, &TabStrip::SetMultiRow, Defaults::MultiRow);
    list.Add("Style", &TabStrip::Style, &TabStrip::SetStyle, Defaults::Style);
}

} // namespace ui
