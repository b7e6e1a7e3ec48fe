#pragma once
// clsScripter: the script hook. The user's VBScript function Process(ProcCode) decides, per
// procedure, whether the engine inserts its error-handling template (answer "X"), leaves the
// procedure alone (an empty answer) or replaces the procedure's text (any other answer).
//
// The hook keeps the script text and an outside script control, created by its class name
// "MSScriptControl.ScriptControl" (a program registers the class at start-up, see
// platform/script/ScriptControlClass.h). Validate checks a script and adds it to the control;
// Process runs whatever the control holds. Neither ever raises: every failure becomes a
// ScriptErrors code (and, for Validate, a message).
//
//     clsScripter hook;
//     std::string text = "Function Process(ProcCode)\r\n  Process = \"X\"\r\nEnd Function", message;
//     hook.Validate(text, message);                 // errSCRIPT_OK
//     std::string proc = "Sub A()\r\nEnd Sub", newCode;
//     hook.Process(proc, newCode);                  // errPROCEDURE_NORMAL, newCode "X"
#include "platform/com/Dispatch.h"

#include <memory>
#include <string>

// The results of Validate and Process (public in the add-in's type library).
enum ScriptErrors : long {
    errSCRIPT_OK = 0,
    errSCRIPT_EMPTY = -1000,
    errSYNTAX_ERR = -1001,
    errINVALID_CONDITION = -1002,
    errSKIP_PROCEDURE = -1003,
    errPROCEDURE_NORMAL = -1004,
    errSTOP_PILVEX = -1999,
};

class clsScripter {
public:
    // Creates the script control; when it cannot be created the standard error report is shown
    // and the hook works without one (Process then always answers errSYNTAX_ERR).
    clsScripter();

    const std::string& Script() const noexcept { return msScript; }
    // Stores the script text only; the control keeps running what was validated before.
    void Script(const std::string& text) { msScript = text; }

    ScriptErrors Validate(std::string& ScriptText, std::string& Message);
    ScriptErrors Process(std::string& ProcCode, std::string& NewCode);

    bool HasScriptControl() const noexcept { return moScriptControl != nullptr; }
    // True once a script has passed Validate; the engine inserts nothing in script mode before.
    bool Validated() const noexcept { return mbValidated; }
    // True once a Process ran past the control's time-out: from then on Process answers
    // errSYNTAX_ERR at once without running the script (the engine inserts as usual), so that a
    // script that runs away costs its time-out once, not once per procedure. A script that passes
    // Validate again is run again.
    bool TimedOut() const noexcept { return mbTimedOut; }

private:
    long ScriptErrorNumber() const;
    std::string ScriptErrorLine() const;
    std::string ScriptErrorDescription() const;

    std::string msScript;
    std::shared_ptr<com::Dispatch> moScriptControl;
    bool mbValidated{false};
    bool mbTimedOut{false};
};
