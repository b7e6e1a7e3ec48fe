#pragma once
// script::ScriptControl: the script control's interface over this VBScript interpreter.
//
//   script::ScriptControl sc;
//   sc.SetLanguage("VBScript");
//   sc.AddCode("Function Twice(x)\r\n  Twice = x & x\r\nEnd Function\r\n");
//   sc.Run("Twice", {vb::Variant("ab")});      // "abab"
//   sc.Eval("Twice(\"c\") = \"cc\"");          // True
//
// Rules:
// - Language must be set ("VBScript", any case) before AddCode, Eval or Run, which fail with
//   E_FAIL otherwise; setting it (again) discards all code. No other language is offered (380).
// - AddCode compiles the whole text first: a compile error adds nothing. Then its procedures are
//   added, a procedure of a name already present replacing the earlier one (so re-adding a changed
//   script makes Run use the new definition), and its statements outside procedures run.
// - Eval evaluates one expression; Run calls a procedure by name (any case) with the arguments as
//   ByVal values. A name that is no procedure raises DISP_E_UNKNOWNNAME (-2147352570) and leaves
//   the Error object clear.
// - Every failure of the script sets the Error object (Number, Description, Line from 1, Column from
//   0, Source "Microsoft VBScript compilation error" or "... runtime error", Text: the source line of
//   a compile error) and is raised to the caller as vb::Error with the same number and text. Each
//   AddCode, Eval and Run clears the Error object first.
// - Timeout (milliseconds, default 10000, -1 for none): a run that takes longer is ended with error
//   -2147467260 (E_ABORT), however the script handles errors; so are a run that recurses too deep
//   (28) or holds too much memory (7). The control never asks the user whether to go on.
// - AllowUI (default True): MsgBox and InputBox go to the current user (ui::MsgBox, ui::InputBox);
//   while False they raise 70 "Permission denied".
// - Values: results and arguments are vb::Variant; an array result cannot cross (error 13).
//   Objects cross both ways (ComBridge.h). CreateObject in a script goes through com::CreateObject;
//   the control registers the scripting run-time's classes (Dictionary, RegExp, FileSystemObject).
#include "platform/script/Interpreter.h"
#include "platform/vb/Variant.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace script {

// The control's Error object.
class ScriptError {
public:
    long Number() const noexcept { return m_number; }
    const std::string& Description() const noexcept { return m_description; }
    long Line() const noexcept { return m_line; }
    long Column() const noexcept { return m_column; }
    const std::string& Source() const noexcept { return m_source; }
    const std::string& Text() const noexcept { return m_text; }
    // What Err.Raise gave the error (empty and 0 for the others).
    const std::string& HelpFile() const noexcept { return m_help.file; }
    long HelpContext() const noexcept { return m_help.context; }
    void Clear() { *this = ScriptError(); }

private:
    friend class ScriptControl;
    long m_number{0};
    std::string m_description;
    long m_line{0};
    long m_column{0};
    std::string m_source;
    std::string m_text;
    HelpReference m_help;
};

class ScriptControl {
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    ScriptControl();
    ~ScriptControl();
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    const std::string& Language() const noexcept { return m_language; }
    void SetLanguage(const std::string& language);
    bool AllowUI() const noexcept;
    void SetAllowUI(bool allow);
    long Timeout() const noexcept;
    void SetTimeout(long milliseconds);

    // Discards all code and variables.
    void Reset();
    // Makes a host object visible to scripts under name; with addMembers its members are also
    // reached as global names. 457 when the name is taken, 424 for no object; Reset removes it.
    void AddObject(const std::string& name, const vb::ObjectRef& object, bool addMembers = false);
    void AddCode(const std::string& code);
    vb::Variant Eval(const std::string& expression);
    vb::Variant Run(const std::string& procedureName, const std::vector<vb::Variant>& args = {});
    ScriptError& Error() noexcept { return m_error; }

    // For tests and hosts: the clock the time-out is measured on, and the memory a run may hold.
    void SetClock(Clock clock);
    void SetMemoryLimit(std::size_t bytes);
    // What a script's CreateObject makes (com::CreateObject by default); the factory raises or
    // answers null for a class the host does not allow.
    void SetObjectFactory(std::function<vb::ObjectRef(const std::string& progId)> factory);

private:
    template <typename F> auto Guarded(const std::string& source, F&& body);
    void RequireLanguage() const;
    void Record(long number, const std::string& description, long line, long column, const char* source,
                std::string text = {});

    std::string m_language;
    Settings m_settings;
    std::unique_ptr<Interpreter> m_interpreter;
    ScriptError m_error;
    struct NamedObject {
        std::string name;
        vb::ObjectRef object;
        bool addMembers;
    };
    std::vector<NamedObject> m_objects;
};

} // namespace script
