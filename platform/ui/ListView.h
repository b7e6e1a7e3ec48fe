#pragma once
// ui::ListView: the common controls' list view, with column headers, keyed items, sub-items with their
// own colour and weight, icons from image lists, check boxes, sorting, multiple selection and label
// editing. The toolkit models what a report view shows; View is kept as a setting.
//
// Rules kept from the common controls:
//   - ListItems and ColumnHeaders are keyed collections (KeyedCollection.h: counting from 1, keys,
//     errors 35600 .. 35602).
//   - SubItems(i) and ListSubItems(i) take 1 .. ColumnHeaders.Count - 1 (error 35600 otherwise); unset
//     sub-items read "". A sub-item has its own ForeColor and Bold.
//   - Icon and SmallIcon name images of the Icons and SmallIcons image lists by key (ImageList.h:
//     CheckImage gives the errors 35601 and 35613).
//   - Setting Checked or Selected from code raises no event. The user's check (Checkboxes on) runs
//     ItemCheck. The user's left click on an item: MouseDown, the selection changes, ItemClick, MouseUp,
//     Click. With MultiSelect, Ctrl+click toggles the item and Shift+click selects the run from the last
//     clicked item; a plain click selects the item alone. A right click selects the item (a selected one
//     stays with the others) and raises MouseDown and MouseUp only.
//   - Without MultiSelect one item at most is selected. SelectedItem is the selected item (the first one
//     with MultiSelect), or nullptr.
//   - While Sorted, items are kept in the order of the SortKey column (0: the item's text, k: sub-item
//     k), ascending (SortOrder 0) or descending (1), comparing text without regard to case in the
//     Windows-1252 code page (vb::StrComp with vbTextCompare): "10" sorts before "9"; equal texts keep
//     their order.
//   - Label editing of the item's text as LabelEditing.h describes: StartLabelEdit or the user's edit
//     (LabelEdit lvwAutomatic), BeforeLabelEdit(Cancel), UserTypeLabel, AfterLabelEdit(Cancel, NewString).
//
// Geometry, for HitTest and the user's mouse (nothing is drawn; every View lays items out as report
// rows): below the column headers (one row, unless HideColumnHeaders), the items stand in rows of
// RowHeight twips (a line of the control's font and 2 pixels), from TopIndex on; an item's row answers
// HitTest over the control's whole width. EnsureVisible scrolls the item's row into the control's height.
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/KeyedCollection.h"
#include "platform/ui/LabelEditing.h"

namespace ui {

class ImageList;
class ListView;

// LabelEdit
inline constexpr int lvwAutomatic = 0;
inline constexpr int lvwManual = 1;

struct ListSubItem {
    std::string Text;
    long ForeColor{color::WindowText};
    bool Bold{false};
    std::string Tag;
    std::string ToolTipText;
    friend bool operator==(const ListSubItem&, const ListSubItem&) = default;
};

class ListItem {
public:
    const std::string& Text() const { return m_data.text; }
    void SetText(std::string text);
    const std::string& Key() const { return m_data.key; }
    int Index() const; // 1-based position
    std::string SubItems(int index) const;
    void SetSubItems(int index, std::string text);
    // The sub-item with its colour and weight (made when first touched).
    ListSubItem& ListSubItems(int index);
    int SubItemCount() const;
    bool Checked() const { return m_data.checked; }
    void SetChecked(bool value) { m_data.checked = value; }
    bool Selected() const { return m_data.selected; }
    void SetSelected(bool value);
    const std::string& Tag() const { return m_data.tag; }
    void SetTag(std::string tag) { m_data.tag = std::move(tag); }
    const std::string& SmallIcon() const { return m_data.smallIcon; }
    void SetSmallIcon(std::string key);
    const std::string& Icon() const { return m_data.icon; }
    void SetIcon(std::string key);
    bool Bold() const { return m_data.bold; }
    void SetBold(bool value) { m_data.bold = value; }
    bool Ghosted() const { return m_data.ghosted; }
    void SetGhosted(bool value) { m_data.ghosted = value; }
    long ForeColor() const { return m_data.foreColor; }
    void SetForeColor(long value) { m_data.foreColor = value; }
    // Scrolls the item into view; answers whether the list had to scroll.
    bool EnsureVisible();

    struct Data {
        std::string text, key, tag, smallIcon, icon;
        std::vector<ListSubItem> subItems;
        bool checked{false}, selected{false}, bold{false}, ghosted{false};
        long foreColor{color::WindowText};
    };
    ListItem(ListView* owner, Data data) : m_owner(owner), m_data(std::move(data)) {}
    const Data& GetData() const noexcept { return m_data; }

private:
    friend class ListView;
    ListView* m_owner;
    Data m_data;
};

class ColumnHeader : public Numbered {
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

    ColumnHeader(std::string key, std::string text, double width, int alignment)
        : m_text(std::move(text)), m_key(std::move(key)), m_width(width), m_alignment(alignment) {}

private:
    std::string m_text, m_key, m_tag;
    double m_width;
    int m_alignment;
};

class ColumnHeaders : public KeyedCollection<ColumnHeader> {
public:
    ColumnHeaders() : KeyedCollection("ListView") {}
    // The default width is 1440 twips.
    ColumnHeader& Add(std::optional<int> index = {}, std::string key = {}, std::string text = {},
                      double width = 1440, int alignment = 0);
    auto begin() const { return Elements().begin(); }
    auto end() const { return Elements().end(); }
};

// Items() gives them in display order.
class ListItems : public KeyedCollection<ListItem> {
public:
    explicit ListItems(ListView* owner) : KeyedCollection("ListView"), m_owner(owner) {}
    ListItem& Add(std::optional<int> index = {}, std::string key = {}, std::string text = {},
                  std::string icon = {}, std::string smallIcon = {});

private:
    friend class ListView;
    void BeforeRemove(ListItem& item) override;
    void BeforeClear() override;
    ListView* m_owner;
};

class ListView : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr int View = 0;
        static constexpr bool Checkboxes = false;
        static constexpr bool FullRowSelect = false;
        static constexpr bool GridLines = false;
        static constexpr bool HideSelection = true;
        static constexpr int LabelEdit = lvwAutomatic;
        static constexpr bool HideColumnHeaders = false;
        static constexpr bool MultiSelect = false;
        static constexpr int SortKey = 0;
        static constexpr int SortOrder = 0;
        static constexpr bool Sorted = false;
    };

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
    bool HideColumnHeaders() const;
    void SetHideColumnHeaders(bool value);
    ImageList* SmallIcons() const;
    void SetSmallIcons(ImageList* list);
    ImageList* Icons() const;
    void SetIcons(ImageList* list);
    ListItem* SelectedItem() const;
    void SetSelectedItem(ListItem* item);

    // The item under a point of the control (twips), nullptr when none.
    ListItem* HitTest(double x, double y) const;
    double RowHeight() const;
    int TopIndex() const noexcept { return m_topIndex; } // 0-based index of the first row shown
    // A point inside the item's row, for the user's mouse (the list scrolls to it first).
    std::pair<double, double> ItemPoint(ListItem& item);
    void StartLabelEdit();
    ListItem* EditingItem() const noexcept { return m_labelEditing.Editing(); }

    // The user's actions.
    void UserClickItem(ListItem& item, int button = vbLeftButton, int shift = 0);
    void UserCheckItem(ListItem& item, bool checked);
    void UserClickColumn(ColumnHeader& column);
    // Starts an edit of the item as the user does (LabelEdit must be lvwAutomatic, else nothing
    // happens) and types the text; UserTypeLabel ends an edit that StartLabelEdit began (error 5 when
    // none is going on); UserCancelLabelEdit (Esc) ends it without AfterLabelEdit.
    void UserEditLabel(ListItem& item, const std::string& text);
    void UserTypeLabel(const std::string& text);
    void UserCancelLabelEdit();

    Event<ListItem&> ItemClick;
    Event<ListItem&> ItemCheck;
    Event<ColumnHeader&> ColumnClick;
    Event<int&> BeforeLabelEdit;                    // Cancel
    Event<int&, const std::string&> AfterLabelEdit; // Cancel, NewString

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
    void Forget(const ListItem* item);
    double HeaderHeight() const;

    ListItems m_items{this};
    ColumnHeaders m_columns;
    int m_view{Defaults::View};
    bool m_checkboxes{Defaults::Checkboxes};
    bool m_fullRowSelect{Defaults::FullRowSelect};
    bool m_gridLines{Defaults::GridLines};
    bool m_hideSelection{Defaults::HideSelection};
    int m_labelEdit{Defaults::LabelEdit};
    bool m_multiSelect{Defaults::MultiSelect};
    bool m_sorted{Defaults::Sorted};
    int m_sortKey{Defaults::SortKey};
    int m_sortOrder{Defaults::SortOrder};
    bool m_hideColumnHeaders{Defaults::HideColumnHeaders};
    ImageList* m_smallIcons{nullptr};
    ImageList* m_icons{nullptr};
    ListItem* m_anchor{nullptr};
    LabelEditing<ListItem> m_labelEditing{BeforeLabelEdit, AfterLabelEdit};
    int m_topIndex{0};
    std::vector<ListItem::Data> m_designItems;
    std::vector<std::tuple<std::string, std::string, double, int>> m_designColumns;
};

} // namespace ui
