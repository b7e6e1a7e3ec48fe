// frmOptions: opening, the transfer of the options between the engine and the controls, Apply,
// the tab strip, the layout and closing.
#include "addin/options/frmOptions.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/Templates.h"
#include "addin/engine/clsScripter.h"
#include "addin/engine/modResize.h"
#include "addin/module/AddInModule.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CommandBarControl.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/VBE.h"
#include "platform/win/ShellExecute.h"
#include "shared/ErrorReport.h"
#include "shared/RegistryTools.h"

namespace {

// Targets for the two double-click labels; each is opened with the shell's default handler.
constexpr const char* kMailLink = "mailto:support@tamsik.example";
constexpr const char* kWebLink = "http://www.tamsik.example/";

// Names the Options subkey under the settings key, where the editor path is stored.
std::string OptionsKey() {
    return std::string(CPilvex::SettingsKey) + "\\Options";
}

// Maps a flag to a check box value, 1 or 0, and never to the grayed value 2.
int Checked(bool value) {
    return value ? 1 : 0;
}

// The number at the start of a text, blanks ignored (0 when none), rounded as CLng and CInt round;
// error 6 when it does not fit.
std::int32_t LeadingLong(const std::string& text) {
    // Val reads the leading number, so " 12abc" gives 12 and "abc" gives 0. CLng rounds halves to
    // even, so "12.5" gives 12 and "13.5" gives 14.
    return vb::CLng(vb::Variant(vb::Val(text)));
}
std::int16_t LeadingInteger(const std::string& text) {
    // Same conversion into 16 bits: "40000" exceeds 32767 and raises error 6.
    return vb::CInt(vb::Variant(vb::Val(text)));
}

} // namespace

// The default logging line, indented by a tab, with the %PrevLine% placeholder kept as written. It
// is shown whenever the engine's stored logging code is blank.
std::string frmOptions::StandardLoggingCode() {
    return "\tCall oLogger.WriteEntry(\"%PrevLine% executed OK\")";
}

void frmOptions::Display(bool& Flag) {
    (void)Flag; // every caller passes False
    // When the dialog is already open and visible, it is only brought to the front. Nothing is
    // reloaded, so unapplied edits stay in the controls.
    if (IsLoaded() && Visible()) {
        ZOrder(0);
        return;
    }
    ErrorReport::RunSteps(": frmOptions.Display",
                          {{10, [&] { mbLayoutReady = false; }},
                           {20,
                            [&] {
                                lblVersion.SetCaption("Version " + std::to_string(vb::App().Major()) + "." +
                                                      std::to_string(vb::App().Minor()));
                                lblDescription.SetCaption(vb::App().FileDescription());
                            }},
                           {30,
                            [&] {
                                // An engine that exists already keeps its values: the dialog shows them.
                                if (!goEngine)
                                    EnsureEngine().LoadSettings();
                            }},
                           {40,
                            [&] {
                                mbTemplateChanged = false;
                                EditingControls(true);
                            }},
                           {50, [&] { AddIn::BuildEventList(cboEventType); }},
                           {60, [&] { cboInsertOpts.AddItem("Selected Routines"); }},
                           {70, [&] { LoadSettings(); }},
                           {80, [&] { LoadPrefix(); }},
                           {90, [&] { AddIn::PopulateTree(tvwTemplates); }},
                           {100, [&] { LoadScripts(); }},
                           {110,
                            [&] {
                                // Sets the dialog's size and stacks every option page at the same
                                // offset under the tab strip. Page 0 is raised on top to match the
                                // first tab.
                                Move(Left(), Top(), 7200, 8265);
                                tabOptions.Move(120, 120);
                                picOptions.OnEach([](ui::PictureBox& page) { page.Move(240, 600); });
                                picOptions(0).ZOrder(0);
                            }},
                           {120, [&] {
                                // The layout flag is set again before the form is shown, so later
                                // resizes go through ResizeForm. Disabling Apply here undoes any
                                // EnableApply call made while the controls were being filled.
                                TamsikCommon::form_center(*this);
                                mbLayoutReady = true;
                                cmdApply.SetEnabled(false);
                                ZOrder(0);
                                Show(ui::vbModeless);
                            }}});
}

// NOLINTNEXTLINE(readability-function-size): a designed table of numbered steps (ErrorReport::RunSteps)
void frmOptions::LoadSettings() {
    // Carries the line-numbering state from step 20 to step 30 through the lambdas' captures.
    bool numbering = false;
    ErrorReport::RunSteps(
        ": frmOptions.LoadSettings",
        {{10, [&] { (void)StandardLoggingCode(); }},
         {20,
          [&] {
              // The engine stores SkipNumbering, and the box shows its inverse.
              chkLineNumbers.SetValue(Checked(!goEngine->SkipNumbering()));
              numbering = chkLineNumbers.Value() == 1;
              txtIncrement.SetEnabled(numbering);
          }},
         {30,
          [&] {
              txtStartLine.SetText(std::to_string(goEngine->StartLine()));
              lblIncrement(0).SetEnabled(numbering);
              lblIncrement(1).SetEnabled(numbering);
          }},
         {40,
          [&] {
              auto& engine = *goEngine;
              chkBackup.SetValue(Checked(engine.BackupFiles()));
              txtBackup.SetText(engine.BackupExt());
              txtBackupDir.SetText(engine.BackupDir());
              chkBuilder.SetValue(Checked(engine.ShowBuilderDialog()));
              chkBodyText.SetValue(Checked(engine.BodyCode()));
              chkResetNumbers.SetValue(Checked(engine.ResetLines()));
              chkIgnoreSmall.SetValue(Checked(engine.IgnoreSmall()));
              chkAutoSave.SetValue(Checked(engine.AutoSave()));
              chkMakeExes.SetValue(Checked(engine.BuildProject()));
              chkIgnoreExisting.SetValue(Checked(engine.IgnoreExisting()));
          }},
         {50,
          [&] {
              // Applies chkIgnoreExisting_Click's rule: any nonzero value enables the
              // replace-handlers box.
              chkReplaceBodyHandlers.SetEnabled(chkIgnoreExisting.Value() != 0);
              chkReplaceBodyHandlers.SetValue(Checked(goEngine->ReplaceBodyHandlers()));
          }},
         {60,
          [&] {
              txtIncrement.SetText(std::to_string(goEngine->LineIncrement()));
              chkNumberDim.SetValue(Checked(goEngine->NumberDims()));
          }},
         {70,
          [&] {
              // The splash setting is read straight from the registry as a BOOL value, converted
              // by StringToBoolean, rather than from the engine.
              chkDisableSplash.SetValue(Checked(TamsikCommon::StringToBoolean(
                  RegistryTools::fnsGetRegistryValue(CPilvex::SettingsKey, "DisableSplash", "BOOL"))));
          }},
         {80,
          [&] {
              chkAutoExit.SetValue(Checked(goEngine->AutoExit()));
              chkConfirmSave.SetValue(Checked(goEngine->ConfirmSave()));
              chkLogger.SetValue(Checked(goEngine->FullLogging()));
          }},
         {90,
          [&] {
              const std::string code = vb::Trim(goEngine->LoggingCode());
              // A blank stored logging code shows the standard line instead, so the next Apply
              // hands that line to the engine.
              rtfLogger.SetText(code.empty() ? StandardLoggingCode() : code);
          }},
         {100,
          [&] {
              chkAutoRename.SetValue(Checked(goEngine->AutoRename()));
              chkPrefix.SetValue(Checked(goEngine->AutoPrefix()));
              chkDelCode.SetValue(Checked(goEngine->DeleteEvents()));
              chkPropertyCopy.SetValue(Checked(goEngine->PropertyCopy()));
              // The copy-custom button is enabled only while property copy is exactly checked.
              cmdCopyCustom.SetEnabled(chkPropertyCopy.Value() == 1);
          }},
         {110,
          [&] { txtEditorPath.SetText(RegistryTools::fnsGetRegistryValue(OptionsKey(), "Editor Path")); }},
         {120,
          [&] {
              auto& engine = *goEngine;
              txtBlockEnd.SetText(engine.CodeBodyEnd());
              txtBlockStart.SetText(engine.CodeBodyStart());
              chkCommentBlock.SetValue(Checked(engine.HeaderAfterComments()));
              txtSmallFN.SetText(vb::Trim(std::to_string(engine.MinLines())));
              txtAutoSave.SetText(std::to_string(engine.SaveInterval()));
          }},
         {130,
          [&] {
              // Applies the enable rules of the autosave and small-routine click handlers to the
              // loaded values.
              const bool autoSave = chkAutoSave.Value() == 1;
              txtAutoSave.SetEnabled(autoSave);
              lblAutosave.SetEnabled(autoSave);
              const bool small = chkIgnoreSmall.Value() == 1;
              txtSmallFN.SetEnabled(small);
              lblIgnore.SetEnabled(small);
          }},
         {140,
          [&] {
              // Rebuilds the template tree and loads the default template, before step 160 expands
              // the root node.
              AddIn::PopulateTree(tvwTemplates);
              LoadTemplates(AddIn::gsDefaultTemplate);
          }},
         {150,
          [&] {
              auto& engine = *goEngine;
              txtTemplatePath.SetText(engine.TemplatePath());
              txtVSSComment.SetEnabled(engine.SourceControl());
              // The stored comment, while there is one; the built-in text otherwise.
              if (!engine.VSSComment().empty())
                  txtVSSComment.SetText(engine.VSSComment());
              chkCheckOut.SetValue(Checked(engine.SourceControl()));
              chkSkipReadOnly.SetValue(Checked(engine.SkipReadOnly()));
          }},
         {160, [&] { tvwTemplates.GetNodes().Item("root").SetExpanded(true); }},
         {170,
          [&] {
              // Selects the first event before the insert option is chosen, so entry 4 has a
              // fallback when nothing is typed into the combo.
              cboEventType.SetListIndex(0);
              const std::string& insertInto = goEngine->InsertInto();
              // Maps the stored value to a list index, the reverse of cboInsertOpts_Click's table.
              // The values are distinct, so at most one entry matches. A value that matches none
              // is treated as an event name and gives entry 4; for example "CLICK" selects entry 4
              // with CLICK in the event combo, while "" selects entry 0.
              static constexpr std::pair<const char*, int> kEntries[] = {
                  {"SUB", 1}, {"FUNCTION", 2}, {"PROPERTY", 3}, {"*SCRIPT", 5}, {"", 0}, {"--", 6}};
              int entry = 4;
              for (const auto& [value, index] : kEntries)
                  if (insertInto == value)
                      entry = index;
              cboInsertOpts.SetListIndex(entry);
              if (entry == 4)
                  cboEventType.SetText(insertInto);
          }},
         {180,
          [&] {
              const std::string& delimiter = goEngine->LineDelimiter();
              // A tab gives index 1 and a space gives index 2; anything else, ":" included, gives
              // 0. cmdApply maps "<tab>", "<space>" and any other text back to a tab, a space and
              // ":".
              cboDelimiter.SetListIndex(delimiter == "\t" ? 1 : delimiter == " " ? 2 : 0);
          }},
         {190, [&] {
              chkNumberBlanks.SetValue(Checked(goEngine->NumberBlankLines()));
              chkNumberComments.SetValue(Checked(goEngine->NumberCommentLines()));
          }}});
}

// Runs the lost-focus clean-ups of four text fields, because the focus may still be in one of them
// when Apply is pressed.
void frmOptions::CleanUpBoxes() {
    BlockTag_LostFocus(txtBlockStart);
    BlockTag_LostFocus(txtBlockEnd);
    txtBackup_LostFocus();
    txtTemplatePath_LostFocus();
}

void frmOptions::cmdApply_Click() {
    // EnsureEngine supplies the engine. Each step copies one option from its control into the
    // engine, and the settings reach storage only through SaveSettings in step 430.
    auto& engine = EnsureEngine();
    // notCleared counts a grayed box as set, while checked requires exactly 1; each option uses
    // one of them.
    auto notCleared = [](const ui::CheckBox& box) { return box.Value() != 0; };
    auto checked = [](const ui::CheckBox& box) { return box.Value() == 1; };
    std::vector<RegistryTools::Unstored> unstored; // told once everything is stored that can be
    // A registry write that fails adds its name and reason to the list instead of stopping Apply.
    // Step 450 reports all such failures in one message.
    auto store = [&](const std::string& key, const char* name, const std::string& value) {
        if (auto why = RegistryTools::subSetRegistryValue(key, name, value); !why.empty())
            unstored.push_back({name, std::move(why)});
    };
    ErrorReport::RunSteps(
        ": frmOptions.cmdApply_Click",
        {{5, [&] { CleanUpBoxes(); }},
         {10,
          [&] {
              // Unsaved template edits are saved before any option is copied.
              if (mbTemplateChanged)
                  SaveTemplate();
          }},
         {20, [&] { engine.SetBodyCode(notCleared(chkBodyText)); }},
         {30, [&] { engine.SetSkipNumbering(chkLineNumbers.Value() == 0); }},
         {40, [&] { engine.SetIgnoreSmall(notCleared(chkIgnoreSmall)); }},
         {50, [&] { engine.SetMinLines(LeadingLong(vb::Trim(txtSmallFN.Text()))); }},
         {60, [&] { engine.SetSaveInterval(LeadingLong(vb::Trim(txtAutoSave.Text()))); }},
         {70, [&] { engine.SetAutoSave(notCleared(chkAutoSave)); }},
         {80, [&] { engine.SetHeaderAfterComments(notCleared(chkCommentBlock)); }},
         {90, [&] { engine.SetFullLogging(notCleared(chkLogger)); }},
         {100, [&] { engine.SetLoggingCode(vb::Trim(rtfLogger.Text())); }},
         {110, [&] { engine.SetLineIncrement(LeadingInteger(txtIncrement.Text())); }},
         {120, [&] { engine.SetConfirmSave(notCleared(chkConfirmSave)); }},
         {130, [&] { engine.SetAutoExit(notCleared(chkAutoExit)); }},
         {140, [&] { engine.SetResetLines(notCleared(chkResetNumbers)); }},
         {150, [&] { engine.SetStartLine(LeadingLong(txtStartLine.Text())); }},
         {160, [&] { engine.SetShowBuilderDialog(checked(chkBuilder)); }},
         {170, [&] { engine.SetAutoPrefix(checked(chkPrefix)); }},
         {180, [&] { EnsureScripter().Script(rtfScript.Text()); }},
         {190, [&] { engine.SetBackupFiles(checked(chkBackup)); }},
         {200, [&] { engine.SetBackupExt(vb::Trim(txtBackup.Text())); }},
         {210, [&] { engine.SetBackupDir(vb::Trim(txtBackupDir.Text())); }},
         {220, [&] { engine.SetAutoRename(checked(chkAutoRename)); }},
         {230, [&] { SavePrefix(); }},
         {240, [&] { engine.SetDeleteEvents(checked(chkDelCode)); }},
         {250, [&] { engine.SetPropertyCopy(checked(chkPropertyCopy)); }},
         {260,
          [&] {
              // The property-copy command bar entry follows the new setting. The step is skipped
              // when there is no VBE or no command bars, and when the entry is not found.
              if (!goVBE || !goVBE->CommandBars())
                  return;
              if (auto entry =
                      goVBE->CommandBars()->FindControl(1, std::nullopt, std::string("Pilvex_Property")))
                  entry->SetEnabled(engine.PropertyCopy());
          }},
         {270,
          [&] {
              const std::string choice = cboDelimiter.Text();
              engine.SetLineDelimiter(choice == "<tab>" ? "\t" : choice == "<space>" ? " " : ":");
          }},
         {280,
          [&] {
              store(CPilvex::SettingsKey, "DisableSplash", chkDisableSplash.Value() == 1 ? "True" : "False");
          }},
         {290,
          [&] {
              engine.SetIgnoreExisting(notCleared(chkIgnoreExisting));
              // ReplaceBodyHandlers is stored as set only while IgnoreExisting is set, whatever
              // its own box shows.
              engine.SetReplaceBodyHandlers(engine.IgnoreExisting() && notCleared(chkReplaceBodyHandlers));
          }},
         {300, [&] { engine.SetSkipReadOnly(notCleared(chkSkipReadOnly)); }},
         {310, [&] { engine.SetSourceControl(notCleared(chkCheckOut)); }},
         {320, [&] { engine.SetVSSComment(vb::Trim(txtVSSComment.Text())); }},
         {330, [&] { engine.SetBuildProject(notCleared(chkMakeExes)); }},
         {340,
          [&] {
              // A suffix typed into the event field counts as much as one chosen from its list.
              if (cboInsertOpts.ListIndex() == 4 && !vb::EqualsNoCase(cboEventType.Text(), msInsertInto))
                  msInsertInto = cboEventType.Text();
              engine.SetInsertInto(msInsertInto);
          }},
         {350, [&] { engine.SetDefaultTemplate(AddIn::gsDefaultTemplate); }},
         {360,
          [&] {
              // A blank template path leaves the engine's path unchanged.
              if (!vb::Trim(txtTemplatePath.Text()).empty())
                  engine.SetTemplatePath(vb::Trim(txtTemplatePath.Text()));
          }},
         {370, [&] { engine.SetCodeBodyEnd(vb::Trim(txtBlockEnd.Text())); }},
         {380, [&] { engine.SetCodeBodyStart(vb::Trim(txtBlockStart.Text())); }},
         {390, [&] { engine.SetNumberDims(notCleared(chkNumberDim)); }},
         {400,
          [&] {
              engine.SetNumberBlankLines(notCleared(chkNumberBlanks));
              engine.SetNumberCommentLines(notCleared(chkNumberComments));
          }},
         {410, [&] { ApplyTemplate(""); }},
         {420, [&] { store(OptionsKey(), "Editor Path", txtEditorPath.Text()); }},
         {430,
          [&] {
              // SaveSettings returns its own list of unstored values; these join the registry
              // failures gathered above.
              for (auto& value : engine.SaveSettings())
                  unstored.push_back(std::move(value));
          }},
         {440, [&] { cmdApply.SetEnabled(false); }},
         {450, [&] {
              // The warning appears only when something could not be stored; Apply is already
              // disabled at that point.
              if (!unstored.empty())
                  ui::MsgBox(RegistryTools::UnstoredMessage(unstored), ui::vbOKOnly + ui::vbExclamation,
                             ui::ApplicationTitle());
          }}});
}

void frmOptions::tabOptions_Click() {
    ErrorReport::RunSteps(": frmOptions.tabOptions_Click", {{10, [&] {
                                                                 // Tabs are numbered from 1 and pages from 0, so tab
                                                                 // 1 shows picOptions(0). The chosen page is shown
                                                                 // and raised to the top; the other pages are not
                                                                 // hidden but lie beneath it.
                                                                 const int page =
                                                                     tabOptions.SelectedItem()->Index() - 1;
                                                                 picOptions(page).SetVisible(true);
                                                                 picOptions(page).ZOrder(0);
                                                             }}});
}

void frmOptions::Form_Resize() {
    ErrorReport::RunSteps(": frmOptions.Form_Resize", {{10,
                                                        [&] {
                                                            // Minimum sizes apply only in the normal window
                                                            // state, never while minimized or maximized.
                                                            if (WindowState() != ui::vbNormal)
                                                                return;
                                                            if (Height() < 8415)
                                                                SetHeight(8415);
                                                            if (Width() < 7200)
                                                                SetWidth(7200);
                                                        }},
                                                       {20, [&] {
                                                            // ResizeForm runs only after Display has finished
                                                            // placing the pages.
                                                            if (mbLayoutReady)
                                                                modResize::ResizeForm(*this, false, "IGNORE");
                                                        }}});
}

void frmOptions::Form_Unload(int& Cancel) {
    ErrorReport::RunSteps(
        ": frmOptions.Form_Unload",
        {{10,
          [&] {
              // With no default template chosen, answering No sets Cancel to keep the dialog open.
              if (!EnsureEngine().DefaultTemplate().empty())
                  return;
              if (ui::MsgBox(
                      "You have not yet selected a default template, are you sure you wish to close options "
                      "without doing so?",
                      ui::vbYesNo + ui::vbQuestion, ui::ApplicationTitle()) == ui::vbNo)
                  Cancel = 1;
          }},
         {20, [&] {
              // Unsaved template edits are offered for saving as the dialog closes.
              if (mbTemplateChanged && ui::MsgBox("Save your changes?", ui::vbYesNo + ui::vbQuestion,
                                                  ui::ApplicationTitle()) == ui::vbYes)
                  SaveTemplate();
          }}});
}

void frmOptions::cmdCancel_Click() {
    // Unloading goes through Form_Unload, so the default-template question can still keep the
    // dialog open.
    Unload();
}

void frmOptions::lblEmail_DblClick() {
    // Opens the mail target with the form as owner window and AppPath as the working directory, in
    // a shown window.
    ErrorReport::RunSteps(
        ": frmOptions.lblEmail_DblClick",
        {{10,
          [&] { win::ShellExecute(hWnd(), "open", kMailLink, "", TamsikCommon::AppPath(), win::SW_SHOW); }}});
}

void frmOptions::lblURL_DblClick() {
    ErrorReport::RunSteps(": frmOptions.lblURL_DblClick", {{10, [&] {
                                                                // Opens the web target the same way as the mail
                                                                // label does.
                                                                win::ShellExecute(hWnd(), "open", kWebLink,
                                                                                  "", TamsikCommon::AppPath(),
                                                                                  win::SW_SHOW);
                                                            }}});
}
