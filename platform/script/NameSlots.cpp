/*
 * Numbers every local name of a procedure by walking its syntax tree once. AssignSlots clears the
 * procedure's slot map, gives the parameters and then the result their slots, and hands the body
 * to SlotAssigner. SlotAssigner walks statements and expressions recursively and adds each new
 * lower-case name to the same `procedure.slots` map it numbers from. Names, Dims and Consts store
 * their number on the tree node. ReDim and Erase only reserve a slot.
 */
#include "platform/script/NameSlots.h"

namespace script {

namespace {

class SlotAssigner {
public:
    explicit SlotAssigner(Procedure& procedure) : m_procedure(procedure) {}

    // The map's size is read before the insertion, so a new name takes the next number and a name
    // already present keeps its own. Example: with {a:0, b:1}, SlotOf("c") returns 2 and
    // SlotOf("a") returns 0 again, adding nothing.
    int SlotOf(const std::string& lower) {
        const auto [it, added] =
            m_procedure.slots.try_emplace(lower, static_cast<int>(m_procedure.slots.size()));
        return it->second;
    }

    void Visit(Block& block) {
        for (auto& stmt : block)
            Visit(*stmt);
    }

    void Visit(ExprList& list) {
        for (auto& e : list)
            Visit(*e);
    }

    void Visit(Expr& e) {
        switch (e.kind) {
        case ExprKind::Name: {
            auto& name = e.As<NameExpr>();
            // The name gets a slot and a pointer to this procedure; its call arguments are walked
            // as well.
            name.slot = SlotOf(name.name.lower);
            name.scope = &m_procedure;
            Visit(name.args);
            break;
        }
        case ExprKind::Member: {
            auto& member = e.As<MemberExpr>();
            // The member name itself takes no slot, because it names a member, not a local. Only
            // the object expression, when there is one, and the arguments are walked.
            if (member.object)
                Visit(*member.object);
            Visit(member.args);
            break;
        }
        case ExprKind::Index: {
            auto& index = e.As<IndexExpr>();
            Visit(*index.target);
            Visit(index.args);
            break;
        }
        case ExprKind::Paren:
            Visit(*e.As<ParenExpr>().inner);
            break;
        case ExprKind::Negate:
        case ExprKind::Not:
            Visit(*e.As<UnaryExpr>().operand);
            break;
        case ExprKind::Binary: {
            auto& binary = e.As<BinaryExpr>();
            Visit(*binary.left);
            Visit(*binary.right);
            break;
        }
        // These hold no names, so nothing is numbered.
        case ExprKind::Literal:
        case ExprKind::New:
        case ExprKind::Me:
            break;
        }
    }

    void Visit(Stmt& stmt) {
        switch (stmt.kind) {
        case StmtKind::Assign: {
            auto& assign = stmt.As<AssignStmt>();
            Visit(*assign.target);
            Visit(*assign.value);
            break;
        }
        case StmtKind::Call:
            Visit(*stmt.As<CallStmt>().call);
            break;
        case StmtKind::Dim:
            for (VariableDecl& v : stmt.As<DimStmt>().variables)
                v.slot = SlotOf(v.name.lower);
            break;
        case StmtKind::ReDim:
            for (ReDimItem& item : stmt.As<ReDimStmt>().items) {
                // The slot is reserved, but its number is not stored on the item; the bound
                // expressions are still walked for the names they use.
                SlotOf(item.name.lower);
                Visit(item.bounds);
            }
            break;
        case StmtKind::Const:
            for (ConstDecl& c : stmt.As<ConstStmt>().constants)
                c.slot = SlotOf(c.name.lower);
            break;
        case StmtKind::Erase:
            SlotOf(stmt.As<EraseStmt>().name.lower);
            break;
        case StmtKind::If: {
            auto& branches = stmt.As<IfStmt>();
            for (IfBranch& branch : branches.branches) {
                Visit(*branch.condition);
                Visit(branch.body);
            }
            Visit(branches.elseBody);
            break;
        }
        case StmtKind::Select: {
            auto& select = stmt.As<SelectStmt>();
            Visit(*select.subject);
            for (CaseBranch& branch : select.cases) {
                Visit(branch.values);
                Visit(branch.body);
            }
            Visit(select.elseBody);
            break;
        }
        case StmtKind::For: {
            auto& loop = stmt.As<ForStmt>();
            Visit(*loop.counter);
            Visit(*loop.start);
            Visit(*loop.limit);
            // Step is optional.
            if (loop.step)
                Visit(*loop.step);
            Visit(loop.body);
            break;
        }
        case StmtKind::ForEach: {
            auto& loop = stmt.As<ForEachStmt>();
            Visit(*loop.element);
            Visit(*loop.collection);
            Visit(loop.body);
            break;
        }
        case StmtKind::Do: {
            auto& loop = stmt.As<DoStmt>();
            // Condition is optional.
            if (loop.condition)
                Visit(*loop.condition);
            Visit(loop.body);
            break;
        }
        case StmtKind::While: {
            auto& loop = stmt.As<WhileStmt>();
            Visit(*loop.condition);
            Visit(loop.body);
            break;
        }
        case StmtKind::With: {
            auto& with = stmt.As<WithStmt>();
            Visit(*with.object);
            Visit(with.body);
            break;
        }
        // These carry no expressions to walk.
        case StmtKind::Exit:
        case StmtKind::OnError:
        case StmtKind::Nothing:
            break;
        }
    }

private:
    Procedure& m_procedure;
};

} // namespace

void AssignSlots(Procedure& procedure) {
    SlotAssigner assigner(procedure);
    // Clearing first makes numbering restart from 0 when a procedure is numbered again.
    procedure.slots.clear();
    procedure.parameterSlots.clear();
    // Parameters take slots 0 to n-1 in order. Example: Function F(a, b) gives a 0 and b 1, and
    // the result "f" then gets 2.
    for (const Parameter& p : procedure.parameters)
        procedure.parameterSlots.push_back(assigner.SlotOf(p.name.lower));
    // A procedure without a result gets -1; with one, the result shares the slot of the
    // procedure's own name.
    procedure.resultSlot = procedure.HasResult() ? assigner.SlotOf(procedure.name.lower) : -1;
    assigner.Visit(procedure.body);
}

} // namespace script
