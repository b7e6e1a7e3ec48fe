// frmOptions: the template editor (tree, editors, pop-up menus, tag boxes) and its keyword colouring.
#include "addin/options/frmOptions.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/module/AddInModule.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WindowServices.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Process.h"
#include "shared/ErrorReport.h"

namespace {

// Key of the tree's root node; the root is never a template, new templates are added as its
// children, and after a delete its first child is selected.
constexpr const char* kRoot = "root";
// Key of the node that edits the engine's comment template in rtfHeader instead of a file pair.
constexpr const char* kCommentHeader = "CommentHeader@";
// Put on rtfHeader's Tag while it shows the comment template; SaveTemplate and the launch-editor
// menu check it to send the text to the engine rather than to template files.
constexpr const char* kCommentTag = "Comment@";
// The tag of a node added by "Add New Template" until its pair is saved: it has no files yet, so the
// files of its name, should there be any, are another template's.
constexpr const char* kNewTemplateTag = "New@";
// Passed to SetSelColor for every placeholder match; the rest of the text is set to colour 0.
constexpr long kPlaceholderColor = 255;

// The placeholders the editors show in red, in the order they are coloured.
constexpr const char* kPlaceholders[] = {
    "%sProcName%",   "%sModule%", "%ModuleName%", "%ProcName%", "%FileName%", "%ProcType%", "%SourceProject%",
    "%ProjectName%", "%AppName%", "%Scope%",      "%PrevLine%", "%User%",     "%Date%",     "%Time%"};

// True only for an existing path that is not a folder, so a folder named like a template file
// counts as missing.
bool PlainFileExists(const std::string& path) {
    return win::FileExists(path) && !win::FolderExists(path);
}

// A template node whose name can name its files: not the root, not the comment header.
bool IsTemplateNode(const ui::Node* node) {
    // Null-safe. It compares the node's key, not its text, so a renamed node is still judged by
    // the key it was given.
    return node && node->Key() != kRoot && node->Key() != kCommentHeader;
}

// Joins the name straight onto TemplatePath with no separator added; callers add ".hdr" or ".ftr".
// For example "Std" becomes TemplatePath()+"Std", then "Std.hdr". Callers check IsPlainFileName
// first, except the load path.
std::string TemplateBase(const std::string& name) {
    return EnsureEngine().TemplatePath() + name;
}

void TellNameTaken(const std::string& name) {
    ui::MsgBox("There is already a template called " + name + ", please select another name.", ui::vbOKOnly,
               ui::ApplicationTitle());
}

// Either file alone makes the name taken. Unlike PlainFileExists, this does not rule out folders.
bool TemplateFileExists(const std::string& base) {
    return win::FileExists(base + ".hdr") || win::FileExists(base + ".ftr");
}

void TellInvalidName(const std::string& name) {
    ui::MsgBox("\"" + name +
                   "\" cannot be a template's name: please type a file name without a folder or wildcards.",
               ui::vbOKOnly, ui::ApplicationTitle());
}

} // namespace

// Points both editors at the pair named Name, or shows a message in an editor whose file is
// missing. The hourglass is set first and restored last.
void frmOptions::LoadTemplates(const std::string& Name) {
    ErrorReport::RunSteps(": frmOptions.LoadTemplates",
                          {{10, [&] { SetMousePointer(ui::vbHourglass); }},
                           {20,
                            [&] {
                                // A blank name loads nothing, and both editors keep whatever they
                                // held.
                                if (vb::Trim(Name).empty())
                                    return;
                                // Pairs each editor with its extension and its missing-file
                                // message, so the header and footer go through the same steps.
                                struct Part {
                                    ui::RichTextBox& editor;
                                    const char* extension;
                                    const char* missing;
                                };
                                for (const Part& part :
                                     {Part{rtfHeader, ".hdr", "Cannot find header template."},
                                      Part{rtfFooter, ".ftr", "Cannot find footer template."}}) {
                                    const std::string path = TemplateBase(Name) + part.extension;
                                    // A folder named like the file, for example "Std.hdr", is
                                    // treated as a missing template.
                                    if (PlainFileExists(path)) {
                                        part.editor.SetFileName(path);
                                        // Colours the placeholders in the text just loaded.
                                        Highlight(part.editor, false);
                                    } else {
                                        // The empty file name keeps a stale path from being reused
                                        // by SaveTemplate's last branch or by the launch-editor
                                        // menu.
                                        part.editor.SetFileName("");
                                        part.editor.SetText(part.missing);
                                    }
                                }
                            }},
                           {30, [&] { SetMousePointer(ui::vbDefault); }}});
}

// Saves through one of three routes. In comment mode the text goes to the engine. For a template
// node with a plain name, the pair named after the node is written. Otherwise each editor is
// written back to the file it was loaded from. The project-update question is asked only when done
// stays false.
void frmOptions::SaveTemplate() {
    // Becomes true in comment mode, or when the footer file already existed before this save. In
    // every other case the user is asked about updating projects.
    bool done = false;
    try {
        ui::Node* node = tvwTemplates.SelectedItem();
        // Checked before the node, because in comment mode the selected node is the comment header
        // and its text names no files.
        if (rtfHeader.Tag() == kCommentTag) {
            EnsureEngine().SetCommentTemplate(rtfHeader.Text());
            done = true;
        } else if (IsTemplateNode(node) && IsPlainFileName(node->Text())) {
            // The pair named after the node; a new template's pair is created here, never over
            // another template's files.
            const std::string base = TemplateBase(node->Text());
            // Returning here skips the reset of mbTemplateChanged, so the edits stay pending and
            // the user can rename the node and save again.
            if (node->Tag() == kNewTemplateTag && TemplateFileExists(base)) {
                TellNameTaken(node->Text());
                return;
            }
            // Read before SaveFile, which creates the footer. A new template therefore leaves done
            // false.
            done = PlainFileExists(base + ".ftr");
            rtfFooter.SaveFile(base + ".ftr", ui::rtfText);
            rtfHeader.SaveFile(base + ".hdr", ui::rtfText);
            // Clearing the New@ tag makes later renames and deletes treat the files of this name
            // as the node's own.
            node->SetTag("");
        } else {
            // Reached, for example, when the root is selected. An editor with no file name raises,
            // and the catch below reports it.
            for (ui::RichTextBox* editor : {&rtfHeader, &rtfFooter}) {
                if (editor->FileName().empty())
                    vb::Raise(vb::err::FileNotFound, editor->Name(), "The template has no file to save to.");
                editor->SaveFile(editor->FileName(), ui::rtfText);
            }
        }
    } catch (const vb::Error& e) {
        // Returning here leaves mbTemplateChanged set. The next tree click asks again, then clears
        // the flag whatever the answer.
        ui::MsgBox("Could not save template changes." + std::string(vb::vbCrLf) + e.Description(),
                   ui::vbOKOnly, ui::ApplicationTitle());
        return;
    }
    mbTemplateChanged = false;
    if (!done && ui::MsgBox("Do you wish to change all inserted templates in every open project?",
                            ui::vbYesNo + ui::vbQuestion, ui::ApplicationTitle()) == ui::vbYes)
        AddIn::UpdateProjectTemplates();
}

// Shows or hides the editors together with their tag boxes and dividers. Both editors' text is
// emptied on every real change.
void frmOptions::EditingControls(bool Show) {
    ErrorReport::RunSteps(": frmOptions.EditingControls",
                          {{10, [&] {
                                // Repeated calls with the same value do nothing, so the editors'
                                // text is not wiped twice.
                                if (Show == mbEditingShown)
                                    return;
                                mbEditingShown = Show;
                                for (ui::RichTextBox* editor : {&rtfHeader, &rtfFooter}) {
                                    editor->SetVisible(Show);
                                    editor->SetText("");
                                }
                                for (ui::Control* control : std::initializer_list<ui::Control*>{
                                         &txtBlockStart, &txtBlockEnd, &divFooter, &divHeader})
                                    control->SetVisible(Show);
                            }}});
}

// Called after each edit. The flag makes the next tree click offer to save, and EnableApply is
// called as well.
void frmOptions::MarkTemplateChanged() {
    mbTemplateChanged = true;
    EnableApply();
}

// ---- The tree ----

void frmOptions::ShowTemplateEditors() {
    // Undoes the comment-header mode set in tvwTemplates_NodeClick, which disabled these controls.
    for (ui::Control* control : std::initializer_list<ui::Control*>{&txtBlockStart, &txtBlockEnd, &rtfFooter})
        control->SetEnabled(true);
    // Comment mode stretched the header over the footer's area; this gives the header the footer's
    // height again.
    rtfHeader.SetHeight(rtfFooter.Height());
    // The cleared tag stops SaveTemplate and the launch-editor menu from treating the header as
    // the comment template.
    rtfHeader.SetTag("");
}

void frmOptions::tvwTemplates_NodeClick(ui::Node& Node) {
    ErrorReport::RunSteps(": frmOptions.tvwTemplates_NodeClick",
                          {{10,
                            [&] {
                                // The root returns false here, before any focus change; the
                                // template and comment-header cases follow.
                                if (Node.Key() == kRoot)
                                    return false;
                                // a hidden dialog: the focus stays where it is
                                vb::ResumeNext([&] { rtfHeader.SetFocus(); });
                                return true;
                            }},
                           {20, [&] {
                                // Any node other than the comment header is loaded as a file pair
                                // named by its text.
                                if (Node.Key() != kCommentHeader) {
                                    ShowTemplateEditors();
                                    LoadTemplates(Node.Text());
                                    return;
                                }
                                // Stretches the header from its top to the footer's bottom. For
                                // example, header top 100, footer top 2000 and footer height 1500
                                // give a height of 3400.
                                rtfHeader.SetHeight(rtfFooter.Top() + rtfFooter.Height() - rtfHeader.Top());
                                for (ui::Control* control : std::initializer_list<ui::Control*>{
                                         &rtfFooter, &txtBlockStart, &txtBlockEnd})
                                    control->SetEnabled(false);
                                // The text comes from the engine, not from a file, and it is not
                                // coloured by Highlight.
                                rtfHeader.SetText(EnsureEngine().CommentTemplate());
                                rtfHeader.SetTag(kCommentTag);
                            }}});
}

// Offers to save pending edits before the click loads another node into the editors. It then
// selects the node under the pointer and, on a right-click, shows the template menu.
void frmOptions::tvwTemplates_MouseDown(int Button, int Shift, double X, double Y) {
    (void)Shift;
    ErrorReport::RunSteps(
        ": frmOptions.tvwTemplates_MouseDown",
        {{10,
          [&] {
              // Asked before anything else, because loading the clicked node overwrites both
              // editors.
              if (mbTemplateChanged &&
                  ui::MsgBox("Do you wish to save your changes?", ui::vbYesNo + ui::vbQuestion,
                             ui::ApplicationTitle()) == ui::vbYes)
                  SaveTemplate();
              // Cleared whatever the answer or the save's outcome, so "No" discards the edits.
              mbTemplateChanged = false;
          }},
         {20, [&] {
              // Returns null when the click lands on empty tree space.
              ui::Node* node = tvwTemplates.HitTest(X, Y);
              if (!node) {
                  // A right-click on empty space disables Default, Delete and Rename. Add keeps
                  // whatever state it last had.
                  if (Button != ui::vbRightButton)
                      return;
                  for (ui::Menu* entry : {&mnuTemplateDefault, &mnuTemplateDelete, &mnuTemplateRename})
                      entry->SetEnabled(false);
                  PopupMenu(mnuTemplates);
                  return;
              }
              // The node is selected and loaded before the menu appears, so the menu's actions
              // work on the node that was clicked.
              node->SetSelected(true);
              tvwTemplates_NodeClick(*node);
              // The root and the comment header get no menu.
              if (!IsTemplateNode(node) || Button != ui::vbRightButton)
                  return;
              for (ui::Menu* entry :
                   {&mnuTemplateDefault, &mnuTemplateDelete, &mnuTemplateRename, &mnuTemplateAdd})
                  entry->SetEnabled(true);
              // The check mirrors the "default" image set by mnuTemplateDefault_Click. That
              // handler reads Checked to tell a repeat choice from a new one.
              mnuTemplateDefault.SetChecked(node->Image() == "default");
              PopupMenu(mnuTemplates);
          }}});
}

// Setting Cancel to 1 rejects the typed label. The checks run in order: node kind, file-name
// validity, then whether the name is already used as a tree key or by files. Only after those does
// the file pair move.
void frmOptions::tvwTemplates_AfterLabelEdit(int& Cancel, const std::string& NewString) {
    ui::Node* node = tvwTemplates.SelectedItem();
    if (!IsTemplateNode(node)) {
        Cancel = 1;
        return;
    }
    if (!IsPlainFileName(NewString)) {
        TellInvalidName(NewString);
        Cancel = 1;
        return;
    }
    const std::string newBase = TemplateBase(NewString);
    // Exists looks up keys. Template nodes are keyed by their names (see SetKey below), and an
    // unnamed new node has the key "NewTemplate".
    if (tvwTemplates.GetNodes().Exists(NewString) || TemplateFileExists(newBase)) {
        TellNameTaken(NewString);
        Cancel = 1;
        return;
    }
    // The file pair follows the node; a half-done rename is undone. A new template has no pair yet.
    const std::string oldKey = node->Key();
    // During this event the node's text is still the old name, so the old paths are built from it.
    const std::string oldBase = TemplateBase(node->Text());
    // A New@ node owns no files, so any files under its old name are left alone.
    const bool hasFiles = node->Tag() != kNewTemplateTag;
    std::vector<const char*> renamed;
    try {
        // The header moves first. renamed records each file that moved, so a footer failure can
        // move the header back.
        for (const char* extension : {".hdr", ".ftr"})
            if (hasFiles && PlainFileExists(oldBase + extension)) {
                win::Name(oldBase + extension, newBase + extension);
                renamed.push_back(extension);
            }
    } catch (const vb::Error& e) {
        for (const char* extension : renamed)
            // left under the new name; the message below says the rename failed
            vb::ResumeNext([&] { win::Name(newBase + extension, oldBase + extension); });
        ui::MsgBox("Could not rename the template " + node->Text() + "." + std::string(vb::vbCrLf) +
                       e.Description(),
                   ui::vbOKOnly, ui::ApplicationTitle());
        Cancel = 1;
        return;
    }
    // The key follows the name, keeping later Exists lookups and comparisons with
    // gsDefaultTemplate correct. A New@ tag stays until the first save.
    node->SetKey(NewString);
    // The default is matched by key. For example, renaming the default "Std" to "Main" makes
    // "Main" the engine's default and enables Apply.
    if (oldKey == AddIn::gsDefaultTemplate) {
        AddIn::gsDefaultTemplate = NewString;
        EnsureEngine().SetDefaultTemplate(NewString);
        EnableApply();
    }
}

// Adds a child of the root with the key "NewTemplate" and the tag New@, selects it and opens its
// label for editing.
void frmOptions::mnuTemplateAdd_Click() {
    // a new template that has no name yet is there already
    vb::ResumeNext([&] {
        auto& node =
            tvwTemplates.GetNodes().Add(kRoot, ui::tvwChild, "NewTemplate", "New Template", "template");
        // The tag is set right after the node is created, so a rename or delete before the first
        // save leaves other templates' files alone.
        node.SetTag(kNewTemplateTag);
        node.SetSelected(true);
        ShowTemplateEditors(); // out of the comment header's mode, as choosing the node is
        tvwTemplates.StartLabelEdit();
        // Both editors end up empty and point at no file. The pair is created only by SaveTemplate
        // from the node's name.
        for (ui::RichTextBox* editor : {&rtfHeader, &rtfFooter}) {
            editor->SetText("");
            editor->SetFileName("");
        }
    });
}

void frmOptions::mnuTemplateRename_Click() {
    // Only starts the label edit; tvwTemplates_AfterLabelEdit does the checking and moves the
    // files.
    ErrorReport::RunSteps(": frmOptions.mnuTemplateRename_Click",
                          {{10, [&] { tvwTemplates.StartLabelEdit(); }}});
}

// After confirmation, deletes the pair's files. It then clears the default if it named this node,
// empties the editors, removes the node, and selects and loads the root's first child.
void frmOptions::mnuTemplateDelete_Click() {
    ui::Node* node = tvwTemplates.SelectedItem();
    if (!IsTemplateNode(node))
        return;
    const std::string name = node->Text();
    if (ui::MsgBox("Are you sure you want to delete the " + name + " template?", ui::vbYesNo + ui::vbQuestion,
                   ui::ApplicationTitle()) != ui::vbYes)
        return;
    try {
        // The raise jumps to the catch below, so a name with a folder or wildcard deletes nothing.
        if (!IsPlainFileName(name))
            vb::Raise(vb::err::BadFileNameOrNumber, "frmOptions", "The name is not a plain file name.");
        // Both files are checked before either goes, so that a refused one leaves the pair whole.
        // A new template has none yet: the files of its name are another template's.
        std::vector<std::string> files;
        for (const char* extension : {".hdr", ".ftr"})
            if (node->Tag() != kNewTemplateTag && PlainFileExists(TemplateBase(name) + extension))
                files.push_back(TemplateBase(name) + extension);
        // For example, if the header is writable but the footer is read-only, the raise comes
        // before any Kill and both files stay.
        for (const auto& file : files)
            if (win::GetAttr(file) & win::vbReadOnly)
                vb::Raise(vb::err::PathFileAccessError, "frmOptions");
        for (const auto& file : files)
            win::Kill(file);
    } catch (const vb::Error& e) {
        ui::MsgBox("Could not delete the template " + name + "." + std::string(vb::vbCrLf) + e.Description(),
                   ui::vbOKOnly, ui::ApplicationTitle());
        return;
    }
    // Deleting the default also clears the engine's default name and its header and footer text.
    if (node->Key() == AddIn::gsDefaultTemplate) {
        AddIn::gsDefaultTemplate.clear();
        auto& engine = EnsureEngine();
        engine.SetDefaultTemplate("");
        engine.SetHeaderText("");
        engine.SetFooterText("");
    }
    // The editors drop the deleted template's text and file names.
    for (ui::RichTextBox* editor : {&rtfHeader, &rtfFooter}) {
        editor->SetText("");
        editor->SetFileName("");
    }
    // Without this, the next tree click would offer to save the deleted template's edits.
    mbTemplateChanged = false;
    auto& nodes = tvwTemplates.GetNodes();
    nodes.Remove(node);
    // If the root has no children left, nothing is selected and the editors stay empty.
    if (ui::Node* first = nodes.Item(kRoot).Child()) {
        first->SetSelected(true);
        tvwTemplates_NodeClick(*first);
    }
}

void frmOptions::mnuTemplateDefault_Click() {
    // Chosen again for the default template: nothing to change, but the choice counts, so that Apply
    // stores it as it does a default just chosen.
    if (mnuTemplateDefault.Checked()) {
        EnableApply();
        return;
    }
    // ignored, as a failed marking changes nothing that matters
    vb::ResumeNext([&] {
        auto& nodes = tvwTemplates.GetNodes();
        // The old default's node gets the plain image back. Exists guards against a key that is no
        // longer in the tree or is empty.
        if (nodes.Exists(AddIn::gsDefaultTemplate))
            nodes.Item(AddIn::gsDefaultTemplate).SetImage("template");
        // With no selection, the old default has already lost its image but gsDefaultTemplate
        // keeps its value.
        ui::Node* selected = tvwTemplates.SelectedItem();
        if (!selected)
            return;
        // The node's key is stored, not its text, matching the key comparisons in rename and
        // delete.
        AddIn::gsDefaultTemplate = selected->Key();
        EnsureEngine().SetDefaultTemplate(AddIn::gsDefaultTemplate);
        selected->SetImage("default");
        EnableApply();
    });
}

// ---- The editors and their menu ----

void frmOptions::EditorMouseDown(ui::RichTextBox& Editor, const char* Tag, int Button) {
    // Only the right button opens the edit menu.
    if (Button != ui::vbRightButton)
        return;
    // The editor's name picks the error label.
    ErrorReport::RunSteps(Editor.Name() == "rtfHeader" ? ": frmOptions.rtfHeader_MouseDown"
                                                       : ": frmOptions.rtfFooter_MouseDown",
                          {{10, [&] {
                                // Paste needs non-blank clipboard text. Copy and Cut need a
                                // selection of at least one character.
                                mnuEditPaste.SetEnabled(!vb::Trim(ui::Clipboard().GetText()).empty());
                                const bool selection = Editor.SelLength() > 0;
                                mnuEditCopy.SetEnabled(selection);
                                mnuEditCut.SetEnabled(selection);
                                mnuEditUpdate.SetEnabled(true);
                                const std::string editorPath = vb::Trim(txtEditorPath.Text());
                                // Launch needs an editor path that names an existing plain file.
                                mnuEditLaunchEditor.SetEnabled(!editorPath.empty() &&
                                                               PlainFileExists(editorPath));
                                // The menu's tag records which editor opened it; MenuEditor reads
                                // it back.
                                mnuEdit.SetTag(Tag);
                                PopupMenu(mnuEdit);
                            }}});
}

// Every key press marks the template changed, even one that edits nothing.
void frmOptions::EditorKeyDown(ui::RichTextBox& Editor, int& KeyCode) {
    ErrorReport::RunSteps(Editor.Name() == "rtfHeader" ? ": frmOptions.rtfHeader_KeyDown"
                                                       : ": frmOptions.rtfFooter_KeyDown",
                          {{10, [&] {
                                // Tab is typed into the text, and KeyCode 0 stops its default
                                // handling.
                                if (KeyCode == ui::vbKeyTab) {
                                    Editor.SetSelText("\t");
                                    KeyCode = 0;
                                }
                                MarkTemplateChanged();
                            }}});
}

// Returns null for any tag other than "Header" or "Footer", for example before the menu has been
// opened from an editor.
ui::RichTextBox* frmOptions::MenuEditor() {
    if (mnuEdit.Tag() == "Header")
        return &rtfHeader;
    if (mnuEdit.Tag() == "Footer")
        return &rtfFooter;
    return nullptr;
}

void frmOptions::mnuEditCut_Click() {
    ErrorReport::RunSteps(": frmOptions.mnuEditCut_Click",
                          {{10, [&] {
                                // With no editor, nothing is cut, but the template is still marked
                                // changed.
                                if (ui::RichTextBox* editor = MenuEditor()) {
                                    ui::Clipboard().SetText(editor->SelText());
                                    editor->SetSelText("");
                                }
                                MarkTemplateChanged();
                            }}});
}

void frmOptions::mnuEditCopy_Click() {
    ErrorReport::RunSteps(": frmOptions.mnuEditCopy_Click",
                          {{10, [&] {
                                // Copying changes nothing, so no change is marked.
                                if (ui::RichTextBox* editor = MenuEditor())
                                    ui::Clipboard().SetText(editor->SelText());
                            }}});
}

void frmOptions::mnuEditPaste_Click() {
    ErrorReport::RunSteps(": frmOptions.mnuEditPaste_Click",
                          {{10, [&] {
                                if (ui::RichTextBox* editor = MenuEditor())
                                    editor->SetSelText(ui::Clipboard().GetText());
                                // As with Cut, the template is marked changed even when no editor
                                // is found.
                                MarkTemplateChanged();
                            }}});
}

void frmOptions::mnuEditSave_Click() {
    // The same save as the editors' own menu route; pending edits go through SaveTemplate.
    SaveTemplate();
}

void frmOptions::mnuEditLaunchEditor_Click() {
    ErrorReport::RunSteps(
        ": frmOptions.mnuEditLaunchEditor_Click",
        {{10, [&] {
              // Leading and trailing spaces are trimmed from the path, and a blank or missing
              // program ends the call.
              const std::string program = vb::Trim(txtEditorPath.Text());
              ui::RichTextBox* editor = MenuEditor();
              if (program.empty() || !PlainFileExists(program) || !editor)
                  return;
              // The file the editor shows: its template file, else the file it was loaded from.
              std::string file = editor->FileName();
              ui::Node* node = tvwTemplates.SelectedItem();
              // Outside comment mode, a template node's name decides the file. In comment mode the
              // editor's own file name is used, and an empty one launches nothing.
              if (rtfHeader.Tag() != kCommentTag && IsTemplateNode(node) && IsPlainFileName(node->Text()))
                  file = TemplateBase(node->Text()) + (editor == &rtfHeader ? ".hdr" : ".ftr");
              if (file.empty())
                  return;
              // Starts the program with the file as its argument. Edits not yet saved are not
              // written first.
              win::Spawn({program, file});
          }}});
}

void frmOptions::mnuEditUpdate_Click() {
    // Pushes templates into open projects without saving the editors first.
    AddIn::UpdateProjectTemplates();
}

void frmOptions::BlockTag_LostFocus(ui::TextBox& Box) {
    ErrorReport::RunSteps(Box.Name() == "txtBlockStart" ? ": frmOptions.txtBlockStart_LostFocus"
                                                        : ": frmOptions.txtBlockEnd_LostFocus",
                          {{10, [&] {
                                // The text is trimmed for the check. For example, "  Begin "
                                // becomes "'Begin", while " 'x" is left untouched, spaces
                                // included.
                                const std::string tag = vb::Trim(Box.Text());
                                if (!tag.empty() && tag.front() != '\'')
                                    Box.SetText("'" + tag);
                            }}});
}

// ---- Keyword colouring ----

void frmOptions::Highlight(ui::RichTextBox& Editor, bool Script) {
    (void)Script; // every caller passes False
    // Redraw is frozen during the recolouring. locked records whether the freeze took, so only a
    // successful freeze is undone.
    const bool locked = ui::LockWindowUpdate(Editor.hWnd());
    ErrorReport::RunSteps(": frmOptions.Highlight",
                          {{10, [&] {
                                // The user's selection is saved because colouring moves the
                                // selection over the text.
                                const long start = Editor.SelStart();
                                const long length = Editor.SelLength();
                                // The whole text is selected and set to colour 0 first, so earlier
                                // colouring of text that is no longer a placeholder is cleared.
                                Editor.SetSelStart(0);
                                Editor.SetSelLength(static_cast<long>(Editor.Text().size()));
                                Editor.SetSelColor(0);
                                for (const char* placeholder : kPlaceholders)
                                    SetTextColor(placeholder, Editor, kPlaceholderColor);
                                // The restored selection is set to colour 0. This includes any
                                // placeholder inside a restored non-empty selection, and new
                                // typing at the caret comes out in colour 0.
                                Editor.SetSelStart(start);
                                Editor.SetSelLength(length);
                                Editor.SetSelColor(0);
                            }}});
    // Drawing resumes whatever happened above.
    if (locked)
        ui::LockWindowUpdate(0);
}

// Finds each occurrence of Word from the start, colouring each match and searching again from one
// character past it. A result below zero ends the loop. For example, a match at 5 makes the next
// search start at 6.
void frmOptions::SetTextColor(const std::string& Word, ui::RichTextBox& Editor, long Color) {
    ErrorReport::RunSteps(": frmOptions.SetTextColor",
                          {{10, [&] {
                                const long size = static_cast<long>(Editor.Text().size());
                                long found = Editor.Find(Word, 0);
                                while (found >= 0) {
                                    Editor.SetSelStart(found);
                                    Editor.SetSelLength(static_cast<long>(Word.size()));
                                    Editor.SetSelColor(Color);
                                    // Stops once the next search would start at or beyond the end.
                                    // For example, with size 10 and a match at 9, the search ends
                                    // there.
                                    if (found + 1 >= size)
                                        break;
                                    found = Editor.Find(Word, found + 1);
                                }
                            }}});
}
