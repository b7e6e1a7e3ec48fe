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
//   and the run ends with Abort(err::Timeout) once the time-out has passed;
// - memory: strings and arrays are charged to a MemoryMeter (Abort with error 7 past its limit);
// - stack: deep recursion ends with Abort(28 "Out of stack space") well before the thread's stack
//   is used up.
// An Abort ends the whole run; On Error Resume Next cannot catch it. Run-time errors are thrown as
// RuntimeError (a vb::Error with the failing statement's line and column).
//
// A script reaches no files, processes or network: the only objects it can touch are Err and
// Nothing, and MsgBox/InputBox go to the host's callbacks only while AllowUI is on.
#include "platform/script/Ast.h"
#include "platform/script/Errors.h"
#include "platform/script/Value.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace script {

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

    // Adds the program's procedures and runs its statements outside procedures.
    void Load(Program program);
    Value Evaluate(const Expr& expression);
    // Calls a procedure by name with values; nullptr-like false when there is none.
    bool HasProcedure(const std::string& name) const;
    Value Call(const std::string& name, std::vector<Value> args);

    // Where the statement running when an Abort came stands.
    Position CurrentPosition() const noexcept { return m_position; }

    // Builtins call these.
    Value MakeText(std::string text);
    std::shared_ptr<Array> MakeArray(std::vector<long> upperBounds);
    void CheckTextRoom(std::size_t bytes) const;
    struct ErrState {
        long number{0};
        std::string description;
        std::string source;
    };
    ErrState& ErrObjectState() noexcept { return *m_err; }
    const ObjectPtr& ErrObject() const noexcept { return m_errObject; }

private:
    struct Variable {
        Value value;
        bool isConst{false};
        bool isResult{false}; // a function's result, named after it
    };
    struct Slot {
        Variable own;
        Variable* ref{nullptr}; // a ByRef parameter: the caller's variable
        Variable& Get() noexcept { return ref ? *ref : own; }
    };
    struct Frame {
        const Procedure* procedure{nullptr}; // null at the top level
        std::unordered_map<std::string, Slot> locals;
        bool resumeNext{false};
        bool explicitNames{false};
    };
    enum class Flow { Normal, ExitDo, ExitFor, ExitProcedure };

    // Statements
    Flow ExecBlock(const Block& block, Frame& frame);
    Flow Exec(const Stmt& stmt, Frame& frame);
    Flow ExecStatement(const Stmt& stmt, Frame& frame);
    void ExecAssign(const Stmt& stmt, Frame& frame, bool isSet);
    void ExecCall(const Expr& call, Frame& frame);
    void ExecReDim(const Stmt& stmt, Frame& frame);
    void ExecErase(const Stmt& stmt, Frame& frame);
    Flow ExecIf(const Stmt& stmt, Frame& frame);
    Flow ExecSelect(const Stmt& stmt, Frame& frame);
    Flow ExecFor(const Stmt& stmt, Frame& frame);
    Flow ExecForEach(const Stmt& stmt, Frame& frame);
    Flow ExecDo(const Stmt& stmt, Frame& frame);
    Flow ExecWhile(const Stmt& stmt, Frame& frame);
    void Declare(const std::vector<const Stmt*>& declarations, Frame* frame);

    // Expressions
    Value Eval(const Expr& e, Frame& frame);
    Value EvalName(const Expr& e, Frame& frame);
    Value EvalMember(const Expr& e, Frame& frame);
    Value IndexValue(const Value& base, const std::vector<ExprPtr>& args, Frame& frame);
    std::vector<Value> EvalArgs(const std::vector<ExprPtr>& args, Frame& frame);
    std::vector<long> EvalIndices(const std::vector<ExprPtr>& args, Frame& frame);
    Value CallProcedure(const ProcedurePtr& procedure, const std::vector<ExprPtr>* argExprs,
                        std::vector<Value>* argValues, Frame& caller);
    Value CallBuiltin(const Expr& e, Frame& frame);

    // Names
    Variable* Find(const std::string& name, Frame& frame);
    Variable& FindForWrite(const Expr& name, Frame& frame);
    ProcedurePtr FindProcedure(const std::string& name) const;
    void SetErr(const vb::Error& error);

    void Tick();
    void CheckLimits();
    void CheckStack();

    Settings m_settings;
    MeterRef m_meter;
    std::unordered_map<std::string, Variable> m_globals;
    std::unordered_map<std::string, ProcedurePtr> m_procedures;
    std::shared_ptr<ErrState> m_err;
    ObjectPtr m_errObject;
    Position m_position;
    std::uint64_t m_steps{0};
    std::chrono::milliseconds m_start{0};
    std::uintptr_t m_stackBase{0};
    std::size_t m_stackBudgetNow{0};
    int m_runDepth{0};
};

} // namespace script
