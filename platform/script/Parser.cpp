#include "platform/script/Parser.h"

#include <algorithm>

namespace script {

// Counts one level of nesting for as long as it lives.
class Parser::Nest {
public:
    explicit Nest(Parser& parser) : m_parser(parser) {
        if (++m_parser.m_nesting > kMaxNesting)
            m_parser.Fail(err::OutOfMemoryCompile);
    }
    ~Nest() { --m_parser.m_nesting; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

private:
    Parser& m_parser;
};

namespace {

Position PositionOf(const Token& t) {
    return {t.line, t.column};
}

ExprPtr NewExpr(ExprKind kind, const Token& at) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->pos = PositionOf(at);
    return e;
}

StmtPtr NewStmt(StmtKind kind, const Token& at) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->pos = PositionOf(at);
    return s;
}

int DepthOf(const ExprPtr& e) {
    return e ? e->depth : 0;
}

void UpdateDepth(Expr& e) {
    int d = std::max({DepthOf(e.target), DepthOf(e.left), DepthOf(e.right)});
    for (const auto& a : e.args)
        d = std::max(d, DepthOf(a));
    e.depth = d + 1;
}

bool EndsBlock(const Token& t) {
    if (t.kind == Tok::End)
        return true;
    if (t.kind != Tok::Keyword)
        return false;
    switch (t.keyword) {
    case Kw::End:
    case Kw::Else:
    case Kw::ElseIf:
    case Kw::Case:
    case Kw::Loop:
    case Kw::Next:
    case Kw::Wend:
        return true;
    default:
        return false;
    }
}

} // namespace

const Token& Parser::Peek(std::size_t ahead) const {
    const std::size_t at = std::min(m_pos + ahead, m_tokens.size() - 1);
    return m_tokens[at];
}

const Token& Parser::Next() {
    const Token& t = Peek();
    if (m_pos < m_tokens.size() - 1)
        ++m_pos;
    return t;
}

bool Parser::IsKeyword(Kw keyword, std::size_t ahead) const {
    const Token& t = Peek(ahead);
    return t.kind == Tok::Keyword && t.keyword == keyword;
}

bool Parser::IsName(std::string_view lower, std::size_t ahead) const {
    const Token& t = Peek(ahead);
    return t.kind == Tok::Name && t.lower == lower;
}

bool Parser::Accept(Tok kind) {
    if (Peek().kind != kind)
        return false;
    Next();
    return true;
}

bool Parser::AcceptKeyword(Kw keyword) {
    if (!IsKeyword(keyword))
        return false;
    Next();
    return true;
}

void Parser::Expect(Tok kind, long error) {
    if (!Accept(kind))
        Fail(error);
}

void Parser::ExpectKeyword(Kw keyword, long error) {
    if (!AcceptKeyword(keyword))
        Fail(error);
}

void Parser::Fail(long error) const {
    FailAt(error, Peek());
}

void Parser::FailAt(long error, const Token& token) const {
    throw CompileError(error, token.line, token.column);
}

bool Parser::AtEndOfStatement() const {
    const Tok k = Peek().kind;
    return k == Tok::NewLine || k == Tok::Colon || k == Tok::End || (m_inlineIf > 0 && IsKeyword(Kw::Else));
}

void Parser::ExpectEndOfStatement() {
    if (!AtEndOfStatement())
        Fail(err::ExpectedEndOfStatement);
}

void Parser::SkipSeparators() {
    while (Peek().kind == Tok::NewLine || Peek().kind == Tok::Colon)
        Next();
}

std::string Parser::ExpectName(std::string* shown) {
    if (Peek().kind != Tok::Name)
        Fail(err::ExpectedIdentifier);
    const Token& t = Next();
    if (shown)
        *shown = t.text;
    return t.lower;
}

void Parser::Declare(const std::string& name, const Token& at) {
    if (!m_declared.insert(name).second)
        FailAt(err::NameRedefined, at);
}

// ---- Programs and procedures ----

Program Parser::ParseProgram() {
    Program program;
    std::vector<std::shared_ptr<Procedure>> procedures;
    for (;;) {
        SkipSeparators();
        const Token& t = Peek();
        if (t.kind == Tok::End)
            break;
        if (t.kind == Tok::Keyword && t.keyword == Kw::Option) {
            Next();
            if (!IsName("explicit"))
                Fail(err::ExpectedIdentifier);
            Next();
            program.explicitNames = true;
        } else if ((t.kind == Tok::Keyword && (t.keyword == Kw::Public || t.keyword == Kw::Private)) &&
                   (IsKeyword(Kw::Function, 1) || IsKeyword(Kw::Sub, 1))) {
            Next();
            procedures.push_back(ParseProcedure(t.keyword == Kw::Public));
        } else if (t.kind == Tok::Keyword && (t.keyword == Kw::Function || t.keyword == Kw::Sub)) {
            procedures.push_back(ParseProcedure(true));
        } else if (EndsBlock(t)) {
            Fail(t.keyword == Kw::Loop   ? err::LoopWithoutDo
                 : t.keyword == Kw::Next ? err::UnexpectedNext
                                         : err::ExpectedStatement);
        } else {
            program.statements.push_back(ParseStatement());
        }
        ExpectEndOfStatement();
    }
    program.declarations = std::move(m_hoisted);
    for (auto& p : procedures) {
        p->explicitNames = program.explicitNames;
        program.procedures.push_back(std::move(p));
    }
    return program;
}

std::shared_ptr<Procedure> Parser::ParseProcedure(bool isPublic) {
    auto proc = std::make_shared<Procedure>();
    const Token& head = Next();
    proc->pos = PositionOf(head);
    proc->isFunction = head.keyword == Kw::Function;
    proc->isPublic = isPublic;
    proc->name = ExpectName(&proc->shown);
    const auto outerDeclared = std::move(m_declared);
    m_declared.clear();
    auto outerHoisted = std::move(m_hoisted);
    m_hoisted.clear();
    m_proc = proc->isFunction ? ProcKind::Function : ProcKind::Sub;
    m_loops.clear();
    if (proc->isFunction)
        Declare(proc->name, head); // its result variable
    if (Accept(Tok::LParen)) {
        if (!Accept(Tok::RParen)) {
            do {
                Parameter p;
                if (AcceptKeyword(Kw::ByVal))
                    p.byVal = true;
                else
                    AcceptKeyword(Kw::ByRef);
                const Token& at = Peek();
                p.name = ExpectName(&p.shown);
                if (Accept(Tok::LParen)) // an array parameter, "a()"
                    Expect(Tok::RParen, err::ExpectedRParen);
                Declare(p.name, at);
                proc->parameters.push_back(std::move(p));
            } while (Accept(Tok::Comma));
            Expect(Tok::RParen, err::ExpectedRParen);
        }
    }
    ExpectEndOfStatement();
    proc->body = ParseBlock();
    ExpectKeyword(Kw::End, err::ExpectedEnd);
    ExpectKeyword(proc->isFunction ? Kw::Function : Kw::Sub,
                  proc->isFunction ? err::ExpectedFunction : err::ExpectedSub);
    m_proc = ProcKind::None;
    m_declared = outerDeclared;
    proc->declarations = std::move(m_hoisted);
    m_hoisted = std::move(outerHoisted);
    return proc;
}

Block Parser::ParseBlock() {
    Nest nest(*this);
    Block block;
    for (;;) {
        SkipSeparators();
        if (EndsBlock(Peek()))
            return block;
        block.push_back(ParseStatement());
        ExpectEndOfStatement();
    }
}

// The statements after a single-line If's Then or Else, up to the line's end (or its Else).
Block Parser::ParseInlineStatements() {
    Nest nest(*this);
    Block block;
    for (;;) {
        if (Peek().kind == Tok::NewLine || Peek().kind == Tok::End || IsKeyword(Kw::Else))
            return block;
        if (Accept(Tok::Colon))
            continue;
        block.push_back(ParseStatement());
        ExpectEndOfStatement();
    }
}

StmtPtr Parser::ParseStatement() {
    const Token& t = Peek();
    if (t.kind == Tok::Name)
        return ParseAssignmentOrCall();
    if (t.kind != Tok::Keyword)
        Fail(err::ExpectedStatement);
    switch (t.keyword) {
    case Kw::Dim:
        return ParseDim();
    case Kw::Private:
    case Kw::Public:
        if (m_proc != ProcKind::None)
            Fail(err::ExpectedStatement);
        return ParseDim();
    case Kw::ReDim:
        return ParseReDim();
    case Kw::Const:
        return ParseConst();
    case Kw::Erase:
        return ParseErase();
    case Kw::If:
        return ParseIf();
    case Kw::Select:
        return ParseSelect();
    case Kw::For:
        return ParseFor();
    case Kw::Do:
        return ParseDo();
    case Kw::While:
        return ParseWhile();
    case Kw::Exit:
        return ParseExit();
    case Kw::On:
        return ParseOnError();
    case Kw::Call:
        return ParseCallKeyword();
    case Kw::Set:
        return ParseSet();
    case Kw::Let:
        Next();
        return ParseAssignmentOrCall();
    default:
        Fail(err::ExpectedStatement);
    }
}

StmtPtr Parser::ParseDim() {
    auto s = NewStmt(StmtKind::Dim, Next());
    do {
        Declaration d;
        const Token& at = Peek();
        d.pos = PositionOf(at);
        d.name = ExpectName(&d.shown);
        if (Accept(Tok::LParen)) {
            d.isArray = true;
            if (!Accept(Tok::RParen)) {
                do {
                    if (Peek().kind != Tok::Number)
                        Fail(err::ExpectedInteger);
                    auto bound = NewExpr(ExprKind::Literal, Peek());
                    bound->literal = Next().number;
                    d.bounds.push_back(std::move(bound));
                } while (Accept(Tok::Comma));
                Expect(Tok::RParen, err::ExpectedRParen);
            }
        }
        Declare(d.name, at);
        s->declarations.push_back(std::move(d));
    } while (Accept(Tok::Comma));
    m_hoisted.push_back(s.get());
    return s;
}

StmtPtr Parser::ParseReDim() {
    auto s = NewStmt(StmtKind::ReDim, Next());
    if (IsName("preserve")) {
        Next();
        s->preserve = true;
    }
    do {
        Declaration d;
        d.pos = PositionOf(Peek());
        d.name = ExpectName(&d.shown);
        d.isArray = true;
        Expect(Tok::LParen, err::ExpectedLParen);
        d.bounds = ParseArgumentList();
        if (d.bounds.empty())
            Fail(err::ExpectedExpression);
        s->declarations.push_back(std::move(d));
    } while (Accept(Tok::Comma));
    return s;
}

StmtPtr Parser::ParseConst() {
    auto s = NewStmt(StmtKind::Const, Next());
    do {
        Declaration d;
        const Token& at = Peek();
        d.pos = PositionOf(at);
        d.name = ExpectName(&d.shown);
        Expect(Tok::Eq, err::ExpectedEqual);
        const Token& valueAt = Peek();
        ExprPtr value = ParseExpression();
        const bool literal = value->kind == ExprKind::Literal ||
                             (value->kind == ExprKind::Unary && value->negate &&
                              value->target->kind == ExprKind::Literal && value->target->literal.IsNumber());
        if (!literal)
            FailAt(err::ExpectedLiteral, valueAt);
        d.bounds.push_back(std::move(value));
        Declare(d.name, at);
        s->declarations.push_back(std::move(d));
    } while (Accept(Tok::Comma));
    m_hoisted.push_back(s.get());
    return s;
}

StmtPtr Parser::ParseErase() {
    auto s = NewStmt(StmtKind::Erase, Next());
    Declaration d;
    d.pos = PositionOf(Peek());
    d.name = ExpectName(&d.shown);
    s->declarations.push_back(std::move(d));
    return s;
}

StmtPtr Parser::ParseIf() {
    auto s = NewStmt(StmtKind::If, Next());
    Branch first;
    first.condition = ParseExpression();
    ExpectKeyword(Kw::Then, err::ExpectedThen);
    if (Peek().kind != Tok::NewLine && Peek().kind != Tok::End) {
        // Single-line form: If c Then a: b [Else c: d]
        ++m_inlineIf;
        first.body = ParseInlineStatements();
        if (AcceptKeyword(Kw::Else)) {
            s->hasElse = true;
            s->body = ParseInlineStatements();
        }
        --m_inlineIf;
        s->branches.push_back(std::move(first));
        return s;
    }
    const int savedInline = m_inlineIf;
    m_inlineIf = 0;
    first.body = ParseBlock();
    s->branches.push_back(std::move(first));
    while (IsKeyword(Kw::ElseIf)) {
        Next();
        Branch b;
        b.condition = ParseExpression();
        ExpectKeyword(Kw::Then, err::ExpectedThen);
        b.body = ParseBlock();
        s->branches.push_back(std::move(b));
    }
    if (AcceptKeyword(Kw::Else)) {
        s->hasElse = true;
        s->body = ParseBlock();
    }
    ExpectKeyword(Kw::End, err::ExpectedEnd);
    ExpectKeyword(Kw::If, err::ExpectedIf);
    m_inlineIf = savedInline;
    return s;
}

StmtPtr Parser::ParseSelect() {
    auto s = NewStmt(StmtKind::Select, Next());
    ExpectKeyword(Kw::Case, err::ExpectedCase);
    s->value = ParseExpression();
    const int savedInline = m_inlineIf;
    m_inlineIf = 0;
    ExpectEndOfStatement();
    SkipSeparators();
    while (AcceptKeyword(Kw::Case)) {
        if (AcceptKeyword(Kw::Else)) {
            s->hasElse = true;
            s->body = ParseBlock();
            break;
        }
        Branch b;
        do {
            b.values.push_back(ParseExpression());
        } while (Accept(Tok::Comma));
        b.body = ParseBlock();
        s->branches.push_back(std::move(b));
    }
    if (!IsKeyword(Kw::End))
        Fail(s->branches.empty() && !s->hasElse ? err::ExpectedCase : err::ExpectedEnd);
    Next();
    ExpectKeyword(Kw::Select, err::ExpectedSelect);
    m_inlineIf = savedInline;
    return s;
}

StmtPtr Parser::ParseFor() {
    const Token& head = Next();
    const bool each = AcceptKeyword(Kw::Each);
    auto s = NewStmt(each ? StmtKind::ForEach : StmtKind::For, head);
    if (Peek().kind != Tok::Name)
        Fail(each ? err::ExpectedIdentifier : err::InvalidForVariable);
    s->target = NewExpr(ExprKind::Name, Peek());
    s->target->shown = Peek().text;
    s->target->name = Next().lower;
    if (each) {
        ExpectKeyword(Kw::In, err::ExpectedIn);
        s->value = ParseExpression();
    } else {
        Expect(Tok::Eq, err::ExpectedEqual);
        s->value = ParseExpression();
        ExpectKeyword(Kw::To, err::ExpectedTo);
        s->limit = ParseExpression();
        if (IsName("step")) {
            Next();
            s->step = ParseExpression();
        }
    }
    const int savedInline = m_inlineIf;
    m_inlineIf = 0;
    m_loops.push_back(ExitKind::For);
    s->body = ParseBlock();
    m_loops.pop_back();
    ExpectKeyword(Kw::Next, err::ExpectedNext);
    if (Peek().kind == Tok::Name)
        Next();
    m_inlineIf = savedInline;
    return s;
}

StmtPtr Parser::ParseDo() {
    auto s = NewStmt(StmtKind::Do, Next());
    if (IsKeyword(Kw::While) || IsKeyword(Kw::Until)) {
        s->until = Next().keyword == Kw::Until;
        s->value = ParseExpression();
    }
    const int savedInline = m_inlineIf;
    m_inlineIf = 0;
    m_loops.push_back(ExitKind::Do);
    s->body = ParseBlock();
    m_loops.pop_back();
    ExpectKeyword(Kw::Loop, err::ExpectedLoop);
    if (IsKeyword(Kw::While) || IsKeyword(Kw::Until)) {
        if (s->value)
            Fail(err::ExpectedEndOfStatement);
        s->until = Next().keyword == Kw::Until;
        s->value = ParseExpression();
        s->testAtTop = false;
    } else if (!AtEndOfStatement()) {
        Fail(err::ExpectedWhileUntilEnd);
    }
    m_inlineIf = savedInline;
    return s;
}

StmtPtr Parser::ParseWhile() {
    auto s = NewStmt(StmtKind::While, Next());
    s->value = ParseExpression();
    const int savedInline = m_inlineIf;
    m_inlineIf = 0;
    m_loops.push_back(ExitKind::While); // While...Wend cannot be left with Exit
    s->body = ParseBlock();
    m_loops.pop_back();
    ExpectKeyword(Kw::Wend, err::ExpectedWend);
    m_inlineIf = savedInline;
    return s;
}

StmtPtr Parser::ParseExit() {
    const Token& head = Next();
    auto s = NewStmt(StmtKind::Exit, head);
    const Token& what = Peek();
    bool valid = false;
    if (what.kind == Tok::Keyword && what.keyword == Kw::Do) {
        s->exit = ExitKind::Do;
        valid = std::find(m_loops.begin(), m_loops.end(), ExitKind::Do) != m_loops.end();
    } else if (what.kind == Tok::Keyword && what.keyword == Kw::For) {
        s->exit = ExitKind::For;
        valid = std::find(m_loops.begin(), m_loops.end(), ExitKind::For) != m_loops.end();
    } else if (what.kind == Tok::Keyword && what.keyword == Kw::Function) {
        s->exit = ExitKind::Function;
        valid = m_proc == ProcKind::Function;
    } else if (what.kind == Tok::Keyword && what.keyword == Kw::Sub) {
        s->exit = ExitKind::Sub;
        valid = m_proc == ProcKind::Sub;
    } else {
        Fail(err::SyntaxError);
    }
    if (!valid)
        FailAt(err::InvalidExit, head);
    Next();
    return s;
}

StmtPtr Parser::ParseOnError() {
    auto s = NewStmt(StmtKind::OnError, Next());
    if (!IsName("error"))
        Fail(err::SyntaxError);
    Next();
    if (AcceptKeyword(Kw::Resume)) {
        ExpectKeyword(Kw::Next, err::SyntaxError);
        s->resumeNext = true;
        return s;
    }
    ExpectKeyword(Kw::GoTo, err::SyntaxError);
    const Token& target = Peek();
    const bool zero = target.kind == Tok::Number && target.number.IsNumber() && ToDouble(target.number) == 0;
    if (!zero)
        Fail(err::SyntaxError); // VBScript has no line labels
    Next();
    s->resumeNext = false;
    return s;
}

StmtPtr Parser::ParseCallKeyword() {
    const Token& head = Next();
    auto s = NewStmt(StmtKind::Call, head);
    if (Peek().kind != Tok::Name)
        Fail(err::ExpectedIdentifier);
    auto callee = NewExpr(ExprKind::Name, Peek());
    callee->shown = Peek().text;
    callee->name = Next().lower;
    s->target = ParsePostfix(std::move(callee));
    return s;
}

StmtPtr Parser::ParseSet() {
    auto s = NewStmt(StmtKind::SetAssign, Next());
    if (Peek().kind != Tok::Name)
        Fail(err::ExpectedIdentifier);
    auto target = NewExpr(ExprKind::Name, Peek());
    target->shown = Peek().text;
    target->name = Next().lower;
    s->target = ParsePostfix(std::move(target));
    Expect(Tok::Eq, err::ExpectedEqual);
    s->value = ParseExpression();
    return s;
}

// "name = value", "name(i) = value", "obj.member = value", or a Sub call: "name", "name a, b",
// "name(a)" (one argument, passed by value), "obj.member a".
StmtPtr Parser::ParseAssignmentOrCall() {
    const Token& first = Peek();
    auto callee = NewExpr(ExprKind::Name, first);
    callee->shown = first.text;
    callee->name = Next().lower;
    while (Peek().kind == Tok::Dot) {
        Next();
        const Token& member = Peek();
        if (member.kind != Tok::Name && member.kind != Tok::Keyword)
            Fail(err::ExpectedIdentifier);
        auto m = NewExpr(ExprKind::Member, member);
        m->shown = member.text;
        m->name = member.lower;
        Next();
        m->target = std::move(callee);
        UpdateDepth(*m);
        CheckDepth(*m, member);
        callee = std::move(m);
    }
    if (Peek().kind == Tok::LParen) {
        const std::size_t open = m_pos;
        const Token& openToken = Peek();
        Next();
        std::vector<ExprPtr> args = ParseArgumentList();
        if (Accept(Tok::Eq)) {
            auto s = NewStmt(StmtKind::Assign, first);
            callee->hasArgs = true;
            callee->args = std::move(args);
            UpdateDepth(*callee);
            CheckDepth(*callee, first);
            s->target = std::move(callee);
            s->value = ParseExpression();
            return s;
        }
        if (AtEndOfStatement()) {
            if (args.size() > 1)
                FailAt(err::ParenthesesOnSubCall, openToken);
            auto s = NewStmt(StmtKind::Call, first);
            if (args.size() == 1) {
                auto paren = NewExpr(ExprKind::Paren, openToken);
                paren->target = std::move(args[0]);
                UpdateDepth(*paren);
                args[0] = std::move(paren);
            }
            callee->args = std::move(args);
            UpdateDepth(*callee);
            s->target = std::move(callee);
            return s;
        }
        // "name (a) + 1, b": the parenthesis opened the first argument.
        m_pos = open;
    }
    if (Accept(Tok::Eq)) {
        auto s = NewStmt(StmtKind::Assign, first);
        s->target = std::move(callee);
        s->value = ParseExpression();
        return s;
    }
    auto s = NewStmt(StmtKind::Call, first);
    if (!AtEndOfStatement())
        callee->args = ParseBareArguments();
    UpdateDepth(*callee);
    CheckDepth(*callee, first);
    s->target = std::move(callee);
    return s;
}

// ---- Expressions ----

ExprPtr Parser::ParseStandaloneExpression() {
    SkipSeparators();
    if (Peek().kind == Tok::End)
        Fail(err::ExpectedExpression);
    ExprPtr e = ParseExpression();
    SkipSeparators();
    if (Peek().kind != Tok::End)
        Fail(err::ExpectedEndOfStatement);
    return e;
}

ExprPtr Parser::ParseExpression() {
    Nest nest(*this);
    return ParseBinaryLevel(0);
}

void Parser::CheckDepth(const Expr& e, const Token& at) const {
    if (e.depth > kMaxDepth)
        FailAt(err::OutOfMemoryCompile, at);
}

ExprPtr Parser::MakeBinary(BinaryOp op, ExprPtr left, ExprPtr right, const Token& at) {
    auto e = NewExpr(ExprKind::Binary, at);
    e->pos = left->pos;
    e->op = op;
    e->left = std::move(left);
    e->right = std::move(right);
    UpdateDepth(*e);
    CheckDepth(*e, at);
    return e;
}

namespace {

// The operator of a token at a precedence level, if it has one there.
std::optional<BinaryOp> OperatorAt(int level, const Token& t) {
    const bool kw = t.kind == Tok::Keyword;
    switch (level) {
    case 0:
        if (kw && t.keyword == Kw::Imp)
            return BinaryOp::Imp;
        break;
    case 1:
        if (kw && t.keyword == Kw::Eqv)
            return BinaryOp::Eqv;
        break;
    case 2:
        if (kw && t.keyword == Kw::Xor)
            return BinaryOp::Xor;
        break;
    case 3:
        if (kw && t.keyword == Kw::Or)
            return BinaryOp::Or;
        break;
    case 4:
        if (kw && t.keyword == Kw::And)
            return BinaryOp::And;
        break;
    case 6:
        switch (t.kind) {
        case Tok::Eq:
            return BinaryOp::Equal;
        case Tok::Ne:
            return BinaryOp::NotEqual;
        case Tok::Lt:
            return BinaryOp::Less;
        case Tok::Gt:
            return BinaryOp::Greater;
        case Tok::Le:
            return BinaryOp::LessEqual;
        case Tok::Ge:
            return BinaryOp::GreaterEqual;
        default:
            if (kw && t.keyword == Kw::Is)
                return BinaryOp::Is;
        }
        break;
    case 7:
        if (t.kind == Tok::Amp)
            return BinaryOp::Concat;
        break;
    case 8:
        if (t.kind == Tok::Plus)
            return BinaryOp::Add;
        if (t.kind == Tok::Minus)
            return BinaryOp::Subtract;
        break;
    case 9:
        if (kw && t.keyword == Kw::Mod)
            return BinaryOp::Mod;
        break;
    case 10:
        if (t.kind == Tok::Backslash)
            return BinaryOp::IntDivide;
        break;
    case 11:
        if (t.kind == Tok::Star)
            return BinaryOp::Multiply;
        if (t.kind == Tok::Slash)
            return BinaryOp::Divide;
        break;
    default:
        break;
    }
    return std::nullopt;
}

constexpr int kNotLevel = 5;
constexpr int kUnaryLevel = 12;

} // namespace

ExprPtr Parser::ParseBinaryLevel(int level) {
    if (level == kNotLevel)
        return ParseNot();
    if (level == kUnaryLevel)
        return ParseUnary();
    ExprPtr left = ParseBinaryLevel(level + 1);
    for (;;) {
        const auto op = OperatorAt(level, Peek());
        if (!op)
            return left;
        const Token& at = Next();
        ExprPtr right = ParseBinaryLevel(level + 1);
        left = MakeBinary(*op, std::move(left), std::move(right), at);
    }
}

ExprPtr Parser::ParseNot() {
    if (!IsKeyword(Kw::Not))
        return ParseBinaryLevel(kNotLevel + 1);
    Nest nest(*this);
    const Token& at = Next();
    auto e = NewExpr(ExprKind::Unary, at);
    e->negate = false;
    e->target = ParseNot();
    UpdateDepth(*e);
    CheckDepth(*e, at);
    return e;
}

ExprPtr Parser::ParseUnary() {
    if (Peek().kind != Tok::Minus && Peek().kind != Tok::Plus)
        return ParsePower();
    Nest nest(*this);
    const Token& at = Next();
    const bool minus = at.kind == Tok::Minus;
    ExprPtr operand = ParseUnary();
    if (!minus)
        return operand;
    auto e = NewExpr(ExprKind::Unary, at);
    e->negate = true;
    e->target = std::move(operand);
    UpdateDepth(*e);
    CheckDepth(*e, at);
    return e;
}

ExprPtr Parser::ParsePower() {
    ExprPtr left = ParsePrimary();
    while (Peek().kind == Tok::Caret) {
        const Token& at = Next();
        ExprPtr right =
            (Peek().kind == Tok::Minus || Peek().kind == Tok::Plus) ? ParseUnary() : ParsePrimary();
        left = MakeBinary(BinaryOp::Power, std::move(left), std::move(right), at);
    }
    return left;
}

ExprPtr Parser::ParsePrimary() {
    const Token& t = Peek();
    switch (t.kind) {
    case Tok::Number:
    case Tok::Date: {
        auto e = NewExpr(ExprKind::Literal, t);
        e->literal = Next().number;
        return e;
    }
    case Tok::String: {
        auto e = NewExpr(ExprKind::Literal, t);
        e->literal = Value::Text(Next().text);
        return e;
    }
    case Tok::LParen: {
        Next();
        auto e = NewExpr(ExprKind::Paren, t);
        e->target = ParseExpression();
        Expect(Tok::RParen, err::ExpectedRParen);
        UpdateDepth(*e);
        CheckDepth(*e, t);
        return ParsePostfix(std::move(e));
    }
    case Tok::Name: {
        auto e = NewExpr(ExprKind::Name, t);
        e->shown = t.text;
        e->name = Next().lower;
        return ParsePostfix(std::move(e));
    }
    case Tok::Keyword:
        break;
    case Tok::NewLine:
    case Tok::End:
    case Tok::Colon:
    case Tok::RParen:
    case Tok::Comma:
        Fail(err::ExpectedExpression);
    default:
        Fail(err::SyntaxError);
    }
    Value literal;
    switch (t.keyword) {
    case Kw::True:
        literal = Value(true);
        break;
    case Kw::False:
        literal = Value(false);
        break;
    case Kw::Empty:
        break;
    case Kw::Null:
        literal = Value(vb::Null{});
        break;
    case Kw::Nothing:
        literal = Value::Nothing();
        break;
    default:
        Fail(err::SyntaxError);
    }
    auto e = NewExpr(ExprKind::Literal, t);
    e->literal = literal;
    Next();
    return e;
}

// Argument lists and members after a name or parenthesis: a(1), a(1)(2), obj.member(3).
ExprPtr Parser::ParsePostfix(ExprPtr base) {
    for (;;) {
        const Token& t = Peek();
        if (t.kind == Tok::LParen) {
            Next();
            std::vector<ExprPtr> args = ParseArgumentList();
            if ((base->kind == ExprKind::Name || base->kind == ExprKind::Member) && !base->hasArgs) {
                base->hasArgs = true;
                base->args = std::move(args);
            } else {
                auto index = NewExpr(ExprKind::Index, t);
                index->target = std::move(base);
                index->args = std::move(args);
                index->hasArgs = true;
                base = std::move(index);
            }
        } else if (t.kind == Tok::Dot) {
            Next();
            const Token& member = Peek();
            if (member.kind != Tok::Name && member.kind != Tok::Keyword)
                Fail(err::ExpectedIdentifier);
            auto m = NewExpr(ExprKind::Member, member);
            m->shown = member.text;
            m->name = member.lower;
            Next();
            m->target = std::move(base);
            base = std::move(m);
        } else {
            return base;
        }
        UpdateDepth(*base);
        CheckDepth(*base, t);
    }
}

// After "(": arguments up to the matching ")".
std::vector<ExprPtr> Parser::ParseArgumentList() {
    std::vector<ExprPtr> args;
    if (Accept(Tok::RParen))
        return args;
    do {
        args.push_back(ParseExpression());
    } while (Accept(Tok::Comma));
    Expect(Tok::RParen, err::ExpectedRParen);
    return args;
}

std::vector<ExprPtr> Parser::ParseBareArguments() {
    std::vector<ExprPtr> args;
    do {
        args.push_back(ParseExpression());
    } while (Accept(Tok::Comma));
    return args;
}

} // namespace script
