// A machine folder that cannot be made: the one message that says so, and every program that shows
// it and exits 1 instead of ending abnormally.
#include "platform/win/Machine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/tools/vb6ide/RunProgram.h"
#include "platform/win/TestMachine.h"

namespace win {
namespace {

// What MachineFolder() throws for a machine folder named `folder`; "" when it makes it.
std::string MakingFails(const std::filesystem::path& folder) {
    // MachineFolder reads TAMSIK_MACHINE at every call, so the value in force before is kept here
    // and put back after the call.
    const std::string previous = std::getenv("TAMSIK_MACHINE");
    ::setenv("TAMSIK_MACHINE", folder.c_str(), 1);
    // Stays empty when MachineFolder succeeds. Only MachineFolderError is caught; any other
    // exception leaves this function.
    std::string said;
    try {
        MachineFolder();
    } catch (const MachineFolderError& error) {
        said = error.what();
    }
    ::setenv("TAMSIK_MACHINE", previous.c_str(), 1);
    return said;
}

// Three ways making the folder fails: a parent that does not exist under /proc, a regular file in
// the folder's place, and a usable folder whose "drive_c" is a file. The last one fails only at
// the "drive_c/Windows" step, so its reason carries that prefix.
TEST_F(MachineTest, AMachineFolderThatCannotBeMadeIsNamedWithTheReason) {
    const auto file = machine.Path() / "a file";
    std::ofstream(file) << "not a folder";
    // A folder that can itself be made, blocked one level down by a file named drive_c.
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

// Each program runs as its own process with the unmakeable folder, and must print the error
// prefixed with its own file name and exit 1.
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
    // Set before the loop so every program started below sees the same folder under /proc.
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

// Without a home the machine folder is the user's own among the temporary files: named with the user
// id, made 0700, and refused when another user made that name first or others may write it. A
// relative HOME is no home.
TEST_F(MachineTest, WithoutAHomeTheMachineFolderIsTheUsersOwnTemporaryFolder) {
    // TMPDIR points here, so the fallback folder `own` lands inside the test machine. `started` is
    // the working folder, where a relative HOME would wrongly put the machine.
    const auto temporary = machine.Path() / "tmp";
    const auto own = temporary / ("tamsik-machine-" + std::to_string(::geteuid()));
    const auto started = machine.Path() / "started here";
    std::filesystem::create_directories(started);
    struct Case {
        const char* what;
        std::vector<std::string> home; // the env arguments that give HOME
        // A false return makes the loop skip the case instead of failing it.
        std::function<bool()> plant;   // made before the run; false: cannot be made by this user
        std::string refusal;           // "" when the run uses the folder
    };
    const Case cases[] = {
        {"no home", {"-u", "HOME"}, [] { return true; }, ""},
        {"a relative home", {"HOME=relative/home"}, [] { return true; }, ""},
        {"others may write it",
         {"-u", "HOME"},
         [&] {
             std::filesystem::create_directory(own);
             // perms::all gives group and others write access, which MakeOwnFolder refuses after
             // its ownership check passes.
             std::filesystem::permissions(own, std::filesystem::perms::all);
             return true;
         },
         "other users may write it"},
        {"a link to a folder",
         {"-u", "HOME"},
         [&] {
             std::filesystem::create_directory(machine.Path() / "elsewhere");
             // lstat sees the link itself rather than the folder it leads to, so S_ISDIR is false.
             std::filesystem::create_directory_symlink(machine.Path() / "elsewhere", own);
             return true;
         },
         "it is not a folder (a link or a file has that name)"},
        {"another user's",
         {"-u", "HOME"},
         [&] {
             std::filesystem::create_directory(own);
             std::filesystem::permissions(own, std::filesystem::perms::owner_all);
             // chown to another user id succeeds only for the superuser. Otherwise the case is
             // skipped.
             return ::chown(own.c_str(), 65534, 65534) == 0;
         },
         "it belongs to another user (user id 65534)"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty temporary folder, so no case's planted `own` is left for
        // the next.
        std::filesystem::remove_all(temporary);
        std::filesystem::create_directory(temporary);
        if (!c.plant()) {
            std::cout << "skipped, only the superuser can give a folder away: " << c.what << "\n";
            continue;
        }
        // Removing TAMSIK_MACHINE and XDG_DATA_HOME, and then unsetting HOME or giving it a
        // relative value, leaves ConfiguredFolder only the temporary fallback.
        std::vector<std::string> arguments = {"-u", "XDG_DATA_HOME", "-u", "TAMSIK_MACHINE"};
        arguments.insert(arguments.end(), c.home.begin(), c.home.end());
        arguments.insert(arguments.end(), {"TMPDIR=" + temporary.string(), TAMSIK_REG, "set",
                                           "HKEY_CURRENT_USER\\Software\\T", "V", "1"});
        // env runs the registry tool with `started` as its working folder.
        const auto run = vb6ide::test::RunProgram("/usr/bin/env", arguments, started);
        if (c.refusal.empty()) {
            EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.output;
            struct stat info {};
            ASSERT_EQ(::lstat(own.c_str(), &info), 0) << c.what;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.what;
            // Masking with 07777 drops the file-type bits and compares the permission bits alone.
            EXPECT_EQ(info.st_mode & 07777, 0700u) << c.what;
            EXPECT_TRUE(std::filesystem::exists(own / "registry.db")) << c.what;
        } else {
            EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
            // The refusal must be the tool's only output, with the "cannot use" wording rather
            // than "cannot make".
            EXPECT_EQ(run.output,
                      "tamsik-reg: cannot use the machine folder " + own.string() + ": " + c.refusal + "\n")
                << c.what;
            // Refusal happens before the registry is opened, so no hive is written into the
            // planted folder.
            EXPECT_FALSE(std::filesystem::exists(own / "registry.db")) << c.what;
        }
        // With HOME=relative/home, a folder made from it would appear under `started`.
        EXPECT_TRUE(std::filesystem::is_empty(started))
            << c.what << ": a machine folder was made where it started";
    }
}

} // namespace
} // namespace win
