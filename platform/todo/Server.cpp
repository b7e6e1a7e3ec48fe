// The to-do list's in-process server: one creatable class, todo::ToDoList.
#include "platform/com/Server.h"
#include "platform/todo/ToDoList.h"

namespace {

std::vector<com::ServerClass> Classes() {
    return {{com::GUID::Parse(todo::kClassId), todo::kProgId, "Dorrin to-do list",
             [] { return std::make_shared<todo::ToDoList>(); }}};
}

} // namespace

TAMSIK_COM_SERVER(Classes)
