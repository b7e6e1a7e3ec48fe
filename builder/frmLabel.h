#pragma once
// frmLabel: the dialog that labels a release in source control ("Label Release"). Display shows it
// modally for a database object with a source-control item proposed; OK labels the item (and, for a
// project, everything in it) with the label and comment and hides the dialog, or tells why it could
// not and stays open. OK is enabled exactly while both a label (at most 31 characters) and a comment
// are typed.
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/vb/Variant.h"

class frmLabel : public ui::Form {
public:
    ui::Label lblItem{this, "lblItem"};
    ui::TextBox txtVSSProject{this, "txtVSSProject"};
    ui::Label lblLabel{this, "lblLabel"};
    ui::TextBox txtLabel{this, "txtLabel"};
    ui::Label lblComment{this, "lblComment"};
    ui::TextBox txtComment{this, "txtComment"};
    ui::CommandButton cmdOK{this, "cmdOK"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};

    frmLabel();

    void Display(const vb::ObjectRef& database, const std::string& spec);

    void cmdOK_Click();
    void cmdCancel_Click();
    void txtLabel_Change();
    void txtComment_Change();

private:
    void EnableOK();

    vb::ObjectRef m_database;
};
