#pragma once
// script::AssignSlots: numbers the local variables of a procedure, once, when it is parsed.
//
// Every name the procedure's code uses gets a slot (its parameters first, then its result, then
// the names in the order they appear), and every NameExpr, Dim and Const of its code records its
// slot. A call then keeps the procedure's locals in a vector indexed by slot instead of a map by
// name. A slot only says where the local would live: whether the name is a local at all is still
// decided at run time (a name that is no declared local becomes one when it is first assigned and
// no global or field of that name exists), so globals added later by ExecuteGlobal are seen.
#include "platform/script/Ast.h"

namespace script {

void AssignSlots(Procedure& procedure);

} // namespace script
