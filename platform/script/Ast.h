#pragma once
// The syntax tree of a VBScript program, as the Parser builds it and the Interpreter runs it.
//
// Names are kept twice: as written (for messages) and in lower case (for look-up). Every node
// carries the 1-based line and 0-based column of its first token. The tree owns its nodes; the
// parser bounds its depth, so destroying it cannot exhaust the stack.
#include "platform/script/Operators.h"
#include "platform/script/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace script {

struct Position {
    int line{1};
    int column{0};
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind {
    Literal, // a constant: number, string, date, True, False, Empty, Null, Nothing
    Name,    // a name, maybe with an argument list: a variable, array element or call
    Member,  // object.name, maybe with an argument list
    Index,   // (expression)(arguments): a further index on a result
    Paren,   // (expression): passed by value
    Unary,   // - or Not
    Binary,
};

struct Expr {
    ExprKind kind{ExprKind::Literal};
    Position pos;
    int depth{1};
    Value literal;
    std::string name;    // Name, Member: lower case
    std::string shown;   // Name, Member: as written
    bool hasArgs{false}; // a parenthesised argument list followed the name
    std::vector<ExprPtr> args;
    ExprPtr target;     // Member, Index, Paren, Unary operand
    bool negate{false}; // Unary: true for "-", false for Not
    BinaryOp op{BinaryOp::Add};
    ExprPtr left, right;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

enum class StmtKind {
    Assign,
    SetAssign,
    Call,
    Dim,
    ReDim,
    Const,
    If,
    Select,
    For,
    ForEach,
    Do,
    While,
    Exit,
    OnError,
    Erase,
};

// What an Exit statement leaves (While marks a While...Wend loop, which has no Exit).
enum class ExitKind { Do, For, Function, Sub, While };

struct Declaration {
    Position pos;
    std::string name;
    std::string shown;
    bool isArray{false};
    std::vector<ExprPtr> bounds; // ReDim, or Dim with sizes
};

struct Branch {
    ExprPtr condition;           // If/ElseIf condition; for Case: unused
    std::vector<ExprPtr> values; // Case values
    Block body;
};

struct Stmt {
    StmtKind kind{StmtKind::Call};
    Position pos;
    ExprPtr target; // Assign/SetAssign target, Call expression, For/ForEach variable (a Name)
    ExprPtr value;  // Assign value; For start; ForEach collection; Select subject; Do/While condition
    ExprPtr limit;  // For end
    ExprPtr step;   // For step (may be null)
    std::vector<Declaration> declarations; // Dim, ReDim, Const (bounds[0] holds a Const's value), Erase
    bool preserve{false};                  // ReDim Preserve
    std::vector<Branch> branches;          // If/ElseIf, Case
    Block body;                            // loop body; Else of If and Select
    bool hasElse{false};
    bool testAtTop{true}; // Do: the condition stands at Do (else at Loop)
    bool until{false};    // Do: Until instead of While
    ExitKind exit{ExitKind::Do};
    bool resumeNext{false}; // OnError
};

struct Parameter {
    std::string name;
    std::string shown;
    bool byVal{false};
};

struct Procedure {
    Position pos;
    std::string name;
    std::string shown;
    bool isFunction{false};
    bool isPublic{true};
    bool explicitNames{false}; // Option Explicit was given in its code
    std::vector<Parameter> parameters;
    Block body;
    std::vector<const Stmt*> declarations; // its Dim and Const statements, made at entry
};
using ProcedurePtr = std::shared_ptr<const Procedure>;

// One piece of code given to AddCode: its procedures and the statements outside them.
struct Program {
    std::vector<ProcedurePtr> procedures;
    Block statements;
    std::vector<const Stmt*> declarations; // Dim, Public, Private and Const outside procedures
    bool explicitNames{false};
};

} // namespace script
