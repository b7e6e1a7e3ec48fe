#pragma once
// script::Parser: builds the syntax tree of a VBScript program or expression from its tokens.
//
// Recursive descent with VBScript's operator precedence, from the loosest:
//   Imp, Eqv, Xor, Or, And, Not, comparisons (= <> < > <= >= Is), &, + -, Mod, \, * /, ^, unary -
// (so "-3 ^ 2" is 9; ^ is left-associative: "2 ^ 3 ^ 2" is 64).
// It checks what VBScript's compiler checks: blocks closed in order, Exit statements inside what
// they leave, names declared once per procedure, parentheses around more than one argument of a
// Sub call (1044), class members where a class allows them. The first fault is thrown as CompileError with
// its line and column. Nesting is bounded, so a hostile text cannot exhaust the stack: at most
// kMaxNesting (100) blocks, parentheses, signs and Nots inside each other, and expression trees at
// most kMaxDepth (300) deep; past either the text is refused with error 1001 "Out of memory".
// Accepted as VBScript accepts them: a single-line If closed by "End If"; "End Sub", "End Function"
// or "End Property" after a statement on its line; a procedure inside a block at the top level
// (defined whatever the block does); "Call (expression).Method"; omitted arguments ("F(a, , c)":
// Value::Omitted, Empty to a script's procedures, absent to the built-ins); ".name" outside a With,
// which is run-time error 505.
#include "platform/script/Ast.h"
#include "platform/script/Lexer.h"

#include <functional>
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
    // Called every kStatementsPerProgress statements, so that a caller can stop the parse of a long
    // text (by throwing).
    static constexpr std::size_t kStatementsPerProgress = 1024;
    void SetProgress(std::function<void()> progress) { m_progress = std::move(progress); }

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
    bool AtEndIf() const;
    bool AtEndOfProcedureOrClass() const;
    void ExpectEndOfStatement();
    void SkipSeparators();
    Name ExpectName();
    Name ExpectMemberName();

    // Programs, procedures and classes
    bool AtTopLevelProcedure() const;
    void ParseTopLevelProcedure();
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
    ExprPtr ParsePower();
    ExprPtr ParseUnary();
    ExprPtr ParsePrimary();
    ExprPtr ParseReferenceStart();
    ExprPtr ParseMember(ExprPtr object);
    ExprPtr ParsePostfix(ExprPtr base);
    void AttachArguments(ExprPtr& base, ExprList args, const Token& at);
    ExprList ParseArgumentList();
    ExprList ParseBareArguments();
    ExprPtr ParseArgument(bool atListEnd);
    ExprPtr Finish(ExprPtr e, const Token& at) const;

    std::vector<Token> m_tokens;
    std::function<void()> m_progress;
    std::size_t m_statements{0};
    std::size_t m_pos{0};
    int m_nesting{0};
    int m_inlineIf{0};
    int m_withBlocks{0}; // the With blocks the parse is in
    // What an Exit may leave: the procedure kind (none at the top level) and the open loops.
    enum class ProcKind { None, Function, Sub, Property } m_proc{ProcKind::None};
    bool m_inClass{false};
    std::vector<ExitKind> m_loops;
    std::set<std::string> m_declared;   // names declared in the current procedure or at the top level
    std::vector<const Stmt*> m_hoisted; // Dim and Const statements of the current scope
    std::vector<std::shared_ptr<Procedure>> m_procedures; // the program's, in the order written
};

} // namespace script
