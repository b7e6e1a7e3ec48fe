/*
 * Runs a user's VBScript Process function through an outside script control, created by class
 * name. The constructor creates the control through ErrorReport::RunSteps and sets its language,
 * resets it and turns off its UI. Validate trims the stored script, requires the Process head,
 * adds the code with AddCode and runs Process once with an empty text, reading each failure from
 * the control's Error object. Process calls Run and maps the answer to a ScriptErrors code.
 * Control errors are caught or ignored, so neither call raises; mbTimedOut, set by Process after a
 * time-out and cleared by Validate, makes later Process calls fail at once.
 */
#include "addin/engine/clsScripter.h"

#include "platform/com/CreateObject.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "shared/ErrorReport.h"

namespace {

// Validate searches for this head as text without regard to case, so both the function and its
// parameter must carry these names.
constexpr const char* kProcessHead = "Function Process(ProcCode)";
// The number the script control's Error object has for a run ended by its time-out (E_ABORT).
constexpr long kTimedOutNumber = -2147467260;

// A null object and an object without a dispatch interface raise the same creation error, so the
// constructor's first step fails either way.
std::shared_ptr<com::Dispatch> CreateScriptControl() {
    auto object =
        std::dynamic_pointer_cast<com::Dispatch>(com::CreateObject("MSScriptControl.ScriptControl"));
    if (!object)
        throw vb::Error(vb::err::CannotCreateObject);
    return object;
}

} // namespace

// The second step returns false when no control was made, so no property is set through a null
// pointer.
clsScripter::clsScripter() {
    ErrorReport::RunSteps(": clsScripter.Class_Initialize",
                          {
                              {0, [&] { moScriptControl = CreateScriptControl(); }},
                              {0,
                               [&] {
                                   if (!moScriptControl)
                                       return false;
                                   moScriptControl->Let("Language", vb::Variant("VBScript"));
                                   moScriptControl->Call("Reset");
                                   // Scripts cannot show windows.
                                   moScriptControl->Let("AllowUI", vb::Variant(false));
                                   return true;
                               }},
                          });
}

// The control's Error object, read with errors ignored (an unreadable error counts as none).
long clsScripter::ScriptErrorNumber() const {
    // Reading Error or its Number may raise, and any vb::Error yields 0, as does a missing Error
    // object; callers take 0 as no error.
    try {
        const auto error = std::dynamic_pointer_cast<com::Dispatch>(moScriptControl->Get("Error").Object());
        return error ? vb::CLng(error->Get("Number")) : 0;
    } catch (const vb::Error&) {
        return 0;
    }
}

// The line number comes back as text, so it can be joined straight into Validate's message.
std::string clsScripter::ScriptErrorLine() const {
    try {
        const auto error = std::dynamic_pointer_cast<com::Dispatch>(moScriptControl->Get("Error").Object());
        return error ? vb::CStr(error->Get("Line")) : std::string();
    } catch (const vb::Error&) {
        return {};
    }
}

std::string clsScripter::ScriptErrorDescription() const {
    try {
        const auto error = std::dynamic_pointer_cast<com::Dispatch>(moScriptControl->Get("Error").Object());
        return error ? vb::CStr(error->Get("Description")) : std::string();
    } catch (const vb::Error&) {
        return {};
    }
}

// A non-empty ScriptText replaces the stored script, while an empty one validates whatever Script
// last stored; Message is written only on failure.
ScriptErrors clsScripter::Validate(std::string& ScriptText, std::string& Message) {
    if (!ScriptText.empty())
        msScript = ScriptText;
    const std::string trimmed = vb::Trim(msScript);
    if (trimmed.empty()) {
        Message = "No text in script.";
        return errSCRIPT_EMPTY;
    }
    // The head is searched in the trimmed code with a line break appended, and the same text goes
    // to AddCode; msScript keeps the untrimmed text.
    const std::string code = trimmed + vb::vbCrLf;
    if (vb::InStr(1, code, kProcessHead, vb::vbTextCompare) == 0) {
        Message = std::string("Script MUST have a ") + kProcessHead;
        return errSYNTAX_ERR;
    }
    // This check comes after the text checks, so an empty or head-less script reports those even
    // without a control.
    if (!moScriptControl) {
        Message = "The script engine could not be created.";
        return errSYNTAX_ERR;
    }
    // reported through the control's Error object below
    vb::ResumeNext([&] { moScriptControl->Call("AddCode", {vb::Variant(code)}); });
    // AddCode compiles the code and runs any statements outside functions, so both kinds of error
    // show here; this message puts a period after the line number, while the run-time one below
    // does not.
    if (ScriptErrorNumber() != 0) {
        Message =
            "Error in Script at line " + ScriptErrorLine() + "." + vb::vbCrLf + ScriptErrorDescription();
        return errSYNTAX_ERR;
    }
    // The user's function runs once with an empty text; its answer is not used.
    vb::ResumeNext([&] { moScriptControl->Call("Eval", {vb::Variant("Process(\"\")")}); });
    if (ScriptErrorNumber() != 0) {
        Message = "Error in Script at line " + ScriptErrorLine() + vb::vbCrLf + ScriptErrorDescription();
        return errSYNTAX_ERR;
    }
    // Only full success sets these flags, so a rejected script leaves both flags, and the code
    // already in the control, as they were.
    mbValidated = true;
    mbTimedOut = false;
    return errSCRIPT_OK;
}

// A missing control or an earlier time-out throws into the catch, which returns errSYNTAX_ERR with
// the procedure's own text without running the control; CStr also raises on answers such as Null
// or an array.
ScriptErrors clsScripter::Process(std::string& ProcCode, std::string& NewCode) {
    std::string answer;
    try {
        if (!moScriptControl || mbTimedOut)
            throw vb::Error(vb::err::ObjectVariableNotSet);
        answer = vb::CStr(moScriptControl->Call("Run", {vb::Variant("Process"), vb::Variant(ProcCode)}));
    } catch (const vb::Error&) {
        // The script failed, Process is not defined yet, or its answer is no text.
        if (moScriptControl && !mbTimedOut && ScriptErrorNumber() == kTimedOutNumber)
            mbTimedOut = true;
        NewCode = ProcCode;
        return errSYNTAX_ERR;
    }
    // NewCode gets the answer in all three outcomes, so the caller sees "X" or "" as well.
    NewCode = answer;
    if (answer.empty())
        return errSKIP_PROCEDURE;
    // The comparison is exact, so "x" or "X " counts as replacement text.
    if (answer == "X")
        return errPROCEDURE_NORMAL;
    return errSCRIPT_OK;
}
