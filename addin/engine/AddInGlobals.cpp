#include "addin/engine/AddInGlobals.h"

#include "addin/engine/CPilvex.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/clsScripter.h"
#include "addin/engine/colTemplates.h"
#include "platform/vbide/VBE.h"

#include <cstdlib>

std::shared_ptr<vbide::VBE> goVBE;
std::shared_ptr<CPilvex> goEngine;
std::shared_ptr<clsMessages> goMessages;
std::shared_ptr<colTemplates> goTemplates;
std::shared_ptr<clsScripter> goScripter;
vb::ObjectRef goSourceSafe;

namespace {
win::TimerProc& RoutineSlot() {
    static win::TimerProc routine;
    return routine;
}

// The shared instances go at the program's end before the message pump does: the engine stops its
// timer as it goes, which needs the pump's timer table still in place.
[[maybe_unused]] const bool releasedAtExit = [] {
    win::TimerCount(); // the pump exists from here on
    RoutineSlot();
    return std::atexit(ReleaseSharedObjects) == 0;
}();
} // namespace

CPilvex& EnsureEngine() {
    if (!goEngine)
        goEngine = std::make_shared<CPilvex>();
    return *goEngine;
}

clsMessages& EnsureMessages() {
    if (!goMessages)
        goMessages = std::make_shared<clsMessages>();
    return *goMessages;
}

colTemplates& EnsureTemplates() {
    if (!goTemplates)
        goTemplates = std::make_shared<colTemplates>();
    return *goTemplates;
}

clsScripter& EnsureScripter() {
    if (!goScripter)
        goScripter = std::make_shared<clsScripter>();
    return *goScripter;
}

void ReleaseSharedObjects() {
    goMessages.reset();
    goTemplates.reset();
    goScripter.reset();
    goVBE.reset();
    goEngine.reset();
}

void SetAutoSaveRoutine(win::TimerProc routine) {
    RoutineSlot() = std::move(routine);
}

const win::TimerProc& AutoSaveRoutine() {
    return RoutineSlot();
}
