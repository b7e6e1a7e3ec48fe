#pragma once
// frmTestControl: the "Test Component" window that holds the user controls placed by the test
// harness, each filling the window ("ChildControl0", "ChildControl1", ...).
#include "platform/ui/Form.h"

class frmTestControl : public ui::Form {
public:
    frmTestControl();

protected:
    void Form_Resize() override;
};
