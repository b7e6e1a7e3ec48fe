#pragma once
// frmFNFinder: the function finder, shown modeless through its one shared instance
// (ui::Default<frmFNFinder>().Show()). Browse loads a source file into the active project and lists
// its methods, properties and events; a click on one appends its procedure to the code box, whose
// text Copy puts on the clipboard.
//
// Choices made here:
//   - Every component the finder added is remembered; on unload the user is asked, for each one still
//     in its project, whether to remove it. A component that was in the project before (AddFile
//     refused the file with error 60059 or 60095 and a component of the project has that file) is
//     listed but never offered for removal.
//   - The chosen path and a component's file name compare without regard to case.
//   - When AddFile fails and no component of the project has the file, the error's description is
//     shown, whatever was listed before; the earlier list stays.
//   - A member whose procedure cannot be read (an event declaration, a component removed meanwhile)
//     goes to the standard error report; the code box is left as it was.
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListView.h"
#include "platform/ui/RichTextBox.h"

#include <memory>
#include <string>
#include <vector>

namespace vbide {
class VBComponent;
}

class frmFNFinder : public ui::Form {
public:
    ui::Label lblHeading{this, "lblHeading"};
    ui::Label lblComponent{this, "lblComponent"};
    ui::Label lblFilename{this, "lblFilename"};
    ui::CommandButton cmdBrowse{this, "cmdBrowse"};
    ui::Label lblItems{this, "lblItems"};
    ui::ListView lvwProcs{this, "lvwProcs"};
    ui::Label lblCode{this, "lblCode"};
    ui::RichTextBox rtfCode{this, "rtfCode"};
    ui::CommandButton cmdClear{this, "cmdClear"};
    ui::CommandButton cmdCopy{this, "cmdCopy"};
    ui::CommandButton cmdClose{this, "cmdClose"};
    ui::CommonDialog dlgBrowse{this, "dlgBrowse"};

    frmFNFinder();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

private:
    void cmdBrowse_Click();
    void GetFNs();
    void lvwProcs_ItemClick(ui::ListItem& Item);
    void txtCode_Change();
    void cmdCopy_Click();
    void cmdClear_Click();
    void cmdClose_Click();
    // The component of the active project whose main file is the path (any case), or nullptr.
    std::shared_ptr<vbide::VBComponent> ComponentOfFile(const std::string& path) const;

    std::shared_ptr<vbide::VBComponent> moComponent;
    std::vector<std::shared_ptr<vbide::VBComponent>> moAdded; // added by Browse, in order
};
