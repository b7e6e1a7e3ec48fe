#pragma once
// ui::WinHelp: Windows' help engine, as far as a program calls it.
//
// There is no help viewer here: the request (file, command, data) is handed to the current ui::User
// (User::ShowHelp), which shows it in its own way: the console user prints it, the scripted user of
// the tests records it. Like WinHelpA it answers whether the help engine took the request; it takes
// every request with a file name and refuses one without.
//
//     ui::WinHelp(0, "C:\\Pilvex\\Pilvex.hlp", ui::HELP_FORCEFILE, 0);
#include <string>

namespace ui {

inline constexpr unsigned HELP_CONTEXT = 0x0001;
inline constexpr unsigned HELP_QUIT = 0x0002;
inline constexpr unsigned HELP_FORCEFILE = 0x0009;
inline constexpr unsigned HELP_FINDER = 0x000B;

bool WinHelp(long hwndOwner, const std::string& helpFile, unsigned command, unsigned long data);

} // namespace ui
