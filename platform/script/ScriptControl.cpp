/*
 * Wraps the VBScript Interpreter behind the control's interface. Settings live in m_settings and
 * are also written into the live interpreter's Config, so the fresh interpreter made by Reset or
 * SetLanguage keeps them. AddCode, Eval and Run go through Guarded. Guarded clears the Error
 * object, requires a language, runs the body inside an Interpreter::Run scope, and turns any
 * script failure into Error fields plus a vb::Error. m_objects remembers the added names so
 * duplicates can be refused; Reset drops them.
 */
#include "platform/script/ScriptControl.h"

#include "platform/com/CreateObject.h"
#include "platform/script/ComBridge.h"
#include "platform/script/Lexer.h"
#include "platform/script/Operators.h"
#include "platform/script/Parser.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Strings.h"

namespace script {

namespace {

// Record stores one of these two strings as the Error object's Source: compile errors get the
// first, all others the second.
constexpr const char* kCompileSource = "Microsoft VBScript compilation error";
constexpr const char* kRuntimeSource = "Microsoft VBScript runtime error";

// The whole text is lexed and parsed before anything is loaded. A CompileError thrown here
// therefore leaves the interpreter unchanged.
Program Compile(const std::string& code) {
    Parser parser(Lexer(code).Tokenize());
    return parser.ParseProgram();
}

} // namespace

// m_language starts empty, so RequireLanguage refuses AddCode, Eval, Run and AddObject until
// SetLanguage succeeds.
ScriptControl::ScriptControl() {
    m_settings.allowUI = true;
    m_settings.msgBox = [](const std::string& prompt, int buttons, const std::string& title) {
        return ui::MsgBox(prompt, buttons, title);
    };
    m_settings.inputBox = [](const std::string& prompt, const std::string& title, const std::string& text) {
        return ui::InputBox(prompt, title, text);
    };
    m_settings.createObject = [](const std::string& progId) {
        return FromComObject(com::CreateObject(progId));
    };
    RegisterScriptingClasses();
    m_interpreter = std::make_unique<Interpreter>(m_settings);
}

ScriptControl::~ScriptControl() = default;

// The checks run in this order: the Error object is cleared, the language is required, the object
// must be non-null, then the name must be valid and unused. The first one that fails decides the
// error.
void ScriptControl::AddObject(const std::string& name, const vb::ObjectRef& object, bool addMembers) {
    m_error.Clear();
    RequireLanguage();
    if (!object)
        throw vb::Error(err::ObjectRequired, ScriptErrorText(err::ObjectRequired));
    // Names are compared in lowered form, so "Foo" and "foo" collide and the second raises
    // KeyExists.
    const std::string key = LowerName(name);
    // An empty name, or one containing a space, tab, dot or parenthesis, raises
    // InvalidProcedureCall.
    if (name.empty() || key.find_first_of(" \t.()") != std::string::npos)
        throw vb::Error(vb::err::InvalidProcedureCall);
    for (const auto& added : m_objects)
        if (added.name == key)
            throw vb::Error(err::KeyExists, ScriptErrorText(err::KeyExists));
    m_objects.push_back({key, object, addMembers});
    m_interpreter->AddNamedObject(key, FromComObject(object), addMembers);
}

// Only "vbscript" in any case is accepted, and it is stored as "VBScript". Every successful call
// resets, even when the language was already set.
void ScriptControl::SetLanguage(const std::string& language) {
    if (vb::LCase(language) != "vbscript")
        throw vb::Error(vb::err::InvalidPropertyValue);
    m_language = "VBScript";
    Reset();
}

bool ScriptControl::AllowUI() const noexcept {
    return m_settings.allowUI;
}

void ScriptControl::SetAllowUI(bool allow) {
    // The value goes both into m_settings, for interpreters made later, and into the current
    // interpreter's Config.
    m_settings.allowUI = allow;
    m_interpreter->Config().allowUI = allow;
}

long ScriptControl::Timeout() const noexcept {
    return m_settings.timeoutMs;
}

void ScriptControl::SetTimeout(long milliseconds) {
    // -1 is accepted; any value below it raises InvalidPropertyValue and leaves the timeout
    // unchanged.
    if (milliseconds < -1)
        throw vb::Error(vb::err::InvalidPropertyValue);
    m_settings.timeoutMs = milliseconds;
    m_interpreter->Config().timeoutMs = milliseconds;
}

void ScriptControl::SetClock(Clock clock) {
    // A null clock is replaced by steady_clock milliseconds; only differences between readings
    // give the elapsed time.
    if (!clock) // back to the real clock
        clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    m_settings.clock = std::move(clock);
    m_interpreter->Config().clock = m_settings.clock;
}

void ScriptControl::SetObjectFactory(std::function<vb::ObjectRef(const std::string& progId)> factory) {
    // The host's factory is wrapped so that its ObjectRef is converted with FromComObject before
    // the script sees it.
    m_settings.createObject = [factory = std::move(factory)](const std::string& progId) {
        return FromComObject(factory(progId));
    };
    m_interpreter->Config().createObject = m_settings.createObject;
}

void ScriptControl::SetMemoryLimit(std::size_t bytes) {
    m_settings.memoryLimit = bytes;
    m_interpreter->Config().memoryLimit = bytes;
}

void ScriptControl::Reset() {
    // The new interpreter is built from the current m_settings. Settings survive, while code,
    // variables and named objects are gone.
    m_interpreter = std::make_unique<Interpreter>(m_settings);
    m_objects.clear();
    m_error.Clear();
}

void ScriptControl::RequireLanguage() const {
    if (m_language.empty())
        throw vb::Error(err::Fail, ScriptErrorText(err::Fail));
}

void ScriptControl::Record(long number, const std::string& description, long line, long column,
                           const char* source, std::string text) {
    m_error.m_number = number;
    m_error.m_description = description;
    m_error.m_line = line;
    m_error.m_column = column;
    m_error.m_source = source;
    m_error.m_text = std::move(text);
}

// Runs body with the Error object cleared first, turning every failure of the script into the
// Error object's content and a vb::Error for the caller.
template <typename F> auto ScriptControl::Guarded(const std::string& source, F&& body) {
    m_error.Clear();
    RequireLanguage();
    try {
        Interpreter::Run run(*m_interpreter);
        return body();
    } catch (const CompileError& e) {
        // The line's text comes from the source that was passed in; for Run that source is empty.
        Record(e.Number(), e.Description(), e.Line(), e.Column(), kCompileSource,
               Lexer::LineText(source, e.Line()));
    } catch (const RuntimeError& e) {
        Record(e.Number(), e.Description(), e.Line(), e.Column(), kRuntimeSource);
        // Only runtime errors carry help data; the other branches leave it empty.
        m_error.m_help = e.Help();
    } catch (const Abort& e) {
        // Abort and bad_alloc carry no position, so the interpreter's current position is recorded
        // instead.
        const Position at = m_interpreter->CurrentPosition();
        Record(e.Number(), e.Description(), at.line, at.column, kRuntimeSource);
    } catch (const std::bad_alloc&) {
        const Position at = m_interpreter->CurrentPosition();
        Record(vb::err::OutOfMemory, ScriptErrorText(vb::err::OutOfMemory), at.line, at.column,
               kRuntimeSource);
    }
    throw vb::Error(m_error.Number(), m_error.Description(), m_error.Source(), m_error.Line());
}

void ScriptControl::AddCode(const std::string& code) {
    Guarded(code, [&] {
        // Load runs only after Compile has parsed the whole text, and the lambda returns 0 only so
        // that Guarded has a return type.
        m_interpreter->Load(Compile(code));
        return 0;
    });
}

vb::Variant ScriptControl::Eval(const std::string& expression) {
    const Value result = Guarded(expression, [&] {
        Parser parser(Lexer(expression).Tokenize());
        // Only a single standalone expression is parsed; anything else fails as a compile error
        // inside Guarded.
        const ExprPtr tree = parser.ParseStandaloneExpression();
        return m_interpreter->Evaluate(*tree);
    });
    return ToVariant(result);
}

vb::Variant ScriptControl::Run(const std::string& procedureName, const std::vector<vb::Variant>& args) {
    m_error.Clear();
    RequireLanguage();
    const std::string name = LowerName(procedureName);
    // The name is checked before Guarded, so an unknown procedure raises UnknownName with the
    // Error object cleared rather than filled.
    if (!m_interpreter->HasProcedure(name))
        throw vb::Error(err::UnknownName, ScriptErrorText(err::UnknownName));
    std::vector<Value> values;
    values.reserve(args.size());
    // The arguments are converted to Values before the run starts, and each is passed in by moving
    // the vector into Call.
    for (const auto& a : args)
        values.push_back(FromVariant(a));
    const Value result = Guarded(std::string(), [&] { return m_interpreter->Call(name, std::move(values)); });
    return ToVariant(result);
}

} // namespace script
