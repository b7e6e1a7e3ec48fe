#pragma once
// frmInfo: the component information window. Each caller makes a new instance for each component
// (ui::New<frmInfo>()->Display(component)); the window shows the component's name, file, number of
// code lines, source-control state and members, as they were when Display ran, and is modeless.
//
// A window shown by Display keeps itself alive, as a shown VB form does, until it is closed (it is
// then destroyed by a later Display) or CloseAll runs (the add-in's end).
//
// The source-control state (VBComponent.IconState) is compared with each known value; a combination
// of states is not taken apart and reads as an unknown status.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"

#include <memory>
#include <string>

namespace vbide {
class VBComponent;
struct Member;
} // namespace vbide

class frmInfo : public ui::Form, public std::enable_shared_from_this<frmInfo> {
public:
    ui::Label lblCompName{this, "lblCompName"};
    ui::TextBox txtCompName{this, "txtCompName"};
    ui::Label lblFilename{this, "lblFilename"};
    ui::TextBox txtFilename{this, "txtFilename"};
    ui::Label lblLines{this, "lblLines"};
    ui::TextBox txtLines{this, "txtLines"};
    ui::Label lblVSS{this, "lblVSS"};
    ui::CheckBox chkVSSControl{this, "chkVSSControl"};
    ui::Label lblVSSStatus{this, "lblVSSStatus"};
    ui::Frame fraMembers{this, "fraMembers"};
    ui::ListBox lbFunctions{this, "lbFunctions"};
    ui::CommandButton Command1{this, "Command1"};

    frmInfo();

    // Fills the window for the component (one with a code module) and shows it modeless.
    void Display(vbide::VBComponent* Component);

    // Unloads and destroys every window that Display showed.
    static void CloseAll();

    // The status text for a source-control state, and whether it counts as under control.
    static std::string StatusText(long iconState);
    // "(Method)\t - Form_Load(Private)"
    static std::string MemberLine(const vbide::Member& member);

private:
    void Command1_Click();
};
