#pragma once
// frmLogin: the source-control login dialog ("Login to SourceSafe"). ShowLogin shows it modally for
// a database object and an ini file; OK opens the database with the typed user name and password
// and hides the dialog, or tells why the login failed and selects the password for another try;
// Cancel hides it with Skiped set. Closing it any other way counts as a refused login. The password
// is never shown: the box shows "*" for each character.
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/vb/Variant.h"

class frmLogin : public ui::Form {
public:
    ui::Label lblUserName{this, "lblUserName"};
    ui::TextBox txtUserName{this, "txtUserName"};
    ui::Label lblPassword{this, "lblPassword"};
    ui::TextBox txtPassword{this, "txtPassword"};
    ui::CommandButton cmdOK{this, "cmdOK"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};

    bool LoginSucceeded{false};
    bool Skiped{false};

    frmLogin();

    void ShowLogin(const vb::ObjectRef& database, const std::string& iniPath);

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void Form_Activate() override;

private:
    vb::ObjectRef m_database;
    std::string m_iniPath;
};
