// tamsik-ss: administration of a source-control database (see AdminCommand.h; --help lists the commands).
#include "platform/sourcesafe/tools/AdminCommand.h"

#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads a line from the terminal with echo switched off.
std::optional<std::string> TerminalPrompt(const std::string& prompt) {
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    std::cerr << prompt << std::flush;
    termios old{};
    const bool haveTerminal = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (haveTerminal) {
        termios quiet = old;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (haveTerminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::cerr << "\n";
    if (!ok)
        return std::nullopt;
    return line;
}

} // namespace

int main(int argc, char** argv) {
    return sourcesafe::RunAdminCommand(argc, argv, std::cin, std::cout, std::cerr, TerminalPrompt);
}
