#pragma once
// The errors a script meets, with VBScript's numbers and texts.
//
// Compile errors (1001..1058) are thrown as CompileError with the line and column where the
// parser found the fault. Run-time errors are vb::Error (VBScript uses VB's numbers: 13 Type
// mismatch, 9 Subscript out of range...); the interpreter adds the position of the failing
// statement as RuntimeError. Abort (Value.h) ends a run whatever handler the script has set.
#include "platform/vb/Error.h"

#include <string>

namespace script {

namespace err {
inline constexpr long OutOfMemoryCompile = 1001;
inline constexpr long SyntaxError = 1002;
inline constexpr long ExpectedColon = 1003;
inline constexpr long ExpectedLParen = 1005;
inline constexpr long ExpectedRParen = 1006;
inline constexpr long ExpectedRBracket = 1007;
inline constexpr long ExpectedIdentifier = 1010;
inline constexpr long ExpectedEqual = 1011;
inline constexpr long ExpectedIf = 1012;
inline constexpr long ExpectedTo = 1013;
inline constexpr long ExpectedEnd = 1014;
inline constexpr long ExpectedFunction = 1015;
inline constexpr long ExpectedSub = 1016;
inline constexpr long ExpectedThen = 1017;
inline constexpr long ExpectedWend = 1018;
inline constexpr long ExpectedLoop = 1019;
inline constexpr long ExpectedNext = 1020;
inline constexpr long ExpectedCase = 1021;
inline constexpr long ExpectedSelect = 1022;
inline constexpr long ExpectedExpression = 1023;
inline constexpr long ExpectedStatement = 1024;
inline constexpr long ExpectedEndOfStatement = 1025;
inline constexpr long ExpectedInteger = 1026;
inline constexpr long ExpectedWhileUntil = 1027;
inline constexpr long ExpectedWhileUntilEnd = 1028;
inline constexpr long ExpectedWith = 1029;
inline constexpr long IdentifierTooLong = 1030;
inline constexpr long InvalidNumber = 1031;
inline constexpr long InvalidCharacter = 1032;
inline constexpr long UnterminatedString = 1033;
inline constexpr long InvalidMe = 1037;
inline constexpr long LoopWithoutDo = 1038;
inline constexpr long InvalidExit = 1039;
inline constexpr long InvalidForVariable = 1040;
inline constexpr long NameRedefined = 1041;
inline constexpr long ParenthesesOnSubCall = 1044;
inline constexpr long ExpectedLiteral = 1045;
inline constexpr long ExpectedIn = 1046;
inline constexpr long ExpectedClass = 1047;
inline constexpr long MustBeInsideClass = 1048;
inline constexpr long ExpectedLetSetGet = 1049;
inline constexpr long ExpectedProperty = 1050;
inline constexpr long MultipleDefaults = 1052;
inline constexpr long InitializeArguments = 1053;
inline constexpr long PropertyNeedsArgument = 1054;
inline constexpr long UnexpectedNext = 1055;
inline constexpr long DefaultNeedsPublic = 1057;
inline constexpr long DefaultOnlyOnGet = 1058;

inline constexpr long OutOfStackSpace = 28;
inline constexpr long ObjectNotSet = 91;
inline constexpr long CannotCreate = 429;
inline constexpr long NoSuchMember = 438;
inline constexpr long ArgumentNotOptional = 449;
inline constexpr long KeyExists = 457;
inline constexpr long ClassNotDefined = 506;
inline constexpr long RegExpSyntax = 5017;
inline constexpr long ElementNotFound = 32811;
inline constexpr long ObjectRequired = 424;
inline constexpr long WrongArguments = 450;
inline constexpr long NotACollection = 451;
inline constexpr long VariableUndefined = 500;
inline constexpr long IllegalAssignment = 501;
inline constexpr long UnqualifiedReference = 505;
// The run ended because it passed the control's time-out (E_ABORT as VB sees it).
inline constexpr long Timeout = -2147467260;
// The control has no language yet (E_FAIL), or Run names no procedure (DISP_E_UNKNOWNNAME).
inline constexpr long Fail = -2147467259;
inline constexpr long UnknownName = -2147352570;
} // namespace err

// VBScript's text for an error number; VB's text where VBScript has none of its own, and
// "Unknown runtime error" for a number neither knows.
std::string ScriptErrorText(long number);

class CompileError {
public:
    CompileError(long number, int line, int column)
        : m_number(number), m_description(ScriptErrorText(number)), m_line(line), m_column(column) {}
    long Number() const noexcept { return m_number; }
    const std::string& Description() const noexcept { return m_description; }
    int Line() const noexcept { return m_line; }
    int Column() const noexcept { return m_column; }

private:
    long m_number;
    std::string m_description;
    int m_line;
    int m_column;
};

// The number a script sees for an error number a host object raised: an HRESULT that VBScript
// knows becomes its number (E_NOTIMPL 445, E_NOINTERFACE 430, E_OUTOFMEMORY 7, E_INVALIDARG 5,
// DISP_E_MEMBERNOTFOUND and DISP_E_UNKNOWNNAME 438, DISP_E_TYPEMISMATCH 13, DISP_E_OVERFLOW 6,
// DISP_E_BADINDEX 9, DISP_E_BADPARAMCOUNT 450, DISP_E_PARAMNOTOPTIONAL 449, DISP_E_DIVBYZERO 11),
// an 0x800A.... HRESULT its low word (the VB error it wraps); every other number stays as it is.
long ScriptNumberOf(long number);

// The help file and topic Err.Raise gave an error; they travel with it to the Err object and the
// control's Error object.
struct HelpReference {
    std::string file;
    long context{0};
};

// An error raised by Err.Raise, with its help reference.
class RaisedError : public vb::Error {
public:
    RaisedError(long number, std::string description, std::string source, HelpReference help)
        : vb::Error(number, std::move(description), std::move(source)), m_help(std::move(help)) {}
    const HelpReference& Help() const noexcept { return m_help; }

private:
    HelpReference m_help;
};

// The help reference of an error: what Err.Raise gave it, none for other errors.
HelpReference HelpOf(const vb::Error& error);

// A run-time error with the position of the statement that raised it.
class RuntimeError : public vb::Error {
public:
    RuntimeError(const vb::Error& error, int line, int column)
        : vb::Error(error.Number(), error.Description(), error.Source(), line), m_column(column),
          m_help(HelpOf(error)) {}
    int Column() const noexcept { return m_column; }
    const HelpReference& Help() const noexcept { return m_help; }

private:
    int m_column;
    HelpReference m_help;
};

} // namespace script
