#include "platform/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageList.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"

namespace ui {

namespace {
[[noreturn]] void OutOfBounds() {
    vb::Raise(35600, "ListView", "Index out of bounds");
}
[[noreturn]] void NotFound() {
    vb::Raise(35601, "ListView", "Element not found");
}
[[noreturn]] void NotUnique() {
    vb::Raise(35602, "ListView", "Key is not unique in collection");
}
} // namespace

// ---- ListItem ----

void ListItem::SetText(std::string text) {
    m_data.text = std::move(text);
    if (m_owner->m_sorted)
        m_owner->Sort();
}

int ListItem::Index() const {
    return m_owner->m_items.IndexOf(this);
}

std::string ListItem::SubItems(int index) const {
    if (index < 1 || index >= m_owner->m_columns.Count())
        OutOfBounds();
    const auto i = static_cast<std::size_t>(index - 1);
    return i < m_data.subItems.size() ? m_data.subItems[i].Text : std::string{};
}

void ListItem::SetSubItems(int index, std::string text) {
    ListSubItems(index).Text = std::move(text);
    if (m_owner->m_sorted && m_owner->m_sortKey == index)
        m_owner->Sort();
}

ListSubItem& ListItem::ListSubItems(int index) {
    if (index < 1 || index >= m_owner->m_columns.Count())
        OutOfBounds();
    const auto i = static_cast<std::size_t>(index - 1);
    if (m_data.subItems.size() <= i)
        m_data.subItems.resize(i + 1);
    return m_data.subItems[i];
}

int ListItem::SubItemCount() const {
    return std::max(0, m_owner->m_columns.Count() - 1);
}

void ListItem::SetSmallIcon(std::string key) {
    ImageList::CheckImage(m_owner->m_smallIcons, key);
    m_data.smallIcon = std::move(key);
}

void ListItem::SetIcon(std::string key) {
    ImageList::CheckImage(m_owner->m_icons, key);
    m_data.icon = std::move(key);
}

bool ListItem::EnsureVisible() {
    const int row = Index() - 1;
    const int rows =
        std::max(1, static_cast<int>((m_owner->Height() - m_owner->HeaderHeight()) / m_owner->RowHeight()));
    int& top = m_owner->m_topIndex;
    const int before = top;
    if (row < top)
        top = row;
    else if (row >= top + rows)
        top = row - rows + 1;
    return top != before;
}

void ListItem::SetSelected(bool value) {
    if (value && !m_owner->m_multiSelect)
        m_owner->Unselect(this);
    m_data.selected = value;
}

// ---- ColumnHeaders ----

ColumnHeader& ColumnHeaders::Add(std::optional<int> index, std::string key, std::string text, double width,
                                 int alignment) {
    if (!key.empty())
        for (const auto& column : m_columns)
            if (column->m_key == key)
                NotUnique();
    std::size_t at = m_columns.size();
    if (index) {
        if (*index < 1 || *index > static_cast<int>(m_columns.size()) + 1)
            OutOfBounds();
        at = static_cast<std::size_t>(*index - 1);
    }
    auto& column =
        *m_columns.insert(m_columns.begin() + static_cast<long>(at),
                          std::make_unique<ColumnHeader>(std::move(key), std::move(text), width, alignment));
    Renumber();
    return *column;
}

ColumnHeader& ColumnHeaders::Item(int index) {
    if (index < 1 || index > static_cast<int>(m_columns.size()))
        OutOfBounds();
    return *m_columns[static_cast<std::size_t>(index - 1)];
}

ColumnHeader& ColumnHeaders::Item(const std::string& key) {
    for (auto& column : m_columns)
        if (!key.empty() && column->m_key == key)
            return *column;
    NotFound();
}

int ColumnHeaders::Count() const {
    return static_cast<int>(m_columns.size());
}

void ColumnHeaders::Remove(int index) {
    Item(index);
    m_columns.erase(m_columns.begin() + (index - 1));
    Renumber();
}

void ColumnHeaders::Clear() {
    m_columns.clear();
}

void ColumnHeaders::Renumber() {
    int i = 0;
    for (auto& column : m_columns)
        column->m_index = ++i;
}

// ---- ListItems ----

ListItem& ListItems::Add(std::optional<int> index, std::string key, std::string text, std::string icon,
                         std::string smallIcon) {
    if (!key.empty() && Exists(key))
        NotUnique();
    ImageList::CheckImage(m_owner->m_icons, icon);
    ImageList::CheckImage(m_owner->m_smallIcons, smallIcon);
    std::size_t at = m_items.size();
    if (index) {
        if (*index < 1 || *index > static_cast<int>(m_items.size()) + 1)
            OutOfBounds();
        at = static_cast<std::size_t>(*index - 1);
    }
    ListItem::Data data;
    data.key = std::move(key);
    data.text = std::move(text);
    data.icon = std::move(icon);
    data.smallIcon = std::move(smallIcon);
    auto item = std::make_unique<ListItem>(m_owner, std::move(data));
    ListItem& added = *item;
    m_items.insert(m_items.begin() + static_cast<long>(at), std::move(item));
    if (m_owner->m_sorted)
        m_owner->Sort();
    return added;
}

ListItem& ListItems::Item(int index) {
    if (index < 1 || index > static_cast<int>(m_items.size()))
        OutOfBounds();
    return *m_items[static_cast<std::size_t>(index - 1)];
}

ListItem& ListItems::Item(const std::string& key) {
    for (auto& item : m_items)
        if (!key.empty() && item->Key() == key)
            return *item;
    NotFound();
}

bool ListItems::Exists(const std::string& key) const {
    return !key.empty() &&
           std::any_of(m_items.begin(), m_items.end(), [&](const auto& item) { return item->Key() == key; });
}

int ListItems::Count() const {
    return static_cast<int>(m_items.size());
}

void ListItems::Remove(int index) {
    m_owner->Forget(&Item(index));
    m_items.erase(m_items.begin() + (index - 1));
}

void ListItems::Remove(const std::string& key) {
    Remove(Item(key).Index());
}

void ListItems::Clear() {
    m_owner->Forget(nullptr);
    m_items.clear();
}

std::vector<ListItem*> ListItems::Items() const {
    std::vector<ListItem*> all;
    for (const auto& item : m_items)
        all.push_back(item.get());
    return all;
}

int ListItems::IndexOf(const ListItem* item) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i + 1);
    return 0;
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
    if (value)
        Sort();
}
int ListView::SortKey() const {
    Touch();
    return m_sortKey;
}
void ListView::SetSortKey(int value) {
    Touch();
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
    for (const auto& item : m_items.m_items)
        if (item->Selected())
            return item.get();
    return nullptr;
}

void ListView::SetSelectedItem(ListItem* item) {
    Touch();
    if (!item) {
        Unselect(nullptr);
        return;
    }
    item->SetSelected(true);
}

void ListView::Unselect(const ListItem* except) {
    for (auto& item : m_items.m_items)
        if (item.get() != except)
            item->m_data.selected = false;
}

void ListView::Forget(const ListItem* item) {
    if (!item || m_anchor == item)
        m_anchor = nullptr;
    if (!item || m_editing == item)
        m_editing = nullptr;
    if (!item)
        m_topIndex = 0;
}

void ListView::Sort() {
    auto text = [this](const ListItem& item) -> const std::string& {
        static const std::string none;
        if (m_sortKey == 0)
            return item.m_data.text;
        const auto i = static_cast<std::size_t>(m_sortKey - 1);
        return i < item.m_data.subItems.size() ? item.m_data.subItems[i].Text : none;
    };
    std::stable_sort(m_items.m_items.begin(), m_items.m_items.end(), [&](const auto& a, const auto& b) {
        const int order = vb::StrComp(text(*a), text(*b), vb::vbTextCompare);
        return m_sortOrder == 0 ? order < 0 : order > 0;
    });
}

double ListView::RowHeight() const {
    return ui::TextHeight(GetFont(), "X") + 2 * TwipsPerPixel;
}

double ListView::HeaderHeight() const {
    return m_hideColumnHeaders ? 0 : RowHeight();
}

ListItem* ListView::HitTest(double x, double y) const {
    Touch();
    const double inside = y - HeaderHeight();
    if (x < 0 || inside < 0 || x >= Width())
        return nullptr;
    const auto row =
        static_cast<std::size_t>(std::floor(inside / RowHeight())) + static_cast<std::size_t>(m_topIndex);
    return row < m_items.m_items.size() ? m_items.m_items[row].get() : nullptr;
}

std::pair<double, double> ListView::ItemPoint(ListItem& item) {
    Touch();
    if (item.m_owner != this || item.Index() == 0)
        vb::Raise(vb::err::InvalidProcedureCall, Name());
    item.EnsureVisible();
    const double row = item.Index() - 1 - m_topIndex;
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
        std::ranges::any_of(m_items.m_items, [&](const auto& each) { return each.get() == &item; });
    if (!stillListed) {
        UserMouseUp(button, shift, x, y);
        return;
    }
    if (button == vbRightButton) {
        if (!item.m_data.selected)
            item.SetSelected(true);
        UserMouseUp(button, shift, x, y);
        return;
    }
    if (m_multiSelect && (shift & vbCtrlMask)) {
        item.m_data.selected = !item.m_data.selected;
        m_anchor = &item;
    } else if (m_multiSelect && (shift & vbShiftMask) && m_anchor) {
        const int from = std::min(m_anchor->Index(), item.Index());
        const int to = std::max(m_anchor->Index(), item.Index());
        for (const auto& each : m_items.m_items)
            each->m_data.selected = each->Index() >= from && each->Index() <= to;
    } else {
        Unselect(&item);
        item.m_data.selected = true;
        m_anchor = &item;
    }
    if (Live())
        ItemClick.Raise(item);
    UserMouseUp(button, shift, x, y);
    if (Live())
        Click.Raise();
}

void ListView::StartLabelEdit() {
    Touch();
    ListItem* item = SelectedItem();
    if (!item)
        return;
    int cancel = 0;
    if (Live())
        BeforeLabelEdit.Raise(cancel);
    if (cancel == 0)
        m_editing = item;
}

void ListView::UserEditLabel(ListItem& item, const std::string& text) {
    Touch();
    if (!VisibleRaw() || !EnabledRaw() || m_labelEdit != lvwAutomatic)
        return;
    TakeFocus();
    Unselect(&item);
    item.m_data.selected = true;
    StartLabelEdit();
    if (m_editing)
        UserTypeLabel(text);
}

void ListView::UserTypeLabel(const std::string& text) {
    Touch();
    if (!m_editing)
        vb::Raise(vb::err::InvalidProcedureCall, Name(), "No label is being edited in " + Name());
    ListItem* item = m_editing;
    int cancel = 0;
    if (Live())
        AfterLabelEdit.Raise(cancel, text);
    const bool stillThere = m_editing == item; // a handler may remove the item
    m_editing = nullptr;
    if (cancel == 0 && stillThere)
        item->SetText(text);
}

void ListView::UserCancelLabelEdit() {
    Touch();
    m_editing = nullptr;
}

void ListView::UserCheckItem(ListItem& item, bool checked) {
    Touch();
    if (!VisibleRaw() || !EnabledRaw() || !m_checkboxes)
        return;
    TakeFocus();
    item.SetChecked(checked);
    if (Live())
        ItemCheck.Raise(item);
}

void ListView::UserClickColumn(ColumnHeader& column) {
    Touch();
    if (VisibleRaw() && EnabledRaw() && Live())
        ColumnClick.Raise(column);
}

void ListView::CaptureDesign() {
    m_designItems.clear();
    for (const auto& item : m_items.m_items)
        m_designItems.push_back(item->m_data);
    m_designColumns.clear();
    for (const auto& column : m_columns.m_columns)
        m_designColumns.emplace_back(column->Key(), column->Text(), column->Width(), column->Alignment());
    Control::CaptureDesign();
}

void ListView::RestoreDesign() {
    m_columns.Clear();
    for (const auto& [key, text, width, alignment] : m_designColumns)
        m_columns.Add({}, key, text, width, alignment);
    m_items.Clear();
    for (const auto& data : m_designItems)
        m_items.m_items.push_back(std::make_unique<ListItem>(this, data));
    Control::RestoreDesign();
}

void ListView::Describe(PropertyList& list) const {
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
