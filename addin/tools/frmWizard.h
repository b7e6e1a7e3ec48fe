#pragma once
// frmWizard: the template wizard, shown modeless through its one shared instance
// (ui::Default<frmWizard>().Show()). Not built yet: showing it says so.
#include "addin/tools/NotYetBuilt.h"

class frmWizard : public NotYetBuilt {
public:
    frmWizard() : NotYetBuilt("frmWizard", "The template wizard") {}
};
