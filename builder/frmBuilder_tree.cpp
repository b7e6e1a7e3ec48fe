// The project tree, the information panel and the reference view of the main window.
#include "builder/frmBuilder.h"

#include "builder/EventLog.h"
#include "builder/FileNames.h"
#include "builder/ProjectNodes.h"
#include "builder/References.h"
#include "builder/VBProjectFile.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StateScopes.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "shared/ErrorReport.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// Removes every node and adds back the one group root, already expanded, so project nodes added
// later have a parent under tree::RootKey.
void frmBuilder::ClearTree() {
    auto& nodes = tvwProjects.GetNodes();
    nodes.Clear();
    auto& root = nodes.Add({}, ui::tvwChild, tree::RootKey, tree::RootText, "vbgroup");
    root.SetExpanded(true);
}

// Walks every node in order and compares keys with SamePath rather than ==, returning the first
// match or nullptr. Callers build the key with the same prefix as the tree, for example "x)"
// followed by the project path.
ui::Node* frmBuilder::FindNode(const std::string& key) {
    auto& nodes = tvwProjects.GetNodes();
    for (auto* node : nodes.Items())
        if (SamePath(node->Key(), key))
            return node;
    return nullptr;
}

// Forwards to the free function of the same name with the member collection, which is still null
// before the first project is added.
std::string frmBuilder::GetDependantProject(const std::string& refPath,
                                            const std::string& projectPath) const {
    return ::GetDependantProject(colMembers.get(), refPath, projectPath);
}

// A path already in the collection returns true at once, so dropping the same project twice adds
// no second set of nodes. Any vb::Error from reading the file or adding nodes returns false, with
// its description copied to why when the caller passes one.
bool frmBuilder::AddProject(const std::string& path, std::string* why) {
    if (InCollection(path, colMembers.get()))
        return true;
    VBProjectContents contents;
    try {
        contents = ReadVBProject(path);
        auto& nodes = tvwProjects.GetNodes();
        // Nodes are added in the order ProjectNodes returns them, each under the parent key its
        // spec names.
        for (const auto& spec : ProjectNodes(path, contents)) {
            auto& node = nodes.Add(spec.Parent, ui::tvwChild, spec.Key, spec.Text, spec.Image);
            if (spec.ForeColor)
                node.SetForeColor(*spec.ForeColor);
            // Reference and object nodes get their check mark, image and colour right away through
            // the click handler. At this point the new project is not yet in colMembers.
            if (StartsWith(spec.Key, "r-") || StartsWith(spec.Key, "o-"))
                tvwProjects_NodeClick(node);
        }
    } catch (const vb::Error& error) {
        if (why)
            *why = error.Description();
        return false;
    }
    // The collection is created on the first successful read, so code elsewhere must allow for it
    // being null.
    if (!colMembers)
        colMembers = std::make_unique<MemberCollection>();
    // Each step runs under ResumeNext, so a failure in one does not stop the ones after it: the
    // stale entry is removed, the member is added, and then the reference view is filled.
    vb::ResumeNext([&] {
        if (colMembers->Exists(path))
            colMembers->Remove(path);
    });
    vb::ResumeNext([&] { colMembers->Add(contents.Member, path); });
    vb::ResumeNext([&] { ShowProjectReferences(path); });
    // The project node's key is "x)" followed by the path. When it is found, it becomes the node
    // shown in the panel and the selected item.
    if (auto* project = FindNode("x)" + path)) {
        vb::ResumeNext([&] { ShowMemberInfo(*project); });
        vb::ResumeNext([&] { tvwProjects.SetSelectedItem(project); });
    }
    return true;
}

void frmBuilder::tvwProjects_NodeClick(ui::Node& node) {
    // The project is taken to be the node's grandparent (node, then folder, then project); nodes
    // without one pass an empty project name. Only the optional fields that CheckReferenceNode
    // returns are applied, and the node keeps its other values.
    vb::ResumeNext([&] {
        const ui::Node* folder = node.Parent();
        const ui::Node* project = folder ? folder->Parent() : nullptr;
        const auto check =
            CheckReferenceNode(node.Key(), node.Text(), project ? project->Text() : "", colMembers.get());
        if (check.Checked)
            node.SetChecked(*check.Checked);
        if (check.Image)
            node.SetImage(*check.Image);
        if (check.ForeColor)
            node.SetForeColor(*check.ForeColor);
    });
}

void frmBuilder::mnuToolsDependancies_Click() {
    // The hourglass scope is kept in an optional so it spans steps 10 to 40 and ends in step 40.
    // If that step never runs, the optional's destructor still ends the scope when the method
    // returns.
    std::optional<ui::MousePointerScope> hourglass;
    ErrorReport::RunSteps(": frmBuilder.mnuToolsDependancies_Click",
                          {
                              {10, [&] { hourglass.emplace(*this, ui::vbHourglass); }},
                              {20,
                               [&] {
                                   SetStatus("Scanning dependancies, please wait.");
                                   WriteLog("Scanning dependancies");
                               }},
                              {30,
                               [&] {
                                   // Every node in the tree goes through the click handler, not
                                   // just references; CheckReferenceNode decides per node what
                                   // changes.
                                   for (auto* node : tvwProjects.GetNodes().Items())
                                       tvwProjects_NodeClick(*node);
                               }},
                              {40,
                               [&] {
                                   SetStatus("Dependancy scan now complete.");
                                   hourglass.reset();
                               }},
                          });
}

void frmBuilder::tvwProjects_MouseDown(int button, int shift, double x, double y) {
    (void)shift;
    // The log text box is hidden on any press in the tree, whichever button is used.
    ErrorReport::RunSteps(": frmBuilder.tvwProjects_MouseDown",
                          {
                              {10, [&] { txtLogFile.SetVisible(false); }},
                              {20,
                               [&] {
                                   // The node under the pointer is selected and shown in the panel
                                   // before the button is looked at, so a right click also changes
                                   // the selection. A click on empty space selects nothing, and
                                   // the panel keeps its contents.
                                   ui::Node* node = tvwProjects.HitTest(x, y);
                                   if (node) {
                                       tvwProjects.SetSelectedItem(node);
                                       ShowMemberInfo(*node);
                                   }
                                   const bool project = node && StartsWith(node->Key(), "x)");
                                   // A project is dragged to the queue; the right button shows the
                                   // pop-up menu instead, which takes the release.
                                   if (button != 2) {
                                       if (project)
                                           tvwProjects.Drag(ui::vbBeginDrag);
                                       return;
                                   }
                                   // Remove and Build Now are also disabled while Busy() is true.
                                   // Add Project is always enabled, even when no node is under the
                                   // pointer.
                                   mnuTreePopupRemoveProject.SetEnabled(project && !Busy());
                                   mnuTreePopupDependancies.SetEnabled(project);
                                   mnuTreePopupGetLatest.SetEnabled(project);
                                   mnuTreePopupBuildNow.SetEnabled(project && !Busy());
                                   mnuTreePopupAddProject.SetEnabled(true);
                                   PopupMenu(mnuTreePopup);
                               }},
                          });
}

void frmBuilder::tvwProjects_KeyDown(int& keyCode, int shift) {
    (void)shift;
    ErrorReport::RunSteps(": frmBuilder.tvwProjects_KeyDown", {
                                                                  {10,
                                                                   [&] {
                                                                       // Key code 116 reruns the whole dependency scan; no
                                                                       // other key is handled.
                                                                       if (keyCode == 116)
                                                                           mnuToolsDependancies_Click();
                                                                   }},
                                                              });
}

// Every dropped file that is not added is named with the reason, and the build project changes only
// when a project was added.
void frmBuilder::tvwProjects_OLEDragDrop(const std::vector<std::string>& files) {
    // These are declared outside the steps because later steps read them after step 10 has filled
    // them in.
    bool added = false;
    std::string refused;
    ErrorReport::RunSteps(": frmBuilder.tvwProjects_OLEDragDrop",
                          {
                              {10,
                               [&] {
                                   // Each file is checked in this order: a case-insensitive ".vbp"
                                   // ending, then not a folder, then exists, then AddProject,
                                   // which fills why on failure. For example, "App.VBP" passes the
                                   // first test because LCase turns its last four characters into
                                   // ".vbp". A name shorter than four characters fails at once. A
                                   // project that is already loaded makes AddProject return true,
                                   // so it also counts as added.
                                   for (const auto& file : files) {
                                       std::string why;
                                       if (file.size() < 4 ||
                                           vb::LCase(file.substr(file.size() - 4)) != ".vbp")
                                           why = "It is not a project file (.vbp).";
                                       else if (win::FolderExists(file))
                                           why = "It is a folder, not a file.";
                                       else if (!win::FileExists(file))
                                           why = "No such file exists.";
                                       else if (AddProject(file, &why))
                                           added = true;
                                       // Refusals are joined with vbCrLf, one line per file. For
                                       // two bad files the message box shows two "Could not add"
                                       // lines.
                                       if (!why.empty())
                                           refused += (refused.empty() ? "" : vb::vbCrLf) + "Could not add " +
                                                      file + ": " + why;
                                   }
                               }},
                              {20, [&] { SetStatus("Re-Checking references"); }},
                              {30, [&] { mnuToolsDependancies_Click(); }},
                              {40,
                               [&] {
                                   // The build project is marked as changed only when at least one
                                   // file was accepted. The scan in step 30 runs either way.
                                   if (added)
                                       mbDirty = true;
                               }},
                              {50,
                               [&] {
                                   if (!refused.empty())
                                       ui::MsgBox(refused, ui::vbOKOnly + ui::vbExclamation);
                               }},
                          });
}

void frmBuilder::mnuTreePopupAddProject_Click() {
    // SetCancelError makes Cancel raise a vb::Error, which is caught so that a cancelled dialog
    // changes nothing.
    try {
        cdlBrowse.SetDefaultExt("*.vbp");
        cdlBrowse.SetDialogTitle("Select a VB Project to add to the list");
        cdlBrowse.SetFlags(ui::cdlOFNFileMustExist);
        cdlBrowse.SetFilter("VB Project Files (*.vbp)|*.vbp");
        cdlBrowse.SetCancelError(true);
        cdlBrowse.ShowOpen();
    } catch (const vb::Error&) {
        return;
    }
    // The failure reason is not collected here, and mbDirty is set even when the file is gone or
    // could not be read.
    vb::ResumeNext([&] {
        if (win::FileExists(cdlBrowse.FileName()))
            AddProject(cdlBrowse.FileName());
    });
    vb::ResumeNext([&] { SetStatus("Re-Checking references"); });
    vb::ResumeNext([&] { mnuToolsDependancies_Click(); });
    vb::ResumeNext([&] { SetStatus("Project Loaded"); });
    mbDirty = true;
}

void frmBuilder::mnuTreePopupRemoveProject_Click() {
    // Works on whatever node is selected. The pop-up menu enables this entry only for project
    // nodes.
    ui::Node* selected = tvwProjects.SelectedItem();
    if (!selected)
        return;
    // The text and key are copied before the node is removed, because the node is gone after that.
    // A project node's text is its path, which is also its key in the collection.
    const std::string path = selected->Text();
    const std::string key = selected->Key();
    vb::ResumeNext([&] {
        if (colMembers)
            colMembers->Remove(path);
    });
    vb::ResumeNext([&] { tvwProjects.GetNodes().Remove(key); });
    vb::ResumeNext([&] { mnuToolsDependancies_Click(); });
    mbDirty = true;
}

void frmBuilder::ShowMemberInfo(ui::Node& node) {
    // The first two characters of the key give the node's depth. Prefixes ending in "-" are two
    // levels below the project, prefixes ending in ")" are one level below, and "x)" is the
    // project itself. A key shorter than two characters matches none of these and returns.
    const std::string prefix = node.Key().substr(0, 2);
    ui::Node* project = nullptr;
    if (prefix == "o-" || prefix == "r-" || prefix == "i-" || prefix == "m-" || prefix == "u-")
        project = node.Parent() ? node.Parent()->Parent() : nullptr;
    else if (prefix == "r)" || prefix == "o)" || prefix == "m)" || prefix == "i)")
        project = node.Parent();
    else if (prefix == "x)")
        project = &node;
    // The root has no project: the panel and the reference view stay as they were.
    if (!project || !colMembers || !colMembers->Exists(project->Text()))
        return;
    const auto member = colMembers->Item(project->Text());
    // Shows a placeholder for an empty value; for example, a blank version shows "<no version
    // set>".
    const auto show = [](ui::Label& label, const std::string& value, const char* empty) {
        label.SetCaption(value.empty() ? empty : value);
    };
    vb::ResumeNext([&] { show(lblCompatability, member->Compatibility(), "<none set>"); });
    vb::ResumeNext([&] { show(lblFilename, project->Text(), "<not saved>"); });
    vb::ResumeNext([&] { show(lblProjectName, member->Name(), "<no name>"); });
    vb::ResumeNext([&] { show(lblVersion, member->Version(), "<no version set>"); });
    vb::ResumeNext([&] { show(lblBinary, member->BuildName(), "<not specified>"); });
    vb::ResumeNext([&] { ShowProjectReferences(project->Text()); });
}

// ---- The reference view ----

void frmBuilder::ShowProjectReferences(const std::string& path) {
    ErrorReport::RunSteps(": frmBuilder.ShowProjectReferences",
                          {
                              {10,
                               [&] {
                                   // A missing collection or member raises ObjectVariableNotSet
                                   // instead of leaving the view half built.
                                   const auto member = colMembers ? colMembers->Item(path) : nullptr;
                                   if (!member)
                                       vb::Raise(vb::err::ObjectVariableNotSet);
                                   // The same project, compared with SamePath, is not reloaded.
                                   // Callers that need a refresh clear m_referencesPath first, as
                                   // lvwData_KeyDown does.
                                   if (SamePath(m_referencesPath, path))
                                       return false;
                                   // The path is stored before any row is added, because
                                   // ShowReference reads m_referencesPath for the dependency test
                                   // and to expand the tree.
                                   m_referencesPath = path;
                                   lvwData.GetListItems().Clear();
                                   // References come first, then objects, and each is lowercased,
                                   // so row keys and all later prefix tests use lower case.
                                   for (const auto& reference : member->Refs())
                                       ShowReference(vb::LCase(reference));
                                   for (const auto& object : member->Objects())
                                       ShowReference(vb::LCase(object));
                                   return true;
                               }},
                          });
}

void frmBuilder::ShowReference(const std::string& reference) {
    // Fields are separated by "#". The helper returns an empty string for a field past the end, so
    // a short reference leaves those columns blank.
    const auto fields = vb::Split(reference, "#");
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    ui::ListItem* row = nullptr;
    // The whole lowercased reference is the row key. If Add raises, row stays null and the
    // reference is skipped.
    vb::ResumeNext([&] { row = &lvwData.GetListItems().Add({}, reference); });
    if (!row)
        return;
    // References starting with "*\a" are project references: column 0 shows their first field as
    // it is, while the others go through GetGUID.
    const bool project = StartsWith(reference, "*\\a");
    vb::ResumeNext([&] { row->SetText(project ? field(0) : GetGUID(field(0))); });
    vb::ResumeNext([&] { row->SetSubItems(1, field(1)); });
    std::string file;
    // References starting with "*\" take the file from the fourth field. The others take the
    // trimmed text after the first ';' in the third field; for example, "x; a.dll" gives "a.dll".
    if (StartsWith(reference, "*\\"))
        file = field(3);
    else if (const auto semicolon = field(2).find(';'); semicolon != std::string::npos)
        file = vb::Trim(field(2).substr(semicolon + 1));
    vb::ResumeNext([&] { row->SetSubItems(2, file); });
    std::string image, comment, registryPath;
    // A dependency on another project in the group wins over everything else. Other non-project
    // references are classified by RefType, which also fills comment and registryPath. Project
    // references outside the group still get the dependency image, with no comment.
    if (!GetDependantProject(file, m_referencesPath).empty()) {
        image = refimage::Dependancy;
        comment = "Dependant on other project in group";
    } else if (!project) {
        image = RefType(GetGUID(field(0)), field(1), file, comment, registryPath);
    } else {
        image = refimage::Dependancy;
    }
    vb::ResumeNext([&] { row->SetSmallIcon(image); });
    vb::ResumeNext([&] { row->SetSubItems(3, registryPath); });
    vb::ResumeNext([&] { row->SetSubItems(4, field(4)); });
    vb::ResumeNext([&] { row->SetSubItems(5, comment); });
    // An invalid reference expands the project node and its "r)" node, so the problem is visible
    // in the tree.
    if (image == refimage::Invalid) {
        vb::ResumeNext([&] {
            if (auto* node = FindNode("x)" + m_referencesPath))
                node->SetExpanded(true);
            if (auto* node = FindNode("r)" + m_referencesPath))
                node->SetExpanded(true);
        });
    }
    vb::ResumeNext([&] { ColorItem(*row, ReferenceColor(image)); });
}

void frmBuilder::ColorItem(ui::ListItem& item, long color) {
    ErrorReport::RunSteps(": frmBuilder.ColorItem", {
                                                        {10,
                                                         [&] {
                                                             // The list draws a row's sub-items in
                                                             // the row's colour.
                                                             item.SetForeColor(color);
                                                         }},
                                                    });
}

// Column indexes start at 1 and sort keys at 0, hence the -1. Each click flips the sort order
// between 0 and 1, whichever column was clicked.
void frmBuilder::lvwData_ColumnClick(ui::ColumnHeader& column) {
    ErrorReport::RunSteps(": frmBuilder.lvwData_ColumnClick",
                          {
                              {10,
                               [&] {
                                   lvwData.SetSortKey(column.Index() - 1);
                                   lvwData.SetSortOrder(lvwData.SortOrder() == 0 ? 1 : 0);
                                   lvwData.SetSorted(true);
                               }},
                          });
}

void frmBuilder::lvwData_ItemClick(ui::ListItem& item) {
    ErrorReport::RunSteps(": frmBuilder.lvwData_ItemClick",
                          {
                              {10,
                               [&] {
                                   // Recomputes the row's image from its current columns, using
                                   // column 2 as the file and the row text as the GUID or the raw
                                   // project reference. comment and registryPath are thrown away,
                                   // so columns 3 and 5 keep what ShowReference put in them.
                                   std::string image;
                                   if (!GetDependantProject(item.SubItems(2), m_referencesPath).empty() ||
                                       StartsWith(item.Text(), "*\\a")) {
                                       image = refimage::Dependancy;
                                   } else {
                                       std::string comment, registryPath;
                                       image = RefType(item.Text(), item.SubItems(1), item.SubItems(2),
                                                       comment, registryPath);
                                   }
                                   item.SetSmallIcon(image);
                                   ColorItem(item, ReferenceColor(image));
                               }},
                          });
}

void frmBuilder::lvwData_KeyDown(int& keyCode, int shift) {
    (void)shift;
    ErrorReport::RunSteps(": frmBuilder.lvwData_KeyDown",
                          {
                              {10,
                               [&] {
                                   // Key code 116 reloads the view. Nothing is done when no
                                   // project is shown.
                                   if (keyCode != 116 || m_referencesPath.empty())
                                       return;
                                   const std::string path = m_referencesPath;
                                   // Clearing the path gets past the same-project check in
                                   // ShowProjectReferences, so the rows are rebuilt.
                                   m_referencesPath.clear();
                                   ShowProjectReferences(path);
                               }},
                          });
}

void frmBuilder::lvwData_MouseDown(int button, int shift, double x, double y) {
    (void)shift;
    ErrorReport::RunSteps(": frmBuilder.lvwData_MouseDown", {
                                                                {10,
                                                                 [&] {
                                                                     // Only the right button acts here. The row under the
                                                                     // pointer is selected, and Register is offered only
                                                                     // for invalid rows while Unregister is offered for
                                                                     // all others.
                                                                     if (button != 2)
                                                                         return;
                                                                     ui::ListItem* row = RowAt(lvwData, x, y);
                                                                     if (!row)
                                                                         return;
                                                                     row->SetSelected(true);
                                                                     const bool invalid = row->SmallIcon() ==
                                                                                          refimage::Invalid;
                                                                     mnuDataPopupReg.SetEnabled(invalid);
                                                                     mnuDataPopupUnReg.SetEnabled(!invalid);
                                                                     mnuDataPopupBrowse.SetEnabled(true);
                                                                     PopupMenu(mnuDataPopup);
                                                                 }},
                                                            });
}
