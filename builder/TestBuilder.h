#pragma once
// Test helpers of the build manager: a temporary machine with files written by Windows path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/TestMachine.h"

namespace builder_test {

class BuilderTest : public win::MachineTest {
protected:
    // Writes the bytes to a file named by its Windows path, creating its folders.
    static void WriteFile(const std::string& windowsPath, const std::string& bytes) {
        const auto native = win::ToNative(windowsPath);
        std::filesystem::create_directories(native.parent_path());
        std::ofstream(native, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& windowsPath) {
        return win::ReadFileBytes(win::ToNative(windowsPath), win::kMaxModuleFileSize);
    }
};

} // namespace builder_test
