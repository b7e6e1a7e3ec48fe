#pragma once
// The public classes of the add-in's COM server, as its library serves them and as the "pilvex"
// program registers them:
//   "Pilvex.Connect"      the connection object the environment loads (Connect)
//   "Pilvex.colTemplates" the code templates of the template folder
//   "Pilvex.clsTemplate"  one code template
//   "Pilvex.clsScripter"  the script hook (no public members)
// They share the type library "Pilvex" 1.0. Creating one of them inside another program (the
// environment) first runs the add-in's entry there (AddIn::StartInHost), once per start of the add-in.
#include "platform/com/Server.h"

#include <filesystem>
#include <vector>

std::vector<com::ServerClass> PilvexClasses();

// Whether the library can be unloaded from the environment: every object it served is gone, the
// add-in has ended (AddIn::EndAddIn), and no form of a class of the library is left.
bool PilvexCanUnload();

// The library's file name beside the "pilvex" program.
inline constexpr const char* kPilvexLibrary = "Pilvex.so";
