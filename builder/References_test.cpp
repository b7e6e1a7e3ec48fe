// Reference checks against a registry fixture, the loaded project a reference is built by, and the
// project tree's layout and item checks.
#include "builder/References.h"

#include <gtest/gtest.h>

#include "builder/ProjectNodes.h"
#include "builder/TestBuilder.h"
#include "platform/ui/Font.h"
#include "platform/win/Registry.h"

namespace {

using builder_test::BuilderTest;

// kOk has a win32 path for version 2.0 only. kMissingFile points at a file never written. kNoPath
// has a version key but no win32 value. kUnregistered has no key at all.
const char* kOk = "{11111111-0000-0000-0000-000000000001}";
const char* kMissingFile = "{11111111-0000-0000-0000-000000000002}";
const char* kNoPath = "{11111111-0000-0000-0000-000000000003}";
const char* kUnregistered = "{11111111-0000-0000-0000-000000000009}";

class ReferencesTest : public BuilderTest {
protected:
    void SetUp() override {
        WriteFile("C:\\Windows\\System32\\ok.dll", "x");
        // The registered path is spelled in another case than the file written above and the test
        // paths, so RefType's lower-casing is what makes them equal.
        const auto result = win::Registry::ImportRegText(R"(REGEDIT4

[HKEY_CLASSES_ROOT\TypeLib\{11111111-0000-0000-0000-000000000001}\2.0\0\win32]
@="C:\\Windows\\System32\\OK.dll"

[HKEY_CLASSES_ROOT\TypeLib\{11111111-0000-0000-0000-000000000002}\1.0\0\win32]
@="C:\\Windows\\System32\\gone.dll"

[HKEY_CLASSES_ROOT\TypeLib\{11111111-0000-0000-0000-000000000003}\1.0\0]
)");
        ASSERT_TRUE(result.problems.empty());
    }
};

// The version 2.1 case finds no key, so registryPath becomes the lower-casing of "". Unregistered
// and empty identifiers return before registryPath is assigned, so it keeps "untouched".
TEST_F(ReferencesTest, VerdictsAgainstTheRegistry) {
    struct Case {
        const char* guid;
        const char* version;
        const char* projectPath;
        const char* image;
        const char* comment;
        const char* registryPath;
    };
    const std::vector<Case> cases = {
        {kOk, "2.0", "c:\\windows\\system32\\ok.dll", "vbreference", "Reference OK",
         "c:\\windows\\system32\\ok.dll"},
        {kOk, "2.0", "C:\\WINDOWS\\System32\\OK.DLL", "vbreference", "Reference OK",
         "c:\\windows\\system32\\ok.dll"},
        {kOk, "2.0", "..\\..\\Windows\\System32\\ok.dll", "checkreference", "Project & Registry Paths Differ",
         "c:\\windows\\system32\\ok.dll"},
        {kOk, "2.0", "ok.dll", "checkreference", "Project & Registry Paths Differ",
         "c:\\windows\\system32\\ok.dll"},
        {kOk, "2.1", "c:\\windows\\system32\\ok.dll", "invalidreference", "No Path for this GUID in registry",
         ""},
        {kMissingFile, "1.0", "c:\\windows\\system32\\gone.dll", "invalidreference",
         "No Path for this GUID in registry", "c:\\windows\\system32\\gone.dll"},
        {kNoPath, "1.0", "x.dll", "invalidreference", "No Path for this GUID in registry", ""},
        {kUnregistered, "1.0", "x.dll", "invalidreference", "Invalid GUID", "untouched"},
        {"", "1.0", "x.dll", "invalidreference", "Invalid GUID", "untouched"},
    };
    for (const auto& c : cases) {
        // Preset so the table can tell a registryPath that RefType wrote from one it never
        // touched.
        std::string comment, registryPath = "untouched";
        EXPECT_EQ(RefType(c.guid, c.version, c.projectPath, comment, registryPath), c.image)
            << c.guid << c.version;
        EXPECT_EQ(comment, c.comment) << c.guid << c.version;
        EXPECT_EQ(registryPath, c.registryPath) << c.guid << c.version;
    }
}

TEST(References, GuidAndReferencedFile) {
    // The identifier is the first braced text; a project reference has none, and an unclosed brace
    // gives "".
    EXPECT_EQ(GetGUID("*\\G{ABC}#2.0#0#x.dll#Desc"), "{ABC}");
    EXPECT_EQ(GetGUID("*\\A..\\Lib\\Lib.vbp"), "");
    EXPECT_EQ(GetGUID("{ABC#1.0"), "");
    EXPECT_EQ(ReferencedFile("*\\G{ABC}#2.0#0#C:\\bin\\lib.dll#Lib"), "C:\\bin\\lib.dll");
    EXPECT_EQ(ReferencedFile("{ABC}#2.0#0; MSCOMCTL.OCX"), "MSCOMCTL.OCX");
    EXPECT_EQ(ReferencedFile("{ABC}#2.0#0"), "");
    EXPECT_EQ(ReferencedFile("*\\A..\\Lib\\Lib.vbp"), "");
}

// Builds a member with only a path and an EXEName, which is all the reference lookups read.
std::shared_ptr<clsMember> Member(const std::string& path, const std::string& exeName) {
    auto member = std::make_shared<clsMember>();
    member->Setpath(path);
    member->SetEXEName(exeName);
    return member;
}

TEST(References, DependantProjectByWholeFileName) {
    MemberCollection members;
    // The collection order matters: A (Data.dll) comes before D (data.DLL), and N has an empty
    // EXEName.
    for (const auto& m : {Member("C:\\A\\A.vbp", "Data.dll"), Member("C:\\B\\B.vbp", "a.dll"),
                          Member("C:\\N\\N.vbp", ""), Member("C:\\D\\D.vbp", "data.DLL")})
        members.Add(m, m->path());
    struct Case {
        const char* refPath;
        const char* project;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"c:\\bin\\mydata.dll", "C:\\X\\X.vbp", ""},
        {"c:\\bin\\DATA.dll", "C:\\X\\X.vbp", "C:\\A\\A.vbp"},
        {"c:\\bin\\data.dll", "c:\\a\\a.vbp", "C:\\D\\D.vbp"},
        {"a.dll", "C:\\X\\X.vbp", "C:\\B\\B.vbp"},
        {"", "C:\\X\\X.vbp", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDependantProject(&members, c.refPath, c.project), c.expected)
            << c.refPath << " " << c.project;
    EXPECT_EQ(GetDependantProject(nullptr, "a.dll", "x"), "");
}

TEST_F(ReferencesTest, ProjectOfTheGroupByItsProjectFile) {
    MemberCollection members;
    for (const auto& m :
         {Member("C:\\G\\Core\\Core.vbp", "Core.dll"), Member("C:\\G\\Lib\\Lib.vbp", "Lib.dll")})
        members.Add(m, m->path());
    struct Case {
        const char* reference;
        const char* project;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"*\\A..\\Core\\Core.vbp", "C:\\G\\Lib\\Lib.vbp", "C:\\G\\Core\\Core.vbp"},
        {"*\\a..\\core\\.\\CORE.VBP", "c:\\g\\lib\\lib.vbp", "C:\\G\\Core\\Core.vbp"},
        {"*\\AC:\\G\\Core\\Core.vbp", "C:\\X\\X.vbp", "C:\\G\\Core\\Core.vbp"},
        {"*\\A..\\Lib\\Lib.vbp", "C:\\G\\Lib\\Lib.vbp", ""},
        {"*\\A..\\Gone\\Gone.vbp", "C:\\G\\Lib\\Lib.vbp", ""},
        {"*\\A", "C:\\G\\Lib\\Lib.vbp", ""},
        {"*\\G{A}#1.0#0#C:\\G\\Core\\Core.vbp#A", "C:\\X\\X.vbp", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReferencedProject(&members, c.reference, c.project), c.expected) << c.reference;
    EXPECT_EQ(ReferencedProject(nullptr, "*\\A..\\Core\\Core.vbp", "C:\\G\\Lib\\Lib.vbp"), "");
}

TEST_F(ReferencesTest, ProjectNodeKeysTextsAndColours) {
    VBProjectContents contents{std::make_shared<clsMember>(), {"Startup=(None)", "CompatibleMode=1"}};
    contents.Member->SetRefs({"*\\G{A}#1.0#0#a.dll#A", "*\\G{B}#1.0#0#b.dll#B"});
    contents.Member->SetObjects({"{C}#1.0#0; c.ocx"});
    contents.Member->SetMembers({"c:\\p\\m.bas"});
    contents.Member->SetUserControls({"k.cls"});
    const std::string p = "c:\\p\\p.vbp";
    // Each node is written as parent, key, text and image. Group keys are a letter, ")" and the
    // project path. Item keys are the letter, "-", a 1-based index and the path. User controls are
    // listed under Members with the "u" letter and the vbclass image.
    const auto nodes = ProjectNodes(p, contents);
    std::vector<std::string> lines;
    lines.reserve(nodes.size());
    for (const auto& node : nodes)
        lines.push_back(node.Parent + " | " + node.Key + " | " + node.Text + " | " + node.Image);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "root | x)c:\\p\\p.vbp | c:\\p\\p.vbp | vbproject",
                         "x)c:\\p\\p.vbp | r)c:\\p\\p.vbp | References | vbreference",
                         "r)c:\\p\\p.vbp | r-1c:\\p\\p.vbp | *\\G{A}#1.0#0#a.dll#A | ",
                         "r)c:\\p\\p.vbp | r-2c:\\p\\p.vbp | *\\G{B}#1.0#0#b.dll#B | ",
                         "x)c:\\p\\p.vbp | o)c:\\p\\p.vbp | Objects | vbreference",
                         "o)c:\\p\\p.vbp | o-1c:\\p\\p.vbp | {C}#1.0#0; c.ocx | ",
                         "x)c:\\p\\p.vbp | m)c:\\p\\p.vbp | Members | vbform",
                         "m)c:\\p\\p.vbp | m-1c:\\p\\p.vbp | c:\\p\\m.bas | vbform",
                         "m)c:\\p\\p.vbp | u-1c:\\p\\p.vbp | k.cls | vbclass",
                         "x)c:\\p\\p.vbp | i)c:\\p\\p.vbp | Project Properties | notepad",
                         "i)c:\\p\\p.vbp | i-1c:\\p\\p.vbp | Startup=(None) | notepad",
                         "i)c:\\p\\p.vbp | i-2c:\\p\\p.vbp | CompatibleMode=1 | notepad",
                     }));
    // The root is expected in red until the member is marked binary compatible, after which it has
    // no colour of its own.
    EXPECT_EQ(nodes[0].ForeColor, tree::Red) << "not binary compatible";
    contents.Member->SetBinaryCompat(true);
    EXPECT_FALSE(ProjectNodes(p, contents)[0].ForeColor.has_value());
}

TEST_F(ReferencesTest, ReferenceItemChecks) {
    MemberCollection members;
    members.Add(Member("c:\\lib\\lib.vbp", "Lib.dll"), "c:\\lib\\lib.vbp");
    const std::string p = "c:\\app\\app.vbp";
    struct Case {
        const char* key;
        std::string text;
        std::optional<bool> checked;
        std::optional<std::string> image;
        std::optional<long> color;
    };
    const long text = ui::color::WindowText, grey = ui::color::ButtonShadow;
    // The test expects these verdicts. A registered reference whose path matches is checked, with
    // vbreference and the text colour. An unregistered reference is unchecked, with
    // invalidreference and the shadow grey. An unregistered reference whose file Lib.vbp builds
    // gets dependancy and the text colour. An object naming ok.dll without its folder gets
    // checkreference. A project reference and a member change nothing.
    const std::vector<Case> cases = {
        {"r-1", std::string("*\\G") + kOk + "#2.0#0#C:\\Windows\\System32\\ok.dll#OK", true, "vbreference",
         text},
        {"r-2", std::string("*\\G") + kUnregistered + "#1.0#0#x.dll#X", false, "invalidreference", grey},
        {"r-3", std::string("*\\G") + kUnregistered + "#1.0#0#c:\\bin\\lib.dll#Lib", false, "dependancy",
         text},
        {"o-1", std::string(kOk) + "#2.0#0; ok.dll", true, "checkreference", text},
        {"r-4", "*\\A..\\lib\\lib.vbp", false, std::nullopt, std::nullopt},
        {"m-1", "c:\\app\\m.bas", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The node key is the item key followed by the project path, in the same form ProjectNodes
        // builds.
        const auto check = CheckReferenceNode(c.key + p, c.text, p, &members);
        EXPECT_EQ(check.Checked, c.checked) << c.key;
        EXPECT_EQ(check.Image, c.image) << c.key;
        EXPECT_EQ(check.ForeColor, c.color) << c.key;
    }
}

} // namespace
