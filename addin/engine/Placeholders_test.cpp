// Placeholders of template texts, on a fixed clock and user.
#include "addin/engine/CPilvex.h"
#include "addin/engine/Placeholders.h"
#include "addin/engine/TestEngine.h"

#include "platform/ui/TestUser.h"
#include "platform/vb/DateTime.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using engine_test::EngineTest;
using engine_test::Write;

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    // The old value is saved before overwriting, so the destructor can put it back. Only the name
    // pointer is kept, so the name must outlive the object.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores the saved value, or unsets the variable if it was unset before.
    ~ScopedEnv() {
        if (m_previous)
            ::setenv(m_name, m_previous->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    // Empty when the variable did not exist before; the destructor then removes it again.
    std::optional<std::string> m_previous;
};

// Writes a one-module project to the test machine's drive and loads it through a fresh VBE, giving
// each test a real module and project.
class PlaceholderTest : public EngineTest {
protected:
    PlaceholderTest() {
        Write(machine.DriveC() / "Proj" / "Place.vbp",
              "Type=Exe\r\nModule=modMain; modMain.bas\r\nName=\"PlaceProj\"\r\n");
        Write(machine.DriveC() / "Proj" / "modMain.bas",
              "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\nPublic Sub Form_Load()\r\nEnd "
              "Sub\r\n");
        vbe = vbide::VBE::Create();
        // Only the first project loaded from the .vbp is used.
        project = vbe->VBProjects()->AddFromFile("C:\\Proj\\Place.vbp").at(0);
        module = project->VBComponents()->Item("modMain")->CodeModule();
    }

    std::string Expand(const std::string& text, const std::string& scope = "Public",
                       const std::string& prevLine = "") {
        // Fixes the procedure name to "Form_Load" and its type to "SUB", so only the text, scope
        // and previous line vary between calls.
        return engine.InsertUserVars(text, "Form_Load", module, project.get(), "SUB", scope, prevLine);
    }

    // The fixed clock gives the "%Date% %Time%" row one exact expected text.
    vb::ScopedClock clock{vb::DateSerial(2026, 12, 13) + vb::TimeSerial(14, 5, 9)};
    // The table expects this name upper-cased ("JDOE"), matching the UCase in NTDomainUserName.
    ScopedEnv userName{"TAMSIK_USER", "jdoe"};
    ScopedEnv known{"PILVEX_TEST_VAR", "value"};
    // Set but empty, unlike the variable below, which is unset; both must expand to nothing.
    ScopedEnv empty{"PILVEX_TEST_EMPTY", ""};
    ScopedEnv unknown{"PILVEX_NO_SUCH_VAR", nullptr};
    std::shared_ptr<vbide::VBE> vbe;
    std::shared_ptr<vbide::VBProject> project;
    vbide::CodeModule* module{nullptr};
    CPilvex engine;
};

// The table also pins these rules: placeholders are case-sensitive, an unclosed "%[" stays, an
// empty PrevLine leaves its placeholder, and repeated placeholders are all replaced.
TEST_F(PlaceholderTest, Table) {
    struct Case {
        std::string Text, Expected;
    };
    const Case cases[] = {
        {"On Error GoTo %ProcName%_ErrorHandler", "On Error GoTo Form_Load_ErrorHandler"},
        {"%sProcName% %sModule% %ModuleName%", "Form_Load modMain modMain"},
        {"%Scope% %ProcType%", "Public SUB"},
        {"%FileName%", "C:\\Proj\\modMain.bas"},
        {"%SourceProject% %ProjectName%", "C:\\Proj\\Place.vbp PlaceProj"},
        {"%AppName%", "Pilvex"},
        {"%Date% %Time%", "13 December 2026 14:05:09"},
        {"%User%", "JDOE"},
        {"%[PILVEX_TEST_VAR]% / %[PILVEX_TEST_VAR]%", "value / value"},
        {"%[PILVEX_NO_SUCH_VAR]%x", "x"},
        {"%[PILVEX_TEST_EMPTY]%%[PILVEX_TEST_VAR]%", "value"},
        {"%[PILVEX_TEST_VAR without end", "%[PILVEX_TEST_VAR without end"},
        {"%procname% %PROCNAME%", "%procname% %PROCNAME%"},
        {"' header %PrevLine%", "' header %PrevLine%"},
        {"no placeholders at all", "no placeholders at all"},
        {"%ProcName%%ProcName%", "Form_LoadForm_Load"},
        {"", ""},
    };
    // The streamed text names the failing case, because all cases share one loop.
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.Text), c.Expected) << c.Text;
}

TEST_F(PlaceholderTest, PrevLineAndEmptyScope) {
    EXPECT_EQ(Expand("Log \"%ProcName%: %PrevLine%\"", "Public", "x = 'a'"), "Log \"Form_Load: x = 'a'\"");
    // An empty scope must expand to nothing, not stay as "%Scope%".
    EXPECT_EQ(Expand("[%Scope%]", ""), "[]") << "footers pass no scope";
}

TEST_F(PlaceholderTest, AValueNamingItselfDoesNotLoop) {
    ScopedEnv loop{"PILVEX_LOOP", "a%[PILVEX_LOOP]%"};
    // The value is inserted once and its own "%[PILVEX_LOOP]%" stays literal, because the search
    // resumes after the inserted value.
    EXPECT_EQ(Placeholders::ReplaceEnvironmentVariables("<%[PILVEX_LOOP]%>"), "<a%[PILVEX_LOOP]%>");
}

TEST_F(PlaceholderTest, AVariableMayBringInPlaceholdersOfTheTable) {
    ScopedEnv name{"PILVEX_NAME", "%User%"};
    EXPECT_EQ(Expand("%[PILVEX_NAME]%"), "JDOE") << "the table's placeholders come after the variables";
}

// First call: error 91 from the null module is answered Abort, so the result is empty. Second
// call: the null project's error is answered Ignore, so the text keeps "%ProjectName%" and the "P"
// from the earlier step.
TEST_F(PlaceholderTest, MissingModuleReportsAndAbortGivesEmpty) {
    ui::TestUser user;
    user.ExpectMessage("Error 91").WithStyle(50).Answer(ui::vbAbort);
    user.ExpectMessage(": CPilvex.InsertUserVars").Answer(ui::vbIgnore);
    EXPECT_EQ(engine.InsertUserVars("%ModuleName% %ProcName%", "P", nullptr, nullptr, "", "", ""), "");
    EXPECT_EQ(engine.InsertUserVars("%ProjectName% %ProcName%", "P", module, nullptr, "", "", ""),
              "%ProjectName% P");
    EXPECT_EQ(engine.InsertUserVars("%ProcName% only", "P", nullptr, nullptr, "", "", ""), "P only")
        << "objects are read only for the placeholders that need them";
}

// A component added but never saved has no file name, so the brackets come back empty.
TEST_F(PlaceholderTest, UnsavedComponentHasAnEmptyFileName) {
    auto fresh = project->VBComponents()->Add(vbide::vbext_ct_StdModule);
    EXPECT_EQ(engine.InsertUserVars("[%FileName%]", "P", fresh->CodeModule(), project.get(), "", "", ""),
              "[]");
}

} // namespace
