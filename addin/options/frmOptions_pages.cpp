// frmOptions: the general, numbering and file pages, the control prefixes, the template options and
// the script editor.
#include "addin/options/frmOptions.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/clsScripter.h"
#include "addin/module/AddInModule.h"
#include "addin/options/frmAdvancedTemplate.h"
#include "addin/options/frmCopyOptions.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "shared/ErrorReport.h"

#include <algorithm>

namespace {

// The new-script text: three lines without a break after the last.
constexpr const char* kNewScript = "Function Process(ProcCode)\r\n  Process =\r\nEnd Function";

// Sets one enabled state on every control in the list, in list order; an empty list changes
// nothing. The pages use it to tie a group of dependent fields to the check box that governs them.
void EnableAll(std::initializer_list<ui::Control*> controls, bool enabled) {
    for (ui::Control* control : controls)
        control->SetEnabled(enabled);
}

} // namespace

// Accepts a name only when it is not blank after trimming, is not "." or "..", and contains none
// of the characters Windows forbids in file names, both slashes and the colon among them. The name
// therefore cannot reach outside the script folder or name a drive. For example "a.vbs" passes,
// while "..\x", "c:x" and "*.vbs" fail.
bool frmOptions::IsPlainFileName(const std::string& Name) {
    if (vb::Trim(Name).empty() || Name == "." || Name == "..")
        return false;
    return Name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

// ---- General, numbering and file pages ----

void frmOptions::chkAutoSave_Click() {
    // Only a value of exactly 1 enables the interval field, its label and the confirm-save box, so
    // a grayed box (value 2) disables them just as a cleared one does. EnableApply then marks the
    // dialog as holding changes that are not yet applied.
    ErrorReport::RunSteps(
        ": frmOptions.chkAutoSave_Click",
        {{10, [&] {
              EnableAll({&txtAutoSave, &lblAutosave, &chkConfirmSave}, chkAutoSave.Value() == 1);
              EnableApply();
          }}});
}

// The same rule governs the small-routine fields: they are enabled only while the box is exactly
// checked. LoadSettings repeats this rule for txtSmallFN and lblIgnore in its step 130.
void frmOptions::chkIgnoreSmall_Click() {
    ErrorReport::RunSteps(
        ": frmOptions.chkIgnoreSmall_Click",
        {{10, [&] {
              EnableAll({&lblIgnore, &lblIgnore2, &txtSmallFN}, chkIgnoreSmall.Value() == 1);
              EnableApply();
          }}});
}

void frmOptions::chkIgnoreExisting_Click() {
    ErrorReport::RunSteps(": frmOptions.chkIgnoreExisting_Click",
                          {{10, [&] {
                                // Unlike most boxes on these pages, any nonzero value enables the
                                // dependent box here, so a grayed box counts as checked. cmdApply
                                // uses the same rule and stores ReplaceBodyHandlers as set only
                                // while IgnoreExisting is set.
                                chkReplaceBodyHandlers.SetEnabled(chkIgnoreExisting.Value() != 0);
                                EnableApply();
                            }}});
}

void frmOptions::chkLineNumbers_Click() {
    ErrorReport::RunSteps(": frmOptions.chkLineNumbers_Click",
                          {{10, [&] {
                                // Nine numbering controls follow the line-numbers box, which shows
                                // the inverse of the engine's SkipNumbering flag.
                                EnableAll({&txtIncrement, &lblIncrement(0), &lblIncrement(1),
                                           &lblIncrement(2), &chkResetNumbers, &chkNumberDim,
                                           &chkNumberComments, &chkNumberBlanks, &txtStartLine},
                                          chkLineNumbers.Value() == 1);
                                EnableApply();
                            }}});
}

void frmOptions::chkBackup_Click() {
    ErrorReport::RunSteps(": frmOptions.chkBackup_Click",
                          {{10, [&] {
                                EnableAll(
                                    {&txtBackup, &lblBackup, &lblBackupDir, &txtBackupDir, &cmdBackupDir},
                                    chkBackup.Value() == 1);
                                EnableApply();
                            }}});
}

void frmOptions::chkCheckOut_Click() {
    ErrorReport::RunSteps(": frmOptions.chkCheckOut_Click",
                          {{10, [&] {
                                // The check-out comment field and its heading are enabled for any
                                // nonzero value, grayed included.
                                EnableAll({&txtVSSComment, &lblHeading(5)}, chkCheckOut.Value() != 0);
                                EnableApply();
                            }}});
}

void frmOptions::cmdBackupDir_Click() {
    ErrorReport::RunSteps(": frmOptions.cmdBackupDir_Click",
                          {{10, [&] {
                                // An empty result from the folder browser leaves the field and the
                                // Apply button as they were. Only a chosen folder replaces the
                                // text and enables Apply.
                                const std::string folder = TamsikCommon::BrowseForFolder(
                                    "Select destination folder for backup files", hWnd());
                                if (folder.empty())
                                    return;
                                txtBackupDir.SetText(folder);
                                EnableApply();
                            }}});
}

void frmOptions::txtBackup_LostFocus() {
    // Runs the typed extension through MakeValidFilename each time the field loses focus.
    // CleanUpBoxes calls this as well, so the value is normalized before Apply stores it even when
    // focus never left the field.
    txtBackup.SetText(TamsikCommon::MakeValidFilename(txtBackup.Text()));
}

// ---- Control prefixes ----

void frmOptions::LoadPrefix() {
    // Step 10 makes the engine reload its prefix table before step 20 copies that table into the
    // list view.
    ErrorReport::RunSteps(": frmOptions.LoadPrefix",
                          {{10, [&] { goEngine->LoadPrefixes(); }},
                           {20, [&] {
                                const auto table = goEngine->Prefixes();
                                auto& items = lvwPrefix.GetListItems();
                                // Clearing first means each load starts from an empty list and
                                // shows only the table's entries.
                                items.Clear();
                                for (const std::string& entry : *table) {
                                    // Each entry has the form name=prefix. Field 1, the class
                                    // name, becomes both the row's key and its text, and field 2
                                    // goes into the first subitem. For example "CommandButton=cmd"
                                    // gives a row keyed CommandButton whose subitem reads cmd.
                                    const std::string name = TamsikCommon::GetField(entry, "=", 1);
                                    auto& item = items.Add({}, name, name);
                                    item.SetSubItems(1, TamsikCommon::GetField(entry, "=", 2));
                                }
                            }}});
}

void frmOptions::SavePrefix() {
    constexpr const char* source = ": frmOptions.SavePrefix";
    // Builds a new table rather than editing the engine's table in place. The new table is handed
    // to the engine only after every row has been copied; when a row's step is aborted, the
    // function returns before the engine sees any part of it.
    auto table = std::make_shared<PrefixTable>();
    for (ui::ListItem* item : lvwPrefix.GetListItems().Items()) {
        // Two classes that differ only in case cannot both be in the table: Ignore leaves the row out.
        const auto outcome = TamsikCommon::RunReported(source, 20, [&] {
            // Rebuilds the name=prefix form that LoadPrefix splits, with the class name as the
            // key.
            table->Add(item->Text() + "=" + item->SubItems(1), vb::Variant(item->Text()));
        });
        if (outcome == TamsikCommon::StepOutcome::Aborted)
            return;
    }
    ErrorReport::RunSteps(
        source, {{30, [&] { goEngine->SetPrefixes(table); }}, {40, [&] { goEngine->SavePrefixes(); }}});
}

// Index 0 adds or replaces the typed class, and any other index only removes it. For an add both
// fields must be filled; the empty field receives focus and nothing else changes.
void frmOptions::cmdPrefixItem_Click(int Index) {
    const std::string name = txtControlName.Text();
    if (Index == 0) {
        if (name.empty()) {
            // SetFocus runs under ResumeNext, so a failure to move the focus is ignored.
            vb::ResumeNext([&] { txtControlName.SetFocus(); });
            return;
        }
        if (txtPrefix.Text().empty()) {
            vb::ResumeNext([&] { txtPrefix.SetFocus(); });
            return;
        }
    }
    // The listed class of that name goes, also when it is written in another case: the engine's
    // table tells classes apart without regard to case.
    vb::ResumeNext([&] {
        auto& items = lvwPrefix.GetListItems();
        for (ui::ListItem* item : items.Items())
            if (vb::EqualsNoCase(item->Key(), name))
                items.Remove(item->Key());
    });
    // The new row uses the name as both key and text, as LoadPrefix does, so SavePrefix writes it
    // back in the same form.
    if (Index == 0)
        vb::ResumeNext(
            [&] { lvwPrefix.GetListItems().Add({}, name, name).SetSubItems(1, txtPrefix.Text()); });
    // After an add or a removal, Apply is enabled and both fields are cleared, even when no listed
    // row matched the name.
    EnableApply();
    txtControlName.SetText("");
    txtPrefix.SetText("");
}

void frmOptions::lvwPrefix_ItemClick(ui::ListItem& Item) {
    // Copies the clicked row into the edit fields, so pressing add afterwards replaces that row
    // with the edited prefix.
    ErrorReport::RunSteps(": frmOptions.lvwPrefix_ItemClick", {{10, [&] {
                                                                    txtControlName.SetText(Item.Text());
                                                                    txtPrefix.SetText(Item.SubItems(1));
                                                                }}});
}

void frmOptions::lvwPrefix_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    ErrorReport::RunSteps(": frmOptions.lvwPrefix_KeyDown",
                          {{10, [&] {
                                ui::ListItem* selected = lvwPrefix.SelectedItem();
                                // Only the Delete key with a selected row removes anything. Other
                                // keys pass through unchanged because KeyCode is left as it came.
                                if (KeyCode != ui::vbKeyDelete || !selected)
                                    return;
                                // Removes the row by its position; the edit fields are cleared
                                // afterwards, as an add or remove does.
                                lvwPrefix.GetListItems().Remove(selected->Index());
                                EnableApply();
                                txtControlName.SetText("");
                                txtPrefix.SetText("");
                            }}});
}

void frmOptions::cmdCopyCustom_Click() {
    // The copy-options dialog is the shared default instance and opens modeless, so this handler
    // returns while that dialog stays open.
    auto& copier = ui::Default<frmCopyOptions>();
    // The options dialog may be closed (or gone) by the time OK is pressed: only an open dialog has an
    // Apply to enable.
    copier.OptionsChanged.Handle([] {
        // The handler looks up the default options form when it fires instead of capturing this
        // form, and it enables Apply only while that form is loaded.
        auto& options = ui::Default<frmOptions>();
        if (options.IsLoaded())
            options.EnableApply();
    });
    copier.Show(ui::vbModeless);
}

// ---- Template options ----

void frmOptions::cmdBrowse_Click(int Index) {
    // Index 0 browses for a template file whose folder becomes the template path, and Index 1
    // picks the external editor program. Only the title and the filter differ before the dialog
    // opens.
    if (Index == 0) {
        dlgBrowse.SetDialogTitle("Please select the template path..");
        dlgBrowse.SetFilter("All Files (*.*)|*.*");
    } else {
        dlgBrowse.SetDialogTitle("Please select the external editor program.");
        dlgBrowse.SetFilter("Program Files (*.EXE)|*.EXE");
    }
    try {
        // With CancelError set, pressing Cancel throws vb::Error. The catch below returns before
        // Apply is enabled or any field changes.
        dlgBrowse.SetCancelError(true);
        dlgBrowse.SetInitDir(TamsikCommon::AppPath());
        dlgBrowse.ShowOpen();
    } catch (const vb::Error&) {
        return; // cancelled: nothing changes
    }
    EnableApply();
    if (Index == 1) {
        // For the editor, the full chosen file name is stored as the path.
        txtEditorPath.SetText(dlgBrowse.FileName());
        return;
    }
    // Before the template folder changes, unsaved template edits are offered for saving. The flag
    // is cleared either way, so answering No discards those edits.
    if (mbTemplateChanged &&
        ui::MsgBox("Save your changes?", ui::vbYesNo + ui::vbQuestion, ui::ApplicationTitle()) == ui::vbYes)
        SaveTemplate();
    mbTemplateChanged = false;
    // GetPath keeps only the folder of the chosen file. The engine receives that folder at once,
    // before the template tree is rebuilt and the default template reloaded, without waiting for
    // Apply.
    txtTemplatePath.SetText(TamsikCommon::GetPath(dlgBrowse.FileName()));
    EnsureEngine().SetTemplatePath(txtTemplatePath.Text());
    AddIn::PopulateTree(tvwTemplates);
    LoadTemplates(AddIn::gsDefaultTemplate);
}

void frmOptions::txtTemplatePath_LostFocus() {
    ErrorReport::RunSteps(": frmOptions.txtTemplatePath_LostFocus",
                          {{10, [&] {
                                // Adds a trailing backslash to a non-blank path, for example
                                // "C:\Templates" becomes "C:\Templates\". Only then is the trimmed
                                // text written back; a blank path, or one already ending in a
                                // backslash, keeps the text exactly as typed.
                                const std::string path = vb::Trim(txtTemplatePath.Text());
                                if (!path.empty() && path.back() != '\\')
                                    txtTemplatePath.SetText(path + "\\");
                            }}});
}

void frmOptions::cboInsertOpts_Click() {
    ErrorReport::RunSteps(": frmOptions.cboInsertOpts_Click",
                          {{10, [&] {
                                // Resets the event-type controls and the advanced button first,
                                // then shows or enables only what the chosen entry needs.
                                lblEventType.SetVisible(false);
                                cboEventType.SetVisible(false);
                                cmdAdvanced.SetEnabled(false);
                                // Maps a list index to the value stored for it. Entries 0 and 4
                                // hold empty strings: entry 0 stores nothing, and entry 4 takes
                                // its value from the event combo instead.
                                static constexpr const char* kValues[] = {
                                    "", "SUB", "FUNCTION", "PROPERTY", "", "*SCRIPT", "--"};
                                const int entry = cboInsertOpts.ListIndex();
                                // Entry 4 shows the event combo and preselects the engine's stored
                                // value, unless that value is empty or "--" (the value of entry
                                // 6); in that case the first event is selected. msInsertInto then
                                // takes whatever text the combo shows.
                                if (entry == 4) {
                                    lblEventType.SetVisible(true);
                                    cboEventType.SetVisible(true);
                                    const std::string& stored = EnsureEngine().InsertInto();
                                    if (!stored.empty() && stored != "--")
                                        cboEventType.SetText(stored);
                                    else
                                        cboEventType.SetListIndex(0);
                                    msInsertInto = cboEventType.Text();
                                } else if (entry == 6) {
                                    // Entry 6 stores "--" and is the only entry that enables the
                                    // advanced template button.
                                    cmdAdvanced.SetEnabled(true);
                                    msInsertInto = kValues[entry];
                                } else if (entry >= 0 && entry < 6) {
                                    msInsertInto = kValues[entry];
                                } else {
                                    // No selection (index -1) or an index past the table clears
                                    // the stored choice.
                                    msInsertInto.clear();
                                }
                                EnableApply();
                            }}});
}

void frmOptions::cboEventType_Click() {
    ErrorReport::RunSteps(": frmOptions.cboEventType_Click", {{10, [&] {
                                                                   // The chosen event is stored in upper case. cmdApply
                                                                   // compares the combo text with it without regard to
                                                                   // case, so this difference alone does not replace
                                                                   // it.
                                                                   msInsertInto =
                                                                       vb::UCase(cboEventType.Text());
                                                                   EnableApply();
                                                               }}});
}

void frmOptions::cmdAdvanced_Click() {
    ui::Default<frmAdvancedTemplate>().Display();
}

void frmOptions::chkLogger_Click() {
    ErrorReport::RunSteps(": frmOptions.chkLogger_Click", {{10, [&] {
                                                                // The logging-code editor is enabled only while the
                                                                // box is exactly checked.
                                                                rtfLogger.SetEnabled(chkLogger.Value() == 1);
                                                                EnableApply();
                                                            }}});
}

void frmOptions::rtfLogger_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    ErrorReport::RunSteps(": frmOptions.rtfLogger_KeyDown", {{10, [&] {
                                                                  // Tab inserts a tab character into the logging code,
                                                                  // and setting KeyCode to 0 keeps the focus from
                                                                  // moving. Every key, navigation keys included,
                                                                  // enables Apply.
                                                                  if (KeyCode == ui::vbKeyTab) {
                                                                      rtfLogger.SetSelText("\t");
                                                                      KeyCode = 0;
                                                                  }
                                                                  EnableApply();
                                                              }}});
}

// ---- Script editor ----

std::string frmOptions::ScriptFolder() {
    // Scripts live in a folder named Scripts under AppPath; callers append a backslash and the
    // script's file name.
    return TamsikCommon::AppPath() + "Scripts";
}

void frmOptions::LoadScripts() {
    ErrorReport::RunSteps(": frmOptions.LoadScripts",
                          {{10,
                            [&] {
                                // Creates the folder on first use, so step 20 lists an existing
                                // folder.
                                if (!win::FileExists(ScriptFolder()))
                                    win::MkDir(ScriptFolder());
                            }},
                           {20, [&] {
                                // Adds every file that matches *.* in the folder, by name, to the
                                // script combo.
                                for (const auto& name : TamsikCommon::Files(ScriptFolder(), "*.*"))
                                    cboScripts.AddItem(name);
                            }}});
}

void frmOptions::cboScripts_Click() {
    // Setting FileName loads the chosen script from the folder into the editor.
    ErrorReport::RunSteps(": frmOptions.cboScripts_Click",
                          {{10, [&] { rtfScript.SetFileName(ScriptFolder() + "\\" + cboScripts.Text()); }}});
}

void frmOptions::cmdNewScript_Click() {
    ErrorReport::RunSteps(": frmOptions.cmdNewScript_Click", {{10, [&] {
                                                                   // Puts the starting script text into the editor and
                                                                   // names it "New", the file name used if it is saved
                                                                   // without renaming. Save is enabled because the text
                                                                   // is not yet on disk.
                                                                   rtfScript.SetText(kNewScript);
                                                                   cboScripts.SetText("New");
                                                                   cmdSaveScript.SetEnabled(true);
                                                                   EnableApply();
                                                               }}});
}

void frmOptions::cmdSaveScript_Click() {
    ErrorReport::RunSteps(": frmOptions.cmdSaveScript_Click",
                          {{10,
                            [&] {
                                const std::string name = cboScripts.Text();
                                // The name is checked with IsPlainFileName so the file is written
                                // inside the script folder. An invalid name shows a warning and
                                // the step returns false, so nothing is saved.
                                if (!IsPlainFileName(name)) {
                                    ui::MsgBox(
                                        "\"" + name +
                                            "\" cannot be a script's name: please type a file name without a "
                                            "folder or wildcards.",
                                        ui::vbOKOnly, ui::ApplicationTitle());
                                    return false;
                                }
                                // Saves as plain text, not rich text.
                                rtfScript.SaveFile(ScriptFolder() + "\\" + name, ui::rtfText);
                                return true;
                            }},
                           {20, [&] {
                                // Save stays disabled until the next key press in the editor.
                                cmdSaveScript.SetEnabled(false);
                                EnableApply();
                            }}});
}

void frmOptions::cmdValidate_Click() {
    ErrorReport::RunSteps(": frmOptions.cmdValidate_Click",
                          {{10, [&] {
                                std::string text = rtfScript.Text();
                                std::string message;
                                // Validate fills message when it returns anything other than
                                // errSCRIPT_OK; that message is shown after a line break under the
                                // heading.
                                if (EnsureScripter().Validate(text, message) == errSCRIPT_OK)
                                    ui::MsgBox("Script is OK", ui::vbOKOnly, ui::ApplicationTitle());
                                else
                                    ui::MsgBox("Errors in Script." + std::string(vb::vbCrLf) + message,
                                               ui::vbOKOnly, ui::ApplicationTitle());
                            }}});
}

void frmOptions::rtfScript_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    ErrorReport::RunSteps(": frmOptions.rtfScript_KeyDown", {{10, [&] {
                                                                  // Only Tab is handled: it inserts a tab character,
                                                                  // and KeyCode is set to 0 so the focus stays in the
                                                                  // editor.
                                                                  if (KeyCode != ui::vbKeyTab)
                                                                      return;
                                                                  rtfScript.SetSelText("\t");
                                                                  KeyCode = 0;
                                                              }}});
}

void frmOptions::rtfScript_KeyPress(int& KeyAscii) {
    (void)KeyAscii;
    ErrorReport::RunSteps(": frmOptions.rtfScript_KeyPress", {{10, [&] {
                                                                   // Any typed character marks the script as changed.
                                                                   // Apply is enabled as well, because Apply hands the
                                                                   // editor text to the scripter.
                                                                   cmdSaveScript.SetEnabled(true);
                                                                   EnableApply();
                                                               }}});
}
