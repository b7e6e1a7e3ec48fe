#pragma once
// The shell's verbs ("open" ...) on documents, programs and links, through the registry's file
// associations as Windows keeps them:
//   HKEY_CLASSES_ROOT\.ext             (default) = the document's class, e.g. "VisualBasic.Project"
//   HKEY_CLASSES_ROOT\<class>\shell\<verb>\command   (default) = a command line with "%1" for the file
// A link ("mailto:...", "http://...") uses its scheme as the class. A program (.exe, .com, .bat)
// is started itself with the parameters. "%1" is replaced by the file's Windows path, "%*" by the
// parameters; a command without "%1" gets the quoted file appended. Nothing waits for the program.
//
// Answers, as ShellExecute does, a value above 32 on success, else SE_ERR_FNF (2) when the file or
// the associated program is missing, SE_ERR_NOASSOC (31) when no program is registered for the
// verb, SE_ERR_ACCESSDENIED (5) when it cannot be started. Never throws.
#include <cstdint>
#include <string_view>

#include "platform/win/Timers.h"

namespace win {

inline constexpr std::intptr_t SE_ERR_FNF = 2;
inline constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;
inline constexpr std::intptr_t SE_ERR_NOASSOC = 31;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

std::intptr_t ShellExecute(HWND owner, std::string_view verb, std::string_view file,
                           std::string_view parameters, std::string_view directory, int showCommand);

} // namespace win
