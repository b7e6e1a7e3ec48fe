// End-to-end tests of the add-in in the environment: the "pilvex" program registers it, and vb6ide
// (a process of its own, in a temporary machine) loads it, shows its entries and unloads it.
#include "platform/com/Server.h"
#include "platform/sourcesafe/LocalFiles.h"
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/Store.h"
#include "platform/tools/vb6ide/RunProgram.h"
#include "platform/win/Profile.h"
#include "platform/win/TestMachine.h"
#include "shared/RegistryTools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using vb6ide::test::Count;
using Outcome = vb6ide::test::Run;

// What the add-in adds to the environment's command bars, as vb6ide's "bars" prints it.
constexpr const char* kEntries = R"(Command bar Code Window
  | > Pilvex insert  [Pilvex_Insert]
    | > Default template  [Pilvex_Insert]
      - Into this module  [Pilvex_Insert]  help 6
      - Into this proc/function  [Pilvex_Insert]  help 6
    | - Line numbers  [Pilvex_Number]
    - Comment block  [Pilvex_Number]
  > Pilvex remove  [Pilvex_Remove]
    | > Default template  [Pilvex_Remove]
      - From this module  [Pilvex_Remove]  help 7
      - From this proc/function  [Pilvex_Remove]  help 7
    | - Line numbers  [Pilvex_Number]
  | - Function Finder  [Pilvex_Options]
  | - Pilvex Options  [Pilvex_Options]  help 10
  | > Close Windows  [Pilvex_CloseWindows]
    - Close Code Windows  [Pilvex_CloseWindows]
    - Close Designer Windows  [Pilvex_CloseWindows]
    - Close Both  [Pilvex_CloseWindows]
Command bar Project Window Project
  | - Insert error handling into entire project.  [Pilvex_Insert]  help 6
  - Remove error handling from entire project.  [Pilvex_Remove]  help 7
  - Pilvex Options  [Pilvex_Options]  help 10
Command bar Project Window Form Folder
  | - Insert Error Handling into form.  [Pilvex_Insert]  help 6
  - Remove Error Handling from form.  [Pilvex_Remove]  help 7
  | - Insert Line-Numbers into form.  [Pilvex_Number]
  - Remove Line-Numbers form form.  [Pilvex_Number]
  - Convert to VBScript/HTML  [Pilvex_Number]
  | - Pilvex Options  [Pilvex_Options]  help 10
  | - Component Information  [Pilvex_Info]  help 15
Command bar Project Window Module/Class Folder
  | - Insert Error Handling into Class/Module  [Pilvex_Insert]  help 6
  - Remove Error Handling from Class/Module  [Pilvex_Remove]  help 7
  | - Insert Line-Numbers into Class/Module  [Pilvex_Number]
  - Remove Line-Numbers form Class/Module  [Pilvex_Number]
  | - Pilvex Options  [Pilvex_Options]  help 10
  | - Component Information  [Pilvex_Info]  help 15
Command bar Controls
  - Copy Properties  [Pilvex_Property]  (disabled)
  | - View Control Templates  [Pilvex_ControlTemplates]
  - Apply Control Templates  [Pilvex_ControlTemplates]
)";

// The buttons of the add-in's own command bar, in the indented form "bars" prints under that bar's
// heading line. The start-up test joins kEntries, the heading and this text into one string, so
// all three must appear back to back in the output; other tests count each of them alone.
constexpr const char* kToolbarButtons = R"(  - (Insert Pilvex Handler)  face 231
  - (Remove Error Handler)  face 232
  | - (Pilvex Options)  face 548
  | - (Pilvex Wizard)  face 625
  - (Code Repository)  face 46
  | - (To-Do List)  face 1046
  | - (Pilvex Help)  face 1004
)";

// The entire output of a "bars" action when no add-in has added anything. It is compared with
// EXPECT_EQ against a whole run's output and counted after each unload, so its text, trailing
// newline included, must match exactly.
constexpr const char* kNoEntries = "No add-in has added entries to the command bars.\n";
// Printed by the pilvex program only on the runs where it creates the list entry; the registration
// test counts it to tell those runs from the ones that find an entry already present.
constexpr const char* kAddedMessage = "Pilvex has been added to your VB AddIns List.";
// Registry key that InstallWithOptions writes each option under and that tests read stored options
// back from; PilvexCommands declares a member of the same name and text, which its own tests use
// instead.
constexpr const char* kOptionsKey = "HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex\\Options";

// Reads the whole file in binary mode so the CRLF line ends of the project sources reach the
// comparisons unchanged. A file that cannot be opened gives an empty string, which is what
// StartRecord returns when the record never appears.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The rvalue str() overload moves the buffer out of the stream rather than copying it.
    return std::move(bytes).str();
}

// Truncates and writes in binary, so "\r\n" in the given text reaches disk as written; the
// temporary stream is flushed and closed at the end of the statement, before any environment run
// reads the file.
void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Splits on '\n' only, so each line of a CRLF file keeps its '\r'; that is why the expected
// changed lines in the rename test end in "\r". A final newline adds no empty line: "a\nb\n" gives
// {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of `after` that differ from those of `before` at the same place (both of one length).
std::vector<std::string> ChangedLines(const std::string& before, const std::string& after) {
    // Both texts are split the same way and compared position by position; an inserted or removed
    // line would shift every later one, which the size check below reports.
    const auto a = Lines(before);
    const auto b = Lines(after);
    // A non-fatal check: on a size mismatch the comparison still runs over the common prefix, so
    // the caller also sees which lines differ.
    EXPECT_EQ(a.size(), b.size());
    std::vector<std::string> changed;
    // Example: before "a\nb\nc" and after "a\nX\nc" give {"X"}; the result holds the new text of
    // each line, not the old.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            changed.push_back(b[i]);
    return changed;
}

// A machine with the add-in installed in C:\Program Files\Pilvex and the example group in C:\Projects.
class PilvexInIde : public win::MachineTest {
protected:
    // Each test starts from this layout: the program as "pilvex", which Pilvex() runs, the library
    // as "Pilvex.so", whose unloading the connection test reads, the templates folder and the
    // example projects; the paths in macros come from the build.
    void SetUp() override {
        install = machine.DriveC() / "Program Files" / "Pilvex";
        fs::create_directories(install);
        fs::copy_file(PILVEX_PROGRAM, install / "pilvex");
        fs::copy_file(PILVEX_LIBRARY, install / "Pilvex.so");
        // Copied without copy_options::recursive, unlike the projects below; the copier test
        // creates Templates\Controls itself before writing a template there.
        fs::copy(fs::path(EXAMPLES_FOLDER) / "templates", install / "Templates");
        fs::copy(fs::path(EXAMPLES_FOLDER) / "vb6", machine.DriveC() / "Projects",
                 fs::copy_options::recursive);
        // The group file that most Ide runs open as their first argument; runs without it start
        // with no project loaded, which the abort test relies on.
        group = (machine.DriveC() / "Projects" / "Demo.vbg").string();
    }

    // Registers the add-in and loads it at the environment's start, with these options.
    void InstallWithOptions(const std::vector<std::pair<const char*, const char*>>& options) {
        // Registration must succeed before the list entry is set; the value "1" then makes the
        // environment connect the add-in at its start, which the start-up test sees reported as
        // "(start-up)".
        ASSERT_EQ(Pilvex().exitCode, 0);
        win::WritePrivateProfileString("Add-Ins32", "Pilvex.Connect", "1", "vbaddin.ini");
        // Each option becomes a string value under kOptionsKey; an empty list only registers and
        // lists the add-in.
        for (const auto& [name, value] : options)
            RegistryTools::subSetRegistryValue(kOptionsKey, name, value);
    }

    // Runs the installed program with no arguments; Outcome holds the exit code and the captured
    // output the tests search.
    Outcome Pilvex() { return vb6ide::test::RunProgram((install / "pilvex").string(), {}); }
    // Every call starts a new environment process, so only what a run leaves on the machine (the
    // profile file, the registry, files) carries over to the next; the toolbar test depends on
    // that.
    Outcome Ide(const std::vector<std::string>& args) {
        return vb6ide::test::RunProgram(VB6IDE_PROGRAM, args);
    }
    // Reads the list entry back, giving "?" when it is absent; 255 is the buffer length.
    std::string ListEntry() const {
        return win::GetPrivateProfileString("Add-Ins32", "Pilvex.Connect", "?", 255, "vbaddin.ini");
    }

    fs::path install;
    std::string group;
};

TEST_F(PilvexInIde, ThePilvexProgramListsTheAddInOnceAndLeavesAnExistingEntryAlone) {
    struct Case {
        const char* before; // nullptr: no entry
        const char* after;
        bool told;
    };
    // Four starting states: no entry and an empty value both end as "0" with the message printed;
    // an existing "0" or "1" is left as it is and nothing is said.
    for (const Case& c :
         {Case{nullptr, "0", true}, Case{"", "0", true}, Case{"0", "0", false}, Case{"1", "1", false}}) {
        // Deleting the key first (std::nullopt) makes each case start from its own state rather
        // than from the previous case's result.
        win::WritePrivateProfileString("Add-Ins32", "Pilvex.Connect", std::nullopt, "vbaddin.ini");
        if (c.before)
            win::WritePrivateProfileString("Add-Ins32", "Pilvex.Connect", c.before, "vbaddin.ini");
        const auto run = Pilvex();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // The registration line is expected on every run, whatever the entry was.
        EXPECT_NE(run.output.find("Registered Pilvex.Connect"), std::string::npos) << run.output;
        EXPECT_EQ(Count(run.output, kAddedMessage), c.told ? 1 : 0) << run.output;
        EXPECT_EQ(ListEntry(), c.after);
    }
    // After the loop the entry is "1" from the last case, so this extra run finds an entry and
    // must stay silent.
    EXPECT_EQ(Count(Pilvex().output, kAddedMessage), 0) << "a second start tells nothing";
}

TEST_F(PilvexInIde, HelpIsSuccessAndAnythingElseOnTheCommandLineIsAMistake) {
    // --help counts as a success and prints the usage.
    const auto help = vb6ide::test::RunProgram((install / "pilvex").string(), {"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.output;
    EXPECT_NE(help.output.find("usage: pilvex"), std::string::npos) << help.output;
    const auto bogus = vb6ide::test::RunProgram((install / "pilvex").string(), {"--bogus"});
    // Any other argument exits with 2, and the output must begin (position 0) with the error line
    // directly followed by the usage.
    EXPECT_EQ(bogus.exitCode, 2);
    EXPECT_EQ(bogus.output.find("pilvex: unexpected argument '--bogus'\nusage: pilvex"), 0u) << bogus.output;
}

TEST_F(PilvexInIde, LoadedAtStartUpItShowsEveryEntryAndLeavesNoneBehind) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    // "1" makes the environment connect the add-in as it starts, before the "bars" action lists
    // anything.
    win::WritePrivateProfileString("Add-Ins32", "Pilvex.Connect", "1", "vbaddin.ini");
    const auto run = Ide({group, "--do", "bars"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Connected add-in Pilvex.Connect (start-up)"), std::string::npos) << run.output;
    // The listing, the add-in's bar heading (hidden, at its first place) and its buttons must
    // appear as one contiguous block of the output.
    EXPECT_NE(run.output.find(std::string(kEntries) +
                              "Command bar Pilvex (hidden, position 3, left 0, top 0)\n" + kToolbarButtons),
              std::string::npos)
        << run.output;

    // A second run with --no-addins connects no add-in, so its exact output shows whether the
    // first run left the add-in's entries in the stored bars.
    const auto next = Ide({"--no-addins", "--do", "bars"});
    EXPECT_EQ(next.output, kNoEntries)
        << "nothing of the add-in stays in the bars after the environment closed";
}

// Each disconnection unloads the library, so the second connection loads it afresh.
TEST_F(PilvexInIde, ASecondConnectionInOneRunStartsAfreshAndLeavesNothingBehind) {
    // No list entry is written, so the add-in is connected only by the load actions below.
    ASSERT_EQ(Pilvex().exitCode, 0);
    // Eight actions in one process: load, list, unload, list, and the same again.
    const auto run = Ide({group, "--do", "load-addin Pilvex.Connect", "--do", "bars", "--do",
                          "unload-addin Pilvex.Connect", "--do", "bars", "--do", "load-addin Pilvex.Connect",
                          "--do", "bars", "--do", "unload-addin Pilvex.Connect", "--do", "bars"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Each listing after a load must show the full entries and buttons, and each after an unload
    // must show kNoEntries: two of each in all.
    EXPECT_EQ(Count(run.output, kEntries), 2) << run.output;
    EXPECT_EQ(Count(run.output, kToolbarButtons), 2) << run.output;
    EXPECT_EQ(Count(run.output, kNoEntries), 2) << run.output;
    // Each unload must report the disconnection directly followed by the library's unloading.
    EXPECT_EQ(Count(run.output, "Disconnected add-in Pilvex.Connect\nUnloaded Pilvex.so\n"), 2) << run.output;
    // The add-in's message boxes appear in the output with their title in brackets, as the
    // auto-save test shows; neither "[Pilvex]" nor "[Pilvex Error.]" may appear anywhere in this
    // run.
    EXPECT_EQ(Count(run.output, "[Pilvex]") + Count(run.output, "[Pilvex Error.]"), 0) << run.output;
}

TEST_F(PilvexInIde, TheToolbarKeepsItsPlaceAndVisibilityAcrossRuns) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    win::WritePrivateProfileString("Add-Ins32", "Pilvex.Connect", "1", "vbaddin.ini");
    // This run only places the bar and exits; the separate run after it must read the same place
    // and visibility back, so the placement was stored between runs.
    auto run = Ide({"--do", "place-bar Pilvex 4 120 80 shown"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    run = Ide({"--do", "bars"});
    EXPECT_NE(run.output.find("Command bar Pilvex (shown, position 4, left 120, top 80)"), std::string::npos)
        << run.output;

    // Floating at 0,0 is no place to keep: the bar docks at the bottom, hidden as the user left it.
    run = Ide({"--do", "place-bar Pilvex 4 0 0 hidden"});
    // After the 0,0 placement the next run lists the bar as the start-up test sees it at first
    // connection, and still hidden.
    run = Ide({"--do", "bars"});
    EXPECT_NE(run.output.find("Command bar Pilvex (hidden, position 3, left 0, top 0)"), std::string::npos)
        << run.output;
}

TEST_F(PilvexInIde, FromTheCommandLineItMakesNoMenusAndNoToolbar) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    // Connected in command-line mode, the add-in must add nothing: the connection line is directly
    // followed by kNoEntries.
    const auto run = Ide({group, "--do", "load-addin Pilvex.Connect command-line", "--do", "bars", "--do",
                          "unload-addin Pilvex.Connect"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Connected add-in Pilvex.Connect (command line)\n" + std::string(kNoEntries)),
              std::string::npos)
        << run.output;
    // No "[Pilvex]" message box may appear anywhere in the run.
    EXPECT_EQ(run.output.find("[Pilvex]"), std::string::npos) << "no message at connection or disconnection";
}

TEST_F(PilvexInIde, TheToolbarOpensTheHelpFileAndTheProjectsToDoList) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    // The library at DORRIN_LIBRARY is registered as a COM server and must report S_OK before the
    // run that opens the to-do list.
    ASSERT_EQ(com::CallServerRegistration(DORRIN_LIBRARY), com::S_OK);
    const auto run =
        Ide({group, "--do", "load-addin Pilvex.Connect", "--do", "click Pilvex \"Pilvex Help\"", "--do",
             "click Pilvex \"To-Do List\"", "--do", "windows", "--do", "press frmToDo cmdClose"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The help button's call is printed with the help file's full path, which follows from the
    // install folder SetUp chose.
    EXPECT_NE(run.output.find("[Help] C:\\Program Files\\Pilvex\\Pilvex.hlp (command 9, topic 0)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Window frmToDo [To Do..]"), std::string::npos) << run.output;
    // The list's data file is looked for in the DemoApp project folder, after cmdClose was
    // pressed.
    EXPECT_TRUE(fs::exists(machine.DriveC() / "Projects" / "DemoApp" / "todo.dat"))
        << "saved when its window closed";
}

// Without a project the to-do list's command stops at the error report: answered Abort (its
// default), the environment's run fails and says why.
TEST_F(PilvexInIde, AnAbortAtTheAddInsErrorReportFailsTheEnvironmentsRun) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    // Only this prefix of the failure text is matched; the rest of the message is not fixed here.
    const std::string why = "the add-in's run was abandoned at an error report: Error 91: ";
    // No group argument, so no project is open when the to-do list is asked for, and no reply to
    // the report is scripted.
    const auto aborted = Ide({"--do", "load-addin Pilvex.Connect", "--do", "click Pilvex \"To-Do List\""});
    EXPECT_EQ(aborted.exitCode, 1) << aborted.output;
    EXPECT_NE(aborted.output.find(why), std::string::npos) << aborted.output;
}

TEST_F(PilvexInIde, TheCloseWindowsCommandsCloseCodeWindowsDesignersOrBoth) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    struct Case {
        const char* command;
        bool codeStays;
        bool designerStays;
    };
    // Each command with which of the code window and the designer must still be open after it.
    for (const Case& c : {Case{"Close Code Windows", false, true},
                          Case{"Close Designer Windows", true, false}, Case{"Close Both", false, false}}) {
        // The same opening steps every time: selecting modUtil and placing the cursor opens its
        // code window, then frmMain's designer opens, and "panes" lists both before the click.
        const auto run = Ide({group, "--do", "load-addin Pilvex.Connect", "--do", "select modUtil", "--do",
                              "cursor 1", "--do", "open-designer frmMain", "--do", "panes", "--do",
                              std::string("click \"Code Window\" \"Close Windows\" \"") + c.command + "\"",
                              "--do", "panes"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Only the text from the click onward is judged, so the first "panes" listing cannot
        // satisfy the checks below; if the click line is missing, substr(npos) throws
        // std::out_of_range, which gtest reports as a failure of this test.
        const auto after = run.output.substr(run.output.find("Clicked Code Window > Close Windows"));
        // Both panes must have been open before the click, otherwise their later absence would
        // prove nothing.
        EXPECT_NE(run.output.find("Code window DemoApp.modUtil\nDesigner DemoApp.frmMain\n"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(after.find("Code window DemoApp.modUtil") != std::string::npos, c.codeStays)
            << c.command << after;
        EXPECT_EQ(after.find("Designer DemoApp.frmMain") != std::string::npos, c.designerStays)
            << c.command << after;
        // The empty-panes message must appear exactly when both are closed, that is only for
        // "Close Both".
        EXPECT_EQ(after.find("No code window or designer is open.") != std::string::npos,
                  !c.codeStays && !c.designerStays)
            << c.command << after;
    }
}

TEST_F(PilvexInIde, TypingIntoAnOptionsBoxEnablesApplyAndAReplacementNeedsTheTextSelected) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    // txtStartLine marks the options changed on KeyDown: typing must raise it as a person's key does.
    const auto run =
        Ide({group, "--do", "load-addin Pilvex.Connect", "--do", "click Pilvex \"Pilvex Options\"", "--do",
             "use frmOptions click txtStartLine", "--do", "use frmOptions key Ctrl+A", "--do",
             "use frmOptions type txtStartLine \"15\"", "--do", "press frmOptions cmdApply", "--do",
             "press frmOptions cmdCancel", "--do", "answer Yes"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Read back from the registry after the environment has exited.
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(kOptionsKey, "Start Line"), "15") << run.output;
}

// A control name that cannot be one is a bad command line, found before anything runs (exit code 2).
TEST_F(PilvexInIde, PressingADisabledControlOrGivingAReplyNoDialogTakesIsAnError) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    struct Case {
        std::vector<std::string> actions;
        std::string message;
        int exitCode;
    };
    // Pressing the disabled Apply and giving a reply the dialog does not offer both fail with 1
    // while the add-in runs; the malformed index is rejected with 2.
    const std::vector<Case> cases{
        {{"press frmOptions cmdApply"}, "--do: the control cmdApply of the window frmOptions is disabled", 1},
        {{"press frmOptions opt(x)"}, "--do: \"opt(x)\": the index \"x\" is not a number from 0 to 32767", 2},
        {{"press frmOptions cmdCancel", "answer Perhaps"},
         "--do: \"Perhaps\" is not one of the dialog's replies (Yes/No)",
         1},
    };
    for (const auto& [actions, message, exitCode] : cases) {
        // Every case first opens the options dialog, then appends its own actions, each after its
        // own "--do".
        std::vector<std::string> args{group, "--do", "load-addin Pilvex.Connect", "--do",
                                      "click Pilvex \"Pilvex Options\""};
        for (const auto& action : actions) {
            args.push_back("--do");
            args.push_back(action);
        }
        const auto run = Ide(args);
        EXPECT_EQ(run.exitCode, exitCode) << run.output;
        // The message must appear as a whole line, prefixed with the program's name.
        EXPECT_NE(run.output.find("vb6ide: " + message + "\n"), std::string::npos) << run.output;
    }
}

// A form command answering the converter's dialog may hold "=" (a URL's query): it is typed as it is,
// and the page is written with that action.
TEST_F(PilvexInIde, AFormCommandWithEqualsSignsAnswersTheConvertersDialog) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    const fs::path folder = machine.DriveC() / "Projects" / "WebForm";
    const auto script = machine.Path() / "convert.txt";
    // Each line of the script is one action. Inside a quoted argument a doubled quote stands for
    // one quote, so the third answer types txtAction "order.asp?step=2&mode=new" and the equals
    // signs and ampersand reach the dialog unchanged.
    WriteFile(script, "load-addin Pilvex.Connect\nopen-designer frmOrder\n"
                      "click \"Project Window Form Folder\" \"Convert to VBScript/HTML\"\n"
                      "answer \"click txtAction\"\nanswer \"key Ctrl+A\"\n"
                      "answer \"type txtAction \"\"order.asp?step=2&mode=new\"\"\"\nanswer cmdGo\n");
    // The WebForm project is opened on its own rather than the group, and the actions come from
    // the script file.
    const auto run = vb6ide::test::RunProgram(
        VB6IDE_PROGRAM, {(folder / "WebForm.vbp").string(), "--script", script.string()}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The page holds the whole typed action, with its ampersand written as the HTML entity &amp;.
    EXPECT_NE(ReadFile(folder / "frmOrder.html").find("action=\"order.asp?step=2&amp;mode=new\""),
              std::string::npos)
        << run.output;
}

// ---- The add-in's event sinks ----

TEST_F(PilvexInIde, NewControlsGetThePrefixOfTheFirstMatchingTableEntry) {
    // The table's lines are type=prefix pairs with CRLF ends; Label's prefix is empty.
    WriteFile(install / "pfx.dat", "CommandButton=CMD\r\nTextBox=txt\r\nLabel=\r\n");
    InstallWithOptions({{"Auto Prefix", "True"}});
    // Six additions to frmMain: an unnamed button, buttons named cmdGo and CMDOk, a text box, a
    // label and a check box.
    const auto run = Ide({group, "--do", "add-control frmMain CommandButton", "--do",
                          "add-control frmMain CommandButton cmdGo", "--do",
                          "add-control frmMain CommandButton CMDOk", "--do", "add-control frmMain TextBox",
                          "--do", "add-control frmMain Label", "--do", "add-control frmMain CheckBox"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The unnamed button becomes cmdCommand1 and CMDOk becomes cmdCMDOk while cmdGo keeps its
    // name; the text box gets txt; the label, whose prefix is empty, and the check box, which has
    // no table line, keep the names Label1 and Check1.
    EXPECT_NE(run.output.find("Opened the designer of frmMain\n"
                              "Added VB.CommandButton cmdCommand1 to frmMain\n"
                              "Added VB.CommandButton cmdGo to frmMain\n"
                              "Added VB.CommandButton cmdCMDOk to frmMain\n"
                              "Added VB.TextBox txtText1 to frmMain\n"
                              "Added VB.Label Label1 to frmMain\n"
                              "Added VB.CheckBox Check1 to frmMain\n"),
              std::string::npos)
        << run.output;
}

TEST_F(PilvexInIde, RenamingAControlRenamesOnlyTheDeclarationsOfItsEventProcedures) {
    const fs::path form = machine.DriveC() / "Projects" / "DemoApp" / "frmMain.frm";
    const std::string before = ReadFile(form);
    struct Case {
        const char* autoRename;
        std::vector<std::string> changed;
    };
    // With Auto Rename on, the Begin line and the declaration of the control's Validate procedure
    // change; with it off only the Begin line does, so the procedure keeps its old name.
    for (const Case& c :
         {Case{"True",
               {"   Begin VB.TextBox txtClient \r", "Private Sub txtClient_Validate(Cancel As Boolean)\r"}},
          Case{"False", {"   Begin VB.TextBox txtClient \r"}}}) {
        // The previous case saved the form, so its original bytes are written back first.
        WriteFile(form, before);
        InstallWithOptions({{"Auto Rename", c.autoRename}});
        const auto run =
            Ide({group, "--do", "rename-control frmMain txtCustomer txtClient", "--do", "save DemoApp"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // ChangedLines gives the new text of each differing line, with its '\r', in file order.
        EXPECT_EQ(ChangedLines(before, ReadFile(form)), c.changed) << c.autoRename;
    }
}

TEST_F(PilvexInIde, BackupsKeepTheHookedProjectsFilesAsTheyWereBeforeTheWrite) {
    const fs::path projects = machine.DriveC() / "Projects";
    fs::create_directories(projects / "bin");
    // Old contents are placed where the compiles write, so a backup of them can be told apart from
    // new output.
    WriteFile(projects / "bin" / "DemoApp.exe", "old app");
    WriteFile(projects / "bin" / "DemoLib.dll", "old lib");
    const std::string form = ReadFile(projects / "DemoApp" / "frmMain.frm");
    InstallWithOptions(
        {{"Backup Files", "True"}, {"Backup Directory", "C:\\Backups\\"}, {"Backup Extension", "old"}});
    fs::create_directories(machine.DriveC() / "Backups");
    const auto run = Ide({group, "--do", "add-control frmMain CheckBox", "--do", "save DemoApp", "--do",
                          "compile DemoApp", "--do", "compile DemoLib"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const fs::path backups = machine.DriveC() / "Backups";
    // The form's backup must hold the form as it was before the save added the check box.
    EXPECT_EQ(ReadFile(backups / "frmMain.frm.old"), form);
    EXPECT_EQ(ReadFile(backups / "DemoApp.exe.old"), "old app");
    // Only DemoApp's output is backed up, yet DemoLib's compile still runs and replaces its old
    // file.
    EXPECT_FALSE(fs::exists(backups / "DemoLib.dll.old")) << "DemoLib is not the hooked project";
    EXPECT_NE(ReadFile(projects / "bin" / "DemoLib.dll"), "old lib");
}

// The build manager's program: a stand-in that records that it started and with how many arguments.
class BuildManagerOffer : public PilvexInIde {
protected:
    void InstallStandIn() {
        // Writes a shell script under the build manager's file name; each start appends a line
        // with its argument count ($#) to startLog, and owner permissions are added so it can be
        // executed.
        const fs::path program = install / "Plindor.exe";
        WriteFile(program, "#!/bin/sh\necho \"started with $# arguments\" >> '" + startLog.string() + "'\n");
        fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
    }
    // The stand-in is not waited for: its record is awaited here.
    std::string StartRecord() const {
        // The launched program is not waited for, so this polls up to 200 times at 50 ms, about
        // ten seconds; if the record never appears ReadFile returns "" and the caller's comparison
        // fails.
        for (int i = 0; i < 200 && !fs::exists(startLog); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadFile(startLog);
    }

    // The record is written under machine.Path(), outside drive C.
    fs::path startLog = machine.Path() / "plindor-started.txt";
    // Where compiling DemoApp writes; the tests check whether it exists afterwards.
    fs::path exe = machine.DriveC() / "Projects" / "bin" / "DemoApp.exe";
};

TEST_F(BuildManagerOffer, YesStartsTheBuildManagerInsteadOfWritingTheCompiledFile) {
    // The script is in place before the option that shows the offer is set.
    InstallStandIn();
    InstallWithOptions({{"Show Builder Dialog", "True"}});
    // The output folder exists, so a missing exe means the compile did not write it rather than
    // having nowhere to write.
    fs::create_directories(exe.parent_path());
    const auto run = Ide({group, "--do", "compile DemoApp", "--do", "answer Yes"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Would you like to launch Plindor to help you create the binary file?"),
              std::string::npos)
        << run.output;
    // Exactly one start, with no arguments.
    EXPECT_EQ(StartRecord(), "started with 0 arguments\n");
    EXPECT_FALSE(fs::exists(exe));
}

TEST_F(BuildManagerOffer, NoOrAMissingBuildManagerLetTheEnvironmentWriteTheFile) {
    struct Case {
        bool standIn;
        const char* answer;
        const char* told; // nullptr: nothing more is said
    };
    // No with the program present: the environment writes the file and nothing more is said. Yes
    // with the program missing: a message names the path tried, and the file is still written.
    for (const Case& c : {Case{true, "No", nullptr}, Case{false, "Yes",
                                                          "Plindor could not be started from "
                                                          "C:\\Program Files\\Pilvex\\Plindor.exe"}}) {
        // Each case starts without the program and without the exe, so the checks see only this
        // case's effects.
        fs::remove(install / "Plindor.exe");
        if (c.standIn)
            InstallStandIn();
        InstallWithOptions({{"Show Builder Dialog", "True"}});
        fs::create_directories(exe.parent_path());
        fs::remove(exe);
        const auto run = Ide({group, "--do", "compile DemoApp", "--do", std::string("answer ") + c.answer});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(fs::exists(exe)) << c.answer;
        if (c.told) {
            EXPECT_NE(run.output.find(c.told), std::string::npos) << run.output;
        }
    }
    // Neither case may have started the program: the first answered No and the second had no
    // program to start.
    EXPECT_FALSE(fs::exists(startLog));
}

// The add-in's folder as the build makes it holds the real build manager under the name the add-in
// starts; installed as an installer does (the folder's programs copied into one folder), a compile
// with the option on starts it.
TEST_F(BuildManagerOffer, TheInstalledBuildManagerIsTheRealOne) {
    // The program the build placed beside the library; the test stops at once if it is absent.
    const fs::path built = fs::path(PILVEX_LIBRARY).parent_path() / "Plindor.exe";
    ASSERT_TRUE(fs::exists(built)) << built;
    fs::copy_file(built, install / "Plindor.exe");
    InstallWithOptions({{"Show Builder Dialog", "True"}});
    fs::create_directories(exe.parent_path());
    const auto run = Ide({group, "--do", "compile DemoApp", "--do", "answer Yes"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("could not be started"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(exe));
    // The build manager writes its event log beside itself when it starts; the run's output is read
    // to its end, so the build manager has finished by now.
    std::string log;
    // Every file in the log folder is read; a missing folder leaves log empty and the check below
    // fails.
    if (fs::exists(install / "Logs"))
        for (const auto& entry : fs::directory_iterator(install / "Logs"))
            log += ReadFile(entry.path());
    EXPECT_NE(log.find("] Application Started"), std::string::npos) << run.output;
}

// ---- Auto-save ----

TEST_F(PilvexInIde, AutoSaveAsksEachIntervalSavesOnYesWaitsOnNoAndStopsOnCancel) {
    const fs::path form = machine.DriveC() / "Projects" / "DemoApp" / "frmMain.frm";
    const std::string before = ReadFile(form);
    // Save Interval "1" under a virtual clock: a tick after 60000 ms, as the waits below show;
    // confirmation is on, so each tick asks first.
    InstallWithOptions({{"AutoSave", "True"}, {"Save Interval", "1"}, {"Confirm Save", "True"}});
    const std::string question = "Pilvex is about to autosave your project, do you wish to continue?";

    // 59999 ms passes without a tick; the 1 ms that completes 60000 fires it, and the question is
    // printed before that wait reports, directly after the "Waited 59999 ms" line.
    auto run = Ide({group, "--virtual-clock", "--do", "add-control frmMain CheckBox", "--do", "wait 59999",
                    "--do", "wait 1", "--do", "answer Yes", "--do", "windows"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, question), 1) << run.output;
    EXPECT_NE(run.output.find("Waited 59999 ms\n[Pilvex] " + question), std::string::npos)
        << "the tick comes once the minute is full\n"
        << run.output;
    // Yes shows the saving window and its finish line, and the check box added before the tick is
    // in the saved form.
    EXPECT_NE(run.output.find("Window frmMessage [Saving Project]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  | AutoSave Finished "), std::string::npos) << run.output;
    EXPECT_NE(ReadFile(form).find("Begin VB.CheckBox Check1"), std::string::npos);

    // The first run saved the form, so it is replaced with the example's copy before the second
    // run.
    fs::remove(form);
    fs::copy_file(fs::path(EXAMPLES_FOLDER) / "vb6" / "DemoApp" / "frmMain.frm", form);
    // No at the first tick leaves the project unsaved and asking continues; Cancel at the second
    // stops it, so the 600000 ms wait, ten intervals, brings no third question.
    run = Ide({group, "--virtual-clock", "--do", "add-control frmMain CheckBox", "--do", "wait 60000", "--do",
               "answer No", "--do", "wait 60000", "--do", "answer Cancel", "--do", "wait 600000"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, question), 2) << "no question after Cancel\n" << run.output;
    // The form must match the bytes read before either run, which also confirms the restore above.
    EXPECT_EQ(ReadFile(form), before) << "nothing saved";
}

// ---- The commands, as a user runs them from the menus ----

constexpr const char* kModule = "\"Project Window Module/Class Folder\"";
// The quoted bar names that click actions take; kInsertPopup and kRemovePopup name a bar and a
// popup on it, so a command inside follows as a further quoted word.
constexpr const char* kForm = "\"Project Window Form Folder\"";
constexpr const char* kProject = "\"Project Window Project\"";
constexpr const char* kInsertPopup = "\"Code Window\" \"Pilvex insert\"";
constexpr const char* kRemovePopup = "\"Code Window\" \"Pilvex remove\"";

struct CommandCase {
    const char* name;
    const char* script;   // actions after the group is open and the add-in connected
    const char* heading;  // the progress window's heading at the end ("" when none is shown)
    const char* file;     // the file that changes, relative to C:\Projects ("" for none)
    const char* contains; // text the changed file holds afterwards
    bool unchanged;       // the run leaves every source as it was
};

class PilvexCommands : public PilvexInIde {
protected:
    // Every test of this fixture starts with the add-in connected at start-up, the template
    // "Plain", a comment template and no splash.
    void SetUp() override {
        PilvexInIde::SetUp();
        ASSERT_EQ(Pilvex().exitCode, 0);
        win::WritePrivateProfileString("Add-Ins32", "Pilvex.Connect", "1", "vbaddin.ini");
        RegistryTools::subSetRegistryValue(kOptionsKey, "Default Template", "Plain");
        // The comment block case expects "' Procedure SplitFields of modUtil", so %ProcName% and
        // %ModuleName% are filled with the procedure's and module's names.
        RegistryTools::subSetRegistryValue(kOptionsKey, "Comment Template",
                                           "' Procedure %ProcName% of %ModuleName%");
        RegistryTools::subSetRegistryValue("HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex", "DisableSplash",
                                           "True");
        // The bin folder is made before the snapshot, empty, so it adds no entry; the compiles
        // write into it.
        fs::create_directories(projects / "bin");
        // The snapshot keys every regular file by its path relative to C:\Projects; tests restore
        // from it and ChangedSources compares against it.
        for (const auto& entry : fs::recursive_directory_iterator(projects))
            if (entry.is_regular_file())
                original[fs::relative(entry.path(), projects).string()] = ReadFile(entry.path());
    }

    // The sources that differ from the copies made at the start.
    std::vector<std::string> ChangedSources() const {
        // Only files present at SetUp are compared, so new files such as compiled output are never
        // reported; a file deleted since reads as "" and counts as changed unless it was empty.
        std::vector<std::string> changed;
        for (const auto& [name, bytes] : original)
            if (ReadFile(projects / name) != bytes)
                changed.push_back(name);
        return changed;
    }

    // Same text as the namespace constant, which this member hides inside the fixture.
    static constexpr const char* kOptionsKey = "HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex\\Options";
    fs::path projects = machine.DriveC() / "Projects";
    std::map<std::string, std::string> original;
};

TEST_F(PilvexCommands, EveryCommandFromItsMenuChangesTheSourceAndTheResultStillCompiles) {
    const std::string insertModule =
        std::string("select modUtil\nclick ") + kModule + " \"Insert Error Handling into Class/Module\"\n";
    const std::string insertForm =
        std::string("select frmMain\nclick ") + kForm + " \"Insert Error Handling into form.\"\n";
    const std::string numberModule =
        std::string("select modUtil\nclick ") + kModule + " \"Insert Line-Numbers into Class/Module\"\n";
    const std::string numberForm =
        std::string("select frmMain\nclick ") + kForm + " \"Insert Line-Numbers into form.\"\n";
    // Each row: name, script, the progress window's final heading ("" when none is checked), the
    // changed file, text it must hold, and a non-empty last column when the sources must end
    // unchanged. Removal rows first insert, press OK on the message window, then remove.
    const std::string cases[][6] = {
        {"module insert", insertModule, "Pilvex Error trapping added to module.", "DemoApp/modUtil.bas",
         "On Error GoTo SplitFields_ErrorHandler", ""},
        {"form insert", insertForm, "Pilvex Error trapping added to form.", "DemoApp/frmMain.frm",
         "_ErrorHandler:", ""},
        {"code window insert, selection",
         std::string("select modUtil\nselection 8 1 10 13\nclick ") + kInsertPopup +
             " \"Default template\" \"Into this module\"\nanswer cmdGo\n",
         "Pilvex Error trapping added to component.", "DemoApp/modUtil.bas",
         "On Error GoTo SplitFields_ErrorHandler", ""},
        {"code window insert, dialog closed",
         std::string("select modUtil\nselection 8 1 10 13\nclick ") + kInsertPopup +
             " \"Default template\" \"Into this module\"\nanswer cmdClose\n",
         "Operation was cancelled by user.", "", "", "unchanged"},
        {"module removal",
         insertModule + "press frmMessage cmdOK\nclick " + kModule +
             " \"Remove Error Handling from Class/Module\"\n",
         "Removed error trapping code from module.", "", "", "unchanged"},
        {"form removal",
         insertForm + "press frmMessage cmdOK\nclick " + kForm + " \"Remove Error Handling from form.\"\n",
         "Removed error trapping code from form.", "", "", "unchanged"},
        {"code window removal",
         insertModule + "press frmMessage cmdOK\nclick " + kRemovePopup +
             " \"Default template\" \"From this module\"\n",
         "Removed Error trapping code from component.", "", "", "unchanged"},
        {"module numbering", numberModule, "Line Numbers added to module.", "DemoApp/modUtil.bas", "10    ",
         ""},
        {"form numbering", numberForm, "Line numbers added to form.", "DemoApp/frmMain.frm", "10    ", ""},
        {"code window numbering",
         std::string("select modUtil\nclick ") + kInsertPopup + " \"Line numbers\"\n",
         "Line Numbers added to component.", "DemoApp/modUtil.bas", "10    ", ""},
        {"module un-numbering",
         numberModule + "press frmMessage cmdOK\nclick " + kModule +
             " \"Remove Line-Numbers form Class/Module\"\n",
         "Line Numbers removed from module.", "", "", "unchanged"},
        {"form un-numbering",
         numberForm + "press frmMessage cmdOK\nclick " + kForm + " \"Remove Line-Numbers form form.\"\n",
         "Line numbers removed from form.", "", "", "unchanged"},
        {"code window un-numbering",
         numberModule + "press frmMessage cmdOK\nclick " + kRemovePopup + " \"Line numbers\"\n",
         "Line Numbers removed from component.", "", "", "unchanged"},
        {"procedure insert",
         std::string("select modUtil\ncursor 9\nclick ") + kInsertPopup +
             " \"Default template\" \"Into this proc/function\"\n",
         "Pilvex Error trapping added succesfully", "DemoApp/modUtil.bas",
         "On Error GoTo SplitFields_ErrorHandler", ""},
        {"procedure removal",
         std::string("select modUtil\ncursor 9\nclick ") + kInsertPopup +
             " \"Default template\" \"Into this proc/function\"\npress frmMessage cmdOK\nclick " +
             kRemovePopup + " \"Default template\" \"From this proc/function\"\n",
         "Pilvex Error trapping removed succesfully", "", "", "unchanged"},
        {"project insert",
         std::string("click ") + kProject + " \"Insert error handling into entire project.\"\n",
         "Pilvex Error trapping added to project.", "DemoLib/COrder.cls", "_ErrorHandler:", ""},
        {"project removal",
         std::string("click ") + kProject +
             " \"Insert error handling into entire project.\"\npress frmMessage cmdOK\nclick " + kProject +
             " \"Remove error handling from entire project.\"\n",
         "Removed error trapping code from project.", "", "", "unchanged"},
        {"comment block",
         std::string("select modUtil\ncursor 9\nclick ") + kInsertPopup + " \"Comment block\"\n", "",
         "DemoApp/modUtil.bas", "\r\n\r\n' Procedure SplitFields of modUtil\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // Every source is rewritten from the snapshot, so each case starts from the original files
        // whatever the previous case saved.
        for (const auto& [name, bytes] : original)
            std::ofstream(projects / name, std::ios::binary) << bytes;
        // Every script ends by listing windows, saving and compiling both projects, so the changed
        // sources are on disk and must still compile.
        const std::string script = c[1] + "windows\nsave\ncompile DemoLib\ncompile DemoApp\n";
        const auto scriptFile = machine.Path() / "script.txt";
        std::ofstream(scriptFile, std::ios::binary) << script;
        const auto run = Ide({group, "--script", scriptFile.string()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Compiled DemoApp"), std::string::npos) << run.output;
        if (!c[2].empty()) {
            // The heading is looked for only after the add-in's message window appears in the
            // listing, as an indented line of it; with no window, npos is passed on and the check
            // fails.
            const auto window = run.output.find("Window frmMessage [Pilvex]\n");
            EXPECT_NE(window == std::string::npos ? window : run.output.find("\n  " + c[2] + "\n", window),
                      std::string::npos)
                << run.output;
        }
        // The insert-mode dialog must appear exactly in the rows whose script answers it with a
        // cmd button.
        const bool dialogExpected = c[1].find("answer cmd") != std::string::npos;
        EXPECT_EQ(run.output.find("[Insert Mode]") != std::string::npos, dialogExpected) << run.output;
        EXPECT_EQ(run.output.find("[Pilvex Error.]"), std::string::npos) << run.output;
        const auto changed = ChangedSources();
        if (!c[5].empty()) {
            // gtest evaluates the streamed message only on failure, so front() is reached only
            // when the list is not empty.
            EXPECT_TRUE(changed.empty()) << changed.front();
            continue;
        }
        // A fatal assertion here ends the whole test, so the remaining rows are not run.
        ASSERT_FALSE(changed.empty());
        EXPECT_NE(ReadFile(projects / c[3]).find(c[4]), std::string::npos) << ReadFile(projects / c[3]);
    }
}

// A procedure that jumps to one of its line numbers or tests Erl uses them as labels: every command
// that numbers or un-numbers leaves its lines as they are and says so, and the project still compiles.
TEST_F(PilvexCommands, AProcedureThatJumpsToALineNumberKeepsItsNumbersThroughEveryCommand) {
    const std::string module = "DemoApp/modUtil.bas";
    struct Procedure {
        std::string name;
        std::string numbered; // its numbered lines
        std::string reason;   // the end of its status line
    };
    const Procedure procedures[] = {
        {"Retries", "10      Retries = Retries + 1\r\n20      If Retries < 3 Then GoTo 10\r\n",
         "it jumps to line 10."},
        {"Recovers",
         "        On Error GoTo Fail\r\n10      Recovers = Recovers + 1\r\n        Exit Function\r\nFail:\r\n"
         "        If Recovers < 3 Then Resume 10\r\n",
         "it jumps to line 10."},
        {"Located",
         "        On Error GoTo Fail\r\n10      Located = 1\r\n20      Located = 2\r\n        Exit "
         "Function\r\nFail:\r\n"
         "        If Erl = 20 Then Resume Next\r\n",
         "it tests Erl."},
    };
    // Appended to the snapshot, so each case's restore writes modUtil with these functions.
    std::string source = original[module];
    std::vector<long> bodyLines; // the first body line of each, for the procedure commands
    for (const auto& procedure : procedures) {
        // Its visible lines (the Attribute line is hidden), a blank line, the declaration, the body.
        bodyLines.push_back(static_cast<long>(Count(source, "\r\n")) - 1 + 3);
        source += "\r\nPublic Function " + procedure.name + "() As Long\r\n" + procedure.numbered +
                  "End Function\r\n";
    }
    original[module] = source;
    RegistryTools::subSetRegistryValue(kOptionsKey, "Numbering", "False"); // the insertion numbers too
    // Fragments of the expected status line, which reads "  | <procedure> in modUtil
    // <status><reason>".
    const std::string kept = "left unnumbered: ";
    const std::string keptNumbers = "keeps its line numbers: ";
    const std::string selectModule = "select modUtil\n";
    struct Case {
        std::string name;
        std::string script;
        std::string status; // the status line the progress window shows, less the name and reason
        long procedure;     // the procedure at the cursor, -1 for all
    };
    std::vector<Case> cases = {
        {"module numbering",
         selectModule + "click " + kModule + " \"Insert Line-Numbers into Class/Module\"\n", kept, -1},
        {"module un-numbering",
         selectModule + "click " + kModule + " \"Remove Line-Numbers form Class/Module\"\n", keptNumbers, -1},
        {"code window numbering", selectModule + "click " + kInsertPopup + " \"Line numbers\"\n", kept, -1},
        {"code window un-numbering", selectModule + "click " + kRemovePopup + " \"Line numbers\"\n",
         keptNumbers, -1},
        {"module insert, numbering after it",
         selectModule + "click " + kModule + " \"Insert Error Handling into Class/Module\"\n", kept, -1},
        {"module removal, un-numbering before it",
         selectModule + "click " + kModule + " \"Remove Error Handling from Class/Module\"\n", keptNumbers,
         -1},
        {"project insert",
         std::string("click ") + kProject + " \"Insert error handling into entire project.\"\n", kept, -1},
        {"project removal",
         std::string("click ") + kProject + " \"Remove error handling from entire project.\"\n", keptNumbers,
         -1},
    };
    // Two cases per function, an insertion and a removal, with the cursor on that function's first
    // body line.
    for (long p = 0; p < static_cast<long>(std::size(procedures)); ++p) {
        const std::string at = "select modUtil\ncursor " + std::to_string(bodyLines[p]) + "\n";
        cases.push_back({"procedure insert",
                         at + "click " + kInsertPopup + " \"Default template\" \"Into this proc/function\"\n",
                         kept, p});
        cases.push_back({"procedure removal",
                         at + "click " + kRemovePopup + " \"Default template\" \"From this proc/function\"\n",
                         keptNumbers, p});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (c.procedure < 0 ? "" : " in " + procedures[c.procedure].name));
        for (const auto& [name, bytes] : original)
            std::ofstream(projects / name, std::ios::binary) << bytes;
        const std::string script = c.script + "windows\nsave\ncompile DemoLib\ncompile DemoApp\n";
        const auto scriptFile = machine.Path() / "script.txt";
        std::ofstream(scriptFile, std::ios::binary) << script;
        const auto run = Ide({group, "--script", scriptFile.string()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Compiled DemoApp"), std::string::npos) << run.output;
        const std::string after = ReadFile(projects / module);
        for (long p = 0; p < static_cast<long>(std::size(procedures)); ++p) {
            const auto& procedure = procedures[p];
            // A case run on one procedure must report only that one; the module and project cases
            // report all three, each exactly once.
            if (c.procedure < 0 || c.procedure == p) {
                EXPECT_EQ(Count(run.output, "  | " + procedure.name + " in modUtil " + c.status +
                                                procedure.reason + "\n"),
                          1)
                    << run.output;
            }
            // In every case each function's numbered lines must survive byte for byte, preceded by
            // a line break.
            EXPECT_NE(after.find("\r\n" + procedure.numbered), std::string::npos) << after;
        }
    }
}

TEST_F(PilvexCommands, WithoutADefaultTemplateTheInsertCommandsChangeNothing) {
    // An empty value leaves the add-in with no default template.
    RegistryTools::subSetRegistryValue(kOptionsKey, "Default Template", "");
    const auto run =
        Ide({group, "--do", "select modUtil", "--do",
             std::string("click ") + kModule + " \"Insert Error Handling into Class/Module\"", "--do",
             std::string("click ") + kProject + " \"Insert error handling into entire project.\"", "--do",
             "windows", "--do", "save"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Both commands must print the prompt, one each.
    EXPECT_EQ(Count(run.output, "[Pilvex] Please select a template to use before continuing"), 2)
        << run.output;
    EXPECT_NE(run.output.find("Window frmOptions [Pilvex Options]"), std::string::npos)
        << "the project command opens the options dialog\n"
        << run.output;
    // Even after the save, no source may differ from the snapshot.
    EXPECT_TRUE(ChangedSources().empty());
}

// ---- The add-in's tool windows ----

TEST_F(PilvexInIde, ComponentInformationShowsTheSourceControlStateOfEachComponent) {
    InstallWithOptions({});
    std::vector<std::string> args = {group, "--do", "select modUtil"};
    // Three passes, each setting modUtil's state to the next value and then opening the
    // information window, so three windows are expected.
    for (const char* state : {"0", "2", "6"})
        args.insert(args.end(), {"--do", std::string("scc-status modUtil ") + state, "--do",
                                 "click \"Project Window Module/Class Folder\" \"Component Information\""});
    args.insert(args.end(), {"--do", "windows"});
    const auto run = Ide(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "Window frmInfo [Component Information]"), 3) << run.output;
    // Each state text, and the listing of modUtil's SplitFields method, must appear somewhere in
    // the run's output.
    for (const char* text :
         {"- File is not under source code control.", "- File is checked out to current user.",
          "- File under source code control (Status unknown).", "  | (Method)\t - SplitFields(Public)"})
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
}

// The state comes from the database the project is bound to, and follows the add-in's own check-out.
TEST_F(PilvexInIde, ComponentInformationShowsTheStateInTheBoundDatabase) {
    namespace ss = sourcesafe;
    const fs::path vss = machine.DriveC() / "VSS";
    const fs::path app = machine.DriveC() / "Projects" / "DemoApp";
    fs::create_directories(vss);
    // A new database with an administrator; the store is opened, filled and destroyed inside the
    // block below, before the environment runs.
    ss::Store::Create(vss / "srcsafe.db", {.adminPassword = "admin", .kdfIterations = 1000});
    ss::SrcSafeIni::Write(vss / "srcsafe.ini", "srcsafe.db", true);
    {
        ss::Store store(vss / "srcsafe.db");
        // The machine's own user and a second user, Ben, who will hold a check-out.
        store.AddUser(ss::MachineUserName(), "me-pw");
        store.AddUser("Ben", "ben-pw");
        const auto admin = *store.FindUser("Admin");
        const auto demo = store.AddProject(store.Root().id, "Demo", admin, "");
        const auto project = store.AddProject(demo.id, "DemoApp", admin, "");
        // Only DemoApp's two sources are added; COrder in DemoLib never is, which gives the "not
        // under source code control" state.
        for (const char* file : {"modUtil.bas", "frmMain.frm"}) {
            const auto item = store.AddFile(project.id, file, ReadFile(app / file), admin, "first");
            fs::permissions(app / file,
                            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove); // as a get leaves a checked-in copy
            // frmMain is checked out to Ben, so the add-in must report it as checked out to
            // another user.
            if (std::string(file) == "frmMain.frm")
                store.SetCheckout(item.id, *store.FindUser("Ben"), "Z:\\ben\\frmMain.frm", "");
        }
        // The working folder ties the project in the database to the local DemoApp folder.
        store.SetWorkingFolder(store.FindUser(ss::MachineUserName())->id, project.id,
                               "C:\\Projects\\DemoApp");
    }
    // The binding file names the database folder and the project's path in the database.
    WriteFile(app / "mssccprj.scc",
              "SCC = This is a Source Code Control file\r\n\r\n[DemoApp.vbp]\r\n"
              "SCC_Aux_Path = \"C:\\VSS\"\r\nSCC_Project_Name = \"$/Demo/DemoApp\", BAAAAAAA\r\n");
    // The add-in checks out from the default database.
    RegistryTools::subSetRegistryValue("HKEY_CURRENT_USER\\Software\\Tamsik\\SourceSafe", "SrcSafeIni",
                                       "C:\\VSS\\srcsafe.ini");
    InstallWithOptions({{"Source Control", "True"}, {"Default Template", "Plain"}});
    RegistryTools::subSetRegistryValue("HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex", "DisableSplash",
                                       "True");

    std::vector<std::string> args = {group};
    // Each call appends four actions: select the component, open its information from the given
    // menu, list windows so its text is printed, and close it with Command1.
    const auto info = [&](const char* component, const char* menu) {
        args.insert(args.end(), {"--do", std::string("select ") + component, "--do",
                                 std::string("click \"") + menu + "\" \"Component Information\"", "--do",
                                 "windows", "--do", "press frmInfo Command1"});
    };
    info("modUtil", "Project Window Module/Class Folder");
    info("frmMain", "Project Window Form Folder");
    info("COrder", "Project Window Module/Class Folder");
    // Inserting error handling with Source Control on leaves modUtil checked out to the current
    // user, which the fourth look reports.
    args.insert(args.end(),
                {"--do", "select modUtil", "--do",
                 "click \"Project Window Module/Class Folder\" \"Insert Error Handling into Class/Module\"",
                 "--do", "press frmMessage cmdOK"});
    info("modUtil", "Project Window Module/Class Folder");
    const auto run = Ide(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> states;
    // Only the state lines are kept, from "- File " on, in output order, which is the order of the
    // info calls.
    for (const auto& line : Lines(run.output))
        if (line.find("- File ") != std::string::npos)
            states.push_back(line.substr(line.find("- File ")));
    EXPECT_EQ(states, (std::vector<std::string>{"- File is under source code control.",
                                                "- File is checked out to another user.",
                                                "- File is not under source code control.",
                                                "- File is checked out to current user."}))
        << run.output;
}

TEST_F(PilvexInIde, TheFunctionFinderLoadsListsAndOffersToRemoveWhatItAdded) {
    // Only registers and lists the add-in.
    InstallWithOptions({});
    const fs::path lib = machine.DriveC() / "Lib";
    fs::create_directories(lib);
    // modLib is new to the project, C:\Lib\modUtil.bas shares a module name with the project, and
    // Notes.txt holds no source.
    WriteFile(lib / "modLib.bas",
              "Attribute VB_Name = \"modLib\"\r\nPublic Sub Hello()\r\n    Beep\r\nEnd Sub\r\n");
    WriteFile(lib / "modUtil.bas", "Attribute VB_Name = \"modUtil\"\r\n");
    WriteFile(lib / "Notes.txt", "notes");
    const auto run = Ide({group, "--do", "click \"Code Window\" \"Function Finder\"",
                          // cancelled, then a file of the project (in another case), a name taken, no source
                          "--do", "press frmFNFinder cmdBrowse", "--do", "press frmFNFinder cmdBrowse",
                          "--do", "answer C:\\PROJECTS\\DemoApp\\modutil.bas", "--do",
                          "press frmFNFinder cmdBrowse", "--do", "answer C:\\Lib\\modUtil.bas", "--do",
                          "press frmFNFinder cmdBrowse", "--do", "answer C:\\Lib\\Notes.txt",
                          // a new file: listed, its procedure gathered, offered for removal on Close
                          "--do", "press frmFNFinder cmdBrowse", "--do", "answer C:\\Lib\\modLib.bas", "--do",
                          "use frmFNFinder click lvwProcs item \"Hello1\"", "--do", "windows", "--do",
                          "press frmFNFinder cmdClose", "--do", "answer Yes", "--do", "list"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The conflict message must appear for the name that is taken.
    EXPECT_NE(run.output.find("Name conflicts with existing module, project, or object library"),
              std::string::npos)
        << run.output;
    // Only the component the finder added is offered for removal, once, on Close.
    EXPECT_EQ(Count(run.output, "Do you wish to remove the added component from the project?"), 1)
        << run.output;
    EXPECT_NE(run.output.find("  modLib\n"), std::string::npos) << "the label shows the loaded component\n"
                                                                << run.output;
    // After Yes, the final listing must no longer show modLib from C:\Lib.
    EXPECT_EQ(run.output.find("modLib: C:\\Lib"), std::string::npos) << "removed again\n" << run.output;
}

TEST_F(PilvexInIde, TheWizardInsertsTheChosenTemplateIntoTheChosenComponents) {
    InstallWithOptions({});
    const fs::path util = machine.DriveC() / "Projects" / "DemoApp" / "modUtil.bas";
    const fs::path main = machine.DriveC() / "Projects" / "DemoApp" / "modMain.bas";
    const std::string mainBefore = ReadFile(main);
    // Navigation buttons are pressed by index; the chosen template is Plain and the only component
    // chosen is modUtil.
    const auto run =
        Ide({group, "--do", "click Pilvex \"Pilvex Wizard\"", "--do", "press frmWizard cmdNav(3)", "--do",
             "use frmWizard click tvwTemplates node \"Plain\"", "--do", "press frmWizard cmdNav(3)", "--do",
             "use frmWizard click lvwComponents item \"modUtil\"", "--do", "press frmWizard cmdNav(3)",
             "--do", "windows", "--do", "press frmWizard cmdNav(4)", "--do", "save"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Using Template : Plain"), std::string::npos) << run.output;
    // modUtil gets the handler, while modMain, not chosen, keeps its bytes.
    EXPECT_NE(ReadFile(util).find("On Error GoTo SplitFields_ErrorHandler"), std::string::npos);
    EXPECT_EQ(ReadFile(main), mainBefore);
    // The wizard stores Show Wizard Intro as "1".
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(kOptionsKey, "Show Wizard Intro"), "1");
}

TEST_F(PilvexInIde, TheOptionsDialogIsDrivenLikeAPersonAndApplyStoresTheOptions) {
    ASSERT_EQ(Pilvex().exitCode, 0);
    // Connected by load-addin rather than at start-up.
    const auto run =
        Ide({group, "--do", "load-addin Pilvex.Connect", "--do", "click Pilvex \"Pilvex Options\"", "--do",
             "use frmOptions click tabOptions tab 2", "--do", "use frmOptions select cboDelimiter \"<tab>\"",
             "--do", "use frmOptions click chkBodyText", "--do", "windows", "--do",
             "press frmOptions cmdApply", "--do", "press frmOptions cmdCancel", "--do", "answer Yes"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Window frmOptions [Pilvex Options]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Used frmOptions: click chkBodyText"), std::string::npos) << run.output;
    // No default template is set in this test, and the dialog says so.
    EXPECT_NE(run.output.find("You have not yet selected a default template"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("[Pilvex Error.]"), std::string::npos) << run.output;
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(kOptionsKey, "BodyCode"), "True");
    // The delimiter listed as "<tab>" is stored as an actual tab character; the check box is
    // stored as BodyCode "True".
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(kOptionsKey, "Line Delimiter"), "\t");
}

TEST_F(PilvexInIde, TheCopierReplacesAControlAndATemplateChangesOnlyItsOwnProperties) {
    const fs::path form = machine.DriveC() / "Projects" / "DemoApp" / "frmMain.frm";
    const std::string before = ReadFile(form);
    fs::create_directories(install / "Templates" / "Controls");
    // The result expects only the first three lines' values; the lower-case "caption" line does
    // not change the caption, as the expected text shows.
    WriteFile(install / "Templates" / "Controls" / "Wide.ctt",
              "Caption=\"&Go\"\r\nHeight=495\r\nToolTipText=Wide one\r\ncaption=not this\r\n");
    InstallWithOptions({});
    const std::string copier = std::string(kOptionsKey) + "\\Property Copier";
    // Copier settings are stored under a subkey of the options key.
    for (const auto& [name, value] : {std::pair{"Enabled", "True"}, std::pair{"Discard", "0"},
                                      std::pair{"Position", "True"}, std::pair{"Dimensions", "True"}})
        RegistryTools::subSetRegistryValue(copier, name, value);
    // Copy txtCustomer's properties to the new box, then apply the Wide template to both cmdAction
    // buttons, then save.
    const auto run = Ide(
        {group, "--do", "add-control frmMain TextBox txtNew", "--do",
         "select-controls frmMain txtCustomer txtNew", "--do", "click Controls \"Copy Properties\"", "--do",
         "answer Yes", "--do", "select-controls frmMain cmdAction(0) cmdAction(1)", "--do",
         "click Controls \"Apply Control Templates\"", "--do", "answer \"select cboTemplates \"\"Wide\"\"\"",
         "--do", "answer cmdApply", "--do", "save DemoApp"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Proceed to copy properties FROM txtCustomer?"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("[Pilvex Error.]"), std::string::npos) << run.output;

    // The new text box took the old one's place in every property and its name; the old one is gone.
    // The two buttons differ only by the template's values.
    std::string expected = before;
    // The expected form is built from the original: the txtCustomer block moves to where the new
    // text box was added.
    const std::string blockStart = "   Begin VB.TextBox txtCustomer \r\n";
    const auto start = expected.find(blockStart);
    ASSERT_NE(start, std::string::npos);
    // 8 is the length of "   End\r\n" (three spaces, "End", CR, LF), so end is just past the
    // block's closing line.
    const auto end = expected.find("   End\r\n", start) + 8;
    const std::string block = expected.substr(start, end - start);
    expected.erase(start, end - start);
    // The first "End\r\nAttribute VB_Name" is the form's closing End; inserting before it puts the
    // block after the form's last control.
    expected.insert(expected.find("End\r\nAttribute VB_Name"), block); // where the new text box was added
    for (const char* caption : {"&Add", "&Remove"}) {
        const auto button = expected.find(std::string("      Caption         =   \"") + caption + "\"");
        ASSERT_NE(button, std::string::npos);
        // The length runs up to but not including the line's CRLF, so only that line's text is
        // replaced.
        expected.replace(button, expected.find("\r\n", button) - button, "      Caption         =   \"&Go\"");
        // The Height line is searched from the button's Caption onward, so each button's own
        // Height changes.
        const auto height = expected.find("      Height          =   375", button);
        expected.replace(height, expected.find("\r\n", height) - height, "      Height          =   495");
        // The ToolTipText line goes just before the Top line, where the form file's property order
        // puts it.
        expected.insert(expected.find("      Top     ", button),
                        "      ToolTipText     =   \"Wide one\"\r\n");
    }
    // The saved form must equal the expected bytes exactly.
    EXPECT_EQ(ReadFile(form), expected);
}

} // namespace
