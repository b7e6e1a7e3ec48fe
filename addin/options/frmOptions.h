#pragma once
// frmOptions: the add-in's options dialog, opened modeless through Display on its one shared
// instance (ui::Default<frmOptions>().Display(flag)). Not built yet: Display says so.
#include "addin/tools/NotYetBuilt.h"

class frmOptions : public NotYetBuilt {
public:
    frmOptions() : NotYetBuilt("frmOptions", "The options dialog") {}

    void Display(bool& Flag) {
        (void)Flag;
        Show(ui::vbModeless);
    }
};
