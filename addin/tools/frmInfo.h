#pragma once
// frmInfo: the component information window; each caller makes a new instance for each component
// (ui::New<frmInfo>()->Display(component)). Not built yet: Display says so.
#include "addin/tools/NotYetBuilt.h"

namespace vbide {
class VBComponent;
}

class frmInfo : public NotYetBuilt {
public:
    frmInfo() : NotYetBuilt("frmInfo", "The component information window") {}

    void Display(vbide::VBComponent* Component) {
        (void)Component;
        Show(ui::vbModeless);
    }
};
