/*
 * Builds the text of the registration script in three pieces, meant to be joined as opening, then
 * one ScriptLine for each built file, then closing. Each piece ends with vbCrLf.
 */
#include "builder/RegistrationScript.h"

#include "platform/vb/Strings.h"

namespace {

// The text as a VBScript string literal holds it: every double quote doubled.
std::string ScriptString(const std::string& text) {
    // For example, a"b becomes a""b, and a path with no quotes comes back unchanged.
    std::string doubled;
    for (const char c : text) {
        doubled += c;
        if (c == '"')
            doubled += '"';
    }
    return doubled;
}

} // namespace

std::string ScriptOpening() {
    return "' VBScript Generated to automatically register built components" + vb::vbCrLf + "Dim Wobbler" +
           vb::vbCrLf + "Set Wobbler = CreateObject(\"Kandrix.Kandrix1.1\")" + vb::vbCrLf;
}

std::string ScriptLine(const std::string& builtFile) {
    return "Call Wobbler.Execute(\"RegSvr32 \"\"" + ScriptString(builtFile) + "\"\"\", True, False)" +
           vb::vbCrLf;
}

std::string ScriptClosing() {
    // VBScript names ignore case, so WobbleR is the same variable as Wobbler.
    return "Set WobbleR = nothing" + vb::vbCrLf + "' End of Component registration" + vb::vbCrLf;
}
