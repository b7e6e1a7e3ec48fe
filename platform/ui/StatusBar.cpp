/*
 * Keeps a status bar's panels together with its Style and SimpleText. A Panel checks its own
 * style, auto-size and widths, and works out what it shows from its style. Panels adds keyed
 * panels. StatusBar passes the user's panel clicks on as PanelClick and then Click. CaptureDesign
 * copies the panels by value so that RestoreDesign can rebuild them later.
 */
#include "platform/ui/StatusBar.h"

#include <algorithm>

#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"

namespace ui {

namespace {
[[noreturn]] void BadValue() {
    vb::Raise(vb::err::InvalidPropertyValue, "StatusBar");
}
} // namespace

// ---- Panel ----

std::string Panel::DisplayText() const {
    // sbrText and any other value fall to the default and show the stored text. The date and time
    // styles read the clock on each call, so two calls can return different text.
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

// The constructor also runs this, so a panel built with a bad style raises before it ever reaches
// the collection.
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
    // Width never drops below MinWidth: with MinWidth 1440, SetWidth(500) stores 1440.
    m_width = std::max(value, m_minWidth);
}

void Panel::SetMinWidth(double value) {
    if (value < 0)
        BadValue();
    m_minWidth = value;
    // Raising MinWidth drags Width up with it (Width 1440, SetMinWidth(2000) gives Width 2000).
    // Lowering MinWidth leaves Width as it was.
    m_width = std::max(m_width, m_minWidth);
}

// ---- Panels ----

Panel& Panels::Add(std::optional<int> index, std::string key, std::string text, int style) {
    // The key and the position are checked before the panel is built, and a bad style raises while
    // the panel is constructed, so none of these failures inserts anything.
    RequireUnusedKey(key);
    const std::size_t at = PlaceOf(index);
    return Insert(at, std::make_unique<Panel>(std::move(key), std::move(text), style));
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
    // The click is dropped while the bar is hidden or disabled, in simple style, on a hidden
    // panel, or when the control is not live.
    if (!VisibleRaw() || !EnabledRaw() || m_style != sbrNormal || !panel.Visible() || !Live())
        return;
    PanelClick.Raise(panel);
    Click.Raise();
}

void StatusBar::CaptureDesign() {
    // The snapshot is cleared first, so repeated captures replace it rather than add to it.
    m_design.clear();
    for (const auto& panel : m_panels.Elements())
        m_design.push_back(*panel);
    Control::CaptureDesign();
}

void StatusBar::RestoreDesign() {
    m_panels.Clear();
    // The copies go straight into the element list rather than through Add, so no key check runs,
    // and Renumber then runs over them.
    for (const auto& panel : m_design)
        m_panels.Elements().push_back(std::make_unique<Panel>(panel));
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
