#pragma once
// frmASPConverter: the dialog that converts a form of the project into an HTML page.
//
// ShowConverter fills the fields from the form (file name "<component>.html", title from its
// Caption), shows the dialog modally and, when the user pressed Convert, hands the file name, the
// page head and the FORM tag to the generator, converts, and reports in the progress window:
// "Form '<name>' converted OK" or "FAILED to convert <name> (<error>): <why>", with a further status line
// for every control whose element or picture failed. The dialog is unloaded in every case, so the
// next use starts from its design (method POST, action "--WEBBOT-SELF--").
//
// Choices made here: the title, keywords, description and action are HTML-escaped in the head and
// the FORM tag. The close box counts as Close.
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "shared/Divider.h"

#include <string>

namespace vbide {
class VBForm;
}
class clsASPGenerator;

class frmASPConverter : public ui::Form {
public:
    ui::ControlArray<Divider> divASP{this, "divASP"};
    ui::ControlArray<ui::Label> Label1{this, "Label1"};
    ui::TextBox txtFilename{this, "txtFilename"};
    ui::CommandButton cmdBrowse{this, "cmdBrowse"};
    ui::TextBox txtTitle{this, "txtTitle"};
    ui::TextBox txtKeywords{this, "txtKeywords"};
    ui::TextBox txtDescription{this, "txtDescription"};
    ui::ControlArray<ui::OptionButton> optMethod{this, "optMethod"};
    ui::TextBox txtAction{this, "txtAction"};
    ui::CommandButton cmdGo{this, "cmdGo"};
    ui::CommandButton cmdClose{this, "cmdClose"};
    ui::Image Image1{this, "Image1"};
    ui::CommonDialog cdlBrowse{this, "cdlBrowse"};

    frmASPConverter();

    void ShowConverter(vbide::VBForm& Designer, clsASPGenerator& generator);

    std::string GenerateHeader() const;
    std::string GenerateForm() const;

private:
    void cmdGo_Click();
    void cmdClose_Click();
    void cmdBrowse_Click();

    bool mbResult{false};
};
