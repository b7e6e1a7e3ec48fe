#pragma once
// vb::Error: a VB run-time error, thrown as an exception.
//
// It carries what VB's Err object holds when a handler runs: the error number, its description, the
// source (the procedure's literal, such as ": frmBuilder.SaveProject") and the line number of the
// failing statement (Erl), 0 when unknown. An error raised with a number alone gets VB's standard
// text for that number (ErrorText).
#include <exception>
#include <string>
#include <string_view>

namespace vb {

class Error : public std::exception {
public:
    explicit Error(long number, std::string description = {}, std::string source = {}, long line = 0);

    long Number() const noexcept { return m_number; }
    const std::string& Description() const noexcept { return m_description; }
    const std::string& Source() const noexcept { return m_source; }
    long Line() const noexcept { return m_line; }

    void SetSource(std::string source) { m_source = std::move(source); }
    void SetLine(long line) noexcept { m_line = line; }

    const char* what() const noexcept override { return m_description.c_str(); }

private:
    long m_number{0};
    std::string m_description;
    std::string m_source;
    long m_line{0};
};

// VB's standard text for an error number ("Type mismatch" for 13 ...); for a number without a
// standard text, "Application-defined or object-defined error".
std::string ErrorText(long number);
// The same with the name or index VB puts into a few texts, for example
// ErrorText(340, "3") == "Control array element '3' doesn't exist" (ErrorText(340) alone is
// "Control array element doesn't exist"); numbers without such a text answer ErrorText(number).
std::string ErrorText(long number, std::string_view insert);

// Err.Raise: throws vb::Error; an empty description takes the standard text.
[[noreturn]] void Raise(long number, std::string source = {}, std::string description = {});

// Base of the numbers that classes raise for their own errors (vbObjectError + n).
inline constexpr long vbObjectError = -2147221504;

// Standard error numbers used across the system.
namespace err {
inline constexpr long InvalidProcedureCall = 5;
inline constexpr long Overflow = 6;
inline constexpr long OutOfMemory = 7;
inline constexpr long SubscriptOutOfRange = 9;
inline constexpr long DivisionByZero = 11;
inline constexpr long TypeMismatch = 13;
inline constexpr long SubOrFunctionNotDefined = 35;
inline constexpr long BadFileNameOrNumber = 52;
inline constexpr long FileNotFound = 53;
inline constexpr long BadFileMode = 54;
inline constexpr long FileAlreadyOpen = 55;
inline constexpr long FileAlreadyExists = 58;
inline constexpr long InputPastEndOfFile = 62;
inline constexpr long PermissionDenied = 70;
inline constexpr long PathFileAccessError = 75;
inline constexpr long PathNotFound = 76;
inline constexpr long ObjectVariableNotSet = 91;
inline constexpr long InvalidPatternString = 93;
inline constexpr long InvalidUseOfNull = 94;
inline constexpr long CannotCreateObject = 429;
inline constexpr long ObjectDoesntSupport = 438;
inline constexpr long KeyAlreadyAssociated = 457;
inline constexpr long ControlArrayElementMissing = 340;
inline constexpr long NotAControlArray = 343;
inline constexpr long InvalidPropertyValue = 380;
inline constexpr long PropertyIsReadOnly = 383;
inline constexpr long ObjectRequired = 424;
inline constexpr long ElementNotFound = 35601; // list and tree controls: no item with that key
inline constexpr long UserCancel = 32755;      // common dialog CancelError
} // namespace err

} // namespace vb
