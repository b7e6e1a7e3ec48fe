#pragma once
// todo::ToDoEvents: the outgoing interface of the to-do list component (ToDoList.h).
//
// A holder of the component reaches its event through this interface, which is all inline so that a
// client module needs nothing of the component's library:
//
//     auto list = com::CreateObject(todo::kClassId);
//     if (auto* events = dynamic_cast<todo::ToDoEvents*>(list.get()))
//         events->Unloaded = [this] { ... };
#include <functional>

namespace todo {

class ToDoEvents {
public:
    virtual ~ToDoEvents() = default;

    // Raised when the list's window has been closed.
    std::function<void()> Unloaded;
};

} // namespace todo
