// regsvr32 as a process: registering and unregistering a built file or a server library, and its exit
// codes.
#include "platform/com/BuiltFile.h"
#include "platform/com/Registration.h"
#include "platform/win/Files.h"
#include "platform/win/Registry.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

int RunRegSvr32(const std::string& args) {
    const int status =
        std::system((std::string("'") + REGSVR32_PROGRAM + "' " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RegSvr32, RegistersUnregistersAndSaysWhatFailed) {
    win::TestMachine machine;
    com::BuiltFile file;
    file.project = "Lib";
    file.type = "OleDll";
    file.version = "1.0.0";
    file.typeLib = com::GUID::New();
    file.classes.push_back({"CThing", com::GUID::New(), com::GUID::New(), "Lib.CThing", {}});
    win::WriteFileAtomic(machine.DriveC() / "Lib.dll", file.Write());
    win::WriteFileAtomic(machine.DriveC() / "Other.dll", "MZ");

    EXPECT_EQ(RunRegSvr32("/s C:\\\\Lib.dll"), 0);
    win::Registry::CloseHive();
    EXPECT_EQ(com::CLSIDFromProgID("Lib.CThing"), file.classes[0].clsid);
    EXPECT_EQ(RunRegSvr32("-u /S C:\\\\Lib.dll"), 0);
    win::Registry::CloseHive();
    EXPECT_FALSE(com::CLSIDFromProgID("Lib.CThing"));
    EXPECT_EQ(RunRegSvr32("/s C:\\\\Missing.dll"), 3);
    EXPECT_EQ(RunRegSvr32("/s C:\\\\Other.dll"), 3);
    // A device or a pipe is not loaded: nothing is read from it and nothing waits.
    const auto pipe = machine.DriveC() / "Pipe.dll";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(RunRegSvr32("/s C:\\\\Pipe.dll"), 3);
    EXPECT_EQ(RunRegSvr32("/s Z:\\\\dev\\\\zero"), 3);
    EXPECT_EQ(RunRegSvr32("/s"), 1);
    EXPECT_EQ(RunRegSvr32("/s a b"), 1);
}

TEST(RegSvr32, RegistersAndUnregistersAServerLibraryThroughItsOwnEntries) {
    win::TestMachine machine;
    std::filesystem::copy_file(TEST_ADDIN_LIBRARY, machine.DriveC() / "TestAddIn.dll");

    EXPECT_EQ(RunRegSvr32("/s C:\\\\TestAddIn.dll"), 0);
    win::Registry::CloseHive();
    EXPECT_TRUE(com::CLSIDFromProgID("TamsikTest.Connect"));
    EXPECT_EQ(RunRegSvr32("/u /s C:\\\\TestAddIn.dll"), 0);
    win::Registry::CloseHive();
    EXPECT_FALSE(com::CLSIDFromProgID("TamsikTest.Connect"));
}

} // namespace
