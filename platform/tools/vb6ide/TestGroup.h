#pragma once
// Test fixture: a temporary machine holding a copy of the example group in C:\\Projects.
#include "platform/com/Server.h"
#include "platform/win/Profile.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace vb6ide::test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The module's text with a line inserted as the first line of its code, below the hidden
// Attribute lines at its top.
inline std::string WithFirstCodeLine(const std::string& module, const std::string& line) {
    std::size_t at = 0;
    while (module.compare(at, 10, "Attribute ") == 0)
        at = module.find("\r\n", at) + 2;
    return module.substr(0, at) + line + "\r\n" + module.substr(at);
}

// The example group, copied into the machine's C: drive.
class ExampleGroup : public win::MachineTest {
protected:
    void SetUp() override {
        folder = machine.DriveC() / "Projects";
        fs::copy(fs::path(EXAMPLES_FOLDER) / "vb6", folder, fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
        group = (folder / "Demo.vbg").string();
    }

    void InstallAddIn(const char* load) {
        ASSERT_EQ(com::CallServerRegistration(TEST_ADDIN_LIBRARY), com::S_OK);
        ASSERT_TRUE(win::WritePrivateProfileString("Add-Ins32", "TamsikTest.Connect", load, "vbaddin.ini"));
    }

    fs::path Script(const std::string& text) {
        auto file = machine.Path() / "script.txt";
        WriteFile(file, text);
        return file;
    }

    // The files of the group that differ from the copies made at the start, and any new ones.
    std::map<std::string, std::string> Changed() const {
        std::map<std::string, std::string> changed;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            const auto name = fs::relative(entry.path(), folder).string();
            const auto it = files.find(name);
            if (it == files.end() || it->second != ReadFile(entry.path()))
                changed[name] = ReadFile(entry.path());
        }
        return changed;
    }

    fs::path folder;
    std::map<std::string, std::string> files;
    std::string group;
};

} // namespace vb6ide::test
