#pragma once
// todo::frmToDo: the to-do list's window. It shows the items of its list; while the list is not
// read-only, cmdAdd adds the text of txtItem and cmdRemove removes the selected item. Closing it (the
// close box or cmdClose) hands the items back to the list and raises the list's Unloaded.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"

namespace todo {

class ToDoList;

class frmToDo : public ui::Form {
public:
    ui::ListBox lstItems{this, "lstItems"};
    ui::TextBox txtItem{this, "txtItem"};
    ui::CommandButton cmdAdd{this, "cmdAdd"};
    ui::CommandButton cmdRemove{this, "cmdRemove"};
    ui::CommandButton cmdClose{this, "cmdClose"};

    frmToDo();

    // The list this window shows; set before it is loaded.
    void SetOwner(ToDoList* owner) { m_owner = owner; }

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdClose_Click();

    ToDoList* m_owner{nullptr};
};

} // namespace todo
