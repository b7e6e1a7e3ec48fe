#pragma once
// ui::StatusBar: the common controls' status bar, with keyed panels or one line of simple text.
//
// Rules kept from the common controls:
//   - Panels is a keyed collection (KeyedCollection.h: counting from 1, keys, errors 35600 .. 35602). A
//     status bar made here has no panels: its design adds them (VB's designer starts with one).
//   - Style sbrNormal shows the panels; sbrSimple shows SimpleText instead, the panels keeping their
//     texts. A panel of style sbrDate or sbrTime shows the date or time itself (DisplayText, in VB's
//     "Short Date" and "Short Time" formats), sbrCaps, sbrNum, sbrIns and sbrScrl the key's name.
//   - Width and MinWidth are in twips (default 1440); AutoSize (sbrNoAutoSize, sbrSpring, sbrContents)
//     is kept as a setting: nothing is laid out.
//   - The user's click on a panel raises PanelClick, then Click.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/KeyedCollection.h"

namespace ui {

// Panel styles
inline constexpr int sbrText = 0;
inline constexpr int sbrCaps = 1;
inline constexpr int sbrNum = 2;
inline constexpr int sbrIns = 3;
inline constexpr int sbrScrl = 4;
inline constexpr int sbrTime = 5;
inline constexpr int sbrDate = 6;
inline constexpr int sbrKana = 7;
// AutoSize
inline constexpr int sbrNoAutoSize = 0;
inline constexpr int sbrSpring = 1;
inline constexpr int sbrContents = 2;
// StatusBar Style
inline constexpr int sbrNormal = 0;
inline constexpr int sbrSimple = 1;

class Panel : public Numbered {
public:
    Panel(std::string key, std::string text, int style) : m_key(std::move(key)), m_text(std::move(text)) {
        SetStyle(style);
    }
    const std::string& Key() const noexcept { return m_key; }
    const std::string& Text() const noexcept { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    // What the panel shows: its text, or the date, time or key name its style shows.
    std::string DisplayText() const;
    int Style() const noexcept { return m_style; }
    void SetStyle(int style); // 0 .. 7, error 380 otherwise
    int AutoSize() const noexcept { return m_autoSize; }
    void SetAutoSize(int value); // 0 .. 2, error 380 otherwise
    double Width() const noexcept { return m_width; }
    void SetWidth(double value);
    double MinWidth() const noexcept { return m_minWidth; }
    void SetMinWidth(double value);
    int Alignment() const noexcept { return m_alignment; }
    void SetAlignment(int value) { m_alignment = value; }
    int Bevel() const noexcept { return m_bevel; }
    void SetBevel(int value) { m_bevel = value; }
    bool Visible() const noexcept { return m_visible; }
    void SetVisible(bool value) { m_visible = value; }
    const std::string& Tag() const noexcept { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& ToolTipText() const noexcept { return m_toolTipText; }
    void SetToolTipText(std::string text) { m_toolTipText = std::move(text); }

private:
    std::string m_key, m_text, m_tag, m_toolTipText;
    int m_style{sbrText};
    int m_autoSize{sbrNoAutoSize};
    double m_width{1440}, m_minWidth{1440};
    int m_alignment{0};
    int m_bevel{1};
    bool m_visible{true};
};

class Panels : public KeyedCollection<Panel> {
public:
    Panels() : KeyedCollection("StatusBar") {}
    Panel& Add(std::optional<int> index = {}, std::string key = {}, std::string text = {},
               int style = sbrText);

private:
    friend class StatusBar;
};

class StatusBar : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr double Height = 315;
        static constexpr int Style = sbrNormal;
        static constexpr const char* SimpleText = "";
    };

    StatusBar(Host* host, std::string name, int index = -1);

    Panels& GetPanels() {
        Touch();
        return m_panels;
    }
    int Style() const;
    void SetStyle(int value);
    const std::string& SimpleText() const;
    void SetSimpleText(std::string text);

    void UserClickPanel(Panel& panel);
    Event<Panel&> PanelClick;

    void CaptureDesign() override;
    void RestoreDesign() override;

protected:
    void Describe(PropertyList& list) const override;

private:
    Panels m_panels;
    int m_style{Defaults::Style};
    std::string m_simpleText{Defaults::SimpleText};
    std::vector<Panel> m_design;
};

} // namespace ui
