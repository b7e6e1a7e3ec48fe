#include "platform/ui/StatusBar.h"

#include <algorithm>

#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"

namespace ui {

namespace {
[[noreturn]] void OutOfBounds() {
    vb::Raise(35600, "StatusBar", "Index out of bounds");
}
[[noreturn]] void NotFound() {
    vb::Raise(35601, "StatusBar", "Element not found");
}
[[noreturn]] void NotUnique() {
    vb::Raise(35602, "StatusBar", "Key is not unique in collection");
}
[[noreturn]] void BadValue() {
    vb::Raise(vb::err::InvalidPropertyValue, "StatusBar");
}
} // namespace

// ---- Panel ----

std::string Panel::DisplayText() const {
    switch (m_style) {
    case sbrCaps:
        return "CAPS";
    case sbrNum:
        return "NUM";
    case sbrIns:
        return "INS";
    case sbrScrl:
        return "SCRL";
    case sbrKana:
        return "KANA";
    case sbrDate:
        return vb::Format(vb::Variant(vb::Now()), "Short Date");
    case sbrTime:
        return vb::Format(vb::Variant(vb::Now()), "Short Time");
    default:
        return m_text;
    }
}

void Panel::SetStyle(int style) {
    if (style < sbrText || style > sbrKana)
        BadValue();
    m_style = style;
}

void Panel::SetAutoSize(int value) {
    if (value < sbrNoAutoSize || value > sbrContents)
        BadValue();
    m_autoSize = value;
}

void Panel::SetWidth(double value) {
    if (value < 0)
        BadValue();
    m_width = std::max(value, m_minWidth);
}

void Panel::SetMinWidth(double value) {
    if (value < 0)
        BadValue();
    m_minWidth = value;
    m_width = std::max(m_width, m_minWidth);
}

// ---- Panels ----

Panel& Panels::Add(std::optional<int> index, std::string key, std::string text, int style) {
    if (!key.empty() &&
        std::any_of(m_panels.begin(), m_panels.end(), [&](const auto& panel) { return panel->m_key == key; }))
        NotUnique();
    std::size_t at = m_panels.size();
    if (index) {
        if (*index < 1 || *index > Count() + 1)
            OutOfBounds();
        at = static_cast<std::size_t>(*index - 1);
    }
    auto& panel = *m_panels.insert(m_panels.begin() + static_cast<long>(at),
                                   std::make_unique<Panel>(std::move(key), std::move(text), style));
    Renumber();
    return *panel;
}

Panel& Panels::Item(int index) {
    if (index < 1 || index > Count())
        OutOfBounds();
    return *m_panels[static_cast<std::size_t>(index - 1)];
}

Panel& Panels::Item(const std::string& key) {
    for (auto& panel : m_panels)
        if (!key.empty() && panel->m_key == key)
            return *panel;
    NotFound();
}

void Panels::Remove(int index) {
    Item(index);
    m_panels.erase(m_panels.begin() + (index - 1));
    Renumber();
}

void Panels::Remove(const std::string& key) {
    Remove(Item(key).Index());
}

void Panels::Renumber() {
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        m_panels[i]->m_index = static_cast<int>(i + 1);
}

// ---- StatusBar ----

StatusBar::StatusBar(Host* host, std::string name, int index)
    : Control(host, std::move(name), "StatusBar", index) {
    Control::SetHeight(Defaults::Height);
}

int StatusBar::Style() const {
    Touch();
    return m_style;
}
void StatusBar::SetStyle(int value) {
    Touch();
    if (value != sbrNormal && value != sbrSimple)
        BadValue();
    m_style = value;
}
const std::string& StatusBar::SimpleText() const {
    Touch();
    return m_simpleText;
}
void StatusBar::SetSimpleText(std::string text) {
    Touch();
    m_simpleText = std::move(text);
}

void StatusBar::UserClickPanel(Panel& panel) {
    Touch();
    if (!VisibleRaw() || !EnabledRaw() || m_style != sbrNormal || !panel.Visible() || !Live())
        return;
    PanelClick.Raise(panel);
    Click.Raise();
}

void StatusBar::CaptureDesign() {
    m_design.clear();
    for (const auto& panel : m_panels.m_panels)
        m_design.push_back(*panel);
    Control::CaptureDesign();
}

void StatusBar::RestoreDesign() {
    m_panels.Clear();
    for (const auto& panel : m_design)
        m_panels.m_panels.push_back(std::make_unique<Panel>(panel));
    m_panels.Renumber();
    Control::RestoreDesign();
}

void StatusBar::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.SetDefault("Height", ToPropertyValue(Defaults::Height));
    list.Add("Font", &StatusBar::GetFont, &StatusBar::SetFont, Font{});
    list.Add("Style", &StatusBar::Style, &StatusBar::SetStyle, Defaults::Style);
    list.Add("SimpleText", &StatusBar::SimpleText, &StatusBar::SetSimpleText, Defaults::SimpleText);
}

} // namespace ui
