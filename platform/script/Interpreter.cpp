#include "platform/script/Interpreter.h"

#include "platform/script/Builtins.h"
#include "platform/script/Operators.h"

#include <pthread.h>

#include <algorithm>

namespace script {

namespace {

using Kind = Value::Kind;

std::chrono::milliseconds SteadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::uintptr_t FrameAddress() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// Bytes of stack left below the calling frame on this thread; 0 when unknown.
std::size_t StackLeft() {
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

constexpr std::uint64_t kStepsPerClockRead = 256;

std::string Quoted(const std::string& text, const std::string& name) {
    return text + ": '" + name + "'";
}

// The Err object: Number (its default), Description, Source, HelpFile, HelpContext, Clear, Raise.
class ErrObjectImpl final : public Object {
public:
    explicit ErrObjectImpl(std::shared_ptr<Interpreter::ErrState> state) : m_state(std::move(state)) {}

    std::string TypeName() const override { return "ErrObject"; }

    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        if (member == "number")
            return Number();
        if (member == "description")
            return Value::Text(m_state->description);
        if (member == "source")
            return Value::Text(m_state->source);
        if (member == "helpfile")
            return Value::Text("");
        if (member == "helpcontext")
            return Value(std::int32_t{0});
        if (member == "clear") {
            *m_state = {};
            return Value();
        }
        if (member == "raise")
            Raise(args);
        throw vb::Error(vb::err::ObjectDoesntSupport, Quoted(ScriptErrorText(438), "Err." + member));
    }

    void Assign(const std::string& member, const Value& value) override {
        if (member == "number")
            m_state->number = ToLong(value);
        else if (member == "description")
            m_state->description = ToText(value);
        else if (member == "source")
            m_state->source = ToText(value);
        else
            throw vb::Error(vb::err::ObjectDoesntSupport, Quoted(ScriptErrorText(438), "Err." + member));
    }

    Value DefaultValue() override { return Number(); }

private:
    Value Number() const { return Value(static_cast<std::int32_t>(m_state->number)); }

    [[noreturn]] static void Raise(std::vector<Value>& args) {
        if (args.empty() || args.size() > 5)
            throw vb::Error(err::WrongArguments, Quoted(ScriptErrorText(450), "Err.Raise"));
        const long number = ToLong(args[0]);
        if (number == 0)
            throw vb::Error(vb::err::InvalidProcedureCall);
        std::string source = args.size() > 1 && !args[1].IsEmpty() ? ToText(args[1]) : std::string();
        std::string description =
            args.size() > 2 && !args[2].IsEmpty() ? ToText(args[2]) : ScriptErrorText(number);
        throw vb::Error(number, std::move(description), std::move(source));
    }

    std::shared_ptr<Interpreter::ErrState> m_state;
};

} // namespace

Interpreter::Interpreter(Settings settings)
    : m_settings(std::move(settings)), m_meter(std::make_shared<MemoryMeter>(m_settings.memoryLimit)),
      m_err(std::make_shared<ErrState>()), m_errObject(std::make_shared<ErrObjectImpl>(m_err)) {
    if (!m_settings.clock)
        m_settings.clock = SteadyNow;
}

Interpreter::~Interpreter() = default;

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
    in.m_stackBudgetNow =
        left == 0 ? in.m_settings.stackBudget : std::min(in.m_settings.stackBudget, left / 2);
}

Interpreter::Run::~Run() {
    --m_interpreter.m_runDepth;
}

// ---- Limits ----

void Interpreter::Tick() {
    if (++m_steps % kStepsPerClockRead == 0)
        CheckLimits();
}

void Interpreter::CheckLimits() {
    if (m_settings.timeoutMs < 0)
        return;
    if (m_settings.clock() - m_start > std::chrono::milliseconds(m_settings.timeoutMs))
        throw Abort(err::Timeout, ScriptErrorText(err::Timeout));
}

void Interpreter::CheckStack() {
    const std::uintptr_t here = FrameAddress();
    if (m_stackBase > here && m_stackBase - here > m_stackBudgetNow)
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

void Interpreter::Load(Program program) {
    for (const auto& p : program.procedures)
        m_procedures[p->name] = p; // a later definition replaces an earlier one
    Declare(program.declarations, nullptr);
    Frame top;
    top.explicitNames = program.explicitNames;
    ExecBlock(program.statements, top);
}

Value Interpreter::Evaluate(const Expr& expression) {
    Frame top;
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

Value Interpreter::Call(const std::string& name, std::vector<Value> args) {
    const ProcedurePtr procedure = FindProcedure(name);
    if (!procedure)
        throw vb::Error(err::UnknownName, ScriptErrorText(err::UnknownName));
    Frame top;
    try {
        return CallProcedure(procedure, nullptr, &args, top);
    } catch (const RuntimeError&) {
        throw;
    } catch (const vb::Error& e) {
        throw RuntimeError(e, procedure->pos.line, procedure->pos.column);
    }
}

// ---- Names ----

ProcedurePtr Interpreter::FindProcedure(const std::string& name) const {
    const auto it = m_procedures.find(name);
    return it == m_procedures.end() ? nullptr : it->second;
}

Interpreter::Variable* Interpreter::Find(const std::string& name, Frame& frame) {
    if (frame.procedure) {
        const auto it = frame.locals.find(name);
        if (it != frame.locals.end())
            return &it->second.Get();
    }
    const auto it = m_globals.find(name);
    return it == m_globals.end() ? nullptr : &it->second;
}

Interpreter::Variable& Interpreter::FindForWrite(const Expr& name, Frame& frame) {
    if (Variable* v = Find(name.name, frame))
        return *v;
    const Builtin* builtin = FindBuiltin(name.name);
    if ((builtin && builtin->constant) || FindProcedure(name.name))
        throw vb::Error(err::IllegalAssignment, Quoted(ScriptErrorText(err::IllegalAssignment), name.shown));
    if (frame.explicitNames)
        throw vb::Error(err::VariableUndefined, Quoted(ScriptErrorText(err::VariableUndefined), name.shown));
    return frame.procedure ? frame.locals[name.name].own : m_globals[name.name];
}

void Interpreter::Declare(const std::vector<const Stmt*>& declarations, Frame* frame) {
    for (const Stmt* stmt : declarations) {
        for (const Declaration& d : stmt->declarations) {
            Variable fresh;
            if (stmt->kind == StmtKind::Const) {
                const Expr& e = *d.bounds.at(0);
                fresh.value = e.kind == ExprKind::Literal ? e.literal : Negate(e.target->literal);
                fresh.isConst = true;
            } else if (d.isArray) {
                std::vector<long> upper;
                for (const auto& b : d.bounds)
                    upper.push_back(ToLong(b->literal));
                auto array = MakeArray(std::move(upper));
                array->SetFixed(!d.bounds.empty());
                fresh.value = Value(std::move(array));
            }
            if (frame) {
                frame->locals[d.name].own = std::move(fresh);
                continue;
            }
            // A global declared again by later code keeps its value; a constant takes the new one.
            const auto [it, added] = m_globals.try_emplace(d.name);
            if (added || fresh.isConst || it->second.isConst)
                it->second = std::move(fresh);
        }
    }
}

void Interpreter::SetErr(const vb::Error& error) {
    m_err->number = error.Number();
    m_err->description = error.Description();
    m_err->source = error.Source().empty() ? "Microsoft VBScript runtime error" : error.Source();
}

// ---- Statements ----

Interpreter::Flow Interpreter::ExecBlock(const Block& block, Frame& frame) {
    for (const auto& stmt : block) {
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
            SetErr(e); // On Error Resume Next: go on with the next statement
        }
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::Exec(const Stmt& stmt, Frame& frame) {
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
        ExecAssign(stmt, frame, false);
        return Flow::Normal;
    case StmtKind::SetAssign:
        ExecAssign(stmt, frame, true);
        return Flow::Normal;
    case StmtKind::Call:
        ExecCall(*stmt.target, frame);
        return Flow::Normal;
    case StmtKind::Dim:
    case StmtKind::Const:
        return Flow::Normal; // made when the scope was entered
    case StmtKind::ReDim:
        ExecReDim(stmt, frame);
        return Flow::Normal;
    case StmtKind::Erase:
        ExecErase(stmt, frame);
        return Flow::Normal;
    case StmtKind::If:
        return ExecIf(stmt, frame);
    case StmtKind::Select:
        return ExecSelect(stmt, frame);
    case StmtKind::For:
        return ExecFor(stmt, frame);
    case StmtKind::ForEach:
        return ExecForEach(stmt, frame);
    case StmtKind::Do:
        return ExecDo(stmt, frame);
    case StmtKind::While:
        return ExecWhile(stmt, frame);
    case StmtKind::Exit:
        if (stmt.exit == ExitKind::Do)
            return Flow::ExitDo;
        if (stmt.exit == ExitKind::For)
            return Flow::ExitFor;
        *m_err = {};
        return Flow::ExitProcedure;
    case StmtKind::OnError:
        frame.resumeNext = stmt.resumeNext;
        *m_err = {};
        return Flow::Normal;
    }
    return Flow::Normal;
}

void Interpreter::ExecAssign(const Stmt& stmt, Frame& frame, bool isSet) {
    const Expr& target = *stmt.target;
    Value value = Eval(*stmt.value, frame);
    if (isSet && !value.IsObject())
        throw vb::Error(err::ObjectRequired, ScriptErrorText(err::ObjectRequired));
    if (!isSet && value.IsObject())
        value = Plain(value);
    if (target.kind == ExprKind::Member) {
        const Value object = Eval(*target.target, frame);
        if (!object.IsObject() || !object.Obj())
            throw vb::Error(err::ObjectRequired, ScriptErrorText(err::ObjectRequired));
        object.Obj()->Assign(target.name, value);
        return;
    }
    if (target.kind != ExprKind::Name)
        throw vb::Error(vb::err::TypeMismatch);
    if (!target.hasArgs) {
        Variable& v = FindForWrite(target, frame);
        if (v.isConst)
            throw vb::Error(err::IllegalAssignment,
                            Quoted(ScriptErrorText(err::IllegalAssignment), target.shown));
        if (v.value.IsArray() && v.value.Arr()->Fixed())
            throw vb::Error(10, ScriptErrorText(10));
        v.value = CopyForStore(value);
        return;
    }
    Variable* v = Find(target.name, frame);
    if (!v && frame.explicitNames)
        throw vb::Error(err::VariableUndefined,
                        Quoted(ScriptErrorText(err::VariableUndefined), target.shown));
    if (!v || !v->value.IsArray())
        throw vb::Error(vb::err::TypeMismatch, Quoted(ScriptErrorText(13), target.shown));
    if (v->isConst)
        throw vb::Error(err::IllegalAssignment,
                        Quoted(ScriptErrorText(err::IllegalAssignment), target.shown));
    const ArrayPtr array = v->value.Arr(); // kept alive while the indices are evaluated
    const std::vector<long> indices = EvalIndices(target.args, frame);
    array->At(indices) = CopyForStore(value);
}

void Interpreter::ExecCall(const Expr& call, Frame& frame) {
    if (call.kind != ExprKind::Name) {
        Eval(call, frame);
        return;
    }
    if (const ProcedurePtr procedure = FindProcedure(call.name)) {
        CallProcedure(procedure, &call.args, nullptr, frame);
        return;
    }
    if (FindBuiltin(call.name)) {
        CallBuiltin(call, frame);
        return;
    }
    throw vb::Error(vb::err::TypeMismatch, Quoted(ScriptErrorText(13), call.shown));
}

void Interpreter::ExecReDim(const Stmt& stmt, Frame& frame) {
    for (const Declaration& d : stmt.declarations) {
        Variable* v = Find(d.name, frame);
        if (!v) // ReDim declares the name, Option Explicit or not
            v = frame.procedure ? &frame.locals[d.name].own : &m_globals[d.name];
        if (v->isConst)
            throw vb::Error(err::IllegalAssignment, Quoted(ScriptErrorText(err::IllegalAssignment), d.shown));
        if (v->value.IsArray() && v->value.Arr()->Fixed())
            throw vb::Error(10, ScriptErrorText(10));
        std::vector<long> upper = EvalIndices(d.bounds, frame);
        if (stmt.preserve && v->value.IsArray() && v->value.Arr()->Dimensions() > 0)
            v->value = Value(v->value.Arr()->Resized(std::move(upper)));
        else
            v->value = Value(MakeArray(std::move(upper)));
    }
}

void Interpreter::ExecErase(const Stmt& stmt, Frame& frame) {
    const Declaration& d = stmt.declarations.at(0);
    Variable* v = Find(d.name, frame);
    if (!v || !v->value.IsArray())
        throw vb::Error(vb::err::TypeMismatch, Quoted(ScriptErrorText(13), d.shown));
    const Array& old = *v->value.Arr();
    if (!old.Fixed()) {
        v->value = Value(MakeArray({}));
        return;
    }
    std::vector<long> upper;
    for (std::size_t i = 0; i < old.Dimensions(); ++i)
        upper.push_back(old.UBound(i));
    auto fresh = MakeArray(std::move(upper));
    fresh->SetFixed(true);
    v->value = Value(std::move(fresh));
}

Interpreter::Flow Interpreter::ExecIf(const Stmt& stmt, Frame& frame) {
    for (const Branch& branch : stmt.branches)
        if (Truth(Eval(*branch.condition, frame)))
            return ExecBlock(branch.body, frame);
    return stmt.hasElse ? ExecBlock(stmt.body, frame) : Flow::Normal;
}

Interpreter::Flow Interpreter::ExecSelect(const Stmt& stmt, Frame& frame) {
    const Value subject = Eval(*stmt.value, frame);
    for (const Branch& branch : stmt.branches)
        for (const auto& candidate : branch.values)
            if (Truth(Binary(BinaryOp::Equal, subject, Eval(*candidate, frame), m_meter)))
                return ExecBlock(branch.body, frame);
    return stmt.hasElse ? ExecBlock(stmt.body, frame) : Flow::Normal;
}

namespace {

// A For loop's bound or step: a number (numeric text becomes a Double).
Value LoopNumber(const Value& raw) {
    const Value v = Plain(raw);
    if (v.IsNumber())
        return v;
    if (v.IsEmpty())
        return Value(std::int16_t{0});
    return Value(ToDouble(v));
}

} // namespace

Interpreter::Flow Interpreter::ExecFor(const Stmt& stmt, Frame& frame) {
    Variable& counter = FindForWrite(*stmt.target, frame);
    if (counter.isConst)
        throw vb::Error(err::IllegalAssignment,
                        Quoted(ScriptErrorText(err::IllegalAssignment), stmt.target->shown));
    const Value start = LoopNumber(Eval(*stmt.value, frame));
    const Value limit = LoopNumber(Eval(*stmt.limit, frame));
    const Value step = stmt.step ? LoopNumber(Eval(*stmt.step, frame)) : Value(std::int16_t{1});
    const double end = ToDouble(limit);
    const bool up = ToDouble(step) >= 0;
    counter.value = start;
    for (;;) {
        Tick();
        const double at = ToDouble(counter.value);
        if (up ? at > end : at < end)
            return Flow::Normal;
        const Flow flow = ExecBlock(stmt.body, frame);
        if (flow == Flow::ExitFor)
            return Flow::Normal;
        if (flow != Flow::Normal)
            return flow;
        counter.value = Binary(BinaryOp::Add, counter.value, step, m_meter);
    }
}

Interpreter::Flow Interpreter::ExecForEach(const Stmt& stmt, Frame& frame) {
    const Value collection = Eval(*stmt.value, frame);
    if (!collection.IsArray())
        throw vb::Error(err::NotACollection, ScriptErrorText(err::NotACollection));
    const ArrayPtr array = collection.Arr();
    Variable& element = FindForWrite(*stmt.target, frame);
    if (element.isConst)
        throw vb::Error(err::IllegalAssignment,
                        Quoted(ScriptErrorText(err::IllegalAssignment), stmt.target->shown));
    for (std::size_t i = 0; i < array->Count(); ++i) {
        Tick();
        element.value = CopyForStore(array->Item(i));
        const Flow flow = ExecBlock(stmt.body, frame);
        if (flow == Flow::ExitFor)
            return Flow::Normal;
        if (flow != Flow::Normal)
            return flow;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecDo(const Stmt& stmt, Frame& frame) {
    auto goOn = [&] {
        const bool c = Truth(Eval(*stmt.value, frame));
        return stmt.until ? !c : c;
    };
    for (;;) {
        Tick();
        if (stmt.value && stmt.testAtTop && !goOn())
            return Flow::Normal;
        const Flow flow = ExecBlock(stmt.body, frame);
        if (flow == Flow::ExitDo)
            return Flow::Normal;
        if (flow != Flow::Normal)
            return flow;
        if (stmt.value && !stmt.testAtTop && !goOn())
            return Flow::Normal;
    }
}

Interpreter::Flow Interpreter::ExecWhile(const Stmt& stmt, Frame& frame) {
    for (;;) {
        Tick();
        if (!Truth(Eval(*stmt.value, frame)))
            return Flow::Normal;
        const Flow flow = ExecBlock(stmt.body, frame);
        if (flow != Flow::Normal)
            return flow;
    }
}

// ---- Expressions ----

Value Interpreter::Eval(const Expr& e, Frame& frame) {
    CheckStack();
    switch (e.kind) {
    case ExprKind::Literal:
        return e.literal;
    case ExprKind::Name:
        return EvalName(e, frame);
    case ExprKind::Member:
        return EvalMember(e, frame);
    case ExprKind::Index:
        return IndexValue(Eval(*e.target, frame), e.args, frame);
    case ExprKind::Paren:
        return Eval(*e.target, frame);
    case ExprKind::Unary: {
        const Value v = Eval(*e.target, frame);
        return e.negate ? Negate(v) : Not(v);
    }
    case ExprKind::Binary: {
        const Value left = Eval(*e.left, frame);
        const Value right = Eval(*e.right, frame);
        return Binary(e.op, left, right, m_meter);
    }
    }
    return Value();
}

Value Interpreter::EvalName(const Expr& e, Frame& frame) {
    if (Variable* v = Find(e.name, frame)) {
        if (!e.hasArgs)
            return v->value;
        // Inside a function, its name with arguments is a (recursive) call, not its result.
        const bool recursion = v->isResult && frame.procedure && frame.procedure->name == e.name;
        if (!recursion)
            return IndexValue(v->value, e.args, frame);
    }
    if (const ProcedurePtr procedure = FindProcedure(e.name))
        return CallProcedure(procedure, &e.args, nullptr, frame);
    if (FindBuiltin(e.name))
        return CallBuiltin(e, frame);
    if (e.hasArgs)
        throw vb::Error(vb::err::TypeMismatch, Quoted(ScriptErrorText(13), e.shown));
    if (frame.explicitNames)
        throw vb::Error(err::VariableUndefined, Quoted(ScriptErrorText(err::VariableUndefined), e.shown));
    return Value();
}

Value Interpreter::EvalMember(const Expr& e, Frame& frame) {
    const Value object = Eval(*e.target, frame);
    if (!object.IsObject() || !object.Obj())
        throw vb::Error(err::ObjectRequired, ScriptErrorText(err::ObjectRequired));
    std::vector<Value> args = EvalArgs(e.args, frame);
    return object.Obj()->Invoke(e.name, args);
}

Value Interpreter::IndexValue(const Value& base, const std::vector<ExprPtr>& args, Frame& frame) {
    if (!base.IsArray())
        throw vb::Error(vb::err::TypeMismatch);
    const ArrayPtr array = base.Arr();
    return array->At(EvalIndices(args, frame));
}

std::vector<Value> Interpreter::EvalArgs(const std::vector<ExprPtr>& args, Frame& frame) {
    std::vector<Value> values;
    values.reserve(args.size());
    for (const auto& a : args)
        values.push_back(Eval(*a, frame));
    return values;
}

std::vector<long> Interpreter::EvalIndices(const std::vector<ExprPtr>& args, Frame& frame) {
    std::vector<long> indices;
    indices.reserve(args.size());
    for (const auto& a : args)
        indices.push_back(ToLong(Eval(*a, frame)));
    return indices;
}

Value Interpreter::CallBuiltin(const Expr& e, Frame& frame) {
    const Builtin* builtin = FindBuiltin(e.name);
    std::vector<Value> args = EvalArgs(e.args, frame);
    if (static_cast<int>(args.size()) < builtin->minArgs || static_cast<int>(args.size()) > builtin->maxArgs)
        throw vb::Error(err::WrongArguments, Quoted(ScriptErrorText(err::WrongArguments), e.shown));
    return builtin->function(*this, args);
}

Value Interpreter::CallProcedure(const ProcedurePtr& procedure, const std::vector<ExprPtr>* argExprs,
                                 std::vector<Value>* argValues, Frame& caller) {
    const ProcedurePtr keep = procedure; // the definition stays while it runs
    const std::size_t count = argExprs ? argExprs->size() : argValues->size();
    if (count != keep->parameters.size())
        throw vb::Error(err::WrongArguments, Quoted(ScriptErrorText(err::WrongArguments), keep->shown));
    CheckStack();
    Tick();
    Frame callee;
    callee.procedure = keep.get();
    callee.explicitNames = keep->explicitNames;
    for (std::size_t i = 0; i < count; ++i) {
        const Parameter& p = keep->parameters[i];
        Slot& slot = callee.locals[p.name];
        if (!argExprs) {
            slot.own.value = CopyForStore((*argValues)[i]);
            continue;
        }
        const Expr& arg = *(*argExprs)[i];
        if (!p.byVal && arg.kind == ExprKind::Name && !arg.hasArgs) {
            Variable* v = Find(arg.name, caller);
            if (v && !v->isConst) {
                slot.ref = v; // ByRef: the callee works on the caller's variable
                continue;
            }
        }
        slot.own.value = CopyForStore(Eval(arg, caller));
    }
    if (keep->isFunction) {
        const auto [it, added] = callee.locals.try_emplace(keep->name);
        if (added)
            it->second.own.isResult = true;
    }
    Declare(keep->declarations, &callee);
    ExecBlock(keep->body, callee);
    if (!keep->isFunction)
        return Value();
    return callee.locals[keep->name].Get().value;
}

} // namespace script
