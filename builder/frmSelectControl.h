#pragma once
// frmSelectControl: the "Test Harness" dialog. It lists a project's user controls and classes by
// their ProgIDs ("(u) Tools.ctlGauge", "(o) Tools.clsMath"); "&Test" places the chosen user control
// on the test window (frmTestControl), or creates the chosen class as an object, optionally setting
// and reading one of its properties, and reports what happened. Components are created from their
// registration on this machine, so a project must be built and registered first.
//
// Choices of this implementation:
//   - "&Test" passes the "Property" frame's Name and Value to the object test.
//   - The test window is shown (modeless) once a user control has been placed on it.
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"

class frmSelectControl : public ui::Form {
public:
    ui::Label lblHeader{this, "lblHeader"};
    ui::ComboBox cboComponents{this, "cboComponents"};
    ui::CommandButton cmdTest{this, "cmdTest"};
    ui::CommandButton cmdClose{this, "cmdClose"};
    ui::Frame fraProperty{this, "fraProperty"};
    ui::Label lblName{this, "lblName"};
    ui::TextBox txtName{this, "txtName"};
    ui::Label lblValue{this, "lblValue"};
    ui::TextBox txtValue{this, "txtValue"};

    frmSelectControl();

    // Lists the project's components (file names of its user controls and classes, a class given as
    // "name;..." counting as an object) and shows the dialog modally.
    void Display(const std::string& projectName, const std::vector<std::string>& fileNames);
    // Places a control of the ProgID on the test window; false (after a message) when it cannot.
    bool TestUserControl(const std::string& progId);
    // Creates an object of the ProgID and, given a property name, sets it (given a value) and reads it
    // back; false (after a message) when any step fails.
    bool TestObject(const std::string& progId, const std::string& propertyName, const std::string& value);

    // The entry that a component file name gives, e.g. "(u) Tools.ctlGauge".
    static std::string EntryFor(const std::string& projectName, const std::string& fileName);

protected:
    void Form_Unload(int& Cancel) override;

private:
    void cmdTest_Click();
    void cmdClose_Click();
};
