#pragma once
// ui::TabStrip: the common controls' tab strip, keyed tabs with captions; the pages are the program's own
// controls, which its Click handler shows and hides.
//
// Rules kept from the common controls:
//   - Tabs is a keyed collection (KeyedCollection.h: counting from 1, keys, errors 35600 .. 35602). A tab
//     strip made here has no tabs: its design adds them (VB's designer starts with one).
//   - While there are tabs one is selected: the first tab added is selected, and removing the selected
//     tab selects the first one left; these raise nothing.
//   - Selecting another tab, by the user or from code (SelectedItem, Tab.Selected), raises BeforeClick,
//     whose Cancel <> 0 keeps the tab that was selected, and then Click. Selecting the selected tab
//     again raises nothing from code; the user's click on it raises Click only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/KeyedCollection.h"

namespace ui {

class TabStrip;

class Tab : public Numbered {
public:
    Tab(TabStrip* owner, std::string key, std::string caption)
        : m_owner(owner), m_key(std::move(key)), m_caption(std::move(caption)) {}
    const std::string& Key() const noexcept { return m_key; }
    const std::string& Caption() const noexcept { return m_caption; }
    void SetCaption(std::string caption) { m_caption = std::move(caption); }
    const std::string& Tag() const noexcept { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& ToolTipText() const noexcept { return m_toolTipText; }
    void SetToolTipText(std::string text) { m_toolTipText = std::move(text); }
    const std::string& Image() const noexcept { return m_image; }
    void SetImage(std::string key) { m_image = std::move(key); }
    bool Selected() const;
    void SetSelected(bool value);

private:
    friend class Tabs;
    friend class TabStrip;
    TabStrip* m_owner;
    std::string m_key, m_caption, m_tag, m_toolTipText, m_image;
};

class Tabs : public KeyedCollection<Tab> {
public:
    explicit Tabs(TabStrip* owner) : KeyedCollection("TabStrip"), m_owner(owner) {}
    Tab& Add(std::optional<int> index = {}, std::string key = {}, std::string caption = {},
             std::string image = {});

private:
    friend class TabStrip;
    void BeforeRemove(Tab& tab) override;
    void BeforeClear() override;
    TabStrip* m_owner;
};

class TabStrip : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr bool MultiRow = false;
        static constexpr int Style = 0;
    };

    TabStrip(Host* host, std::string name, int index = -1);

    Tabs& GetTabs() {
        Touch();
        return m_tabs;
    }
    Tab* SelectedItem() const;
    void SetSelectedItem(Tab* tab);
    bool MultiRow() const;
    void SetMultiRow(bool value);
    int Style() const;
    void SetStyle(int value);

    void UserClickTab(Tab& tab);

    Event<int&> BeforeClick; // Cancel

    bool CanHaveFocus() const override { return true; }
    void CaptureDesign() override;
    void RestoreDesign() override;

protected:
    void Describe(PropertyList& list) const override;

private:
    friend class Tab;
    friend class Tabs;
    void Select(Tab& tab);

    Tabs m_tabs{this};
    Tab* m_selected{nullptr};
    bool m_multiRow{Defaults::MultiRow};
    int m_style{Defaults::Style};
    std::vector<std::pair<std::string, std::string>> m_design;
};

} // namespace ui
