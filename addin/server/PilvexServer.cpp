// The add-in's in-process COM server: the library the environment loads for "Pilvex.Connect".
#include "addin/server/PilvexClasses.h"

TAMSIK_COM_SERVER(PilvexClasses)
