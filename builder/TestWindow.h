#pragma once
// Test fixture of the main window and the program: the example projects copied to C:\Work, the
// current folder C:\Work\builder (where the example build project's relative paths start), the event
// log under C:\Tools, and the splitter control's class served by this program under its class name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "builder/TestBuilder.h"
#include "builder/frmBuilder.h"
#include "platform/ui/ControlClasses.h"
#include "platform/vb/App.h"
#include "shared/RegistryTools.h"
#include "splitter/tqvSplitter2.h"

namespace builder_test {

class WindowTest : public BuilderTest {
protected:
    void SetUp() override {
        const auto work = machine.DriveC() / "Work";
        std::filesystem::create_directories(work);
        std::filesystem::copy(std::filesystem::path(EXAMPLES_FOLDER) / "vb6", work / "vb6",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(std::filesystem::path(EXAMPLES_FOLDER) / "builder", work / "builder",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(work / "vb6" / "bin");
        std::filesystem::create_directories(machine.DriveC() / "Tools");
        m_folder = std::filesystem::current_path();
        std::filesystem::current_path(work / "builder");
        m_appPath = vb::App().Path();
        vb::App().SetPath("C:\\Tools");
        vb::App().SetTitle("Plindor");
        if (WithSplitter())
            m_splitterClass.emplace(frmBuilder::SplitterClass, [] {
                return std::make_shared<TamsikSplitter::tqvSplitter2>(nullptr, "");
            });
        // The VB program, as its set-up registers it.
        RegistryTools::subSetRegistryValue(frmBuilder::VBCommandKey, "", "\"C:\\VB\\vb6ide.exe\" \"%1\"");
    }
    void TearDown() override {
        ui::ReleaseDefaultForms();
        std::filesystem::current_path(m_folder);
        vb::App().SetPath(m_appPath);
        m_splitterClass.reset();
    }
    virtual bool WithSplitter() const { return true; }

    std::filesystem::path m_folder;
    std::string m_appPath;
    std::optional<ui::ScopedControlClass> m_splitterClass; // the class served for this test only
};

} // namespace builder_test
