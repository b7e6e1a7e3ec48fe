/*
 * Implements the Label Release dialog. The constructor lays out the controls and wires their
 * handlers. Display stores the database and proposes an item, then shows the dialog modally. Each
 * edit of the label or comment re-evaluates whether OK is enabled. OK looks up the typed item and
 * labels it, hiding the dialog only when that succeeds; on any failure it shows a message and
 * stays open, so the user can correct the item and press OK again. Cancel simply hides the dialog.
 */
#include "builder/frmLabel.h"

#include "builder/SourceControl.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "shared/ErrorReport.h"

frmLabel::frmLabel() : Form("frmLabel", {"Tahoma", 8.25}) {
    SetCaption("Label Release");
    SetClientSize(5175, 2985);
    lblItem.SetCaption("&Item");
    lblItem.Move(120, 150, 960, 255);
    txtVSSProject.Move(1140, 120, 3915, 315);
    lblLabel.SetCaption("&Label");
    lblLabel.Move(120, 555, 960, 255);
    // Typing past 31 characters is cut off: the test types 32 R's and reads back 31.
    txtLabel.SetMaxLength(31);
    txtLabel.Move(1140, 525, 3915, 315);
    lblComment.SetCaption("&Comment :");
    lblComment.Move(120, 960, 960, 255);
    txtComment.SetMultiLine(true);
    txtComment.SetScrollBars(2);
    txtComment.Move(1140, 930, 3915, 1335);
    cmdOK.SetCaption("OK");
    cmdOK.SetDefault(true);
    // OK starts disabled because both the label and the comment are empty; EnableOK turns it on
    // once both hold text.
    cmdOK.SetEnabled(false);
    cmdOK.Move(2475, 2445, 1200, 390);
    cmdCancel.SetCaption("Cancel");
    cmdCancel.SetCancel(true);
    cmdCancel.Move(3855, 2445, 1200, 390);
    cmdOK.Click.Handle(this, &frmLabel::cmdOK_Click);
    cmdCancel.Click.Handle(this, &frmLabel::cmdCancel_Click);
    txtLabel.Change.Handle(this, &frmLabel::txtLabel_Change);
    txtComment.Change.Handle(this, &frmLabel::txtComment_Change);
}

// m_database has to be stored before the modal Show, because Show returns only after the dialog
// hides and cmdOK_Click reads m_database meanwhile.
void frmLabel::Display(const vb::ObjectRef& database, const std::string& spec) {
    ErrorReport::RunSteps(": frmLabel.Display", {
                                                    {10,
                                                     [&] {
                                                         m_database = database;
                                                         txtVSSProject.SetText(spec);
                                                     }},
                                                    {20, [&] { Show(ui::vbModal); }},
                                                });
}

// Both the label and the comment are required; whitespace counts as text here, since only
// emptiness is tested.
void frmLabel::EnableOK() {
    cmdOK.SetEnabled(!txtLabel.Text().empty() && !txtComment.Text().empty());
}

void frmLabel::txtLabel_Change() {
    ErrorReport::RunSteps(": frmLabel.txtLabel_Change", {
                                                            {10, [&] { EnableOK(); }},
                                                        });
}

void frmLabel::txtComment_Change() {
    ErrorReport::RunSteps(": frmLabel.txtComment_Change", {
                                                              {10, [&] { EnableOK(); }},
                                                          });
}

// Errors are caught here rather than passed to ErrorReport so the message can be shown and the
// dialog kept open. A path unknown to the database makes vss::Item throw ("Failed to Label
// Project", as the test with $/Nothing sees), while a null item gives "Invalid VSS Project".
void frmLabel::cmdOK_Click() {
    try {
        const vb::ObjectRef item = vss::Item(m_database, txtVSSProject.Text());
        if (!item) {
            ui::MsgBox("Invalid VSS Project", ui::vbOKOnly);
            return;
        }
        vss::Label(item, txtLabel.Text(), txtComment.Text());
    } catch (const vb::Error& error) {
        // vbCrLf separates the fixed text from the error's description, so the user sees both
        // lines.
        ui::MsgBox("Failed to Label Project" + vb::vbCrLf + error.Description(), ui::vbOKOnly);
        return;
    }
    // Reached only after vss::Label returned without error; the caller's modal Show then returns.
    Hide();
}

// Cancel hides the dialog without labelling anything; m_database and the typed text stay as they
// are.
void frmLabel::cmdCancel_Click() {
    ErrorReport::RunSteps(": frmLabel.cmdCancel_Click", {
                                                            {10, [&] { Hide(); }},
                                                        });
}
