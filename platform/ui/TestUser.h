#pragma once
// ui::TestUser: the scripted user for GoogleTest tests.
//
// It installs itself as the current user for its lifetime, reports every unexpected interaction as a
// test failure (ADD_FAILURE, naming what came and what was expected) and, when it goes out of scope,
// fails the test for every expected interaction that never came. See ScriptedUser.h for the script.
//
//     TEST(InsertMode, EnterActsAsOK) {
//         ui::TestUser user;
//         user.ExpectDialog("frmInsertOptions").PressKey(ui::vbKeyReturn);
//         ...
//     }
#include <gtest/gtest.h>

#include "platform/ui/ScriptedUser.h"

namespace ui {

class TestUser : public ScriptedUser {
public:
    TestUser()
        : ScriptedUser([](const std::string& message) { ADD_FAILURE() << "scripted user: " << message; }),
          m_scope(*this) {}
    ~TestUser() override { Verify(); }

private:
    UserScope m_scope;
};

} // namespace ui
