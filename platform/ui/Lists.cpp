/*
 * Keeps the list behaviour shared by ListBox and ComboBox: a vector of entries, each a text and a
 * long of item data, plus the selected index m_listIndex. Inserts and removals shift m_listIndex
 * so it stays on the same entry, without a Click. SetListIndex is the one path that raises Click,
 * and it first calls the virtual Selected hook; ComboBox overrides that hook to copy the selected
 * entry into its Text. CaptureDesign saves the entries, and RestoreDesign brings them back with
 * nothing selected.
 */
#include "platform/ui/Lists.h"

#include <algorithm>

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"

namespace ui {

ListControl::ListControl(Host* host, std::string name, std::string typeName, int index)
    : Control(host, std::move(name), std::move(typeName), index) {}

void ListControl::AddItem(const std::string& item, std::optional<int> index) {
    Touch();
    // With no index and Sorted off, the entry is appended.
    std::size_t at = m_entries.size();
    if (index) {
        // The upper bound is the size itself, so index == ListCount appends; anything past it, or
        // negative, is error 5.
        if (*index < 0 || *index > static_cast<int>(m_entries.size()))
            vb::Raise(vb::err::InvalidProcedureCall, Name());
        at = static_cast<std::size_t>(*index);
    } else if (m_sorted) {
        // The entry goes after every entry that compares equal without regard to case, so equal
        // texts keep the order they were added in. For example, adding "banana" to {"apple",
        // "Banana", "cherry"} puts it at 2, after "Banana". An explicit index wins over Sorted.
        at = static_cast<std::size_t>(std::upper_bound(m_entries.begin(), m_entries.end(), item,
                                                       [](const std::string& t, const Entry& e) {
                                                           return vb::CompareNoCase(t, e.text) < 0;
                                                       }) -
                                      m_entries.begin());
    }
    // The new entry starts with item data 0.
    m_entries.insert(m_entries.begin() + static_cast<long>(at), Entry{item, 0});
    m_newIndex = static_cast<int>(at);
    // The selection follows its entry. If entry 2 is selected and an item goes in at 2, it becomes
    // 3. With nothing selected (-1) the test never holds, because at is never negative.
    if (m_listIndex >= static_cast<int>(at))
        ++m_listIndex;
}

void ListControl::RemoveItem(int index) {
    Touch();
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        vb::Raise(vb::err::InvalidProcedureCall, Name());
    m_entries.erase(m_entries.begin() + index);
    // Removing the selected entry leaves nothing selected. Removing one above it moves the index
    // down: with 4 selected, removing 1 gives 3.
    if (m_listIndex == index)
        m_listIndex = -1;
    else if (m_listIndex > index)
        --m_listIndex;
}

void ListControl::Clear() {
    Touch();
    m_entries.clear();
    // NewIndex keeps whatever value it last had.
    m_listIndex = -1;
}

int ListControl::ListCount() const {
    Touch();
    return static_cast<int>(m_entries.size());
}

std::string ListControl::List(int index) const {
    Touch();
    // An index out of range, including -1, gives "" rather than an error; ListBox::Text relies on
    // this when nothing is selected.
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return {};
    return m_entries[static_cast<std::size_t>(index)].text;
}

void ListControl::SetList(int index, std::string text) {
    Touch();
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        vb::Raise(381, Name(), "Invalid property array index");
    m_entries[static_cast<std::size_t>(index)].text = std::move(text);
}

long ListControl::ItemData(int index) const {
    Touch();
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        vb::Raise(381, Name(), "Invalid property array index");
    return m_entries[static_cast<std::size_t>(index)].data;
}

void ListControl::SetItemData(int index, long value) {
    Touch();
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        vb::Raise(381, Name(), "Invalid property array index");
    m_entries[static_cast<std::size_t>(index)].data = value;
}

int ListControl::ListIndex() const {
    Touch();
    return m_listIndex;
}

void ListControl::SetListIndex(int index) {
    Touch();
    // Only -1 and the real entries are accepted; for example, with 3 entries the range is -1 .. 2.
    if (index < -1 || index >= static_cast<int>(m_entries.size()))
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    // Setting the current value again runs neither Selected nor Click.
    if (index == m_listIndex)
        return;
    m_listIndex = index;
    // Selected runs before Click, so a ComboBox's Text already shows the new entry when a Click
    // handler reads it.
    Selected();
    if (Live())
        Click.Raise();
}

int ListControl::NewIndex() const {
    Touch();
    return m_newIndex;
}
bool ListControl::Sorted() const {
    Touch();
    return m_sorted;
}
void ListControl::SetSorted(bool value) {
    Touch();
    m_sorted = value;
    // A stable sort, so entries whose texts differ only in case keep their relative order. Turning
    // Sorted off leaves the present order as it is.
    if (value)
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return vb::CompareNoCase(a.text, b.text) < 0;
        });
}
bool ListControl::IntegralHeight() const {
    Touch();
    return m_integralHeight;
}
void ListControl::SetIntegralHeight(bool value) {
    Touch();
    m_integralHeight = value;
}

// An exact match is searched for first across the whole list, and only then a match without regard
// to case. With {"ABC", "abc"}, looking for "abc" gives 1, not 0.
int ListControl::FindEntry(const std::string& text) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].text == text)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (vb::EqualsNoCase(m_entries[i].text, text))
            return static_cast<int>(i);
    return -1;
}

void ListControl::UserSelect(const std::string& text) {
    Touch();
    const int index = FindEntry(text);
    // The lookup comes before the visibility check, so a text that is not in the list is an error
    // even on a hidden or disabled control.
    if (index < 0)
        vb::Raise(vb::err::InvalidProcedureCall, Name(), "No entry \"" + text + "\" in " + Name());
    // A hidden or disabled control ignores the user's choice silently.
    if (!VisibleRaw() || !EnabledRaw())
        return;
    // Focus moves before the selection changes, so focus events come before Click.
    TakeFocus();
    SetListIndex(index);
}

void ListControl::CaptureDesign() {
    m_designEntries = m_entries;
    Control::CaptureDesign();
}

void ListControl::RestoreDesign() {
    m_entries = m_designEntries;
    // No entry is selected after a restore, whatever was selected at capture time.
    m_listIndex = -1;
    Control::RestoreDesign();
}

void ListControl::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &ListControl::GetFont, &ListControl::SetFont, Font{});
    list.Add("Sorted", &ListControl::Sorted, &ListControl::SetSorted, Defaults::Sorted);
    list.Add("IntegralHeight", &ListControl::IntegralHeight, &ListControl::SetIntegralHeight,
             Defaults::IntegralHeight);
    // ListIndex exists only at run time, so it is never saved as a design property.
    list.AddRunTime("ListIndex", &ListControl::ListIndex, &ListControl::SetListIndex);
}

ListBox::ListBox(Host* host, std::string name, int index)
    : ListControl(host, std::move(name), "ListBox", index) {}

std::string ListBox::Text() const {
    // With nothing selected, List(-1) makes this "".
    return List(ListIndex());
}

ComboBox::ComboBox(Host* host, std::string name, int index)
    : ListControl(host, std::move(name), "ComboBox", index) {
    // The base class setter is called directly because ComboBox::SetHeight refuses a height change
    // for the default style 0.
    Control::SetHeight(Defaults::Height);
}

int ComboBox::Style() const {
    Touch();
    return m_style;
}
void ComboBox::SetStyle(int style) {
    // Only 0 (dropdown combo), 1 (simple) and 2 (dropdown list) are accepted; anything else is
    // error 380.
    if (style < 0 || style > 2)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_style = style;
}

const std::string& ComboBox::Text() const {
    Touch();
    return m_text;
}

void ComboBox::SetText(std::string text) {
    Touch();
    // A dropdown list has no free text: its Text can only select an entry.
    if (m_style == 2) {
        const int index = text.empty() ? -1 : FindEntry(text);
        // An empty text clears the selection instead of looking for an empty entry.
        if (text.empty()) {
            SetListIndex(-1);
            return;
        }
        if (index < 0)
            vb::Raise(vb::err::PropertyIsReadOnly, Name(), "'Text' property is read-only");
        // Going through SetListIndex raises Click, and Selected replaces the Text with the entry's
        // own spelling. With an entry "Red", SetText("red") leaves Text as "Red".
        SetListIndex(index);
        return;
    }
    const bool changed = text != m_text;
    m_text = std::move(text);
    // For the editable styles, the selection moves straight to a matching entry, or to -1, without
    // Click.
    m_listIndex = FindEntry(m_text);
    if (changed && Live())
        Change.Raise();
}

void ComboBox::SetHeight(double value) {
    // Only the simple style (1) takes a new height; the others accept only the height they already
    // have.
    if (m_style != 1 && value != Height())
        vb::Raise(vb::err::PropertyIsReadOnly, Name(), "'Height' property is read-only");
    Control::SetHeight(value);
}

void ComboBox::UserType(const std::string& text) {
    Touch();
    // A dropdown list has no edit field, so the keys are ignored.
    if (m_style == 2)
        return;
    TypeKeys(text, [this](int keyAscii) {
        // Each key is handled on its own: the character is appended, the selection is dropped and
        // Change is raised, so typing "ab" raises Change twice.
        m_text += static_cast<char>(keyAscii);
        m_listIndex = -1;
        if (Live())
            Change.Raise();
    });
}

void ComboBox::Selected() {
    // With nothing selected, List(-1) makes this "".
    const std::string text = List(m_listIndex);
    const bool changed = text != m_text;
    m_text = text;
    // A dropdown list's Text only follows the selection, so only the editable styles raise Change
    // here.
    if (changed && m_style != 2 && Live())
        Change.Raise();
}

void ComboBox::Describe(PropertyList& list) const {
    ListControl::Describe(list);
    list.SetDefault("Height", ToPropertyValue(Defaults::Height));
    list.Add("Style", &ComboBox::Style, &ComboBox::SetStyle, Defaults::Style);
    // For a dropdown list, Text is a run-time property because it follows the selection.
    if (m_style == 2)
        list.AddRunTime("Text", &ComboBox::Text, &ComboBox::SetText); // follows the selection
    else
        list.Add("Text", &ComboBox::Text, &ComboBox::SetText, Defaults::Text);
}

} // namespace ui
