#pragma once
// tamsik-ss, the administration command of the source-control stand-in, as a function.
//
// RunAdminCommand parses the command line, runs one command and answers the exit code (0 success,
// 1 a source-control failure, 2 a usage error); normal output goes to out, messages to err. The
// program's main hands in the real streams; tests hand in string streams.
//
// Passwords are never taken from the command line itself (where `ps` would show them): they come
// from an environment variable named with --password-env / --new-password-env, from lines of the
// standard input with --password-stdin / --new-password-stdin (the login password first), or from
// the prompt function (a terminal prompt without echo), in that order.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace sourcesafe {

// Asks the user for a password with the given prompt; nothing when no one can be asked.
using PasswordPrompt = std::function<std::optional<std::string>(const std::string& prompt)>;

int RunAdminCommand(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
                    const PasswordPrompt& prompt = {});

} // namespace sourcesafe
