/*
 * Edits and chooses control templates. Each template is a ".ctt" file in the Controls folder under
 * the engine's template path, with one "property=value" line per entry. Form_Load sets
 * msTemplatePath before it lists the files in the combo box. ShowEdit opens the window modeless,
 * and there Apply saves the list under the combo's name. ShowSelect opens it modal, with the list
 * read-only and Apply captioned Select; Select records the name in msChosen and hides the window
 * so the modal Show returns. mbChanged, set through MarkChanged, tracks unsaved edits, and picking
 * another template offers to save them.
 */
#include "addin/options/frmControlTemplate.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/options/frmOptions.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "shared/ErrorReport.h"

#include <algorithm>

namespace {

std::string WithoutQuotes(std::string_view text) {
    std::string out(text);
    // Drops every double quote, wherever it stands.
    std::erase(out, '"');
    return out;
}

// Template names become file names in the template folder: anything else is refused.
bool IsUsableName(const std::string& name) {
    if (frmOptions::IsPlainFileName(name))
        return true;
    // The refusal is reported here, so callers only need to stop on false.
    ui::MsgBox("\"" + name +
                   "\" cannot be a template's name: please type a file name without a folder or wildcards.",
               ui::vbOKOnly, vb::App().Title());
    return false;
}

// A usable name becomes the template's file name (".ctt" appended); false, after saying so, otherwise.
bool ToTemplateFileName(std::string& name) {
    if (!IsUsableName(name))
        return false;
    // The caller's string is changed in place. LoadControlDefaults keeps the result in the list's
    // tag, which the save in cboTemplates_Click reuses.
    name = frmControlTemplate::FileNameOf(name);
    return true;
}

} // namespace

// Entries change only through StartLabelEdit, reached from Enter, the Edit menu or Add, because
// label editing is manual. Close is the cancel button and Apply the default one. Apply stays
// disabled until MarkChanged enables it or, while choosing, a combo click does. The popup menu
// stays hidden and appears only through PopupMenu.
frmControlTemplate::frmControlTemplate() : Form("frmControlTemplate", {"Tahoma", 8.25}) {
    SetCaption("Custom Controls Tempalte");
    SetBorderStyle(ui::vbSizable);
    SetClientSize(7635, 5430);
    const ui::Font labels{"MS Sans Serif", 8.25};
    auto& intro = lblHeading.Add(0);
    intro.Move(120, 120, 7335, 615);
    intro.SetFont(labels);
    intro.SetCaption("This section allows you create custom tempaltes for Visual Basic controls. These "
                     "templates can then be applied to any control on a form by simply right-clicking on the "
                     "control and selecting the template you wish to apply.");
    auto& name = lblHeading.Add(1);
    name.Move(240, 1080, 1455, 255);
    name.SetFont(labels);
    name.SetCaption("&Template Name");
    cboTemplates.Move(240, 1320, 4575, 315);
    cboTemplates.SetFont(labels);
    auto& entries = lblHeading.Add(2);
    entries.Move(240, 2040, 5655, 255);
    entries.SetFont(labels);
    entries.SetCaption("The following properties will be set for any control that uses this template.");
    lvwProperties.Move(240, 2280, 7215, 2295);
    lvwProperties.SetView(3);
    lvwProperties.SetLabelEdit(ui::lvwManual);
    lvwProperties.GetColumnHeaders().Add({}, {}, "Property", 2880);
    lvwProperties.GetColumnHeaders().Add({}, {}, "Value", 4200);
    divSplitter.InitNew();
    divSplitter.SetCaption("");
    divSplitter.Move(240, 4680, 7215, 135);
    cmdClose.Move(4920, 4920, 1215, 375);
    cmdClose.SetCaption("&Close");
    cmdClose.SetCancel(true);
    cmdApply.Move(6240, 4920, 1215, 375);
    cmdApply.SetCaption("&Apply");
    cmdApply.SetDefault(true);
    cmdApply.SetEnabled(false);
    mnuPopUp.SetCaption("Template");
    mnuPopUp.SetVisible(false);
    mnuPopupAdd.SetCaption("&Add Entry");
    mnuPopupRemove.SetCaption("&Remove Entry");
    mnuPopUpSep.SetCaption("-");
    mnuPopUpEdit.SetCaption("&Edit");

    cboTemplates.Click.Handle(this, &frmControlTemplate::cboTemplates_Click);
    cmdApply.Click.Handle(this, &frmControlTemplate::cmdApply_Click);
    cmdClose.Click.Handle(this, &frmControlTemplate::cmdClose_Click);
    lvwProperties.AfterLabelEdit.Handle(this, &frmControlTemplate::lvwProperties_AfterLabelEdit);
    lvwProperties.KeyDown.Handle(this, &frmControlTemplate::lvwProperties_KeyDown);
    lvwProperties.MouseDown.Handle(this, &frmControlTemplate::lvwProperties_MouseDown);
    mnuPopupAdd.Click.Handle(this, &frmControlTemplate::mnuPopupAdd_Click);
    mnuPopUpEdit.Click.Handle(this, &frmControlTemplate::mnuPopUpEdit_Click);
    mnuPopupRemove.Click.Handle(this, &frmControlTemplate::mnuPopupRemove_Click);
}

// Splits at the first "=", then trims both sides and removes quotes. For the line Caption = "a=b"
// it gives Caption and a=b. A line without "=" becomes a name with an empty value.
std::pair<std::string, std::string> frmControlTemplate::SplitEntry(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return {WithoutQuotes(vb::TrimBlanks(line)), {}};
    return {WithoutQuotes(vb::TrimBlanks(line.substr(0, equals))),
            WithoutQuotes(vb::TrimBlanks(line.substr(equals + 1)))};
}

// Compares the trimmed, lowercased name with ".ctt". So "Grid.CTT" comes back as given, while
// "Grid" becomes "Grid.ctt". The returned name keeps its original case and blanks.
std::string frmControlTemplate::FileNameOf(const std::string& name) {
    const auto trimmed = vb::LCase(vb::TrimBlanks(name));
    if (trimmed.size() >= 4 && trimmed.compare(trimmed.size() - 4, 4, ".ctt") == 0)
        return name;
    return name + ".ctt";
}

void frmControlTemplate::Form_Load() {
    // The path must be set before LoadControlTemplates reads the folder; centering comes last.
    ErrorReport::RunSteps(": frmControlTemplate.Form_Load",
                          {
                              {10, [&] { msTemplatePath = EnsureEngine().TemplatePath() + "Controls\\"; }},
                              {20, [&] { LoadControlTemplates(); }},
                              {30, [&] { TamsikCommon::form_center(*this); }},
                          });
}

void frmControlTemplate::Form_Unload(int&) {
    // Close unloads rather than hides the window. Clearing msChosen here means a chooser closed
    // that way gives ShowSelect no name and so no result, and a later showing starts with no
    // unsaved changes.
    msChosen.clear();
    mbChanged = false;
}

// Switches the window back to editing: the list becomes editable and the button saves again. The
// returned string is always empty.
std::string frmControlTemplate::ShowEdit() {
    ErrorReport::RunSteps(": frmControlTemplate.ShowEdit", {
                                                               {10, [&] { mbSelectMode = false; }},
                                                               {20, [&] { lvwProperties.SetEnabled(true); }},
                                                               {30, [&] { cmdApply.SetCaption("&Apply"); }},
                                                               {40,
                                                                [&] {
                                                                    Show(ui::vbModeless);
                                                                    ZOrder(0);
                                                                }},
                                                           });
    return {};
}

std::optional<std::vector<std::string>> frmControlTemplate::ShowSelect() {
    std::optional<std::vector<std::string>> result;
    ErrorReport::RunSteps(": frmControlTemplate.ShowSelect",
                          {
                              {10,
                               [&] {
                                   // A window open as the editor cannot be shown modally: the chooser takes
                                   // its place.
                                   if (IsLoaded() && Visible())
                                       Hide();
                                   mbSelectMode = true;
                                   msChosen.clear();
                                   // While choosing, the list only previews the picked template.
                                   lvwProperties.SetEnabled(false);
                                   cmdApply.SetCaption("&Select");
                               }},
                              {20, [&] { Show(ui::vbModal); }},
                              {30,
                               [&] {
                                   // Reached once the modal window is hidden or unloaded. An empty
                                   // msChosen means nothing was selected, and the result stays
                                   // empty.
                                   if (msChosen.empty())
                                       return false;
                                   // Reloads the chosen template's file into the list, and the
                                   // returned lines are built from that list.
                                   if (!LoadControlDefaults(msChosen))
                                       return false;
                                   std::vector<std::string> lines;
                                   for (auto* item : lvwProperties.GetListItems().Items())
                                       lines.push_back(WithoutQuotes(item->Text() + "=" + item->SubItems(1)));
                                   result = std::move(lines);
                                   return true;
                               }},
                          });
    return result;
}

void frmControlTemplate::LoadControlTemplates() {
    ErrorReport::RunSteps(": frmControlTemplate.LoadControlTemplates",
                          {{10, [&] {
                                // A missing folder leaves the combo empty. Each file is listed
                                // without its four-character ".ctt" extension.
                                if (!win::FolderExists(msTemplatePath))
                                    return;
                                for (const auto& file : win::ListDir(msTemplatePath + "*.ctt"))
                                    cboTemplates.AddItem(file.substr(0, file.size() - 4));
                            }}});
}

// Clears the list and fills it from the named file. A file that does not exist leaves the list
// empty, as for a new template. Each row is keyed by its entry's name, so a repeated name keeps
// its first value. The tag keeps the loaded file name, so cboTemplates_Click can save back to it.
bool frmControlTemplate::LoadControlDefaults(std::string& name) {
    return ErrorReport::RunSteps(
        ": frmControlTemplate.LoadControlDefaults",
        {
            {10, [&] { return ToTemplateFileName(name); }},
            {20, [&] { lvwProperties.GetListItems().Clear(); }},
            {30,
             [&] {
                 const auto path = msTemplatePath + name;
                 if (!win::FileExists(path))
                     return;
                 win::TextFile file(path, win::OpenMode::Input);
                 while (!file.Eof()) {
                     const auto line = file.LineInput();
                     const auto equals = line.find('=');
                     // Without "=", substr takes the whole line as the name and the value stays
                     // empty. Unlike SplitEntry, this keeps quotes. For "Caption = OK" the row is
                     // Caption with the value OK. Lines with an empty name are skipped.
                     const auto entry = std::string(vb::TrimBlanks(std::string_view(line).substr(0, equals)));
                     if (entry.empty() || lvwProperties.GetListItems().Exists(entry))
                         continue;
                     const auto value =
                         equals == std::string::npos
                             ? std::string()
                             : std::string(vb::TrimBlanks(std::string_view(line).substr(equals + 1)));
                     lvwProperties.GetListItems().Add({}, entry, entry).SetSubItems(1, value);
                 }
             }},
            {40, [&] { lvwProperties.SetTag(name); }},
        });
}

// Creates the template folder when it is missing. It then writes every row in list order as its
// text, "=", its value and CRLF, so an emptied list gives an empty file. Row keys are not written,
// so rows added under "item" keys are saved under their names.
bool frmControlTemplate::SaveControlDefaults(std::string& name) {
    return ErrorReport::RunSteps(": frmControlTemplate.SaveControlDefaults",
                                 {
                                     {10, [&] { return ToTemplateFileName(name); }},
                                     {20,
                                      [&] {
                                          if (!win::FolderExists(msTemplatePath))
                                              win::MkDir(msTemplatePath);
                                      }},
                                     {30,
                                      [&] {
                                          std::string bytes;
                                          for (auto* item : lvwProperties.GetListItems().Items())
                                              bytes += item->Text() + "=" + item->SubItems(1) + "\r\n";
                                          win::WriteFileAtomic(win::ToNative(msTemplatePath + name), bytes);
                                      }},
                                 });
}

void frmControlTemplate::cboTemplates_Click() {
    ErrorReport::RunSteps(
        ": frmControlTemplate.cboTemplates_Click",
        {
            {10,
             [&] {
                 // Pending edits belong to the template loaded before this click, whose file name
                 // the list's tag holds, so they are saved there before the new template loads.
                 // Declining, or giving no name when nothing was loaded, drops the edits: the flag
                 // is cleared and the picked template replaces the list.
                 if (!mbChanged || ui::MsgBox("Save your changes??", ui::vbYesNo + ui::vbQuestion,
                                              vb::App().Title()) != ui::vbYes)
                     return;
                 auto name = lvwProperties.Tag();
                 if (vb::TrimBlanks(name).empty()) {
                     // Entries made before any template was loaded have no file yet.
                     const auto answer = ui::CurrentUser().InputBox(
                         {"Please specify a name for this template", vb::App().Title(), ""});
                     if (!answer || vb::TrimBlanks(*answer).empty())
                         return;
                     name = *answer;
                 }
                 SaveControlDefaults(name);
             }},
            {20, [&] { mbChanged = false; }},
            {30,
             [&] {
                 // While choosing, picking a template is what enables Select.
                 if (mbSelectMode)
                     cmdApply.SetEnabled(true);
             }},
            {40,
             [&] {
                 // Takes a copy, because LoadControlDefaults may turn its argument into the file
                 // name.
                 auto name = cboTemplates.Text();
                 LoadControlDefaults(name);
             }},
        });
}

void frmControlTemplate::cmdApply_Click() {
    ErrorReport::RunSteps(": frmControlTemplate.cmdApply_Click",
                          {
                              {10,
                               [&] {
                                   // Both steps run in either mode, and each returns early in the
                                   // other mode. While choosing, recording the name and hiding the
                                   // window lets the modal Show in ShowSelect return. While
                                   // editing, the list is saved under the combo's text.
                                   if (!mbSelectMode)
                                       return true;
                                   msChosen = cboTemplates.Text();
                                   Hide();
                                   return true;
                               }},
                              {20,
                               [&] {
                                   if (mbSelectMode)
                                       return true;
                                   // Saving needs a name, so the user is sent back to the combo
                                   // box.
                                   if (cboTemplates.Text().empty()) {
                                       ui::MsgBox("Please specify a name for this template", ui::vbOKOnly,
                                                  vb::App().Title());
                                       cboTemplates.SetFocus();
                                       return false;
                                   }
                                   auto name = cboTemplates.Text();
                                   if (!SaveControlDefaults(name))
                                       return false;
                                   // Only a successful save clears the unsaved flag.
                                   mbChanged = false;
                                   return true;
                               }},
                              {30, [&] { cmdApply.SetEnabled(false); }},
                          });
}

void frmControlTemplate::cmdClose_Click() {
    Unload();
}

void frmControlTemplate::MarkChanged() {
    // Every edit path calls this. It makes Apply available, and switching templates will then
    // offer to save.
    cmdApply.SetEnabled(true);
    mbChanged = true;
}

void frmControlTemplate::lvwProperties_AfterLabelEdit(int& Cancel, const std::string& NewString) {
    ErrorReport::RunSteps(
        ": frmControlTemplate.lvwProperties_AfterLabelEdit",
        {
            {10,
             [&] {
                 // A name is what a file line holds before its "=": it can neither be empty nor hold one.
                 if (!vb::TrimBlanks(NewString).empty() && NewString.find('=') == std::string::npos)
                     return true;
                 ui::MsgBox("A property name cannot be empty or contain \"=\".", ui::vbOKOnly,
                            vb::App().Title());
                 // Setting Cancel restores the previous label.
                 Cancel = 1;
                 return false;
             }},
            {20,
             [&] {
                 auto* item = lvwProperties.SelectedItem();
                 if (!item)
                     return;
                 // The value prompt is prefilled with the current value. Cancelling the prompt
                 // keeps that value, yet the rename still counts as a change.
                 const auto answer = ui::CurrentUser().InputBox(
                     {"Please enter a value for this property", vb::App().Title(), item->SubItems(1)});
                 if (answer)
                     item->SetSubItems(1, *answer);
             }},
            {30, [&] { MarkChanged(); }},
        });
}

void frmControlTemplate::lvwProperties_KeyDown(int& KeyCode, int) {
    // Enter starts editing the selected entry's name, as the Edit menu does.
    if (KeyCode == ui::vbKeyReturn && lvwProperties.SelectedItem())
        lvwProperties.StartLabelEdit();
}

void frmControlTemplate::lvwProperties_MouseDown(int Button, int, double, double) {
    if (Button != ui::vbRightButton)
        return;
    // Add is always offered; Edit and Remove are offered only when an entry is selected.
    const bool selected = lvwProperties.SelectedItem() != nullptr;
    mnuPopupAdd.SetEnabled(true);
    mnuPopUpEdit.SetEnabled(selected);
    mnuPopupRemove.SetEnabled(selected);
    PopupMenu(mnuPopUp);
}

void frmControlTemplate::mnuPopupAdd_Click() {
    ErrorReport::RunSteps(": frmControlTemplate.mnuPopupAdd_Click",
                          {
                              {10,
                               [&] {
                                   auto& items = lvwProperties.GetListItems();
                                   // "item" and the count, moved on past the keys of entries added before and
                                   // kept.
                                   long number = items.Count();
                                   // With three rows where an earlier "item3" was kept, "item3"
                                   // already exists, so "item4" is used.
                                   while (items.Exists("item" + std::to_string(number)))
                                       ++number;
                                   // The placeholder text is edited at once, and AfterLabelEdit
                                   // then asks for its value.
                                   auto& item =
                                       items.Add({}, "item" + std::to_string(number), "New Property");
                                   item.EnsureVisible();
                                   item.SetSelected(true);
                                   lvwProperties.SetSelectedItem(&item);
                               }},
                              {20, [&] { MarkChanged(); }},
                              {30, [&] { lvwProperties.StartLabelEdit(); }},
                          });
}

void frmControlTemplate::mnuPopUpEdit_Click() {
    ErrorReport::RunSteps(": frmControlTemplate.mnuPopUpEdit_Click",
                          {{10, [&] { lvwProperties.StartLabelEdit(); }}});
}

void frmControlTemplate::mnuPopupRemove_Click() {
    ErrorReport::RunSteps(": frmControlTemplate.mnuPopupRemove_Click",
                          {{10, [&] {
                                auto* item = lvwProperties.SelectedItem();
                                if (!item)
                                    return;
                                if (ui::MsgBox("Are you sure you wish to remove the property '" +
                                                   item->Text() + "' from the template?",
                                               ui::vbYesNo + ui::vbQuestion, vb::App().Title()) != ui::vbYes)
                                    return;
                                // Removes the row by its index after confirmation, then marks the
                                // change.
                                lvwProperties.GetListItems().Remove(item->Index());
                                MarkChanged();
                            }}});
}
