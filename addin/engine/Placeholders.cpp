// CPilvex::InsertUserVars: the placeholders of template texts.
#include "addin/engine/Placeholders.h"

#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "platform/vb/App.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/Process.h"
#include "shared/ErrorReport.h"

#include <functional>

namespace Placeholders {

// Positions are 1-based, as vb::InStr and vb::Mid use them. For example, in "a%[X]%b" p is 2 and q
// is 5. The placeholder is Mid(text, 2, 5) = "%[X]%" and the name is Mid(text, 4, 1) = "X".
// vb::Replace then swaps every copy of that placeholder in one call, so each name is looked up
// once.
std::string ReplaceEnvironmentVariables(std::string text) {
    long p = vb::InStr(text, "%[");
    while (p > 0) {
        // With no closing "]%", the search skips past this "%[" and the text stays as written.
        long next = p + 3;
        const long q = vb::InStr(p, text, "]%");
        if (q > 0) {
            const std::string placeholder = vb::Mid(text, p, q + 2 - p);
            const std::string value = win::Environ(vb::Mid(text, p + 2, q - p - 2));
            text = vb::Replace(text, placeholder, value);
            // Go on right after the value: text it brings in is not searched again, and a shorter
            // value does not make the search skip the placeholder that follows it.
            next = p + vb::Len(value);
        }
        // When the next start lies past the end, the loop stops. For example, "%[E]%" with an
        // empty value leaves "", and next (1) exceeds the length (0). An empty value gives next ==
        // p, so a placeholder that has moved up to p is found on the next pass.
        p = next > vb::Len(text) ? 0 : vb::InStr(next, text, "%[");
    }
    return text;
}

} // namespace Placeholders

namespace {

// A null module, or a module with no parent component, raises error 91 inside the step that needs
// it, so the step's error is reported rather than dereferencing null.
vbide::VBComponent& ComponentOf(vbide::CodeModule* module) {
    if (!module || !module->Parent())
        vb::Raise(vb::err::ObjectVariableNotSet);
    return *module->Parent();
}

// Raises error 91 for a null project, in the same way ComponentOf does for a module.
vbide::VBProject& Need(vbide::VBProject* project) {
    if (!project)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return *project;
}

// Replaces one placeholder everywhere; the value is read only when the text holds the placeholder.
void Expand(std::string& text, const char* placeholder, const std::function<std::string()>& value) {
    // Because the value is produced lazily, a null module or project raises only when the text
    // holds a placeholder that needs it.
    if (text.find(placeholder) == std::string::npos)
        return;
    text = vb::Replace(text, placeholder, value());
}

} // namespace

// Each step is paired with the number that ErrorReport::RunSteps reports it under. The table runs
// after the environment variables, so a variable's value can bring in table placeholders.
std::string CPilvex::InsertUserVars(const std::string& Text, const std::string& ProcName,
                                    vbide::CodeModule* CodeModule, vbide::VBProject* Project,
                                    const std::string& ProcType, const std::string& Scope,
                                    const std::string& PrevLine) {
    std::string text = Text;
    const bool finished = ErrorReport::RunSteps(
        ": CPilvex.InsertUserVars",
        {
            {10, [&] { text = Placeholders::ReplaceEnvironmentVariables(text); }},
            {20, [&] { Expand(text, "%sProcName%", [&] { return ProcName; }); }},
            {30, [&] { Expand(text, "%sModule%", [&] { return ComponentOf(CodeModule).Name(); }); }},
            {40, [&] { Expand(text, "%ModuleName%", [&] { return ComponentOf(CodeModule).Name(); }); }},
            {50, [&] { Expand(text, "%ProcName%", [&] { return ProcName; }); }},
            {60, [&] { Expand(text, "%Scope%", [&] { return Scope; }); }},
            {70, [&] { Expand(text, "%ProcType%", [&] { return ProcType; }); }},
            {80, [&] { Expand(text, "%FileName%", [&] { return ComponentOf(CodeModule).FileNames(1); }); }},
            {90, [&] { Expand(text, "%SourceProject%", [&] { return Need(Project).FileName(); }); }},
            {100, [&] { Expand(text, "%ProjectName%", [&] { return Need(Project).Name(); }); }},
            {110, [&] { Expand(text, "%AppName%", [] { return vb::App().Title(); }); }},
            {120, [&] { Expand(text, "%Date%", [] { return vb::Format(vb::Now(), "Long Date"); }); }},
            {130, [&] { Expand(text, "%Time%", [] { return vb::Format(vb::Now(), "Long Time"); }); }},
            {140, [&] { Expand(text, "%User%", [] { return TamsikCommon::NTDomainUserName(); }); }},
            {150,
             [&] {
                 // With an empty PrevLine, "%PrevLine%" is left in the text as written rather than
                 // removed.
                 if (!PrevLine.empty())
                     Expand(text, "%PrevLine%", [&] { return PrevLine; });
             }},
        });
    // When RunSteps does not report that it finished, the caller gets an empty string, never a
    // half-expanded text.
    return finished ? text : std::string();
}
