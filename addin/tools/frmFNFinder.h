#pragma once
// frmFNFinder: the function finder, shown modeless through its one shared instance
// (ui::Default<frmFNFinder>().Show()). Not built yet: showing it says so.
#include "addin/tools/NotYetBuilt.h"

class frmFNFinder : public NotYetBuilt {
public:
    frmFNFinder() : NotYetBuilt("frmFNFinder", "The function finder") {}
};
