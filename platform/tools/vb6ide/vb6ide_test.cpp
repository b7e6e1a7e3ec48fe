// End-to-end tests of the host program: each runs vb6ide as a process in a temporary machine.
#include "platform/com/Server.h"
#include "platform/win/Paths.h"
#include "platform/win/Profile.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Run {
    int exitCode{-1};
    std::string output; // standard output and error together
};

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Run RunIde(const std::vector<std::string>& args) {
    std::string command = Quote(VB6IDE_PROGRAM);
    for (const auto& arg : args) command += " " + Quote(arg);
    command += " 2>&1 </dev/null";
    Run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The module's text with a line inserted as the first line of its code, below the hidden
// Attribute lines at its top.
std::string WithFirstCodeLine(const std::string& module, const std::string& line) {
    std::size_t at = 0;
    while (module.compare(at, 10, "Attribute ") == 0) at = module.find("\r\n", at) + 2;
    return module.substr(0, at) + line + "\r\n" + module.substr(at);
}

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The example group, copied into the machine's C: drive.
class Vb6Ide : public win::MachineTest {
protected:
    void SetUp() override {
        folder = machine.DriveC() / "Projects";
        fs::copy(fs::path(EXAMPLES_FOLDER) / "vb6", folder, fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
        group = (folder / "Demo.vbg").string();
    }

    void InstallAddIn(const char* load) {
        ASSERT_EQ(com::CallServerRegistration(TEST_ADDIN_LIBRARY), com::S_OK);
        ASSERT_TRUE(win::WritePrivateProfileString("Add-Ins32", "TamsikTest.Connect", load, "vbaddin.ini"));
    }

    fs::path Script(const std::string& text) {
        const auto file = machine.Path() / "script.txt";
        WriteFile(file, text);
        return file;
    }

    // The files of the group that differ from the copies made at the start, and any new ones.
    std::map<std::string, std::string> Changed() const {
        std::map<std::string, std::string> changed;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const auto name = fs::relative(entry.path(), folder).string();
            const auto it = files.find(name);
            if (it == files.end() || it->second != ReadFile(entry.path())) changed[name] = ReadFile(entry.path());
        }
        return changed;
    }

    fs::path folder;
    std::map<std::string, std::string> files;
    std::string group;
};

TEST_F(Vb6Ide, HelpDocumentsTheActions) {
    const auto run = RunIde({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"--script", "--do", "click <bar> <caption>", "answer <reply>", "vbaddin.ini"})
        EXPECT_NE(run.output.find(word), std::string::npos) << word;
}

TEST_F(Vb6Ide, WithoutActionsItListsWhatItLoaded) {
    const auto run = RunIde({group});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"Group ", "Project DemoApp (active)", "Project DemoLib", "module modUtil", "class COrder",
                             "form frmMain"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

TEST_F(Vb6Ide, AddInEntryClickedEditsTheSelectedModuleAndOnlyThat) {
    InstallAddIn("1");
    struct Case {
        const char* answer;
        bool edited;
    };
    for (const Case& c : {Case{"No", false}, Case{"Yes", true}}) {
        const auto script = Script(std::string("select modUtil\n"
                                               "click \"Project Window Module/Class Folder\" \"Insert Test Comment\"\n"
                                               "answer ") + c.answer + "\nsave\n");
        const auto run = RunIde({group, "--script", script.string()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Connected add-in TamsikTest.Connect (start-up)"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Insert a comment line at the top of modUtil?"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Disconnected add-in TamsikTest.Connect"), std::string::npos) << run.output;
        const auto changed = Changed();
        if (!c.edited) {
            EXPECT_TRUE(changed.empty()) << c.answer;
            continue;
        }
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed.begin()->first, "DemoApp/modUtil.bas");
        EXPECT_EQ(changed.begin()->second, WithFirstCodeLine(files["DemoApp/modUtil.bas"], "' Checked by TamsikTest"));
    }
}

TEST_F(Vb6Ide, DesignerEditsSaveAndCompile) {
    fs::create_directories(folder / "bin");
    const auto script = Script("rename-control frmMain txtCustomer txtClient\n"
                               "add-control frmMain CommandButton cmdExtra\n"
                               "save DemoApp\n"
                               "compile DemoLib\n");
    const auto run = RunIde({group, "--script", script.string(), "--no-addins"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"Renamed frmMain.txtCustomer to txtClient", "Added VB.CommandButton cmdExtra to frmMain",
                             "Saved DemoApp", "Compiled DemoLib to "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    const auto changed = Changed();
    EXPECT_TRUE(changed.contains("bin/DemoLib.dll"));
    ASSERT_TRUE(changed.contains("DemoApp/frmMain.frm"));
    const auto& form = changed.at("DemoApp/frmMain.frm");
    EXPECT_NE(form.find("Begin VB.TextBox txtClient"), std::string::npos);
    EXPECT_NE(form.find("Begin VB.CommandButton cmdExtra"), std::string::npos);
    EXPECT_EQ(changed.size(), 2u) << "nothing else written";
}

TEST_F(Vb6Ide, AddedEntriesAreKeptBetweenRuns) {
    InstallAddIn("1");
    const std::string entry = "Insert Test Comment  [TamsikTest]";
    auto run = RunIde({"--do", "bar \"Project Window Module/Class Folder\""});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, entry), 1) << run.output;

    // Not loaded this time: the entry left by the last run is still on its bar.
    ASSERT_TRUE(win::WritePrivateProfileString("Add-Ins32", "TamsikTest.Connect", "0", "vbaddin.ini"));
    run = RunIde({"--do", "bar \"Project Window Module/Class Folder\"", "--do", "addins"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, entry), 1) << run.output;
    EXPECT_NE(run.output.find("Add-in TamsikTest.Connect=0\n"), std::string::npos) << run.output;

    // Loaded again: it replaces its old entry instead of adding a second one.
    run = RunIde({"--do", "load-addin TamsikTest.Connect", "--do", "bar \"Project Window Module/Class Folder\""});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Connected add-in TamsikTest.Connect (after start-up)"), std::string::npos);
    EXPECT_EQ(Count(run.output, entry), 1) << run.output;
}

TEST_F(Vb6Ide, FailuresAreReportedWithWhereAndExitNonZero) {
    InstallAddIn("0");
    struct Case {
        const char* what;
        std::string script;
        std::string message;
    };
    const std::vector<Case> cases{
        {"unknown action", "list\nfly away\n", "script.txt:2: unknown action \"fly\""},
        {"missing entry", "select modUtil\nclick \"Project Window Module/Class Folder\" \"Nothing\"\n",
         "script.txt:2: \"Project Window Module/Class Folder\" has no entry \"Nothing\""},
        {"missing bar", "click \"No Such Bar\" \"x\"\n", "script.txt:1: run-time error 5: Invalid procedure call or argument"},
        {"answer nobody asked for", "list\nanswer Yes\n", "script.txt:1: no dialog asked for the answer \"Yes\n\""},
        {"answer first", "answer Yes\n", "script.txt:1: an answer must follow an action"},
        {"missing component", "select Nobody\n", "script.txt:1: no open project has a component \"Nobody\""},
        {"cursor without selection", "cursor 1\n", "script.txt:1: no component is selected"},
        {"bad number", "select modUtil\ncursor one\n", "script.txt:2: \"one\" is not a number"},
        {"add-in not connected", "unload-addin TamsikTest.Connect\n", "The add-in TamsikTest.Connect is not connected"},
        {"unknown add-in", "load-addin Nobody.Connect\n",
         "run-time error 429: ActiveX component can't create object (ProgID \"Nobody.Connect\" is not registered)"},
    };
    for (const auto& c : cases) {
        const auto run = RunIde({group, "--script", Script(c.script).string()});
        EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find("vb6ide: "), std::string::npos) << c.what;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << "\n" << run.output;
    }
    EXPECT_TRUE(Changed().empty());
}

TEST_F(Vb6Ide, AStartUpAddInThatCannotBeCreatedIsShownAndFailsTheRun) {
    ASSERT_TRUE(win::WritePrivateProfileString("Add-Ins32", "Missing.Connect", "1", "vbaddin.ini"));
    const auto run = RunIde({group});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("'Missing.Connect' could not be loaded."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Project DemoApp"), std::string::npos) << "the run goes on";
}

TEST_F(Vb6Ide, AProjectThatCannotBeOpenedFailsTheRun) {
    const auto run = RunIde({(folder / "Missing.vbp").string()});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Missing.vbp: run-time error"), std::string::npos) << run.output;
}

} // namespace
