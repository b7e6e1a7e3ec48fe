#pragma once
// ui::ListBox and ui::ComboBox.
//
// Rules kept from VB:
//   - Setting ListIndex (from code or by the user) to a new value runs Click; -1 selects nothing; any
//     other value outside the list is error 380. Setting it to the current value runs nothing.
//   - AddItem inserts at the index given (error 5 beyond the end), or at the end, or in sorted place
//     (compared without regard to case in Windows-1252) when Sorted. RemoveItem and Clear keep the selection
//     on the same item or clear it, without a Click.
//   - List(i) answers "" outside the list; setting List(i) outside it is error 381.
//   - ComboBox Style 0 (dropdown combo) has an editable Text that raises Change; Style 2 (dropdown list)
//     takes as Text only an entry of its list (case ignored; it selects the entry), error 383 otherwise.
//     Selecting an entry sets the Text. A ComboBox's Height cannot be set (error 383): lists of that
//     kind still take their place and width.
//   - IntegralHeight is kept as a setting; heights are not rounded to whole lines.
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class ListControl : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr bool Sorted = false;
        static constexpr bool IntegralHeight = true;
    };

    void AddItem(const std::string& item, std::optional<int> index = std::nullopt);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    std::string List(int index) const;
    void SetList(int index, std::string text);
    long ItemData(int index) const;
    void SetItemData(int index, long value);
    int ListIndex() const;
    void SetListIndex(int index);
    int NewIndex() const;
    bool Sorted() const;
    void SetSorted(bool value); // design only: sorts the entries present
    bool IntegralHeight() const override;
    void SetIntegralHeight(bool value) override;

    // The user selects an entry by its text (exact, then without regard to case); error 5 when none.
    void UserSelect(const std::string& text);

    bool CanHaveFocus() const override { return true; }
    void CaptureDesign() override;
    void RestoreDesign() override;

protected:
    ListControl(Host* host, std::string name, std::string typeName, int index);
    void Describe(PropertyList& list) const override;
    virtual void Selected() {}
    int FindEntry(const std::string& text) const;

    struct Entry {
        std::string text;
        long data{0};
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::vector<Entry> m_entries;
    int m_listIndex{-1};

private:
    std::vector<Entry> m_designEntries;
    int m_newIndex{-1};
    bool m_sorted{Defaults::Sorted};
    bool m_integralHeight{Defaults::IntegralHeight};
};

class ListBox : public ListControl {
public:
    ListBox(Host* host, std::string name, int index = -1);
    std::string Text() const; // the selected entry, "" when none
};

class ComboBox : public ListControl {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr double Height = 315; // the edit field's height in the default font
        static constexpr int Style = 0;
        static constexpr const char* Text = "";
    };

    ComboBox(Host* host, std::string name, int index = -1);
    int Style() const;
    void SetStyle(int style); // 0 dropdown combo, 1 simple, 2 dropdown list
    const std::string& Text() const;
    void SetText(std::string text);
    void SetHeight(double value) override;
    // The user types into the edit field (style 0 only).
    void UserType(const std::string& text);

    Event<> Change;

protected:
    void Describe(PropertyList& list) const override;
    void Selected() override;

private:
    int m_style{Defaults::Style};
    std::string m_text{Defaults::Text};
};

} // namespace ui
