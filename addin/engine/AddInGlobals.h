#pragma once
// The add-in's shared instances, one each per process ("Nothing" while empty):
//   goVBE        the environment's root object, stored on connection
//   goEngine     the engine and option store (CPilvex)
//   goMessages   the progress and message window (clsMessages)
//   goTemplates  the code templates of the template folder (colTemplates)
//   goScripter   the user's script hook (clsScripter)
//   goSourceSafe the source-control database, opened by the engine's check-out for one call only
// Whoever needs one that may not exist yet creates it with the matching Ensure function, which
// creates it only when empty; the connection releases them by resetting the pointers.
//
// The auto-save timer's routine (the IDE layer's DoAutoSave) is installed with SetAutoSaveRoutine;
// the engine's timer calls whatever routine is installed when it fires.
#include "platform/vb/Variant.h"
#include "platform/win/Timers.h"

#include <memory>

class CPilvex;
class clsMessages;
class colTemplates;
class clsScripter;
namespace vbide {
class VBE;
}

extern std::shared_ptr<vbide::VBE> goVBE;
extern std::shared_ptr<CPilvex> goEngine;
extern std::shared_ptr<clsMessages> goMessages;
extern std::shared_ptr<colTemplates> goTemplates;
extern std::shared_ptr<clsScripter> goScripter;
extern vb::ObjectRef goSourceSafe;

CPilvex& EnsureEngine();
clsMessages& EnsureMessages();
colTemplates& EnsureTemplates();
clsScripter& EnsureScripter();

// Releases every shared instance (the engine last, so that its timer stops after the others are gone).
void ReleaseSharedObjects();

void SetAutoSaveRoutine(win::TimerProc routine);
const win::TimerProc& AutoSaveRoutine();
