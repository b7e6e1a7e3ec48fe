#include "platform/script/Errors.h"

#include <map>

namespace script {

std::string ScriptErrorText(long number) {
    static const std::map<long, const char*> texts{
        {1001, "Out of memory"},
        {1002, "Syntax error"},
        {1003, "Expected ':'"},
        {1005, "Expected '('"},
        {1006, "Expected ')'"},
        {1010, "Expected identifier"},
        {1011, "Expected '='"},
        {1012, "Expected 'If'"},
        {1013, "Expected 'To'"},
        {1014, "Expected 'End'"},
        {1015, "Expected 'Function'"},
        {1016, "Expected 'Sub'"},
        {1017, "Expected 'Then'"},
        {1018, "Expected 'Wend'"},
        {1019, "Expected 'Loop'"},
        {1020, "Expected 'Next'"},
        {1021, "Expected 'Case'"},
        {1022, "Expected 'Select'"},
        {1023, "Expected expression"},
        {1024, "Expected statement"},
        {1025, "Expected end of statement"},
        {1026, "Expected integer constant"},
        {1027, "Expected 'While' or 'Until'"},
        {1028, "Expected 'While', 'Until' or end of statement"},
        {1030, "Identifier too long"},
        {1031, "Invalid number"},
        {1032, "Invalid character"},
        {1033, "Unterminated string constant"},
        {1038, "'loop' without 'do'"},
        {1039, "Invalid 'exit' statement"},
        {1040, "Invalid 'for' loop control variable"},
        {1041, "Name redefined"},
        {1044, "Cannot use parentheses when calling a Sub"},
        {1045, "Expected literal constant"},
        {1046, "Expected 'In'"},
        {1055, "Unexpected 'Next'"},
        {451, "Object not a collection"},
        {500, "Variable is undefined"},
        {501, "Illegal assignment"},
        {err::Timeout, "The script was stopped: it ran longer than the time-out"},
        {err::Fail, "Unspecified error"},
        {err::UnknownName, "Unknown name"},
    };
    const auto it = texts.find(number);
    if (it != texts.end())
        return it->second;
    const std::string vbText = vb::ErrorText(number);
    return vbText == "Application-defined or object-defined error" ? "Unknown runtime error" : vbText;
}

} // namespace script
