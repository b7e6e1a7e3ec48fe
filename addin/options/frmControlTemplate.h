#pragma once
// frmControlTemplate: control templates, named lists of property values kept as "<name>.ctt" files in
// the "Controls\" folder of the engine's template folder. One window serves as
//   - the editor (ShowEdit, modeless): pick or name a template, add, edit and remove entries, save;
//   - the chooser (ShowSelect, modal): pick a template and get its entries back as "Name=value" texts.
//
// The file: one line per entry, "Name=value" as held in the list, CR LF after each, nothing quoted.
// Reading takes the name before the first "=" and the value after it (both trimmed), so a value may
// itself hold "="; a line without "=" is a name with an empty value; blank lines are no entries; the
// first line of a name wins. ".ctt" is added to a name unless it already ends so (blanks and case
// ignored).
//
// Choices of this window:
//   - Saving creates the "Controls\" folder when it is missing. Saving the entries made before any
//     template was loaded ("Save your changes??" with no template behind the list) asks for a name;
//     no name, no file.
//   - A template's name must be a plain file name (no folder part, drive or wildcard): loading or
//     saving under another is refused with a message, and the chooser then answers nothing.
//   - An entry's name may be neither empty nor hold "=": the edit is refused with a message. The
//     value input box cancelled keeps the entry's value. New entries get a key no other entry has.
//   - ShowSelect while the window is open as the editor hides the editor and shows the chooser in its
//     place (a shown window cannot be shown modally); unsaved entries are asked about as at any pick.
//
//   if (auto lines = ui::Default<frmControlTemplate>().ShowSelect()) for (auto& line : *lines) ...
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menu.h"
#include "shared/Divider.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class frmControlTemplate : public ui::Form {
public:
    ui::ControlArray<ui::Label> lblHeading{this, "lblHeading"};
    ui::ComboBox cboTemplates{this, "cboTemplates"};
    ui::ListView lvwProperties{this, "lvwProperties"};
    Divider divSplitter{this, "divSplitter"};
    ui::CommandButton cmdClose{this, "cmdClose"};
    ui::CommandButton cmdApply{this, "cmdApply"};
    ui::Menu mnuPopUp{this, "mnuPopUp"};
    ui::Menu mnuPopupAdd{this, "mnuPopupAdd", &mnuPopUp};
    ui::Menu mnuPopupRemove{this, "mnuPopupRemove", &mnuPopUp};
    ui::Menu mnuPopUpSep{this, "mnuPopUpSep", &mnuPopUp};
    ui::Menu mnuPopUpEdit{this, "mnuPopUpEdit", &mnuPopUp};

    frmControlTemplate();

    // Opens the editor, modeless, in front; answers an empty text.
    std::string ShowEdit();
    // Shows the chooser modally; the chosen template's entries as "Name=value" without double quotes
    // (possibly none), or nothing when the user closed the window without choosing.
    std::optional<std::vector<std::string>> ShowSelect();

    void LoadControlTemplates();
    // Both add ".ctt" to the caller's name when it lacks it, and answer whether the file was written
    // or read (false: refused or failed, already told).
    bool SaveControlDefaults(std::string& name);
    bool LoadControlDefaults(std::string& name);

    // A file line or chooser text split into its name and value, trimmed, double quotes removed.
    static std::pair<std::string, std::string> SplitEntry(std::string_view line);
    // The template's file name: the name, with ".ctt" unless it ends so already.
    static std::string FileNameOf(const std::string& name);

    bool Changed() const noexcept { return mbChanged; }
    bool SelectMode() const noexcept { return mbSelectMode; }

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void cboTemplates_Click();
    void cmdApply_Click();
    void cmdClose_Click();
    void lvwProperties_AfterLabelEdit(int& Cancel, const std::string& NewString);
    void lvwProperties_KeyDown(int& KeyCode, int Shift);
    void lvwProperties_MouseDown(int Button, int Shift, double x, double y);
    void mnuPopupAdd_Click();
    void mnuPopUpEdit_Click();
    void mnuPopupRemove_Click();

    void MarkChanged();
    // The template folder: the engine's template path & "Controls\".
    std::string msTemplatePath;
    bool mbSelectMode{false};
    std::string msChosen;
    bool mbChanged{false};
};
