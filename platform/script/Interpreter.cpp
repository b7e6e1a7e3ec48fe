/*
 * Runs parsed VBScript programs by walking their syntax trees. Load, ExecuteText, EvalText, Call
 * and Evaluate are the entry points, and a Run guard around the outermost of them resets the
 * clock, stack budget and memory limit. Statements go through Exec and ExecStatement and
 * expressions through Eval; each procedure call gets a Frame with its locals, Me, With stack and
 * On Error Resume Next flag. Class instances and the global Me reach back into the engine through
 * EngineLink, and the Err object shares ErrState with SetErr. Resolved procedure calls are cached
 * in the tree under a names version that changes whenever a procedure or global is added or
 * replaced.
 */
#include "platform/script/Interpreter.h"

#include "platform/script/Builtins.h"
#include "platform/script/Lexer.h"
#include "platform/script/Operators.h"
#include "platform/script/Parser.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <new>

namespace script {

namespace {

// Names versions are unique across interpreters, so that a syntax tree never takes one
// interpreter's resolution for another's.
std::uint64_t NextNamesVersion() noexcept {
    // Shared by every interpreter and incremented atomically, so the first version handed out is 1
    // and no two calls return the same value.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

using Kind = Value::Kind;

// The default clock. Only differences between two readings are used, so the epoch doesn't matter.
std::chrono::milliseconds SteadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// The address of the current stack frame, used as a mark of how deep the C++ stack is.
std::uintptr_t FrameAddress() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// Bytes of stack left below the calling frame on this thread; 0 when unknown.
std::size_t StackLeft() {
    // The thread's stack spans from low upward and grows down, so the distance from the current
    // frame to low is what remains. Any failure, or a frame not above low, gives 0.
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return 0;
    void* low = nullptr;
    std::size_t size = 0;
    const bool ok = pthread_attr_getstack(&attr, &low, &size) == 0;
    pthread_attr_destroy(&attr);
    const auto here = FrameAddress();
    const auto bottom = reinterpret_cast<std::uintptr_t>(low);
    return ok && here > bottom ? here - bottom : 0;
}

// Appends the offending name, as in "Type mismatch: 'x'".
std::string Quoted(const std::string& text, const std::string& name) {
    return text + ": '" + name + "'";
}

// The Err object: Number (its default), Description, Source, HelpFile, HelpContext, Clear, Raise.
class ErrObjectImpl final : public Object {
public:
    // The state is shared with the interpreter, so errors recorded by SetErr show here and
    // Err.Clear resets what the engine sees.
    explicit ErrObjectImpl(std::shared_ptr<Interpreter::ErrState> state) : m_state(std::move(state)) {}

    std::string TypeName() const override { return "ErrObject"; }

    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        if (member == "number" || member.empty())
            return Number();
        if (member == "description")
            return Value::Text(m_state->description);
        if (member == "source")
            return Value::Text(m_state->source);
        if (member == "helpfile")
            return Value::Text(m_state->help.file);
        if (member == "helpcontext")
            return Value(static_cast<std::int32_t>(m_state->help.context));
        if (member == "clear") {
            *m_state = {};
            return Value();
        }
        if (member == "raise")
            Raise(args);
        throw vb::Error(vb::err::ObjectDoesntSupport, Quoted(ScriptErrorText(438), "Err." + member));
    }

    void Assign(const std::string& member, std::vector<Value>&, const Value& value, bool) override {
        if (member == "number")
            m_state->number = ToLong(value);
        else if (member == "description")
            m_state->description = ToText(value);
        else if (member == "source")
            m_state->source = ToText(value);
        else if (member == "helpfile")
            m_state->help.file = ToText(value);
        else if (member == "helpcontext")
            m_state->help.context = ToLong(value);
        else
            throw vb::Error(vb::err::ObjectDoesntSupport, Quoted(ScriptErrorText(438), "Err." + member));
    }

private:
    // The number is narrowed to a 32-bit integer, as script Long values are.
    Value Number() const { return Value(static_cast<std::int32_t>(m_state->number)); }

    // Err.Raise number, [source], [description], [helpfile], [helpcontext]: an omitted source is
    // VBScript's own ("Microsoft VBScript runtime error", given where the error is recorded), an
    // omitted description the number's text ("Unknown runtime error" for a number of one's own).
    [[noreturn]] static void Raise(std::vector<Value>& args) {
        // One to five arguments are accepted (450 otherwise); a missing or Empty number raises
        // 449, and number 0 raises Invalid procedure call.
        if (args.empty() || args.size() > 5)
            throw vb::Error(err::WrongArguments, Quoted(ScriptErrorText(450), "Err.Raise"));
        const auto given = [&](std::size_t i) { return args.size() > i && !args[i].IsEmpty(); };
        if (!given(0))
            throw vb::Error(err::ArgumentNotOptional, Quoted(ScriptErrorText(449), "Err.Raise"));
        const long number = ToLong(args[0]);
        if (number == 0)
            throw vb::Error(vb::err::InvalidProcedureCall);
        // An empty source is left for SetErr to fill with VBScript's own runtime source when the
        // error is recorded.
        std::string source = given(1) ? ToText(args[1]) : std::string();
        std::string description = given(2) ? ToText(args[2]) : ScriptErrorText(number);
        HelpReference help;
        if (given(3))
            help.file = ToText(args[3]);
        if (given(4))
            help.context = ToLong(args[4]);
        throw RaisedError(number, std::move(description), std::move(source), std::move(help));
    }

    std::shared_ptr<Interpreter::ErrState> m_state;
};

// Throws the number's text, with the name quoted after it when one is given.
[[noreturn]] void Raise(long number, const std::string& name = {}) {
    if (name.empty())
        throw vb::Error(number, ScriptErrorText(number));
    throw vb::Error(number, Quoted(ScriptErrorText(number), name));
}

// What reading a text takes per token, at most: the token, the syntax tree's part for it and their
// vectors' spare room. A long text is measured against the memory limit while it is read, before
// its tree is built.
constexpr std::size_t kCompileBytesPerToken = 512;

// The parser of a text the script gives at run time (Execute, Eval), reading the run's limits as it
// goes: the text's reading and parsing end with Abort past the time-out or the memory limit.
Parser LimitedParser(const std::string& code, const MemoryMeter& meter,
                     const std::function<void()>& checkTime) {
    Lexer lexer(code);
    // After each batch the lexer reports, the text read so far must fit the meter's room at the
    // per-token estimate. For 1000 tokens from 20000 bytes, 532000 bytes must be free; the
    // time-out is checked at the same point.
    lexer.SetProgress([&](std::size_t tokens, std::size_t bytes) {
        meter.CheckRoom(tokens * kCompileBytesPerToken + bytes);
        checkTime();
    });
    Parser parser(lexer.Tokenize());
    // The parser checks the time-out as it goes too, so a huge text can't outlast the run's limit.
    parser.SetProgress(checkTime);
    return parser;
}

Program Compile(const std::string& code, const MemoryMeter& meter, const std::function<void()>& checkTime) {
    try {
        return LimitedParser(code, meter, checkTime).ParseProgram();
    } catch (const CompileError& e) {
        // The compile error becomes a run-time error with the same number and text; its line and
        // column inside the given text are dropped, so the error is placed at the statement that
        // called Execute.
        throw vb::Error(e.Number(), e.Description());
    }
}

// A For loop's bound or step: a number (numeric text becomes a Double).
Value LoopNumber(const Value& raw) {
    Value v = Plain(raw);
    if (v.IsNumber())
        return v;
    if (v.IsEmpty())
        return Value(std::int16_t{0});
    return Value(ToDouble(v));
}

// An argument list whose storage is taken from spare lists and given back, emptied, at its end.
struct SpareArguments {
    // Takes the last spare list when there is one; otherwise starts with a new vector.
    explicit SpareArguments(std::vector<std::vector<Value>>& spare) : lists(spare) {
        if (!spare.empty()) {
            values = std::move(spare.back());
            spare.pop_back();
        }
    }
    ~SpareArguments() {
        values.clear();
        constexpr std::size_t kMostSpare = 64;
        // At most 64 lists are kept, each with room for at most 64 values, so one huge call
        // doesn't keep its storage. A failed push is swallowed so the destructor never throws.
        if (lists.size() < kMostSpare && values.capacity() <= 64) {
            try {
                lists.push_back(std::move(values));
            } catch (const std::bad_alloc&) {
                // the storage is simply freed
            }
        }
    }
    SpareArguments(const SpareArguments&) = delete;
    SpareArguments& operator=(const SpareArguments&) = delete;

    std::vector<std::vector<Value>>& lists;
    std::vector<Value> values;
};

} // namespace

// The members of a class, looked up by lower-case name.
struct Interpreter::ClassInfo {
    // Procedures are indexed by lower-case name when the class is registered; instances share one
    // ClassInfo.
    ClassPtr definition;
    std::unordered_map<std::string, ProcedurePtr> callables; // Function, Sub, Property Get
    // Property Let and Property Set live apart from callables, so a Get and a Let or Set of one
    // name can coexist.
    std::unordered_map<std::string, ProcedurePtr> lets;
    std::unordered_map<std::string, ProcedurePtr> sets;
    ProcedurePtr initialize, terminate;
    // The lower-case name of the member marked Default, or empty when there is none, in which case
    // a call without a member name raises 438.
    std::string defaultMember;
};

// An instance of a script's class. Class_Terminate runs when the last reference goes, while the
// interpreter is running script code; errors in it are ignored, as VBScript ignores them.
// An object's way back to the engine that made it. The host may keep the object after the control's
// Reset: its code went with the engine, and the object then answers with an error.
class EngineLink {
public:
    // m_alive is a weak copy of the interpreter's token, which its destructor resets; from then on
    // Engine raises Fail instead of touching a gone interpreter.
    explicit EngineLink(Interpreter& interpreter)
        : m_interpreter(&interpreter), m_alive(interpreter.m_alive) {}

    bool Alive() const noexcept { return !m_alive.expired(); }
    // The engine, or the error of an object whose engine is gone.
    Interpreter& Engine() const {
        if (!Alive())
            throw vb::Error(err::Fail, ScriptErrorText(err::Fail));
        return *m_interpreter;
    }

private:
    Interpreter* m_interpreter;
    std::weak_ptr<bool> m_alive;
};

class ClassInstance final : public Object, public std::enable_shared_from_this<ClassInstance> {
public:
    ClassInstance(Interpreter& interpreter, std::shared_ptr<const Interpreter::ClassInfo> info)
        : m_engine(interpreter), m_info(std::move(info)) {}

    // Class_Terminate runs only for an instance that reached MarkInitialized and only while the
    // engine lives. The fields' values are then moved out and handed to ReleaseValues together.
    ~ClassInstance() override {
        if (m_initialized && m_info->terminate && m_engine.Alive())
            m_engine.Engine().Terminate(*this);
        std::vector<Value> values;
        values.reserve(m_fields.size());
        for (auto& [name, field] : m_fields)
            values.push_back(std::move(field.value));
        ReleaseValues(values);
    }

    std::string TypeName() const override { return m_info->definition->name.shown; }

    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        auto& engine = m_engine.Engine();
        // Calls from outside get a fresh top frame and inside false, so only Public members are
        // reachable.
        Interpreter::Frame top;
        return engine.InvokeMember(*this, member, nullptr, &args, top, false);
    }

    void Assign(const std::string& member, std::vector<Value>& args, const Value& value,
                bool isSet) override {
        // An assignment that reaches no property or field raises 438 with the member's name.
        if (!m_engine.Engine().AssignMember(*this, member, args, value, isSet, false))
            Raise(err::NoSuchMember, member);
    }

    void VisitValues(const std::function<void(const Value&)>& visit) const override {
        for (const auto& [name, field] : m_fields)
            visit(field.value);
    }
    // Empties every field into the list, leaving Empty behind, so the instance no longer holds the
    // values it referred to.
    void TakeValues(std::vector<Value>& into) override {
        for (auto& [name, field] : m_fields) {
            into.push_back(std::move(field.value));
            field.value = Value();
        }
    }

    const Interpreter::ClassInfo& Info() const noexcept { return *m_info; }
    Interpreter::Variables& Fields() noexcept { return m_fields; }
    // Set before Class_Initialize runs, so an instance whose initializer failed still gets its
    // Class_Terminate.
    void MarkInitialized() noexcept { m_initialized = true; }

private:
    EngineLink m_engine;
    std::shared_ptr<const Interpreter::ClassInfo> m_info;
    Interpreter::Variables m_fields;
    bool m_initialized{false};
};

// Me outside a class: the script's global variables and procedures as an object's members.
class GlobalObject final : public Object {
public:
    // The script's top-level variables and procedures, reached as members of an object; it has no
    // default member.
    explicit GlobalObject(Interpreter& interpreter) : m_engine(interpreter) {}

    std::string TypeName() const override { return "Object"; }
    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        return m_engine.Engine().InvokeGlobal(member, args);
    }
    void Assign(const std::string& member, std::vector<Value>& args, const Value& value,
                bool isSet) override {
        m_engine.Engine().AssignGlobal(member, args, value, isSet);
    }

private:
    EngineLink m_engine;
};

// The meter charges scanning work through a raw pointer to itself; the interpreter's shared_ptr
// keeps it alive as long as m_scanWork exists.
Interpreter::Interpreter(Settings settings)
    : m_settings(std::move(settings)), m_meter(std::make_shared<MemoryMeter>(m_settings.memoryLimit)),
      m_scanWork([meter = m_meter.get()](std::size_t bytes) { meter->ChargeWork(bytes); }),
      m_err(std::make_shared<ErrState>()), m_errObject(std::make_shared<ErrObjectImpl>(m_err)),
      m_alive(std::make_shared<bool>(true)) {
    m_namesVersion = NextNamesVersion();
    if (!m_settings.clock)
        m_settings.clock = SteadyNow;
    // Work charged to the meter checks the time-out only while a run is active, so texts or
    // objects used by the host between runs never raise Timeout.
    m_meter->SetTimeCheck([this] {
        if (m_runDepth > 0)
            CheckLimits();
    });
    m_globalObject = std::make_shared<GlobalObject>(*this);
}

Interpreter::~Interpreter() {
    // The callback captures this, and the meter may live on, so it is cleared first.
    m_meter->SetTimeCheck({}); // the meter may outlive this (texts and objects the host keeps)
    // Resetting the token makes every EngineLink report a dead engine, so instances released from
    // here on skip Class_Terminate.
    m_alive.reset();           // no Class_Terminate while the state goes
    std::vector<Value> values;
    for (auto& [name, v] : m_globals)
        values.push_back(std::move(v.value));
    ReleaseValues(values);
    // Objects the script linked in a cycle would otherwise outlive the engine.
    std::vector<ObjectPtr> made;
    // Objects still alive are locked into strong references first, so none disappears while the
    // cycles among them are broken.
    for (const auto& weak : m_made)
        if (ObjectPtr object = weak.lock())
            made.push_back(std::move(object));
    BreakCycles(std::move(made));
}

void Interpreter::Remember(const ObjectPtr& object) {
    // Expired entries are pruned only when the list reaches m_pruneAt, and the next threshold is
    // twice what survives, never below 64. With 100 live entries after a prune, the next prune
    // comes at 200, so the cost per object stays constant on average.
    if (m_made.size() >= m_pruneAt) { // forget the objects gone, keeping this amortised
        std::erase_if(m_made, [](const std::weak_ptr<Object>& w) { return w.expired(); });
        m_pruneAt = std::max<std::size_t>(64, 2 * m_made.size());
    }
    m_made.push_back(object);
}

Interpreter::Run::Run(Interpreter& interpreter)
    : m_interpreter(interpreter), m_outer(interpreter.m_runDepth++ == 0) {
    if (!m_outer)
        return;
    Interpreter& in = m_interpreter;
    in.m_steps = 0;
    in.m_start = in.m_settings.clock();
    in.m_stackBase = FrameAddress();
    in.m_meter->SetLimit(in.m_settings.memoryLimit);
    // Never plan on more than half of what the thread has left.
    const std::size_t left = StackLeft();
    // On a thread with 6 MiB left and a 4 MiB budget setting, the budget becomes min(4, 3) = 3
    // MiB. When the stack size is unknown, the setting alone applies.
    in.m_stackBudgetNow =
        left == 0 ? in.m_settings.stackBudget : std::min(in.m_settings.stackBudget, left / 2);
}

Interpreter::Run::~Run() {
    // Runs as each nested run ends, so m_runDepth returns to 0 only when the outermost run ends;
    // Terminate checks it.
    --m_interpreter.m_runDepth;
}

// ---- Limits ----

void Interpreter::CheckLimits() {
    // A negative time-out means no limit.
    if (m_settings.timeoutMs < 0)
        return;
    // Abort rather than vb::Error, so a script's On Error Resume Next can't keep running past the
    // limit.
    if (m_settings.clock() - m_start > std::chrono::milliseconds(m_settings.timeoutMs))
        throw Abort(err::Timeout, ScriptErrorText(err::Timeout));
}

void Interpreter::StackExhausted() const {
    // Thrown as Abort for the same reason: no handler may resume a run out of stack.
    throw Abort(err::OutOfStackSpace, ScriptErrorText(err::OutOfStackSpace));
}

Value Interpreter::MakeText(std::string text) {
    return Value::Text(std::move(text), m_meter);
}

std::shared_ptr<Array> Interpreter::MakeArray(std::vector<long> upperBounds) {
    return std::make_shared<Array>(std::move(upperBounds), m_meter);
}

void Interpreter::CheckTextRoom(std::size_t bytes) const {
    m_meter->CheckRoom(bytes);
}

// ---- Entry points ----

void Interpreter::RegisterClass(const ClassPtr& definition) {
    // A class of a name already registered is replaced whole by the new definition.
    auto info = std::make_shared<ClassInfo>();
    info->definition = definition;
    for (const ProcedurePtr& p : definition->procedures) {
        switch (p->kind) {
        case ProcedureKind::PropertyLet:
            info->lets[p->name.lower] = p;
            break;
        case ProcedureKind::PropertySet:
            info->sets[p->name.lower] = p;
            break;
        // Functions, Subs and Property Gets share one table, so a name can only be one of them.
        default:
            info->callables[p->name.lower] = p;
            break;
        }
        // When several procedures are marked Default, the last one seen wins.
        if (p->isDefault)
            info->defaultMember = p->name.lower;
        // Class_Initialize and Class_Terminate count only as Subs; they also stay in callables, so
        // a script can call them by name.
        if (p->kind == ProcedureKind::Sub && p->name.lower == "class_initialize")
            info->initialize = p;
        if (p->kind == ProcedureKind::Sub && p->name.lower == "class_terminate")
            info->terminate = p;
    }
    m_classes[definition->name.lower] = std::move(info);
}

void Interpreter::Load(const Program& program) {
    // Procedures and classes are defined before any statement runs, so code can call a procedure
    // written below it.
    for (const auto& p : program.procedures)
        DefineProcedure(p); // a later definition replaces an earlier one
    for (const auto& c : program.classes)
        RegisterClass(c);
    // Globals are declared before the statements, as declarations take effect when the scope is
    // entered.
    DeclareGlobals(program.declarations);
    Frame top;
    top.explicitNames = program.explicitNames;
    ExecBlock(program.statements, top);
}

Value Interpreter::Evaluate(const Expr& expression) {
    Frame top;
    // An error already carrying a position passes unchanged, so it keeps the deepest statement's
    // place; others get the expression's position.
    try {
        return Eval(expression, top);
    } catch (const RuntimeError&) {
        throw;
    } catch (const vb::Error& e) {
        throw RuntimeError(e, expression.pos.line, expression.pos.column);
    }
}

bool Interpreter::HasProcedure(const std::string& name) const {
    return FindProcedure(name) != nullptr;
}

// The host's arguments arrive as values and are copied into the parameters, so the procedure can't
// change the host's vector through ByRef.
Value Interpreter::Call(const std::string& name, std::vector<Value> args) {
    const ProcedurePtr procedure = FindProcedure(name);
    if (!procedure)
        throw vb::Error(err::UnknownName, ScriptErrorText(err::UnknownName));
    Frame top;
    try {
        return CallProcedure(*procedure, nullptr, &args, top, nullptr);
    } catch (const RuntimeError&) {
        throw;
    } catch (const vb::Error& e) {
        // Errors from code without a statement position are placed at the procedure's declaration.
        throw RuntimeError(e, procedure->pos.line, procedure->pos.column);
    }
}

void Interpreter::AddNamedObject(const std::string& name, ObjectPtr object, bool withMembers) {
    // Objects added with withMembers are searched, in order of addition, for bare names that
    // nothing else defines.
    if (withMembers)
        m_memberObjects.push_back(object);
    Variable& v = Global(name);
    v.value = Value(std::move(object));
    // The name is a constant, so the script can't assign over the host's object (501).
    v.isConst = true;
}

void Interpreter::ExecuteText(const std::string& code, bool global) {
    // Procedures and classes from the text take effect at once, even when a later check of its
    // declarations raises.
    Program program = Compile(code, *m_meter, [this] { CheckLimits(); });
    for (const auto& p : program.procedures)
        DefineProcedure(p);
    for (const auto& c : program.classes)
        RegisterClass(c);
    Frame* caller = m_frame;
    // At top level, or when forced global, the text runs like a loaded program in a fresh top
    // frame.
    if (global || !caller || !caller->procedure) {
        DeclareGlobals(program.declarations);
        Frame top;
        top.explicitNames = program.explicitNames;
        ExecBlock(program.statements, top);
        return;
    }
    // A Dim of a name the calling procedure already has raises Name redefined, before anything is
    // declared.
    for (const Stmt* d : program.declarations) { // new locals of the calling procedure
        if (d->kind == StmtKind::Dim)
            for (const auto& v : d->As<DimStmt>().variables)
                if (caller->locals.Find(v.name.lower))
                    throw vb::Error(err::NameRedefined, ScriptErrorText(err::NameRedefined));
    }
    DeclareLocals(program.declarations, caller->locals);
    const bool resumeNext = caller->resumeNext;
    // The text starts with no error handler of its own; the caller's On Error Resume Next is put
    // back afterwards, whether the text ends normally or throws.
    caller->resumeNext = false;
    try {
        ExecBlock(program.statements, *caller);
    } catch (...) {
        caller->resumeNext = resumeNext;
        throw;
    }
    caller->resumeNext = resumeNext;
}

Value Interpreter::EvalText(const std::string& expression) {
    ExprPtr tree;
    try {
        tree = LimitedParser(expression, *m_meter, [this] { CheckLimits(); }).ParseStandaloneExpression();
    } catch (const CompileError& e) {
        throw vb::Error(e.Number(), e.Description());
    }
    Frame top;
    // m_frame is the frame of the built-in call in progress, so Eval("x") inside a procedure sees
    // that procedure's locals.
    return Eval(*tree, m_frame ? *m_frame : top);
}

ObjectPtr Interpreter::CreateObject(const std::string& progId) {
    // Without a factory, or when it makes nothing, the ProgID is named in error 429.
    if (!m_settings.createObject)
        Raise(err::CannotCreate, progId);
    ObjectPtr object = m_settings.createObject(progId);
    if (!object)
        Raise(err::CannotCreate, progId);
    // Host objects count their memory against this run's meter and are remembered so cycles
    // through them are broken when the engine goes.
    object->AttachMeter(m_meter);
    Remember(object);
    return object;
}

// ---- Names ----

ProcedurePtr Interpreter::FindProcedure(const std::string& name) const {
    return FindProcedure(HashedName(name));
}

ProcedurePtr Interpreter::FindProcedure(const HashedName& name) const {
    const auto it = m_procedures.find(name);
    return it == m_procedures.end() ? nullptr : it->second;
}

void Interpreter::DefineProcedure(const ProcedurePtr& procedure) {
    // try_emplace adds the new procedure, or finds the one it replaces.
    auto [it, added] = m_procedures.try_emplace(procedure->name.lower, procedure);
    if (!added) {
        // A call resolved before may still run the old one: it stays until its calls end.
        std::erase_if(m_replaced, [](const ProcedurePtr& p) { return p->running == 0; });
        if (it->second->running > 0)
            m_replaced.push_back(it->second);
        it->second = procedure;
    }
    // Every tree's cached resolution carries the old version, so all calls resolve again.
    m_namesVersion = NextNamesVersion();
}

Interpreter::Variable& Interpreter::Global(const std::string& name) {
    const auto [it, added] = m_globals.try_emplace(name);
    // A new global may shadow a name a tree has resolved as a procedure, so the version moves on.
    if (added)
        m_namesVersion = NextNamesVersion();
    return it->second;
}

Interpreter::Locals::~Locals() {
    m_byName.reset();
    if (!m_spare)
        return;
    // Slots are released in order before the vector is kept for reuse. At most 64 vectors of up to
    // 256 slots are kept, and a failed push is swallowed.
    for (auto& slot : m_slots)
        slot.reset(); // in order, as the vector's destructor would release them
    constexpr std::size_t kMostSpare = 64;
    if (m_spare->size() < kMostSpare && m_slots.capacity() <= 256) {
        try {
            m_spare->push_back(std::move(m_slots));
        } catch (const std::bad_alloc&) {
            // the storage is simply freed
        }
    }
}

Interpreter::Variable* Interpreter::Locals::Find(const std::string& name) {
    // A name with a slot in this procedure answers from that slot, null while it hasn't been made;
    // only other names go to the map.
    if (m_slotOf) {
        const auto slot = m_slotOf->find(name);
        if (slot != m_slotOf->end())
            return At(slot->second);
    }
    if (!m_byName)
        return nullptr;
    const auto it = m_byName->find(name);
    return it == m_byName->end() ? nullptr : &it->second;
}

Interpreter::Variable& Interpreter::Locals::Make(const std::string& name) {
    if (m_slotOf) {
        const auto slot = m_slotOf->find(name);
        if (slot != m_slotOf->end())
            return MakeAt(slot->second);
    }
    // The by-name map exists only once a name without a slot is made.
    if (!m_byName)
        m_byName = std::make_unique<Variables>();
    return (*m_byName)[name];
}

Interpreter::Variable* Interpreter::Find(const std::string& name, Frame& frame) {
    // Lookup order is the procedure's locals, then Me's fields, then globals; at top level the
    // locals are skipped.
    if (frame.procedure) {
        if (Variable* v = frame.locals.Find(name))
            return v;
    }
    return FindOutside(HashedName(name), frame);
}

Interpreter::Variable* Interpreter::FindUnslotted(const NameExpr& e, Frame& frame) {
    // When the name's slot belongs to this frame's procedure, a by-name search of the locals is
    // skipped and only fields and globals are searched. Names compiled for another scope, as in
    // Execute text, are looked up by name.
    if (e.slot < 0 || e.scope != frame.procedure) {
        if (frame.procedure) {
            if (Variable* v = frame.locals.Find(e.name.lower))
                return v;
        }
    }
    return FindOutside(e.key, frame);
}

Interpreter::Variable* Interpreter::FindOutside(const HashedName& name, Frame& frame) {
    if (frame.me) {
        auto& fields = frame.me->Fields();
        const auto it = fields.find(name);
        if (it != fields.end())
            return &it->second;
    }
    const auto it = m_globals.find(name);
    return it == m_globals.end() ? nullptr : &it->second;
}

Interpreter::Variable& Interpreter::FindForWrite(const NameExpr& e, Frame& frame) {
    if (Variable* v = Find(e, frame))
        return *v;
    const Builtin* builtin = e.builtin;
    // A built-in constant, a procedure or a class name can't be assigned (501).
    if ((builtin && builtin->constant) || FindProcedure(e.key) || m_classes.count(e.name.lower))
        Raise(err::IllegalAssignment, e.name.shown);
    // Under Option Explicit, an undeclared name raises 500 instead of coming into being.
    if (frame.explicitNames)
        Raise(err::VariableUndefined, e.name.shown);
    // An undeclared name becomes a global at top level and a local inside a procedure, in its slot
    // when the tree was compiled for this procedure.
    if (!frame.procedure)
        return Global(e.name.lower);
    return e.slot >= 0 && e.scope == frame.procedure ? frame.locals.MakeAt(e.slot)
                                                     : frame.locals.Make(e.name.lower);
}

Interpreter::Variable Interpreter::MakeDeclared(const VariableDecl& declaration) {
    Variable fresh;
    // Dim a(3) makes a fixed array that ReDim refuses; Dim a() makes a dynamic one; a plain Dim
    // leaves the variable Empty.
    if (declaration.isArray) {
        auto array = MakeArray(declaration.bounds);
        array->SetFixed(!declaration.bounds.empty());
        fresh.value = Value(std::move(array));
    }
    return fresh;
}

Interpreter::Variable Interpreter::MakeConstant(const ConstDecl& declaration) {
    Variable constant;
    constant.value = declaration.value;
    constant.isConst = true;
    return constant;
}

void Interpreter::DeclareGlobals(const std::vector<const Stmt*>& declarations) {
    for (const Stmt* stmt : declarations) {
        if (stmt->kind == StmtKind::Const) {
            for (const ConstDecl& c : stmt->As<ConstStmt>().constants)
                Global(c.name.lower) = MakeConstant(c);
            continue;
        }
        for (const VariableDecl& d : stmt->As<DimStmt>().variables) {
            Variable fresh = MakeDeclared(d);
            // A global declared again by later code keeps its value; a constant takes the new one.
            const auto [it, added] = m_globals.try_emplace(d.name.lower);
            if (added)
                m_namesVersion = NextNamesVersion();
            if (added || it->second.isConst)
                it->second = std::move(fresh);
        }
    }
}

// Declared locals start afresh at every call (a Dim of a parameter's name too).
void Interpreter::DeclareLocals(const std::vector<const Stmt*>& declarations, Locals& into) {
    // Unlike globals, locals are always replaced, so a procedure's Dim resets the variable on
    // every call.
    for (const Stmt* stmt : declarations) {
        if (stmt->kind == StmtKind::Const) {
            for (const ConstDecl& c : stmt->As<ConstStmt>().constants)
                (c.slot >= 0 ? into.MakeAt(c.slot) : into.Make(c.name.lower)) = MakeConstant(c);
            continue;
        }
        for (const VariableDecl& d : stmt->As<DimStmt>().variables) {
            Variable fresh = MakeDeclared(d);
            (d.slot >= 0 ? into.MakeAt(d.slot) : into.Make(d.name.lower)) = std::move(fresh);
        }
    }
}

void Interpreter::Store(Variable& v, Value value, const Name& name) {
    if (v.isConst)
        Raise(err::IllegalAssignment, name.shown);
    Value& target = v.Get();
    // Kinds below String hold nothing whose release could run script code, so the value is stored
    // directly.
    if (target.Type() < Value::Kind::String) { // nothing of the old value to release
        target = TakeForStore(std::move(value));
        return;
    }
    // A fixed array can't be assigned over (error 10).
    if (target.IsArray() && target.Arr()->Fixed())
        Raise(10);
    Value old = std::move(target); // released after the store: a Class_Terminate sees it done
    target = TakeForStore(std::move(value));
}

void Interpreter::SetErr(const vb::Error& error) {
    m_err->number = error.Number();
    m_err->description = error.Description();
    // Errors that name no source, including Err.Raise without one, get VBScript's runtime source.
    m_err->source = error.Source().empty() ? "Microsoft VBScript runtime error" : error.Source();
    m_err->help = HelpOf(error);
}

// ---- Statements ----

Interpreter::Flow Interpreter::ExecBlock(const Block& block, Frame& frame) {
    for (const auto& stmt : block) {
        // The flag is read before each statement, since an On Error statement in this block
        // changes it midway; without it there is no try at all.
        if (!frame.resumeNext) {
            const Flow flow = Exec(*stmt, frame);
            if (flow != Flow::Normal)
                return flow;
            continue;
        }
        try {
            const Flow flow = Exec(*stmt, frame);
            if (flow != Flow::Normal)
                return flow;
        } catch (const vb::Error& e) {
            // RuntimeError derives from vb::Error, so errors from nested calls are caught here
            // too.
            SetErr(e); // On Error Resume Next: go on with the next statement
        }
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::Exec(const Stmt& stmt, Frame& frame) {
    // The position and the step count are updated before the statement runs; errors raised without
    // a position get this statement's.
    m_position = stmt.pos;
    Tick();
    CheckStack();
    try {
        return ExecStatement(stmt, frame);
    } catch (const RuntimeError&) {
        throw;
    } catch (const vb::Error& e) {
        throw RuntimeError(e, stmt.pos.line, stmt.pos.column);
    }
}

Interpreter::Flow Interpreter::ExecStatement(const Stmt& stmt, Frame& frame) {
    switch (stmt.kind) {
    case StmtKind::Assign:
        ExecAssign(stmt.As<AssignStmt>(), frame);
        return Flow::Normal;
    case StmtKind::Call:
        ExecCall(*stmt.As<CallStmt>().call, frame);
        return Flow::Normal;
    case StmtKind::Dim:
    case StmtKind::Const:
    case StmtKind::Nothing:
        return Flow::Normal; // declarations are made when the scope is entered
    case StmtKind::ReDim:
        ExecReDim(stmt.As<ReDimStmt>(), frame);
        return Flow::Normal;
    case StmtKind::Erase:
        ExecErase(stmt.As<EraseStmt>(), frame);
        return Flow::Normal;
    case StmtKind::If:
        return ExecIf(stmt.As<IfStmt>(), frame);
    case StmtKind::Select:
        return ExecSelect(stmt.As<SelectStmt>(), frame);
    case StmtKind::For:
        return ExecFor(stmt.As<ForStmt>(), frame);
    case StmtKind::ForEach:
        return ExecForEach(stmt.As<ForEachStmt>(), frame);
    case StmtKind::Do:
        return ExecDo(stmt.As<DoStmt>(), frame);
    case StmtKind::While:
        return ExecWhile(stmt.As<WhileStmt>(), frame);
    case StmtKind::With:
        return ExecWith(stmt.As<WithStmt>(), frame);
    case StmtKind::Exit:
        switch (stmt.As<ExitStmt>().what) {
        case ExitKind::Do:
            return Flow::ExitDo;
        case ExitKind::For:
            return Flow::ExitFor;
        default:
            *m_err = {};
            return Flow::ExitProcedure;
        }
    case StmtKind::OnError:
        // Both On Error Resume Next and On Error GoTo 0 clear Err.
        frame.resumeNext = stmt.As<OnErrorStmt>().resumeNext;
        *m_err = {};
        return Flow::Normal;
    }
    return Flow::Normal;
}

// "s = s & tail" on a text that only s holds appends in place, so that building a text piece by
// piece takes time in proportion to its length.
bool Interpreter::AppendInPlace(const AssignStmt& stmt, Frame& frame) {
    // The parser sets appends only for "name = name & expr", so the casts below hold.
    if (!stmt.appends)
        return false;
    const auto& concat = stmt.value->As<BinaryExpr>();
    const auto& target = stmt.target->As<NameExpr>();
    Variable* v = Find(target, frame);
    if (!v || v->isConst || !v->Get().IsString())
        return false;
    // A copy of the text is held while the right operand runs, as VBScript evaluates the left
    // operand first and a procedure call on the right may change the variable.
    Value before = v->Get(); // the left operand, as VBScript evaluates it first
    const Value tail = Plain(Eval(*concat.right, frame));
    if (tail.IsArray())
        return false;
    v = Find(target, frame); // the right operand may have declared or changed anything
    // The append goes ahead only if the variable still holds the same text; otherwise the general
    // path evaluates the whole assignment, and the right operand would run again.
    if (!v || v->isConst || !v->Get().SharesText(before))
        return false;
    // Dropping the copy leaves the variable as the text's only holder, which an in-place append
    // needs.
    before = Value();
    // s & Null is s, so nothing changes.
    if (tail.IsNull())
        return true;
    Value& text = v->Get();
    const bool done =
        tail.IsString() ? text.AppendInPlace(tail.Str(), m_meter) : text.AppendInPlace(ToText(tail), m_meter);
    // When the text can't grow in place, as when another value shares it, an ordinary
    // concatenation replaces it.
    if (!done)
        text = Binary(BinaryOp::Concat, text, tail, m_meter);
    return true;
}

// The most frequent form, "name = value" to a variable there is, is done here; AssignTo does the others.
void Interpreter::ExecAssign(const AssignStmt& stmt, Frame& frame) {
    if (stmt.appends && AppendInPlace(stmt, frame))
        return;
    Value value = Eval(*stmt.value, frame);
    // A Set, an object value, a member or indexed target, or a name that doesn't exist yet goes to
    // AssignTo.
    if (!stmt.isSet && !value.IsObject() && stmt.target->kind == ExprKind::Name) {
        const auto& target = stmt.target->As<NameExpr>();
        if (!target.hasArgs)
            if (Variable* v = Find(target, frame)) {
                if (Value& old = v->Get(); !v->isConst && old.Type() < Value::Kind::String)
                    old = TakeForStore(std::move(value)); // Store's case of a scalar, inline
                else
                    Store(*v, std::move(value), target.name);
                return;
            }
    }
    AssignTo(stmt, std::move(value), frame);
}

void Interpreter::AssignTo(const AssignStmt& stmt, Value value, Frame& frame) {
    // Set needs an object (424); a Let of an object stores its default value.
    if (stmt.isSet && !value.IsObject())
        Raise(err::ObjectRequired);
    if (!stmt.isSet && value.IsObject())
        value = Plain(value);
    if (stmt.target->kind == ExprKind::Member) {
        const auto& target = stmt.target->As<MemberExpr>();
        const Value object = MemberObject(target, frame);
        if (!object.IsObject() || !object.Obj())
            Raise(err::ObjectRequired);
        // The object is evaluated before the arguments, and both after the assigned value.
        std::vector<Value> args = EvalArgs(target.args, frame);
        if (auto* instance = dynamic_cast<ClassInstance*>(object.Obj().get())) {
            // Inside the class itself, Private fields and properties are reachable too.
            if (!AssignMember(*instance, target.name.lower, args, value, stmt.isSet, instance == frame.me))
                Raise(err::NoSuchMember, target.name.shown);
            return;
        }
        object.Obj()->Assign(target.name.lower, args, value, stmt.isSet);
        return;
    }
    const auto& target = stmt.target->As<NameExpr>();
    Variable* v = Find(target, frame);
    // Inside a class, a bare name that is no variable may be a Property Let or Set of Me.
    if (!v && frame.me) { // a property of the class, assigned by its bare name inside it
        std::vector<Value> args = EvalArgs(target.args, frame);
        if (AssignMember(*frame.me, target.name.lower, args, value, stmt.isSet, true))
            return;
    }
    if (!target.hasArgs) {
        Store(v ? *v : FindForWrite(target, frame), std::move(value), target.name);
        return;
    }
    if (!v && frame.explicitNames)
        Raise(err::VariableUndefined, target.name.shown);
    // For a variable holding an object, x(i) = v assigns through the object's default member.
    if (v && v->Get().IsObject() && v->Get().Obj()) { // obj(i) = x: the default member
        const ObjectPtr object = v->Get().Obj();
        std::vector<Value> args = EvalArgs(target.args, frame);
        object->Assign("", args, value, stmt.isSet);
        return;
    }
    // Any other indexed target that isn't an array raises Type mismatch.
    if (!v || !v->Get().IsArray())
        Raise(vb::err::TypeMismatch, target.name.shown);
    if (v->isConst)
        Raise(err::IllegalAssignment, target.name.shown);
    // The array is held while the indices are evaluated, since they may assign another value to
    // the variable. The old element is moved out first and released after the new one is in place.
    const ArrayPtr array = v->Get().Arr(); // kept alive while the indices are evaluated
    const std::vector<long> indices = EvalIndices(target.args, frame);
    Value& element = array->At(indices);
    Value old = std::move(element);
    element = TakeForStore(std::move(value));
}

void Interpreter::ExecCall(const Expr& call, Frame& frame) {
    if (call.kind != ExprKind::Name) {
        Eval(call, frame);
        return;
    }
    const auto& e = call.As<NameExpr>();
    // A cached resolution is used only outside classes, where a method of Me can't take the name.
    if (!frame.me && e.resolvedIn == m_namesVersion) {
        CallProcedure(*e.resolved, &e.args, nullptr, frame, nullptr);
        return;
    }
    // Inside a class, its own methods win over global procedures unless a variable of that name
    // exists.
    if (frame.me && frame.me->Info().callables.count(e.name.lower) && !Find(e, frame)) {
        InvokeMember(*frame.me, e.name.lower, &e.args, nullptr, frame, true);
        return;
    }
    // After procedures come built-ins, then the host's member objects, then a variable holding an
    // object, whose default member is called.
    if (const ProcedurePtr procedure = FindProcedure(e.key)) {
        if (!frame.me) // a call statement reaches the procedure whatever variables there are
            Resolve(e, *procedure);
        CallProcedure(*procedure, &e.args, nullptr, frame, nullptr);
        return;
    }
    if (e.builtin) {
        CallBuiltin(e, frame);
        return;
    }
    for (const ObjectPtr& object : m_memberObjects) {
        if (object->HasMember(e.name.lower)) {
            std::vector<Value> args = EvalArgs(e.args, frame);
            object->Invoke(e.name.lower, args);
            return;
        }
    }
    if (Variable* v = Find(e, frame); v && v->Get().IsObject() && v->Get().Obj()) {
        std::vector<Value> args = EvalArgs(e.args, frame); // obj arg: the default member
        v->Get().Obj()->Invoke("", args);
        return;
    }
    Raise(vb::err::TypeMismatch, e.name.shown);
}

void Interpreter::ExecReDim(const ReDimStmt& stmt, Frame& frame) {
    for (const ReDimItem& item : stmt.items) {
        Variable* v = Find(item.name.lower, frame);
        // ReDim declares the name, at top level as a global and in a procedure as a local.
        if (!v) // ReDim declares the name, Option Explicit or not
            v = frame.procedure ? &frame.locals.Make(item.name.lower) : &Global(item.name.lower);
        if (v->isConst)
            Raise(err::IllegalAssignment, item.name.shown);
        Value& target = v->Get();
        // Arrays declared with bounds are fixed and raise 10.
        if (target.IsArray() && target.Arr()->Fixed())
            Raise(10);
        std::vector<long> upper = EvalIndices(item.bounds, frame);
        // The new array is made in full before it replaces the old one: a ReDim that fails (9 for
        // a Preserve that changes the shape, 7 for memory) leaves the variable exactly as it was.
        Value resized = stmt.preserve && target.IsArray() && target.Arr()->Dimensions() > 0
                            ? Value(target.Arr()->Resized(std::move(upper)))
                            : Value(MakeArray(std::move(upper)));
        target = std::move(resized);
    }
}

void Interpreter::ExecErase(const EraseStmt& stmt, Frame& frame) {
    Variable* v = Find(stmt.name.lower, frame);
    if (!v || !v->Get().IsArray())
        Raise(vb::err::TypeMismatch, stmt.name.shown);
    Value& target = v->Get();
    const ArrayPtr old = target.Arr();
    // Erase empties a dynamic array to no dimensions.
    if (!old->Fixed()) {
        target = Value(MakeArray({}));
        return;
    }
    // A fixed array keeps its bounds and gets fresh Empty elements.
    std::vector<long> upper;
    for (std::size_t i = 0; i < old->Dimensions(); ++i)
        upper.push_back(old->UBound(i));
    auto fresh = MakeArray(std::move(upper));
    fresh->SetFixed(true);
    target = Value(std::move(fresh));
}

// The expression's value; under On Error Resume Next an error in it is recorded and nullopt answers.
std::optional<Value> Interpreter::EvalOrRecord(const Expr& expr, Frame& frame) {
    try {
        return Eval(expr, frame);
    } catch (const vb::Error& e) {
        // Without Resume Next the error propagates unchanged.
        if (!frame.resumeNext)
            throw;
        SetErr(e);
        return std::nullopt;
    }
}

// A condition's truth; under On Error Resume Next an error in it is recorded and onError answers.
bool Interpreter::Test(const Expr& condition, Frame& frame, bool onError) {
    if (!frame.resumeNext)
        return Truth(Eval(condition, frame));
    try {
        return Truth(Eval(condition, frame));
    } catch (const vb::Error& e) {
        SetErr(e);
        return onError;
    }
}

Interpreter::Flow Interpreter::ExecIf(const IfStmt& stmt, Frame& frame) {
    for (const IfBranch& branch : stmt.branches)
        if (Test(*branch.condition, frame, true))
            return ExecBlock(branch.body, frame);
    return ExecBlock(stmt.elseBody, frame);
}

Interpreter::Flow Interpreter::ExecSelect(const SelectStmt& stmt, Frame& frame) {
    const auto evaluated = EvalOrRecord(*stmt.subject, frame);
    // An error in the subject skips every Case, including Case Else.
    if (!evaluated) // the next statement is the one after End Select: no Case runs
        return Flow::Normal;
    const Value& subject = *evaluated;
    for (const CaseBranch& branch : stmt.cases) {
        for (const auto& candidate : branch.values) {
            bool match = false;
            try {
                match = Truth(Binary(BinaryOp::Equal, subject, Eval(*candidate, frame), m_meter));
            } catch (const vb::Error& e) {
                if (!frame.resumeNext)
                    throw;
                SetErr(e);
                // An error in a candidate counts as a match, so that branch's body runs next.
                match = true;
            }
            if (match)
                return ExecBlock(branch.body, frame);
        }
    }
    return ExecBlock(stmt.elseBody, frame);
}

// Runs a loop's body once; leave tells the loop to end (Exit of this loop or of more).
Interpreter::Flow Interpreter::LoopBody(const Block& body, Frame& frame, Flow exit, bool& leave) {
    const Flow flow = ExecBlock(body, frame);
    // Any flow other than Normal ends the loop. Only this loop's own Exit is absorbed; an Exit Do
    // inside a For returns ExitDo and leaves the enclosing Do too.
    leave = flow != Flow::Normal;
    return flow == exit ? Flow::Normal : flow;
}

Interpreter::Flow Interpreter::ExecFor(const ForStmt& stmt, Frame& frame) {
    Variable* counter = nullptr;
    Value start, limit, step;
    // The counter is found and the bounds are evaluated once, before the loop; later changes to
    // the limit or step expressions have no effect.
    try {
        counter = &FindForWrite(*stmt.counter, frame);
        if (counter->isConst)
            Raise(err::IllegalAssignment, stmt.counter->name.shown);
        start = LoopNumber(Eval(*stmt.start, frame));
        limit = LoopNumber(Eval(*stmt.limit, frame));
        step = stmt.step ? LoopNumber(Eval(*stmt.step, frame)) : Value(std::int16_t{1});
    } catch (const vb::Error& e) {
        if (!frame.resumeNext)
            throw;
        // An error here runs the body once, since the statement after the failing one is the
        // body's first.
        SetErr(e); // the body runs once, as the next statement is its first
        bool leave = false;
        return LoopBody(stmt.body, frame, Flow::ExitFor, leave);
    }
    const double end = ToDouble(limit);
    // The direction is fixed by the step's sign: a step of 0 counts as upward.
    const bool up = ToDouble(step) >= 0;
    counter->Get() = start;
    for (;;) {
        Tick();
        // The counter is read again each time, so the body can change it. Integer and Long
        // counters are compared exactly; for i = 5 To 1 Step -2 the body sees 5, 3 and 1, and -1 <
        // 1 ends the loop.
        const Value& now = counter->Get(); // the body may have changed it, even its type
        const double at =
            now.Type() == Kind::Integer || now.Type() == Kind::Long ? detail::NumberOf(now) : ToDouble(now);
        if (up ? at > end : at < end)
            return Flow::Normal;
        bool leave = false;
        const Flow flow = LoopBody(stmt.body, frame, Flow::ExitFor, leave);
        if (leave)
            return flow;
        Value next;
        // FastBinary handles the common numeric case; Binary covers everything else.
        if (!FastBinary(BinaryOp::Add, counter->Get(), step, next))
            next = Binary(BinaryOp::Add, counter->Get(), step, m_meter);
        counter->Get() = std::move(next);
    }
}

Interpreter::Flow Interpreter::ExecForEach(const ForEachStmt& stmt, Frame& frame) {
    std::vector<Value> elements;
    ArrayPtr array;
    Variable* element = nullptr;
    try {
        // An array is held by pointer, and an object's elements are copied out once, so the count
        // is fixed when the loop starts.
        const Value collection = Eval(*stmt.collection, frame);
        if (collection.IsArray())
            array = collection.Arr();
        else if (collection.IsObject() && collection.Obj())
            elements = collection.Obj()->Elements();
        else
            Raise(err::NotACollection);
        element = &FindForWrite(*stmt.element, frame);
        if (element->isConst)
            Raise(err::IllegalAssignment, stmt.element->name.shown);
    } catch (const vb::Error& e) {
        if (!frame.resumeNext)
            throw;
        SetErr(e);
        bool leave = false;
        return LoopBody(stmt.body, frame, Flow::ExitFor, leave);
    }
    const std::size_t count = array ? array->Count() : elements.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tick();
        // Each element is copied into the variable before the old value is released.
        Value next = CopyForStore(array ? array->Item(i) : elements[i]);
        Value old = std::move(element->Get());
        element->Get() = std::move(next);
        bool leave = false;
        const Flow flow = LoopBody(stmt.body, frame, Flow::ExitFor, leave);
        if (leave)
            return flow;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecDo(const DoStmt& stmt, Frame& frame) {
    // At Do an error in the condition enters the body; at Loop it leaves the loop.
    auto goOn = [&](bool onError) {
        if (!frame.resumeNext)
            return Truth(Eval(*stmt.condition, frame)) != stmt.until;
        try {
            return Truth(Eval(*stmt.condition, frame)) != stmt.until;
        } catch (const vb::Error& e) {
            SetErr(e);
            return onError;
        }
    };
    for (;;) {
        Tick();
        // A Do with no condition loops until an Exit Do or an error.
        if (stmt.condition && stmt.testAtTop && !goOn(true))
            return Flow::Normal;
        bool leave = false;
        const Flow flow = LoopBody(stmt.body, frame, Flow::ExitDo, leave);
        if (leave)
            return flow;
        if (stmt.condition && !stmt.testAtTop && !goOn(false))
            return Flow::Normal;
    }
}

Interpreter::Flow Interpreter::ExecWhile(const WhileStmt& stmt, Frame& frame) {
    for (;;) {
        Tick();
        if (!Test(*stmt.condition, frame, true))
            return Flow::Normal;
        // While has no Exit of its own, so any flow other than Normal ends it and passes outward.
        const Flow flow = ExecBlock(stmt.body, frame);
        if (flow != Flow::Normal)
            return flow;
    }
}

Interpreter::Flow Interpreter::ExecWith(const WithStmt& stmt, Frame& frame) {
    // After an error the next statement is the body's first; its members of the object fail in turn.
    Value object = EvalOrRecord(*stmt.object, frame).value_or(Value());
    if (!frame.with)
        frame.with = std::make_unique<std::vector<Value>>();
    frame.with->push_back(std::move(object));
    // The guard pops the With object when the body ends normally or throws.
    struct Pop {
        std::vector<Value>& with;
        ~Pop() { with.pop_back(); }
    } pop{*frame.with};
    return ExecBlock(stmt.body, frame);
}

// ---- Expressions ----

// The frequent kinds first, in a small function; the others in EvalOther.
Value Interpreter::Eval(const Expr& e, Frame& frame) {
    // The stack check comes first, so deep nesting inside one statement is caught too.
    CheckStack();
    switch (e.kind) {
    case ExprKind::Literal:
        return e.As<LiteralExpr>().value;
    case ExprKind::Name: {
        const auto& name = e.As<NameExpr>();
        // A name without arguments is read as a variable when one exists.
        if (!name.hasArgs) {
            if (Variable* v = Find(name, frame))
                return v->Get();
        } else if (name.resolvedIn == m_namesVersion && Unshadowed(name, frame)) {
            return CallProcedure(*name.resolved, &name.args, nullptr, frame, nullptr);
        }
        return EvalName(name, frame);
    }
    case ExprKind::Binary:
        return EvalBinary(e.As<BinaryExpr>(), frame);
    default:
        return EvalOther(e, frame);
    }
}

Value Interpreter::EvalBinary(const BinaryExpr& e, Frame& frame) {
    // Both operands are evaluated, left first, before the operator, so And and Or don't
    // short-circuit.
    const Value left = Eval(*e.left, frame);
    const Value right = Eval(*e.right, frame);
    if (Value result; FastBinary(e.op, left, right, result))
        return result;
    return Binary(e.op, left, right, m_meter);
}

Value Interpreter::EvalOther(const Expr& e, Frame& frame) {
    switch (e.kind) {
    case ExprKind::Member:
        return EvalMember(e.As<MemberExpr>(), frame);
    case ExprKind::Index: {
        const auto& index = e.As<IndexExpr>();
        return IndexValue(Eval(*index.target, frame), index.args, frame);
    }
    case ExprKind::Paren:
        return Eval(*e.As<ParenExpr>().inner, frame);
    case ExprKind::Negate:
        return Negate(Eval(*e.As<UnaryExpr>().operand, frame));
    case ExprKind::Not:
        return Not(Eval(*e.As<UnaryExpr>().operand, frame));
    case ExprKind::New:
        return NewObject(e.As<NewExpr>());
    case ExprKind::Me:
        // Inside Class_Terminate the instance has no owner left and Me is Nothing; outside a
        // class, Me is the global object.
        return frame.me ? Value(ObjectPtr(frame.me->weak_from_this().lock())) : Value(m_globalObject);
    default:
        return Value();
    }
}

Value Interpreter::EvalName(const NameExpr& e, Frame& frame) {
    // The order is: a cached procedure, a variable (indexed when there are arguments), a method of
    // Me, a global procedure (cached when not shadowed), a built-in, then the host's member
    // objects.
    if (e.resolvedIn == m_namesVersion && Unshadowed(e, frame))
        return CallProcedure(*e.resolved, &e.args, nullptr, frame, nullptr);
    if (Variable* v = Find(e, frame)) {
        const Value& value = v->Get();
        if (!e.hasArgs)
            return value;
        // Inside a function, its name with arguments is a (recursive) call, not its result.
        const bool recursion = v->isResult && frame.procedure && frame.procedure->name.lower == e.name.lower;
        if (!recursion)
            return IndexValue(value, e.args, frame);
    }
    if (frame.me && frame.me->Info().callables.count(e.name.lower))
        return InvokeMember(*frame.me, e.name.lower, &e.args, nullptr, frame, true);
    if (const ProcedurePtr procedure = FindProcedure(e.key)) {
        if (Unshadowed(e, frame))
            Resolve(e, *procedure);
        return CallProcedure(*procedure, &e.args, nullptr, frame, nullptr);
    }
    if (e.builtin)
        return CallBuiltin(e, frame);
    for (const ObjectPtr& object : m_memberObjects) {
        if (object->HasMember(e.name.lower)) {
            std::vector<Value> args = EvalArgs(e.args, frame);
            return object->Invoke(e.name.lower, args);
        }
    }
    // An unknown name with arguments raises Type mismatch; without them it raises 500 under Option
    // Explicit and is otherwise Empty.
    if (e.hasArgs)
        Raise(vb::err::TypeMismatch, e.name.shown);
    if (frame.explicitNames)
        Raise(err::VariableUndefined, e.name.shown);
    return Value();
}

Value Interpreter::MemberObject(const MemberExpr& e, Frame& frame) {
    if (e.object)
        return Eval(*e.object, frame);
    // A leading dot refers to the innermost With object of this frame.
    if (!frame.with || frame.with->empty()) // ".name" outside a With
        Raise(err::UnqualifiedReference);
    return frame.with->back();
}

Value Interpreter::EvalMember(const MemberExpr& e, Frame& frame) {
    const Value object = MemberObject(e, frame);
    if (!object.IsObject() || !object.Obj())
        Raise(err::ObjectRequired, e.name.shown);
    // Script class instances take the expression list itself, so ByRef parameters can reach the
    // caller's variables; other objects get evaluated values.
    if (auto* instance = dynamic_cast<ClassInstance*>(object.Obj().get()))
        return InvokeMember(*instance, e.name.lower, &e.args, nullptr, frame, instance == frame.me);
    std::vector<Value> args = EvalArgs(e.args, frame);
    return object.Obj()->Invoke(e.name.lower, args);
}

Value Interpreter::IndexValue(const Value& base, const ExprList& args, Frame& frame) {
    // The object and the array are held here: evaluating the arguments may assign another value to the
    // variable that base refers to.
    if (base.IsObject() && base.Obj()) {     // obj(i): the default member
        const ObjectPtr object = base.Obj(); // NOLINT(performance-unnecessary-copy-initialization)
        std::vector<Value> values = EvalArgs(args, frame);
        return object->Invoke("", values);
    }
    if (!base.IsArray())
        Raise(vb::err::TypeMismatch);
    const ArrayPtr array = base.Arr(); // NOLINT(performance-unnecessary-copy-initialization)
    return array->At(EvalIndices(args, frame));
}

std::vector<Value> Interpreter::EvalArgs(const ExprList& args, Frame& frame) {
    std::vector<Value> values;
    values.reserve(args.size());
    for (const auto& a : args)
        values.push_back(Eval(*a, frame));
    return values;
}

std::vector<long> Interpreter::EvalIndices(const ExprList& args, Frame& frame) {
    std::vector<long> indices;
    indices.reserve(args.size());
    for (const auto& a : args)
        indices.push_back(ToLong(Eval(*a, frame)));
    return indices;
}

Value Interpreter::CallBuiltin(const NameExpr& e, Frame& frame) {
    const Builtin* builtin = e.builtin;
    // The list comes from the spare pool and returns to it when this call ends.
    SpareArguments spare(m_spareArgs); // built-ins are called often: their lists are reused
    std::vector<Value>& args = spare.values;
    for (const auto& a : e.args)
        args.push_back(Eval(*a, frame));
    // The count must lie within the built-in's range (450), and each required argument must be
    // present (449).
    if (static_cast<int>(args.size()) < builtin->minArgs || static_cast<int>(args.size()) > builtin->maxArgs)
        Raise(err::WrongArguments, e.name.shown);
    for (int i = 0; i < builtin->minArgs; ++i)
        if (args[static_cast<std::size_t>(i)].IsOmitted())
            Raise(err::ArgumentNotOptional, e.name.shown);
    Frame* const saved = m_frame;
    // For the built-in's duration m_frame points at the calling frame, so Eval and Execute see its
    // variables. The guard restores the outer value on return or throw.
    m_frame = &frame;
    struct Restore {
        Frame*& slot;
        Frame* value;
        ~Restore() { slot = value; }
    } restore{m_frame, saved};
    return builtin->function(*this, args);
}

void Interpreter::BindArgument(Variable& slot, const Parameter& p, const Expr& arg, Frame& caller) {
    // Only a ByRef parameter given a bare name or an array element can alias; everything else is
    // passed by value.
    if (!p.byVal && arg.kind == ExprKind::Name) {
        const auto& name = arg.As<NameExpr>();
        Variable* v = Find(name, caller);
        if (!name.hasArgs && name.args.empty()) {
            if (!v && !FindProcedure(name.key) && !name.builtin && !caller.explicitNames &&
                !(caller.me && caller.me->Info().callables.count(name.name.lower)))
                v = &FindForWrite(name, caller); // an undeclared name passed ByRef comes into being
            // A constant is passed by value, so the callee can't change it.
            if (v && !v->isConst) {
                slot.alias = &v->Get(); // ByRef: the callee works on the caller's variable
                return;
            }
        } else if (v && v->Get().IsArray() && name.hasArgs) {
            const ArrayPtr array = v->Get().Arr(); // ByRef on an element of an array
            const std::vector<long> indices = EvalIndices(name.args, caller);
            // The alias points into the array, and keep holds the array, so the element stays
            // valid even if the caller's variable is reassigned meanwhile.
            slot.alias = &array->At(indices);
            slot.keep = Value(array);
            return;
        }
    }
    slot.value = TakeForStore(Eval(arg, caller));
}

Value Interpreter::CallProcedure(const Procedure& procedure, const ExprList* argExprs,
                                 std::vector<Value>* argValues, Frame& caller, ClassInstance* me) {
    const std::size_t count = argExprs ? argExprs->size() : argValues->size();
    // The argument count must match the parameter count exactly (450), as procedures have no
    // optional parameters.
    if (count != procedure.parameters.size())
        Raise(err::WrongArguments, procedure.name.shown);
    CheckStack();
    Tick();
    // The running count keeps a procedure replaced during its own call alive until the call ends.
    struct Running {
        const Procedure& procedure;
        explicit Running(const Procedure& p) : procedure(p) { ++procedure.running; }
        ~Running() { --procedure.running; }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(procedure);
    Frame callee;
    callee.procedure = &procedure;
    callee.me = me;
    callee.explicitNames = procedure.explicitNames;
    // Locals get their slots from the procedure's layout, reusing spare storage.
    callee.locals.Open(procedure, m_spareSlots);
    for (std::size_t i = 0; i < count; ++i) {
        const Parameter& p = procedure.parameters[i];
        Variable& slot = callee.locals.MakeAt(procedure.parameterSlots[i]);
        // Each argument is evaluated in the caller's frame, left to right, before the body runs;
        // host values are copied.
        if (argExprs && BindToLocal(slot, p, *(*argExprs)[i], caller))
            continue;
        if (argExprs)
            BindArgument(slot, p, *(*argExprs)[i], caller);
        else
            slot.value = CopyForStore((*argValues)[i]);
    }
    // The result variable is made unless a parameter already took its slot, and is marked so that
    // EvalName can tell recursion from reading the result.
    if (procedure.HasResult() && !callee.locals.At(procedure.resultSlot))
        callee.locals.MakeAt(procedure.resultSlot).isResult = true;
    if (!procedure.declarations.empty())
        DeclareLocals(procedure.declarations, callee.locals);
    // ExecBlock's flow is ignored: Exit Function simply ends the body.
    ExecBlock(procedure.body, callee);
    if (!procedure.HasResult())
        return Value();
    Variable& result = callee.locals.MakeAt(procedure.resultSlot);
    // An aliased result slot is read through the alias; otherwise the value is moved out, as the
    // local goes with the call.
    return result.alias ? *result.alias : std::move(result.value); // the local goes with the call
}

// ---- Classes ----

void Interpreter::MakeFields(ClassInstance& object) {
    for (const auto& dim : object.Info().definition->fields) {
        for (const VariableDecl& d : dim->variables) {
            Variable& field = object.Fields()[d.name.lower];
            // Public or Private comes from the declaring statement.
            field.isPublic = dim->isPublic;
            if (d.isArray) {
                auto array = MakeArray(d.bounds);
                array->SetFixed(!d.bounds.empty());
                field.value = Value(std::move(array));
            }
        }
    }
}

Value Interpreter::NewObject(const NewExpr& e) {
    const auto it = m_classes.find(e.className.lower);
    if (it == m_classes.end()) {
        // Only when the script defines no class of that name does New RegExp make the host's
        // regular expression object.
        if (e.className.lower == "regexp") // the one class the language itself offers
            return Value(CreateObject("VBScript.RegExp"));
        Raise(err::ClassNotDefined, e.className.shown);
    }
    auto object = std::make_shared<ClassInstance>(*this, it->second);
    // The instance is remembered and its fields are made before Class_Initialize runs, with Me set
    // and a fresh top frame.
    Remember(object);
    MakeFields(*object);
    object->MarkInitialized();
    if (const ProcedurePtr init = it->second->initialize) {
        Frame top;
        std::vector<Value> none;
        CallProcedure(*init, nullptr, &none, top, object.get());
    }
    return Value(ObjectPtr(std::move(object)));
}

Value Interpreter::InvokeMember(ClassInstance& object, const std::string& member, const ExprList* argExprs,
                                std::vector<Value>* argValues, Frame& caller, bool inside) {
    // The strong reference keeps the instance alive while its member runs, even if that member
    // releases the last outside reference.
    const std::shared_ptr<ClassInstance> keep = object.weak_from_this().lock(); // none in Class_Terminate
    const ClassInfo& info = object.Info();
    const std::string& name = member.empty() ? info.defaultMember : member;
    if (name.empty())
        Raise(err::NoSuchMember);
    const bool hasArgs = argExprs ? !argExprs->empty() : argValues && !argValues->empty();
    if (const auto field = object.Fields().find(name);
        field != object.Fields().end() && (inside || field->second.isPublic)) {
        Value value = field->second.Get();
        if (!hasArgs)
            return value;
        if (argExprs)
            return IndexValue(value, *argExprs, caller);
        return ItemOf(value, *argValues);
    }
    const auto it = info.callables.find(name);
    // A missing or Private procedure reached from outside raises 438.
    if (it == info.callables.end() || !(inside || it->second->isPublic))
        Raise(err::NoSuchMember, member);
    std::vector<Value> none;
    return CallProcedure(*it->second, argExprs, argExprs ? nullptr : (argValues ? argValues : &none), caller,
                         &object);
}

// False when the object has no such property (or field) that this assignment can reach.
bool Interpreter::AssignMember(ClassInstance& object, const std::string& member, std::vector<Value>& args,
                               const Value& value, bool isSet, bool inside) {
    const std::shared_ptr<ClassInstance> keep = object.weak_from_this().lock(); // none in Class_Terminate
    const ClassInfo& info = object.Info();
    const std::string& name = member.empty() ? info.defaultMember : member;
    if (const auto field = object.Fields().find(name);
        field != object.Fields().end() && (inside || field->second.isPublic)) {
        StoreItem(field->second, args, value, isSet, Name{name, name});
        return true;
    }
    // Set uses Property Set and Let uses Property Let; the arguments are followed by the assigned
    // value as the last parameter.
    const auto& setters = isSet ? info.sets : info.lets;
    const auto it = setters.find(name);
    // False lets the caller decide: AssignTo then tries a variable, and the others raise 438.
    if (it == setters.end() || !(inside || it->second->isPublic))
        return false;
    std::vector<Value> params = args;
    params.push_back(value);
    Frame top;
    CallProcedure(*it->second, nullptr, &params, top, &object);
    return true;
}

Value Interpreter::ItemOf(const Value& value, std::vector<Value>& args) {
    if (args.empty())
        return value;
    // With arguments, an object's default member is called; an array is indexed; anything else
    // raises Type mismatch.
    if (value.IsObject() && value.Obj())
        return value.Obj()->Invoke("", args);
    if (!value.IsArray())
        Raise(vb::err::TypeMismatch);
    std::vector<long> indices;
    indices.reserve(args.size());
    for (const Value& a : args)
        indices.push_back(ToLong(a));
    return value.Arr()->At(indices);
}

void Interpreter::StoreItem(Variable& v, std::vector<Value>& args, const Value& value, bool isSet,
                            const Name& name) {
    if (args.empty()) {
        Store(v, value, name);
        return;
    }
    // An indexed store into an object goes to its default member.
    if (v.Get().IsObject() && v.Get().Obj()) {
        v.Get().Obj()->Assign("", args, value, isSet);
        return;
    }
    if (!v.Get().IsArray())
        Raise(vb::err::TypeMismatch);
    std::vector<long> indices;
    indices.reserve(args.size());
    for (const Value& a : args)
        indices.push_back(ToLong(a));
    const ArrayPtr array = v.Get().Arr();
    Value& element = array->At(indices);
    // The old element is released only after the new value is in place.
    Value old = std::move(element);
    element = CopyForStore(value);
}

Value Interpreter::InvokeGlobal(const std::string& member, std::vector<Value>& args) {
    if (member.empty()) // no default member
        Raise(err::NoSuchMember);
    // Globals come before procedures; arguments index the global's value.
    if (const auto it = m_globals.find(HashedName(member)); it != m_globals.end())
        return ItemOf(it->second.Get(), args);
    const ProcedurePtr procedure = FindProcedure(member);
    if (!procedure)
        Raise(err::NoSuchMember, member);
    Frame top;
    return CallProcedure(*procedure, nullptr, &args, top, nullptr);
}

void Interpreter::AssignGlobal(const std::string& member, std::vector<Value>& args, const Value& value,
                               bool isSet) {
    // Only existing globals can be assigned through Me at top level; an empty member name has no
    // default to reach.
    const auto it = member.empty() ? m_globals.end() : m_globals.find(HashedName(member));
    if (it == m_globals.end())
        Raise(err::NoSuchMember, member);
    StoreItem(it->second, args, value, isSet, Name{member, member});
}

void Interpreter::Terminate(ClassInstance& object) noexcept {
    // Outside a run, as while the engine resets, no script runs.
    if (m_runDepth == 0)
        return; // the engine is being reset: no script runs any more
    try {
        Frame top;
        // Err is saved and restored around the handler, so Class_Terminate's own error state
        // doesn't leak into the code that released the object.
        const ErrState saved = *m_err;
        std::vector<Value> none;
        CallProcedure(*object.Info().terminate, nullptr, &none, top, &object);
        *m_err = saved;
    } catch (...) {
        // VBScript ignores errors raised in Class_Terminate.
    }
}

} // namespace script
