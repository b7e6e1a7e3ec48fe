#pragma once
// frmOptions: the add-in's options dialog "Pilvex Options", eight pages behind one tab strip, opened
// modeless through Display on its one shared instance:
//
//   bool flag = false;
//   ui::Default<frmOptions>().Display(flag);
//
// Display fills every control from the engine (goEngine, created and loaded only when there is none
// yet), the registry values "DisableSplash" and "Options\Editor Path", the prefix table (read again
// from pfx.dat), the template folder and the script folder; Apply (cmdApply_Click) stores every
// control back into the engine and writes all options to the registry. Closing the dialog discards
// what was not applied, after asking when no default template is stored or template text is unsaved.
//
// The pages' controls are members in page order; frmOptions_settings.cpp holds the transfer (Display,
// LoadSettings, Apply), frmOptions_pages.cpp the general, numbering, file, prefix, template option and
// script pages, frmOptions_templates.cpp the template editor and its keyword colouring.
//
// Choices made here:
//   - Display on an open dialog brings it to the front and changes nothing else (no refill, no
//     second copy of the lists).
//   - Apply first runs the clean-ups the boxes run when they lose the focus (apostrophe before the
//     code-body tags, forbidden characters out of the backup extension, trailing backslash on the
//     template folder), because Enter presses Apply without moving the focus.
//   - Apply stores every option the pages show: "Number blank lines" and "Number comment lines"
//     (which therefore enable Apply when clicked), the source-control comment (filled from the stored
//     comment; the built-in text only while none is stored), a template folder typed into its box,
//     and an event suffix typed into the event field while "Specified Events." is chosen.
//   - Browsing for the external editor changes only its box. Browsing for a template folder asks to
//     save unsaved template text first ("Save your changes?"), then fills the tree and the editors
//     from the new folder.
//   - The external editor is started from an argument list (the program, the editor's file), never
//     through a shell.
//   - The prefix page's "&Add" checks both boxes before it removes the listed class; Delete in the
//     list removes the selected row.
//   - Template, script and file names typed by the user must be plain file names: no folder part, no
//     drive, no wildcard, not "." or "..". Others are refused with a message and nothing is written.
//   - The template editor saves a template to <template folder><name>.hdr and .ftr, creating the pair
//     for a new template; renaming a template node renames its file pair (refused, with a message,
//     when a file of the new name exists); deleting removes exactly the pair of that literal name
//     from the engine's template folder and reports a failure, keeping the node.
//   - A template added by "Add New Template" owns no files until its first save: that save is refused
//     with the rename's message ("There is already a template called ...") while a file of its name
//     exists, and renaming or deleting it before then touches no file. Adding one leaves the comment
//     header's mode, as choosing a template node does.
//   - The question after a template is saved names what it does: "Do you wish to change all inserted
//     templates in every open project?".
//   - The mail and web links open "mailto:support@tamsik.example" and "http://www.tamsik.example/";
//     the About page shows the program's description; the logo is empty.
//   - "customise..." shows the property copier's options (frmCopyOptions, modeless, no owner); their OK
//     enables Apply here while this dialog is loaded, so that Apply saves them with the rest.
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menu.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TreeView.h"
#include "shared/Divider.h"

#include <string>

class frmOptions : public ui::Form {
public:
    // ---- Frame ----
    ui::TabStrip tabOptions{this, "tabOptions"};
    ui::ControlArray<ui::PictureBox> picOptions{this, "picOptions"};

    // ---- General Options (page 0) ----
    ui::Frame fraBodyCode{this, "fraBodyCode"};
    ui::CheckBox chkBodyText{this, "chkBodyText"};
    ui::ControlArray<ui::Label> lblHeading{this, "lblHeading"};
    ui::CheckBox chkAutoSave{this, "chkAutoSave"};
    ui::TextBox txtAutoSave{this, "txtAutoSave"};
    ui::Label lblAutosave{this, "lblAutosave"};
    ui::CheckBox chkConfirmSave{this, "chkConfirmSave"};
    ui::CheckBox chkIgnoreExisting{this, "chkIgnoreExisting"};
    ui::CheckBox chkReplaceBodyHandlers{this, "chkReplaceBodyHandlers"};
    ui::CheckBox chkMakeExes{this, "chkMakeExes"};
    ui::CheckBox chkCommentBlock{this, "chkCommentBlock"};
    ui::CheckBox chkAutoExit{this, "chkAutoExit"};
    ui::CheckBox chkIgnoreSmall{this, "chkIgnoreSmall"};
    ui::Label lblIgnore{this, "lblIgnore"};
    ui::TextBox txtSmallFN{this, "txtSmallFN"};
    ui::Label lblIgnore2{this, "lblIgnore2"};
    ui::CheckBox chkDisableSplash{this, "chkDisableSplash"};

    // ---- Numbering Options (page 1) ----
    ui::CheckBox chkLineNumbers{this, "chkLineNumbers"};
    ui::ControlArray<ui::Label> lblIncrement{this, "lblIncrement"};
    ui::TextBox txtStartLine{this, "txtStartLine"};
    ui::TextBox txtIncrement{this, "txtIncrement"};
    ui::CheckBox chkResetNumbers{this, "chkResetNumbers"};
    ui::CheckBox chkNumberDim{this, "chkNumberDim"};
    ui::CheckBox chkNumberBlanks{this, "chkNumberBlanks"};
    ui::CheckBox chkNumberComments{this, "chkNumberComments"};
    ui::ComboBox cboDelimiter{this, "cboDelimiter"};

    // ---- File Options (page 2) ----
    Divider divFile{this, "divFile"};
    ui::CheckBox chkBuilder{this, "chkBuilder"};
    ui::CheckBox chkBackup{this, "chkBackup"};
    ui::Label lblBackup{this, "lblBackup"};
    ui::TextBox txtBackup{this, "txtBackup"};
    ui::Label lblBackupDir{this, "lblBackupDir"};
    ui::TextBox txtBackupDir{this, "txtBackupDir"};
    ui::CommandButton cmdBackupDir{this, "cmdBackupDir"};
    ui::Frame fraSourceSafe{this, "fraSourceSafe"};
    ui::CheckBox chkCheckOut{this, "chkCheckOut"};
    ui::TextBox txtVSSComment{this, "txtVSSComment"};
    ui::CheckBox chkSkipReadOnly{this, "chkSkipReadOnly"};
    ui::ControlArray<ui::Image> imgOptions{this, "imgOptions"};

    // ---- Controls Option (page 3) ----
    Divider divControls{this, "divControls"};
    ui::CheckBox chkAutoRename{this, "chkAutoRename"};
    ui::CheckBox chkDelCode{this, "chkDelCode"};
    ui::CheckBox chkPropertyCopy{this, "chkPropertyCopy"};
    ui::CommandButton cmdCopyCustom{this, "cmdCopyCustom"};
    Divider divPrefix{this, "divPrefix"};
    ui::CheckBox chkPrefix{this, "chkPrefix"};
    ui::ListView lvwPrefix{this, "lvwPrefix"};
    ui::TextBox txtControlName{this, "txtControlName"};
    ui::TextBox txtPrefix{this, "txtPrefix"};
    ui::ControlArray<ui::CommandButton> cmdPrefixItem{this, "cmdPrefixItem"};

    // ---- Template Editor (page 4) ----
    ui::TreeView tvwTemplates{this, "tvwTemplates"};
    Divider divHeader{this, "divHeader"};
    ui::RichTextBox rtfHeader{this, "rtfHeader"};
    ui::TextBox txtBlockStart{this, "txtBlockStart"};
    Divider divFooter{this, "divFooter"};
    ui::TextBox txtBlockEnd{this, "txtBlockEnd"};
    ui::RichTextBox rtfFooter{this, "rtfFooter"};

    // ---- Template Options (page 5) ----
    ui::Label lblTemplatePath{this, "lblTemplatePath"};
    ui::TextBox txtTemplatePath{this, "txtTemplatePath"};
    ui::ControlArray<ui::CommandButton> cmdBrowse{this, "cmdBrowse"};
    ui::Label lblEditorPath{this, "lblEditorPath"};
    ui::TextBox txtEditorPath{this, "txtEditorPath"};
    Divider Divider1{this, "Divider1"};
    ui::CheckBox chkLogger{this, "chkLogger"};
    ui::RichTextBox rtfLogger{this, "rtfLogger"};
    ui::Label lblInsertOpts{this, "lblInsertOpts"};
    ui::ComboBox cboInsertOpts{this, "cboInsertOpts"};
    ui::CommandButton cmdAdvanced{this, "cmdAdvanced"};
    ui::Label lblEventType{this, "lblEventType"};
    ui::ComboBox cboEventType{this, "cboEventType"};

    // ---- Script (page 6) ----
    ui::ComboBox cboScripts{this, "cboScripts"};
    ui::CommandButton cmdNewScript{this, "cmdNewScript"};
    ui::RichTextBox rtfScript{this, "rtfScript"};
    ui::CommandButton cmdValidate{this, "cmdValidate"};
    ui::CommandButton cmdSaveScript{this, "cmdSaveScript"};

    // ---- About... (page 7) ----
    ui::Label lblVersion{this, "lblVersion"};
    ui::Label lblDescription{this, "lblDescription"};
    ui::Image imgLogo{this, "imgLogo"};
    ui::Label lblEmail{this, "lblEmail"};
    ui::Label lblURL{this, "lblURL"};

    // ---- Outside the pages ----
    Divider divButtons{this, "divButtons"};
    ui::CommandButton cmdApply{this, "cmdApply"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};
    ui::CommonDialog dlgBrowse{this, "dlgBrowse"};
    ui::ImageList imlIcons{this, "imlIcons"};

    // ---- Pop-up menus of the template editor ----
    ui::Menu mnuTemplates{this, "mnuTemplates"};
    ui::Menu mnuTemplateAdd{this, "mnuTemplateAdd", &mnuTemplates};
    ui::Menu mnuTemplateRename{this, "mnuTemplateRename", &mnuTemplates};
    ui::Menu mnuTemplateSep{this, "mnuTemplateSep", &mnuTemplates};
    ui::Menu mnuTemplateDelete{this, "mnuTemplateDelete", &mnuTemplates};
    ui::Menu mnuTemplateSep1{this, "mnuTemplateSep1", &mnuTemplates};
    ui::Menu mnuTemplateDefault{this, "mnuTemplateDefault", &mnuTemplates};
    ui::Menu mnuEdit{this, "mnuEdit"};
    ui::Menu mnuEditCut{this, "mnuEditCut", &mnuEdit};
    ui::Menu mnuEditCopy{this, "mnuEditCopy", &mnuEdit};
    ui::Menu mnuEditPaste{this, "mnuEditPaste", &mnuEdit};
    ui::Menu mnuEditSep1{this, "mnuEditSep1", &mnuEdit};
    ui::Menu mnuEditSave{this, "mnuEditSave", &mnuEdit};
    ui::Menu mnuEditLaunchEditor{this, "mnuEditLaunchEditor", &mnuEdit};
    ui::Menu mnuEditStep2{this, "mnuEditStep2", &mnuEdit};
    ui::Menu mnuEditUpdate{this, "mnuEditUpdate", &mnuEdit};

    frmOptions();

    // Opens the dialog modeless (Flag: every caller passes False); an open dialog comes to the front.
    void Display(bool& Flag);

    // ---- Template editor ----
    // Loads the template of that name from the engine's TemplatePath into the two editors.
    void LoadTemplates(const std::string& Name);
    // Saves what the editors show: the comment header into the engine, or the template's file pair.
    void SaveTemplate();
    // Shows or hides the editors, their dividers and the tag boxes (emptying the editors) when Show
    // differs from the last call.
    void EditingControls(bool Show);
    // Colours the template placeholders of the editor red, the rest black (Script: always False).
    void Highlight(ui::RichTextBox& Editor, bool Script);
    // Colours every occurrence of Word (found without regard to case) in Color.
    void SetTextColor(const std::string& Word, ui::RichTextBox& Editor, long Color);

    bool TemplateChanged() const noexcept { return mbTemplateChanged; }
    const std::string& InsertIntoChoice() const noexcept { return msInsertInto; }

    // The script folder: the add-in's folder followed by "Scripts".
    static std::string ScriptFolder();
    // The standard full-logging statement.
    static std::string StandardLoggingCode();
    // Whether a name typed for a file is a plain file name (see the choices above).
    static bool IsPlainFileName(const std::string& Name);

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

private:
    // Design (frmOptions.cpp).
    void BuildFrame();
    void BuildGeneralPage();
    void BuildNumberingPage();
    void BuildFilePage();
    void BuildControlsPage();
    void BuildTemplateEditorPage();
    void BuildTemplateOptionsPage();
    void BuildScriptPage();
    void BuildAboutPage();
    void BuildMenus();
    void WireHandlers();

    // Frame and transfer (frmOptions_settings.cpp).
    void LoadSettings();
    void cmdApply_Click();
    void CleanUpBoxes();
    void cmdCancel_Click();
    void tabOptions_Click();
    void lblEmail_DblClick();
    void lblURL_DblClick();
    void EnableApply() { cmdApply.SetEnabled(true); }

    // General, numbering and file pages (frmOptions_pages.cpp).
    void chkAutoSave_Click();
    void chkBackup_Click();
    void chkCheckOut_Click();
    void chkIgnoreExisting_Click();
    void chkIgnoreSmall_Click();
    void chkLineNumbers_Click();
    void cmdBackupDir_Click();
    void txtBackup_LostFocus();

    // Control prefixes page.
    void LoadPrefix();
    void SavePrefix();
    void cmdPrefixItem_Click(int Index);
    void lvwPrefix_ItemClick(ui::ListItem& Item);
    void lvwPrefix_KeyDown(int& KeyCode, int Shift);
    void cmdCopyCustom_Click();

    // Template options page.
    void cmdBrowse_Click(int Index);
    void txtTemplatePath_LostFocus();
    void cboInsertOpts_Click();
    void cboEventType_Click();
    void cmdAdvanced_Click();
    void chkLogger_Click();
    void rtfLogger_KeyDown(int& KeyCode, int Shift);

    // Script page.
    void LoadScripts();
    void cboScripts_Click();
    void cmdNewScript_Click();
    void cmdSaveScript_Click();
    void cmdValidate_Click();
    void rtfScript_KeyDown(int& KeyCode, int Shift);
    void rtfScript_KeyPress(int& KeyAscii);

    // Template editor (frmOptions_templates.cpp).
    void tvwTemplates_NodeClick(ui::Node& Node);
    void tvwTemplates_MouseDown(int Button, int Shift, double X, double Y);
    void tvwTemplates_AfterLabelEdit(int& Cancel, const std::string& NewString);
    void mnuTemplateAdd_Click();
    void mnuTemplateRename_Click();
    void mnuTemplateDelete_Click();
    void mnuTemplateDefault_Click();
    void EditorMouseDown(ui::RichTextBox& Editor, const char* Tag, int Button);
    void EditorKeyDown(ui::RichTextBox& Editor, int& KeyCode);
    ui::RichTextBox* MenuEditor();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuEditSave_Click();
    void mnuEditLaunchEditor_Click();
    void mnuEditUpdate_Click();
    void BlockTag_LostFocus(ui::TextBox& Box);
    void MarkTemplateChanged();
    // The editors as a template node shows them: footer and tag boxes enabled, out of the comment
    // header's mode.
    void ShowTemplateEditors();

    bool mbLayoutReady{false};
    bool mbTemplateChanged{false};
    std::string msInsertInto;
    bool mbEditingShown{false};
};
