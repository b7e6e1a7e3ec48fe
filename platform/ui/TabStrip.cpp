#include "platform/ui/TabStrip.h"

#include <algorithm>

#include "platform/vb/Error.h"

namespace ui {

namespace {
[[noreturn]] void OutOfBounds() {
    vb::Raise(35600, "TabStrip", "Index out of bounds");
}
[[noreturn]] void NotFound() {
    vb::Raise(35601, "TabStrip", "Element not found");
}
[[noreturn]] void NotUnique() {
    vb::Raise(35602, "TabStrip", "Key is not unique in collection");
}
} // namespace

// ---- Tab ----

bool Tab::Selected() const {
    return m_owner->m_selected == this;
}

void Tab::SetSelected(bool value) {
    if (value)
        m_owner->Select(*this);
}

// ---- Tabs ----

Tab& Tabs::Add(std::optional<int> index, std::string key, std::string caption, std::string image) {
    if (!key.empty() &&
        std::any_of(m_tabs.begin(), m_tabs.end(), [&](const auto& tab) { return tab->m_key == key; }))
        NotUnique();
    std::size_t at = m_tabs.size();
    if (index) {
        if (*index < 1 || *index > Count() + 1)
            OutOfBounds();
        at = static_cast<std::size_t>(*index - 1);
    }
    auto& tab = *m_tabs.insert(m_tabs.begin() + static_cast<long>(at),
                               std::make_unique<Tab>(m_owner, std::move(key), std::move(caption)));
    tab->m_image = std::move(image);
    Renumber();
    if (!m_owner->m_selected)
        m_owner->m_selected = tab.get();
    return *tab;
}

Tab& Tabs::Item(int index) {
    if (index < 1 || index > Count())
        OutOfBounds();
    return *m_tabs[static_cast<std::size_t>(index - 1)];
}

Tab& Tabs::Item(const std::string& key) {
    for (auto& tab : m_tabs)
        if (!key.empty() && tab->m_key == key)
            return *tab;
    NotFound();
}

void Tabs::Remove(int index) {
    Tab& tab = Item(index);
    const bool selected = tab.Selected();
    m_tabs.erase(m_tabs.begin() + (index - 1));
    Renumber();
    if (selected)
        m_owner->m_selected = m_tabs.empty() ? nullptr : m_tabs.front().get();
}

void Tabs::Remove(const std::string& key) {
    Remove(Item(key).Index());
}

void Tabs::Clear() {
    m_tabs.clear();
    m_owner->m_selected = nullptr;
}

void Tabs::Renumber() {
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->m_index = static_cast<int>(i + 1);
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
    Select(m_tabs.Item(tab->Index()));
}

void TabStrip::Select(Tab& tab) {
    if (m_selected == &tab)
        return;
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
    TakeFocus();
    if (m_selected == &tab) {
        if (Live())
            Click.Raise();
        return;
    }
    Select(tab);
}

void TabStrip::CaptureDesign() {
    m_design.clear();
    for (const auto& tab : m_tabs.m_tabs)
        m_design.emplace_back(tab->Key(), tab->Caption());
    Control::CaptureDesign();
}

void TabStrip::RestoreDesign() {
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
