/*
 * Tests two things. ReplaceInFile swaps every occurrence of a text for another in a file, without
 * regard to case. UpdateProjectReferences finds type libraries whose identifier changed and
 * rewrites them in a project and in its forms and modules. The fixture loads three projects into a
 * MemberCollection and a build queue, and writes their files on a temporary machine. It also plugs
 * lambdas into ReferenceSources that record which built files were asked about and which skips
 * were reported. Each update case checks the returned changes and the bytes left on disk.
 */
#include "builder/ReferenceUpdate.h"

#include <gtest/gtest.h>

#include "builder/TestBuilder.h"
#include "platform/win/Files.h"
#include "platform/win/TestPermissions.h"

namespace {

using builder_test::BuilderTest;

// The identifier that App's project file and form hold before any update; every test expects it to
// be replaced by kNew or left as it is.
constexpr const char* kOld = "{5B8E1C7A-3D42-4F0E-9A61-2C7D0E4B9F11}";
constexpr const char* kNew = "{11111111-2222-3333-4444-555555555555}";
// What InterfaceOf answers for Lib.dll; TypeLibOf maps only this value to a type library
// identifier.
constexpr const char* kIid = "{AAAAAAAA-0000-0000-0000-000000000001}";

class ReplaceInFileTest : public BuilderTest {};

// Each case writes the same file again, so every case starts from its own bytes.
TEST_F(ReplaceInFileTest, ReplacesWithoutRegardToCaseAndKeepsEveryOtherByte) {
    struct Case {
        const char* before;
        const char* find;
        const char* replacement;
        const char* after;
    } cases[] = {
        {"Ref={abc}#1\r\nx={ABC}\n", "{Abc}", "{d}", "Ref={d}#1\r\nx={d}\n"},
        {"aaa", "a", "aa", "aaaaaa"}, // a replacement holding the text is not replaced again
        {"no line end", "line", "LINE", "no LINE end"},
        {"\xC9t\xE9\r\n{abc}", "{ABC}", "{x}", "\xC9t\xE9\r\n{x}"},
    };
    for (const auto& c : cases) {
        WriteFile("C:\\p\\a.frm", c.before);
        EXPECT_EQ(ReplaceInFile("C:\\p\\a.frm", c.find, c.replacement), 0);
        EXPECT_EQ(ReadFile("C:\\p\\a.frm"), c.after) << c.before;
    }
}

// A file with nothing to replace keeps its read-only attribute, so it was not rewritten. A
// read-only file that does change is still rewritten. A missing file answers 53 instead of 0.
TEST_F(ReplaceInFileTest, UnchangedFilesAreNotWrittenAndReadOnlyOnesAre) {
    WriteFile("C:\\p\\same.bas", "nothing to find");
    win::SetAttr("C:\\p\\same.bas", win::vbReadOnly);
    EXPECT_EQ(ReplaceInFile("C:\\p\\same.bas", "{abc}", "{d}"), 0);
    EXPECT_EQ(win::GetAttr("C:\\p\\same.bas") & win::vbReadOnly, win::vbReadOnly) << "left alone";

    WriteFile("C:\\p\\ro.vbp", "Reference=*\\G{abc}#1.0#0#x.dll#X\r\n");
    win::SetAttr("C:\\p\\ro.vbp", win::vbReadOnly);
    EXPECT_EQ(ReplaceInFile("C:\\p\\ro.vbp", "{abc}", "{d}"), 0);
    EXPECT_EQ(ReadFile("C:\\p\\ro.vbp"), "Reference=*\\G{d}#1.0#0#x.dll#X\r\n");

    EXPECT_EQ(ReplaceInFile("C:\\p\\missing.frm", "{abc}", "{d}"), 53);
}

// Three queued projects: Lib (builds Lib.dll), App (references Lib.dll and Other.dll), Other (below
// App, builds Other.dll). The built files are only looked for, their identifiers come from sources.
class ReferenceUpdateTest : public BuilderTest {
protected:
    // Members are added in the order Lib, App, Other, and the queue holds the same order. App is
    // spelled in another case in the queue, yet the first test still expects only Lib.dll to be
    // asked about. So finding App's place in the queue ignores case.
    void SetUp() override {
        Add("C:\\w\\lib.vbp", "Lib.dll", {}, {});
        Add("C:\\w\\app.vbp", "App.exe",
            {std::string("*\\G") + kOld + "#1.2#0#..\\bin\\Lib.dll#Lib",
             "*\\G{22222222-0000-0000-0000-000000000000}#1.0#0#..\\bin\\Other.dll#Other",
             "*\\A..\\lib\\lib.vbp"},
            {"C:\\w\\frmMain.frm", "C:\\w\\modMain.bas"});
        Add("C:\\w\\other.vbp", "Other.dll", {}, {});
        // kOld appears twice in appFile, once on the Reference line and once on the Object line,
        // so the rewrite must reach both.
        appFile = std::string("Type=Exe\r\nReference=*\\G") + kOld +
                  "#1.2#0#..\\bin\\Lib.dll#Lib\r\nObject=" + kOld +
                  "#1.2#0; Lib.dll\r\nExeName32=\"App.exe\"";
        WriteFile("C:\\w\\app.vbp", appFile);
        WriteFile("C:\\w\\frmMain.frm", std::string("Object = \"") + kOld + "#1.2#0\"; \"Lib.dll\"\r\n");
        WriteFile("C:\\w\\modMain.bas", "Attribute VB_Name = \"modMain\"\r\n");
        // The built files must exist in the folder passed to Update, or the case without a built
        // file shows a reference is skipped.
        WriteFile("C:\\bin\\Lib.dll", "built");
        WriteFile("C:\\bin\\Other.dll", "built");
        // Records each file asked about, so tests can prove which references were looked at.
        sources.InterfaceOf = [this](const std::string& file) {
            asked.push_back(file);
            return file == "C:\\bin\\Lib.dll" ? std::string(kIid) : std::string(kNoneIid);
        };
        // An empty answer is what the "no type library registered" case uses to make the reference
        // be skipped.
        sources.TypeLibOf = [this](const std::string& iid) { return iid == kIid ? typeLib : std::string(); };
        sources.Skipped = [this](const std::string& message) { skipped.push_back(message); };
    }

    void Add(const std::string& path, const std::string& exe, std::vector<std::string> refs,
             std::vector<std::string> files) {
        auto member = std::make_shared<clsMember>();
        member->Setpath(path);
        member->SetEXEName(exe);
        member->SetRefs(std::move(refs));
        member->SetMembers(std::move(files));
        members.Add(member, path);
    }

    // Every call through this helper also expects that no file was left unwritten.
    std::vector<IdentifierChange> Update(const std::string& path) {
        const auto result = UpdateProjectReferences(members, queue, path, "C:\\bin\\", sources);
        EXPECT_EQ(result.NotWritten, "");
        return result.Changes;
    }

public:
    static constexpr const char* kNoneIid = "{00000000-0000-0000-0000-000000000000}";
    MemberCollection members;
    std::vector<std::string> queue{"C:\\w\\lib.vbp", "C:\\W\\APP.VBP", "C:\\w\\other.vbp"};
    std::string typeLib{kNew};
    std::string appFile;
    ReferenceSources sources;
    std::vector<std::string> asked;
    std::vector<std::string> skipped;
};

TEST_F(ReferenceUpdateTest, AChangedTypeLibraryIsRewrittenInTheProjectAndItsFormsAndModules) {
    const auto changes = Update("C:\\w\\app.vbp");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Old, kOld);
    EXPECT_EQ(changes[0].New, kNew);
    // Other.dll is queued below App: never looked at.
    EXPECT_EQ(asked, std::vector<std::string>{"C:\\bin\\Lib.dll"});
    std::string expected = appFile;
    // Replaces every kOld in the expected text. The loop ends because kNew does not contain kOld.
    for (std::size_t at; (at = expected.find(kOld)) != std::string::npos;)
        expected.replace(at, std::string(kOld).size(), kNew);
    EXPECT_EQ(ReadFile("C:\\w\\app.vbp"), expected) << "the Object line changes along, nothing else does";
    EXPECT_EQ(ReadFile("C:\\w\\frmMain.frm"),
              std::string("Object = \"") + kNew + "#1.2#0\"; \"Lib.dll\"\r\n");
    // modMain holds no identifier, so its bytes stay as they were.
    EXPECT_EQ(ReadFile("C:\\w\\modMain.bas"), "Attribute VB_Name = \"modMain\"\r\n");
    EXPECT_TRUE(skipped.empty());
}

TEST_F(ReferenceUpdateTest, NothingIsRewrittenWhenNothingChangedOrNothingIsKnown) {
    struct Case {
        const char* name;
        std::function<void(ReferenceUpdateTest&)> arrange;
        bool skips;
    } cases[] = {
        {"same identifier", [](ReferenceUpdateTest& t) { t.typeLib = kOld; }, false},
        {"no type library registered", [](ReferenceUpdateTest& t) { t.typeLib.clear(); }, true},
        {"no built file",
         [](ReferenceUpdateTest&) { std::filesystem::remove(win::ToNative("C:\\bin\\Lib.dll")); }, true},
        {"no interface in the file",
         [](ReferenceUpdateTest& t) {
             // Every file answers kNoneIid, including Lib.dll, so no interface is found.
             t.sources.InterfaceOf = [](const std::string&) { return std::string(kNoneIid); };
         },
         true},
        {"ib.dll is no Lib.dll",
         [](ReferenceUpdateTest& t) {
             t.members.Item("C:\\w\\lib.vbp")->SetEXEName("ib.dll");
             WriteFile("C:\\bin\\ib.dll", "built");
         },
         false},
    };
    for (const auto& c : cases) {
        // SetUp adds the members again, so the collection is cleared first. skipped is cleared
        // here because SetUp never clears it.
        members.Clear();
        SetUp();
        skipped.clear();
        c.arrange(*this);
        EXPECT_TRUE(Update("C:\\w\\app.vbp").empty()) << c.name;
        EXPECT_EQ(ReadFile("C:\\w\\app.vbp"), appFile) << c.name;
        EXPECT_EQ(ReadFile("C:\\w\\frmMain.frm"),
                  std::string("Object = \"") + kOld + "#1.2#0\"; \"Lib.dll\"\r\n")
            << c.name;
        // Only the cases that cannot learn an identifier report a skip; an unchanged identifier
        // does not.
        EXPECT_EQ(!skipped.empty(), c.skips) << c.name;
    }
    // The top row has nothing above it.
    WriteFile("C:\\w\\lib.vbp",
              std::string("Type=OleDll\r\nReference=*\\G") + kOld + "#1.0#0#..\\bin\\Lib.dll#Lib\r\n");
    EXPECT_TRUE(Update("C:\\w\\lib.vbp").empty());
}

// A project file in a folder that may not be written: the change is found but not made, and the
// answer names the file and why, so that the project is not compiled as it stands.
TEST_F(ReferenceUpdateTest, AProjectFileThatCannotBeRewrittenIsNamedWithTheReason) {
    const auto folder = win::ToNative("C:\\w");
    // Removing owner write on the folder makes the rewrite of app.vbp fail, while the other files
    // can still be read.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    ReferenceUpdateResult result;
    {
        // This scope keeps the permission check in force only for the update call.
        const win::testing::PermissionsApplyToThisThread permissions;
        result = UpdateProjectReferences(members, queue, "C:\\w\\app.vbp", "C:\\bin\\", sources);
    }
    // Write access is given back before any ASSERT can return early from the test.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    ASSERT_EQ(result.Changes.size(), 1u);
    // rfind with position 0 can only match at the start, so comparing with 0 checks that
    // NotWritten begins with the path and its lead-in.
    EXPECT_EQ(result.NotWritten.rfind("C:\\w\\app.vbp could not be rewritten: ", 0), 0u) << result.NotWritten;
    EXPECT_NE(result.NotWritten.find("Permission denied"), std::string::npos) << result.NotWritten;
    EXPECT_EQ(ReadFile("C:\\w\\app.vbp"), appFile);
    ASSERT_FALSE(skipped.empty());
    EXPECT_EQ(skipped[0].rfind("Could not rewrite C:\\w\\app.vbp", 0), 0u) << skipped[0];
}

} // namespace
