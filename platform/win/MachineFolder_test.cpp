// A machine folder that cannot be made: the one message that says so, and every program that shows
// it and exits 1 instead of ending abnormally.
#include "platform/win/Machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tools/vb6ide/RunProgram.h"
#include "platform/win/TestMachine.h"

namespace win {
namespace {

// What MachineFolder() throws for a machine folder named `folder`; "" when it makes it.
std::string MakingFails(const std::filesystem::path& folder) {
    const std::string previous = std::getenv("TAMSIK_MACHINE");
    ::setenv("TAMSIK_MACHINE", folder.c_str(), 1);
    std::string said;
    try {
        MachineFolder();
    } catch (const MachineFolderError& error) {
        said = error.what();
    }
    ::setenv("TAMSIK_MACHINE", previous.c_str(), 1);
    return said;
}

TEST_F(MachineTest, AMachineFolderThatCannotBeMadeIsNamedWithTheReason) {
    const auto file = machine.Path() / "a file";
    std::ofstream(file) << "not a folder";
    const auto blocked = machine.Path() / "blocked";
    std::filesystem::create_directory(blocked);
    std::ofstream(blocked / "drive_c") << "not a folder";
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {"/proc/nope/m", "cannot make the machine folder /proc/nope/m: No such file or directory"},
        {file, "cannot make the machine folder " + file.string() + ": Not a directory"},
        {blocked,
         "cannot make the machine folder " + blocked.string() + ": drive_c/Windows: Not a directory"},
    };
    for (const auto& [folder, message] : cases)
        EXPECT_EQ(MakingFails(folder), message) << folder;
}

TEST(MachineFolder, EveryProgramSaysThatItCannotMakeTheMachineFolder) {
    const std::string examples = std::string(TAMSIK_SOURCE_DIR) + "/examples";
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {TAMSIK_VB6IDE, {examples + "/vb6/DemoLib/DemoLib.vbp", "--do", "list"}},
        {TAMSIK_VB6IDE, {"--do", "list"}},
        {TAMSIK_VB6IDE, {examples + "/vb6/DemoLib/DemoLib.vbp", "/make", "/out", "b.log"}},
        {TAMSIK_PLINDOR, {examples + "/builder/Demo.bpf"}},
        {TAMSIK_PLINDOR, {}},
        {TAMSIK_REG, {"query", "HKEY_CURRENT_USER"}},
        {TAMSIK_REGSVR32, {"/s", "x.dll"}},
        {TAMSIK_MSINFO32, {}},
        {TAMSIK_PILVEX, {}},
    };
    const std::string previous = std::getenv("TAMSIK_MACHINE");
    ::setenv("TAMSIK_MACHINE", "/proc/nope/m", 1);
    for (const auto& [program, arguments] : cases) {
        const auto run = vb6ide::test::RunProgram(program, arguments);
        const auto name = std::filesystem::path(program).filename().string();
        EXPECT_EQ(run.exitCode, 1) << name << "\n" << run.output;
        EXPECT_NE(run.output.find(
                      name + ": cannot make the machine folder /proc/nope/m: No such file or directory\n"),
                  std::string::npos)
            << name << "\n"
            << run.output;
    }
    ::setenv("TAMSIK_MACHINE", previous.c_str(), 1);
}

} // namespace
} // namespace win
