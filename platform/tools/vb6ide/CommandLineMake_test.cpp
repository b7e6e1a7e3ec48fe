// The environment as the build's compiler: VB6's /make and /run switches, the build log, the built
// file with its identifiers kept by the project's compatibility, and its registration.
#include "platform/tools/vb6ide/CommandLineMake.h"
#include "platform/tools/vb6ide/TestGroup.h"

#include "platform/com/BuiltFile.h"
#include "platform/com/Registration.h"
#include "platform/win/TestPermissions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>

namespace {

namespace fs = std::filesystem;
using vb6ide::test::ReadFile;
using vb6ide::test::WriteFile;

int RunIde(const std::vector<std::string>& args) {
    std::string command = std::string("'") + VB6IDE_PROGRAM + "'";
    for (const auto& arg : args)
        command += " '" + arg + "'";
    command += " >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MakeTest : public vb6ide::test::ExampleGroup {
protected:
    std::string Lib() const { return (folder / "DemoLib" / "DemoLib.vbp").string(); }
    fs::path Log() const { return machine.Path() / "VBResult.log"; }
    int Make(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{Lib(), "/make", "/out", Log().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunIde(args);
    }
    com::BuiltFile Built() const { return com::BuiltFile::Parse(ReadFile(folder / "bin" / "DemoLib.dll")); }
    void SetCompatibility(char mode) {
        auto vbp = ReadFile(folder / "DemoLib" / "DemoLib.vbp");
        vbp[vbp.find("CompatibleMode=\"") + 16] = mode;
        WriteFile(folder / "DemoLib" / "DemoLib.vbp", vbp);
    }
};

TEST(VbCommandLine, SwitchesInAnyCaseAndEitherPrefix) {
    auto command =
        vb6ide::ParseVbCommandLine({"C:\\Src\\A.vbp", "-MAKE", "/Out", "C:\\log.txt", "/outdir", "C:\\Out"});
    ASSERT_TRUE(command);
    EXPECT_EQ(command->project, "C:\\Src\\A.vbp");
    EXPECT_TRUE(command->make);
    EXPECT_EQ(command->log, "C:\\log.txt");
    EXPECT_EQ(command->outdir, "C:\\Out");
    EXPECT_FALSE(vb6ide::ParseVbCommandLine({"C:\\Src\\A.vbp", "--do", "list"}));
    EXPECT_THROW(vb6ide::ParseVbCommandLine({"C:\\Src\\A.vbp", "/make", "/out"}), std::invalid_argument);
    EXPECT_THROW(vb6ide::ParseVbCommandLine({"/make"}), std::invalid_argument);
    // The output switches belong to /make: without it (with /run alone too) they are a usage error
    // naming the switch.
    for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"C:\\Src\\A.vbp", "/out", "x.log"}, "/out is given without /make"},
             {{"C:\\Src\\A.vbp", "-OUTDIR", "C:\\Out", "/out", "x.log"}, "/outdir is given without /make"},
             {{"C:\\Src\\A.vbp", "/run", "/out", "x.log"}, "/out is given without /make"},
             {{"C:\\Src\\A.vbp", "/outdir", "C:\\Out", "-RUN"}, "/outdir is given without /make"}}) {
        try {
            vb6ide::ParseVbCommandLine(args);
            ADD_FAILURE() << message;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

// A group makes every project of it in the group's order, one log line each.
TEST_F(MakeTest, AGroupMakesEachOfItsProjects) {
    fs::create_directories(folder / "bin");
    ASSERT_EQ(RunIde({group, "/make", "/out", Log().string()}), 0);
    EXPECT_EQ(ReadFile(Log()), "Build of 'C:\\Projects\\bin\\DemoApp.exe' succeeded.\r\n"
                               "Build of 'C:\\Projects\\bin\\DemoLib.dll' succeeded.\r\n");
    EXPECT_TRUE(fs::exists(folder / "bin" / "DemoApp.exe"));
    EXPECT_TRUE(fs::exists(folder / "bin" / "DemoLib.dll"));
    // /out without /make is a usage error, and nothing is made.
    fs::remove(folder / "bin" / "DemoLib.dll");
    EXPECT_EQ(RunIde({Lib(), "/out", Log().string()}), 2);
    EXPECT_FALSE(fs::exists(folder / "bin" / "DemoLib.dll"));
}

TEST_F(MakeTest, ASuccessfulBuildWritesTheFileTheLogAndTheRegistration) {
    fs::create_directories(folder / "bin");
    ASSERT_EQ(Make(), 0);
    EXPECT_EQ(ReadFile(Log()), "Build of 'C:\\Projects\\bin\\DemoLib.dll' succeeded.\r\n");
    const auto built = Built();
    EXPECT_EQ(built.version, "1.2.7");
    ASSERT_TRUE(built.FindClass("COrder"));
    EXPECT_EQ(com::CLSIDFromProgID("DemoLib.COrder"), built.FindClass("COrder")->clsid);
}

TEST_F(MakeTest, AStructureFaultFailsTheBuildAndWritesNothing) {
    fs::create_directories(folder / "bin");
    WriteFile(folder / "DemoLib" / "COrder.cls",
              ReadFile(folder / "DemoLib" / "COrder.cls") +
                  "Private Sub Broken()\r\n    If True Then\r\nEnd Sub\r\n");
    EXPECT_EQ(Make(), 1);
    const auto log = ReadFile(Log());
    EXPECT_NE(log.find("Compile Error in File"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("Build of 'C:\\Projects\\bin\\DemoLib.dll' failed.\r\n")) << log;
    EXPECT_FALSE(fs::exists(folder / "bin" / "DemoLib.dll"));
}

// Nobody answers a make: a class that cannot be loaded (missing, or too large to read) fails it, as
// a refused one does, with the file and the reason in the log, and nothing is built. The question
// stays for a person, who may still open the project without it.
TEST_F(MakeTest, AComponentThatCannotBeLoadedFailsTheMake) {
    fs::create_directories(folder / "bin");
    const auto line = folder / "DemoLib" / "COrderLine.cls";
    const auto kept = ReadFile(line);
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [&] { fs::remove(line); }, "File not found"},
        {"100 GB", [&] { fs::resize_file(line, std::uintmax_t{100} << 30); }, "is larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        EXPECT_EQ(Make(), 1);
        const auto log = ReadFile(Log());
        EXPECT_NE(log.find("C:\\Projects\\DemoLib\\COrderLine.cls"), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_TRUE(log.ends_with("failed.\r\n")) << log;
        EXPECT_EQ(log.find("succeeded"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(folder / "bin" / "DemoLib.dll"));
        WriteFile(line, kept);
    }
    // The environment's own open still asks: Yes, the default, opens the rest; No opens nothing.
    fs::remove(line);
    const std::string open = "open \"" + Lib() + "\"";
    EXPECT_EQ(RunIde({"--no-addins", "--do", open}), 0);
    EXPECT_EQ(RunIde({"--no-addins", "--do", open, "--do", "answer Yes"}), 0);
    EXPECT_EQ(RunIde({"--no-addins", "--do", open, "--do", "answer No"}), 1);
}

// A make needs the files it compiles: a form's .frx that is missing, unreadable or cut short (a
// record the form names runs past its end), or a project or component file that may not be read,
// fails it, the log naming that file and the reason. A related document is compiled by nobody: the
// log names it, and the make goes on. The make runs in this process, which holds the files'
// permissions to itself (the superuser's included).
TEST_F(MakeTest, AMakeFailsOnTheFilesItNeedsAndOnlyNamesARelatedDocument) {
    fs::create_directories(folder / "bin");
    enum class Spoil { Remove, MakeUnreadable, Empty };
    struct Case {
        const char* project;
        const char* file;
        Spoil spoil;
        std::string logStart;
        bool built;
    };
    const std::string goesOn = " (a related document: the make goes on without it)\r\n";
    const Case cases[] = {
        {"WebForm/WebForm.vbp", "WebForm/frmOrder.frx", Spoil::Remove,
         "C:\\Projects\\WebForm\\WebForm.vbp:2: File not found: 'C:\\Projects\\WebForm\\frmOrder.frx'\r\n",
         false},
        {"WebForm/WebForm.vbp", "WebForm/frmOrder.frx", Spoil::MakeUnreadable,
         "C:\\Projects\\WebForm\\WebForm.vbp:2: Path/File access error: "
         "'C:\\Projects\\WebForm\\frmOrder.frx': "
         "Permission denied\r\n",
         false},
        {"DemoLib/DemoLib.vbp", "DemoLib/COrderLine.cls", Spoil::MakeUnreadable,
         "C:\\Projects\\DemoLib\\DemoLib.vbp:4: Path/File access error: "
         "'C:\\Projects\\DemoLib\\COrderLine.cls': Permission denied\r\n",
         false},
        {"DemoApp/DemoApp.vbp", "DemoApp/ReadMe.txt", Spoil::Remove,
         "C:\\Projects\\DemoApp\\DemoApp.vbp:10: File not found: 'C:\\Projects\\DemoApp\\ReadMe.txt'" +
             goesOn,
         true},
        {"DemoApp/DemoApp.vbp", "DemoApp/ReadMe.txt", Spoil::MakeUnreadable,
         "C:\\Projects\\DemoApp\\DemoApp.vbp:10: Path/File access error: "
         "'C:\\Projects\\DemoApp\\ReadMe.txt': "
         "Permission denied" +
             goesOn,
         true},
        {"WebForm/WebForm.vbp", "WebForm/frmOrder.frx", Spoil::Empty,
         "C:\\Projects\\WebForm\\WebForm.vbp:2: 'C:\\Projects\\WebForm\\frmOrder.frx' is cut short: it holds "
         "no whole record for picLogo.Picture of 'C:\\Projects\\WebForm\\frmOrder.frm' (line 21: "
         "\"frmOrder.frx\":0033)\r\n",
         false},
        {"Demo.vbg", "DemoLib/DemoLib.vbp", Spoil::MakeUnreadable,
         "Path/File access error: 'C:\\Projects\\DemoLib\\DemoLib.vbp': Permission denied\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " spoiled in way " + std::to_string(static_cast<int>(c.spoil)));
        const auto file = folder / c.file;
        const auto kept = ReadFile(file);
        if (c.spoil == Spoil::Remove)
            fs::remove(file);
        else if (c.spoil == Spoil::MakeUnreadable)
            fs::permissions(file, fs::perms::none);
        else
            fs::resize_file(file, 0);
        int status = 0;
        {
            const win::testing::PermissionsApplyToThisThread permissions;
            status =
                vb6ide::RunVbCommandLine({(folder / c.project).string(), true, false, Log().string(), {}});
        }
        const auto log = ReadFile(Log());
        EXPECT_EQ(status, c.built ? 0 : 1) << log;
        EXPECT_TRUE(log.starts_with(c.logStart)) << log;
        EXPECT_TRUE(log.ends_with(c.built ? "succeeded.\r\n" : "failed.\r\n")) << log;
        fs::remove(file);
        WriteFile(file, kept);
    }
}

// A stream named as the log gets the build lines at its descriptor: a shell's ">>" keeps the lines
// the file held, and a pipe is written as standard output is.
TEST_F(MakeTest, ALogNamedAsAStreamIsAppendedTo) {
    fs::create_directories(folder / "bin");
    const auto all = machine.Path() / "all.log";
    const std::string line = "Build of 'C:\\Projects\\bin\\DemoLib.dll' succeeded.\r\n";
    for (const std::string out : {"/dev/stdout", "-", "/dev/fd/1", "/proc/self/fd/1"})
        for (const std::string redirect : {" >> ", " | cat >> "}) {
            WriteFile(all, "earlier\r\n");
            const auto command = "'" + std::string(VB6IDE_PROGRAM) + "' '" + Lib() + "' /make /out " + out +
                                 " </dev/null" + redirect + "'" + all.string() + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            EXPECT_EQ(ReadFile(all), "earlier\r\n" + line) << command;
        }
    EXPECT_FALSE(fs::exists(fs::current_path() / "-"));
    // A descriptor the caller passes in is a stream too; one the program opened itself is refused,
    // naming it, and the build fails.
    WriteFile(all, "earlier\r\n");
    const auto given = "'" + std::string(VB6IDE_PROGRAM) + "' '" + Lib() +
                       "' /make /out /dev/fd/3 </dev/null 3>>'" + all.string() + "'";
    EXPECT_EQ(std::system(given.c_str()), 0) << given;
    EXPECT_EQ(ReadFile(all), "earlier\r\n" + line);
    for (const std::string out : {"/dev/fd/3", "/proc/self/fd/3"}) {
        const auto refused = "'" + std::string(VB6IDE_PROGRAM) + "' '" + Lib() + "' /make /out " + out +
                             " </dev/null 3>&- >'" + all.string() + "' 2>&1";
        const int status = std::system(refused.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << refused;
        EXPECT_NE(ReadFile(all).find("cannot write " + out +
                                     ": descriptor 3 was not open when the program started"),
                  std::string::npos)
            << ReadFile(all);
    }
    EXPECT_EQ(Make(), 0) << "the registry and the project are whole";
}

// An output argument is converted to a Windows path with its links kept, so that the writer holds
// each to its rules: another user's link in a shared folder that leads into drive C is not followed.
TEST_F(MakeTest, AnOutputArgumentsLinksAreLeftForTheWriterToCheck) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's link needs root";
    fs::create_directories(folder / "bin");
    const auto notes = machine.DriveC() / "Projects" / "notes.txt";
    WriteFile(notes, "the victim's notes");
    const auto shared = machine.Path() / "shared";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_symlink(notes, shared / "build.log");
    ASSERT_EQ(::lchown((shared / "build.log").c_str(), 65534, 65534), 0);
    fs::create_directory_symlink(machine.DriveC() / "Projects", shared / "d");
    ASSERT_EQ(::lchown((shared / "d").c_str(), 65534, 65534), 0);
    for (const auto& log : {shared / "build.log", shared / "d" / "notes.txt"}) {
        EXPECT_EQ(RunIde({Lib(), "/make", "/out", log.string()}), 1) << log;
        EXPECT_EQ(ReadFile(notes), "the victim's notes") << log;
    }
    EXPECT_EQ(RunIde({Lib(), "/make", "/out", Log().string(), "/outdir", (shared / "d").string()}), 1);
    EXPECT_FALSE(fs::exists(machine.DriveC() / "Projects" / "DemoLib.dll"));
    EXPECT_NE(ReadFile(Log()).find("belongs to another user in a folder shared by all"), std::string::npos)
        << ReadFile(Log());
}

TEST_F(MakeTest, TheOutputFolderSwitchAndRun) {
    fs::create_directories(machine.DriveC() / "Out");
    ASSERT_EQ(Make({"/outdir", "C:\\Out"}), 0);
    EXPECT_TRUE(fs::exists(machine.DriveC() / "Out" / "DemoLib.dll"));
    // A relative output folder starts at the current folder, not at the project's.
    fs::create_directories(machine.DriveC() / "Rel" / "bin");
    fs::create_directories(machine.DriveC() / "Rel" / "Out2");
    const auto current = fs::current_path();
    fs::current_path(machine.DriveC() / "Rel" / "bin");
    const int relative = Make({"/outdir", "..\\Out2\\"});
    fs::current_path(current);
    ASSERT_EQ(relative, 0);
    EXPECT_TRUE(fs::exists(machine.DriveC() / "Rel" / "Out2" / "DemoLib.dll"));
    EXPECT_EQ(RunIde({Lib(), "/run"}), 0);
    // /run makes nothing, so a log for it is a usage error, and no log is written.
    fs::remove(Log());
    EXPECT_EQ(RunIde({Lib(), "/run", "/out", Log().string()}), 2);
    EXPECT_FALSE(fs::exists(Log()));
    EXPECT_EQ(RunIde({(folder / "Missing.vbp").string(), "/make", "/out", Log().string()}), 1);
    EXPECT_NE(ReadFile(Log()).find("failed."), std::string::npos);
}

TEST_F(MakeTest, CompatibilityKeepsTheIdentifiersItPromises) {
    fs::create_directories(folder / "bin");
    struct Case {
        char mode;
        bool sameTypeLib;
        bool sameClass;
    };
    // Two builds in a row under each setting: the second keeps what the setting promises.
    for (const Case c : {Case{'2', true, true}, Case{'1', true, false}, Case{'0', false, false}}) {
        SetCompatibility(c.mode);
        ASSERT_EQ(Make(), 0);
        const auto before = Built();
        ASSERT_EQ(Make(), 0);
        const auto after = Built();
        EXPECT_EQ(before.typeLib == after.typeLib, c.sameTypeLib) << c.mode;
        EXPECT_EQ(before.FindClass("COrder")->clsid == after.FindClass("COrder")->clsid, c.sameClass)
            << c.mode;
        EXPECT_EQ(before.FindClass("COrder")->iid == after.FindClass("COrder")->iid, c.sameClass) << c.mode;
    }
}

} // namespace
