/*
 * Implements the list view control and its two keyed collections. ColumnHeaders and ListItems hold
 * the elements, while ListView keeps the view settings, the sort, the scroll position
 * (m_topIndex), the click anchor and the label edit. Items reach back to their owner through
 * m_owner, so setting an item's text or a sorted subitem re-sorts the whole list, and selecting
 * one item in single-select mode clears the others. The User methods act out what a user does;
 * those for clicks, checks and starting an edit do nothing while the control is hidden or
 * disabled. Removing items goes through Forget, and CaptureDesign and RestoreDesign copy the item
 * data and column settings so the design-time contents can be put back.
 */
#include "platform/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageList.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"

namespace ui {

// ---- ListItem ----

void ListItem::SetText(std::string text) {
    m_data.text = std::move(text);
    // Re-sorting may move this item, so its Index can change after its text changes.
    if (m_owner->m_sorted)
        m_owner->Sort();
}

int ListItem::Index() const {
    // Items do not store their place; the collection searches for this one and answers 0 once it
    // has been removed.
    return m_owner->m_items.IndexOf(this);
}

std::string ListItem::SubItems(int index) const {
    // Column 1 holds the item's own text, so with 4 columns SubItems 1 .. 3 are valid and 4 is
    // error 35600; with one column or none, no index is valid.
    if (index < 1 || index >= m_owner->m_columns.Count())
        RaiseIndexOutOfBounds("ListView");
    const auto i = static_cast<std::size_t>(index - 1);
    // Subitems are stored only up to the highest one written, and those past the end read as
    // empty.
    return i < m_data.subItems.size() ? m_data.subItems[i].Text : std::string{};
}

void ListItem::SetSubItems(int index, std::string text) {
    ListSubItems(index).Text = std::move(text);
    // Only a change to the column the list is sorted on triggers a re-sort.
    if (m_owner->m_sorted && m_owner->m_sortKey == index)
        m_owner->Sort();
}

ListSubItem& ListItem::ListSubItems(int index) {
    if (index < 1 || index >= m_owner->m_columns.Count())
        RaiseIndexOutOfBounds("ListView");
    const auto i = static_cast<std::size_t>(index - 1);
    // Writing subitem 3 of an item that has none grows the store to three entries, the first two
    // empty.
    if (m_data.subItems.size() <= i)
        m_data.subItems.resize(i + 1);
    return m_data.subItems[i];
}

int ListItem::SubItemCount() const {
    return std::max(0, m_owner->m_columns.Count() - 1);
}

void ListItem::SetSmallIcon(std::string key) {
    // The key is checked before it is stored, so a failing check leaves the old key in place.
    ImageList::CheckImage(m_owner->m_smallIcons, key);
    m_data.smallIcon = std::move(key);
}

void ListItem::SetIcon(std::string key) {
    ImageList::CheckImage(m_owner->m_icons, key);
    m_data.icon = std::move(key);
}

bool ListItem::EnsureVisible() {
    const int row = Index() - 1;
    // Counts the rows that fit below the header, at least 1, so a control shorter than one row
    // still counts one.
    const int rows =
        std::max(1, static_cast<int>((m_owner->Height() - m_owner->HeaderHeight()) / m_owner->RowHeight()));
    int& top = m_owner->m_topIndex;
    const int before = top;
    // Scrolls as little as possible. With top 0, 5 rows showing and row 7 wanted, top becomes 3
    // and rows 3 .. 7 show. Answers whether it scrolled.
    if (row < top)
        top = row;
    else if (row >= top + rows)
        top = row - rows + 1;
    return top != before;
}

void ListItem::SetSelected(bool value) {
    // In single-select mode, selecting clears every other item first; clearing the selection
    // touches only this item.
    if (value && !m_owner->m_multiSelect)
        m_owner->Unselect(this);
    m_data.selected = value;
}

// ---- ColumnHeaders ----

ColumnHeader& ColumnHeaders::Add(std::optional<int> index, std::string key, std::string text, double width,
                                 int alignment) {
    // The key is checked before the index, so an Add that is wrong in both raises 35602. An empty
    // key is never counted as taken.
    RequireUnusedKey(key);
    const std::size_t at = PlaceOf(index);
    return Insert(at, std::make_unique<ColumnHeader>(std::move(key), std::move(text), width, alignment));
}

// ---- ListItems ----

ListItem& ListItems::Add(std::optional<int> index, std::string key, std::string text, std::string icon,
                         std::string smallIcon) {
    // Every check comes before anything is built or inserted, so a failing Add leaves the list as
    // it was.
    RequireUnusedKey(key);
    ImageList::CheckImage(m_owner->m_icons, icon);
    ImageList::CheckImage(m_owner->m_smallIcons, smallIcon);
    const std::size_t at = PlaceOf(index);
    ListItem::Data data;
    data.key = std::move(key);
    data.text = std::move(text);
    data.icon = std::move(icon);
    data.smallIcon = std::move(smallIcon);
    ListItem& added = Insert(at, std::make_unique<ListItem>(m_owner, std::move(data)));
    // A sorted list moves the new item to its sorted place, whatever index was asked for. The
    // returned reference stays valid because the collection holds items through pointers.
    if (m_owner->m_sorted)
        m_owner->Sort();
    return added;
}

void ListItems::BeforeRemove(ListItem& item) {
    // The view drops its anchor and any label edit on this item before the item leaves the
    // collection.
    m_owner->Forget(&item);
}

void ListItems::BeforeClear() {
    // Every item goes, so the anchor and any edit are dropped and the list scrolls back to the
    // top.
    m_owner->Forget(nullptr);
}

// ---- ListView ----

ListView::ListView(Host* host, std::string name, int index)
    : Control(host, std::move(name), "ListView", index) {}

int ListView::View() const {
    Touch();
    return m_view;
}
void ListView::SetView(int view) {
    Touch();
    // View takes 0 .. 3; any other value raises InvalidPropertyValue and the old view stays.
    if (view < 0 || view > 3)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_view = view;
}
bool ListView::Checkboxes() const {
    Touch();
    return m_checkboxes;
}
void ListView::SetCheckboxes(bool value) {
    Touch();
    m_checkboxes = value;
}
bool ListView::FullRowSelect() const {
    Touch();
    return m_fullRowSelect;
}
void ListView::SetFullRowSelect(bool value) {
    Touch();
    m_fullRowSelect = value;
}
bool ListView::GridLines() const {
    Touch();
    return m_gridLines;
}
void ListView::SetGridLines(bool value) {
    Touch();
    m_gridLines = value;
}
bool ListView::HideSelection() const {
    Touch();
    return m_hideSelection;
}
void ListView::SetHideSelection(bool value) {
    Touch();
    m_hideSelection = value;
}
int ListView::LabelEdit() const {
    Touch();
    return m_labelEdit;
}
void ListView::SetLabelEdit(int value) {
    Touch();
    m_labelEdit = value;
}
bool ListView::MultiSelect() const {
    Touch();
    return m_multiSelect;
}
void ListView::SetMultiSelect(bool value) {
    Touch();
    m_multiSelect = value;
}
bool ListView::Sorted() const {
    Touch();
    return m_sorted;
}
void ListView::SetSorted(bool value) {
    Touch();
    m_sorted = value;
    // Turning sorting on sorts at once; turning it off keeps the current order.
    if (value)
        Sort();
}
int ListView::SortKey() const {
    Touch();
    return m_sortKey;
}
void ListView::SetSortKey(int value) {
    Touch();
    // SortKey 0 sorts by the item text and n by subitem n. A key past the last column is accepted
    // and makes every item sort as empty text.
    if (value < 0)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_sortKey = value;
    if (m_sorted)
        Sort();
}
int ListView::SortOrder() const {
    Touch();
    return m_sortOrder;
}
void ListView::SetSortOrder(int value) {
    Touch();
    // 0 sorts ascending and 1 descending, as Sort applies it.
    if (value < 0 || value > 1)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_sortOrder = value;
    if (m_sorted)
        Sort();
}
bool ListView::HideColumnHeaders() const {
    Touch();
    return m_hideColumnHeaders;
}
void ListView::SetHideColumnHeaders(bool value) {
    Touch();
    m_hideColumnHeaders = value;
}
ImageList* ListView::SmallIcons() const {
    Touch();
    return m_smallIcons;
}
void ListView::SetSmallIcons(ImageList* list) {
    Touch();
    m_smallIcons = list;
}
ImageList* ListView::Icons() const {
    Touch();
    return m_icons;
}
void ListView::SetIcons(ImageList* list) {
    Touch();
    m_icons = list;
}

ListItem* ListView::SelectedItem() const {
    Touch();
    // When several items are selected, the first in list order is answered.
    for (const auto& item : m_items.Elements())
        if (item->Selected())
            return item.get();
    return nullptr;
}

void ListView::SetSelectedItem(ListItem* item) {
    Touch();
    // Passing nothing clears the whole selection.
    if (!item) {
        Unselect(nullptr);
        return;
    }
    item->SetSelected(true);
}

void ListView::Unselect(const ListItem* except) {
    for (auto& item : m_items.Elements())
        if (item.get() != except)
            item->m_data.selected = false;
}

void ListView::Forget(const ListItem* item) {
    if (!item || m_anchor == item)
        m_anchor = nullptr;
    m_labelEditing.Forget(item);
    if (!item)
        m_topIndex = 0;
}

void ListView::Sort() {
    // Picks the text to compare: the item's own for SortKey 0, otherwise the subitem, where a
    // missing subitem counts as empty.
    auto text = [this](const ListItem& item) -> const std::string& {
        static const std::string none;
        if (m_sortKey == 0)
            return item.m_data.text;
        const auto i = static_cast<std::size_t>(m_sortKey - 1);
        return i < item.m_data.subItems.size() ? item.m_data.subItems[i].Text : none;
    };
    // stable_sort keeps items that compare equal in their current order. StrComp with
    // vbTextCompare ignores case, and SortOrder 1 reverses the test. Taking Elements() drops the
    // key index, which is rebuilt at the next key lookup.
    std::stable_sort(m_items.Elements().begin(), m_items.Elements().end(), [&](const auto& a, const auto& b) {
        const int order = vb::StrComp(text(*a), text(*b), vb::vbTextCompare);
        return m_sortOrder == 0 ? order < 0 : order > 0;
    });
}

double ListView::RowHeight() const {
    // One line of text in the control's font, plus a pixel above and below.
    return ui::TextHeight(GetFont(), "X") + 2 * TwipsPerPixel;
}

double ListView::HeaderHeight() const {
    // There is no header band when the column headers are hidden.
    return m_hideColumnHeaders ? 0 : RowHeight();
}

ListItem* ListView::HitTest(double x, double y) const {
    Touch();
    const double inside = y - HeaderHeight();
    if (x < 0 || inside < 0 || x >= Width())
        return nullptr;
    // For example, with header and rows 240 high, top 2 and y 600: y lies 360 below the header,
    // which is row 1 on screen, so the item with Index 4 is hit. A point past the last item hits
    // nothing.
    const auto row =
        static_cast<std::size_t>(std::floor(inside / RowHeight())) + static_cast<std::size_t>(m_topIndex);
    return row < m_items.Elements().size() ? m_items.Elements()[row].get() : nullptr;
}

std::pair<double, double> ListView::ItemPoint(ListItem& item) {
    Touch();
    // Only an item that belongs to this list and is still in it has a point; anything else is
    // error 5.
    if (item.m_owner != this || item.Index() == 0)
        vb::Raise(vb::err::InvalidProcedureCall, Name());
    // The item is scrolled into view first, so the point lies on screen.
    item.EnsureVisible();
    const double row = item.Index() - 1 - m_topIndex;
    // The point is two pixels in from the left edge (less on a very narrow control, never below 0)
    // and halfway down the item's row.
    return {std::min(2.0 * TwipsPerPixel, std::max(0.0, Width() - TwipsPerPixel)),
            HeaderHeight() + (row + 0.5) * RowHeight()};
}

void ListView::UserClickItem(ListItem& item, int button, int shift) {
    Touch();
    if (!VisibleRaw() || !EnabledRaw())
        return;
    const auto [x, y] = ItemPoint(item);
    UserMouseDown(button, shift, x, y);
    // MouseDown may have removed the item (a pop-up menu's "Remove" chosen there): the click ends.
    const bool stillListed =
        std::ranges::any_of(m_items.Elements(), [&](const auto& each) { return each.get() == &item; });
    if (!stillListed) {
        UserMouseUp(button, shift, x, y);
        return;
    }
    // A right click selects the item if it is not already selected (in single-select mode this
    // clears the others) and keeps the anchor. It raises no ItemClick or Click.
    if (button == vbRightButton) {
        if (!item.m_data.selected)
            item.SetSelected(true);
        UserMouseUp(button, shift, x, y);
        return;
    }
    // Ctrl+click in multi-select toggles one item and moves the anchor there; Ctrl takes
    // precedence over Shift.
    if (m_multiSelect && (shift & vbCtrlMask)) {
        item.m_data.selected = !item.m_data.selected;
        m_anchor = &item;
    } else if (m_multiSelect && (shift & vbShiftMask) && m_anchor) {
        const int from = std::min(m_anchor->Index(), item.Index());
        const int to = std::max(m_anchor->Index(), item.Index());
        for (const auto& each : m_items.Elements())
            each->m_data.selected = each->Index() >= from && each->Index() <= to;
    } else {
        Unselect(&item);
        item.m_data.selected = true;
        m_anchor = &item;
    }
    // After MouseDown the events come as ItemClick, MouseUp, then Click, and the two click events
    // are raised only while events are live.
    if (Live())
        ItemClick.Raise(item);
    UserMouseUp(button, shift, x, y);
    if (Live())
        Click.Raise();
}

void ListView::StartLabelEdit() {
    Touch();
    // Edits the selected item; with none selected, no edit starts.
    m_labelEditing.Start(SelectedItem(), Live());
}

void ListView::UserEditLabel(ListItem& item, const std::string& text) {
    Touch();
    // A user can start an edit only when LabelEdit is automatic.
    if (!VisibleRaw() || !EnabledRaw() || m_labelEdit != lvwAutomatic)
        return;
    TakeFocus();
    // Selecting only this item is what makes StartLabelEdit pick it.
    Unselect(&item);
    item.m_data.selected = true;
    StartLabelEdit();
    // If BeforeLabelEdit cancelled, there is no edit and the text is not typed, since typing would
    // then be error 5.
    if (m_labelEditing.Editing())
        UserTypeLabel(text);
}

void ListView::UserTypeLabel(const std::string& text) {
    Touch();
    // Error 5 when no edit is going on. The new text goes in unless AfterLabelEdit cancels or a
    // handler removed the item.
    m_labelEditing.Type(text, Live(), Name());
}

void ListView::UserCancelLabelEdit() {
    Touch();
    // Esc keeps the old text and does not raise AfterLabelEdit.
    m_labelEditing.Cancel();
}

void ListView::UserCheckItem(ListItem& item, bool checked) {
    Touch();
    if (!VisibleRaw() || !EnabledRaw() || !m_checkboxes)
        return;
    TakeFocus();
    // ItemCheck is raised after the check mark has changed.
    item.SetChecked(checked);
    if (Live())
        ItemCheck.Raise(item);
}

void ListView::UserClickColumn(ColumnHeader& column) {
    Touch();
    // Clicking a column only raises ColumnClick; it neither changes SortKey nor sorts.
    if (VisibleRaw() && EnabledRaw() && Live())
        ColumnClick.Raise(column);
}

void ListView::CaptureDesign() {
    m_designItems.clear();
    // Copies each item's whole data, including subitems and selection, for RestoreDesign.
    for (const auto& item : m_items.Elements())
        m_designItems.push_back(item->m_data);
    m_designColumns.clear();
    for (const auto& column : m_columns)
        m_designColumns.emplace_back(column->Key(), column->Text(), column->Width(), column->Alignment());
    Control::CaptureDesign();
}

void ListView::RestoreDesign() {
    // Clear runs BeforeClear, so the anchor, any edit and the scroll position are dropped as well.
    m_columns.Clear();
    for (const auto& [key, text, width, alignment] : m_designColumns)
        m_columns.Add({}, key, text, width, alignment);
    m_items.Clear();
    for (const auto& data : m_designItems)
        m_items.Elements().push_back(std::make_unique<ListItem>(this, data));
    Control::RestoreDesign();
}

void ListView::Describe(PropertyList& list) const {
    // Adds each property's name, getter, setter and default to the list, after the base control's
    // own properties.
    Control::Describe(list);
    list.Add("Font", &ListView::GetFont, &ListView::SetFont, Font{});
    list.Add("View", &ListView::View, &ListView::SetView, Defaults::View);
    list.Add("Checkboxes", &ListView::Checkboxes, &ListView::SetCheckboxes, Defaults::Checkboxes);
    list.Add("FullRowSelect", &ListView::FullRowSelect, &ListView::SetFullRowSelect, Defaults::FullRowSelect);
    list.Add("GridLines", &ListView::GridLines, &ListView::SetGridLines, Defaults::GridLines);
    list.Add("HideSelection", &ListView::HideSelection, &ListView::SetHideSelection, Defaults::HideSelection);
    list.Add("LabelEdit", &ListView::LabelEdit, &ListView::SetLabelEdit, Defaults::LabelEdit);
    list.Add("HideColumnHeaders", &ListView::HideColumnHeaders, &ListView::SetHideColumnHeaders,
             Defaults::HideColumnHeaders);
    list.Add("MultiSelect", &ListView::MultiSelect, &ListView::SetMultiSelect, Defaults::MultiSelect);
    list.Add("SortKey", &ListView::SortKey, &ListView::SetSortKey, Defaults::SortKey);
    list.Add("SortOrder", &ListView::SortOrder, &ListView::SetSortOrder, Defaults::SortOrder);
    list.Add("Sorted", &ListView::Sorted, &ListView::SetSorted, Defaults::Sorted);
}

} // namespace ui
