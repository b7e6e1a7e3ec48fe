#include "platform/vb/TestError.h"
#include "platform/win/Files.h"
#include "platform/win/Temporaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/vb/Error.h"
#include "platform/win/Paths.h"
#include "platform/win/Profile.h"
#include "platform/win/TestMachine.h"
#include "platform/win/TestReaders.h"

namespace win {
namespace {

class FilesTest : public MachineTest {
protected:
    void SetUp() override {
        auto c = machine.DriveC();
        std::filesystem::create_directories(c / "Src" / "Sub");
        Write(c / "Src" / "Form1.frm", "form");
        Write(c / "Src" / "Module1.BAS", "module");
        Write(c / "Src" / "b.bas", "b");
        Write(c / "Src" / ".hidden.bas", "h");
        Write(c / "Src" / "readme", "r");
    }
    static void Write(const std::filesystem::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string Read(const std::filesystem::path& p) { return ReadFileBytes(p, kMaxTextFileSize); }
    // The bytes as they are, read without the program's reader (which waits for a save under way).
    static std::string RawBytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path C(const std::string& rest) { return ToNative("C:\\" + rest); }
};

TEST_F(FilesTest, ErrorsCarryVbNumbers) {
    SetAttr("C:\\Src\\b.bas", vbReadOnly);
    struct Case {
        const char* name;
        std::function<void()> action;
        long error;
    } cases[] = {
        {"GetAttr of a missing file", [] { GetAttr("C:\\Src\\none.bas"); }, 53},
        {"GetAttr in a missing folder", [] { GetAttr("C:\\Nowhere\\none.bas"); }, 76},
        {"FileCopy from a missing file", [] { FileCopy("C:\\Src\\none", "C:\\Src\\x"); }, 53},
        {"FileCopy over a read-only file", [] { FileCopy("C:\\Src\\readme", "C:\\Src\\b.bas"); }, 75},
        {"FileCopy into a missing folder", [] { FileCopy("C:\\Src\\readme", "C:\\No\\x"); }, 76},
        {"Kill with no match", [] { Kill("C:\\Src\\*.xyz"); }, 53},
        {"Kill of a read-only file", [] { Kill("C:\\Src\\*.bas"); }, 75},
        {"MkDir of an existing folder", [] { MkDir("C:\\Src\\Sub"); }, 75},
        {"MkDir below a missing folder", [] { MkDir("C:\\No\\Sub"); }, 76},
        {"RmDir of a folder with files", [] { RmDir("C:\\Src"); }, 75},
        {"RmDir of a missing folder", [] { RmDir("C:\\No"); }, 76},
        {"Name onto an existing file", [] { Name("C:\\Src\\readme", "C:\\Src\\form1.frm"); }, 58},
        {"Name of a missing file", [] { Name("C:\\Src\\none", "C:\\Src\\x"); }, 53},
        {"FileLen of a missing file", [] { FileLen("C:\\Src\\none"); }, 53},
        {"ChDir to a missing folder", [] { ChDir("C:\\No"); }, 76},
        {"Open for Input of a missing file", [] { TextFile f("C:\\Src\\none", OpenMode::Input); }, 53},
        {"Open for Output of a read-only file", [] { TextFile f("C:\\Src\\b.bas", OpenMode::Output); }, 75},
        {"Open for Append in a missing folder", [] { TextFile f("C:\\No\\log.txt", OpenMode::Append); }, 76},
    };
    for (const auto& c : cases)
        EXPECT_VB_ERROR(c.error, c.action()) << c.name;
    // Kill refused before deleting anything.
    EXPECT_TRUE(FileExists("C:\\Src\\Module1.bas"));
}

// Files a user names are read only when they are regular files, never past a bound, and never
// wait: a pipe without a writer and a device without an end are refused at once.
TEST_F(FilesTest, ReadingRefusesWhatIsNotARegularFileAndStopsAtItsBound) {
    const auto fifo = C("Src\\pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", C("Src\\zero"));
    std::filesystem::create_symlink(C("Src\\readme"), C("Src\\linked"));
    struct Case {
        std::filesystem::path file;
        std::size_t bound;
        ReadRefusal refusal;
        const char* bytes;
    } cases[] = {
        {C("Src\\readme"), 1, ReadRefusal::None, "r"},
        {C("Src\\linked"), kMaxTextFileSize, ReadRefusal::None, "r"},
        {C("Src\\Form1.frm"), 3, ReadRefusal::TooLarge, ""},
        {fifo, kMaxTextFileSize, ReadRefusal::NotRegularFile, ""},
        {C("Src\\zero"), kMaxTextFileSize, ReadRefusal::NotRegularFile, ""},
        {C("Src\\Sub"), kMaxTextFileSize, ReadRefusal::NotRegularFile, ""},
    };
    for (const auto& c : cases) {
        const auto read = ReadBoundedFile(c.file, c.bound);
        EXPECT_EQ(read.refusal, c.refusal) << c.file;
        EXPECT_EQ(read.bytes, c.bytes) << c.file;
    }
    EXPECT_VB_ERROR(53, ReadBoundedFile(C("Src\\none"), 10));
    EXPECT_VB_ERROR(76, ReadBoundedFile(C("No\\none"), 10));
    EXPECT_VB_ERROR(75, ReadFileBytes(fifo, 10));
    EXPECT_VB_ERROR(75, ReadFileBytes(C("Src\\zero"), 10));
    EXPECT_VB_ERROR(7, ReadFileBytes(C("Src\\Form1.frm"), 3));
    EXPECT_VB_ERROR(75, TextFile("C:\\Src\\pipe", OpenMode::Input));
    EXPECT_EQ(ReadRegularFile(fifo, 10), std::nullopt);
    EXPECT_EQ(ReadRegularFile(C("Src\\readme"), 10), std::optional<std::string>("r"));
    EXPECT_VB_ERROR(7, ReadRegularFile(C("Src\\Form1.frm"), 2));
}

TEST_F(FilesTest, AttributesFollowTheOwnersWriteBit) {
    EXPECT_EQ(GetAttr("C:\\Src\\form1.frm"), vbArchive);
    EXPECT_EQ(GetAttr("C:\\Src\\Sub"), vbDirectory);
    EXPECT_EQ(GetAttr("C:\\Src\\.hidden.bas"), vbArchive | vbHidden);
    SetAttr("C:\\Src\\form1.frm", vbReadOnly | vbArchive);
    EXPECT_EQ(GetAttr("C:\\Src\\FORM1.FRM"), vbArchive | vbReadOnly);
    SetAttr("C:\\Src\\form1.frm", vbNormal);
    EXPECT_EQ(GetAttr("C:\\Src\\form1.frm"), vbArchive);
}

TEST_F(FilesTest, DirListsLikeVb) {
    struct Case {
        const char* pattern;
        int attributes;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\Src\\*.bas", vbNormal, {"b.bas", "Module1.BAS"}},
        {"C:\\Src\\*.*", vbNormal, {"b.bas", "Form1.frm", "Module1.BAS", "readme"}},
        {"C:\\Src\\", vbNormal, {"b.bas", "Form1.frm", "Module1.BAS", "readme"}},
        {"C:\\Src\\*.BAS", vbHidden, {".hidden.bas", "b.bas", "Module1.BAS"}},
        {"C:\\Src\\?.bas", vbNormal, {"b.bas"}},
        {"C:\\Src\\*", vbDirectory, {".", "..", "b.bas", "Form1.frm", "Module1.BAS", "readme", "Sub"}},
        {"c:\\src\\module1.bas", vbNormal, {"Module1.BAS"}},
        {"C:\\Src\\Sub", vbNormal, {}},
        {"C:\\Src\\Sub", vbDirectory, {"Sub"}},
        {"C:\\Missing\\*.*", vbNormal, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListDir(c.pattern, c.attributes), c.names) << c.pattern;

    EXPECT_EQ(Dir("C:\\Src\\*.bas"), "b.bas");
    EXPECT_EQ(Dir(), "Module1.BAS");
    EXPECT_EQ(Dir(), "");
    EXPECT_EQ(Dir(), "");
}

TEST_F(FilesTest, CopyRenameAndDelete) {
    FileCopy("C:\\Src\\form1.frm", "C:\\Src\\Sub\\Copy.frm");
    EXPECT_EQ(Read(C("Src\\Sub\\Copy.frm")), "form");
    EXPECT_EQ(std::filesystem::last_write_time(C("Src\\Sub\\Copy.frm")),
              std::filesystem::last_write_time(C("Src\\Form1.frm")));
    EXPECT_EQ(FileLen("C:\\Src\\Sub\\copy.frm"), 4);

    Name("C:\\Src\\Sub\\Copy.frm", "C:\\Src\\Sub\\Moved.frm");
    EXPECT_FALSE(FileExists("C:\\Src\\Sub\\Copy.frm"));
    Name("C:\\Src\\Sub\\moved.frm", "C:\\Src\\Sub\\MOVED.frm"); // only the case changes
    EXPECT_EQ(ListDir("C:\\Src\\Sub\\*.frm"), std::vector<std::string>{"MOVED.frm"});
    Kill("C:\\Src\\Sub\\*.FRM");
    EXPECT_FALSE(FileExists("C:\\Src\\Sub\\Moved.frm"));
    RmDir("C:\\Src\\Sub");
    MkDir("C:\\Src\\New");
    EXPECT_TRUE(FolderExists("c:\\src\\new"));

    auto old = std::filesystem::current_path();
    ChDir("C:\\Src\\New");
    EXPECT_EQ(CurDir(), "C:\\Src\\New");
    std::filesystem::current_path(old);
}

TEST_F(FilesTest, FileDateTimeIsLocalTime) {
    // 2001-02-03 04:05:06 local time is serial 36925 + 14706/86400.
    std::tm tm{};
    tm.tm_year = 101;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 4;
    tm.tm_min = 5;
    tm.tm_sec = 6;
    tm.tm_isdst = -1;
    auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    std::filesystem::last_write_time(C("Src\\readme"), std::chrono::file_clock::from_sys(when));
    EXPECT_NEAR(FileDateTime("C:\\Src\\readme").serial, 36925 + 14706 / 86400.0, 1e-9);
}

TEST_F(FilesTest, WriteFileAtomicKeepsOldContentOnRefusal) {
    auto file = C("Src\\readme");
    WriteFileAtomic(file, "new");
    EXPECT_EQ(Read(file), "new");
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_VB_ERROR(75, WriteFileAtomic(file, "newer"));
    EXPECT_EQ(Read(file), "new");
    EXPECT_VB_ERROR(76, WriteFileAtomic(C("Src\\NoFolder\\x"), "x"));
    // No temporary file stays behind.
    EXPECT_EQ(ListDir("C:\\Src\\*", vbHidden).size(), 5u);
}

// A module that is a link to a shared file is saved into the shared file, as an editor saves it:
// the links stay links, and the temporary is renamed in the shared file's own folder.
TEST_F(FilesTest, WritingThroughSymbolicLinksReplacesTheFileTheyNameAndNothingElse) {
    namespace fs = std::filesystem;
    fs::create_directories(C("Shared"));
    Write(C("Shared\\Common.bas"), "old common");
    fs::create_symlink("../Shared/Common.bas", C("Src\\Common.bas"));
    fs::create_symlink("Common.bas", C("Src\\Alias.bas"));
    fs::create_symlink(C("Shared\\Later.bas"), C("Src\\Later.bas"));
    fs::create_symlink(C("Gone\\Lost.bas"), C("Src\\Lost.bas"));
    fs::create_symlink("Loop2.bas", C("Src\\Loop1.bas"));
    fs::create_symlink("Loop1.bas", C("Src\\Loop2.bas"));
    const auto fifo = C("Src\\pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("pipe", C("Src\\ToPipe"));

    struct Case {
        const char* link;
        const char* target; // the file that gets the text
        long error;         // 0: written
    } cases[] = {
        {"Src\\Common.bas", "Shared\\Common.bas", 0},
        {"Src\\Alias.bas", "Shared\\Common.bas", 0}, // a chain of links
        {"Src\\Later.bas", "Shared\\Later.bas", 0},  // a link to a file not made yet
        {"Src\\Lost.bas", "Gone\\Lost.bas", 76},     // ... in a folder that is not there
        {"Src\\Loop1.bas", "", 75},
        {"Src\\ToPipe", "", 75},
        {"Src\\pipe", "", 75},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("saved through ") + c.link;
        if (c.error != 0) {
            EXPECT_VB_ERROR(c.error, WriteFileAtomic(C(c.link), text)) << c.link;
            continue;
        }
        WriteFileAtomic(C(c.link), text);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(C(c.link)))) << c.link << " stays a link";
        EXPECT_EQ(Read(C(c.target)), text) << c.link;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(C(c.target)))) << c.target;
    }
    EXPECT_FALSE(fs::exists(C("Gone")));
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo) << "a pipe is not replaced by a file";
    // No temporary stays in either folder.
    for (const char* folder : {"Src", "Shared"})
        for (const auto& entry : fs::directory_iterator(C(folder)))
            EXPECT_EQ(TemporaryOwner(entry.path().filename().string()), 0) << entry.path();
    // A read-only shared file is refused through its link as it is by its own name.
    SetAttr("C:\\Shared\\Common.bas", vbReadOnly);
    EXPECT_VB_ERROR(75, WriteFileAtomic(C("Src\\Common.bas"), "refused"));
    EXPECT_EQ(Read(C("Shared\\Common.bas")), "saved through Src\\Alias.bas");
}

TEST(Temporaries, NamesSayWhatTheyAreAndWhoseTheyAre) {
    const auto temp = TemporaryBeside("/x/modMain.bas", "being-written").filename().string();
    EXPECT_TRUE(temp.starts_with(".modMain.bas.being-written-by-pid" + std::to_string(::getpid()) + "-on-" +
                                 ThisHost() + "-"))
        << temp;
    EXPECT_TRUE(temp.ends_with(".tmp")) << temp;
    EXPECT_EQ(TemporaryOwner(temp), ::getpid());
    EXPECT_EQ(MakerOfTemporary(temp).host, ThisHost());
    EXPECT_EQ(ThisHost().size(), 12u);
    const struct {
        const char* name;
        long owner;
        const char* host;
    } cases[] = {
        {".modMain.bas.being-written-by-pid1234-on-0123456789ab-0.tmp", 1234, "0123456789ab"},
        {".srcsafe.db.being-created-by-pid77-on-0123456789ab-3.tmp-journal", 77, "0123456789ab"},
        {".srcsafe.db.being-created-by-pid77-on-0123456789ab-3.tmp-wal", 77, "0123456789ab"},
        {".modMain.bas.being-written-by-pid1234-0.tmp", 1234, ""}, // made before hosts were named
        {".srcsafe.db.being-created-by-pid77-3.tmp-shm", 77, ""},
        // Names of other patterns may be anybody's.
        {".Name.bas.tmp-4321-17", 0, ""},
        {".srcsafe.db.new-4321-0", 0, ""},
        {".budget.tmp-2023-11", 0, ""},
        {"modMain.bas.being-written-by-pid1234-on-0123456789ab-0.tmp", 0, ""}, // not hidden
        {".modMain.bas.being-written-by-pid1234-on-0123456789ab-0.tmp.bak", 0, ""},
        {".modMain.bas.being-written-by-pid1234-on-0123456789-0.tmp", 0, ""},
        {".modMain.bas.being-written-by-pid1234-on-0123456789AB-0.tmp", 0, ""},
        {".modMain.bas.being-written-by-pid1234-on-0123456789ab.tmp", 0, ""},
        {".modMain.bas.being-written-by-pidx-0.tmp", 0, ""},
        {".notes.tmp-", 0, ""},
        {".hidden.bas", 0, ""},
        // Only the purposes this program writes: anybody may name a file like this.
        {".mine.backup-by-pid4-2.tmp", 0, ""},
        {".mine.old-by-pid4-on-0123456789ab-2.tmp", 0, ""},
        {".modMain.bas.being-writtenx-by-pid1234-0.tmp", 0, ""},
        // A backup of a file written in place may hold its only whole old content: never swept.
        {".modMain.bas.backup-by-pid1234-on-0123456789ab-0.tmp", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TemporaryOwner(c.name), c.owner) << c.name;
        EXPECT_EQ(MakerOfTemporary(c.name).host, c.host) << c.name;
    }
}

// The pid of a process that has ended.
long DeadPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Clearing a folder removes only what a writer of this system left and is gone: on this host, a
// process that has ended; elsewhere, where process numbers cannot be asked after, a day untouched.
TEST_F(FilesTest, WritingIntoAFolderRemovesTheStaleTemporariesOfEndedProcesses) {
    const std::string dead = std::to_string(DeadPid());
    const std::string here = "-on-" + ThisHost() + "-";
    const std::string elsewhere = ThisHost() == "0123456789ab" ? "-on-ba9876543210-" : "-on-0123456789ab-";
    const std::string stale[] = {".Form1.frm.being-written-by-pid" + dead + here + "0.tmp",
                                 ".srcsafe.db.being-created-by-pid" + dead + here + "0.tmp-journal"};
    const std::string live[] = {
        ".Form1.frm.being-written-by-pid" + std::to_string(::getppid()) + here + "0.tmp",
        ".Form1.frm.being-written-by-pid" + std::to_string(::getpid()) + here + "9.tmp",
        // Another host's writer, or one that did not name its host: its process may well be running.
        ".Form1.frm.being-written-by-pid" + dead + elsewhere + "1.tmp",
        ".Form1.frm.being-written-by-pid" + dead + "-2.tmp",
        // Files of other patterns are not ours, whatever their numbers say.
        ".Form1.frm.tmp-" + dead + "-3",
        ".srcsafe.db.new-" + dead + "-0-journal",
        ".budget.tmp-" + dead + "-11",
    };
    const std::string old[] = {".Form1.frm.being-written-by-pid" + std::to_string(::getpid()) + elsewhere +
                                   "4.tmp",
                               ".Form1.frm.being-written-by-pid" + dead + "-5.tmp"};
    // A day old too, but of purposes this program does not write: somebody's own files.
    const std::string notOurs[] = {".mine.backup-by-pid" + dead + "-2.tmp",
                                   ".mine.copy-by-pid" + dead + elsewhere + "6.tmp",
                                   ".Form1.frm.backup-by-pid" + dead + here + "7.tmp"};
    for (const auto& name : stale)
        Write(C("Src\\" + name), "partial");
    for (const auto& name : live)
        Write(C("Src\\" + name), "in the making");
    const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
    for (const auto& name : old) {
        Write(C("Src\\" + name), "left a day ago");
        std::filesystem::last_write_time(C("Src\\" + name), dayAgo);
    }
    for (const auto& name : notOurs) {
        Write(C("Src\\" + name), "somebody's");
        std::filesystem::last_write_time(C("Src\\" + name), dayAgo);
    }
    Write(C("Src\\Sub\\.b.bas.being-written-by-pid" + dead + here + "0.tmp"), "another folder");

    WriteFileAtomic(C("Src\\b.bas"), "new b");
    for (const auto& name : stale)
        EXPECT_FALSE(std::filesystem::exists(C("Src\\" + name))) << name;
    for (const auto& name : old)
        EXPECT_FALSE(std::filesystem::exists(C("Src\\" + name))) << name;
    for (const auto& name : live)
        EXPECT_TRUE(std::filesystem::exists(C("Src\\" + name))) << name;
    for (const auto& name : notOurs)
        EXPECT_TRUE(std::filesystem::exists(C("Src\\" + name))) << name;
    EXPECT_TRUE(std::filesystem::exists(C("Src\\.hidden.bas")));
    EXPECT_TRUE(std::filesystem::exists(C("Src\\Sub\\.b.bas.being-written-by-pid" + dead + here + "0.tmp")))
        << "only the folder written is cleared";
}

TEST_F(FilesTest, AWriterKilledBeforeItsRenameLeavesATemporaryTheNextWriteRemoves) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const auto file = C("Src\\b.bas");
    const pid_t writer = ::fork();
    if (writer == 0) {
        AtomicWriteBatch batch;
        batch.Add(file, "never committed");
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    std::filesystem::path temp;
    for (const auto& entry : std::filesystem::directory_iterator(C("Src")))
        if (TemporaryOwner(entry.path().filename().string()) == writer)
            temp = entry.path();
    ASSERT_FALSE(temp.empty()) << "the kill left the temporary";
    EXPECT_TRUE(temp.filename().string().starts_with(".b.bas.being-written-by-pid")) << temp;
    EXPECT_EQ(Read(file), "b") << "and the file whole";

    WriteFileAtomic(C("Src\\readme"), "next write");
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(FilesTest, WriteFileAtomicNamesTheFileItCannotWriteAndSetsModes) {
    try {
        WriteFileAtomic(C("Src\\Sub"), "x");
        FAIL() << "a folder was written over";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_EQ(e.Description(), "cannot write C:\\Src\\Sub: a folder of that name exists");
    }
    // Source control replaces its own read-only copies and chooses the result's mode.
    auto file = C("Src\\b.bas");
    WriteFileAtomic(file, "ro", WriteMode::ReadOnly);
    EXPECT_EQ(GetAttr("C:\\Src\\b.bas") & vbReadOnly, vbReadOnly);
    WriteFileAtomic(file, "rw", WriteMode::Writable);
    EXPECT_EQ(GetAttr("C:\\Src\\b.bas") & vbReadOnly, 0);
    EXPECT_EQ(Read(file), "rw");
}

TEST_F(FilesTest, AtomicWriteBatchPutsEveryFileInPlaceOnlyAtCommit) {
    std::filesystem::create_directories(C("Other"));
    {
        AtomicWriteBatch batch;
        batch.Add(C("Src\\readme"), "one");
        batch.Add(C("Src\\new.txt"), std::string("two\0\r\n", 6));
        batch.Add(C("Other\\x.txt"), "three");
        EXPECT_EQ(Read(C("Src\\readme")), "r") << "untouched before the commit";
        EXPECT_FALSE(FileExists("C:\\Src\\new.txt"));
        batch.Commit();
        EXPECT_EQ(batch.Committed(), 3u);
    }
    EXPECT_EQ(Read(C("Src\\readme")), "one");
    EXPECT_EQ(Read(C("Src\\new.txt")), std::string("two\0\r\n", 6));
    EXPECT_EQ(Read(C("Other\\x.txt")), "three");

    // A refused file leaves the batch as it was; a batch dropped uncommitted writes nothing.
    {
        SetAttr("C:\\Src\\b.bas", vbReadOnly);
        AtomicWriteBatch batch;
        batch.Add(C("Src\\readme"), "changed");
        EXPECT_VB_ERROR(75, batch.Add(C("Src\\b.bas"), "x"));
        EXPECT_EQ(batch.Size(), 1u);
        SetAttr("C:\\Src\\b.bas", vbNormal);
    }
    EXPECT_EQ(Read(C("Src\\readme")), "one");

    // A temporary that cannot be flushed (its folder went away): no file of the batch changes.
    {
        AtomicWriteBatch batch;
        batch.Add(C("Src\\readme"), "lost");
        batch.Add(C("Other\\x.txt"), "lost");
        std::filesystem::remove_all(C("Other"));
        EXPECT_VB_ERROR(75, batch.Commit());
        EXPECT_EQ(batch.Committed(), 0u);
    }
    EXPECT_EQ(Read(C("Src\\readme")), "one");
    // No temporary file stays behind (the five files of the fixture and new.txt).
    EXPECT_EQ(ListDir("C:\\Src\\*", vbHidden).size(), 6u);
}

TEST_F(FilesTest, ABatchThatFailsBeforeItsRenamesChangesNoFileAndLeavesNoTemporary) {
    // One file per folder, and many files flushed several at a time.
    for (const std::size_t count : {std::size_t{2}, std::size_t{40}}) {
        SCOPED_TRACE(count);
        std::filesystem::create_directories(C("Other"));
        auto name = [](std::size_t i) { return "f" + std::to_string(i) + ".txt"; };
        auto folder = [](std::size_t i) { return std::string(i % 2 == 0 ? "Src\\" : "Other\\"); };
        for (std::size_t i = 0; i < count; ++i)
            Write(C(folder(i) + name(i)), "old");
        auto noTemporaries = [&] {
            for (const char* where : {"Src", "Other"}) {
                if (!std::filesystem::exists(C(where)))
                    continue;
                for (const auto& entry : std::filesystem::directory_iterator(C(where)))
                    EXPECT_EQ(TemporaryOwner(entry.path().filename().string()), 0) << entry.path();
            }
        };
        {
            AtomicWriteBatch batch;
            for (std::size_t i = 0; i < count; ++i)
                batch.Add(C(folder(i) + name(i)), "new " + std::to_string(i));
            batch.Commit();
            EXPECT_EQ(batch.Committed(), count);
        }
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(Read(C(folder(i) + name(i))), "new " + std::to_string(i));
        noTemporaries();

        // A file refused midway: the batch is dropped, nothing changes.
        {
            SetAttr("C:\\Src\\b.bas", vbReadOnly);
            AtomicWriteBatch batch;
            for (std::size_t i = 0; i < count; ++i)
                batch.Add(C(folder(i) + name(i)), "lost");
            EXPECT_VB_ERROR(75, batch.Add(C("Src\\b.bas"), "x"));
            SetAttr("C:\\Src\\b.bas", vbNormal);
        }
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(Read(C(folder(i) + name(i))), "new " + std::to_string(i));
        noTemporaries();

        // A folder that goes away before the flush takes its temporaries along: no file changes.
        {
            AtomicWriteBatch batch;
            for (std::size_t i = 0; i < count; ++i)
                batch.Add(C(folder(i) + name(i)), "lost");
            std::filesystem::remove_all(C("Other"));
            EXPECT_VB_ERROR(75, batch.Commit());
            EXPECT_EQ(batch.Committed(), 0u);
        }
        for (std::size_t i = 0; i < count; i += 2)
            EXPECT_EQ(Read(C(folder(i) + name(i))), "new " + std::to_string(i));
        noTemporaries();
        for (std::size_t i = 0; i < count; i += 2)
            std::filesystem::remove(C(folder(i) + name(i)));
    }
}

// A descriptor this process had at its start stands, while the object lives, for another file: the
// way a caller hands a program a stream (a shell's redirection).
class GivenDescriptor {
public:
    GivenDescriptor(int given, int to) : m_given(given), m_saved(::dup(given)) {
        std::fflush(nullptr); // what was written before goes where it was meant to
        EXPECT_GE(m_saved, 0);
        EXPECT_EQ(::dup2(to, given), given);
    }
    GivenDescriptor(const GivenDescriptor&) = delete;
    GivenDescriptor& operator=(const GivenDescriptor&) = delete;
    ~GivenDescriptor() {
        std::fflush(nullptr);
        ::dup2(m_saved, m_given);
        ::close(m_saved);
    }

private:
    int m_given;
    int m_saved;
};

// The names of streams are the streams: written at their descriptors (a shell's ">>" keeps what
// the file held), never resolved as paths to a file that a new file then replaces.
TEST_F(FilesTest, AStreamNamedAsAFileIsWrittenAtItsDescriptorAndNeverReplaced) {
    namespace fs = std::filesystem;
    const auto log = C("all.log");
    Write(log, "earlier\n");
    const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appending, 0);
    const std::string fd = std::to_string(appending);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    fs::create_symlink("/dev/fd/" + fd, C("Src\\ToStream.log"));
    const auto inode = fs::status(log).permissions(); // unchanged below
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);

    struct Case {
        std::string name;
        bool stream;
    } cases[] = {
        {"-", true},
        {"/dev/stdout", true},
        {"/dev/stderr", true},
        {"Z:\\dev\\stdout", true},
        {"/dev/./fd/" + fd, true},
        {"/dev/fd/" + fd, true},
        {"/proc/self/fd/" + fd, true},
        {"/proc/" + std::to_string(::getpid()) + "/fd/" + fd, true},
        {"/proc/1/fd/1", true}, // another process's stream
        {"/dev/null", false},
        {"/proc/self/status", false},
        {"/dev/fd", false},
        {"/dev/fd/01", false}, // the process table has no such name
        {"/proc/self/fd/02", false},
        {C("Src\\ToStream.log").string(), false}, // a link to a stream: a file name, refused below
        {"all.log", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesStream(c.name), c.stream) << c.name;

    {
        const GivenDescriptor toLog(STDERR_FILENO, appending);
        const GivenDescriptor toPipe(STDOUT_FILENO, pipe[1]);
        WriteFileOrStream("/dev/fd/2", "one\n");
        WriteFileOrStream("/proc/self/fd/2", "two\n");
        WriteToStream("/dev/stdout", "through the pipe");
    }
    EXPECT_EQ(Read(log), "earlier\none\ntwo\n");
    char buffer[64] = {};
    EXPECT_EQ(::read(pipe[0], buffer, sizeof buffer), 16);
    EXPECT_EQ(std::string(buffer), "through the pipe");

    // The file writer refuses them, by their own names and through links, and the file stays.
    for (const auto& name : {"/dev/fd/" + fd, "/proc/self/fd/" + fd, C("Src\\ToStream.log").string()}) {
        try {
            WriteFileAtomic(name, "replaced");
            ADD_FAILURE() << name << " was written as a file";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), 75) << name;
            EXPECT_EQ(e.Description(), "cannot write " + ToWindows(name) + ": it names a stream, not a file");
        }
    }
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fs::status(log).permissions(), inode);
    EXPECT_EQ(Read(log), "earlier\none\ntwo\n");
    EXPECT_VB_ERROR(75, WriteToStream("/dev/fd/987", "no such descriptor"));
    ::close(appending);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// A name of a stream means only a descriptor the process was given when it started: any other is a
// file the program opened itself (the registry's hive), refused by name and left as it was, through
// any name of this process's in the process table, a thread's too.
TEST_F(FilesTest, AStreamNameNeverReachesAFileTheProgramOpenedItself) {
    const auto hive = C("hive.db");
    Write(hive, "the program's own file");
    const int own = ::open(hive.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(own, 0);
    const std::string fd = std::to_string(own);
    std::promise<pid_t> started;
    std::promise<void> done;
    std::thread thread([&] {
        started.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
        done.get_future().wait();
    });
    const auto threadId = std::to_string(started.get_future().get());
    for (const auto& name :
         {"/dev/fd/" + fd, "/proc/self/fd/" + fd, "/proc/thread-self/fd/" + fd, "Z:\\dev\\fd\\" + fd,
          "/proc/" + std::to_string(::getpid()) + "/task/" + threadId + "/fd/" + fd,
          "/proc/" + threadId + "/fd/" + fd}) {
        for (const auto& write :
             std::initializer_list<std::function<void()>>{[&] { WriteFileOrStream(name, "REGEDIT4\r\n"); },
                                                          [&] { WriteToStream(name, "REGEDIT4\r\n"); }}) {
            try {
                write();
                ADD_FAILURE() << name << " was written";
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.Number(), 75) << name;
                EXPECT_EQ(e.Description(), "cannot write " + name + ": descriptor " + fd +
                                               " was not open when the program started");
            }
        }
        EXPECT_EQ(Read(hive), "the program's own file") << name;
    }
    done.set_value();
    thread.join();
    ::close(own);
}

// In a sticky folder that everybody may write, a link is followed only when it is the writer's
// own or the folder owner's, as the kernel follows links: another user's link is refused by name.
TEST_F(FilesTest, AnotherUsersLinkInASharedStickyFolderIsNotFollowed) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's link needs root";
    constexpr uid_t other = 65534;
    fs::create_directories(C("Victim"));
    struct Case {
        const char* folder;
        mode_t mode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"Shared1", 01777, 0, other, false},    // planted by another user
        {"Shared2", 01777, 0, 0, true},         // the writer's own
        {"Shared3", 01777, other, other, true}, // the folder owner's
        {"Shared4", 00777, 0, other, true},     // not sticky
        {"Shared5", 01775, 0, other, true},     // sticky, but not everybody may write
    };
    for (const auto& c : cases) {
        const std::string link = std::string(c.folder) + "\\build.log";
        const std::string victim = std::string("Victim\\") + c.folder + ".txt";
        Write(C(victim), "the victim's notes");
        fs::create_directories(C(c.folder));
        ASSERT_EQ(::chown(C(c.folder).c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(C(c.folder).c_str(), c.mode), 0);
        fs::create_symlink(C(victim), C(link));
        ASSERT_EQ(::lchown(C(link).c_str(), c.linkOwner, c.linkOwner), 0);
        if (c.followed) {
            WriteFileAtomic(C(link), "build lines");
            EXPECT_EQ(Read(C(victim)), "build lines") << c.folder;
            continue;
        }
        try {
            WriteFileAtomic(C(link), "build lines");
            ADD_FAILURE() << c.folder << ": followed";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), 75);
            EXPECT_EQ(e.Description(), "cannot write C:\\" + link + ": the link C:\\" + link +
                                           " belongs to another user in a folder shared by all, and is not "
                                           "followed");
        }
        EXPECT_EQ(Read(C(victim)), "the victim's notes") << c.folder;
        EXPECT_TRUE(fs::is_symlink(C(link)));
        // A link further down the chain is held to the same rule.
        fs::create_symlink(C(link), C("Src\\ToShared.log"));
        EXPECT_VB_ERROR(75, WriteFileAtomic(C("Src\\ToShared.log"), "build lines"));
        EXPECT_EQ(Read(C(victim)), "the victim's notes") << c.folder;
    }
}

// The rule holds at every part of a path, as the kernel's does: a folder reached through another
// user's link in a shared folder is not written into, whether the path names the link or a link
// leads to a path through it; the writer's own links on the way are followed.
TEST_F(FilesTest, AnotherUsersLinkOnTheWayThroughASharedStickyFolderIsNotFollowed) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's link needs root";
    constexpr uid_t other = 65534;
    fs::create_directories(C("Victim"));
    fs::create_directories(C("Shared"));
    ASSERT_EQ(::chmod(C("Shared").c_str(), 01777), 0);
    fs::create_directory_symlink(C("Victim"), C("Shared\\d"));
    ASSERT_EQ(::lchown(C("Shared\\d").c_str(), other, other), 0);
    fs::create_directories(C("Shared\\Real"));
    ASSERT_EQ(::chown(C("Shared\\Real").c_str(), other, other), 0);
    fs::create_directory_symlink(C("Shared"), C("Src\\Mine")); // the writer's own, not shared
    fs::create_symlink(C("Shared\\d\\notes.txt"), C("Src\\Notes.log"));
    fs::create_directories(C("Team"));
    ASSERT_EQ(::chown(C("Team").c_str(), other, other), 0);
    ASSERT_EQ(::chmod(C("Team").c_str(), 01777), 0);
    fs::create_directory_symlink("../Victim", C("Team\\t")); // relative
    ASSERT_EQ(::lchown(C("Team\\t").c_str(), other, other), 0);
    const std::string refused = ": the link C:\\Shared\\d belongs to another user in a folder shared by all, "
                                "and is not followed";
    struct Case {
        std::string file;
        std::string message; // empty: written
    } cases[] = {
        {"Shared\\d\\notes.txt", "cannot write C:\\Shared\\d\\notes.txt" + refused},
        {"Shared\\d\\new.txt", "cannot write C:\\Shared\\d\\new.txt" + refused},
        {"Src\\Mine\\d\\notes.txt", "cannot write C:\\Src\\Mine\\d\\notes.txt" + refused},
        {"Src\\Notes.log", "cannot write C:\\Src\\Notes.log" + refused},
        {"Src\\Mine\\Real\\mine.txt", ""}, // links of the writer's own only
        {"Team\\t\\team.txt", ""},         // the shared folder owner's link
    };
    for (const auto& c : cases) {
        Write(C("Victim\\notes.txt"), "the victim's notes");
        try {
            WriteFileAtomic(C(c.file), "build lines");
            EXPECT_EQ(c.message, "") << c.file << " was written";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), 75) << c.file;
            EXPECT_EQ(e.Description(), c.message) << c.file;
        }
        EXPECT_FALSE(fs::exists(C("Victim\\new.txt"))) << c.file;
        EXPECT_EQ(Read(C("Victim\\notes.txt")), "the victim's notes") << c.file;
    }
    EXPECT_EQ(Read(C("Shared\\Real\\mine.txt")), "build lines");
    EXPECT_EQ(Read(C("Victim\\team.txt")), "build lines");
    EXPECT_TRUE(fs::is_symlink(C("Shared\\d")));
}

// The files in a folder besides the given ones.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save keeps who may read the file: its owner, group and mode, and every name it has. A file
// of several names (hard links) is written where it is, with a backup beside it while it is.
TEST_F(FilesTest, ASaveKeepsTheFilesOwnerGroupModeAndOtherNames) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    fs::create_directories(C("Team"));
    const auto shared = C("Team\\Shared.bas");
    Write(shared, "old shared");
    ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0660), 0);
    const auto linked = C("Team\\Linked.bas");
    Write(linked, "old linked");
    ASSERT_EQ(::chown(linked.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(linked.c_str(), 0640), 0);
    fs::create_hard_link(linked, C("Src\\OtherName.bas"));
    fs::create_symlink(linked, C("Src\\Symbolic.bas"));

    struct Case {
        const char* name;     // the name saved
        const char* alsoSeen; // another name of the same file
        const char* text;
        mode_t mode;
    } cases[] = {
        {"Team\\Shared.bas", "Team\\Shared.bas", "new shared", 0660},
        {"Team\\Linked.bas", "Src\\OtherName.bas", "new through one name", 0640},
        {"Src\\OtherName.bas", "Team\\Linked.bas", "new through the other", 0640},
        {"Src\\Symbolic.bas", "Src\\OtherName.bas", "new through a symbolic link", 0640},
    };
    for (const auto& c : cases) {
        WriteFileAtomic(C(c.name), c.text);
        EXPECT_EQ(Read(C(c.alsoSeen)), c.text) << c.name;
        struct stat info {};
        ASSERT_EQ(::stat(C(c.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u) << c.name;
        EXPECT_EQ(info.st_gid, 65534u) << c.name;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
    }
    EXPECT_EQ(fs::hard_link_count(linked), 2u);
    // The batch too, and no backup stays.
    {
        AtomicWriteBatch batch;
        batch.Add(linked, std::string("in a batch\0", 11));
        batch.Add(shared, "in a batch too");
        batch.Commit();
    }
    EXPECT_EQ(Read(C("Src\\OtherName.bas")), std::string("in a batch\0", 11));
    EXPECT_EQ(Read(shared), "in a batch too");
    EXPECT_EQ(NamesIn(C("Team")), (std::vector<std::string>{"Linked.bas", "Shared.bas"}));
    // Source control's modes apply to a file written in place as well.
    WriteFileAtomic(linked, "read-only now", WriteMode::ReadOnly);
    EXPECT_EQ(GetAttr("C:\\Src\\OtherName.bas") & vbReadOnly, vbReadOnly);
    EXPECT_EQ(Read(C("Src\\OtherName.bas")), "read-only now");
}

// A member of the file's group saves a file of another user: the file cannot be given away again
// after a rename, so it is written in place and keeps its owner. In a folder the saver may not
// write, the save is refused, naming the folder and why.
TEST_F(FilesTest, AGroupMemberSavesAnotherUsersFileInPlaceOrIsToldWhyNot) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "running as another user needs root";
    constexpr gid_t team = 4242;
    fs::create_directories(C("Team"));
    fs::create_directories(C("Locked"));
    ASSERT_EQ(::chown(C("Team").c_str(), 0, team), 0);
    ASSERT_EQ(::chmod(C("Team").c_str(), 0770), 0);
    for (const char* name : {"Team\\Shared.bas", "Locked\\Shared.bas"}) {
        Write(C(name), "old");
        ASSERT_EQ(::chown(C(name).c_str(), 0, team), 0);
        ASSERT_EQ(::chmod(C(name).c_str(), 0660), 0);
    }
    fs::create_hard_link(C("Team\\Shared.bas"), C("Team\\Other.bas"));
    fs::create_symlink(C("Locked\\Shared.bas"), C("Team\\ToLocked.bas"));

    // Each save in a child that runs as nobody, a member of the team; it answers what it was told.
    auto saveAsMember = [&](const std::string& name, const std::string& text) {
        int answer[2];
        EXPECT_EQ(::pipe(answer), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(answer[0]);
            const gid_t groups[] = {team};
            std::string told = "saved";
            if (::setgroups(1, groups) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                told = "could not become nobody";
            else
                try {
                    WriteFileAtomic(C(name), text);
                } catch (const vb::Error& e) {
                    told = e.Description();
                }
            (void)!::write(answer[1], told.data(), told.size());
            ::_exit(0);
        }
        ::close(answer[1]);
        std::string told;
        char buffer[512];
        for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;)
            told.append(buffer, static_cast<std::size_t>(n));
        ::close(answer[0]);
        ::waitpid(child, nullptr, 0);
        return told;
    };

    EXPECT_EQ(saveAsMember("Team\\Shared.bas", "new"), "saved");
    for (const char* name : {"Team\\Shared.bas", "Team\\Other.bas"}) {
        EXPECT_EQ(Read(C(name)), "new") << name;
        struct stat info {};
        ASSERT_EQ(::stat(C(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u) << "the owner can still read it";
        EXPECT_EQ(info.st_gid, team);
        EXPECT_EQ(info.st_mode & 07777, 0660u);
    }
    EXPECT_EQ(NamesIn(C("Team")), (std::vector<std::string>{"Other.bas", "Shared.bas", "ToLocked.bas"}));

    const std::string why =
        ": the folder C:\\Locked refuses the new file a save writes beside it (Permission denied)";
    EXPECT_EQ(saveAsMember("Locked\\Shared.bas", "refused"), "cannot write C:\\Locked\\Shared.bas" + why);
    EXPECT_EQ(saveAsMember("Team\\ToLocked.bas", "refused"), "cannot write C:\\Team\\ToLocked.bas" + why);
    EXPECT_EQ(Read(C("Locked\\Shared.bas")), "old");
}

// What `work` answers (as win::testing::InChild tells it), run in a child process as an ordinary
// user: as nobody, in the given groups, when the tests run as root; else as the user they run as.
std::string AsOrdinaryUser(const std::function<std::string()>& work, const std::vector<gid_t>& groups = {}) {
    return win::testing::InChild([&]() -> std::string {
        if (::geteuid() == 0 &&
            (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "could not become nobody";
        return work();
    });
}

// What the action raised: "error N: description", or "no error".
std::string Told(const std::function<void()>& action) {
    try {
        action();
    } catch (const vb::Error& error) {
        return "error " + std::to_string(error.Number()) + ": " + error.Description();
    }
    return "no error";
}

// What a save of the file answers: "saved", or its error's description.
std::string Saving(const std::filesystem::path& file, std::string_view text,
                   WriteMode mode = WriteMode::KeepPermissions) {
    WriteFileAtomic(file, text, mode);
    return "saved";
}

// A save in place cut short by a size limit or a kill: the old text stays recoverable, and a backup
// that stays is named, with how to restore it, at the next read or save of the file (not found
// later by chance as a hidden file). A failed write puts the old text back itself.
TEST_F(FilesTest, AnInPlaceSaveCutShortLeavesTheOldTextRecoverableAndNamed) {
    namespace fs = std::filesystem;
    const std::string oldText = "VERSION 5.00\r\nBegin VB.Form frmMain\r\nEnd\r\n";
    const std::string newText(20000, 'n');
    const auto file = C("Src\\frmMain.frm");
    const auto backup = C("Src\\frmMain.frm.before-unfinished-save");
    // The write of the new text meets a size limit above the old text's size.
    auto underLimit = [&](bool killed) {
        return [&, killed] {
            if (!killed)
                ::signal(SIGXFSZ, SIG_IGN); // the write fails instead
            const struct rlimit limit { 4096, 4096 };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return Saving(file, newText);
        };
    };
    // Killed after its backup was made, before the commit.
    auto killedBeforeCommit = [&] {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t writer = ::fork();
        if (writer == 0) {
            try {
                AtomicWriteBatch batch;
                batch.Add(file, newText);
                (void)!::write(ready[1], "x", 1);
                ::pause();
            } catch (...) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        ::close(ready[0]);
    };
    const std::string named =
        "a save of C:\\Src\\frmMain.frm did not finish, and it may be damaged: its former "
        "content is kept in C:\\Src\\frmMain.frm.before-unfinished-save. To restore it, copy "
        "C:\\Src\\frmMain.frm.before-unfinished-save over C:\\Src\\frmMain.frm, then delete "
        "C:\\Src\\frmMain.frm.before-unfinished-save; to keep C:\\Src\\frmMain.frm as it is, "
        "delete C:\\Src\\frmMain.frm.before-unfinished-save";
    const std::string refused = "cannot write C:\\Src\\frmMain.frm: " + named;
    struct Case {
        const char* name;
        std::function<void()> interrupt;
        bool backupStays;
    } cases[] = {
        {"a write over the size limit",
         [&] {
             EXPECT_EQ(win::testing::InChild(underLimit(false)),
                       "error 75: cannot write C:\\Src\\frmMain.frm: File too large");
         },
         false},
        {"a kill at the size limit",
         [&] {
             EXPECT_EQ(win::testing::InChild(underLimit(true)),
                       "killed by signal " + std::to_string(SIGXFSZ));
         },
         true},
        {"a kill before the commit", killedBeforeCommit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(file, oldText);
        fs::remove(C("Src\\Sub\\frmMain.frm"));
        fs::create_hard_link(file, C("Src\\Sub\\frmMain.frm"));
        c.interrupt();
        if (!c.backupStays) {
            EXPECT_EQ(Read(file), oldText) << "put back";
            EXPECT_FALSE(fs::exists(backup));
            continue;
        }
        ASSERT_TRUE(fs::exists(backup));
        EXPECT_EQ(ReadFileBytes(backup, kMaxTextFileSize), oldText);
        EXPECT_EQ(GetAttr("C:\\Src\\frmMain.frm.before-unfinished-save") & vbHidden, 0);
        const auto damaged = ReadBoundedFile(backup, kMaxTextFileSize).bytes.size(); // read as it is
        // Every read and save of the file names the backup, through the name the save used or a
        // symbolic link to it (its other hard link does not show it).
        EXPECT_EQ(Told([&] { ReadFileBytes(file, kMaxTextFileSize); }), "error 75: " + named);
        EXPECT_EQ(Told([&] { ReadProjectFile("C:\\Src\\frmMain.frm", "a project file"); }),
                  "error 75: " + named);
        EXPECT_EQ(Told([&] { WriteFileAtomic(file, "over it"); }), "error 75: " + refused);
        fs::create_symlink(file, C("Src\\Link.frm"));
        EXPECT_VB_ERROR(75, ReadFileBytes(C("Src\\Link.frm"), kMaxTextFileSize));
        fs::remove(C("Src\\Link.frm"));
        fs::remove(C("Src\\Sub\\frmMain.frm")); // written by a rename now
        EXPECT_EQ(Told([&] { WriteFileAtomic(file, "over it"); }), "error 75: " + refused);
        EXPECT_TRUE(fs::exists(backup)) << "never swept away";
        EXPECT_GT(damaged, 0u);
        // Restored as the message says.
        fs::copy_file(backup, file, fs::copy_options::overwrite_existing);
        fs::remove(backup);
        EXPECT_EQ(Read(file), oldText);
        WriteFileAtomic(file, "saved again");
    }
}

// Two saves of one file written in place take turns: the second waits for the first to end, and
// writes over a whole file.
TEST_F(FilesTest, SavesOfAFileWrittenInPlaceTakeTurns) {
    const auto file = C("Src\\b.bas");
    std::filesystem::create_hard_link(file, C("Src\\Sub\\b.bas"));
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        try {
            AtomicWriteBatch batch;
            batch.Add(file, std::string(5000, '1'));
            (void)!::write(ready[1], "x", 1);
            char byte = 0;
            (void)!::read(go[0], &byte, 1);
            batch.Commit();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    const bool added = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const pid_t second = added ? ::fork() : -1;
    if (second == 0) {
        try {
            WriteFileAtomic(C("Src\\Sub\\b.bas"), "second");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    EXPECT_TRUE(added);
    ::usleep(300000);
    int status = 0;
    EXPECT_EQ(::waitpid(second, &status, WNOHANG), 0) << "the second save waits";
    EXPECT_EQ(RawBytes(file), "b");
    (void)!::write(go[1], "x", 1);
    ::close(go[1]);
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read(file), "second");
    EXPECT_FALSE(std::filesystem::exists(C("Src\\b.bas.before-unfinished-save")));
}

// A read of a file waits for a save of it in place under way in another program, through any of
// its names, and then reads the whole new text. A program's read of a file it is saving itself
// does not wait.
TEST_F(FilesTest, AReadWaitsForAnotherProgramsSaveOfTheFileButNotForItsOwn) {
    const auto file = C("Src\\b.bas");
    const auto other = C("Src\\Sub\\b.bas");
    std::filesystem::create_hard_link(file, other);
    {
        AtomicWriteBatch batch;
        batch.Add(file, "own");
        EXPECT_EQ(win::testing::InChild([&] { return Read(other); }), "b");
        batch.Commit();
    }
    EXPECT_EQ(Read(other), "own");

    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const std::string saved(5000, 's');
    const pid_t saver = ::fork();
    if (saver == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        try {
            AtomicWriteBatch batch;
            batch.Add(file, saved);
            (void)!::write(ready[1], "x", 1);
            char byte = 0;
            (void)!::read(go[0], &byte, 1);
            batch.Commit();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    auto reader =
        std::async(std::launch::async, [&] { return win::testing::InChild([&] { return Read(other); }); });
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the read waits";
    (void)!::write(go[1], "x", 1);
    ::close(go[1]);
    EXPECT_EQ(reader.get(), saved);
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What `work` answers (as win::testing::InChild tells it), run in a child process as the user, in
// the given groups.
std::string AsUser(uid_t user, const std::vector<gid_t>& groups, const std::function<std::string()>& work) {
    return win::testing::InChild([&]() -> std::string {
        if (::setgroups(groups.size(), groups.data()) != 0 ||
            ::setgid(groups.empty() ? user : groups[0]) != 0 || ::setuid(user) != 0)
            return "could not become user " + std::to_string(user);
        return work();
    });
}

// A member of a group-shared folder saves another member's file in place and is stopped before the
// commit: the backup it leaves has the file's group and permission bits, so the file's owner can
// read it and copy it back, and nobody who could not read the file can read it.
TEST_F(FilesTest, TheBackupOfAnotherUsersFileIsReadableByWhoeverMayReadTheFile) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "running as other users needs root";
    constexpr uid_t owner = 1234, saver = 1235, stranger = 1236;
    constexpr gid_t team = 4242, otherTeam = 4343;
    fs::create_directories(C("Team"));
    ASSERT_EQ(::chown(C("Team").c_str(), 0, team), 0);
    ASSERT_EQ(::chmod(C("Team").c_str(), 02775), 0);
    const auto file = C("Team\\frmMain.frm");
    const auto backup = C("Team\\frmMain.frm.before-unfinished-save");
    struct Case {
        gid_t group;
        mode_t mode;
        gid_t backupGroup;
        mode_t backupMode;
        bool strangerReads;
    } cases[] = {
        {team, 0664, team, 0664, true},
        {team, 0660, team, 0660, false},
        // The saver is not in the file's group, and writes it as one of the others: the backup's
        // group, the saver's, gets nothing.
        {otherTeam, 0666, team, 0606, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Write(file, "old form");
        ASSERT_EQ(::chown(file.c_str(), owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        EXPECT_EQ(AsUser(saver, {team},
                         [&]() -> std::string {
                             AtomicWriteBatch batch;
                             batch.Add(file, "new form");
                             ::_exit(0); // gone before its commit, as if killed
                         }),
                  "");
        struct stat info {};
        ASSERT_EQ(::stat(backup.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, c.backupGroup);
        EXPECT_EQ(info.st_mode & 07777, c.backupMode);
        EXPECT_EQ(AsUser(owner, {c.group}, [&] { return ReadFileBytes(backup, 100); }), "old form");
        const auto strangerReads = AsUser(stranger, {stranger}, [&] { return ReadFileBytes(backup, 100); });
        EXPECT_EQ(strangerReads.substr(0, 8), c.strangerReads ? "old form" : "error 75") << strangerReads;
        fs::remove(backup);
    }
}

// In a sticky folder that anybody may write, a backup beside a file that only its owner may write
// counts only when it belongs to the file's owner or the folder's owner: one planted by anybody
// else is never offered as the text to restore, and blocks neither reads nor saves. A backup beside
// a name that has no file blocks nothing.
TEST_F(FilesTest, OnlyABackupOfTheFilesOwnersOrTheFoldersCounts) {
    namespace fs = std::filesystem;
    fs::create_directories(C("Shared"));
    ASSERT_EQ(::chmod(C("Shared").c_str(), 01777), 0);
    const uid_t me = ::geteuid();
    const uid_t another = me == 0 ? 65534 : me; // without root every file is the reader's own
    auto plant = [&](const char* name, uid_t by) {
        Write(C(name), "planted text");
        ASSERT_EQ(::lchown(C(name).c_str(), by, static_cast<gid_t>(-1)), 0);
    };
    struct Case {
        const char* file; // "" for none
        uid_t fileOwner;
        uid_t backupOwner;
        bool linked; // saved in place
        bool counts;
    } cases[] = {
        {"Shared\\settings.reg", me, another, false, another == me},
        {"Shared\\settings.reg", me, another, true, another == me},
        {"Shared\\settings.reg", another, another, false, true},
        {"Shared\\settings.reg", me, me, false, true},
        {"", me, me, false, false},
        {"", me, another, false, false},
    };
    const auto file = C("Shared\\settings.reg");
    const auto backup = C("Shared\\settings.reg.before-unfinished-save");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.fileOwner) + ", backup of " +
                     std::to_string(c.backupOwner) + (c.linked ? ", linked" : ""));
        if (*c.file) {
            Write(file, "REGEDIT4\r\n");
            ASSERT_EQ(::chown(file.c_str(), c.fileOwner, static_cast<gid_t>(-1)), 0);
            if (c.linked)
                fs::create_hard_link(file, C("Src\\settings.reg"));
        }
        plant("Shared\\settings.reg.before-unfinished-save", c.backupOwner);
        const bool exists = *c.file != '\0';
        const auto read = Told([&] { ReadFileBytes(file, 100); });
        const auto saved = Told([&] { WriteFileAtomic(file, "saved"); });
        if (c.counts) {
            EXPECT_NE(read.find("did not finish"), std::string::npos) << read;
            EXPECT_NE(saved.find("did not finish"), std::string::npos) << saved;
        } else {
            EXPECT_EQ(read.substr(0, 8), exists ? "no error" : "error 53") << read;
            EXPECT_EQ(saved, "no error");
            EXPECT_EQ(RawBytes(file), "saved");
        }
        fs::remove(file);
        fs::remove(backup);
        fs::remove(C("Src\\settings.reg"));
    }
    // Only the planted file's owner may replace it there: a save in place by another user who is
    // not root is refused, naming it, and the file is left as it was.
    if (me != 0)
        return;
    Write(file, "REGEDIT4\r\n");
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    fs::create_hard_link(file, C("Shared\\other.reg"));
    plant("Shared\\settings.reg.before-unfinished-save", 1234);
    EXPECT_EQ(AsOrdinaryUser([&] { return Read(file); }), "REGEDIT4\r\n");
    EXPECT_EQ(AsOrdinaryUser([&] { return Saving(file, "saved"); }),
              "error 75: cannot write C:\\Shared\\settings.reg: the name of its backup, "
              "C:\\Shared\\settings.reg.before-unfinished-save, is taken by a file of another user");
    EXPECT_EQ(RawBytes(file), "REGEDIT4\r\n");
    EXPECT_EQ(NamesIn(C("Shared")),
              (std::vector<std::string>{"other.reg", "settings.reg", "settings.reg.before-unfinished-save"}));
}

// In any sticky folder, where only a file's owner or the folder's may replace it, a backup beside the
// file counts only when its owner could have saved the file in place: the file's owner, the folder's
// owner, or a user whom the file's rights let write it, as one of its group (the backup having the
// file's group, as such a save gives it) or as one of the others. Anybody else who may make files
// there may have planted it: it blocks neither reads nor saves. Outside sticky folders every backup
// counts.
TEST_F(FilesTest, InAStickyFolderOnlyABackupOfWhoeverCouldHaveSavedTheFileCounts) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "making other users' files needs root";
    constexpr uid_t owner = 1234, member = 1235, folderOwner = 1236;
    constexpr gid_t team = 4242;
    struct Case {
        mode_t folderMode;
        mode_t fileMode;
        uid_t backupOwner;
        gid_t backupGroup;
        bool counts;
    } cases[] = {
        {01775, 0644, member, team, false},     // a member who may not write the file
        {01775, 0664, member, team, true},      // a member who may: a real backup
        {01775, 0664, member, member, false},   // not of the file's group
        {01775, 0646, member, member, true},    // the others may write it
        {01775, 0644, owner, owner, true},      // the file's owner's
        {01775, 0644, folderOwner, team, true}, // the folder owner's
        {01777, 0644, member, team, false},     // a folder everybody may write: the same rule
        {01777, 0664, member, team, true},
        {00775, 0644, member, team, true}, // not sticky: whoever made it may replace the file
    };
    const auto file = C("Team\\settings.reg");
    const auto backup = C("Team\\settings.reg.before-unfinished-save");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << c.folderMode << " " << c.fileMode << std::dec << " "
                                          << c.backupOwner << ":" << c.backupGroup);
        fs::remove_all(C("Team"));
        fs::create_directories(C("Team"));
        ASSERT_EQ(::chown(C("Team").c_str(), folderOwner, team), 0);
        ASSERT_EQ(::chmod(C("Team").c_str(), c.folderMode), 0);
        Write(file, "REGEDIT4\r\n");
        ASSERT_EQ(::chown(file.c_str(), owner, team), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        Write(backup, "planted text");
        ASSERT_EQ(::chown(backup.c_str(), c.backupOwner, c.backupGroup), 0);
        const auto read = AsUser(owner, {team}, [&] { return Read(file); });
        const auto saved = AsUser(owner, {team}, [&] { return Saving(file, "saved"); });
        if (c.counts) {
            EXPECT_NE(read.find("did not finish"), std::string::npos) << read;
            EXPECT_NE(saved.find("did not finish"), std::string::npos) << saved;
            EXPECT_EQ(RawBytes(file), "REGEDIT4\r\n");
        } else {
            EXPECT_EQ(read, "REGEDIT4\r\n");
            EXPECT_EQ(saved, "saved");
            EXPECT_EQ(RawBytes(file), "saved");
        }
    }
}

// A save's temporary is private until it has the file's owner and mode: another user cannot read
// the new text of a private file while it is written.
TEST_F(FilesTest, ThePrivateFilesNewTextIsPrivateWhileItIsWritten) {
    const auto file = C("Src\\passwords.ini");
    Write(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // Killed by a size limit while it writes the temporary, which stays as it was then.
    EXPECT_EQ(win::testing::InChild([&] {
                  ::umask(022);
                  const struct rlimit limit { 4096, 4096 };
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  return Saving(file, std::string(10000, 's'));
              }),
              "killed by signal " + std::to_string(SIGXFSZ));
    std::size_t temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(C("Src")))
        if (TemporaryOwner(entry.path().filename().string()) != 0) {
            ++temporaries;
            struct stat info {};
            ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 077, 0u) << entry.path();
        }
    EXPECT_EQ(temporaries, 1u);
    EXPECT_EQ(Read(file), "old");
}

// The permissions of a file, without its type.
mode_t BitsOf(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

// A copy gets its source's permissions less the umask, as cp gives them; one that replaces an
// existing file loses the rights to read it that its source has not, and keeps its other rights.
TEST_F(FilesTest, ACopyIsNeverMoreReadableThanItsSource) {
    const struct {
        mode_t source;
        mode_t umask;
        std::optional<mode_t> existing;
        mode_t copy;
    } cases[] = {
        {0600, 022, std::nullopt, 0600}, {0640, 022, std::nullopt, 0640}, {0755, 022, std::nullopt, 0755},
        {0644, 077, std::nullopt, 0600}, {0444, 022, std::nullopt, 0444}, {0600, 022, 0644, 0600},
        {0644, 022, 0600, 0600},         {0640, 022, 0666, 0662},         {0444, 022, 0666, 0666},
    };
    const mode_t before = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << c.source << " " << c.umask << " "
                                          << c.existing.value_or(0) << " " << c.copy);
        std::filesystem::remove(C("Src\\Sub\\copy.bas"));
        Write(C("Src\\private.bas"), "private text");
        ASSERT_EQ(::chmod(C("Src\\private.bas").c_str(), c.source), 0);
        if (c.existing) {
            Write(C("Src\\Sub\\copy.bas"), "old copy");
            ASSERT_EQ(::chmod(C("Src\\Sub\\copy.bas").c_str(), *c.existing), 0);
        }
        ::umask(c.umask);
        FileCopy("C:\\Src\\private.bas", "C:\\Src\\Sub\\copy.bas");
        ::umask(022);
        EXPECT_EQ(Read(C("Src\\Sub\\copy.bas")), "private text");
        EXPECT_EQ(BitsOf(C("Src\\Sub\\copy.bas")), c.copy);
    }
    ::umask(before);
    // A copy of a read-only file is read-only, and is not copied over (as on Windows).
    std::filesystem::remove(C("Src\\Sub\\copy.bas"));
    FileCopy("C:\\Src\\private.bas", "C:\\Src\\Sub\\copy.bas");
    EXPECT_VB_ERROR(75, FileCopy("C:\\Src\\b.bas", "C:\\Src\\Sub\\copy.bas"));
    EXPECT_EQ(Read(C("Src\\Sub\\copy.bas")), "private text");

    // Nobody else can read the copy while it is written: here it is cut short by a size limit.
    Write(C("Src\\private.bas"), std::string(10000, 'p'));
    ASSERT_EQ(::chmod(C("Src\\private.bas").c_str(), 0600), 0);
    std::filesystem::create_directories(C("Copies"));
    EXPECT_EQ(win::testing::InChild([&] {
                  ::umask(022);
                  const struct rlimit limit { 4096, 4096 };
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  FileCopy("C:\\Src\\private.bas", "C:\\Copies\\private.bas");
                  return std::string("copied");
              }),
              "killed by signal " + std::to_string(SIGXFSZ));
    ASSERT_FALSE(NamesIn(C("Copies")).empty());
    for (const auto& entry : std::filesystem::directory_iterator(C("Copies")))
        EXPECT_EQ(BitsOf(entry.path()) & 077, 0u) << entry.path();
}

// A new copy gets its source's group where its writer may give it (a member of it), and else no
// rights for the group it has, a setgid folder's: as the backup of a save in place. A copy over
// another member's file that its writer may write is written when the file's rights to read it are
// no wider than the source's; only those are narrowed, and its owner's file that the writer cannot
// narrow is refused.
TEST_F(FilesTest, ACopyTakesItsSourcesGroupOrNoneAndOnlyItsReadRightsAreNarrowed) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "running as other users needs root";
    constexpr uid_t member = 1234, teammate = 1235;
    constexpr gid_t team = 4242, otherTeam = 4343;
    fs::create_directories(C("Team"));
    ASSERT_EQ(::chown(C("Team").c_str(), 0, team), 0);
    ASSERT_EQ(::chmod(C("Team").c_str(), 02775), 0);
    const auto source = C("Src\\util.bas");
    const auto copy = C("Team\\util.bas.BAK");
    struct Case {
        const char* what;
        gid_t sourceGroup;
        mode_t sourceMode;
        std::optional<std::pair<uid_t, mode_t>> existing; // of the team
        std::string told;
        gid_t copyGroup;
        mode_t copyMode;
    } cases[] = {
        {"new, of the writer's group", member, 0640, std::nullopt, "no error", member, 0640},
        {"new, of a group the writer is not in", otherTeam, 0644, std::nullopt, "no error", team, 0604},
        {"a teammate's, as readable", member, 0644, std::pair{teammate, 0664}, "no error", team, 0664},
        {"the writer's own, more readable", member, 0640, std::pair{member, 0666}, "no error", team, 0662},
        {"a teammate's, more readable", member, 0640, std::pair{teammate, 0664},
         "error 75: cannot write C:\\Team\\util.bas.BAK: it cannot be made as private as its source "
         "(Operation not permitted)",
         team, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(copy);
        Write(source, "private text");
        ASSERT_EQ(::chown(source.c_str(), member, c.sourceGroup), 0);
        ASSERT_EQ(::chmod(source.c_str(), c.sourceMode), 0);
        if (c.existing) {
            Write(copy, "old copy");
            ASSERT_EQ(::chown(copy.c_str(), c.existing->first, team), 0);
            ASSERT_EQ(::chmod(copy.c_str(), c.existing->second), 0);
        }
        EXPECT_EQ(AsUser(member, {member, team},
                         [&] {
                             ::umask(022);
                             return Told([&] { FileCopy("C:\\Src\\util.bas", "C:\\Team\\util.bas.BAK"); });
                         }),
                  c.told);
        struct stat info {};
        ASSERT_EQ(::stat(copy.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, c.copyGroup);
        EXPECT_EQ(info.st_mode & 07777, c.copyMode);
        EXPECT_EQ(RawBytes(copy), c.told == "no error" ? "private text" : "old copy");
    }
}

// A copy that fails takes away the file it made for itself.
TEST_F(FilesTest, ACopyThatFailsLeavesNoFileBehind) {
    Write(C("Src\\Sub\\copy.bas.before-unfinished-save"), "left by a save");
    EXPECT_VB_ERROR(75, FileCopy("C:\\Src\\b.bas", "C:\\Src\\Sub\\copy.bas"));
    EXPECT_EQ(NamesIn(C("Src\\Sub")), std::vector<std::string>{"copy.bas.before-unfinished-save"});
}

// In a sticky folder that everybody may write, a file is written only when it is the writer's own
// or the folder owner's, as the kernel opens regular files there: another user's file, which anybody
// may have planted to receive the copy, is refused by name, and neither written into nor given the
// copy. As root (who could give the copy away) and as an ordinary user (who would write into it).
TEST_F(FilesTest, AnotherUsersFileInASharedStickyFolderDoesNotReceiveACopy) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's file needs root";
    constexpr uid_t nobody = 65534;
    constexpr uid_t other = 4243;
    struct Case {
        const char* folder;
        mode_t mode;
        uid_t folderOwner;
        uid_t fileOwner;
        bool asNobody; // else as root
        bool written;
    } cases[] = {
        {"Shared1", 01777, 0, nobody, false, false},   // planted by another user
        {"Shared2", 01777, 0, other, true, false},     // the same, for an ordinary user
        {"Shared3", 01777, 0, nobody, true, true},     // the writer's own
        {"Shared4", 01777, other, other, true, true},  // the folder owner's
        {"Shared5", 00777, 0, other, true, true},      // not sticky
        {"Shared6", 01775, nobody, other, true, true}, // sticky, but not everybody may write
    };
    Write(C("Src\\private.bas"), "private text");
    ASSERT_EQ(::chown(C("Src\\private.bas").c_str(), nobody, nobody), 0);
    // As readable as the files: the copy need not take any of their permissions.
    ASSERT_EQ(::chmod(C("Src\\private.bas").c_str(), 0666), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string copy = std::string(c.folder) + "\\private.bas.BAK";
        fs::create_directories(C(c.folder));
        ASSERT_EQ(::chown(C(c.folder).c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(C(c.folder).c_str(), c.mode), 0);
        Write(C(copy), "");
        ASSERT_EQ(::chown(C(copy).c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chmod(C(copy).c_str(), 0666), 0);
        const auto copying = [&] { return Told([&] { FileCopy("C:\\Src\\private.bas", "C:\\" + copy); }); };
        const std::string told = c.asNobody ? AsOrdinaryUser(copying) : copying();
        if (c.written) {
            EXPECT_EQ(told, "no error");
            EXPECT_EQ(Read(C(copy)), "private text");
            continue;
        }
        EXPECT_EQ(told, "error 75: cannot write C:\\" + copy + ": the file C:\\" + copy +
                            " belongs to another user in a folder shared by all, and is not written");
        EXPECT_EQ(Read(C(copy)), "");
        struct stat info {};
        ASSERT_EQ(::stat(C(copy).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.fileOwner);
        EXPECT_EQ(info.st_mode & 07777, 0666u);
    }
    // Another user's file that the writer may write, but not make as private as the source, is
    // refused too: the copy would be more readable than its source.
    ASSERT_EQ(::chmod(C("Src\\private.bas").c_str(), 0600), 0);
    EXPECT_EQ(
        AsOrdinaryUser(
            [&] { return Told([&] { FileCopy("C:\\Src\\private.bas", "C:\\Shared5\\private.bas.BAK"); }); }),
        "error 75: cannot write C:\\Shared5\\private.bas.BAK: it cannot be made as private as its source "
        "(Operation not permitted)");
    EXPECT_EQ(BitsOf(C("Shared5\\private.bas.BAK")), 0666u);
}

// Source control replaces its own read-only copies: a read-only file with a second name is written
// in place by its owner, an ordinary user, as one without is by a rename.
TEST_F(FilesTest, AnOwnerReplacesTheirReadOnlyFileOfTwoNames) {
    namespace fs = std::filesystem;
    fs::create_directories(C("Work\\Other"));
    Write(C("Work\\Module1.bas"), "old");
    fs::create_hard_link(C("Work\\Module1.bas"), C("Work\\Other\\Module1.bas"));
    ASSERT_EQ(::chmod(C("Work\\Module1.bas").c_str(), 0444), 0);
    for (const char* path : {"Work", "Work\\Other", "Work\\Module1.bas"}) {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(C(path).c_str(), 65534, 65534), 0);
        }
    }
    const struct {
        WriteMode mode;
        const char* text;
        mode_t bits;
    } cases[] = {
        {WriteMode::ReadOnly, "got again", 0444},
        {WriteMode::Writable, "checked out", 0644},
        {WriteMode::ReadOnly, "checked in", 0444},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsOrdinaryUser([&] { return Saving(C("Work\\Module1.bas"), c.text, c.mode); }), "saved")
            << c.text;
        EXPECT_EQ(Read(C("Work\\Other\\Module1.bas")), c.text);
        struct stat info {};
        ASSERT_EQ(::stat(C("Work\\Module1.bas").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.bits) << c.text;
        EXPECT_EQ(info.st_nlink, 2u);
    }
    // A write that fails (here at a limit on file sizes) puts back the old text and the mode it had
    // before it was made writable for the write.
    EXPECT_EQ(AsOrdinaryUser([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  const struct rlimit limit { 4096, 4096 };
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  return Saving(C("Work\\Module1.bas"), std::string(10000, 'x'), WriteMode::Writable);
              }),
              "error 75: cannot write C:\\Work\\Module1.bas: File too large");
    {
        struct stat info {};
        ASSERT_EQ(::stat(C("Work\\Module1.bas").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0444u) << "the former mode put back";
    }
    // One who may neither write it nor make it writable is refused before any backup is made.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(C("Work\\Module1.bas").c_str(), 0, 0), 0);
        EXPECT_EQ(
            AsOrdinaryUser([&] { return Saving(C("Work\\Module1.bas"), "refused", WriteMode::ReadOnly); }),
            "error 75: cannot write C:\\Work\\Module1.bas: Permission denied");
    }
    EXPECT_EQ(Read(C("Work\\Other\\Module1.bas")), "checked in");
    EXPECT_EQ(NamesIn(C("Work")), (std::vector<std::string>{"Module1.bas", "Other"}));
}

// The part of a temporary's or backup's name that comes from the file's name, checked to be the
// whole name, or a start of it cut between two characters of UTF-8 no sooner than it must be.
void ExpectCutBetweenCharacters(const std::string& made, std::size_t start, std::string_view marker,
                                const std::string& name) {
    const auto at = made.rfind(marker);
    ASSERT_NE(at, std::string::npos) << made;
    ASSERT_GE(at, start) << made;
    const auto cut = made.substr(start, at - start);
    ASSERT_TRUE(name.starts_with(cut)) << made;
    if (cut.size() == name.size())
        return;
    EXPECT_NE(static_cast<unsigned char>(name[cut.size()]) & 0xC0, 0x80)
        << "cut inside a character: " << made;
    const std::size_t room = marker.starts_with(".being") ? 8 : 0; // what SQLite may append
    EXPECT_GT(made.size() + room + 4, 255u) << "cut sooner than needed: " << made;
}

// Any file that can be named can be saved: temporaries and backups shorten a long name, not their
// marker, and never cut a character in two (wherever the characters start: the two accented names
// have them one byte apart).
TEST_F(FilesTest, FilesWithTheLongestNamesAreSaved) {
    const std::string accented = [] {
        std::string name;
        while (name.size() < 253)
            name += "\xC3\xA9"; // é, two bytes
        return name + "x";      // 255 bytes
    }();
    const std::string shifted = "x" + accented.substr(0, 254);
    for (const auto& name :
         {std::string(205, 'm') + ".bas", std::string(251, 'n') + ".bas", accented, shifted}) {
        SCOPED_TRACE(name.size());
        const auto file = C("Src") / name;
        Write(file, "old");
        WriteFileAtomic(file, "saved");
        EXPECT_EQ(Read(file), "saved");
        {
            AtomicWriteBatch batch;
            batch.Add(file, "saved in a batch");
            batch.Commit();
        }
        EXPECT_EQ(Read(file), "saved in a batch");
        std::filesystem::create_hard_link(file, C("Src\\Sub") / name);
        WriteFileAtomic(file, "saved in place");
        EXPECT_EQ(Read(C("Src\\Sub") / name), "saved in place");

        const auto temp = TemporaryBeside(file, "being-written").filename().string();
        EXPECT_LE(temp.size() + 8, 255u) << "room for what SQLite appends";
        EXPECT_EQ(TemporaryOwner(temp), ::getpid());
        EXPECT_EQ(TemporaryOwner(temp + "-journal"), ::getpid());
        ExpectCutBetweenCharacters(temp, 1, ".being-written-by-pid", name);
        const auto backup = BackupBeside(file).filename().string();
        EXPECT_LE(backup.size(), 255u);
        ExpectCutBetweenCharacters(backup, 0, name.size() > 240 ? "~" : ".before-unfinished-save", name);
    }
    EXPECT_EQ(ListDir("C:\\Src\\*", vbHidden).size(), 9u) << "no temporary or backup stays";
    // Long names that start alike have backups of their own.
    EXPECT_NE(BackupBeside(C("Src") / (std::string(251, 'n') + ".bas")),
              BackupBeside(C("Src") / (std::string(251, 'n') + ".cls")));
}

// A batch's messages name the file as the caller named it, as the single writer's do.
TEST_F(FilesTest, ABatchNamesTheFileAsTheCallerGaveIt) {
    std::filesystem::create_directories(C("Other"));
    std::filesystem::create_symlink(C("Other\\x.txt"), C("Src\\Link.txt"));
    AtomicWriteBatch batch;
    batch.Add(C("Src\\Link.txt"), "lost");
    std::filesystem::remove_all(C("Other"));
    try {
        batch.Commit();
        FAIL() << "committed without the folder";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_EQ(e.Description(), "cannot write C:\\Src\\Link.txt: No such file or directory");
    }
}

TEST_F(FilesTest, SequentialFiles) {
    {
        TextFile out("C:\\Src\\out.txt", OpenMode::Output);
        out.Print("one");
        out.Write("two");
        out.Print("");
        EXPECT_FALSE(FileExists("C:\\Src\\out.txt")) << "written only when closed";
        out.Close();
    }
    EXPECT_EQ(Read(C("Src\\out.txt")), "one\r\ntwo\r\n");
    {
        TextFile log("C:\\Src\\log.txt", OpenMode::Append);
        log.Print("a");
    }
    {
        TextFile log("C:\\Src\\log.txt", OpenMode::Append);
        log.Print("b");
    }
    EXPECT_EQ(Read(C("Src\\log.txt")), "a\r\nb\r\n");

    Write(C("Src\\mixed.txt"), "crlf\r\nlf\ncr\r\r\nlast");
    TextFile in("C:\\Src\\mixed.txt", OpenMode::Input);
    std::vector<std::string> lines;
    while (!in.Eof())
        lines.push_back(in.LineInput());
    EXPECT_EQ(lines, (std::vector<std::string>{"crlf", "lf", "cr", "", "last"}));
    EXPECT_VB_ERROR(62, in.LineInput());
    EXPECT_VB_ERROR(54, in.Print("x"));

    // An exception while writing leaves the old file as it was.
    try {
        TextFile out("C:\\Src\\out.txt", OpenMode::Output);
        out.Print("half");
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Read(C("Src\\out.txt")), "one\r\ntwo\r\n");
}

// Every reader of a file a user names, given a pipe, a device without an end, a sparse file over its
// bound and an ordinary file: the first three are refused by name (or read as missing, where the
// reader's rule says so) at once, the last is read. Each read runs in a child process, so that a
// reader that waits or reads on fails here instead of hanging.
TEST_F(FilesTest, EveryReaderRefusesByNameWhatIsNoRegularFileWithinItsBound) {
    using win::testing::FileKind;
    const std::string content = "Type=Exe\r\n[S]\r\nk=v\r\n";
    const std::string path = "C:\\Src\\in.txt";
    const std::string notAFile = "error 75: '" + path + "' is not a regular file";
    struct Reader {
        const char* name;
        std::size_t bound;
        std::function<std::string()> read;
        std::string pipe, device, overBound, ordinary;
    };
    const Reader readers[] = {
        {"ReadFileBytes", kMaxTextFileSize, [&] { return ReadFileBytes(C("Src\\in.txt"), kMaxTextFileSize); },
         notAFile, notAFile, "error 7: '" + path + "' is larger than 64 MiB", content},
        {"Open For Input", kMaxTextFileSize, [&] { return TextFile(path, OpenMode::Input).ReadAll(); },
         notAFile, notAFile, "error 7: '" + path + "' is larger than 64 MiB", content},
        {"FileCopy", kMaxCopySize,
         [&] {
             FileCopy(path, "C:\\Src\\copy.txt");
             return ReadFileBytes(C("Src\\copy.txt"), 100);
         },
         notAFile, notAFile, "error 7: '" + path + "' is larger than 256 MiB", content},
        {"a project file", kMaxProjectFileSize, [&] { return ReadProjectFile(path, "a project file"); },
         "error 321: '" + path + "' is not a project file: it is not a regular file",
         "error 321: '" + path + "' is not a project file: it is not a regular file",
         "error 321: '" + path + "' is not a project file: it is larger than 4 MB", content},
        {"a profile", kMaxProfileFileSize,
         [&] { return GetPrivateProfileString("S", "k", "none", 255, path); }, "none", "none", "none", "v"},
        {"a file's start", 4, [&] { return ReadFileStart(C("Src\\in.txt"), 4).value_or("none"); }, "none",
         "none", "Type", "Type"},
    };
    for (const Reader& reader : readers) {
        for (const FileKind kind : win::testing::AllFileKinds()) {
            SCOPED_TRACE(std::string(reader.name) + " of " + win::testing::NameOf(kind));
            win::testing::MakeFile(kind, C("Src\\in.txt"), content, reader.bound);
            const std::string expected = kind == FileKind::Fifo              ? reader.pipe
                                         : kind == FileKind::EndlessDevice   ? reader.device
                                         : kind == FileKind::SparseOverBound ? reader.overBound
                                                                             : reader.ordinary;
            EXPECT_EQ(win::testing::InChild(reader.read).substr(0, 200), expected); // not a whole device
        }
    }
    // A profile that is there but refused is never replaced by a write.
    win::testing::MakeFile(FileKind::SparseOverBound, C("Src\\in.txt"), content, kMaxProfileFileSize);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "w", path));
    EXPECT_EQ(std::filesystem::file_size(C("Src\\in.txt")), kMaxProfileFileSize + 1);
}

} // namespace
} // namespace win
