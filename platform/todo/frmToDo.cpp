/*
 * Implements the to-do window. The constructor lays out a list box, a text box and three buttons,
 * and wires each button's Click to a handler. Form_Load copies the owner's caption, items and
 * read-only state into the controls. Form_Unload copies the list box back into the owner and then
 * notifies it. With no owner, both do nothing, which is how the list's destructor closes the
 * window without an event.
 */
#include "platform/todo/frmToDo.h"

#include "platform/todo/ToDoList.h"

namespace todo {

frmToDo::frmToDo() : Form("frmToDo", {"MS Sans Serif", 8.25}) {
    SetCaption("To Do");
    SetBorderStyle(ui::vbSizableToolWindow);
    SetClientSize(4680, 3600);
    lstItems.Move(120, 120, 4440, 2400);
    txtItem.Move(120, 2640, 4440, 315);
    cmdAdd.Move(120, 3120, 1335, 375);
    cmdAdd.SetCaption("&Add");
    // With cmdAdd as the default button and cmdClose as the cancel button, Enter adds an item and
    // Escape closes the window.
    cmdAdd.SetDefault(true);
    cmdRemove.Move(1680, 3120, 1335, 375);
    cmdRemove.SetCaption("&Remove");
    cmdClose.Move(3225, 3120, 1335, 375);
    cmdClose.SetCaption("&Close");
    cmdClose.SetCancel(true);
    cmdAdd.Click.Handle(this, &frmToDo::cmdAdd_Click);
    cmdRemove.Click.Handle(this, &frmToDo::cmdRemove_Click);
    cmdClose.Click.Handle(this, &frmToDo::cmdClose_Click);
}

void frmToDo::Form_Load() {
    if (!m_owner)
        return;
    SetCaption(m_owner->Caption());
    for (const auto& item : m_owner->Items())
        lstItems.AddItem(item);
    // cmdClose stays enabled, so a read-only window can still be closed.
    const bool editable = !m_owner->ReadOnly();
    txtItem.SetEnabled(editable);
    cmdAdd.SetEnabled(editable);
    cmdRemove.SetEnabled(editable);
}

void frmToDo::Form_Unload(int&) {
    if (!m_owner)
        return;
    std::vector<std::string> items;
    items.reserve(lstItems.ListCount());
    for (int i = 0; i < lstItems.ListCount(); ++i)
        items.push_back(lstItems.List(i));
    m_owner->SetItems(std::move(items));
    // The items go back before WindowClosed, so an Unloaded handler already sees the edited list.
    m_owner->WindowClosed();
}

void frmToDo::cmdAdd_Click() {
    // Empty text adds nothing. Otherwise the box is cleared for the next item.
    if (txtItem.Text().empty())
        return;
    lstItems.AddItem(txtItem.Text());
    txtItem.SetText("");
}

void frmToDo::cmdRemove_Click() {
    // ListIndex is negative when nothing is selected, and then nothing is removed.
    if (lstItems.ListIndex() >= 0)
        lstItems.RemoveItem(lstItems.ListIndex());
}

void frmToDo::cmdClose_Click() {
    Unload();
}

} // namespace todo
