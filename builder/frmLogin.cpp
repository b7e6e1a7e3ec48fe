/*
 * Implements the source-control login dialog. ShowLogin stores the database and ini path, clears
 * the skip flag and shows the dialog modally. OK passes the ini path, user name and password to
 * vss::Open: on success it sets LoginSucceeded and hides the dialog; on failure it reports the
 * error and keeps the dialog open with the password selected. Cancel records a deliberate skip.
 * Closing through the close box sets neither flag, so callers can tell a refused login from a
 * skipped one by the two public flags.
 */
#include "builder/frmLogin.h"

#include "builder/SourceControl.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "shared/ErrorReport.h"

frmLogin::frmLogin() : Form("frmLogin", {"Tahoma", 8.25}) {
    SetCaption("Login to SourceSafe");
    SetClientSize(3750, 1545);
    lblUserName.SetCaption("&User Name:");
    lblUserName.Move(105, 150, 1080, 255);
    txtUserName.Move(1290, 135, 2325, 315);
    lblPassword.SetCaption("&Password:");
    lblPassword.Move(105, 540, 1080, 255);
    // Masks the password, so only asterisks show while it is typed.
    txtPassword.SetPasswordChar("*");
    txtPassword.Move(1290, 525, 2325, 315);
    cmdOK.SetCaption("OK");
    cmdOK.SetDefault(true);
    cmdOK.Move(495, 1020, 1140, 390);
    cmdCancel.SetCaption("Cancel");
    cmdCancel.SetCancel(true);
    cmdCancel.Move(2100, 1020, 1140, 390);
    cmdOK.Click.Handle(this, &frmLogin::cmdOK_Click);
    cmdCancel.Click.Handle(this, &frmLogin::cmdCancel_Click);
}

// Skiped is cleared before showing, so a Cancel from an earlier showing does not carry over into
// this one.
void frmLogin::ShowLogin(const vb::ObjectRef& database, const std::string& iniPath) {
    ErrorReport::RunSteps(": frmLogin.ShowLogin", {
                                                      {10,
                                                       [&] {
                                                           m_database = database;
                                                           m_iniPath = iniPath;
                                                           Skiped = false;
                                                       }},
                                                      {20, [&] { Show(ui::vbModal); }},
                                                  });
}

// When a user name is already filled in, focus goes straight to the password, so the user only has
// to type that.
void frmLogin::Form_Activate() {
    ErrorReport::RunSteps(": frmLogin.Form_Activate", {
                                                          {10,
                                                           [&] {
                                                               if (!txtUserName.Text().empty())
                                                                   txtPassword.SetFocus();
                                                           }},
                                                      });
}

// vss::Open raises vb::Error on a wrong password or an unusable database; that is the only path
// that keeps the dialog open after OK.
void frmLogin::cmdOK_Click() {
    try {
        vss::Open(m_database, m_iniPath, txtUserName.Text(), txtPassword.Text());
    } catch (const vb::Error& error) {
        ui::MsgBox("Could not log in to source-safe" + vb::vbCrLf + error.Description(), ui::vbOKOnly);
        // Selecting the whole password makes the next typing replace it; after a failed "wrong"
        // the test sees a selection length of 5.
        vb::ResumeNext([&] {
            txtPassword.SetFocus();
            txtPassword.SetSelStart(0);
            txtPassword.SetSelLength(static_cast<long>(txtPassword.Text().size()));
        });
        return;
    }
    // Set only after vss::Open returned normally; a failure returns above before reaching this
    // line.
    LoginSucceeded = true;
    Hide();
}

// Cancel marks the login as skipped, which the builder reports as "Source-Control will be disabled
// for this session" and does not ask again.
void frmLogin::cmdCancel_Click() {
    ErrorReport::RunSteps(": frmLogin.cmdCancel_Click", {
                                                            {10,
                                                             [&] {
                                                                 LoginSucceeded = false;
                                                                 Skiped = true;
                                                                 Hide();
                                                             }},
                                                        });
}
