#pragma once
// Test support for the engine's tests: a private machine whose add-in folder is C:\Pilvex (App.Path),
// with the shared instances and forms released after each test.
//
//   class MyTest : public engine_test::EngineTest {};
//   TEST_F(MyTest, X) { Write(AddInFolder() / "pfx.dat", "TextBox=txt\r\n"); ... }
#include "addin/engine/AddInGlobals.h"
#include "platform/ui/Form.h"
#include "platform/vb/App.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace engine_test {

inline void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        std::filesystem::create_directories(AddInFolder());
        m_previousPath = vb::App().Path();
        m_previousTitle = vb::App().Title();
        vb::App().SetPath("C:\\Pilvex");
        vb::App().SetTitle("Pilvex");
    }
    ~EngineTest() override {
        ReleaseSharedObjects();
        ui::ReleaseDefaultForms();
        SetAutoSaveRoutine({});
        vb::App().SetPath(m_previousPath);
        vb::App().SetTitle(m_previousTitle);
    }

    std::filesystem::path AddInFolder() const { return machine.DriveC() / "Pilvex"; }

    win::TestMachine machine;

private:
    std::string m_previousPath;
    std::string m_previousTitle;
};

} // namespace engine_test
