#pragma once
// todo::ToDoList: a small to-do list component, an in-process server of its own ("Dorrin.ToDoList",
// class {69A234D1-A51B-4A14-9454-D3F7A77DDD8D}, interface {69A234D0-A51B-4A14-9454-D3F7A77DDD8D}).
//
// Its members, in dispatch position order (clients may address them by position, from 1):
//   1 Version   text, read-only: the component's version
//   2 DataFile  text: the Windows path of the file that keeps the list
//   3 Count     number, read-only: the items in the list
//   4 ReadOnly  flag (a number or Boolean): while True the list cannot be changed in its window
//   5 Caption   text: the window's caption
//   6 ShowList  shows the list's window (modeless) and returns
//   7 SaveList  writes the list to DataFile
//   8 LoadList  reads the list from DataFile; a missing file gives an empty list
// and its event Unloaded (ToDoEvents.h), raised when its window has been closed.
//
// The data file is text, one item per line ending in CR LF; it is written to a temporary file and
// renamed into place. LoadList and SaveList raise 75 for a file that cannot be read or written and
// 76 for a missing folder; DataFile must be set first (error 5 otherwise). LoadList reads only a
// regular file (75 naming any other, never waiting on a pipe) of at most kMaxDataFileSize bytes (7
// naming a larger one); the list is then left as it was.
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/todo/ToDoEvents.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace todo {

// The largest data file LoadList reads.
inline constexpr std::size_t kMaxDataFileSize = 16 * 1024 * 1024;

inline constexpr const char* kClassId = "{69A234D1-A51B-4A14-9454-D3F7A77DDD8D}";
inline constexpr const char* kInterfaceId = "{69A234D0-A51B-4A14-9454-D3F7A77DDD8D}";
inline constexpr const char* kProgId = "Dorrin.ToDoList";

class frmToDo;

class ToDoList : public com::Dispatch, public ToDoEvents, public std::enable_shared_from_this<ToDoList> {
public:
    ToDoList();
    ~ToDoList() override;

    const std::string& DataFile() const noexcept { return m_dataFile; }
    void SetDataFile(std::string value) { m_dataFile = std::move(value); }
    bool ReadOnly() const noexcept { return m_readOnly; }
    void SetReadOnly(bool value) noexcept { m_readOnly = value; }
    const std::string& Caption() const noexcept { return m_caption; }
    void SetCaption(std::string value) { m_caption = std::move(value); }
    const std::vector<std::string>& Items() const noexcept { return m_items; }
    void SetItems(std::vector<std::string> items) { m_items = std::move(items); }

    void ShowList();
    void SaveList() const;
    void LoadList();

    // The window, while it is open (for tests); nullptr otherwise.
    frmToDo* Window() const noexcept { return m_window.get(); }

private:
    friend class frmToDo;
    void WindowClosed();

    std::string m_dataFile;
    bool m_readOnly{false};
    std::string m_caption{"To Do"};
    std::vector<std::string> m_items;
    std::shared_ptr<frmToDo> m_window;
};

} // namespace todo
