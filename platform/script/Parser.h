#pragma once
// script::Parser: builds the syntax tree of a VBScript program or expression from its tokens.
//
// Recursive descent with VBScript's operator precedence, from the loosest:
//   Imp, Eqv, Xor, Or, And, Not, comparisons (= <> < > <= >= Is), &, + -, Mod, \, * /, unary -, ^.
// It checks what VBScript's compiler checks: blocks closed in order, Exit statements inside what
// they leave, names declared once per procedure, parentheses around more than one argument of a
// Sub call (1044), class members where a class allows them. The first fault is thrown as CompileError with
// its line and column. Nesting is bounded (error 1001 "Out of memory" past it), so a hostile text cannot
// exhaust the stack.
#include "platform/script/Ast.h"
#include "platform/script/Lexer.h"

#include <set>
#include <string_view>
#include <vector>

namespace script {

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    // A whole program (AddCode).
    Program ParseProgram();
    // One expression and nothing after it (Eval).
    ExprPtr ParseStandaloneExpression();

    // The deepest nesting of blocks and parentheses accepted, and the deepest expression tree.
    static constexpr int kMaxNesting = 100;
    static constexpr int kMaxDepth = 300;

private:
    class Nest;
    class LoopScope;

    const Token& Peek(std::size_t ahead = 0) const;
    const Token& Next();
    bool IsKeyword(Kw keyword, std::size_t ahead = 0) const;
    bool IsName(std::string_view lower, std::size_t ahead = 0) const;
    bool Accept(Tok kind);
    bool AcceptKeyword(Kw keyword);
    bool AcceptName(std::string_view lower);
    void Expect(Tok kind, long error);
    void ExpectKeyword(Kw keyword, long error);
    [[noreturn]] void Fail(long error) const;
    [[noreturn]] void FailAt(long error, const Token& token) const;
    bool AtEndOfStatement() const;
    void ExpectEndOfStatement();
    void SkipSeparators();
    Name ExpectName();
    Name ExpectMemberName();

    // Programs, procedures and classes
    std::shared_ptr<Procedure> ParseProcedure(bool isPublic, bool isDefault, bool inClass);
    std::shared_ptr<ClassDef> ParseClass();
    std::vector<Parameter> ParseParameters();

    // Statements
    Block ParseBlock();
    StmtPtr ParseStatement();
    Block ParseInlineStatements();
    std::unique_ptr<DimStmt> ParseDim();
    StmtPtr ParseReDim();
    StmtPtr ParseConst();
    StmtPtr ParseErase();
    StmtPtr ParseIf();
    StmtPtr ParseSelect();
    StmtPtr ParseFor();
    StmtPtr ParseDo();
    StmtPtr ParseWhile();
    StmtPtr ParseExit();
    StmtPtr ParseOnError();
    StmtPtr ParseWith();
    StmtPtr ParseCallKeyword();
    StmtPtr ParseSet();
    StmtPtr ParseAssignmentOrCall();
    void Declare(const std::string& name, const Token& at);
    std::unique_ptr<NameExpr> ParseLoopVariable(long error);

    // Expressions
    ExprPtr ParseExpression();
    ExprPtr ParseBinaryLevel(int level);
    ExprPtr ParseNot();
    ExprPtr ParseUnary();
    ExprPtr ParsePower();
    ExprPtr ParsePrimary();
    ExprPtr ParseReferenceStart();
    ExprPtr ParseMember(ExprPtr object);
    ExprPtr ParsePostfix(ExprPtr base);
    void AttachArguments(ExprPtr& base, ExprList args, const Token& at);
    ExprList ParseArgumentList();
    ExprList ParseBareArguments();
    ExprPtr Finish(ExprPtr e, const Token& at) const;

    std::vector<Token> m_tokens;
    std::size_t m_pos{0};
    int m_nesting{0};
    int m_inlineIf{0};
    int m_with{0}; // open With blocks: ".name" is allowed inside one
    // What an Exit may leave: the procedure kind (none at the top level) and the open loops.
    enum class ProcKind { None, Function, Sub, Property } m_proc{ProcKind::None};
    bool m_inClass{false};
    std::vector<ExitKind> m_loops;
    std::set<std::string> m_declared;   // names declared in the current procedure or at the top level
    std::vector<const Stmt*> m_hoisted; // Dim and Const statements of the current scope
};

} // namespace script
