// The event log: line and file name formats, and appending to the day's file beside the program.
#include "builder/EventLog.h"

#include <gtest/gtest.h>

#include "builder/TestBuilder.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/App.h"
#include "platform/vb/DateTime.h"

namespace {

using builder_test::BuilderTest;

// 3 Feb 2001 09:05:07 has single-digit day, month, hour and minute, so the expected texts show the
// zero padding and the day-first order.
const vb::Date kMorning = vb::DateSerial(2001, 2, 3) + vb::TimeSerial(9, 5, 7);

TEST(EventLog, LineAndFileNameFormats) {
    EXPECT_EQ(LogLine("Build Started", true, kMorning), "[03/02/2001 09:05:07] Build Started");
    EXPECT_EQ(LogLine("Build Started", false, kMorning), "Build Started");
    EXPECT_EQ(LogFileName(kMorning), "03022001.log");
    EXPECT_EQ(LogFileName(vb::DateSerial(2026, 12, 14) + vb::TimeSerial(23, 59, 59)), "14122026.log");
    // LogFolder adds "\" only when the folder lacks one, so a drive's root does not get a doubled
    // separator.
    EXPECT_EQ(LogFolder("C:\\Tools\\Plindor"), "C:\\Tools\\Plindor\\Logs");
    EXPECT_EQ(LogFolder("C:\\"), "C:\\Logs");
}

class WriteLogTest : public BuilderTest {
protected:
    // The program folder is pointed at C:\Tools for each test and restored in TearDown, so other
    // tests see the original App path.
    void SetUp() override {
        std::filesystem::create_directories(machine.DriveC() / "Tools");
        m_path = vb::App().Path();
        vb::App().SetPath("C:\\Tools");
    }
    void TearDown() override { vb::App().SetPath(m_path); }
    std::string m_path;
};

TEST_F(WriteLogTest, AppendsToTheDaysFileAndMakesTheFolderAgain) {
    // The fixed clock makes both the stamp and the day's file name known in advance.
    vb::ScopedClock clock(kMorning);
    EXPECT_EQ(WriteLog("Application Started"), "C:\\Tools\\Logs");
    WriteLog("plain", false);
    EXPECT_EQ(ReadFile("C:\\Tools\\Logs\\03022001.log"),
              "[03/02/2001 09:05:07] Application Started\r\nplain\r\n");
    // Deleting Logs checks that WriteLog makes the folder again on its next call instead of
    // failing.
    std::filesystem::remove_all(machine.DriveC() / "Tools" / "Logs");
    WriteLog("again");
    EXPECT_EQ(ReadFile("C:\\Tools\\Logs\\03022001.log"), "[03/02/2001 09:05:07] again\r\n");
}

TEST_F(WriteLogTest, FailureIsShownAndTheCallerGoesOn) {
    // A file named Logs blocks the folder. MkDir's failure is swallowed by ResumeNext, opening the
    // day's file then fails and the message is shown, yet WriteLog still returns the folder.
    WriteFile("C:\\Tools\\Logs", "a file where the folder should be");
    ui::TestUser user;
    user.ExpectMessage("Failed to write to log-file :").WithStyle(ui::vbOKOnly).Answer(ui::vbOK);
    EXPECT_EQ(WriteLog("x"), "C:\\Tools\\Logs");
}

} // namespace
