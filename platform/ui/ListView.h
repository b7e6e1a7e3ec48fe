#pragma once
// ui::ListView: the common controls' list view, with column headers, keyed items, sub-items and check
// boxes. The toolkit models what a report view shows; View is kept as a setting.
//
// Rules kept from the common controls:
//   - ListItems and ColumnHeaders count from 1; Item(index) outside is error 35600 ("Index out of
//     bounds"), Item(key) of a missing key error 35601 ("Element not found"), Add with a key already used
//     error 35602 ("Key is not unique in collection"). Keys compare exactly; an empty key is no key.
//   - SubItems(i) takes 1 .. ColumnHeaders.Count - 1 (error 35600 otherwise); unset sub-items read "".
//   - Setting Checked or Selected from code raises no event; the user's check runs ItemCheck, the user's
//     click on an item selects it and runs ItemClick and then Click.
//   - Without MultiSelect one item at most is selected. SelectedItem is that item, or nullptr.
//   - While Sorted, items are kept in the order of the SortKey column (0: the item's text, k: sub-item
//     k), compared without regard to case, ascending (SortOrder 0) or descending (1).
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class ListView;

class ListItem {
public:
    const std::string& Text() const { return m_data.text; }
    void SetText(std::string text);
    const std::string& Key() const { return m_data.key; }
    int Index() const; // 1-based position
    std::string SubItems(int index) const;
    void SetSubItems(int index, std::string text);
    bool Checked() const { return m_data.checked; }
    void SetChecked(bool value) { m_data.checked = value; }
    bool Selected() const { return m_data.selected; }
    void SetSelected(bool value);
    const std::string& Tag() const { return m_data.tag; }
    void SetTag(std::string tag) { m_data.tag = std::move(tag); }
    const std::string& SmallIcon() const { return m_data.smallIcon; }
    void SetSmallIcon(std::string key) { m_data.smallIcon = std::move(key); }
    const std::string& Icon() const { return m_data.icon; }
    void SetIcon(std::string key) { m_data.icon = std::move(key); }
    bool Bold() const { return m_data.bold; }
    void SetBold(bool value) { m_data.bold = value; }
    bool Ghosted() const { return m_data.ghosted; }
    void SetGhosted(bool value) { m_data.ghosted = value; }
    long ForeColor() const { return m_data.foreColor; }
    void SetForeColor(long value) { m_data.foreColor = value; }

    struct Data {
        std::string text, key, tag, smallIcon, icon;
        std::vector<std::string> subItems;
        bool checked{false}, selected{false}, bold{false}, ghosted{false};
        long foreColor{0};
    };
    ListItem(ListView* owner, Data data) : m_owner(owner), m_data(std::move(data)) {}
    const Data& GetData() const noexcept { return m_data; }

private:
    friend class ListView;
    ListView* m_owner;
    Data m_data;
};

class ColumnHeader {
public:
    const std::string& Text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& Key() const { return m_key; }
    double Width() const { return m_width; }
    void SetWidth(double width) { m_width = width; }
    int Alignment() const { return m_alignment; }
    void SetAlignment(int value) { m_alignment = value; }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    int Index() const { return m_index; }

    ColumnHeader(std::string key, std::string text, double width, int alignment)
        : m_text(std::move(text)), m_key(std::move(key)), m_width(width), m_alignment(alignment) {}

private:
    friend class ColumnHeaders;
    std::string m_text, m_key, m_tag;
    double m_width;
    int m_alignment;
    int m_index{0};
};

class ColumnHeaders {
public:
    // The default width is 1440 twips.
    ColumnHeader& Add(std::optional<int> index = {}, std::string key = {}, std::string text = {},
                      double width = 1440, int alignment = 0);
    ColumnHeader& Item(int index);
    ColumnHeader& Item(const std::string& key);
    ColumnHeader& operator()(int index) { return Item(index); }
    int Count() const;
    void Remove(int index);
    void Clear();
    auto begin() const { return m_columns.begin(); }
    auto end() const { return m_columns.end(); }

private:
    friend class ListView;
    void Renumber();
    std::vector<std::unique_ptr<ColumnHeader>> m_columns;
};

class ListItems {
public:
    explicit ListItems(ListView* owner) : m_owner(owner) {}
    ListItem& Add(std::optional<int> index = {}, std::string key = {}, std::string text = {},
                  std::string icon = {}, std::string smallIcon = {});
    ListItem& Item(int index);
    ListItem& Item(const std::string& key);
    ListItem& operator()(int index) { return Item(index); }
    ListItem& operator()(const std::string& key) { return Item(key); }
    bool Exists(const std::string& key) const;
    int Count() const;
    void Remove(int index);
    void Remove(const std::string& key);
    void Clear();
    // Stable pointers to the items in display order.
    std::vector<ListItem*> Items() const;

private:
    friend class ListView;
    friend class ListItem;
    int IndexOf(const ListItem* item) const;
    ListView* m_owner;
    std::vector<std::unique_ptr<ListItem>> m_items;
};

class ListView : public Control {
public:
    ListView(Host* host, std::string name, int index = -1);

    ListItems& GetListItems() {
        Touch();
        return m_items;
    }
    ColumnHeaders& GetColumnHeaders() {
        Touch();
        return m_columns;
    }
    const ListItems& GetListItems() const {
        Touch();
        return m_items;
    }
    const ColumnHeaders& GetColumnHeaders() const {
        Touch();
        return m_columns;
    }

    int View() const;
    void SetView(int view); // 0 icon, 1 small icon, 2 list, 3 report
    bool Checkboxes() const;
    void SetCheckboxes(bool value);
    bool FullRowSelect() const;
    void SetFullRowSelect(bool value);
    bool GridLines() const;
    void SetGridLines(bool value);
    bool HideSelection() const;
    void SetHideSelection(bool value);
    int LabelEdit() const;
    void SetLabelEdit(int value);
    bool MultiSelect() const;
    void SetMultiSelect(bool value);
    bool Sorted() const;
    void SetSorted(bool value);
    int SortKey() const;
    void SetSortKey(int value);
    int SortOrder() const;
    void SetSortOrder(int value);
    const std::string& SmallIcons() const; // the name of the image list
    void SetSmallIcons(std::string imageList);
    ListItem* SelectedItem() const;
    void SetSelectedItem(ListItem* item);

    // The user's actions.
    void UserClickItem(ListItem& item);
    void UserCheckItem(ListItem& item, bool checked);
    void UserClickColumn(ColumnHeader& column);

    Event<ListItem&> ItemClick;
    Event<ListItem&> ItemCheck;
    Event<ColumnHeader&> ColumnClick;

    bool CanHaveFocus() const override { return true; }
    void CaptureDesign() override;
    void RestoreDesign() override;

protected:
    void Describe(PropertyList& list) const override;

private:
    friend class ListItem;
    friend class ListItems;
    void Sort();
    void Unselect(const ListItem* except);

    ListItems m_items{this};
    ColumnHeaders m_columns;
    int m_view{0};
    bool m_checkboxes{false};
    bool m_fullRowSelect{false};
    bool m_gridLines{false};
    bool m_hideSelection{true};
    int m_labelEdit{0};
    bool m_multiSelect{false};
    bool m_sorted{false};
    int m_sortKey{0};
    int m_sortOrder{0};
    std::string m_smallIcons;
    std::vector<ListItem::Data> m_designItems;
    std::vector<std::tuple<std::string, std::string, double, int>> m_designColumns;
};

} // namespace ui
