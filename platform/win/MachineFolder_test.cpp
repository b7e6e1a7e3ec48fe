// A machine folder that cannot be made: the one message that says so, and every program that shows
// it and exits 1 instead of ending abnormally.
#include "platform/win/Machine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

// The output of a command, standard output and error together, with its exit code.
std::pair<std::string, int> Output(const std::string& command) {
    FILE* pipe = ::popen((command + " </dev/null 2>&1").c_str(), "r");
    if (!pipe)
        return {"popen failed", -1};
    std::string output;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(MachineFolder, EveryProgramSaysThatItCannotMakeTheMachineFolder) {
    const std::string examples = std::string("'") + TAMSIK_SOURCE_DIR + "/examples";
    const std::pair<const char*, std::string> cases[] = {
        {"vb6ide", TAMSIK_VB6IDE " " + examples + "/vb6/DemoLib/DemoLib.vbp' --do list"},
        {"vb6ide", TAMSIK_VB6IDE " --do list"},
        {"vb6ide", TAMSIK_VB6IDE " " + examples + "/vb6/DemoLib/DemoLib.vbp' /make /out b.log"},
        {"plindor", TAMSIK_PLINDOR " " + examples + "/builder/Demo.bpf'"},
        {"plindor", TAMSIK_PLINDOR},
        {"tamsik-reg", TAMSIK_REG " query HKEY_CURRENT_USER"},
        {"regsvr32", TAMSIK_REGSVR32 " /s x.dll"},
        {"msinfo32", TAMSIK_MSINFO32},
        {"pilvex", TAMSIK_PILVEX},
    };
    for (const auto& [program, command] : cases) {
        const auto [output, code] =
            Output("TAMSIK_MACHINE=/proc/nope/m ASAN_OPTIONS=detect_leaks=0 " + command);
        EXPECT_EQ(code, 1) << command << "\n" << output;
        EXPECT_NE(output.find(std::string(program) +
                              ": cannot make the machine folder /proc/nope/m: No such file or directory\n"),
                  std::string::npos)
            << command << "\n"
            << output;
    }
}

} // namespace
} // namespace win
