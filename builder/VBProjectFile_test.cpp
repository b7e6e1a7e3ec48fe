// Project files: reading one into a member (the fifteen keys, line ends, sections, the binding
// file) and reading and rewriting single values.
#include "builder/VBProjectFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "builder/FileNames.h"
#include "builder/ReferenceUpdate.h"
#include "builder/TestBuilder.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"

namespace {

using builder_test::BuilderTest;

// Has every key that ReadVBProject takes, plus Startup, CompatibleMode, and a blank line followed
// by a section after RevisionVer. Path32 comes after ExeName32, so BuildName is complete.
// Reference and Object values are expected back exactly as written.
const std::string kApp =
    "Type=OleDll\r\n"
    "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#..\\sys\\stdole2.tlb#OLE Automation\r\n"
    "Reference=*\\A..\\Lib\\Lib.vbp\r\n"
    "Object={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX\r\n"
    "Form=frmMain.frm\r\n"
    "Module=modB; ..\\Lib\\modB.bas\r\n"
    "Class=clsA; clsA.cls\r\n"
    "UserControl=ctlGrid.ctl\r\n"
    "Startup=\"(None)\"\r\n"
    "ExeName32=\"App.dll\"\r\n"
    "Path32=\"..\\bin\"\r\n"
    "Name=\"App\"\r\n"
    "CompatibleMode=\"2\"\r\n"
    "CompatibleEXE32=\"..\\bin\\App.dll\"\r\n"
    "MajorVer=1\r\n"
    "MinorVer=0\r\n"
    "RevisionVer=12\r\n"
    "\r\n"
    "[MS Transaction Server]\r\n"
    "AutoRefresh=1\r\n";

class VBProjectFileTest : public BuilderTest {};

// Reads kApp from a project in a named folder, checks each member field, then checks the leftover
// properties.
TEST_F(VBProjectFileTest, TheFifteenKeysFillTheMember) {
    WriteFile("C:\\Src\\App\\App.vbp", kApp);
    const auto read = ReadVBProject("C:\\Src\\App\\App.vbp");
    const clsMember& m = *read.Member;
    EXPECT_EQ(m.path(), "C:\\Src\\App\\App.vbp");
    EXPECT_EQ(m.MemberType(), "OleDll");
    EXPECT_EQ(m.Refs(),
              (std::vector<std::string>{
                  "*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#..\\sys\\stdole2.tlb#OLE Automation",
                  "*\\A..\\Lib\\Lib.vbp"}));
    EXPECT_EQ(m.Objects(),
              (std::vector<std::string>{"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX"}));
    // Form and Module paths go under the project's folder; in Module the part after "; " is the
    // file.
    EXPECT_EQ(m.Members(),
              (std::vector<std::string>{"C:\\Src\\App\\frmMain.frm", "C:\\Src\\App\\..\\Lib\\modB.bas"}))
        << "\"..\\\" is kept, not resolved";
    // Class and UserControl share one list of bare file names, in file order.
    EXPECT_EQ(m.UserControls(), (std::vector<std::string>{"clsA.cls", "ctlGrid.ctl"}));
    EXPECT_EQ(m.EXEName(), "App.dll");
    // Path32 plus EXEName, with ".." left in place.
    EXPECT_EQ(m.BuildName(), "..\\bin\\App.dll");
    EXPECT_EQ(m.Name(), "App");
    EXPECT_TRUE(m.BinaryCompat());
    EXPECT_EQ(m.Compatibility(), "..\\bin\\App.dll");
    EXPECT_EQ(m.Version(), "1.0.12");
    // No mssccprj.scc is written in this test, so the bound project is empty.
    EXPECT_EQ(m.VSSProject(), "");
    // Startup loses its quotes. The blank line and the section header end up in AutoRefresh's key,
    // kept as written.
    EXPECT_EQ(read.Properties, (std::vector<std::string>{"Startup=(None)", "CompatibleMode=2",
                                                         "\r\n[MS Transaction Server]\r\nAutoRefresh=1"}))
        << "a section header joins the next line's key";
}

// A relative project path: the working directory is switched to the project's folder so that
// "App.vbp" opens, and it is restored whether or not reading raises.
TEST_F(VBProjectFileTest, AProjectNamedWithoutAFolderHasItsFilesBesideIt) {
    WriteFile("C:\\Src\\App\\App.vbp", kApp);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(win::ToNative("C:\\Src\\App"));
    std::vector<std::string> members;
    try {
        members = ReadVBProject("App.vbp").Member->Members();
    } catch (...) {
        std::filesystem::current_path(before);
        throw;
    }
    std::filesystem::current_path(before);
    // No folder prefix is added, and "..\\Lib" stays relative.
    EXPECT_EQ(members, (std::vector<std::string>{"frmMain.frm", "..\\Lib\\modB.bas"}));
    // At a drive's root the prefix is "C:\\", with no doubled separator.
    WriteFile("C:\\Root.vbp", kApp);
    EXPECT_EQ(ReadVBProject("C:\\Root.vbp").Member->Members().front(), "C:\\frmMain.frm");
}

TEST_F(VBProjectFileTest, LineEndsAndMissingKeys) {
    struct Case {
        const char* name;
        std::string text;
        std::string version;
        std::string exeName;
        bool binary;
    };
    // Each case varies one thing. Version shows which of MajorVer, MinorVer and RevisionVer were
    // read, and EXEName shows whether ExeName32 was read or the default was used. "CR only" gives
    // "1.2." because its text has no RevisionVer. The last line without a line end is still read.
    // The byte order mark is skipped, so Type=OleDll gives the DLL default.
    const std::vector<Case> cases = {
        {"LF only", "Type=Exe\nMajorVer=1\nMinorVer=2\nRevisionVer=3\nExeName32=\"a.dll\"\n", "1.2.3",
         "a.dll", false},
        {"CR only", "Type=Exe\rMajorVer=1\rMinorVer=2\rExeName32=\"a.dll\"\r", "1.2.", "a.dll", false},
        {"no final line end", "Type=Exe\r\nMajorVer=4\r\nMinorVer=5\r\nRevisionVer=6", "4.5.6",
         "Project1.exe", false},
        {"compatibility other than 2", "Type=Exe\r\nCompatibleMode=\"1\"\r\n", "..", "Project1.exe", false},
        {"unquoted 2", "Type=Exe\r\nCompatibleMode=2\r\n", "..", "Project1.exe", true},
        {"a byte order mark in front", "\xEF\xBB\xBFType=OleDll\r\nMajorVer=7\r\nCompatibleMode=\"2\"\r\n",
         "7..", "Project1.dll", true},
    };
    // The same path is rewritten for each case, and none of the texts has a Class or UserControl
    // line.
    for (const auto& c : cases) {
        WriteFile("C:\\P\\p.vbp", c.text);
        const auto m = ReadVBProject("C:\\P\\p.vbp").Member;
        EXPECT_EQ(m->Version(), c.version) << c.name;
        EXPECT_EQ(m->EXEName(), c.exeName) << c.name;
        EXPECT_EQ(m->BinaryCompat(), c.binary) << c.name;
        EXPECT_TRUE(m->UserControls().empty()) << c.name;
    }
}

TEST_F(VBProjectFileTest, WithoutExeName32TheFileVBBuilds) {
    struct Case {
        const char* name;
        std::string text;
        std::string exeName;
        std::string buildName;
    };
    // Without ExeName32 the name comes from Name and Type: Exe and OleExe give ".exe", OleDll
    // ".dll", and control ".ocx" even with the key and value in lower case; no Name gives
    // Project1. BuildName is set only when Path32 is present.
    const std::vector<Case> cases = {
        {"standard EXE", "Type=Exe\r\nName=\"App\"\r\n", "App.exe", ""},
        {"ActiveX EXE", "Type=OleExe\r\nName=\"Srv\"\r\n", "Srv.exe", ""},
        {"ActiveX DLL", "Type=OleDll\r\nName=\"Lib\"\r\nPath32=\"..\\bin\"\r\n", "Lib.dll",
         "..\\bin\\Lib.dll"},
        {"control, any case", "type=control\r\nName=\"Ctl\"\r\n", "Ctl.ocx", ""},
        {"no name", "Type=OleDll\r\n", "Project1.dll", ""},
        {"named file kept", "Type=OleDll\r\nName=\"Lib\"\r\nExeName32=\"Other.dll\"\r\n", "Other.dll", ""},
    };
    // One path serves every case, rewritten before each read.
    for (const auto& c : cases) {
        WriteFile("C:\\P\\p.vbp", c.text);
        const auto m = ReadVBProject("C:\\P\\p.vbp").Member;
        EXPECT_EQ(m->EXEName(), c.exeName) << c.name;
        EXPECT_EQ(m->BuildName(), c.buildName) << c.name;
    }
}

TEST_F(VBProjectFileTest, WhatIsNoProjectIsRefusedByName) {
    const std::string path = "C:\\P\\p.vbp";
    const auto native = win::ToNative(path);
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Each case leaves something at the project path that must be refused with 321: texts with no
    // Type key of their own, an empty file, and a folder or pipe that is not a regular file. In
    // the section case Type comes only after a header, so its key holds the header.
    const std::vector<Case> cases = {
        {"a system's password file", [&] { WriteFile(path, "root:x:0:0:root:/root:/bin/bash\n"); }},
        {"an empty file", [&] { WriteFile(path, ""); }},
        {"random bytes", [&] { WriteFile(path, std::string("\x7f\0\x13=\xff\xfe=\x01\r\n", 10)); }},
        {"a build project", [&] { WriteFile(path, "project=c:\\p\\p.vbp\r\nbreakonerror=True\r\n"); }},
        {"the type after a section", [&] { WriteFile(path, "Name=\"P\"\r\n[Other]\r\nType=Exe\r\n"); }},
        {"a folder", [&] { std::filesystem::create_directories(native); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(native.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        // The folder is emptied and made again for each case, so a folder or pipe from an earlier
        // case cannot stand at the path.
        std::filesystem::remove_all(native.parent_path());
        std::filesystem::create_directories(native.parent_path());
        c.make();
        // Reading must raise; a normal return is a failure.
        try {
            ReadVBProject(path);
            ADD_FAILURE() << c.name << ": read";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), 321) << c.name;
            const std::string name = c.name;
            // Only the cases that are not regular files get the ": it is not a regular file"
            // suffix; text that merely lacks a Type line gets the bare message.
            const bool notAFile = name == "a folder" || name == "a pipe";
            EXPECT_EQ(e.Description(), std::string("'C:\\P\\p.vbp' is not a project or project group file") +
                                           (notAFile ? ": it is not a regular file" : ""))
                << c.name;
        }
    }
}

// The file holds a valid Type line but is grown one byte past kMaxProjectFileSize, so the refusal
// comes from its size, not its content.
TEST_F(VBProjectFileTest, AProjectFileTooLargeIsCalledSo) {
    const std::string path = "C:\\P\\p.vbp";
    WriteFile(path, "Type=Exe\r\n");
    std::filesystem::resize_file(win::ToNative(path), kMaxProjectFileSize + 1);
    try {
        ReadVBProject(path);
        ADD_FAILURE() << "read";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 321);
        EXPECT_EQ(e.Description(),
                  "'C:\\P\\p.vbp' is not a project or project group file: it is larger than 4 MB");
    }
}

// The file's folder does not exist and 76 is expected, while a missing file in an existing folder
// gives 53 in VBPValueTest.
TEST_F(VBProjectFileTest, MissingFileRaises) {
    try {
        ReadVBProject("C:\\Nowhere\\x.vbp");
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 76);
    }
}

// The binding file holds a header line, a Lib.vbp section whose value has a comma part, and an
// app.VBP section without one; sections match the project file's name without regard to case.
TEST_F(VBProjectFileTest, BindingFileSectionOfTheProjectsOwnFile) {
    WriteFile("C:\\Src\\mssccprj.scc", "SCC = This is a Source Code Control file\r\n\r\n"
                                       "[Lib.vbp]\r\nSCC_Aux_Path = \"\\\\srv\\vss\\\"\r\n"
                                       "SCC_Project_Name = \"$/Lib\", AAAAAAAA\r\n\r\n"
                                       "[app.VBP]\r\nSCC_Project_Name = \"$/App\"\r\n");
    // The comma and what follows it are dropped, along with the quotes and the spaces around "=".
    EXPECT_EQ(ReadVSSProject("C:\\Src\\Lib.vbp"), "$/Lib");
    EXPECT_EQ(ReadVSSProject("C:\\Src\\App.vbp"), "$/App") << "no comma: the value to the line's end";
    EXPECT_EQ(ReadVSSProject("C:\\Src\\Other.vbp"), "") << "no section of its own";
    // Elsewhere has no binding file at all, which gives an empty name rather than an error.
    EXPECT_EQ(ReadVSSProject("C:\\Elsewhere\\Lib.vbp"), "") << "no binding file";
}

// A pipe (which would block a reader until a writer comes), a device without end and a file larger
// than such a file can be are refused by every reader of files beside a project, and left as they are.
TEST_F(VBProjectFileTest, FilesBesideAProjectAreReadOnlyWhenRegularAndBounded) {
    // make builds one kind of unreadable file at path; text and bound are used only by the
    // oversized kind.
    struct Kind {
        const char* name;
        std::function<void(const std::string& path, const std::string& text, std::size_t bound)> make;
    };
    const std::vector<Kind> kinds = {
        {"a pipe", [](const std::string& path, const std::string&,
                      std::size_t) { ASSERT_EQ(::mkfifo(win::ToNative(path).c_str(), 0600), 0); }},
        {"a link to an endless device",
         [](const std::string& path, const std::string&, std::size_t) {
             std::filesystem::create_symlink("/dev/zero", win::ToNative(path));
         }},
        {"a file past the bound",
         [](const std::string& path, const std::string& text, std::size_t bound) {
             WriteFile(path, text);
             std::filesystem::resize_file(win::ToNative(path), bound + 1);
         }},
    };
    const std::string project = "C:\\P\\p.vbp";
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each kind starts from an empty folder, so a pipe or link from the previous kind cannot
        // stand in the way.
        std::filesystem::remove_all(win::ToNative("C:\\P"));
        std::filesystem::create_directories(win::ToNative("C:\\P"));
        // A binding file that cannot be read gives an empty name, not an error.
        kind.make("C:\\P\\mssccprj.scc", "[p.vbp]\r\nSCC_Project_Name = \"$/P\"\r\n", kMaxProjectFileSize);
        EXPECT_EQ(ReadVSSProject(project), "") << "the binding file";

        // The project file is made the same way; GetVBPValue must report an error with nothing
        // found, and SetVBPValue a nonzero answer.
        kind.make(project, "Type=Exe\r\nMajorVer=1\r\n", kMaxProjectFileSize);
        const auto got = GetVBPValue(project, "Type");
        EXPECT_NE(got.Error, 0);
        EXPECT_FALSE(got.Found);
        EXPECT_NE(SetVBPValue(project, "MajorVer", "2"), 0);

        const std::string module = "C:\\P\\m.bas";
        // A module has its own bound, kMaxModuleFileSize, and ReplaceInFile must refuse it too.
        kind.make(module, "' {abc}\r\n", kMaxModuleFileSize);
        EXPECT_NE(ReplaceInFile(module, "{abc}", "{def}"), 0);
        // Only the oversized kind is a regular file, since the link leads to a device; its size,
        // still one past the bound, shows it was neither rewritten nor cut.
        if (std::filesystem::is_regular_file(win::ToNative(module))) {
            EXPECT_EQ(std::filesystem::file_size(win::ToNative(module)), kMaxModuleFileSize + 1);
        }
    }
}

// The compiled file as the compiler finds it: into an output folder by its last name alone, else
// from the build folder, and never a file outside the folder built into.
TEST_F(VBProjectFileTest, TheCompiledFileLiesInTheFolderBuiltInto) {
    // lines are appended after Type=OleDll and Name="Lib", so a case without ExeName32 gets the
    // default Lib.dll.
    struct Case {
        const char* lines; // after Type=OleDll and Name="Lib"
        const char* outputFolder;
        const char* file;
    };
    // With an output folder only the last resolved name counts, so "..\\..\\secret.txt" lands in
    // C:\\Out; without one, the same name leads above the folder and gives "". A rooted ExeName32
    // likewise gives "" without an output folder. Path32 "..\\bin" stays unresolved, while
    // ExeName32's "." and ".." are resolved. "bin\\.." and ".." resolve to no name.
    const Case cases[] = {
        {"ExeName32=\"App.dll\"\r\n", "C:\\Out\\", "C:\\Out\\App.dll"},
        {"ExeName32=\"App.dll\"\r\n", "C:\\Out", "C:\\Out\\App.dll"},
        {"ExeName32=\"App.dll\"\r\nPath32=\"..\\bin\"\r\n", "", "C:\\P\\..\\bin\\App.dll"},
        {"ExeName32=\"App.dll\"\r\n", "", "C:\\P\\App.dll"},
        {"ExeName32=\"App.dll\"\r\nPath32=\"C:\\Build\"\r\n", "", "C:\\Build\\App.dll"},
        {"", "C:\\Out\\", "C:\\Out\\Lib.dll"},
        {"ExeName32=\"..\\..\\secret.txt\"\r\n", "C:\\Out\\", "C:\\Out\\secret.txt"},
        {"ExeName32=\"..\\..\\secret.txt\"\r\n", "", ""},
        {"ExeName32=\"C:\\Windows\\secret.txt\"\r\n", "C:\\Out\\", "C:\\Out\\secret.txt"},
        {"ExeName32=\"C:\\Windows\\secret.txt\"\r\n", "", ""},
        {"ExeName32=\"\\secret.txt\"\r\n", "", ""},
        {"ExeName32=\"bin/./x\\..\\App.dll\"\r\n", "", "C:\\P\\bin\\App.dll"},
        {"ExeName32=\"bin\\..\"\r\n", "C:\\Out\\", ""},
        {"ExeName32=\"..\"\r\n", "", ""},
    };
    // The project is rewritten for each case, and CompiledFile reads it from disk each time.
    for (const auto& c : cases) {
        WriteFile("C:\\P\\p.vbp", std::string("Type=OleDll\r\nName=\"Lib\"\r\n") + c.lines);
        EXPECT_EQ(CompiledFile("C:\\P\\p.vbp", c.outputFolder), c.file) << c.lines << c.outputFolder;
    }
}

// Both separators count, a drive with no separator keeps the drive, and a root alone loses its
// separator.
TEST(StripPath, FolderOfAPath) {
    EXPECT_EQ(StripPath("C:\\Src\\App\\App.vbp"), "C:\\Src\\App");
    EXPECT_EQ(StripPath("App.vbp"), "");
    EXPECT_EQ(StripPath("C:\\"), "C:");
    EXPECT_EQ(StripPath("C:/Src/App.vbp"), "C:/Src");
    EXPECT_EQ(StripPath("C:App.vbp"), "C:");
    EXPECT_EQ(StripPath("\\App.vbp"), "");
}

class VBPValueTest : public BuilderTest {
protected:
    const std::string file = "C:\\P\\App.vbp";
    // Has a key that ends in another key's name (OptimizationType), a lower-case key, an empty
    // value, an LF-only header, a line without "=", and a last line with no line end.
    const std::string text = "Type=Exe\r\nOptimizationType=0\r\nMajorVer=2\r\nminorver=3\r\nTitle=\r\n"
                             "[Extra]\nUnknown line\r\nRevisionVer=7";
};

TEST_F(VBPValueTest, GetFindsKeysAtTheStartOfALine) {
    WriteFile(file, text);
    struct Case {
        const char* key;
        bool found;
        const char* value;
    };
    // "Ver" is not found although some lines end in "Ver=", because a key must start its line;
    // MINORVER shows that case is ignored; Title is found with an empty value.
    const std::vector<Case> cases = {
        {"Type", true, "Exe"},
        {"OptimizationType", true, "0"},
        {"MINORVER", true, "3"},
        {"RevisionVer", true, "7"},
        {"Title", true, ""},
        {"Ver", false, ""},
        {"CodeViewDebugInfo", false, ""},
    };
    for (const auto& c : cases) {
        const auto got = GetVBPValue(file, c.key);
        EXPECT_EQ(got.Error, 0) << c.key;
        EXPECT_EQ(got.Found, c.found) << c.key;
        EXPECT_EQ(got.Value, c.value) << c.key;
    }
    // A missing file in an existing folder reports 53, with nothing found.
    const auto missing = GetVBPValue("C:\\P\\Missing.vbp", "Type");
    EXPECT_EQ(missing.Error, 53);
    EXPECT_FALSE(missing.Found);
}

TEST_F(VBPValueTest, SetRewritesOneValueAndKeepsEveryOtherByte) {
    WriteFile(file, text);
    // The file keeps the key spelled "minorver"; only the value bytes change. Title's empty value
    // becomes the caller's quoted text.
    EXPECT_EQ(SetVBPValue(file, "minorVer", "10"), 0);
    EXPECT_EQ(SetVBPValue(file, "RevisionVer", "8"), 0);
    EXPECT_EQ(SetVBPValue(file, "Title", "\"Demo\""), 0);
    EXPECT_EQ(ReadFile(file),
              "Type=Exe\r\nOptimizationType=0\r\nMajorVer=2\r\nminorver=10\r\nTitle=\"Demo\"\r\n"
              "[Extra]\nUnknown line\r\nRevisionVer=8");
    // A key the file lacks leaves it untouched and answers vbpKeyNotFound; a missing file answers
    // the read error instead.
    EXPECT_EQ(SetVBPValue(file, "CompatibleMode", "\"0\""), vbpKeyNotFound);
    EXPECT_EQ(SetVBPValue("C:\\P\\Missing.vbp", "Type", "Exe"), 53);
}

TEST_F(VBPValueTest, AByteOrderMarkInFrontIsNoPartOfTheFirstKeyAndStays) {
    // The mark before Type is skipped when finding the key and kept unchanged when writing.
    WriteFile(file, "\xEF\xBB\xBF" + text);
    EXPECT_EQ(GetVBPValue(file, "Type").Value, "Exe");
    EXPECT_EQ(SetVBPValue(file, "Type", "OleDll"), 0);
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBFType=OleDll" + text.substr(std::string_view("Type=Exe").size()));
}

TEST_F(VBPValueTest, ReadOnlyFileIsMadeWritableAndTheWriteRetried) {
    WriteFile(file, text);
    win::SetAttr(file, win::vbReadOnly);
    // Setting the value already there writes nothing, so the read-only attribute survives.
    EXPECT_EQ(SetVBPValue(file, "Type", "Exe"), 0) << "an unchanged value writes nothing";
    EXPECT_NE(win::GetAttr(file) & win::vbReadOnly, 0);
    // A real change meets the read-only file; the attribute is cleared and the write retried, so
    // the call succeeds and the new value reads back.
    EXPECT_EQ(SetVBPValue(file, "Type", "OleDll"), 0);
    EXPECT_EQ(win::GetAttr(file) & win::vbReadOnly, 0);
    EXPECT_EQ(GetVBPValue(file, "Type").Value, "OleDll");
}

TEST(RepointReferenceTest, OnlyTheReferencesOwnLineChanges) {
    // The second reference's path differs from lib's only in case, and CompatibleEXE32 holds the
    // same path, so the cases show that only the matched line changes.
    const std::string lib = "*\\G{11111111-0000-0000-0000-000000000001}#1.0#0#..\\bin\\Lib.dll#Lib";
    // The same path also stands in another reference and in the compatibility line.
    const std::string text =
        "Type=Exe\r\n"
        "Reference=" +
        lib +
        "\r\n"
        "Reference=*\\G{22222222-0000-0000-0000-000000000002}#1.0#0#..\\BIN\\Lib.dll#Other\r\n"
        "Object={33333333-0000-0000-0000-000000000003}#2.0#0; Grid.ocx\n"
        "CompatibleEXE32=\"..\\bin\\Lib.dll\"\r\n"
        "Name=\"App\"";
    // References are passed in lower case so that matching the line without regard to case is
    // exercised.
    const auto lower = [](const std::string& s) { return vb::LCase(s); };
    struct Case {
        const char* name;
        std::string reference, oldPath, newPath;
        std::optional<std::string> expected;
    } cases[] = {
        {"the reference's line only, found without regard to case", lower(lib), "..\\bin\\lib.dll",
         "C:\\Comp\\Lib2.dll",
         "Type=Exe\r\nReference=*\\G{11111111-0000-0000-0000-000000000001}#1.0#0#C:\\Comp\\Lib2.dll#Lib\r\n"
         "Reference=*\\G{22222222-0000-0000-0000-000000000002}#1.0#0#..\\BIN\\Lib.dll#Other\r\n"
         "Object={33333333-0000-0000-0000-000000000003}#2.0#0; Grid.ocx\n"
         "CompatibleEXE32=\"..\\bin\\Lib.dll\"\r\nName=\"App\""},
        {"an object line, its lone line end kept", "{33333333-0000-0000-0000-000000000003}#2.0#0; grid.ocx",
         "grid.ocx", "C:\\Comp\\Grid.ocx",
         "Type=Exe\r\nReference=" + lib +
             "\r\nReference=*\\G{22222222-0000-0000-0000-000000000002}#1.0#0#..\\BIN\\Lib.dll#Other\r\n"
             "Object={33333333-0000-0000-0000-000000000003}#2.0#0; C:\\Comp\\Grid.ocx\n"
             "CompatibleEXE32=\"..\\bin\\Lib.dll\"\r\nName=\"App\""},
        {"a new path that holds the old one is inserted once", lower(lib), "lib.dll", "lib.dll.new",
         "Type=Exe\r\nReference=*\\G{11111111-0000-0000-0000-000000000001}#1.0#0#..\\bin\\lib.dll.new#Lib\r\n"
         "Reference=*\\G{22222222-0000-0000-0000-000000000002}#1.0#0#..\\BIN\\Lib.dll#Other\r\n"
         "Object={33333333-0000-0000-0000-000000000003}#2.0#0; Grid.ocx\n"
         "CompatibleEXE32=\"..\\bin\\Lib.dll\"\r\nName=\"App\""},
        {"no line holds the reference", "*\\g{44444444-0000-0000-0000-000000000004}#1.0#0#x.dll#x", "x.dll",
         "y.dll", std::nullopt},
        {"the path is not in the reference's line", lower(lib), "grid.ocx", "y.ocx", std::nullopt},
        {"an empty path has nothing to replace", lower(lib), "", "y.dll", std::nullopt},
        {"a value line of another key is no reference", "app", "app", "b", std::nullopt},
    };
    // "lib.dll" inside "lib.dll.new" is replaced once, and the Object line keeps its lone LF. A
    // reference on no line, a path absent from the line, an empty path, and a Name line whose
    // value equals the reference each give nothing.
    for (const auto& c : cases)
        EXPECT_EQ(RepointReference(text, c.reference, c.oldPath, c.newPath), c.expected) << c.name;
}

} // namespace
