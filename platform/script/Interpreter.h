#pragma once
// script::Interpreter: runs parsed VBScript programs (a tree-walking interpreter).
//
// It holds the state of one script engine: the global variables, the procedures added so far and
// the Err object. Load adds a program's procedures (a later definition of a name replaces the
// earlier one) and runs its statements outside procedures; Evaluate and Call run an expression or
// a procedure against that state.
//
// Limits, so that no script can hang or crash its host:
// - time: every statement and loop pass counts a step; the clock is read every few hundred steps
//   and the run ends with Abort(err::Timeout) once the time-out has passed; built-ins whose work
//   grows with their text charge it to the meter (MemoryMeter::ChargeWork), which reads the clock
//   inside a long call;
// - memory: strings and arrays are charged to a MemoryMeter (Abort with error 7 past its limit);
//   the run-time objects a script makes (CreateObject, New RegExp) take the meter for what they
//   hold and read the clock through it in their long loops;
// - a text given to Execute, ExecuteGlobal or Eval is read with the clock checked and its syntax
//   tree's size measured against the memory left, before the tree is built;
// - stack: deep recursion ends with Abort(28 "Out of stack space") well before the thread's stack
//   is used up.
// An Abort ends the whole run; On Error Resume Next cannot catch it. Run-time errors are thrown as
// RuntimeError (a vb::Error with the failing statement's line and column).
//
// Under On Error Resume Next an error in the condition of If, ElseIf, Do, While, in a For's bounds
// or in a With's object goes on with the next statement as VBScript does: the first one of the
// block the condition guards (the Then block, the loop's body, which then runs once for a For, the
// With's body, where the members of the object fail). An error in the condition at a Loop leaves
// the loop; one in a Select Case's expression goes on after End Select, running none of its Cases.
//
// Me is the object a class's procedure runs for; outside a class (global code, global procedures)
// it is the script's global object, as in VBScript: its members are the global variables (read
// and assigned) and procedures (called with their arguments by value), its TypeName "Object", and
// it has no default member.
//
// A script reaches no files, processes or network of its own: the objects it can touch are Err,
// Nothing, its own classes' instances and what the host's createObject and named objects give it;
// MsgBox/InputBox go to the host's callbacks only while AllowUI is on.
#include "platform/script/Ast.h"
#include "platform/script/Errors.h"
#include "platform/script/Value.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace script {

class ClassInstance;
class GlobalObject;

struct Settings {
    // Milliseconds of a monotonic clock; tests give a fake one.
    std::function<std::chrono::milliseconds()> clock;
    long timeoutMs{10000}; // -1: no time-out
    std::size_t memoryLimit{256u << 20};
    std::size_t stackBudget{4u << 20}; // bytes of stack a run may use (at most half of what is left)
    bool allowUI{false};
    std::function<int(const std::string& prompt, int buttons, const std::string& title)> msgBox;
    std::function<std::string(const std::string& prompt, const std::string& title, const std::string& text)>
        inputBox;
    // CreateObject(progId): the object, or a vb::Error (429 when the class is unknown).
    std::function<ObjectPtr(const std::string& progId)> createObject;
};

class Interpreter {
public:
    explicit Interpreter(Settings settings);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    Settings& Config() noexcept { return m_settings; }
    const MeterRef& Meter() const noexcept { return m_meter; }

    // Starts the clock and the stack measure for one call from the host; every entry point below
    // must run inside a Run scope.
    class Run {
    public:
        explicit Run(Interpreter& interpreter);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        Interpreter& m_interpreter;
        bool m_outer;
    };

    // Adds the program's procedures and classes and runs its statements outside procedures.
    void Load(const Program& program);
    Value Evaluate(const Expr& expression);
    bool HasProcedure(const std::string& name) const;
    // Calls a procedure by name with values.
    Value Call(const std::string& name, std::vector<Value> args);

    // A named object of the host: visible to scripts under its name and, with members, its
    // members are reached as if they were global names.
    void AddNamedObject(const std::string& name, ObjectPtr object, bool withMembers);

    // Where the statement running when an Abort came stands.
    Position CurrentPosition() const noexcept { return m_position; }

    // Builtins call these.
    Value MakeText(std::string text);
    std::shared_ptr<Array> MakeArray(std::vector<long> upperBounds);
    void CheckTextRoom(std::size_t bytes) const;
    // The bytes a built-in scans (a vb::ScanProgress), charged to the meter as work: a long scan
    // reads the clock as it goes. Made once, so that a call passes it without making one.
    const std::function<void(std::size_t bytes)>& ScanWork() const noexcept { return m_scanWork; }
    // Execute (in the scope that calls it), ExecuteGlobal and Eval of a text at run time.
    void ExecuteText(const std::string& code, bool global);
    Value EvalText(const std::string& expression);
    ObjectPtr CreateObject(const std::string& progId);
    // Rnd's generator state: its 24-bit seed.
    std::uint32_t& RandomSeed() noexcept { return m_randomSeed; }
    struct ErrState {
        long number{0};
        std::string description;
        std::string source;
        HelpReference help;
    };
    ErrState& ErrObjectState() noexcept { return *m_err; }
    const ObjectPtr& ErrObject() const noexcept { return m_errObject; }

private:
    friend class ClassInstance;
    friend class GlobalObject;
    friend class EngineLink;

    struct Variable {
        Value value;
        Value* alias{nullptr}; // a ByRef parameter: the caller's variable or array element
        Value keep;            // holds the array or object the alias points into
        bool isConst{false};
        bool isResult{false}; // a function's result, named after it
        bool isPublic{true};  // a class's field
        Value& Get() noexcept { return alias ? *alias : value; }
    };
    using Variables = NameMap<Variable>;
    // A procedure call's local variables: in the procedure's slots (AssignSlots), and by name in a
    // map for the names only Execute's code uses. A slot is empty until its name becomes a local.
    class Locals {
    public:
        using Slots = std::vector<std::optional<Variable>>;
        Locals() = default;
        Locals(const Locals&) = delete;
        Locals& operator=(const Locals&) = delete;
        ~Locals();
        // Takes the slots' storage from spare (filled again when the call ends), so that a call
        // allocates nothing for its locals.
        void Open(const Procedure& procedure, std::vector<Slots>& spare) {
            m_slotOf = &procedure.slots;
            m_spare = &spare;
            if (!spare.empty()) {
                m_slots = std::move(spare.back());
                spare.pop_back();
            }
            m_slots.resize(procedure.slots.size());
        }
        Variable* At(int slot) noexcept {
            auto& v = m_slots[static_cast<std::size_t>(slot)];
            return v ? &*v : nullptr;
        }
        Variable& MakeAt(int slot) {
            auto& v = m_slots[static_cast<std::size_t>(slot)];
            if (!v)
                v.emplace();
            return *v;
        }
        Variable* Find(const std::string& name);
        Variable& Make(const std::string& name); // the local of that name, made when missing

    private:
        const std::unordered_map<std::string, int>* m_slotOf{nullptr};
        std::vector<Slots>* m_spare{nullptr};
        Slots m_slots;
        std::unique_ptr<Variables> m_byName; // made when Execute first adds such a name
    };
    struct ClassInfo;
    struct Frame {
        const Procedure* procedure{nullptr}; // null at the top level
        ClassInstance* me{nullptr};          // the object a class's procedure runs for (kept by the caller)
        Locals locals;
        bool resumeNext{false};
        bool explicitNames{false};
        // The objects of the open With blocks, made at the first With (most frames have none).
        std::unique_ptr<std::vector<Value>> with;
    };
    enum class Flow { Normal, ExitDo, ExitFor, ExitProcedure };

    // Statements
    Flow ExecBlock(const Block& block, Frame& frame);
    Flow Exec(const Stmt& stmt, Frame& frame);
    Flow ExecStatement(const Stmt& stmt, Frame& frame);
    void ExecAssign(const AssignStmt& stmt, Frame& frame);
    void AssignTo(const AssignStmt& stmt, Value value, Frame& frame);
    bool AppendInPlace(const AssignStmt& stmt, Frame& frame);
    void ExecCall(const Expr& call, Frame& frame);
    void ExecReDim(const ReDimStmt& stmt, Frame& frame);
    void ExecErase(const EraseStmt& stmt, Frame& frame);
    Flow ExecIf(const IfStmt& stmt, Frame& frame);
    Flow ExecSelect(const SelectStmt& stmt, Frame& frame);
    Flow ExecFor(const ForStmt& stmt, Frame& frame);
    Flow ExecForEach(const ForEachStmt& stmt, Frame& frame);
    Flow ExecDo(const DoStmt& stmt, Frame& frame);
    Flow ExecWhile(const WhileStmt& stmt, Frame& frame);
    Flow ExecWith(const WithStmt& stmt, Frame& frame);
    Flow LoopBody(const Block& body, Frame& frame, Flow exit, bool& leave);
    bool Test(const Expr& condition, Frame& frame, bool onError);
    std::optional<Value> EvalOrRecord(const Expr& expr, Frame& frame);
    void DeclareGlobals(const std::vector<const Stmt*>& declarations);
    void DeclareLocals(const std::vector<const Stmt*>& declarations, Locals& into);
    Variable MakeDeclared(const VariableDecl& declaration);
    static Variable MakeConstant(const ConstDecl& declaration);
    void Store(Variable& v, Value value, const Name& name);

    // Expressions
    Value Eval(const Expr& e, Frame& frame);
    Value EvalName(const NameExpr& e, Frame& frame);
    Value EvalBinary(const BinaryExpr& e, Frame& frame);
    Value EvalOther(const Expr& e, Frame& frame);
    Value EvalMember(const MemberExpr& e, Frame& frame);
    Value MemberObject(const MemberExpr& e, Frame& frame);
    Value IndexValue(const Value& base, const ExprList& args, Frame& frame);
    std::vector<Value> EvalArgs(const ExprList& args, Frame& frame);
    std::vector<long> EvalIndices(const ExprList& args, Frame& frame);
    Value CallProcedure(const Procedure& procedure, const ExprList* argExprs, std::vector<Value>* argValues,
                        Frame& caller, ClassInstance* me);
    void BindArgument(Variable& slot, const Parameter& p, const Expr& arg, Frame& caller);
    // BindArgument's most frequent case, inline: a local variable of the caller passed ByRef.
    static bool BindToLocal(Variable& slot, const Parameter& p, const Expr& arg, Frame& caller) noexcept {
        if (p.byVal || arg.kind != ExprKind::Name)
            return false;
        const auto& name = arg.As<NameExpr>();
        if (name.hasArgs || !name.args.empty() || name.slot < 0 || name.scope != caller.procedure)
            return false;
        Variable* v = caller.locals.At(name.slot);
        if (!v || v->isConst)
            return false;
        slot.alias = &v->Get();
        return true;
    }
    Value CallBuiltin(const NameExpr& e, Frame& frame);
    Value NewObject(const NewExpr& e);
    void Remember(const ObjectPtr& object); // an object the script made

    // Class members
    Value InvokeMember(ClassInstance& object, const std::string& member, const ExprList* argExprs,
                       std::vector<Value>* argValues, Frame& caller, bool inside);
    bool AssignMember(ClassInstance& object, const std::string& member, std::vector<Value>& args,
                      const Value& value, bool isSet, bool inside);
    void RegisterClass(const ClassPtr& definition);
    void MakeFields(ClassInstance& object);
    void Terminate(ClassInstance& object) noexcept;
    // The global object's members (Me outside a class).
    Value InvokeGlobal(const std::string& member, std::vector<Value>& args);
    void AssignGlobal(const std::string& member, std::vector<Value>& args, const Value& value, bool isSet);
    // A variable's or field's value read, or assigned, with index arguments (an array's element or
    // an object's default member) or without.
    static Value ItemOf(const Value& value, std::vector<Value>& args);
    void StoreItem(Variable& v, std::vector<Value>& args, const Value& value, bool isSet, const Name& name);

    // Names
    Variable* Find(const std::string& name, Frame& frame);
    // A name of the running procedure's code goes straight to its slot.
    Variable* Find(const NameExpr& name, Frame& frame) {
        if (name.slot >= 0 && name.scope == frame.procedure)
            if (Variable* v = frame.locals.At(name.slot))
                return v;
        return FindUnslotted(name, frame);
    }
    Variable* FindUnslotted(const NameExpr& name, Frame& frame); // no local in the name's slot
    Variable* FindOutside(const HashedName& name, Frame& frame); // a field of Me or a global
    Variable& FindForWrite(const NameExpr& name, Frame& frame);
    ProcedurePtr FindProcedure(const std::string& name) const;
    ProcedurePtr FindProcedure(const HashedName& name) const;
    void DefineProcedure(const ProcedurePtr& procedure);
    Variable& Global(const std::string& name); // the global of that name, made when missing
    // Whether no variable of the name's frame can stand in the way of a call by that name, so
    // that a procedure resolved for it before still holds (see NameExpr::resolved).
    bool Unshadowed(const NameExpr& e, Frame& frame) noexcept {
        if (frame.me)
            return false;
        if (!frame.procedure)
            return true;
        return e.slot >= 0 && e.scope == frame.procedure && !frame.locals.At(e.slot);
    }
    void Resolve(const NameExpr& e, const Procedure& procedure) const noexcept {
        e.resolved = &procedure;
        e.resolvedIn = m_namesVersion;
    }
    void SetErr(const vb::Error& error);

    // A step of the run: the clock is read every kStepsPerClockRead steps.
    void Tick() {
        if (++m_steps % kStepsPerClockRead == 0)
            CheckLimits();
    }
    void CheckLimits();
    // Inline: it runs for every statement and expression.
    void CheckStack() {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (m_stackBase > here && m_stackBase - here > m_stackBudgetNow)
            StackExhausted();
    }
    [[noreturn]] void StackExhausted() const;
    static constexpr std::uint64_t kStepsPerClockRead = 256;

    Settings m_settings;
    MeterRef m_meter;
    std::function<void(std::size_t)> m_scanWork;
    Variables m_globals;
    NameMap<ProcedurePtr> m_procedures;
    // Changes whenever a global or a procedure is added or a procedure replaced: a call's resolved
    // procedure is good while this stays. Unique across interpreters.
    std::uint64_t m_namesVersion{0};             // never 0 once made: 0 is a name's "not resolved"
    std::vector<ProcedurePtr> m_replaced;        // replaced procedures whose calls have not ended
    std::vector<Locals::Slots> m_spareSlots;     // emptied slot storage of calls that ended
    std::vector<std::vector<Value>> m_spareArgs; // emptied argument lists of built-in calls
    // The objects the script made (New, CreateObject), for breaking their cycles at the end.
    std::vector<std::weak_ptr<Object>> m_made;
    std::size_t m_pruneAt{64};
    std::unordered_map<std::string, std::shared_ptr<const ClassInfo>> m_classes;
    std::vector<ObjectPtr> m_memberObjects; // named objects whose members are global names
    std::shared_ptr<ErrState> m_err;
    ObjectPtr m_errObject;
    ObjectPtr m_globalObject; // Me outside a class
    Frame* m_frame{nullptr};  // the frame a built-in was called from (Execute, Eval)
    std::shared_ptr<bool> m_alive;
    Position m_position;
    std::uint64_t m_steps{0};
    std::chrono::milliseconds m_start{0};
    std::uintptr_t m_stackBase{0};
    std::size_t m_stackBudgetNow{0};
    int m_runDepth{0};
    std::uint32_t m_randomSeed{327680};
};

} // namespace script
