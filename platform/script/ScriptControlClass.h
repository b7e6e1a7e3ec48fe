#pragma once
// The script control as a creatable COM class, ProgID "MSScriptControl.ScriptControl".
//
// RegisterScriptControlClass() makes the class creatable in this program through com::CreateObject;
// a program that offers scripting calls it once at start-up. The object answers late-bound calls:
//   properties Language, AllowUI, Timeout (get and let) and Error (get: the Error object with Number,
//   Description, Line, Column, Source, Text, HelpFile, HelpContext and the method Clear);
//   methods Reset, AddObject(name, object [, addMembers]), AddCode(code), Eval(expression) and
//   Run(name, arguments...).
// Failures raise the vb::Error that ScriptControl raises (see ScriptControl.h).
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/script/ScriptControl.h"

#include <memory>

namespace script {

inline constexpr const char* kScriptControlProgId = "MSScriptControl.ScriptControl";
// This stand-in's own class identifier.
const com::GUID& ScriptControlClsid();

class ScriptControlObject : public com::Dispatch {
public:
    ScriptControlObject();
    // The control behind the object, for hosts that set what late binding does not reach (the clock).
    ScriptControl& Control() noexcept { return *m_control; }

private:
    std::shared_ptr<ScriptControl> m_control;
    vb::ObjectRef m_error;
};

// Registers the class factory; calling it again is harmless.
void RegisterScriptControlClass();

} // namespace script
