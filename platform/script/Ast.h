#pragma once
// The syntax tree of a VBScript program, as the Parser builds it and the Interpreter runs it.
//
// One node type per kind of expression and statement. Every node carries its kind (the
// interpreter switches on it and casts with As<>), the 1-based line and 0-based column of its
// first token. Names are kept twice: as written (for messages) and in lower case (for look-up).
// The tree owns its nodes; the parser bounds its depth, so destroying it cannot exhaust the stack.
#include "platform/script/Builtins.h"
#include "platform/script/Operators.h"
#include "platform/script/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace script {

struct Position {
    int line{1};
    int column{0};
};

// A name as written and in lower case.
struct Name {
    std::string lower;
    std::string shown;
};

// A lower-case name with its hash worked out once, to look it up in a NameMap.
struct HashedName {
    std::string_view lower;
    std::size_t hash;
    explicit HashedName(std::string_view name) : lower(name), hash(std::hash<std::string_view>{}(name)) {}
    HashedName(std::string_view name, std::size_t known) : lower(name), hash(known) {}
};

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
    std::size_t operator()(const HashedName& name) const noexcept { return name.hash; }
};

struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
    bool operator()(const HashedName& a, std::string_view b) const noexcept { return a.lower == b; }
    bool operator()(std::string_view a, const HashedName& b) const noexcept { return a == b.lower; }
};

// A map keyed by lower-case name that a HashedName finds without hashing the name again.
template <typename T> using NameMap = std::unordered_map<std::string, T, NameHash, NameEqual>;

struct Procedure;

// ---- Expressions ----

enum class ExprKind {
    Literal, // a constant: number, string, date, True, False, Empty, Null, Nothing
    Name,    // a name, maybe with an argument list: a variable, array element or call
    Member,  // object.name (or .name inside With), maybe with an argument list
    Index,   // (expression)(arguments): a further index on a result
    Paren,   // (expression): passed by value
    Negate,  // -operand
    Not,     // Not operand
    Binary,
    New, // New ClassName
    Me,  // the object a class's procedure runs for
};

struct Expr {
    ExprKind kind;
    Position pos;
    int depth{1}; // height of the tree below and including this node
    virtual ~Expr() = default;

    template <typename T> const T& As() const { return static_cast<const T&>(*this); }
    template <typename T> T& As() { return static_cast<T&>(*this); }

protected:
    Expr(ExprKind k, Position p) : kind(k), pos(p) {}
};
using ExprPtr = std::unique_ptr<Expr>;
using ExprList = std::vector<ExprPtr>;

struct LiteralExpr final : Expr {
    static constexpr ExprKind kKind = ExprKind::Literal;
    explicit LiteralExpr(Position p, Value v = {}) : Expr(kKind, p), value(std::move(v)) {}
    Value value;
};

struct NameExpr final : Expr {
    static constexpr ExprKind kKind = ExprKind::Name;
    NameExpr(Position p, Name n)
        : Expr(kKind, p), name(std::move(n)), builtin(FindBuiltin(name.lower)), key(name.lower) {}
    Name name;
    const Builtin* builtin; // the built-in of this name, if there is one
    HashedName key;         // name.lower and its hash
    bool hasArgs{false};    // a parenthesised argument list followed the name
    ExprList args;
    // In a procedure's code: the slot of the local variable of this name in a frame of scope.
    int slot{-1};
    const Procedure* scope{nullptr};
    // The script procedure a call by this name reached, remembered by the interpreter for as long
    // as its names stay as they were (resolvedIn is the interpreter's names version then).
    mutable const Procedure* resolved{nullptr};
    mutable std::uint64_t resolvedIn{0};
};

struct MemberExpr final : Expr {
    static constexpr ExprKind kKind = ExprKind::Member;
    MemberExpr(Position p, ExprPtr o, Name n) : Expr(kKind, p), object(std::move(o)), name(std::move(n)) {}
    ExprPtr object; // null for ".name" inside With: the With's object
    Name name;
    bool hasArgs{false};
    ExprList args;
};

struct IndexExpr final : Expr {
    static constexpr ExprKind kKind = ExprKind::Index;
    IndexExpr(Position p, ExprPtr t, ExprList a) : Expr(kKind, p), target(std::move(t)), args(std::move(a)) {}
    ExprPtr target;
    ExprList args;
};

struct ParenExpr final : Expr {
    static constexpr ExprKind kKind = ExprKind::Paren;
    ParenExpr(Position p, ExprPtr i) : Expr(kKind, p), inner(std::move(i)) {}
    ExprPtr inner;
};

struct UnaryExpr final : Expr {
    UnaryExpr(ExprKind k, Position p, ExprPtr o) : Expr(k, p), operand(std::move(o)) {}
    ExprPtr operand;
};

struct BinaryExpr final : Expr {
    static constexpr ExprKind kKind = ExprKind::Binary;
    BinaryExpr(Position p, BinaryOp o, ExprPtr l, ExprPtr r)
        : Expr(kKind, p), op(o), left(std::move(l)), right(std::move(r)) {}
    BinaryOp op;
    ExprPtr left, right;
};

struct NewExpr final : Expr {
    static constexpr ExprKind kKind = ExprKind::New;
    NewExpr(Position p, Name n) : Expr(kKind, p), className(std::move(n)) {}
    Name className;
};

struct MeExpr final : Expr {
    static constexpr ExprKind kKind = ExprKind::Me;
    explicit MeExpr(Position p) : Expr(kKind, p) {}
};

// ---- Statements ----

enum class StmtKind {
    Assign,
    Call,
    Dim,
    ReDim,
    Const,
    Erase,
    If,
    Select,
    For,
    ForEach,
    Do,
    While,
    Exit,
    OnError,
    With,
    Nothing, // a statement that does nothing here (Stop without a debugger)
};

struct Stmt {
    StmtKind kind;
    Position pos;
    virtual ~Stmt() = default;

    template <typename T> const T& As() const { return static_cast<const T&>(*this); }
    template <typename T> T& As() { return static_cast<T&>(*this); }

protected:
    Stmt(StmtKind k, Position p) : kind(k), pos(p) {}
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

// "target = value" or "Set target = value".
struct AssignStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::Assign;
    AssignStmt(Position p, bool set, ExprPtr t, ExprPtr v)
        : Stmt(kKind, p), isSet(set), target(std::move(t)), value(std::move(v)), appends(IsAppend()) {}
    bool isSet;
    ExprPtr target; // a NameExpr or a MemberExpr
    ExprPtr value;
    bool appends; // "name = name & tail", which may append to the text in place

private:
    static bool IsBareName(const Expr& e) {
        return e.kind == ExprKind::Name && !e.As<NameExpr>().hasArgs && e.As<NameExpr>().args.empty();
    }
    bool IsAppend() const {
        if (isSet || !IsBareName(*target) || value->kind != ExprKind::Binary)
            return false;
        const auto& concat = value->As<BinaryExpr>();
        return concat.op == BinaryOp::Concat && IsBareName(*concat.left) &&
               concat.left->As<NameExpr>().name.lower == target->As<NameExpr>().name.lower;
    }
};

// A Sub call as a statement, with or without Call.
struct CallStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::Call;
    CallStmt(Position p, ExprPtr c) : Stmt(kKind, p), call(std::move(c)) {}
    ExprPtr call;
};

struct VariableDecl {
    Position pos;
    Name name;
    bool isArray{false};
    std::vector<long> bounds; // the upper bounds of a fixed-size array; none for a dynamic one
    int slot{-1};             // in a procedure: the slot of the local it declares
};

// Dim, Public and Private variables: made when their scope is entered.
struct DimStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::Dim;
    explicit DimStmt(Position p) : Stmt(kKind, p) {}
    bool isPublic{true}; // in a class: Private fields cannot be reached from outside it
    std::vector<VariableDecl> variables;
};

struct ReDimItem {
    Position pos;
    Name name;
    ExprList bounds;
};

struct ReDimStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::ReDim;
    explicit ReDimStmt(Position p) : Stmt(kKind, p) {}
    bool preserve{false};
    std::vector<ReDimItem> items;
};

struct ConstDecl {
    Position pos;
    Name name;
    Value value;
    int slot{-1}; // in a procedure: the slot of the local it declares
};

struct ConstStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::Const;
    explicit ConstStmt(Position p) : Stmt(kKind, p) {}
    std::vector<ConstDecl> constants;
};

struct EraseStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::Erase;
    EraseStmt(Position p, Name n) : Stmt(kKind, p), name(std::move(n)) {}
    Name name;
};

struct IfBranch {
    ExprPtr condition;
    Block body;
};

struct IfStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::If;
    explicit IfStmt(Position p) : Stmt(kKind, p) {}
    std::vector<IfBranch> branches; // If and ElseIf
    Block elseBody;
};

struct CaseBranch {
    ExprList values;
    Block body;
};

struct SelectStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::Select;
    explicit SelectStmt(Position p) : Stmt(kKind, p) {}
    ExprPtr subject;
    std::vector<CaseBranch> cases;
    Block elseBody;
};

struct ForStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::For;
    ForStmt(Position p, std::unique_ptr<NameExpr> v) : Stmt(kKind, p), counter(std::move(v)) {}
    std::unique_ptr<NameExpr> counter;
    ExprPtr start, limit;
    ExprPtr step; // may be null: 1
    Block body;
};

struct ForEachStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::ForEach;
    ForEachStmt(Position p, std::unique_ptr<NameExpr> v) : Stmt(kKind, p), element(std::move(v)) {}
    std::unique_ptr<NameExpr> element;
    ExprPtr collection;
    Block body;
};

struct DoStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::Do;
    explicit DoStmt(Position p) : Stmt(kKind, p) {}
    ExprPtr condition;    // may be null: a loop left only by Exit Do
    bool testAtTop{true}; // the condition stands at Do (else at Loop)
    bool until{false};    // Until instead of While
    Block body;
};

struct WhileStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::While;
    WhileStmt(Position p, ExprPtr c) : Stmt(kKind, p), condition(std::move(c)) {}
    ExprPtr condition;
    Block body;
};

// What an Exit statement leaves (While marks a While...Wend loop, which has no Exit).
enum class ExitKind { Do, For, Function, Sub, Property, While };

struct ExitStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::Exit;
    ExitStmt(Position p, ExitKind w) : Stmt(kKind, p), what(w) {}
    ExitKind what;
};

struct OnErrorStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::OnError;
    OnErrorStmt(Position p, bool r) : Stmt(kKind, p), resumeNext(r) {}
    bool resumeNext; // On Error Resume Next; else On Error GoTo 0
};

struct WithStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::With;
    WithStmt(Position p, ExprPtr o) : Stmt(kKind, p), object(std::move(o)) {}
    ExprPtr object;
    Block body;
};

struct NothingStmt final : Stmt {
    static constexpr StmtKind kKind = StmtKind::Nothing;
    explicit NothingStmt(Position p) : Stmt(kKind, p) {}
};

// ---- Procedures, classes and programs ----

struct Parameter {
    Name name;
    bool byVal{false};
};

enum class ProcedureKind { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Procedure {
    Position pos;
    Name name;
    ProcedureKind kind{ProcedureKind::Sub};
    bool isPublic{true};
    bool isDefault{false};     // Public Default: a class's default member
    bool explicitNames{false}; // Option Explicit was given in its code
    std::vector<Parameter> parameters;
    Block body;
    std::vector<const Stmt*> declarations; // its Dim and Const statements, made at entry
    // Its local variables by slot: every name its code uses has one (AssignSlots), so that a
    // frame keeps its locals in a vector; a slot stays empty until the name is declared or
    // assigned as a local.
    std::unordered_map<std::string, int> slots;
    std::vector<int> parameterSlots;
    int resultSlot{-1};
    // Calls of it under way: a procedure replaced while it runs is kept until they end.
    mutable int running{0};

    // A function and a Property Get answer a value in a variable named after them.
    bool HasResult() const noexcept {
        return kind == ProcedureKind::Function || kind == ProcedureKind::PropertyGet;
    }
};
using ProcedurePtr = std::shared_ptr<const Procedure>;

struct ClassDef {
    Position pos;
    Name name;
    std::vector<std::unique_ptr<DimStmt>> fields; // in the order written
    std::vector<ProcedurePtr> procedures;
};
using ClassPtr = std::shared_ptr<const ClassDef>;

// One piece of code given to AddCode: its procedures, classes and the statements outside them.
struct Program {
    std::vector<ProcedurePtr> procedures;
    std::vector<ClassPtr> classes;
    Block statements;
    std::vector<const Stmt*> declarations; // Dim, Public, Private and Const outside procedures
    bool explicitNames{false};
};

} // namespace script
