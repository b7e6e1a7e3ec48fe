/*
 * Tests the profile functions on C:\Windows\vbaddin.ini in the test machine. The file is written
 * with given bytes and read back byte for byte, so line ends can be checked exactly. The tests
 * cover case-insensitive lookup, trimming, quotes, defaults and cutting to size; writes that keep
 * the other lines; and files that cannot be written. They also check that a file whose save did
 * not finish, or that another program keeps locked, is never read as an empty profile.
 */
#include "platform/win/Profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/TestMachine.h"
#include "platform/win/TestPermissions.h"

namespace win {
namespace {

class ProfileTest : public MachineTest {
protected:
    std::filesystem::path Ini() { return machine.DriveC() / "Windows" / "vbaddin.ini"; }
    // Written in binary mode, so the line ends in the text reach the file exactly as given.
    void Write(const std::string& text) { std::ofstream(Ini(), std::ios::binary) << text; }
    std::string Read() { return ReadFileBytes(Ini(), kMaxProfileFileSize); }
};

TEST_F(ProfileTest, ReadsWithWindowsRules) {
    // The file mixes CR LF and bare LF line ends, has padding around a key and its value, and ends
    // with an empty section.
    Write("; comment\r\n[Add-Ins32]\r\nPilvex.Connect=0\r\n  Other.Addin = 1  \r\nQuoted=\"  padded  "
          "\"\n[Empty]\n");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        std::uint32_t size;
        const char* expected;
    } cases[] = {
        {"Add-Ins32", "Pilvex.Connect", "", 128, "0"},
        {"add-ins32", "PILVEX.CONNECT", "", 128, "0"},
        {"Add-Ins32", "Other.Addin", "", 128, "1"},
        {"Add-Ins32", "Quoted", "", 128, "  padded  "},
        {"Add-Ins32", "Missing", "dflt  ", 128, "dflt"},
        {"Nowhere", "Pilvex.Connect", "", 128, ""},
        {"Add-Ins32", "Quoted", "", 5, "  pa"},
        {"Add-Ins32", "Quoted", "", 0, ""},
        {"Empty", "x", "d", 128, "d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, c.size, "vbaddin.ini"), c.expected)
            << c.section << "/" << c.key << "/" << c.size;
    // The full path is spelled in upper case, so the test relies on the mapping of a Windows path
    // finding the same file.
    EXPECT_EQ(GetPrivateProfileString("Add-Ins32", "Pilvex.Connect", "", 128, "C:\\WINDOWS\\VBADDIN.INI"),
              "0");
    EXPECT_EQ(GetPrivateProfileString("Add-Ins32", "Pilvex.Connect", "none", 128, "missing.ini"), "none");
}

TEST_F(ProfileTest, WritesKeepOtherLinesAndUseCrLf) {
    EXPECT_TRUE(WritePrivateProfileString("Add-Ins32", "Pilvex.Connect", "0", "vbaddin.ini"));
    EXPECT_EQ(Read(), "[Add-Ins32]\r\nPilvex.Connect=0\r\n") << "the file is created";

    // LF line ends, and a blank line before [Next], check that a write keeps the blank line in
    // place and changes the line ends to CR LF.
    Write("; keep me\n[Add-Ins32]\nOther=1\n\n[Next]\nx=y\n");
    EXPECT_TRUE(WritePrivateProfileString("add-ins32", "Pilvex.Connect", "0", "vbaddin.ini"));
    EXPECT_TRUE(WritePrivateProfileString("ADD-INS32", "other", "2", "vbaddin.ini"));
    EXPECT_TRUE(WritePrivateProfileString("New", "k", "v", "vbaddin.ini"));
    EXPECT_EQ(
        Read(),
        "; keep me\r\n[Add-Ins32]\r\nOther=2\r\nPilvex.Connect=0\r\n\r\n[Next]\r\nx=y\r\n[New]\r\nk=v\r\n");

    EXPECT_TRUE(WritePrivateProfileString("Next", "x", std::nullopt, "vbaddin.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Add-Ins32", std::nullopt, std::nullopt, "vbaddin.ini"));
    // Deleting a section removes its header line and every line up to the next section, including
    // the blank line.
    EXPECT_EQ(Read(), "; keep me\r\n[Next]\r\n[New]\r\nk=v\r\n");
}

TEST_F(ProfileTest, UnwritableFilesAnswerFalse) {
    Write("[a]\r\nk=1\r\n");
    // The read-only attribute makes the write fail, and the content is then checked to be
    // unchanged.
    SetAttr("C:\\Windows\\vbaddin.ini", vbReadOnly);
    EXPECT_FALSE(WritePrivateProfileString("a", "k", "2", "vbaddin.ini"));
    EXPECT_EQ(Read(), "[a]\r\nk=1\r\n");
    EXPECT_FALSE(WritePrivateProfileString("a", "k", "2", "C:\\No Folder\\x.ini"));
    // The missing folder is not created by the failed write.
    EXPECT_FALSE(FileExists("C:\\No Folder"));
}

// A profile whose save did not finish may hold entries, so it is never read as one without them:
// its read fails, naming the backup, and a write leaves it as it is.
TEST_F(ProfileTest, AFileWhoseSaveDidNotFinishIsNotReadAsEmpty) {
    const std::string text = "[Add-Ins32]\r\nPilvex.Connect=1\r\n";
    Write(text);
    // The file next to it with this suffix is the backup that marks an unfinished save.
    const auto backup = Ini().string() + ".before-unfinished-save";
    std::ofstream(backup, std::ios::binary) << text;
    std::string said;
    try {
        GetPrivateProfileString("Add-Ins32", "Pilvex.Connect", "none", 128, "vbaddin.ini");
    } catch (const vb::Error& error) {
        said = std::to_string(error.Number()) + ": " + error.Description();
    }
    // rfind with position 0 checks that the message starts with this text.
    EXPECT_EQ(said.rfind("75: a save of C:\\Windows\\vbaddin.ini did not finish", 0), 0u) << said;
    EXPECT_NE(said.find("C:\\Windows\\vbaddin.ini.before-unfinished-save"), std::string::npos) << said;
    EXPECT_FALSE(WritePrivateProfileString("Add-Ins32", "Other.Connect", "0", "vbaddin.ini"));
    std::ostringstream kept;
    kept << std::ifstream(Ini(), std::ios::binary).rdbuf();
    EXPECT_EQ(kept.str(), text);

    // Once the backup is gone, the same file reads normally, so the failure above came from the
    // backup alone.
    std::filesystem::remove(backup); // the file kept as it is
    EXPECT_EQ(GetPrivateProfileString("Add-Ins32", "Pilvex.Connect", "none", 128, "vbaddin.ini"), "1");
}

// A profile that another program keeps locked (any program that may read it may lock it) may hold
// entries too: its read fails after the wait, naming the file and the lock, never read as empty;
// one its reader may not read at all still reads as a missing one.
TEST_F(ProfileTest, AFileAnotherProgramKeepsLockedIsNotReadAsEmpty) {
    Write("[Add-Ins32]\r\nPilvex.Connect=1\r\n");
    const struct {
        const char* what;
        bool locked;
        mode_t mode;
        const char* said;
    } cases[] = {
        {"locked", true, 0444,
         "75: cannot read C:\\Windows\\vbaddin.ini: it is locked by another program (a save of it, or "
         "another program holding its lock)"},
        {"unreadable", false, 0, "none"},
        {"readable", false, 0444, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(Ini().c_str(), c.mode), 0);
        // An exclusive flock may be held on a descriptor opened for reading; the lock lasts until
        // the descriptor is closed below.
        const int holder = c.locked ? ::open(Ini().c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.locked) {
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        }
        std::string said;
        {
            const win::testing::PermissionsApplyToThisThread permissions;
            try {
                said = GetPrivateProfileString("Add-Ins32", "Pilvex.Connect", "none", 128, "vbaddin.ini");
            } catch (const vb::Error& error) {
                said = std::to_string(error.Number()) + ": " + error.Description();
            }
        }
        // Closing the descriptor releases the lock before the next case changes the mode.
        if (holder >= 0)
            ::close(holder);
        EXPECT_EQ(said, c.said);
    }
}

} // namespace
} // namespace win
