#pragma once
// frmAdvancedTemplate: the window in which the user picks, routine by routine, which routines of a
// component of the active project receive the default template while "Insert Into" is "Selected
// Routines". A chosen routine carries the routine marker " ' ZKW/<template>" at the end of the last
// physical line of its declaration (the first line, followed down through lines that end in "_").
//
//   ui::Default<frmAdvancedTemplate>().Display();   // modeless; an open window comes to the front
//
// The tree lists the active project's components once per Display; selecting one lists its methods,
// properties and events with a tick for every marked routine. Apply writes a marker into each ticked
// routine and takes it out of each unticked one.
//
// Choices made here:
//   - A routine carries one marker at most: applying a tick to a marked routine replaces its marker
//     by one naming the current default template (a marker naming it already stays as it is).
//   - Markers are found without regard to case; the blank before a removed marker stays.
//   - Ticking a row's check box enables Apply as a click on the row does.
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "shared/Divider.h"

#include <string>

namespace vbide {
class CodeModule;
}

class frmAdvancedTemplate : public ui::Form {
public:
    ui::ControlArray<Divider> divVBProj{this, "divVBProj"};
    ui::Label lblCaption{this, "lblCaption"};
    ui::TreeView tvwVBProjects{this, "tvwVBProjects"};
    ui::ListView lvwMembers{this, "lvwMembers"};
    ui::CheckBox chkAutoApply{this, "chkAutoApply"};
    ui::CommandButton cmdApply{this, "cmdApply"};
    ui::CommandButton Command1{this, "Command1"};
    ui::ImageList imlIcons{this, "imlIcons"};

    // The marker's text as written and as searched for.
    static constexpr const char* MarkerText = " ' ZKW/";
    static constexpr const char* MarkerSearch = "' ZKW/";

    frmAdvancedTemplate();

    void Display();

    // The last physical line of the declaration that starts at FirstLine.
    static long DeclarationEnd(const vbide::CodeModule& Module, long FirstLine);
    // The template a line's marker names, or nothing when the line has no marker.
    static bool FindMarker(const std::string& Line, std::string& TemplateName);
    // The line with one marker naming TemplateName (Mark) or without its marker (!Mark).
    static std::string MarkedLine(const std::string& Line, bool Mark, const std::string& TemplateName);

protected:
    void Form_Load() override;

private:
    void tvwVBProjects_NodeClick(ui::Node& Node);
    void ListMembers(const std::string& ComponentName);
    void cmdApply_Click();
    void Command1_Click();

    std::string msComponent; // the component whose routines the list shows
};
