// msinfo32: registering itself where programs look for it, and showing the machine's facts.
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

namespace {

// Runs the built tool through the shell, its path in single quotes so blanks stay in one word and
// stderr merged into output; the code is -1 when the tool did not exit normally.
std::pair<int, std::string> RunTool(const std::string& args) {
    std::string output;
    FILE* pipe = ::popen((std::string("'") + MSINFO32_PROGRAM + "' " + args + " 2>&1").c_str(), "r");
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(MsInfo32, RegistersWhereProgramsLookAndShowsTheFacts) {
    win::TestMachine machine;
    EXPECT_EQ(RunTool("--register").first, 0);
    win::Registry::CloseHive();
    const auto path = win::Registry::GetString(win::HKEY_LOCAL_MACHINE,
                                               "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH");
    ASSERT_TRUE(path);
    // PATH holds the Windows form of the tool's canonical path; turned back into a native path it
    // must name the same program.
    EXPECT_EQ(win::ToNative(*path), std::filesystem::canonical(MSINFO32_PROGRAM));
    EXPECT_TRUE(win::Registry::GetString(win::HKEY_LOCAL_MACHINE,
                                         "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO"));
    const auto [code, facts] = RunTool("");
    EXPECT_EQ(code, 0);
    // The facts show the test machine's folder, so the tool ran against the machine this test set
    // up.
    EXPECT_NE(facts.find("Machine Folder       " + machine.Path().string()), std::string::npos) << facts;
    // An unknown option is a bad command line: exit code 2.
    EXPECT_EQ(RunTool("--bogus").first, 2);
}

} // namespace
