/*
 * Translates error numbers as the host reports them into the numbers a script sees, and supplies
 * their texts. ScriptNumberOf turns HRESULTs into VBScript error numbers. ScriptErrorText looks a
 * number up in the script's own table before falling back to vb::ErrorText. HelpOf takes help
 * details from the two error types that carry them.
 */
#include "platform/script/Errors.h"

#include <cstdint>
#include <map>

namespace script {

long ScriptNumberOf(long number) {
    // A number that is not negative is already a script number and passes unchanged.
    if (number >= 0)
        return number;
    const auto hresult = static_cast<std::uint32_t>(number);
    // The low 16 bits are the number itself, so 0x800A01C2 gives 450.
    if ((hresult & 0xFFFF0000u) == 0x800A0000u) // a VB error number carried as an HRESULT
        return static_cast<long>(hresult & 0xFFFFu);
    static const std::map<std::uint32_t, long> known{
        {0x80004001u, 445}, // E_NOTIMPL: Object doesn't support this action
        {0x80004002u, 430}, // E_NOINTERFACE: Class doesn't support Automation
        {0x8007000Eu, 7},   // E_OUTOFMEMORY
        {0x80070057u, 5},   // E_INVALIDARG: Invalid procedure call or argument
        {0x80020003u, 438}, // DISP_E_MEMBERNOTFOUND
        {0x80020005u, 13},  // DISP_E_TYPEMISMATCH
        {0x80020006u, 438}, // DISP_E_UNKNOWNNAME
        {0x8002000Au, 6},   // DISP_E_OVERFLOW
        {0x8002000Bu, 9},   // DISP_E_BADINDEX
        {0x8002000Eu, 450}, // DISP_E_BADPARAMCOUNT
        {0x8002000Fu, 449}, // DISP_E_PARAMNOTOPTIONAL
        {0x80020012u, 11},  // DISP_E_DIVBYZERO
    };
    // Any other HRESULT is mapped when listed. Otherwise it is returned unchanged and still
    // negative, so CallingHost rethrows the original error as it was.
    const auto it = known.find(hresult);
    return it != known.end() ? it->second : number;
}

HelpReference HelpOf(const vb::Error& error) {
    // Only RaisedError and RuntimeError carry help; any other error gives an empty HelpReference.
    if (const auto* raised = dynamic_cast<const RaisedError*>(&error))
        return raised->Help();
    if (const auto* positioned = dynamic_cast<const RuntimeError*>(&error))
        return positioned->Help();
    return {};
}

std::string ScriptErrorText(long number) {
    // This table is searched first, so its texts replace vb::ErrorText's for the numbers it lists,
    // including 91 and the compile errors from 1001 to 1058.
    static const std::map<long, const char*> texts{
        {1001, "Out of memory"},
        {1002, "Syntax error"},
        {1003, "Expected ':'"},
        {1005, "Expected '('"},
        {1006, "Expected ')'"},
        {1007, "Expected ']'"},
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
        {1029, "Expected 'With'"},
        {1030, "Identifier too long"},
        {1031, "Invalid number"},
        {1032, "Invalid character"},
        {1033, "Unterminated string constant"},
        {1037, "Invalid use of 'Me' keyword"},
        {1038, "'loop' without 'do'"},
        {1039, "Invalid 'exit' statement"},
        {1040, "Invalid 'for' loop control variable"},
        {1041, "Name redefined"},
        {1044, "Cannot use parentheses when calling a Sub"},
        {1045, "Expected literal constant"},
        {1046, "Expected 'In'"},
        {1047, "Expected 'Class'"},
        {1048, "Must be defined inside a Class"},
        {1049, "Expected Let or Set or Get in property declaration"},
        {1050, "Expected 'Property'"},
        {1052, "Cannot have multiple default property/method in a Class"},
        {1053, "Class initialize or terminate do not have arguments"},
        {1054, "Property set or let must have at least one argument"},
        {1055, "Unexpected 'Next'"},
        {1057, "'Default' specification must also specify 'Public'"},
        {1058, "'Default' specification can only be on Property Get"},
        {14, "Out of string space"},
        {17, "Can't perform requested operation"},
        {91, "Object variable not set"},
        {430, "Class doesn't support Automation"},
        {446, "Object doesn't support named arguments"},
        {458, "Variable uses an Automation type not supported in VBScript"},
        {502, "Object not safe for scripting"},
        {505, "Invalid or unqualified reference"},
        {506, "Class not defined"},
        {507, "An exception occurred"},
        {5016, "Regular Expression object expected"},
        {5017, "Syntax error in regular expression"},
        {5018, "Unexpected quantifier"},
        {5019, "Expected ']' in regular expression"},
        {5020, "Expected ')' in regular expression"},
        {5021, "Invalid range in character set"},
        {32811, "Element not found"},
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
    // VB's generic text for an undefined number is replaced by the script's own generic text; any
    // other VB text is kept as it is.
    return vbText == "Application-defined or object-defined error" ? "Unknown runtime error" : vbText;
}

} // namespace script
