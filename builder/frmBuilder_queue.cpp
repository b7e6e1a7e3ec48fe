// The build queue of the main window.
#include "builder/frmBuilder.h"

#include "builder/FileNames.h"
#include "builder/QueueOrder.h"
#include "builder/References.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/win/ShellExecute.h"
#include "shared/ErrorReport.h"

namespace {

// Reads a queue row back into a QueueRow, taking sub-items 1 to 4 in the order InsertRow writes
// them; the row's own text, its position number, is left out because RefreshQueue rebuilds it.
QueueRow RowOf(const ui::ListItem& item) {
    return {item.Checked(), item.SubItems(1), item.SubItems(2), item.SubItems(3), item.SubItems(4)};
}

// Adds a row at the given 1-based index, or at the end when the index is empty, and copies every
// field of the QueueRow into it; callers run RefreshQueue afterwards so the row's number matches
// its place.
ui::ListItem& InsertRow(ui::ListView& queue, std::optional<int> index, const QueueRow& row) {
    auto& item = queue.GetListItems().Add(index, row.Project, "1", "", "vbproject");
    item.SetSubItems(1, row.Project);
    item.SetSubItems(2, row.Dependancy);
    item.SetSubItems(3, row.Compatability);
    item.SetSubItems(4, row.LastUpdated);
    item.SetChecked(row.Checked);
    return item;
}

} // namespace

// The coordinates are not used: the row is whichever one is selected, or null when none is, so a
// right-click acts on the current selection.
ui::ListItem* frmBuilder::RowAt(ui::ListView& list, double x, double y) {
    (void)x, (void)y;
    return list.SelectedItem();
}

// Numbers each row by its place in the list, starting at 1; it has to run after every insert,
// removal or sort, because the list never renumbers itself.
void frmBuilder::RefreshQueue() {
    ErrorReport::RunSteps(": frmBuilder.RefreshQueue",
                          {
                              {10,
                               [&] {
                                   int position = 0;
                                   for (auto* row : lvwQueue.GetListItems().Items())
                                       row->SetText(std::to_string(++position));
                               }},
                          });
}

// Returns the first loaded project that the member depends on, or an empty string when there is
// none. Each reference is first matched directly against the loaded projects, and only then
// through the file it names.
std::string frmBuilder::QueueDependancy(const clsMember& member, const std::string& project) const {
    for (const auto& reference : member.Refs()) {
        if (auto found = ReferencedProject(colMembers.get(), reference, project); !found.empty())
            return found;
        // The file is the text after the first ';' of the third '#' field, trimmed, or else the
        // fourth field. For example, "A#B#C; D" gives "D", and "A#B#C#D" gives "D".
        const auto fields = vb::Split(reference, "#");
        std::string file;
        if (fields.size() > 2 && fields[2].find(';') != std::string::npos)
            file = vb::Trim(fields[2].substr(fields[2].find(';') + 1));
        else if (fields.size() > 3)
            file = fields[3];
        if (auto found = GetDependantProject(file, project); !found.empty())
            return found;
    }
    // Objects are checked only after no reference matched, so a match through a reference always
    // takes precedence over one through an object.
    for (const auto& object : member.Objects())
        if (auto found = GetDependantProject(ReferencedFile(object), project); !found.empty())
            return found;
    return {};
}

void frmBuilder::lvwQueue_DragDrop(ui::Control& source, double x, double y) {
    (void)x, (void)y;
    // Only drops that come from the project tree are taken, and only when the selected node's key
    // starts with "x)"; ItemClick looks up nodes by that same prefix followed by the path.
    if (source.Name() != "tvwProjects")
        return;
    ui::Node* node = tvwProjects.SelectedItem();
    if (!node || node->Key().rfind("x)", 0) != 0)
        return;
    const std::string path = node->Text();
    // A path that is already queued, as SamePath compares it, is not added a second time.
    for (auto* row : lvwQueue.GetListItems().Items())
        if (SamePath(row->SubItems(1), path))
            return;
    ui::ListItem* row = nullptr;
    // Any error while adding the row is skipped, and row then stays null, which also skips the two
    // detail steps below.
    vb::ResumeNext([&] {
        row = &lvwQueue.GetListItems().Add({}, path, std::to_string(lvwQueue.GetListItems().Count() + 1), "",
                                           "vbproject");
        row->SetSubItems(1, path);
        row->SetChecked(true);
    });
    if (row) {
        // Each step runs under its own ResumeNext, so a failure in one still lets the other run.
        vb::ResumeNext([&] { FillQueueRowDetails(*row); });
        vb::ResumeNext([&] { row->SetSubItems(2, QueueDependancy(*colMembers->Item(path), path)); });
    }
    RefreshQueue();
    mbDirty = true;
}

void frmBuilder::lvwQueue_ColumnClick(ui::ColumnHeader& column) {
    ErrorReport::RunSteps(": frmBuilder.lvwQueue_ColumnClick",
                          {
                              {10,
                               [&] {
                                   // The sort key is zero-based while column indexes start at 1.
                                   // Each click flips the order between 0 and 1 whichever column
                                   // was clicked, so a click on a new column can start out
                                   // descending.
                                   lvwQueue.SetSortKey(column.Index() - 1);
                                   lvwQueue.SetSortOrder(lvwQueue.SortOrder() == 0 ? 1 : 0);
                                   lvwQueue.SetSorted(true);
                               }},
                              {20, [&] { RefreshQueue(); }},
                              {30, [&] { mbDirty = true; }},
                          });
}

void frmBuilder::lvwQueue_DblClick() {
    // Opens the selected project's file through the shell "open" verb; any failure is ignored.
    vb::ResumeNext([&] {
        if (auto* row = lvwQueue.SelectedItem())
            win::ShellExecute(0, "open", row->SubItems(1), "", "", win::SW_SHOWNORMAL);
    });
}

void frmBuilder::lvwQueue_ItemClick(ui::ListItem& item) {
    ErrorReport::RunSteps(": frmBuilder.lvwQueue_ItemClick",
                          {
                              {10,
                               [&] {
                                   // A row with no matching tree node raises ElementNotFound, so
                                   // RunSteps reports the error instead of the selection silently
                                   // staying where it was.
                                   ui::Node* node = FindNode("x)" + item.SubItems(1));
                                   if (!node)
                                       vb::Raise(vb::err::ElementNotFound, "TreeView", "Element not found");
                                   tvwProjects.SetSelectedItem(node);
                                   node->EnsureVisible();
                               }},
                          });
}

void frmBuilder::lvwQueue_ItemCheck(ui::ListItem& item) {
    (void)item;
    mbDirty = true;
}

void frmBuilder::lvwQueue_KeyDown(int& keyCode, int shift) {
    vb::ResumeNext([&] {
        // Only a held modifier key (shift nonzero) turns the Up (38) and Down (40) keys into queue
        // moves, and nothing moves while there is no selection or Busy() holds.
        if (shift == 0 || !lvwQueue.SelectedItem() || Busy())
            return;
        if (keyCode == 38)
            mnuQueueMoveUp_Click();
        else if (keyCode == 40)
            mnuQueueMoveDown_Click();
    });
}

void frmBuilder::lvwQueue_MouseDown(int button, int shift, double x, double y) {
    (void)shift;
    ErrorReport::RunSteps(": frmBuilder.lvwQueue_MouseDown", {
                                                                 {10,
                                                                  [&] {
                                                                      // Only the right button (2) selects the row and
                                                                      // opens the queue menu.
                                                                      if (button != 2)
                                                                          return;
                                                                      ui::ListItem* row =
                                                                          RowAt(lvwQueue, x, y);
                                                                      if (!row)
                                                                          return;
                                                                      row->SetSelected(true);
                                                                      PopupMenu(mnuQueue);
                                                                  }},
                                                             });
}

// Moves the selected row by step places through a remove and re-insert. For example, with 5 rows,
// selection at 2 and step +1, the target is 3; a move from 1 with step -1 gives 0 and stops.
void frmBuilder::MoveQueueRow(int step) {
    auto& items = lvwQueue.GetListItems();
    ui::ListItem* selected = lvwQueue.SelectedItem();
    if (items.Count() == 1 || !selected)
        return;
    const int position = selected->Index();
    const int target = position + step;
    if (target < 1 || target > items.Count())
        return;
    QueueRow row = RowOf(*selected);
    // A moved row loses its last-updated value.
    row.LastUpdated.clear();
    items.Remove(position);
    InsertRow(lvwQueue, target, row);
    RefreshQueue();
    items.Item(position).SetSelected(true);
    mbDirty = true;
}

void frmBuilder::mnuQueueMoveUp_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuQueueMoveUp_Click", {
                                                                   {10, [&] { MoveQueueRow(-1); }},
                                                               });
}

void frmBuilder::mnuQueueMoveDown_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuQueueMoveDown_Click", {
                                                                     {10, [&] { MoveQueueRow(1); }},
                                                                 });
}

void frmBuilder::mnuQueueRemove_Click() {
    ErrorReport::RunSteps(
        ": frmBuilder.mnuQueueRemove_Click",
        {
            {10,
             [&] {
                 ui::ListItem* selected = lvwQueue.SelectedItem();
                 // Returning false ends the steps here, just as step 20 of the mail menu returns
                 // false to keep step 30 from turning the timer off, so a cancelled removal
                 // neither renumbers nor marks the queue dirty.
                 if (!selected)
                     return false;
                 if (ui::MsgBox("Remove item from queue???", ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
                     return false;
                 lvwQueue.GetListItems().Remove(selected->Index());
                 return true;
             }},
            {20, [&] { RefreshQueue(); }},
            {30, [&] { mbDirty = true; }},
        });
}

void frmBuilder::mnuQueueEmpty_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuQueueEmpty_Click",
                          {
                              {10,
                               [&] {
                                   // Emptying a queue that is already empty does not mark it
                                   // dirty.
                                   if (lvwQueue.GetListItems().Count() > 0)
                                       mbDirty = true;
                                   lvwQueue.GetListItems().Clear();
                               }},
                          });
}

void frmBuilder::mnuQueueArrange_Click() {
    ErrorReport::RunSteps(
        ": frmBuilder.mnuQueueArrange_Click",
        {
            {10,
             [&] {
                 std::vector<QueueRow> rows;
                 for (auto* item : lvwQueue.GetListItems().Items())
                     rows.push_back(RowOf(*item));
                 // Every reference and object of a queued project that names another loaded project's
                 // file, or another loaded project itself.
                 const auto referencesOf = [this](const QueueRow& row) {
                     std::vector<std::string> projects;
                     if (!colMembers || !colMembers->Exists(row.Project))
                         return projects;
                     const auto& member = *colMembers->Item(row.Project);
                     for (const auto* list : {&member.Refs(), &member.Objects()})
                         for (const auto& reference : *list) {
                             std::string found = ReferencedProject(colMembers.get(), reference, row.Project);
                             if (found.empty())
                                 found = GetDependantProject(ReferencedFile(reference), row.Project);
                             if (!found.empty())
                                 projects.push_back(found);
                         }
                     return projects;
                 };
                 const auto arranged = ArrangeQueue(rows, referencesOf);
                 // The queue is marked dirty only when the arranged rows differ from the rows as
                 // they were read.
                 if (arranged.Rows != rows)
                     mbDirty = true;
                 auto& items = lvwQueue.GetListItems();
                 // The list is rebuilt from the arranged rows; RowOf kept each row's check mark
                 // and last-updated value, so both survive.
                 items.Clear();
                 for (const auto& row : arranged.Rows)
                     InsertRow(lvwQueue, std::nullopt, row);
                 RefreshQueue();
                 if (!arranged.Cycle.empty()) {
                     // Said, not only shown in the status line, which the next scan overwrites.
                     const std::string cycle = "Dependancy cycle between " + vb::Join(arranged.Cycle, ", ");
                     SetStatus(cycle);
                     ui::MsgBox(cycle + vb::vbCrLf + "Their order in the queue is kept as it was.",
                                ui::vbOKOnly + ui::vbExclamation);
                 }
             }},
        });
}

void frmBuilder::MarkAll(bool checked) {
    // The queue is marked dirty only when at least one row's check mark actually changes.
    for (auto* row : lvwQueue.GetListItems().Items()) {
        if (row->Checked() != checked)
            mbDirty = true;
        row->SetChecked(checked);
    }
}

void frmBuilder::mnuQueueMarkAll_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuQueueMarkAll_Click", {
                                                                    {10, [&] { MarkAll(true); }},
                                                                });
}

void frmBuilder::mnuQueueUnMarkAll_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuQueueUnMarkAll_Click", {
                                                                      {10, [&] { MarkAll(false); }},
                                                                  });
}
