/*
 * Builds the syntax tree of a VBScript program from its token list by recursive descent: a Program
 * of top-level statements, classes, procedures and hoisted Dim and Const declarations. A cursor,
 * m_pos, walks m_tokens; Peek, Accept and Expect look at it and move it, and Fail or FailAt throw
 * CompileError with the line and column of a token. State shared by the parse methods is saved and
 * restored around each construct: the names declared in the current scope, the hoisted
 * declarations, the kinds of open loops that Exit checks, the count of open single-line Ifs that
 * decides where a statement ends, and the count of open With blocks. Nest counts nesting of blocks
 * and expressions, and Finish records the depth of each finished expression node; either limit
 * fails with OutOfMemoryCompile. Expressions descend through numbered precedence levels, with
 * OperatorAt naming the operator found at each level.
 */
#include "platform/script/Parser.h"

#include "platform/script/NameSlots.h"

#include <algorithm>
#include <utility>

namespace script {

// Counts one level of nesting for as long as it lives.
class Parser::Nest {
public:
    // Counts before it checks, so the limit includes this level. Each ParseBlock, ParseExpression,
    // Not and sign takes one level, so both deep blocks and long runs of nested operators reach
    // kMaxNesting and fail at the current token.
    explicit Nest(Parser& parser) : m_parser(parser) {
        if (++m_parser.m_nesting > kMaxNesting)
            m_parser.Fail(err::OutOfMemoryCompile);
    }
    ~Nest() { --m_parser.m_nesting; }
    // Not copyable, so no copy can decrement the shared counter a second time.
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

private:
    Parser& m_parser;
};

namespace {

Position PositionOf(const Token& t) {
    return {t.line, t.column};
}

// Keeps the lower-case form for lookups and the spelling as written.
Name NameOf(const Token& t) {
    return Name{t.lower, t.text};
}

// A null expression, such as the missing object of a With-relative member, counts as height 0.
int DepthOf(const ExprPtr& e) {
    return e ? e->depth : 0;
}

// The tallest expression in the list; an empty list gives 0.
int DepthOf(const ExprList& list) {
    int d = 0;
    for (const auto& e : list)
        d = std::max(d, DepthOf(e));
    return d;
}

// The height of the children of a node.
int ChildDepth(const Expr& e) {
    // Literals, New and Me have no children, so they give 0; every other kind takes the maximum
    // over its operands and argument lists.
    switch (e.kind) {
    case ExprKind::Name:
        return DepthOf(e.As<NameExpr>().args);
    case ExprKind::Member: {
        const auto& m = e.As<MemberExpr>();
        return std::max(DepthOf(m.object), DepthOf(m.args));
    }
    case ExprKind::Index: {
        const auto& i = e.As<IndexExpr>();
        return std::max(DepthOf(i.target), DepthOf(i.args));
    }
    case ExprKind::Paren:
        return DepthOf(e.As<ParenExpr>().inner);
    case ExprKind::Negate:
    case ExprKind::Not:
        return DepthOf(e.As<UnaryExpr>().operand);
    case ExprKind::Binary: {
        const auto& b = e.As<BinaryExpr>();
        return std::max(DepthOf(b.left), DepthOf(b.right));
    }
    case ExprKind::Literal:
    case ExprKind::New:
    case ExprKind::Me:
        return 0;
    }
    // Reached only for a kind value outside the listed cases.
    return 0;
}

// Tokens that close a block: ParseBlock stops at them without consuming them, and the caller
// checks which one came.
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
    // Clamps to the last token, so looking past the end keeps returning that token. m_tokens must
    // not be empty.
    const std::size_t at = std::min(m_pos + ahead, m_tokens.size() - 1);
    return m_tokens[at];
}

const Token& Parser::Next() {
    const Token& t = Peek();
    // Does not move beyond the last token, so repeated Next calls at the end go on returning it.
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
    // Besides a line break, colon or end of input, a statement ends at Else or "End If" inside a
    // single-line If and at a closing "End Sub/Function/Property/Class", which allows "x = 1 End
    // Sub" on one line.
    return k == Tok::NewLine || k == Tok::Colon || k == Tok::End || (m_inlineIf > 0 && IsKeyword(Kw::Else)) ||
           (m_inlineIf > 0 && AtEndIf()) || AtEndOfProcedureOrClass();
}

// "End If" closing a single-line If on its own line ("If a Then b End If").
bool Parser::AtEndIf() const {
    return IsKeyword(Kw::End) && IsKeyword(Kw::If, 1);
}

// "End Sub", "End Function" or "End Property" right after a statement ("x = 1 End Sub"), and
// "End Class" right after a member of a class ("Public x End Class", "End Function End Class").
bool Parser::AtEndOfProcedureOrClass() const {
    if (!IsKeyword(Kw::End))
        return false;
    // Outside a procedure, only "End Class" inside a class ends a statement early.
    if (m_proc == ProcKind::None)
        return m_inClass && IsKeyword(Kw::Class, 1);
    // Property is a name token and not a keyword, so it is matched by its lower-case text.
    return IsKeyword(Kw::Sub, 1) || IsKeyword(Kw::Function, 1) || IsName("property", 1);
}

void Parser::ExpectEndOfStatement() {
    if (!AtEndOfStatement())
        Fail(err::ExpectedEndOfStatement);
}

// Skips blank lines and colons, which separate statements.
void Parser::SkipSeparators() {
    while (Peek().kind == Tok::NewLine || Peek().kind == Tok::Colon)
        Next();
}

bool Parser::AcceptName(std::string_view lower) {
    if (!IsName(lower))
        return false;
    Next();
    return true;
}

Name Parser::ExpectName() {
    // Keyword tokens are rejected here, unlike after a dot.
    if (Peek().kind != Tok::Name)
        Fail(err::ExpectedIdentifier);
    return NameOf(Next());
}

// After ".": a member's name may be a reserved word (obj.Next, dict.Exists).
Name Parser::ExpectMemberName() {
    const Token& t = Peek();
    if (t.kind != Tok::Name && t.kind != Tok::Keyword)
        Fail(err::ExpectedIdentifier);
    return NameOf(Next());
}

ExprPtr Parser::Finish(ExprPtr e, const Token& at) const {
    // A node is one taller than its tallest child, so each operator or argument list that wraps
    // another adds one; the error is reported at the token that made the node.
    e->depth = ChildDepth(*e) + 1;
    if (e->depth > kMaxDepth)
        FailAt(err::OutOfMemoryCompile, at);
    return e;
}

void Parser::Declare(const std::string& name, const Token& at) {
    // Names arrive in lower case, so "X" and "x" clash; the error points at the second
    // declaration.
    if (!m_declared.insert(name).second)
        FailAt(err::NameRedefined, at);
}

// ---- Programs, procedures and classes ----

Program Parser::ParseProgram() {
    Program program;
    // Each top-level item, whether Option, Class, procedure or statement, must be followed by an
    // end of statement.
    for (;;) {
        SkipSeparators();
        const Token& t = Peek();
        if (t.kind == Tok::End)
            break;
        // "Option Explicit" is accepted anywhere at top level, and it applies to the whole
        // program.
        if (IsKeyword(Kw::Option)) {
            Next();
            if (!AcceptName("explicit"))
                Fail(err::ExpectedIdentifier);
            program.explicitNames = true;
        } else if (IsKeyword(Kw::Class)) {
            program.classes.push_back(ParseClass());
        } else if (AtTopLevelProcedure()) {
            ParseTopLevelProcedure();
        } else if (EndsBlock(t)) {
            // Stray closing keywords get their own errors: a lone Loop gives LoopWithoutDo, a lone
            // Next gives UnexpectedNext, and the others give ExpectedStatement.
            Fail(t.keyword == Kw::Loop   ? err::LoopWithoutDo
                 : t.keyword == Kw::Next ? err::UnexpectedNext
                                         : err::ExpectedStatement);
        } else {
            program.statements.push_back(ParseStatement());
        }
        ExpectEndOfStatement();
    }
    // The flag is copied only after everything is parsed, so a procedure written before "Option
    // Explicit" gets it too. m_procedures also holds procedures found inside top-level blocks.
    program.declarations = std::move(m_hoisted);
    for (auto& p : m_procedures) {
        p->explicitNames = program.explicitNames;
        program.procedures.push_back(std::move(p));
    }
    return program;
}

// At a procedure's head (Function, Sub or Property, maybe after Public/Private [Default]) outside
// any procedure or class.
bool Parser::AtTopLevelProcedure() const {
    if (m_proc != ProcKind::None || m_inClass)
        return false;
    const bool access = IsKeyword(Kw::Public) || IsKeyword(Kw::Private);
    // Offset of Function/Sub/Property: 0 for "Sub", 1 for "Private Sub", 2 for "Public Default
    // Function".
    const std::size_t head = access ? (IsName("default", 1) ? 2 : 1) : 0;
    return IsKeyword(Kw::Function, head) || IsKeyword(Kw::Sub, head) || IsName("property", head);
}

// A procedure of the program, also inside a top-level block ("If x Then Sub S ... End Sub End If"):
// VBScript defines it whatever the block does.
void Parser::ParseTopLevelProcedure() {
    const bool access = IsKeyword(Kw::Public) || IsKeyword(Kw::Private);
    // Default is allowed only on class members; the error points at the Default token.
    if (access && IsName("default", 1))
        FailAt(err::MustBeInsideClass, Peek(1));
    // A procedure without Private is public.
    const bool isPublic = !IsKeyword(Kw::Private);
    if (access)
        Next();
    m_procedures.push_back(ParseProcedure(isPublic, false, false));
}

std::vector<Parameter> Parser::ParseParameters() {
    std::vector<Parameter> parameters;
    // No parenthesis at all, or an empty "()", gives no parameters.
    if (!Accept(Tok::LParen) || Accept(Tok::RParen))
        return parameters;
    do {
        Parameter p;
        if (AcceptKeyword(Kw::ByVal))
            p.byVal = true;
        else
            AcceptKeyword(Kw::ByRef);
        const Token& at = Peek();
        p.name = ExpectName();
        // The empty parentheses of an array parameter are consumed; nothing more is recorded.
        if (Accept(Tok::LParen)) // an array parameter, "a()"
            Expect(Tok::RParen, err::ExpectedRParen);
        // Parameters share the procedure's fresh scope, so a repeated parameter, or one named like
        // a Function, raises NameRedefined.
        Declare(p.name.lower, at);
        parameters.push_back(std::move(p));
    } while (Accept(Tok::Comma));
    Expect(Tok::RParen, err::ExpectedRParen);
    return parameters;
}

// At Function, Sub or Property (after Public/Private [Default]).
std::shared_ptr<Procedure> Parser::ParseProcedure(bool isPublic, bool isDefault, bool inClass) {
    auto proc = std::make_shared<Procedure>();
    const Token& head = Next();
    proc->pos = PositionOf(head);
    proc->isPublic = isPublic;
    proc->isDefault = isDefault;
    Kw endKeyword = head.keyword;
    // Closing-keyword error for Function and Sub; the Property branch replaces it below.
    long endError = head.keyword == Kw::Function ? err::ExpectedFunction : err::ExpectedSub;
    if (head.kind == Tok::Keyword && head.keyword == Kw::Function) {
        proc->kind = ProcedureKind::Function;
    } else if (head.kind == Tok::Keyword && head.keyword == Kw::Sub) {
        proc->kind = ProcedureKind::Sub;
    } else { // Property Get | Let | Set
        // Property procedures exist only inside a class.
        if (!inClass)
            FailAt(err::MustBeInsideClass, head);
        if (AcceptName("get"))
            proc->kind = ProcedureKind::PropertyGet;
        else if (AcceptKeyword(Kw::Let))
            proc->kind = ProcedureKind::PropertyLet;
        else if (AcceptKeyword(Kw::Set))
            proc->kind = ProcedureKind::PropertySet;
        else
            Fail(err::ExpectedLetSetGet);
        // None marks that the closing word is the name token "property" and not a keyword.
        endKeyword = Kw::None;
        endError = err::ExpectedProperty;
    }
    // Let and Set properties cannot be Default.
    if (isDefault && proc->kind != ProcedureKind::PropertyGet && proc->kind != ProcedureKind::Function &&
        proc->kind != ProcedureKind::Sub)
        FailAt(err::DefaultOnlyOnGet, head);
    proc->name = ExpectName();
    // The outer names and hoisted declarations are set aside and the procedure starts empty. A
    // moved-from container is cleared here because its contents are otherwise unspecified. Both
    // are restored after "End".
    const auto outerDeclared = std::move(m_declared);
    m_declared.clear();
    auto outerHoisted = std::move(m_hoisted);
    m_hoisted.clear();
    m_proc = proc->kind == ProcedureKind::Function ? ProcKind::Function
             : proc->kind == ProcedureKind::Sub    ? ProcKind::Sub
                                                   : ProcKind::Property;
    // An Exit inside the procedure must not see loops of the surrounding code, and an enclosing
    // single-line If must not end the procedure's statements at its Else.
    const auto outerLoops = std::exchange(m_loops, {});
    const int outerInline = std::exchange(m_inlineIf, 0);
    // The result variable's name is declared first, so a parameter or Dim of that name clashes.
    if (proc->HasResult())
        Declare(proc->name.lower, head); // its result variable
    proc->parameters = ParseParameters();
    if ((proc->kind == ProcedureKind::PropertyLet || proc->kind == ProcedureKind::PropertySet) &&
        proc->parameters.empty())
        FailAt(err::PropertyNeedsArgument, head);
    // Class_Initialize and Class_Terminate must take no arguments.
    if (inClass && (proc->name.lower == "class_initialize" || proc->name.lower == "class_terminate") &&
        !proc->parameters.empty())
        FailAt(err::InitializeArguments, head);
    ExpectEndOfStatement();
    // The body runs up to the first block-ending token, which must be End followed by the
    // procedure's own keyword.
    proc->body = ParseBlock();
    ExpectKeyword(Kw::End, err::ExpectedEnd);
    if (endKeyword == Kw::None) {
        if (!AcceptName("property"))
            Fail(endError);
    } else {
        ExpectKeyword(endKeyword, endError);
    }
    m_proc = ProcKind::None;
    m_loops = outerLoops;
    m_inlineIf = outerInline;
    m_declared = outerDeclared;
    proc->declarations = std::move(m_hoisted);
    m_hoisted = std::move(outerHoisted);
    // Runs on the finished procedure, after its body and declarations are in place.
    AssignSlots(*proc);
    return proc;
}

// Class Name ... End Class: fields (Public, Private, Dim) and procedures.
std::shared_ptr<ClassDef> Parser::ParseClass() {
    auto cls = std::make_shared<ClassDef>();
    const Token& head = Next();
    // Classes cannot be nested or declared inside a procedure.
    if (m_proc != ProcKind::None || m_inClass)
        FailAt(err::ExpectedStatement, head);
    cls->pos = PositionOf(head);
    const Token& nameAt = Peek();
    cls->name = ExpectName();
    // Declared in the outer scope, before that scope is swapped out below, so a class clashes with
    // a top-level variable of the same name.
    Declare(cls->name.lower, nameAt);
    ExpectEndOfStatement();
    const auto outerDeclared = std::move(m_declared);
    m_declared.clear();
    m_inClass = true;
    // Keyed by name and kind, so Property Get X and Property Let X may coexist, but two Property
    // Get X clash.
    std::set<std::pair<std::string, ProcedureKind>> procedureNames;
    bool hasDefault = false;
    for (;;) {
        SkipSeparators();
        if (IsKeyword(Kw::End))
            break;
        const Token& at = Peek();
        if (at.kind == Tok::End)
            Fail(err::ExpectedEnd);
        const bool access = IsKeyword(Kw::Public) || IsKeyword(Kw::Private);
        const bool isDefault = access && IsName("default", 1);
        // Same offsets as in AtTopLevelProcedure, for example 2 for "Public Default Property".
        const std::size_t procHead = access ? (isDefault ? 2 : 1) : 0;
        if (IsKeyword(Kw::Function, procHead) || IsKeyword(Kw::Sub, procHead) ||
            IsName("property", procHead)) {
            const bool isPublic = !IsKeyword(Kw::Private);
            if (isDefault && !isPublic)
                FailAt(err::DefaultNeedsPublic, at);
            if (access)
                Next();
            // Consumes the Default word left after the access keyword. Only one Default is allowed
            // per class.
            if (isDefault) {
                if (hasDefault)
                    FailAt(err::MultipleDefaults, at);
                hasDefault = true;
                Next();
            }
            // The procedure name's token: one past Function or Sub, or two past Property because
            // of Get/Let/Set.
            const Token& procNameAt = Peek(IsName("property") ? 2 : 1);
            auto proc = ParseProcedure(isPublic, isDefault, true);
            // A field declared earlier sits in m_declared, since ParseProcedure restored the class
            // scope.
            const bool fieldClash = m_declared.count(proc->name.lower) > 0;
            if (fieldClash || !procedureNames.insert({proc->name.lower, proc->kind}).second)
                FailAt(err::NameRedefined, procNameAt);
            // Class procedures always get explicitNames set, whatever Option Explicit says.
            proc->explicitNames = true;
            cls->procedures.push_back(std::move(proc));
        } else if (IsKeyword(Kw::Public) || IsKeyword(Kw::Private) || IsKeyword(Kw::Dim)) {
            auto fields = ParseDim();
            // The reverse check: a field declared after a procedure of the same name. The error
            // points at the start of the field line.
            for (const auto& v : fields->variables)
                for (const auto& [name, kind] : procedureNames)
                    if (name == v.name.lower)
                        FailAt(err::NameRedefined, at);
            cls->fields.push_back(std::move(fields));
        } else {
            Fail(err::ExpectedStatement);
        }
        ExpectEndOfStatement();
    }
    // Consumes the End found at the top of the loop.
    Next(); // End
    ExpectKeyword(Kw::Class, err::ExpectedClass);
    m_inClass = false;
    m_declared = outerDeclared;
    return cls;
}

// ---- Statements ----

Block Parser::ParseBlock() {
    // Each block takes one nesting level for as long as it is parsed.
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
        // Unlike ParseBlock, a line break ends the body; only colons separate its statements.
        if (Peek().kind == Tok::NewLine || Peek().kind == Tok::End || IsKeyword(Kw::Else) || AtEndIf())
            return block;
        if (Accept(Tok::Colon))
            continue;
        block.push_back(ParseStatement());
        ExpectEndOfStatement();
    }
}

StmtPtr Parser::ParseStatement() {
    // The callback fires once every kStatementsPerProgress statements, counted across the whole
    // parse.
    if (m_progress && ++m_statements % kStatementsPerProgress == 0)
        m_progress();
    const Token& t = Peek();
    if (t.kind == Tok::Name) {
        // "Stop" is a statement only when nothing follows it on the line; otherwise, as in "stop =
        // 1", it is an ordinary name.
        if (t.lower == "stop" &&
            (Peek(1).kind == Tok::NewLine || Peek(1).kind == Tok::Colon || Peek(1).kind == Tok::End)) {
            return std::make_unique<NothingStmt>(PositionOf(Next()));
        }
        return ParseAssignmentOrCall();
    }
    // A statement starting with ".", such as ".x = 1", refers to a member of the With object.
    if (t.kind == Tok::Dot) // outside a With this is run-time error 505
        return ParseAssignmentOrCall();
    // A procedure inside a top-level block goes into m_procedures, and the block keeps an empty
    // statement in its place.
    if (AtTopLevelProcedure()) {
        ParseTopLevelProcedure();
        return std::make_unique<NothingStmt>(PositionOf(t));
    }
    if (t.kind != Tok::Keyword)
        Fail(err::ExpectedStatement);
    switch (t.keyword) {
    case Kw::Dim:
        return ParseDim();
    case Kw::Private:
    case Kw::Public:
        // Public and Private are not statements inside a procedure.
        if (m_proc != ProcKind::None)
            Fail(err::ExpectedStatement);
        if (IsKeyword(Kw::Const, 1)) {
            // Consumes Public/Private; ParseConst then consumes Const.
            Next();
            return ParseConst();
        }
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
    case Kw::With:
        return ParseWith();
    case Kw::Call:
        return ParseCallKeyword();
    case Kw::Set:
        return ParseSet();
    case Kw::Let:
        // The optional Let is dropped, so "Let x = 1" parses like "x = 1".
        Next();
        return ParseAssignmentOrCall();
    case Kw::Class:
        FailAt(err::ExpectedStatement, t);
    default:
        Fail(err::ExpectedStatement);
    }
}

// Dim, Public or Private and a list of names, maybe with the sizes of a fixed array.
std::unique_ptr<DimStmt> Parser::ParseDim() {
    const Token& head = Next();
    auto s = std::make_unique<DimStmt>(PositionOf(head));
    // Dim and Public give public variables; only Private gives private ones.
    s->isPublic = !(head.kind == Tok::Keyword && head.keyword == Kw::Private);
    do {
        VariableDecl d;
        const Token& at = Peek();
        d.pos = PositionOf(at);
        d.name = ExpectName();
        if (Accept(Tok::LParen)) {
            d.isArray = true;
            if (!Accept(Tok::RParen)) {
                do {
                    // Bounds must be number literals. ToLong rounds half to even, so "Dim a(2.5)"
                    // gives a bound of 2.
                    if (Peek().kind != Tok::Number)
                        Fail(err::ExpectedInteger);
                    d.bounds.push_back(ToLong(Next().number));
                } while (Accept(Tok::Comma));
                Expect(Tok::RParen, err::ExpectedRParen);
            }
        }
        Declare(d.name.lower, at);
        s->variables.push_back(std::move(d));
    } while (Accept(Tok::Comma));
    // Class fields are kept in the class's field list and not hoisted. The stored pointer is
    // borrowed from the statement that the caller takes ownership of.
    if (!m_inClass || m_proc != ProcKind::None)
        m_hoisted.push_back(s.get());
    return s;
}

StmtPtr Parser::ParseReDim() {
    auto s = std::make_unique<ReDimStmt>(PositionOf(Next()));
    // Preserve is a name token, so it is matched by text.
    s->preserve = AcceptName("preserve");
    do {
        ReDimItem item;
        item.pos = PositionOf(Peek());
        item.name = ExpectName();
        Expect(Tok::LParen, err::ExpectedLParen);
        const Token& boundsAt = Peek();
        item.bounds = ParseArgumentList();
        const auto omitted = [](const ExprPtr& e) {
            return e->kind == ExprKind::Literal && e->As<LiteralExpr>().value.IsOmitted();
        };
        // "ReDim a()" and any omitted bound, as in "ReDim a(1, )", fail at the first token after
        // "(".
        if (item.bounds.empty() || std::any_of(item.bounds.begin(), item.bounds.end(), omitted))
            FailAt(err::ExpectedExpression, boundsAt);
        s->items.push_back(std::move(item));
    } while (Accept(Tok::Comma));
    return s;
}

StmtPtr Parser::ParseConst() {
    auto s = std::make_unique<ConstStmt>(PositionOf(Next()));
    do {
        ConstDecl d;
        const Token& at = Peek();
        d.pos = PositionOf(at);
        d.name = ExpectName();
        Expect(Tok::Eq, err::ExpectedEqual);
        const Token& valueAt = Peek();
        ExprPtr value = ParseExpression();
        // Only literals are accepted, plus a minus sign before a number literal, which is folded
        // here: "Const a = -5" stores -5, while "Const a = 1 + 2" fails with ExpectedLiteral.
        if (value->kind == ExprKind::Literal) {
            d.value = value->As<LiteralExpr>().value;
        } else if (value->kind == ExprKind::Negate &&
                   value->As<UnaryExpr>().operand->kind == ExprKind::Literal &&
                   value->As<UnaryExpr>().operand->As<LiteralExpr>().value.IsNumber()) {
            d.value = Negate(value->As<UnaryExpr>().operand->As<LiteralExpr>().value);
        } else {
            FailAt(err::ExpectedLiteral, valueAt);
        }
        Declare(d.name.lower, at);
        s->constants.push_back(std::move(d));
    } while (Accept(Tok::Comma));
    // Constants are always hoisted, in whatever scope they appear.
    m_hoisted.push_back(s.get());
    return s;
}

StmtPtr Parser::ParseErase() {
    const Token& head = Next();
    return std::make_unique<EraseStmt>(PositionOf(head), ExpectName());
}

StmtPtr Parser::ParseIf() {
    auto s = std::make_unique<IfStmt>(PositionOf(Next()));
    IfBranch first;
    first.condition = ParseExpression();
    ExpectKeyword(Kw::Then, err::ExpectedThen);
    // Anything other than a line break after Then, even a colon, selects the single-line form.
    if (Peek().kind != Tok::NewLine && Peek().kind != Tok::End) {
        // Single-line form: If c Then a: b [Else c: d]
        ++m_inlineIf;
        first.body = ParseInlineStatements();
        if (AcceptKeyword(Kw::Else))
            s->elseBody = ParseInlineStatements();
        // An optional "End If" on the same line closes the single-line form; both of its words are
        // consumed.
        if (AtEndIf()) {
            Next();
            Next();
        }
        --m_inlineIf;
        s->branches.push_back(std::move(first));
        return s;
    }
    // A block If may sit inside a single-line If ("If a Then If b Then" followed by a new line),
    // so the count is cleared while the block is parsed and restored afterwards.
    const int savedInline = m_inlineIf;
    m_inlineIf = 0;
    first.body = ParseBlock();
    s->branches.push_back(std::move(first));
    while (AcceptKeyword(Kw::ElseIf)) {
        IfBranch b;
        b.condition = ParseExpression();
        ExpectKeyword(Kw::Then, err::ExpectedThen);
        b.body = ParseBlock();
        s->branches.push_back(std::move(b));
    }
    if (AcceptKeyword(Kw::Else))
        s->elseBody = ParseBlock();
    ExpectKeyword(Kw::End, err::ExpectedEnd);
    ExpectKeyword(Kw::If, err::ExpectedIf);
    m_inlineIf = savedInline;
    return s;
}

StmtPtr Parser::ParseSelect() {
    auto s = std::make_unique<SelectStmt>(PositionOf(Next()));
    // Select must be followed by Case.
    ExpectKeyword(Kw::Case, err::ExpectedCase);
    s->subject = ParseExpression();
    const int savedInline = m_inlineIf;
    m_inlineIf = 0;
    ExpectEndOfStatement();
    SkipSeparators();
    bool hasElse = false;
    while (AcceptKeyword(Kw::Case)) {
        // Case Else ends the list of branches; any Case after it then fails the End check below.
        if (AcceptKeyword(Kw::Else)) {
            hasElse = true;
            s->elseBody = ParseBlock();
            break;
        }
        CaseBranch b;
        do {
            b.values.push_back(ParseExpression());
        } while (Accept(Tok::Comma));
        b.body = ParseBlock();
        s->cases.push_back(std::move(b));
    }
    // With no branch at all, the error is ExpectedCase, as when a statement comes before the first
    // Case; otherwise it is ExpectedEnd.
    if (!IsKeyword(Kw::End))
        Fail(s->cases.empty() && !hasElse ? err::ExpectedCase : err::ExpectedEnd);
    Next();
    ExpectKeyword(Kw::Select, err::ExpectedSelect);
    m_inlineIf = savedInline;
    return s;
}

// Keeps the kind of an open loop for Exit while its body is parsed.
class Parser::LoopScope {
public:
    // Clears the single-line-If count for the loop body and pushes the loop kind; the destructor
    // undoes both in reverse order.
    LoopScope(Parser& parser, ExitKind kind) : m_parser(parser), m_savedInline(parser.m_inlineIf) {
        m_parser.m_inlineIf = 0;
        m_parser.m_loops.push_back(kind);
    }
    ~LoopScope() {
        m_parser.m_loops.pop_back();
        m_parser.m_inlineIf = m_savedInline;
    }
    LoopScope(const LoopScope&) = delete;
    LoopScope& operator=(const LoopScope&) = delete;

private:
    Parser& m_parser;
    int m_savedInline;
};

std::unique_ptr<NameExpr> Parser::ParseLoopVariable(long error) {
    if (Peek().kind != Tok::Name)
        Fail(error);
    const Token& t = Next();
    return std::make_unique<NameExpr>(PositionOf(t), NameOf(t));
}

StmtPtr Parser::ParseFor() {
    const Token& head = Next();
    // For Each takes a name, In and a collection; its loop counts as For for Exit For.
    if (AcceptKeyword(Kw::Each)) {
        auto s = std::make_unique<ForEachStmt>(PositionOf(head), ParseLoopVariable(err::ExpectedIdentifier));
        ExpectKeyword(Kw::In, err::ExpectedIn);
        s->collection = ParseExpression();
        {
            LoopScope loop(*this, ExitKind::For);
            s->body = ParseBlock();
        }
        ExpectKeyword(Kw::Next, err::ExpectedNext);
        return s;
    }
    // A non-name after For gives InvalidForVariable, unlike For Each.
    auto s = std::make_unique<ForStmt>(PositionOf(head), ParseLoopVariable(err::InvalidForVariable));
    Expect(Tok::Eq, err::ExpectedEqual);
    s->start = ParseExpression();
    ExpectKeyword(Kw::To, err::ExpectedTo);
    s->limit = ParseExpression();
    // Step is a name token; without it, step stays null.
    if (AcceptName("step"))
        s->step = ParseExpression();
    {
        LoopScope loop(*this, ExitKind::For);
        s->body = ParseBlock();
    }
    ExpectKeyword(Kw::Next, err::ExpectedNext);
    // A name after Next, as in "Next i", is consumed and not kept.
    if (Peek().kind == Tok::Name)
        Next();
    return s;
}

StmtPtr Parser::ParseDo() {
    auto s = std::make_unique<DoStmt>(PositionOf(Next()));
    // A condition after Do tests at the top; Until is recorded as a flag on the same condition.
    if (IsKeyword(Kw::While) || IsKeyword(Kw::Until)) {
        s->until = Next().keyword == Kw::Until;
        s->condition = ParseExpression();
    }
    {
        LoopScope loop(*this, ExitKind::Do);
        s->body = ParseBlock();
    }
    ExpectKeyword(Kw::Loop, err::ExpectedLoop);
    if (IsKeyword(Kw::While) || IsKeyword(Kw::Until)) {
        // A condition at both ends, "Do While a ... Loop Until b", is rejected.
        if (s->condition)
            Fail(err::ExpectedEndOfStatement);
        s->until = Next().keyword == Kw::Until;
        s->condition = ParseExpression();
        // Set only for the bottom form, so Do without a condition leaves condition null.
        s->testAtTop = false;
    } else if (!AtEndOfStatement()) {
        Fail(err::ExpectedWhileUntilEnd);
    }
    return s;
}

StmtPtr Parser::ParseWhile() {
    const Token& head = Next();
    auto s = std::make_unique<WhileStmt>(PositionOf(head), ParseExpression());
    {
        // For example, "Do: While x: Exit Do: Wend: Loop" is valid, because the Do is still open
        // beneath the While.
        LoopScope loop(*this, ExitKind::While); // While...Wend cannot be left with Exit
        s->body = ParseBlock();
    }
    ExpectKeyword(Kw::Wend, err::ExpectedWend);
    return s;
}

StmtPtr Parser::ParseExit() {
    const Token& head = Next();
    const Token& what = Peek();
    auto loopOpen = [&](ExitKind kind) {
        return std::find(m_loops.begin(), m_loops.end(), kind) != m_loops.end();
    };
    ExitKind kind = ExitKind::Do;
    bool valid = false;
    if (what.kind == Tok::Keyword && what.keyword == Kw::Do) {
        // The assignment inside the call records the kind. Any open Do or For qualifies, not only
        // the innermost loop.
        valid = loopOpen(kind = ExitKind::Do);
    } else if (what.kind == Tok::Keyword && what.keyword == Kw::For) {
        valid = loopOpen(kind = ExitKind::For);
    } else if (what.kind == Tok::Keyword && what.keyword == Kw::Function) {
        kind = ExitKind::Function;
        // Exit Function, Sub and Property check only the kind of the enclosing procedure.
        valid = m_proc == ProcKind::Function;
    } else if (what.kind == Tok::Keyword && what.keyword == Kw::Sub) {
        kind = ExitKind::Sub;
        valid = m_proc == ProcKind::Sub;
    } else if (what.kind == Tok::Name && what.lower == "property") {
        kind = ExitKind::Property;
        valid = m_proc == ProcKind::Property;
    } else {
        // An unknown word after Exit fails at that word; an Exit that does not fit its context
        // fails at Exit itself.
        Fail(err::SyntaxError);
    }
    if (!valid)
        FailAt(err::InvalidExit, head);
    Next();
    return std::make_unique<ExitStmt>(PositionOf(head), kind);
}

StmtPtr Parser::ParseOnError() {
    const Token& head = Next();
    if (!AcceptName("error"))
        Fail(err::SyntaxError);
    // "On Error Resume Next" gives true; "On Error GoTo 0" gives false.
    if (AcceptKeyword(Kw::Resume)) {
        ExpectKeyword(Kw::Next, err::SyntaxError);
        return std::make_unique<OnErrorStmt>(PositionOf(head), true);
    }
    ExpectKeyword(Kw::GoTo, err::SyntaxError);
    const Token& target = Peek();
    // Any number literal whose value is zero is accepted as the target.
    const bool zero = target.kind == Tok::Number && target.number.IsNumber() && ToDouble(target.number) == 0;
    if (!zero)
        Fail(err::SyntaxError); // VBScript has no line labels
    Next();
    return std::make_unique<OnErrorStmt>(PositionOf(head), false);
}

StmtPtr Parser::ParseWith() {
    const Token& head = Next();
    auto s = std::make_unique<WithStmt>(PositionOf(head), ParseExpression());
    const int savedInline = m_inlineIf;
    m_inlineIf = 0;
    ExpectEndOfStatement();
    // Read by ParseAssignmentOrCall to decide whether a spaced "." begins an argument.
    ++m_withBlocks;
    s->body = ParseBlock();
    --m_withBlocks;
    ExpectKeyword(Kw::End, err::ExpectedEnd);
    ExpectKeyword(Kw::With, err::ExpectedWith);
    m_inlineIf = savedInline;
    return s;
}

StmtPtr Parser::ParseCallKeyword() {
    const Token& head = Next();
    // The parenthesised form must end in a member or index; a plain "Call (x)" fails.
    if (Peek().kind == Tok::LParen) { // "Call (New C).Method"
        ExprPtr callee = ParsePrimary();
        if (callee->kind != ExprKind::Member && callee->kind != ExprKind::Index)
            Fail(err::ExpectedIdentifier);
        return std::make_unique<CallStmt>(PositionOf(head), std::move(callee));
    }
    if (Peek().kind != Tok::Name && Peek().kind != Tok::Dot)
        Fail(err::ExpectedIdentifier);
    // Postfix parsing takes the whole argument list, so "Call F(1, 2)" gives F both arguments.
    return std::make_unique<CallStmt>(PositionOf(head), ParsePostfix(ParseReferenceStart()));
}

StmtPtr Parser::ParseSet() {
    const Token& head = Next();
    if (Peek().kind != Tok::Name && Peek().kind != Tok::Dot)
        Fail(err::ExpectedIdentifier);
    ExprPtr target = ParsePostfix(ParseReferenceStart());
    // Name and member targets may carry arguments ("Set a(1) = x"); a further index, as in "Set
    // a(1)(2) = x", fails.
    if (target->kind != ExprKind::Name && target->kind != ExprKind::Member)
        Fail(err::ExpectedEqual);
    Expect(Tok::Eq, err::ExpectedEqual);
    // true marks the assignment as a Set.
    return std::make_unique<AssignStmt>(PositionOf(head), true, std::move(target), ParseExpression());
}

// "name = value", "name(i) = value", "obj.member(i).x = value", or a Sub call: "name", "name a, b",
// "name(a)" (one argument, passed by value), "obj.member a".
StmtPtr Parser::ParseAssignmentOrCall() {
    const Token& first = Peek();
    ExprPtr callee = ParseReferenceStart();
    const auto bare = [](const Expr& e) { // a name or member without an argument list yet
        return (e.kind == ExprKind::Name && !e.As<NameExpr>().hasArgs) ||
               (e.kind == ExprKind::Member && !e.As<MemberExpr>().hasArgs);
    };
    for (;;) {
        if (Peek().kind == Tok::Dot) {
            // In a With block, a blank before the dot starts a call's arguments with a member of the
            // With's object: "Check .prop = 1, .prop".
            if (Peek().spaceBefore && m_withBlocks > 0 && bare(*callee))
                break;
            callee = ParseMember(std::move(callee));
            continue;
        }
        if (Peek().kind != Tok::LParen)
            break;
        // Remembered so that the parenthesis can be parsed again as part of the first bare
        // argument.
        const std::size_t open = m_pos;
        const Token& openToken = Next();
        ExprList args = ParseArgumentList();
        // A dot, parenthesis or "=" after the list shows that it belongs to the reference: "a(1).b
        // = 2", "a(1)(2)", "a(1) = 2".
        if (Peek().kind == Tok::Dot || Peek().kind == Tok::LParen || Peek().kind == Tok::Eq) {
            AttachArguments(callee, std::move(args), openToken);
            continue;
        }
        if (AtEndOfStatement()) {
            // "F(a, b)" as a statement raises ParenthesesOnSubCall.
            if (args.size() > 1)
                FailAt(err::ParenthesesOnSubCall, openToken);
            // The single argument of "F(a)" is wrapped in a parenthesis node and given its depth.
            if (args.size() == 1)
                args[0] =
                    Finish(std::make_unique<ParenExpr>(PositionOf(openToken), std::move(args[0])), openToken);
            if (bare(*callee)) {
                if (callee->kind == ExprKind::Name)
                    callee->As<NameExpr>().args = std::move(args);
                else
                    callee->As<MemberExpr>().args = std::move(args);
            } else {
                // A callee that already has arguments, as in "a.b(1)(2)", is indexed instead.
                callee =
                    std::make_unique<IndexExpr>(PositionOf(openToken), std::move(callee), std::move(args));
            }
            return std::make_unique<CallStmt>(PositionOf(first), Finish(std::move(callee), first));
        }
        // "name (a) + 1, b": the parenthesis opened the first argument.
        m_pos = open;
        break;
    }
    if (Accept(Tok::Eq)) {
        // Only names and members, with or without arguments, can be assigned; an index fails at
        // the statement's first token.
        if (callee->kind != ExprKind::Name && callee->kind != ExprKind::Member)
            FailAt(err::ExpectedStatement, first);
        return std::make_unique<AssignStmt>(PositionOf(first), false, std::move(callee), ParseExpression());
    }
    if (!AtEndOfStatement()) {
        // A callee that already has arguments cannot take bare ones, so "F(1) 2" fails.
        if (!bare(*callee))
            Fail(err::ExpectedEndOfStatement);
        ExprList args = ParseBareArguments();
        if (callee->kind == ExprKind::Name)
            callee->As<NameExpr>().args = std::move(args);
        else
            callee->As<MemberExpr>().args = std::move(args);
    }
    // "Me" alone, or with bare arguments, is not a statement; "Me.x = 1" is a member and passes.
    if (callee->kind == ExprKind::Me)
        FailAt(err::InvalidMe, first);
    return std::make_unique<CallStmt>(PositionOf(first), Finish(std::move(callee), first));
}

// ---- Expressions ----

ExprPtr Parser::ParseStandaloneExpression() {
    SkipSeparators();
    // Used for a text holding just one expression: separators may surround it, but nothing else
    // may follow.
    if (Peek().kind == Tok::End)
        Fail(err::ExpectedExpression);
    ExprPtr e = ParseExpression();
    SkipSeparators();
    if (Peek().kind != Tok::End)
        Fail(err::ExpectedEndOfStatement);
    return e;
}

ExprPtr Parser::ParseExpression() {
    // Each expression, including each parenthesised or argument expression, takes one nesting
    // level.
    Nest nest(*this);
    return ParseBinaryLevel(0);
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

// Not binds looser than comparisons, so "Not a = b" is Not (a = b), and "a And Not b" works
// because And's right operand starts at this level.
constexpr int kNotLevel = 5;
constexpr int kPowerLevel = 12;

} // namespace

ExprPtr Parser::ParseBinaryLevel(int level) {
    if (level == kNotLevel)
        return ParseNot();
    if (level == kPowerLevel)
        return ParsePower();
    // Each level parses its operands at the next level, then loops, so operators of one level
    // group to the left: "a - b - c" is (a - b) - c and "a = b = c" is (a = b) = c.
    ExprPtr left = ParseBinaryLevel(level + 1);
    for (;;) {
        const auto op = OperatorAt(level, Peek());
        if (!op)
            return left;
        const Token& at = Next();
        ExprPtr right = ParseBinaryLevel(level + 1);
        // The node takes the position of its left operand, while a depth error is reported at the
        // operator.
        const Position pos = left->pos;
        left = Finish(std::make_unique<BinaryExpr>(pos, *op, std::move(left), std::move(right)), at);
    }
}

ExprPtr Parser::ParseNot() {
    if (!IsKeyword(Kw::Not))
        return ParseBinaryLevel(kNotLevel + 1);
    // Each Not counts one level, and ParseNot calls itself, so "Not Not x" nests.
    Nest nest(*this);
    const Token& at = Next();
    return Finish(std::make_unique<UnaryExpr>(ExprKind::Not, PositionOf(at), ParseNot()), at);
}

// ^ is left-associative and its operands may carry signs: "-3 ^ 2" is 9, "2 ^ -1" is 0.5.
ExprPtr Parser::ParsePower() {
    ExprPtr left = ParseUnary();
    while (Peek().kind == Tok::Caret) {
        const Token& at = Next();
        // Operands come from ParseUnary, so signs bind tighter than ^, and "2 ^ 3 ^ 2" is (2 ^ 3)
        // ^ 2, which is 64.
        ExprPtr right = ParseUnary();
        const Position pos = left->pos;
        left =
            Finish(std::make_unique<BinaryExpr>(pos, BinaryOp::Power, std::move(left), std::move(right)), at);
    }
    return left;
}

ExprPtr Parser::ParseUnary() {
    if (Peek().kind != Tok::Minus && Peek().kind != Tok::Plus)
        return ParsePrimary();
    // Each sign counts one level, because "- - - x" recurses once per sign.
    Nest nest(*this);
    const Token& at = Next();
    const bool minus = at.kind == Tok::Minus;
    ExprPtr operand = ParseUnary();
    // A unary plus adds no node; "+x" gives the node of x itself.
    if (!minus)
        return operand;
    return Finish(std::make_unique<UnaryExpr>(ExprKind::Negate, PositionOf(at), std::move(operand)), at);
}

ExprPtr Parser::ParsePrimary() {
    const Token& t = Peek();
    switch (t.kind) {
    case Tok::Number:
    case Tok::Date:
        // Number and date tokens carry their value in the number field.
        return std::make_unique<LiteralExpr>(PositionOf(t), Next().number);
    case Tok::String:
        return std::make_unique<LiteralExpr>(PositionOf(t), Value::Text(Next().text));
    case Tok::LParen: {
        Next();
        ExprPtr inner = ParseExpression();
        Expect(Tok::RParen, err::ExpectedRParen);
        // Postfixes may follow a parenthesis: "(New C).Run", "(a)(1)".
        return ParsePostfix(Finish(std::make_unique<ParenExpr>(PositionOf(t), std::move(inner)), t));
    }
    case Tok::Name:
        return ParsePostfix(ParseReferenceStart());
    case Tok::Dot:
        return ParsePostfix(ParseReferenceStart());
    case Tok::Keyword:
        break;
    case Tok::NewLine:
    case Tok::End:
    case Tok::Colon:
    case Tok::RParen:
    case Tok::Comma:
        // Running into a line end, ")" or "," where an operand belongs gives ExpectedExpression;
        // other stray tokens give SyntaxError.
        Fail(err::ExpectedExpression);
    default:
        Fail(err::SyntaxError);
    }
    // The Empty keyword keeps this default-constructed Value.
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
    // New takes only a class name; any argument list is left to the caller's checks.
    case Kw::New: {
        Next();
        const Name name = ExpectName();
        return std::make_unique<NewExpr>(PositionOf(t), name);
    }
    default:
        Fail(err::SyntaxError);
    }
    // The keyword is consumed only after it is known to be a literal.
    Next();
    return std::make_unique<LiteralExpr>(PositionOf(t), std::move(literal));
}

// A name, Me, or ".name" inside With.
ExprPtr Parser::ParseReferenceStart() {
    const Token& t = Peek();
    // A leading dot starts a member with a null object, meaning the With object.
    if (t.kind == Tok::Dot)
        return ParseMember(nullptr);
    Next();
    if (t.lower == "me" && t.text.size() == 2) // not "[me]"; outside a class, the global object
        return std::make_unique<MeExpr>(PositionOf(t));
    return std::make_unique<NameExpr>(PositionOf(t), NameOf(t));
}

// At ".": object.name (object null inside With).
ExprPtr Parser::ParseMember(ExprPtr object) {
    // The member's position is that of its name, not of the dot.
    Next(); // "."
    const Token& at = Peek();
    Name name = ExpectMemberName();
    return Finish(std::make_unique<MemberExpr>(PositionOf(at), std::move(object), std::move(name)), at);
}

// An argument list after a reference: the arguments of a name or member that has none yet, else
// a further index on the result.
void Parser::AttachArguments(ExprPtr& base, ExprList args, const Token& at) {
    // The first list on a name or member becomes its arguments and sets hasArgs; a later list, as
    // in "a(1)(2)", wraps the whole reference in an index node. Either way the depth is computed
    // again.
    if (base->kind == ExprKind::Name && !base->As<NameExpr>().hasArgs) {
        base->As<NameExpr>().hasArgs = true;
        base->As<NameExpr>().args = std::move(args);
    } else if (base->kind == ExprKind::Member && !base->As<MemberExpr>().hasArgs) {
        base->As<MemberExpr>().hasArgs = true;
        base->As<MemberExpr>().args = std::move(args);
    } else {
        base = std::make_unique<IndexExpr>(PositionOf(at), std::move(base), std::move(args));
    }
    base = Finish(std::move(base), at);
}

// Argument lists and members after a name or parenthesis: a(1), a(1)(2), obj.member(3).
ExprPtr Parser::ParsePostfix(ExprPtr base) {
    // Consumes any chain of parentheses and dots: "a.b(1).c(2)(3)".
    for (;;) {
        const Token& t = Peek();
        if (t.kind == Tok::LParen) {
            Next();
            AttachArguments(base, ParseArgumentList(), t);
        } else if (t.kind == Tok::Dot) {
            base = ParseMember(std::move(base));
        } else {
            return base;
        }
    }
}

// After "(": arguments up to the matching ")".
ExprList Parser::ParseArgumentList() {
    ExprList args;
    // "F()" gives no arguments at all, not one omitted argument.
    if (Accept(Tok::RParen))
        return args;
    do {
        // A ")" right after a comma adds a trailing omitted argument: "F(a, )" gives a and
        // Omitted.
        args.push_back(ParseArgument(Peek().kind == Tok::RParen));
    } while (Accept(Tok::Comma));
    Expect(Tok::RParen, err::ExpectedRParen);
    return args;
}

ExprList Parser::ParseBareArguments() {
    ExprList args;
    do {
        // Called only when the statement has not ended, so "F , b" starts with an omitted argument
        // and "F a," ends with one.
        args.push_back(ParseArgument(AtEndOfStatement()));
    } while (Accept(Tok::Comma));
    return args;
}

// One argument of a list; an omitted one ("F(a, , c)", or none before the list's end) is the
// value Value::Omitted().
ExprPtr Parser::ParseArgument(bool atListEnd) {
    // Checks for a missing argument before parsing, so "F(a, , c)" yields a, Omitted, c without
    // trying to parse a comma as an expression.
    if (Peek().kind == Tok::Comma || atListEnd)
        return std::make_unique<LiteralExpr>(PositionOf(Peek()), Value::Omitted());
    return ParseExpression();
}

} // namespace script
