/*
 * Implements the to-do list component. The constructor registers its dispatch members, and
 * ShowList, SaveList and LoadList move the items between m_items, a frmToDo window and the data
 * file. The window holds a raw pointer back to the list, which ShowList sets and the destructor
 * clears. On closing, the window returns its items through SetItems and then calls WindowClosed,
 * which raises Unloaded. SaveList and LoadList raise InvalidProcedureCall before touching the disk
 * while DataFile is empty.
 */
#include "platform/todo/ToDoList.h"

#include "platform/todo/frmToDo.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace todo {

namespace {

// One item per line; the break after the last item ends it and starts none.
std::vector<std::string> ItemsOf(std::string_view text) {
    std::vector<std::string> items;
    for (const auto line : vb::SplitLines(text))
        items.emplace_back(line);
    // Only the one empty line that the last break leaves is dropped. For example, "a" CR LF "b" CR
    // LF gives the two items a and b. An empty line in the middle stays an item.
    if (items.back().empty())
        items.pop_back();
    return items;
}

} // namespace

// The order of the Declare calls fixes each member's dispatch position, counted from 1. The test
// addresses positions 2 and 4 to 8 by number, so inserting or reordering a declaration moves those
// positions.
ToDoList::ToDoList() {
    DeclareProperty("Version", [] { return vb::Variant("1.0"); });
    DeclareProperty(
        "DataFile", [this] { return vb::Variant(m_dataFile); },
        [this](const vb::Variant& value) { m_dataFile = vb::CStr(value); });
    DeclareProperty("Count", [this] { return vb::Variant(static_cast<std::int32_t>(m_items.size())); });
    DeclareProperty(
        "ReadOnly", [this] { return vb::Variant(m_readOnly); },
        [this](const vb::Variant& value) { m_readOnly = vb::CBool(value); });
    DeclareProperty(
        "Caption", [this] { return vb::Variant(m_caption); },
        [this](const vb::Variant& value) { m_caption = vb::CStr(value); });
    DeclareMethod("ShowList", [this](com::Args&) {
        ShowList();
        return vb::Variant();
    });
    DeclareMethod("SaveList", [this](com::Args&) {
        SaveList();
        return vb::Variant();
    });
    DeclareMethod("LoadList", [this](com::Args&) {
        LoadList();
        return vb::Variant();
    });
}

ToDoList::~ToDoList() {
    if (!m_window)
        return;
    // With the owner cleared first, Form_Unload returns at once, so a list being destroyed neither
    // takes its items back nor raises Unloaded.
    m_window->SetOwner(nullptr); // going away: no event, nothing handed back
    m_window->Unload();
}

void ToDoList::ShowList() {
    // A window that is still loaded is only brought to the front, so repeated calls keep one
    // window. Otherwise a new form replaces any closed one.
    if (m_window && m_window->IsLoaded()) {
        m_window->ZOrder(0);
        return;
    }
    m_window = ui::New<frmToDo>();
    // The owner must be set before Show, because Form_Load reads the caption, items and ReadOnly
    // from it.
    m_window->SetOwner(this);
    m_window->Show(ui::vbModeless);
}

void ToDoList::SaveList() const {
    if (m_dataFile.empty())
        vb::Raise(vb::err::InvalidProcedureCall, "ToDoList", "No data file is set");
    std::string text;
    // Every item ends in CR LF, the last one included, so an empty list writes an empty file.
    for (const auto& item : m_items)
        text += item + "\r\n";
    win::WriteFileAtomic(win::ToNative(m_dataFile), text);
}

void ToDoList::LoadList() {
    if (m_dataFile.empty())
        vb::Raise(vb::err::InvalidProcedureCall, "ToDoList", "No data file is set");
    // A missing file empties the list instead of failing.
    if (!win::FileExists(m_dataFile)) {
        m_items.clear();
        return;
    }
    // m_items is replaced only after the read returns, so a read that raises leaves the old items
    // in place.
    m_items = ItemsOf(win::ReadFileBytes(win::ToNative(m_dataFile), kMaxDataFileSize));
}

void ToDoList::WindowClosed() {
    // The window stays with the list (it is being unloaded right now); a later ShowList makes a new one.
    if (Unloaded)
        Unloaded();
}

} // namespace todo
