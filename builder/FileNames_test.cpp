// File names and file times as the queue and the panels show them.
#include "builder/FileNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "builder/TestBuilder.h"
#include "platform/vb/DateTime.h"
#include "platform/win/TestPermissions.h"

namespace {

using builder_test::BuilderTest;

// A trailing separator or a bare drive gives the whole path back; a drive-relative name is cut
// after its colon, and "/" separates as "\" does.
TEST(FileNames, FileFromPath) {
    EXPECT_EQ(GetFileFromPath("C:\\a\\b.vbp"), "b.vbp");
    EXPECT_EQ(GetFileFromPath("C:\\a\\"), "C:\\a\\");
    EXPECT_EQ(GetFileFromPath("b.vbp"), "b.vbp");
    EXPECT_EQ(GetFileFromPath("C:/a/b.vbp"), "b.vbp");
    EXPECT_EQ(GetFileFromPath("C:b.vbp"), "b.vbp");
    EXPECT_EQ(GetFileFromPath("C:"), "C:");
}

// DateSerial(2001, 2, 3) is 3 February, so the day leads; the seconds (7) are dropped, and hour
// and minute keep two digits.
TEST(FileNames, DateString) {
    EXPECT_EQ(GetFileDateString(vb::DateSerial(2001, 2, 3) + vb::TimeSerial(9, 5, 7)), "03/02/2001 09:05");
}

class FileTimeTest : public BuilderTest {};

TEST_F(FileTimeTest, AmmendedTimeOfFoundMissingAndUnreadableFiles) {
    WriteFile("C:\\Out\\App.exe", "built");
    // A name with a leading dot is expected to read as not found, as hidden files do.
    WriteFile("C:\\Out\\.hidden.dll", "built");
    const auto native = win::ToNative("C:\\Out\\App.exe");
    // The expected text is built from the same file's time through win::FileDateTime.
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(native, stamp);
    // The lower-case path must find the file written as C:\Out\App.exe.
    EXPECT_EQ(GetFileAmmendedTime("c:\\out\\app.exe"),
              GetFileDateString(win::FileDateTime("C:\\Out\\App.exe")));
    EXPECT_EQ(GetFileAmmendedTime("C:\\Out\\.hidden.dll"), "Not Found");
    EXPECT_EQ(GetFileAmmendedTime("C:\\Out\\Missing.dll"), "Not Found");
    EXPECT_EQ(GetFileAmmendedTime("C:\\Out\\"), "Not Found") << "a folder, as when a project names no file";
    // mkfifo makes a named pipe under that name: it exists but is not a regular file.
    ASSERT_EQ(::mkfifo(win::ToNative("C:\\Out\\Pipe.dll").c_str(), 0600), 0);
    EXPECT_EQ(GetFileAmmendedTime("C:\\Out\\Pipe.dll"), "N/A") << "a pipe is not waited on";
    // With every permission gone the file still exists but cannot be opened, which gives N/A.
    std::filesystem::permissions(native, std::filesystem::perms::none);
    const win::testing::PermissionsApplyToThisThread permissions; // the superuser too
    EXPECT_EQ(GetFileAmmendedTime("C:\\Out\\App.exe"), "N/A");
}

} // namespace
