#pragma once
// frmWizard: the template wizard, shown modeless through its one shared instance
// (ui::Default<frmWizard>().Show()). Four pages in one window (introduction, template, routines and
// components, summary); Finish stores whether the introduction is shown next time, applies the
// chosen template and routine filter to the engine and inserts the template into every chosen
// component of the active project, numbering each one unless numbering is off.
//
// Choices made here:
//   - Only the active project is listed and processed.
//   - Listing never asks source control for anything: components without code (resource files,
//     related documents) are left out, the others listed. During the run a component is tested for
//     being chosen first, and only a chosen one goes through AddIn::FileSkip, which may check it out.
//   - The introduction's check box shows the stored "Show Wizard Intro": on when its leading number is
//     not 0 or when there is no value (the introduction is then shown), off otherwise.
//   - The progress window's Cancel ends the run after the engine's step in hand: that component is not
//     numbered, no further component is processed, and the heading reads "Wizard was cancelled".
//   - The page shown is the frame in front; the other frames are hidden.
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/TreeView.h"

#include <memory>
#include <string>
#include <vector>

namespace vbide {
class VBProject;
}

class frmWizard : public ui::Form {
public:
    ui::ImageList imlTemplates{this, "imlTemplates"};
    ui::ControlArray<ui::Frame> frameWizard{this, "frameWizard"};
    ui::ControlArray<ui::PictureBox> picStep{this, "picStep"};
    ui::ControlArray<ui::Label> lblSteps{this, "lblSteps"};
    ui::CheckBox chkShowIntro{this, "chkShowIntro"};
    ui::TreeView tvwTemplates{this, "tvwTemplates"};
    ui::ComboBox cboInsertOpts{this, "cboInsertOpts"};
    ui::Label lblEventType{this, "lblEventType"};
    ui::ComboBox cboEventType{this, "cboEventType"};
    ui::ListView lvwComponents{this, "lvwComponents"};
    ui::Label lblVerifyOptions{this, "lblVerifyOptions"};
    ui::PictureBox picNav{this, "picNav"};
    ui::ControlArray<ui::CommandButton> cmdNav{this, "cmdNav"};

    frmWizard();

    // Where "Show Wizard Intro" is stored.
    static constexpr const char* OptionsKey = "HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex\\Options";
    static constexpr const char* IntroValue = "Show Wizard Intro";

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void NextStep(short& step);
    void cmdNav_Click(int Index);
    void cboInsertOpts_Click();
    void cboEventType_Click();
    void tvwTemplates_NodeClick(ui::Node& Node);
    void lvwComponents_ItemClick(ui::ListItem& Item);
    void lvwComponents_LostFocus();
    void PopulateList();
    void BuildFileList();
    void ShowSummary();
    void StartProcessing();
    std::shared_ptr<vbide::VBProject> ListedProject() const;
    bool FileInList(const std::string& name) const;
    int PageCount() const { return frameWizard.Count(); }

    short miStep{0};
    std::string msTemplate;
    std::string msInsertOption;
    std::vector<std::string> moFiles;
    std::weak_ptr<vbide::VBProject> moProject; // the project whose components are listed
    std::string msProjectName;
};
