/*
 * Lists a project's components in a combo box and, on Test, splits the chosen entry into its kind
 * prefix and ProgID. A "(u)" entry places a user control on the shared frmTestControl window; an
 * "(o)" entry creates the object by ProgID, optionally setting and reading one property. The event
 * handlers run their bodies as numbered steps through ErrorReport::RunSteps. The two test methods
 * catch vb::Error themselves, show it in a message and return false. Unloading the dialog unloads
 * the test window too.
 */
#include "builder/frmSelectControl.h"

#include "builder/frmTestControl.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Licenses.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "shared/ErrorReport.h"

namespace {

// The message starts "error <number>." with the description on the next line, so callers can match
// on its first line alone.
void ReportError(const vb::Error& error) {
    ui::MsgBox("error " + std::to_string(error.Number()) + "." + vb::vbCrLf + error.Description(),
               ui::vbOKOnly);
}

// The comparison is case-sensitive, so "CTLGAUGE.CTL" keeps its extension. The size check keeps a
// text shorter than the ending from underflowing the start offset.
bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace

frmSelectControl::frmSelectControl() : Form("frmSelectControl", {"Tahoma", 8.25}) {
    SetCaption("Test Harness");
    SetBorderStyle(ui::vbFixedDialog);
    SetClientSize(5400, 3030);
    lblHeader.SetCaption(
        "Please select a control to test from the combo box below, click on \"Test\" to view the control.");
    lblHeader.SetWordWrap(true);
    lblHeader.Move(120, 120, 5160, 435);
    cboComponents.SetStyle(2);
    cboComponents.Move(120, 660, 5160);
    fraProperty.SetCaption("Property");
    fraProperty.Move(120, 1140, 5160, 1215);
    lblName.SetContainer(&fraProperty);
    lblName.SetCaption("Name :");
    lblName.Move(120, 300, 735, 255);
    txtName.SetContainer(&fraProperty);
    txtName.Move(960, 270, 4080, 315);
    lblValue.SetContainer(&fraProperty);
    lblValue.SetCaption("Value :");
    lblValue.Move(120, 720, 735, 255);
    txtValue.SetContainer(&fraProperty);
    txtValue.Move(960, 690, 4080, 315);
    cmdTest.SetCaption("&Test");
    // Default and Cancel let Enter run the test and Escape close the dialog.
    cmdTest.SetDefault(true);
    cmdTest.Move(2760, 2520, 1215, 375);
    cmdClose.SetCaption("&Close");
    cmdClose.SetCancel(true);
    cmdClose.Move(4065, 2520, 1215, 375);
    // Only these two buttons get handlers here; the combo box and text boxes are read when Test is
    // clicked.
    cmdTest.Click.Handle(this, &frmSelectControl::cmdTest_Click);
    cmdClose.Click.Handle(this, &frmSelectControl::cmdClose_Click);
}

// Worked cases: "clsMath.cls" becomes "(o) Tools.clsMath", because ".cls" marks an object and its
// four characters are cut. "CMath; clsMath.cls" is cut at ';' to "CMath" and marked object.
// "Gauge" has no known extension and stays "(u) Tools.Gauge".
std::string frmSelectControl::EntryFor(const std::string& projectName, const std::string& fileName) {
    bool object = false;
    std::string name = fileName;
    // Everything from the first ';' on is dropped, and that alone makes the entry an object,
    // whatever the extension was.
    if (const auto semicolon = name.find(';'); semicolon != std::string::npos) {
        name.resize(semicolon);
        object = true;
    }
    if (EndsWith(name, ".ctl") || EndsWith(name, ".cls")) {
        if (EndsWith(name, ".cls"))
            object = true;
        name.resize(name.size() - 4);
    }
    // Both prefixes are exactly four characters, which cmdTest_Click relies on to cut the kind and
    // the ProgID apart.
    return (object ? "(o) " : "(u) ") + projectName + "." + name;
}

void frmSelectControl::Display(const std::string& projectName, const std::vector<std::string>& fileNames) {
    ErrorReport::RunSteps(": frmSelectControl.Display",
                          {
                              {10,
                               [&] {
                                   // Entries are added in the given order with no duplicate check,
                                   // after any entries already in the list.
                                   for (const auto& fileName : fileNames)
                                       cboComponents.AddItem(EntryFor(projectName, fileName));
                               }},
                              {20, [&] { Show(ui::vbModal); }},
                          });
}

bool frmSelectControl::TestUserControl(const std::string& progId) {
    // A failure to add the license is ignored, so the control is still tried.
    vb::ResumeNext([&] { ui::Licenses().Add(progId, ""); });
    try {
        auto& window = ui::Default<frmTestControl>();
        // The name comes from the current control count, e.g. "ChildControl0", then
        // "ChildControl1" on the next test.
        const std::string name = "ChildControl" + std::to_string(window.Controls().size());
        auto& control = window.AddControl(progId, name);
        control.SetVisible(true);
        control.ZOrder(0);
        // The control just added is last in the collection; Form_Resize keeps it filling the
        // window afterwards.
        window.Controls().back()->Move(0, 0, window.ScaleWidth(), window.ScaleHeight());
        // Modeless, so the harness dialog stays usable while the test window is open.
        window.Show(ui::vbModeless);
        return true;
    } catch (const vb::Error& error) {
        ReportError(error);
        return false;
    }
}

bool frmSelectControl::TestObject(const std::string& progId, const std::string& propertyName,
                                  const std::string& value) {
    try {
        const vb::ObjectRef object = com::CreateObject(progId);
        ui::MsgBox("object created " + progId, ui::vbOKOnly);
        // A blank property name after trimming tests creation only; a blank value skips the set
        // and only reads.
        if (!vb::Trim(propertyName).empty()) {
            if (!vb::Trim(value).empty()) {
                com::CallByName(object, propertyName, com::vbLet, {vb::Variant(value)});
                ui::MsgBox("property " + propertyName + " set to value " + value, ui::vbOKOnly);
            }
            const std::string read = vb::CStr(com::CallByName(object, propertyName, com::vbGet));
            ui::MsgBox("property " + propertyName + " got value " + read, ui::vbOKOnly);
        }
        return true;
    } catch (const vb::Error& error) {
        ReportError(error);
        return false;
    }
}

void frmSelectControl::cmdTest_Click() {
    ErrorReport::RunSteps(": frmSelectControl.cmdTest_Click",
                          {
                              {10,
                               [&] {
                                   // For example, "(o) Tools.clsMath" gives kind "(o)" and ProgID
                                   // "Tools.clsMath". With nothing chosen, the text is empty, so
                                   // neither branch runs and nothing happens. The test methods'
                                   // results are ignored because they have already shown their
                                   // messages.
                                   const std::string text = cboComponents.Text();
                                   const std::string kind = text.substr(0, 3);
                                   const std::string progId = text.size() > 4 ? text.substr(4) : "";
                                   if (kind == "(o)")
                                       TestObject(progId, txtName.Text(), txtValue.Text());
                                   else if (kind == "(u)")
                                       TestUserControl(progId);
                               }},
                          });
}

void frmSelectControl::cmdClose_Click() {
    ErrorReport::RunSteps(": frmSelectControl.cmdClose_Click", {
                                                                   {10, [&] { Unload(); }},
                                                               });
}

// Cancel is never set, so unloading always goes ahead. It takes the default test window with it,
// so placed controls do not outlive the dialog.
void frmSelectControl::Form_Unload(int& Cancel) {
    (void)Cancel;
    ErrorReport::RunSteps(": frmSelectControl.Form_Unload",
                          {
                              {10, [&] { ui::Default<frmTestControl>().Unload(); }},
                          });
}
