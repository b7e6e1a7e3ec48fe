#pragma once
// Placeholders of template texts: CPilvex::InsertUserVars (declared in CPilvex.h) expands them for one
// procedure. The environment-variable step is exposed for its own use and tests.
//
// How far text that a value brings in is expanded. The expansion runs in this order: every %[NAME]%,
// then %sProcName% %sModule% %ModuleName% %ProcName% %Scope% %ProcType% %FileName% %SourceProject%
// %ProjectName% %AppName% %Date% %Time% %User% %PrevLine%, each replaced everywhere in the whole text
// at its turn. A value is therefore searched for exactly the placeholders that come after its own in
// this order, and never for its own or an earlier one: an environment variable's value holding
// "%ProcName%" shows the procedure's name, a file name holding "%ProcName%" stays as it is, and the
// logged line that %PrevLine% brings in (last) is never searched. A %[NAME]% value is not searched for
// further "%[" placeholders.
#include <string>

namespace Placeholders {

// Every "%[NAME]%" replaced by the value of the environment variable NAME ("" when unset), each
// placeholder everywhere at once, left to right. A "%[" without a following "]%" stays as written.
// The search goes on right after each value: text that a value brings in is not searched again (a
// value naming itself cannot loop), and a placeholder right after an empty value is still found.
std::string ReplaceEnvironmentVariables(std::string text);

} // namespace Placeholders
