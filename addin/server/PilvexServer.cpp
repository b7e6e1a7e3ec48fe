// The add-in's in-process COM server: the library the environment loads for "Pilvex.Connect".
#include "addin/server/PilvexClasses.h"

TAMSIK_COM_SERVER(PilvexClasses)

extern "C" __attribute__((visibility("default"))) com::HRESULT TamsikCanUnloadNow() {
    return PilvexCanUnload() ? com::S_OK : com::S_FALSE;
}
