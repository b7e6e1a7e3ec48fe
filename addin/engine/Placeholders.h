#pragma once
// Placeholders of template texts: CPilvex::InsertUserVars (declared in CPilvex.h) expands them for one
// procedure. The environment-variable step is exposed for its own use and tests.
#include <string>

namespace Placeholders {

// Every "%[NAME]%" replaced by the value of the environment variable NAME ("" when unset), each
// placeholder everywhere at once, left to right. A "%[" without a following "]%" stays as written.
// The search goes on right after each value: text that a value brings in is not searched again (a
// value naming itself cannot loop), and a placeholder right after an empty value is still found.
std::string ReplaceEnvironmentVariables(std::string text);

} // namespace Placeholders
