#pragma once
// The registration script: a small VBScript text that has RegSvr32 run on every component a build
// made, through the outside component "Kandrix.Kandrix1.1". Each line ends with CR LF:
//
//   ' VBScript Generated to automatically register built components       opening
//   Dim Wobbler
//   Set Wobbler = CreateObject("Kandrix.Kandrix1.1")
//   Call Wobbler.Execute("RegSvr32 ""<built file>""", True, False)        one per built component
//   Set WobbleR = nothing                                                 closing
//   ' End of Component registration
//
// The path handed to RegSvr32 is quoted, so a folder with blanks names one file, and every double
// quote in it is doubled, as a VBScript string needs, so no path can end the string early.
#include <string>

std::string ScriptOpening();
// One component's line, for the file its build wrote (CompiledFile).
std::string ScriptLine(const std::string& builtFile);
std::string ScriptClosing();
