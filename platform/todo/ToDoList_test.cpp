#include "platform/todo/ToDoList.h"

#include "platform/todo/frmToDo.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

namespace {

class ToDo : public win::MachineTest {};

TEST_F(ToDo, MembersByPositionKeepTheListInItsFile) {
    auto list = std::make_shared<todo::ToDoList>();
    const std::string file = "C:\\Work\\todo.dat";
    // The file's folder is made first so that SaveList has somewhere to write.
    win::MkDir("C:\\Work");
    EXPECT_EQ(list->MemberName(2), "DataFile");
    EXPECT_EQ(list->MemberName(4), "ReadOnly");
    EXPECT_EQ(list->MemberName(5), "Caption");
    EXPECT_EQ(list->MemberName(6), "ShowList");
    EXPECT_EQ(list->MemberName(7), "SaveList");
    EXPECT_EQ(list->MemberName(8), "LoadList");

    list->Let(list->MemberName(2), vb::Variant(file));
    list->Call(list->MemberName(8)); // no file yet: empty
    EXPECT_EQ(list->Items().size(), 0u);
    list->SetItems({"Write tests", "Ship"});
    list->Call(list->MemberName(7));
    EXPECT_EQ(win::ReadFileBytes(win::ToNative(file), todo::kMaxDataFileSize), "Write tests\r\nShip\r\n");

    // The second object shares only the path with the first, so its items can come only from the
    // file.
    auto again = std::make_shared<todo::ToDoList>();
    again->SetDataFile(file);
    again->LoadList();
    EXPECT_EQ(again->Items(), (std::vector<std::string>{"Write tests", "Ship"}));
}

TEST_F(ToDo, ClosingTheWindowHandsTheItemsBackAndRaisesUnloaded) {
    auto list = std::make_shared<todo::ToDoList>();
    list->SetCaption("To Do..");
    int unloaded = 0;
    list->Unloaded = [&] { ++unloaded; };
    list->ShowList();
    ASSERT_NE(list->Window(), nullptr);
    // The list keeps its window after it is closed, so this reference stays valid through
    // UserClose.
    auto& window = *list->Window();
    EXPECT_EQ(window.Caption(), "To Do..");
    window.txtItem.UserType("Call the client");
    window.cmdAdd.UserClick();
    // Closing runs Form_Unload, which hands the typed item back with no SaveList.
    window.UserClose();
    EXPECT_EQ(unloaded, 1);
    EXPECT_EQ(list->Items(), (std::vector<std::string>{"Call the client"}));
}

TEST_F(ToDo, AReadOnlyListCannotBeChangedAndAListWithoutFileRaises) {
    auto list = std::make_shared<todo::ToDoList>();
    // The flag is set by name, through the setter that converts the Variant with CBool.
    list->Let("ReadOnly", vb::Variant(true));
    list->ShowList();
    EXPECT_FALSE(list->Window()->cmdAdd.Enabled());
    EXPECT_FALSE(list->Window()->cmdRemove.Enabled());
    // DataFile was never set, so both calls raise before any file is touched.
    EXPECT_THROW(list->SaveList(), vb::Error);
    EXPECT_THROW(list->LoadList(), vb::Error);
}

} // namespace
