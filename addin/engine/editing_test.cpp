// The engine's source editing: line classes, insertion, removal and numbering on the stand-in's code
// modules, with the structure check as the judge of what the edits leave behind.
#include "addin/engine/CPilvex.h"
#include "addin/engine/CPilvex_editing.h"
#include "addin/engine/TestEngine.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/clsScripter.h"
#include "addin/engine/clsTemplate.h"
#include "addin/engine/colTemplates.h"
#include "addin/engine/frmMessage.h"

#include "platform/com/CreateObject.h"
#include "platform/script/ScriptControlClass.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TestUser.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/StructureCheck.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/Paths.h"
#include "platform/win/Timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Reads the file in binary and drops one trailing CR per line, so CR LF and LF files give the same
// lines; a file that cannot be opened yields an empty list.
Lines ReadFixture(const std::string& name) {
    const std::filesystem::path folder = TAMSIK_EDITING_TESTDATA;
    std::ifstream in(folder / name, std::ios::binary);
    Lines lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

Lines Visible(const vbide::CodeModule& module) {
    Lines lines;
    for (long i = 1; i <= module.CountOfLines(); ++i)
        lines.emplace_back(module.Line(i));
    return lines;
}

// Appends each structure fault's description and a newline, so an empty string means the check
// passed and a failing expectation prints every fault at once.
std::string Faults(const vbide::CodeModule& module) {
    std::string text;
    for (const auto& fault : vbide::CheckStructure(module, "module"))
        text += vbide::DescribeFault(fault) + "\n";
    return text;
}

// The header and footer each test starts from; %ProcName% expands to the procedure's name, so
// procedure A gets the label "A_ErrorHandler:" and the print "A failed", as the expected lines
// throughout show.
const char* const kHeader = "On Error GoTo %ProcName%_ErrorHandler";
const char* const kFooter = "%ProcName%_ErrorHandler:\r\n    Debug.Print \"%ProcName% failed\"";

class EditingTest : public engine_test::EngineTest {
protected:
    // Sets the template name Std, which the expected tag lines carry, the tags and a blank
    // delimiter on the shared engine, then creates a new environment and a Standard EXE project
    // for this test.
    EditingTest() {
        EnsureEngine();
        EnsureMessages();
        engine().SetDefaultTemplate("Std");
        engine().SetHeaderText(kHeader);
        engine().SetFooterText(kFooter);
        engine().SetBodyCode(true);
        engine().SetLineDelimiter(" ");
        vbe = vbide::VBE::Create();
        project = vbe->VBProjects()->Add(vbide::vbext_pt_StandardExe);
    }

    CPilvex& engine() { return *goEngine; }

    // Each call adds another standard module to the same project, so the environment names the
    // loads of one test Module1, Module2 and so on, as the messages in the duplicate-name test
    // show.
    vbide::CodeModule& Load(const Lines& lines) {
        component = project->VBComponents()->Add(vbide::vbext_ct_StdModule);
        component->CodeModule()->Load(lines);
        return *component->CodeModule();
    }
    vbide::CodeModule& LoadFixture(const std::string& name) { return Load(ReadFixture(name)); }

    // Passes the component's own name and the project, from which placeholders such as
    // %ModuleName% and %ProjectName% are filled; selection true limits the insertion to the code
    // pane's selection.
    void Insert(vbide::CodeModule& module, bool selection = false) {
        engine().InsertModuleErrorCode(&module, component->Name(), project.get(), selection, false);
    }

    // Reads the messages window's status list from top to bottom; the list is cleared only where a
    // test calls lbStatus.Clear(), so tests look at back() or search the whole list.
    Lines Status() {
        Lines lines;
        auto& list = clsMessages::Window().lbStatus;
        for (int i = 0; i < list.ListCount(); ++i)
            lines.push_back(list.List(i));
        return lines;
    }

    // Selects the procedure holding a line, as the procedure commands do.
    void SelectProcedureAt(long line) {
        // GetProcBounds works on goVBE's active code pane, so this test's environment must be made
        // current and its component selected first; with its last argument true it also moves the
        // pane's selection onto the procedure's bounds, which later steps read back.
        goVBE = vbe;
        vbe->SetSelectedVBComponent(component);
        vbe->SetActiveCodePane(component);
        long start = 0, end = 0;
        engine().GetProcBounds(line, start, end, true);
    }

    std::shared_ptr<vbide::VBE> vbe;
    std::shared_ptr<vbide::VBProject> project;
    std::shared_ptr<vbide::VBComponent> component;
};

// Answers the first line whose whole text equals the given one, or 0 when none does, which callers
// use both as "absent" and as a position.
long LineOf(const vbide::CodeModule& module, const std::string& text) {
    for (long i = 1; i <= module.CountOfLines(); ++i)
        if (module.Line(i) == text)
            return i;
    return 0;
}

// ---- Line classes ----

TEST(LineClasses, KeywordTest) {
    struct Case {
        const char* line;
        const char* keyword;
        bool match;
    };
    // MatchFirstToken ignores leading blanks, tabs and case, and matches only when the keyword is
    // the first token and the character after it ends that token; a comment mark needs a following
    // blank or the line's end, and an empty line or keyword never matches.
    const Case cases[] = {
        {"Sub Main()", "Sub", true},
        {"    Sub Main()", "Sub", true},
        {"\tsub main()", "Sub", true},
        {"Subtotal = 0", "Sub", false},
        {"Private Sub Main()", "Sub", false},
        {"' note", "'", true},
        {"'note", "'", false},
        {"End Sub", "End Sub", true},
        {"End  Sub", "End Sub", false},
        {"Dim", "Dim", true},
        {"Dimension = 1", "Dim", false},
        {"x = 1 ' Sub", "Sub", false},
        {"        Subscribe Topic", "Sub", false}, // the character after the keyword decides everywhere
        {"Private Sub", "Private Sub", true},
        {"", "Sub", false},
        {"Sub", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPilvex::MatchFirstToken(c.line, c.keyword), c.match) << c.line << " / " << c.keyword;
}

TEST(LineClasses, DeclarationStartAndEndLines) {
    struct Case {
        const char* line;
        bool declaration, start, end;
    };
    // A blank line counts as part of a declaration section; Static procedures are declarations but
    // not starts for IsStartProc, and End Select is not a procedure end.
    const Case cases[] = {
        {"", true, false, false},
        {"   ", true, false, false},
        {"' comment", false, false, false},
        {"Dim x As Long", true, false, false},
        {"Public Sub Main()", true, true, false},
        {"Friend Property Get X()", true, true, false},
        {"Static Sub Counter()", true, false, false},
        {"Public Static Sub Counter()", true, false, false},
        {"End Sub", true, false, true},
        {"End Property", true, false, true},
        {"End Select", false, false, false},
        {"ErrHandler:", false, false, false},
        {"x = 1", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPilvex::IsDeclarationLine(c.line), c.declaration) << c.line;
        EXPECT_EQ(CPilvex::IsStartProc(c.line), c.start) << c.line;
        EXPECT_EQ(CPilvex::IsEndProc(c.line), c.end) << c.line;
    }
}

TEST(LineClasses, KindWords) {
    // With true the kind word comes back in upper case; the line's text is searched, so a Function
    // declaration whose trailing comment mentions a sub answers "Sub".
    EXPECT_EQ(CPilvex::GetProcString("Sub Main()", true), "SUB");
    EXPECT_EQ(CPilvex::GetProcString("Public Property Get Name() As String", false), "Property");
    EXPECT_EQ(CPilvex::GetProcString("Public Function F() ' calls a sub here", false), "Sub");
    EXPECT_EQ(CPilvex::GetProcString("x = 1", false), "");
    // ProcTypeString maps kind 1 to Property, 2 to Function and 3 to Sub; kind 0 reads the line
    // instead and answers Function when it finds no kind word.
    EXPECT_EQ(CPilvex::ProcTypeString(0, "Public Sub Main()"), "Sub");
    EXPECT_EQ(CPilvex::ProcTypeString(0, "x = 1"), "Function");
    EXPECT_EQ(CPilvex::ProcTypeString(1, "x"), "Property");
    EXPECT_EQ(CPilvex::ProcTypeString(2, "x"), "Function");
    EXPECT_EQ(CPilvex::ProcTypeString(3, "x"), "Sub");

    vbide::CodeModule module("m", {"Static Function A()", "End Function", "Friend Property Let B(v)",
                                   "End Property", "Private Sub C()", "End Sub", "Public Static Sub D()",
                                   "End Sub"});
    // ProcType reads the declaration at the given line: Static Function gives 2, Friend Property
    // Let 1, Private Sub 3, and Public Static Sub gives 0.
    EXPECT_EQ(CPilvex::ProcType(module, 1), 2);
    EXPECT_EQ(CPilvex::ProcType(module, 3), 1);
    EXPECT_EQ(CPilvex::ProcType(module, 5), 3);
    EXPECT_EQ(CPilvex::ProcType(module, 7), 0);
}

class ScanningTest : public EditingTest {};

TEST_F(ScanningTest, KindOfTheAccessorHoldingTheLine) {
    auto& module = LoadFixture("modOrders.bas");
    const long get = LineOf(module, "Public Property Get Total() As Long");
    const long let = LineOf(module, "Public Property Let Total(ByVal Value As Long)");
    // GetProcKind answers 3 for the Property Get and 1 for the Let of whichever accessor holds the
    // line, body lines included, 0 for a Function, and 99 for a name the module does not have.
    EXPECT_EQ(engine().GetProcKind(module, "Total", get), 3);
    EXPECT_EQ(engine().GetProcKind(module, "Total", let), 1);
    EXPECT_EQ(engine().GetProcKind(module, "Total", let + 2), 1); // inside the Let body
    EXPECT_EQ(engine().GetProcKind(module, "Total", get + 1), 3);
    EXPECT_EQ(engine().GetProcKind(module, "Describe", LineOf(module, "            Describe = \"one\"")), 0);
    EXPECT_EQ(engine().GetProcKind(module, "NoSuch", 1), 99);

    std::string kind;
    EXPECT_EQ(engine().GetNextProc(module, let + 1, kind), "Total");
    EXPECT_EQ(kind, "PROPERTY");
    EXPECT_EQ(engine().GetNextProc(module, 1, kind), "");
}

TEST_F(ScanningTest, HeaderPlaceAfterContinuationsAndComments) {
    auto& module =
        Load({"Sub A(ByVal x, _", "      ByVal y, _", "      ByVal z)", "' a", "'b", "x = 1", "End Sub"});
    EXPECT_EQ(engine().SkipJunkLines(module, 2), 4);
    engine().SetHeaderAfterComments(true);
    EXPECT_EQ(engine().SkipJunkLines(module, 2), 5); // only "' a" is a comment line here
}

TEST_F(ScanningTest, SmallProcedures) {
    struct Case {
        long last, declaration, minLines;
        bool ignoreSmall, small;
    };
    // Each case asks whether a procedure is small, from its last line, its declaration line and
    // MinLines: one line past the declaration (11 after 10) is small even with IgnoreSmall off,
    // while five lines (15 after 10) is small against a minimum of 5 but not of 4.
    const Case cases[] = {
        {11, 10, 0, false, true}, {11, 10, 100, true, true}, {15, 10, 5, true, true},
        {15, 10, 4, true, false}, {15, 10, 5, false, false},
    };
    for (const auto& c : cases) {
        engine().SetIgnoreSmall(c.ignoreSmall);
        engine().SetMinLines(c.minLines);
        engine().SetIgnoreSmall(c.ignoreSmall);
        EXPECT_EQ(engine().SmallProcedure(c.last, c.declaration), c.small) << c.last << " " << c.minLines;
    }
}

TEST_F(ScanningTest, BlankLinesAtTheEndAreTruncated) {
    auto& module = Load({"Sub A()", "End Sub", "", "   ", "\t"});
    // Trailing lines that are empty or hold only blanks and tabs go; a module made only of such
    // lines ends with zero lines.
    CPilvex::TruncateBlankLinesIn(module);
    EXPECT_EQ(Visible(module), (Lines{"Sub A()", "End Sub"}));
    auto& blank = Load({"", " "});
    CPilvex::TruncateBlankLinesIn(blank);
    EXPECT_EQ(blank.CountOfLines(), 0);
}

TEST_F(ScanningTest, BoundsOfTheAccessorAtTheCursor) {
    auto& module = LoadFixture("clsShapes.cls");
    goVBE = vbe;
    vbe->SetSelectedVBComponent(component);
    vbe->SetActiveCodePane(component);
    const long get = LineOf(module, "Public Property Get Name() As String");
    const long let = LineOf(module, "Public Property Let Name(ByVal Value As String)");
    long start = 0, end = 0;
    // With false the Get's bounds come back: start equals its ProcStartLine for kind 3, and end is
    // the Let's declaration line; with true the Let's bounds run from its declaration for
    // ProcCountLines lines, and the pane's selection starts on that declaration.
    engine().GetProcBounds(get + 1, start, end, false);
    EXPECT_EQ(start, module.ProcStartLine("Name", 3));
    EXPECT_EQ(end, let);
    engine().GetProcBounds(let + 1, start, end, true);
    EXPECT_EQ(start, let);
    EXPECT_EQ(end, let + module.ProcCountLines("Name", 1));
    long sl = 0, sc = 0, el = 0, ec = 0;
    module.CodePane().GetSelection(sl, sc, el, ec);
    EXPECT_EQ(sl, let);
    start = end = -1;
    engine().GetProcBounds(1, start, end, false); // declarations: nothing
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
}

// ---- Round trips ----

struct OptionSet {
    // apply sets the options of the set on top of what the fixture configured; selection makes the
    // round trip insert procedure by procedure instead of over the whole module.
    const char* name;
    std::function<void(CPilvex&)> apply;
    bool selection = false;
};

// Each set is combined with every fixture, template and tag choice; the two sets with
// ReplaceBodyHandlers also set IgnoreExisting, for which the round trip skips its check that a
// second insertion changes nothing.
const OptionSet kOptionSets[] = {
    {"defaults", [](CPilvex&) {}},
    {"template without placeholders",
     [](CPilvex& e) {
         e.SetHeaderText("On Error GoTo ErrorHandler");
         e.SetFooterText("ErrorHandler:\r\n    Resume Next");
     }},
    {"auto exit", [](CPilvex& e) { e.SetAutoExit(true); }},
    {"auto exit with a two-line header",
     [](CPilvex& e) {
         e.SetAutoExit(true);
         e.SetHeaderText("On Error GoTo ErrorHandler\r\n' checked");
         e.SetFooterText("ErrorHandler:\r\n    Resume Next");
     }},
    {"header after comments", [](CPilvex& e) { e.SetHeaderAfterComments(true); }},
    {"multi-line header and placeholders",
     [](CPilvex& e) {
         e.SetHeaderText("On Error GoTo %ProcName%_ErrorHandler\r\n' %ProcType% %Scope% in %ModuleName% of "
                         "%ProjectName%");
     }},
    {"full logging",
     [](CPilvex& e) {
         e.SetFullLogging(true);
         e.SetLoggingCode("Debug.Print \"%ProcName%: %PrevLine%\"");
     }},
    {"full logging with comment and blank lines",
     [](CPilvex& e) {
         e.SetFullLogging(true);
         e.SetNumberCommentLines(true);
         e.SetNumberBlankLines(true);
         e.SetNumberDims(true);
         e.SetLoggingCode("Debug.Print \"%PrevLine%\"\r\nDoEvents");
     }},
    {"replace body handlers",
     [](CPilvex& e) {
         e.SetReplaceBodyHandlers(true);
         e.SetIgnoreExisting(true);
     }},
    {"selection of each procedure", [](CPilvex&) {}, true},
    {"selection with logging and handlers",
     [](CPilvex& e) {
         e.SetFullLogging(true);
         e.SetLoggingCode("Debug.Print \"%PrevLine%\"");
         e.SetReplaceBodyHandlers(true);
         e.SetIgnoreExisting(true);
     },
     true},
};

// The shipped templates (examples/templates), by file name; "" stands for the option set's own.
std::vector<std::string> TemplateNames() {
    // "" comes first and the names are sorted, so the parameter list does not depend on the order
    // in which the directory lists its files.
    std::vector<std::string> names = {""};
    for (const auto& entry : std::filesystem::directory_iterator(TAMSIK_EDITING_TEMPLATES))
        if (entry.path().extension() == ".hdr")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RoundTrip : public EditingTest,
                  public testing::WithParamInterface<std::tuple<const char*, int, std::string, bool>> {
protected:
    void UseShippedTemplate(const std::string& name) {
        // populate reads goEngine's TemplatePath, so the engine is pointed at the shipped folder
        // first, in Windows form; the loop then copies the header and footer of the template whose
        // FileName equals the name.
        engine().SetTemplatePath(win::ToWindows(std::filesystem::path(TAMSIK_EDITING_TEMPLATES)));
        colTemplates templates;
        templates.populate();
        for (const auto& shipped : templates) {
            if (shipped->FileName() != name)
                continue;
            engine().SetHeaderText(shipped->Header());
            engine().SetFooterText(shipped->Footer());
            return;
        }
        // Reached only when populate read no file pair of that name.
        FAIL() << "no template " << name;
    }
};

// Insert, insert again (nothing changes), number and un-number, remove: the module is back as it
// was, hidden lines included; then numbering alone round-trips too.
TEST_P(RoundTrip, InsertRemoveNumberUnNumber) {
    // The fixture file, an index into kOptionSets, a shipped template name or "" for the set's
    // own, and whether tags are written (SetBodyCode).
    const auto& [fixture, setIndex, shipped, tags] = GetParam();
    const OptionSet& options = kOptionSets[setIndex];
    SCOPED_TRACE(std::string(fixture) + " with " + options.name + ", template " +
                 (shipped.empty() ? "of the option set" : shipped) + (tags ? ", tags" : ", no tags"));
    auto& module = LoadFixture(fixture);
    const Lines original = Visible(module);
    ASSERT_EQ(Faults(module), "");
    // The option set goes first and a shipped template second, so the shipped header and footer
    // override any the set applies; the tag choice is applied last.
    options.apply(engine());
    if (!shipped.empty())
        UseShippedTemplate(shipped);
    engine().SetBodyCode(tags);

    auto insertAll = [&] {
        if (!options.selection) {
            Insert(module);
            return;
        }
        // Procedure by procedure, as the procedure command selects them. (A second procedure of a
        // name in an #If branch cannot be selected so: the environment answers the first.)
        for (long line = module.CountOfDeclarationLines() + 1; line <= module.CountOfLines();) {
            SelectProcedureAt(line);
            long top = 0, left = 0, bottom = 0, right = 0;
            module.CodePane().GetSelection(top, left, bottom, right);
            if (line < top || line >= bottom) {
                ++line;
                continue;
            }
            Insert(module, true);
            module.CodePane().GetSelection(top, left, bottom, right);
            // max moves the walk on by at least one line even when the selection's bottom did not
            // end below the current line, so the loop always ends.
            line = std::max(line + 1, bottom);
        }
    };
    insertAll();
    const Lines inserted = Visible(module);
    EXPECT_NE(inserted, original);
    EXPECT_EQ(Faults(module), "");

    // With IgnoreExisting a second insertion may change the module, so the check that it changes
    // nothing applies only without it.
    if (!engine().IgnoreExisting()) {
        insertAll();
        EXPECT_EQ(Visible(module), inserted) << "a second insertion changed the module";
    }

    engine().NumberModule(&module, false);
    EXPECT_EQ(Faults(module), "");
    engine().UnNumberModule(&module, false);
    EXPECT_EQ(Visible(module), inserted) << "numbering and un-numbering changed the module";

    engine().RemoveModuleErrorCode(&module, false);
    EXPECT_EQ(Visible(module), original);
    // AllLinesForSave also holds lines Visible does not show; equality with the file proves
    // removal restored those too.
    EXPECT_EQ(module.AllLinesForSave(), ReadFixture(fixture)); // hidden lines included

    engine().NumberModule(&module, false);
    EXPECT_EQ(Faults(module), "");
    EXPECT_NE(Visible(module), original);
    engine().UnNumberModule(&module, false);
    EXPECT_EQ(Visible(module), original);
}

INSTANTIATE_TEST_SUITE_P(FixturesAndOptions, RoundTrip,
                         testing::Combine(testing::Values("modOrders.bas", "clsShapes.cls",
                                                          "modBranches.bas"),
                                          testing::Range(0, static_cast<int>(std::size(kOptionSets))),
                                          testing::ValuesIn(TemplateNames()), testing::Bool()));

// A second insertion with BatchMode and IgnoreExisting replaces the first template in every
// handled procedure: the second template's comment line appears six times and no print of the
// first footer remains; removal with BatchMode off then brings back the original text.
TEST_F(EditingTest, BatchModeReplacesAnEarlierTemplate) {
    auto& module = LoadFixture("modOrders.bas");
    const Lines original = Visible(module);
    Insert(module);
    engine().SetHeaderText("On Error GoTo %ProcName%_ErrorHandler\r\n' second template");
    engine().SetFooterText("%ProcName%_ErrorHandler:\r\n    Debug.Print \"second\"");
    engine().SetBatchMode(true);
    engine().SetIgnoreExisting(true);
    Insert(module);
    EXPECT_EQ(Faults(module), "");
    const Lines text = Visible(module);
    EXPECT_EQ(std::count(text.begin(), text.end(), "' second template"), 6);
    EXPECT_EQ(std::count(text.begin(), text.end(), "    Debug.Print \"AddOrder failed\""), 0);
    engine().SetBatchMode(false);
    engine().RemoveModuleErrorCode(&module, false);
    EXPECT_EQ(Visible(module), original);
}

// ---- Insertion ----

class InsertionTest : public EditingTest {};

TEST_F(InsertionTest, LayoutOfOneProcedure) {
    // The expected text shows the layout: with HeaderAfterComments the header follows the body's
    // leading comment, then the start tag with the template name, the body, the end tag, a
    // tab-indented Exit Property from AutoExit, and the footer with %ProcName% expanded to A.
    engine().SetAutoExit(true);
    auto& module = Load({"Option Explicit", "", "' about A", "Public Property Get A() As Long", "    ' note",
                         "    A = 1", "End Property", "' after"});
    engine().SetHeaderAfterComments(true);
    Insert(module);
    EXPECT_EQ(Visible(module),
              (Lines{"Option Explicit", "", "' about A", "Public Property Get A() As Long", "    ' note",
                     "On Error GoTo A_ErrorHandler", "' ---- Code Body Starts ----  (Std)", "    A = 1",
                     "' ---- Code Body Ends ---- (Std)", "\tExit Property",
                     "A_ErrorHandler:", "    Debug.Print \"A failed\"", "End Property", "' after"}));
    // MessageText keeps the last progress line, naming the module and the procedure being
    // processed.
    EXPECT_EQ(goMessages->MessageText(), "Processing Module1 (A)");
}

TEST_F(InsertionTest, StatusLinesOfProceduresLeftAlone) {
    auto& module = LoadFixture("modOrders.bas");
    Insert(module);
    // The fixture's procedures Tiny and Handled are left untouched, each with a status line giving
    // its reason: too small, or already trapping errors.
    const Lines status = Status();
    EXPECT_NE(std::find(status.begin(), status.end(), "Tiny in Module1 too small for error handling."),
              status.end());
    EXPECT_NE(std::find(status.begin(), status.end(), "Handled in Module1 already has error trapping."),
              status.end());
}

TEST_F(InsertionTest, BlankHeaderStillGetsTheFooterInEveryProcedure) {
    // A header of blanks only writes no header and no start tag, yet A and C still get the end tag
    // and the footer; B, whose comment mentions on error, is reported as already trapped.
    engine().SetHeaderText("  ");
    engine().SetFooterText("Done:");
    auto& module = Load({"Sub A()", "    x = 1", "End Sub", "Sub B()", "    ' mentions on error in a comment",
                         "    y = 1", "End Sub", "Sub C()", "    z = 1", "End Sub"});
    Insert(module);
    EXPECT_EQ(Visible(module),
              (Lines{"Sub A()", "    x = 1", "' ---- Code Body Ends ---- (Std)", "Done:", "End Sub",
                     "Sub B()", "    ' mentions on error in a comment", "    y = 1", "End Sub", "Sub C()",
                     "    z = 1", "' ---- Code Body Ends ---- (Std)", "Done:", "End Sub"}));
    EXPECT_EQ(Status().back(), "B in Module1 already has error trapping.");
}

TEST_F(InsertionTest, AnExistingOnErrorOrOnLocalErrorLeavesTheProcedureAlone) {
    struct Case {
        const char* body;
        bool trapped;
    };
    // An "On", optionally followed by "Local", then "Error", in any case and at any statement of
    // the line, marks a trapped procedure; an earlier "On x GoTo" does not end the search, while
    // "On Local x", "OnError" and an "On" at the text's end do not count.
    const Case cases[] = {
        {"    On Local Error Resume Next", true},
        {"    ON LOCAL ERROR GoTo Fail", true},
        {"    On x GoTo One, Two: on error resume next", true}, // an "On " before the one that traps
        {"    On x GoSub One, Two", false},
        {"    On Local x = 1", false},
        {"    OnError = 1", false},
        {"    x = \"Upon \": On", false}, // "On " at the very end of the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // With no footer a left procedure keeps exactly its three lines, and any insertion adds
        // lines, so the line count tells which happened.
        engine().SetFooterText("");
        auto& module = Load({"Sub A()", c.body, "End Sub"});
        Insert(module);
        const Lines status = Status();
        const std::string message = "A in " + component->Name() + " already has error trapping.";
        const bool left = std::find(status.begin(), status.end(), message) != status.end();
        EXPECT_EQ(left, c.trapped);
        EXPECT_EQ(Visible(module).size() == 3, c.trapped);
    }
}

TEST_F(InsertionTest, Filters) {
    struct Case {
        const char* insertInto;
        Lines handled;
    };
    // Which procedures each InsertInto value lets through, before the skip tag: "SUB" the two Subs
    // and Sub_B, lower-case "sub" only Sub_B, "--" only C, whose continued declaration ends in a
    // comment, and "_Click" none.
    const Case cases[] = {
        {"", {"A", "Sub_B", "C", "D"}},
        {"SUB", {"A", "Sub_B", "D"}},
        {"sub", {"Sub_B"}},
        {"--", {"C"}},
        {"_Click", {}},
    };
    const Lines source = {"Sub A()",
                          "    x = 1",
                          "End Sub",
                          "Function Sub_B()",
                          "    x = 1",
                          "End Function",
                          "Function C(ByVal a, _",
                          "           ByVal b) ' ZKW/std",
                          "    x = 1",
                          "End Function",
                          "Sub D() ' <<>>",
                          "    x = 1",
                          "End Sub"};
    for (const auto& c : cases) {
        engine().SetInsertInto(c.insertInto);
        auto& module = Load(source);
        Insert(module);
        Lines handled;
        // A procedure counts as handled when its footer label line is present.
        for (const std::string name : {"A", "Sub_B", "C", "D"})
            if (LineOf(module, name + "_ErrorHandler:") > 0)
                handled.push_back(name);
        Lines expected = c.handled;
        std::erase(expected, "D"); // the skip tag wins over every filter
        EXPECT_EQ(handled, expected) << c.insertInto;
    }
    const Lines status = Status();
    // The skip status line is searched once, after every case has added its lines to the shared
    // list.
    EXPECT_NE(std::find(status.begin(), status.end(), "D skipped (user set set the skip tags)"),
              status.end());
}

TEST_F(InsertionTest, FullLoggingLines) {
    // Logging adds the expanded logging code with a 'pilvexlog mark after a logged statement,
    // %PrevLine% becoming that statement with double quotes turned to single; comments, Select
    // Case, its first Case and continued lines get none, while End Select does, and the empty
    // footer adds no end tag or footer.
    engine().SetFullLogging(true);
    engine().SetLoggingCode("Debug.Print \"%ProcName%: %PrevLine%\"");
    engine().SetFooterText("");
    auto& module = Load({"Sub A(ByVal k)", "    s = \"a\" & k", "    Select Case k", "    ' which",
                         "    Case 1", "        x = 1 + _", "            2", "    End Select", "End Sub"});
    Insert(module);
    EXPECT_EQ(Visible(module),
              (Lines{"Sub A(ByVal k)", "On Error GoTo A_ErrorHandler", "' ---- Code Body Starts ----  (Std)",
                     "    s = \"a\" & k", "Debug.Print \"A: s = 'a' & k\"'pilvexlog", "    Select Case k",
                     "    ' which", "    Case 1", "        x = 1 + _", "            2", "    End Select",
                     "Debug.Print \"A: End Select\"'pilvexlog", "End Sub"}));
}

TEST_F(InsertionTest, HandlerJumpsKeepWhatFollows) {
    engine().SetReplaceBodyHandlers(true);
    engine().SetIgnoreExisting(true);
    auto& module = Load({"Sub A()", "    x = 1", "    On Error Goto 0 ' back", "  on error goto 0: y = 2",
                         "    If x Then On Error Goto 0", "    On Error GoTo 05", "End Sub"});
    Insert(module);
    EXPECT_EQ(module.Line(5), "    On Error Goto A_ErrorHandler ' back");
    EXPECT_EQ(module.Line(6), "  On Error Goto A_ErrorHandler: y = 2");
    EXPECT_EQ(module.Line(7), "    If x Then On Error Goto 0");
    EXPECT_EQ(module.Line(8), "    On Error GoTo 05");
}

TEST_F(InsertionTest, DuplicateNamesAskYesOrNo) {
    // On meeting a second A the user is asked, with style 36, the question mark and Yes and No
    // buttons; No halts the module before B, while Yes goes on so that B is handled and the second
    // A, which cannot be reached by name, keeps its bare declaration.
    const Lines source = {"Sub A()", "    x = 1", "End Sub",   "Sub A()", "    y = 1",
                          "End Sub", "Sub B()",   "    z = 1", "End Sub"};
    {
        ui::TestUser user;
        user.ExpectMessage("Possible Cause : Duplicate Method Name Detected (A)")
            .WithStyle(36)
            .Answer(ui::vbNo);
        auto& module = Load(source);
        Insert(module);
        EXPECT_EQ(LineOf(module, "B_ErrorHandler:"), 0);
        const Lines status = Status();
        EXPECT_EQ(status.back(), "Processing halted due to possible duplicate method in Module1");
    }
    {
        ui::TestUser user;
        user.ExpectMessage("Pilvex has detected a potential problem in Module2")
            .WithStyle(36)
            .Answer(ui::vbYes);
        auto& module = Load(source);
        Insert(module); // goes on after the duplicate, which it cannot reach
        EXPECT_GT(LineOf(module, "B_ErrorHandler:"), 0);
        const Lines text = Visible(module);
        EXPECT_EQ(std::count(text.begin(), text.end(), "A_ErrorHandler:"), 1);
        EXPECT_EQ(module.Line(LineOf(module, "    y = 1") - 1), "Sub A()");
    }
}

// A procedure on one line has no body to wrap: insertion and numbering leave it as it is.
TEST_F(InsertionTest, OneLineProceduresAreLeftAlone) {
    // Three one-line procedures, one continued over two lines and one with ": End Sub" inside its
    // trailing comment, are each reported too small and kept; numbering, even with blank lines
    // allowed, leaves them as well.
    const Lines source = {"Public Property Get X() As Long: X = 1: End Property",
                          "Private Sub Y(ByVal a As Long, _",
                          "              ByVal b As Long): End Sub",
                          "' a comment below",
                          "",
                          "Sub Z(): Beep: End Sub ' and a remark: End Sub"};
    auto& module = Load(source);
    Insert(module);
    EXPECT_EQ(Visible(module), source);
    const Lines status = Status();
    EXPECT_EQ(
        std::count_if(status.begin(), status.end(),
                      [](const std::string& line) { return line.find("too small") != std::string::npos; }),
        3);
    engine().SetNumberBlankLines(true);
    engine().NumberModule(&module, false);
    EXPECT_EQ(Visible(module), source);
}

// Procedures of one name in different #If branches are no duplicates; a declaration whose
// alternatives stand in #If branches gets its header after the "#End If".
TEST_F(InsertionTest, ConditionalCompilationBranches) {
    ui::TestUser user; // no question may come
    auto& module = LoadFixture("modBranches.bas");
    Insert(module);
    const Lines text = Visible(module);
    // The two Report procedures in separate #If branches each get their own footer.
    EXPECT_EQ(std::count(text.begin(), text.end(), "Report_ErrorHandler:"), 2);
    EXPECT_EQ(module.Line(LineOf(module, "#End If") + 1), "On Error GoTo Measure_ErrorHandler");
    EXPECT_EQ(Faults(module), "");
}

TEST_F(InsertionTest, SelectionOfOneLineChangesNothing) {
    auto& module = LoadFixture("modOrders.bas");
    const Lines original = Visible(module);
    module.CodePane().SetSelection(12, 1, 12, 5);
    Insert(module, true);
    EXPECT_EQ(Visible(module), original);
}

TEST_F(InsertionTest, SelectionFromAboveTheCommentsPutsTheHeaderBelowTheDeclaration) {
    auto& module = LoadFixture("modOrders.bas");
    // The selection covers AddOrder's bounds from above its comments; the header still goes right
    // below the last line of its continued declaration, and no other procedure is touched.
    SelectProcedureAt(LineOf(module, "    x = Id * Qty"));
    Insert(module, true);
    const long declarationEnd = LineOf(module, "                    ByVal Qty As Long)");
    EXPECT_EQ(module.Line(declarationEnd + 1), "On Error GoTo AddOrder_ErrorHandler");
    EXPECT_EQ(LineOf(module, "Describe_ErrorHandler:"), 0); // only the selected procedure
    EXPECT_EQ(Faults(module), "");
}

TEST_F(InsertionTest, PlaceholdersShowTheProceduresOwnProject) {
    // The module belongs to project Own while Other is passed to the insertion, and both the
    // header's and the logging code's %ProjectName% expand to Own, the project of the module.
    project->SetName("Own");
    auto other = vbe->VBProjects()->Add(vbide::vbext_pt_StandardExe);
    other->SetName("Other");
    engine().SetHeaderText("On Error GoTo %ProcName%_ErrorHandler ' %ProjectName%");
    engine().SetFullLogging(true);
    engine().SetLoggingCode("Debug.Print \"%ProjectName%\"");
    auto& module = Load({"Sub A()", "    x = 1", "End Sub"});
    engine().InsertModuleErrorCode(&module, "Module1", other.get(), false, false);
    EXPECT_EQ(module.Line(2), "On Error GoTo A_ErrorHandler ' Own");
    EXPECT_EQ(module.Line(5), "Debug.Print \"Own\"'pilvexlog");
}

TEST_F(InsertionTest, ScriptModeWithoutAValidatedScriptChangesNothing) {
    // Registers the script control so EnsureScripter can create it; with InsertInto "*SCRIPT" and
    // no validated script, insertion changes nothing and says so in the status list.
    script::RegisterScriptControlClass();
    EnsureScripter();
    engine().SetInsertInto("*SCRIPT");
    auto& module = Load({"Sub A()", "    x = 1", "End Sub", ""});
    const Lines original = Visible(module);
    Insert(module);
    EXPECT_EQ(Visible(module), original);
    EXPECT_EQ(Status().back(), "No validated script: open the options' Script page and validate the script.");

    // Process answers "" for the procedure containing Skip, which stays as it was, the text of an
    // empty Swap for Swap, which replaces that procedure, and "X" for the rest, which get the
    // usual template, as the expected lines show.
    std::string script = "Function Process(ProcCode)\r\n"
                         "  If InStr(ProcCode, \"Skip\") > 0 Then\r\n    Process = \"\"\r\n"
                         "  ElseIf InStr(ProcCode, \"Swap\") > 0 Then\r\n    Process = \"Sub Swap()\" & "
                         "vbCrLf & \"End Sub\"\r\n"
                         "  Else\r\n    Process = \"X\"\r\n  End If\r\nEnd Function";
    std::string message;
    ASSERT_EQ(goScripter->Validate(script, message), errSCRIPT_OK) << message;
    auto& scripted = Load({"Sub Skip()", "    x = 1", "End Sub", "Sub Swap()", "    x = 2", "    x = 3",
                           "End Sub", "Sub Normal()", "    x = 4", "End Sub"});
    Insert(scripted);
    EXPECT_EQ(Visible(scripted),
              (Lines{"Sub Skip()", "    x = 1", "End Sub", "Sub Swap()", "End Sub", "Sub Normal()",
                     "On Error GoTo Normal_ErrorHandler", "' ---- Code Body Starts ----  (Std)", "    x = 4",
                     "' ---- Code Body Ends ---- (Std)",
                     "Normal_ErrorHandler:", "    Debug.Print \"Normal failed\"", "End Sub"}));
}

// A script that runs away on real code costs its time-out once: the other procedures get the usual
// template at once, and the status says why.
TEST_F(InsertionTest, ScriptModeStopsRunningAScriptThatRanPastItsTimeOut) {
    auto now = std::make_shared<long>(0); // a clock that jumps ahead 100 ms each time it is read
    // The registered factory gives the scripter created next a control whose clock reads the
    // shared counter; the usual registration is restored at the end of the test.
    com::RegisterFactory(script::ScriptControlClsid(), script::kScriptControlProgId, [now] {
        auto control = std::make_shared<script::ScriptControlObject>();
        control->Control().SetClock([now] { return std::chrono::milliseconds(*now += 100); });
        return control;
    });
    EnsureScripter();
    engine().SetInsertInto("*SCRIPT");
    // The loop never ends for non-empty code, so only the time-out stops it.
    std::string script = "Function Process(ProcCode)\r\n  Do While ProcCode <> \"\"\r\n  Loop\r\n"
                         "  Process = \"X\"\r\nEnd Function";
    std::string message;
    ASSERT_EQ(goScripter->Validate(script, message), errSCRIPT_OK) << message;
    auto& module = Load({"Sub A()", "    x = 1", "End Sub", "Sub B()", "    x = 2", "End Sub", "Sub C()",
                         "    x = 3", "End Sub"});
    // Every clock read adds 100 ms, so the elapsed count shows how long scripts ran in total:
    // staying under two time-outs means only A waited for one.
    const long before = *now;
    Insert(module);
    EXPECT_LT(*now - before, 2 * 10000); // one time-out of ten seconds, not three
    const std::string text = module.Lines(1, module.CountOfLines());
    for (const char* name : {"A", "B", "C"})
        EXPECT_NE(text.find(std::string("On Error GoTo ") + name + "_ErrorHandler"), std::string::npos)
            << name;
    const Lines status = Status();
    EXPECT_EQ(std::count(status.begin(), status.end(),
                         "The script ran past its time-out on A in " + component->Name() +
                             ": it is not run again until it is validated again; procedures get the usual "
                             "error handling."),
              1);
    // A later module skips the script too, until it is validated again, and still gets the usual
    // handler.
    auto& next = Load({"Sub D()", "    x = 4", "End Sub"});
    Insert(next);
    EXPECT_EQ(Status().back(),
              "The script is not run: it ran past its time-out; validate it again to use it.");
    EXPECT_NE(next.Line(2).find("D_ErrorHandler"), std::string::npos);
    // Restores the usual script control factory for the tests that follow.
    script::RegisterScriptControlClass();
}

// ---- Removal ----

class RemovalTest : public EditingTest {};

TEST_F(RemovalTest, HandWrittenJumpsAndHandlersStay) {
    // The fixture's hand-written jumps and handlers carry no tag or mark of inserted code, so
    // removal must keep every line.
    auto& module = LoadFixture("modHand.bas");
    const Lines original = Visible(module);
    engine().RemoveModuleErrorCode(&module, false);
    EXPECT_EQ(Visible(module), original);
}

TEST_F(RemovalTest, FooterAndLoggingWithoutHeaderAreRemovedByTheirMarks) {
    // With no header, removal must find the footer and log lines by their tags and marks alone;
    // the label "Done2:" is user code close to the footer's text and must stay.
    engine().SetHeaderText("");
    engine().SetFooterText("Done:");
    engine().SetFullLogging(true);
    engine().SetLoggingCode("Debug.Print \"%PrevLine%\"");
    auto& module = Load(
        {"Sub A()", "    Dim x", "    x = 1", "End Sub", "Sub B()", "    y = 1", "    Done2:", "End Sub"});
    const Lines original = Visible(module);
    Insert(module);
    EXPECT_NE(Visible(module), original);
    engine().RemoveModuleErrorCode(&module, false);
    EXPECT_EQ(Visible(module), original);
}

TEST_F(RemovalTest, HeaderSearchStopsAtTheEndLine) {
    // A has no handler; the search for its header must stop at its End Sub rather than reach B's,
    // while B's header, tags and footer label are removed.
    auto& module = Load({"Sub A()", "    Dim x", "End Sub", "", "Sub B()", "On Error GoTo B_ErrorHandler",
                         "' ---- Code Body Starts ----  (Std)", "    x = 1",
                         "' ---- Code Body Ends ---- (Std)", "B_ErrorHandler:", "End Sub"});
    engine().RemoveModuleErrorCode(&module, false);
    EXPECT_EQ(Visible(module),
              (Lines{"Sub A()", "    Dim x", "End Sub", "", "Sub B()", "    x = 1", "End Sub"}));
}

// What the user wrote stays, and a header never goes without its footer (or the other way round).
TEST_F(RemovalTest, LeavesWhatTheInsertionDidNotPut) {
    struct Case {
        const char* name;
        const char* header;
        const char* footer;
        Lines source;
    };
    const Case cases[] = {
        {"a first statement equal to an untagged one-line header",
         "On Error Resume Next",
         "",
         {"Sub A()", "On Error Resume Next", "    x = 1", "End Sub"}},
        {"a hand-written handler equal to the template without its blank lines",
         "On Error GoTo ErrorHandler",
         "ErrorHandler:\r\n    Resume Next",
         {"Sub A()", "On Error GoTo ErrorHandler", "    x = 1", "ErrorHandler:", "    Resume Next",
          "End Sub"}},
        {"a tagged footer whose header is gone",
         kHeader,
         kFooter,
         {"Sub A()", "    x = 1", "' ---- Code Body Ends ---- (Std)",
          "A_ErrorHandler:", "    Debug.Print \"A failed\"", "End Sub"}},
        {"an untagged header whose footer is gone",
         kHeader,
         kFooter,
         {"Sub A()", "On Error GoTo A_ErrorHandler", "", "    x = 1", "End Sub"}},
        {"a one-line procedure",
         kHeader,
         kFooter,
         {"Sub A(): x = 1: End Sub", "' on error goto nowhere", "", "' ---- Code Body Ends ---- (Std)"}},
    };
    // For each case the source must come back unchanged after removal with that case's header and
    // footer set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().SetHeaderText(c.header);
        engine().SetFooterText(c.footer);
        auto& module = Load(c.source);
        engine().RemoveModuleErrorCode(&module, false);
        EXPECT_EQ(Visible(module), c.source);
    }
}

// Without tags the template's lines tell the inserted code, each placeholder standing for any text in
// its line; a template whose first line is a comment is found also after the user's comments.
TEST_F(RemovalTest, UntaggedTemplatesWithPlaceholdersAndLeadingComments) {
    engine().SetBodyCode(false);
    engine().SetHeaderAfterComments(true);
    engine().SetHeaderText("' %ProcName% by %User% on %Date%\r\nOn Error GoTo %ProcName%_ErrorHandler");
    engine().SetFooterText("Exit %ProcType%\r\n%ProcName%_ErrorHandler:\r\n    Resume Next");
    const Lines source = {"Sub A()", "' the user's comment", "    x = 1", "End Sub"};
    auto& module = Load(source);
    Insert(module);
    // rfind at position 0 checks that the line starts with the expanded comment, since %User% and
    // %Date% vary between runs.
    EXPECT_EQ(module.Line(3).rfind("' A by ", 0), 0u);
    engine().RemoveModuleErrorCode(&module, false);
    EXPECT_EQ(Visible(module), source);
}

TEST_F(RemovalTest, SelectionTouchesOnlyThatProcedure) {
    auto& module = LoadFixture("modOrders.bas");
    Insert(module);
    // The selection covers Describe's bounds; removal with the selection flag takes only its
    // handler and leaves those of AddOrder and Last.
    const long describe = LineOf(module, "Private Function Describe(ByVal Kind As Long) As String");
    SelectProcedureAt(describe + 1);
    engine().RemoveModuleErrorCode(&module, true);
    EXPECT_EQ(LineOf(module, "Describe_ErrorHandler:"), 0);
    EXPECT_GT(LineOf(module, "AddOrder_ErrorHandler:"), 0);
    EXPECT_GT(LineOf(module, "Last_ErrorHandler:"), 0);
    EXPECT_EQ(Faults(module), "");
}

// ---- Numbering ----

class NumberingTest : public EditingTest {};

TEST_F(NumberingTest, RemoveLineNumber) {
    struct Case {
        const char* delimiter;
        const char* line;
        const char* result;
    };
    // A number is taken only at the line's very start with the delimiter after it, so an indented
    // "   10 x = 1" stays; when the delimiter does not occur in the line ":" is tried instead, so
    // "20:x" loses its number but "20:x = 1" keeps it. The delimiter is removed once and the rest
    // of the indentation stays, and signed and decimal numbers count.
    const Case cases[] = {
        {" ", "10 x = 1", "x = 1"},
        {" ", "10     x = 1", "    x = 1"},
        {" ", "   10 x = 1", "   10 x = 1"},
        {" ", "", ""},
        {" ", "Debug.Print x", "Debug.Print x"},
        {" ", "20:x = 1", "20:x = 1"}, // the delimiter occurs, so only it is tried
        {" ", "20:x", "x"},
        {" ", "Foo: x = 1", "Foo: x = 1"},
        {"\t", "10:x = 1", "x = 1"},
        {"\t", "10: x\ty", "10: x\ty"},
        {"\t", "10\tx = 1", "x = 1"},
        {":", "10:    x", "    x"},
        {" ", "1.5 x", "x"},
        {" ", "-3 x", "x"},
    };
    for (const auto& c : cases) {
        engine().SetLineDelimiter(c.delimiter);
        EXPECT_EQ(engine().RemoveLineNumber(c.line), c.result) << c.line;
    }
}

TEST_F(NumberingTest, LinesThatMayCarryANumber) {
    struct Case {
        const char* previous;
        const char* line;
        bool valid;
    };
    // Without options, blank, comment, Dim, label, declaration, End, directive and
    // already-numbered lines cannot carry a number, nor a line that continues or is continued, nor
    // the first Case after a Select Case code line; a line ending in "Then _" can, and so can a
    // Case after other code.
    const Case cases[] = {
        {"", "    x = 1", true},
        {"", "", false},
        {"", "'note", false},
        {"x = 1 + _", "    2", false},
        {"", "    x = 1 + _", false},
        {"", "    If x Then _", true},
        {"", "ErrHandler:", false},
        {"", "    Again: x = 1", false},
        {"", "Again:x = 1", false},
        {"", "    Dim x", false},
        {"", "Sub A()", false},
        {"    Select Case x ' which", "    Case 1", false},
        {"    s = \"Select Case\"", "    x = 1", true},
        {"", "End Sub", false},
        {"", "#If Win32 Then", false},
        {"", "    #End If", false},
        {"", "Static Sub A()", false},
        {"", "10 x = 1", false},
        {"", "    Case 2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine().ValidLineForNumbering(c.previous, c.line), c.valid) << c.line;
    // The three options make Dim, blank and comment lines numberable.
    engine().SetNumberDims(true);
    engine().SetNumberBlankLines(true);
    engine().SetNumberCommentLines(true);
    EXPECT_TRUE(engine().ValidLineForNumbering("", "    Dim x"));
    EXPECT_TRUE(engine().ValidLineForNumbering("", ""));
    EXPECT_TRUE(engine().ValidLineForNumbering("", "'note"));
}

TEST_F(NumberingTest, NumbersStartStepAndReset) {
    struct Case {
        long start;
        short increment;
        bool reset;
        Lines expected;
    };
    // Numbers run from StartLine by LineIncrement across procedures unless ResetLines starts them
    // again per procedure; a negative start counts from 0, and each number is followed by the
    // delimiter and the unchanged line, so "10" and "    x = 1" give "10     x = 1".
    const Lines source = {"Sub A()", "    x = 1", "    y = 2", "End Sub", "Sub B()", "    z = 3", "End Sub"};
    const Case cases[] = {
        {10,
         10,
         false,
         {"Sub A()", "10     x = 1", "20     y = 2", "End Sub", "Sub B()", "30     z = 3", "End Sub"}},
        {0,
         1,
         false,
         {"Sub A()", "0     x = 1", "1     y = 2", "End Sub", "Sub B()", "2     z = 3", "End Sub"}},
        {-5,
         1,
         false,
         {"Sub A()", "0     x = 1", "1     y = 2", "End Sub", "Sub B()", "2     z = 3", "End Sub"}},
        {10,
         10,
         true,
         {"Sub A()", "10     x = 1", "20     y = 2", "End Sub", "Sub B()", "10     z = 3", "End Sub"}},
    };
    for (const auto& c : cases) {
        engine().SetStartLine(c.start);
        engine().SetLineIncrement(c.increment);
        engine().SetResetLines(c.reset);
        auto& module = Load(source);
        engine().NumberModule(&module, false);
        EXPECT_EQ(Visible(module), c.expected) << c.start;
        engine().NumberModule(&module, false); // renumbering replaces the old numbers
        EXPECT_EQ(Visible(module), c.expected) << c.start;
    }
    // The progress bar is hidden again once each run ends.
    EXPECT_FALSE(goMessages->ProgressBar());
}

TEST_F(NumberingTest, NothingOutsideBodiesEvenWithBlankAndCommentOptions) {
    engine().SetNumberBlankLines(true);
    engine().SetNumberCommentLines(true);
    engine().SetStartLine(1);
    // Only body lines get numbers: module-level and between-procedure comments and blanks stay
    // bare, as do the comment, the blank and the first Case between Select Case and that Case,
    // while the blank right after "Sub A()" becomes "1 ".
    auto& module =
        Load({"Option Explicit", "", "'above", "Sub A()", "", "    Select Case x", "'which", "", "    Case 1",
              "    End Select", "End Sub", "'below", "", "Sub B()", "End Sub", "'tail"});
    engine().NumberModule(&module, false);
    EXPECT_EQ(Visible(module), (Lines{"Option Explicit", "", "'above", "Sub A()", "1 ", "2     Select Case x",
                                      "'which", "", "    Case 1", "3     End Select", "End Sub", "'below", "",
                                      "Sub B()", "End Sub", "'tail"}));
    EXPECT_EQ(Faults(module), "");
}

TEST_F(NumberingTest, SelectionStartingOnAContinuationOrBeforeTheFirstCase) {
    auto& module = Load({"Sub A()", "    x = 1 + _", "        2", "    y = 3", "    Select Case y", "    ' c",
                         "    Case 3", "        z = 1", "    End Select", "End Sub"});
    engine().SetStartLine(1);
    // A selection that starts on the continued line leaves it bare and gives "y = 3" the number 1;
    // a later selection starting on the comment inside Select Case still treats Case 3 as the
    // first Case, so "z = 1" gets 10, and un-numbering that selection takes only its number.
    module.CodePane().SetSelection(3, 1, 4, 1);
    engine().NumberModule(&module, true);
    EXPECT_EQ(module.Line(3), "        2");
    EXPECT_EQ(module.Line(4), "1     y = 3");
    engine().SetStartLine(10);
    module.CodePane().SetSelection(6, 1, 8, 1);
    engine().NumberModule(&module, true);
    EXPECT_EQ(module.Line(7), "    Case 3");
    EXPECT_EQ(module.Line(8), "10         z = 1");
    EXPECT_EQ(Faults(module), "");
    engine().UnNumberModule(&module, true);
    EXPECT_EQ(module.Line(8), "        z = 1");
    EXPECT_EQ(module.Line(4), "1     y = 3"); // outside the selection
}

// The comment lines right below an End line belong to that procedure but lie outside its body: a
// selection that begins on them numbers nothing there, whatever the comment and blank options.
TEST_F(NumberingTest, SelectionBelowAnEndLineNumbersOnlyBodies) {
    struct Case {
        const char* name;
        long first;
        long last;
        Lines expected; // the lines from `first` on
    };
    const Lines source = {"Option Explicit", "",     "Sub A()",  "    x = 1", "End Sub",   "'note on A",
                          "  ' and more",    "",     "'about B", "Sub B()",   "    y = 2", "    ' inside",
                          "End Sub",         "'tail"};
    // Selections start on A's trailing comments, on its End line, inside its body or below the
    // last End; only body lines are numbered, B's first getting 10, whether or not comments and
    // blanks may be numbered.
    const Case cases[] = {
        {"from A's comments into B",
         6,
         13,
         {"'note on A", "  ' and more", "", "'about B", "Sub B()", "10     y = 2", "    ' inside",
          "End Sub"}},
        {"from A's second comment", 7, 11, {"  ' and more", "", "'about B", "Sub B()", "10     y = 2"}},
        {"A's End and its comments", 5, 7, {"End Sub", "'note on A", "  ' and more"}},
        {"A's body through its comments", 4, 6, {"10     x = 1", "End Sub", "'note on A"}},
        {"below the last End", 14, 14, {"'tail"}},
    };
    for (const bool numberComments : {false, true}) {
        engine().SetNumberCommentLines(numberComments);
        engine().SetNumberBlankLines(numberComments);
        engine().SetStartLine(10);
        engine().SetLineIncrement(10);
        for (const auto& c : cases) {
            auto& module = Load(source);
            module.CodePane().SetSelection(c.first, 1, c.last, 1);
            engine().NumberModule(&module, true);
            const Lines visible = Visible(module);
            // The 1-based lines first to last of the module after numbering.
            const Lines selected(visible.begin() + (c.first - 1), visible.begin() + c.last);
            EXPECT_EQ(selected, c.expected) << c.name << (numberComments ? ", numbering comments" : "");
            EXPECT_EQ(Faults(module), "") << c.name;
        }
    }
}

// VB compiles one #If branch: a Case that is the first one in its branch is a first Case.
TEST_F(NumberingTest, FirstCaseOfEachIfBranchGetsNoNumber) {
    // "Case 1" and "Case 1, 2" open their #If branches and stay bare, while the Case Else found
    // last is numbered.
    engine().SetStartLine(10);
    engine().SetLineIncrement(10);
    auto& module = LoadFixture("modBranches.bas");
    engine().NumberModule(&module, false);
    EXPECT_GT(LineOf(module, "    Case 1"), 0);
    EXPECT_GT(LineOf(module, "    Case 1, 2"), 0);
    long caseElse = 0;
    for (long line = 1; line <= module.CountOfLines(); ++line)
        if (module.Line(line).find("Case Else") != std::string::npos)
            caseElse = line;
    EXPECT_NE(module.Line(caseElse), "    Case Else"); // numbered
    EXPECT_EQ(Faults(module), "");
}

TEST_F(NumberingTest, EmptyDelimiterWritesABlank) {
    engine().SetLineDelimiter("");
    auto& module = Load({"Sub A()", "x = 1", "End Sub"});
    engine().NumberModule(&module, false);
    // An empty delimiter is written as a single blank, so the first number here, 0, gives "0 x =
    // 1".
    EXPECT_EQ(module.Line(2), "0 x = 1");
}

TEST_F(NumberingTest, AnErrorEndsTheRunWithAStatusLine) {
    // A null module raises error 91 inside NumberModule, which ends the run with a status line
    // naming the routine and hides the progress bar.
    engine().NumberModule(nullptr, false);
    EXPECT_EQ(Status().back(), "Object variable or With block variable not set in NumberModule");
    EXPECT_FALSE(goMessages->ProgressBar());
}

// A procedure whose code jumps to one of its line numbers or tests Erl uses them as labels: numbering
// and un-numbering leave its lines as they are, with a status line that says why.
TEST_F(NumberingTest, WhatCountsAsAJumpToALineNumber) {
    struct Case {
        Lines body;
        const char* target; // "" for none
        bool testsErl = false;
    };
    // Each case is the body between "Sub A()" and "End Sub", the target LineNumberJump must
    // report, and whether Erl is tested. Targets come from GoTo, GoSub, On-list jumps even when
    // continued, On Error GoTo other than 0 or -1, Resume with a number other than 0, and a bare
    // number after Then or Else; numbers in strings, comments, Rem, assignments or other names do
    // not count.
    const Case cases[] = {
        {{"10 x = 1", "GoTo 10"}, "10"},
        {{"10 x = 1", "    If x Then GoTo 10"}, "10"},
        {{"10 x = 1", "    If x GoTo 10"}, "10"},
        {{"    GoSub 100", "    Exit Sub", "100 Return"}, "100"},
        {{"    x = 1: GoTo 7", "7 x = 2"}, "7"},
        {{"    Foo a:=1: goto 5", "5 x = 2"}, "5"},
        {{"0 x = 1", "    GoTo 0"}, "0"},
        {{"    On x GoTo Fin, 20", "20 x = 2", "Fin:"}, "20"},
        {{"    On x GoSub 10, _", "        20", "10 Return", "20 Return"}, "10"},
        {{"    On Error GoTo 100", "100 x = 2"}, "100"},
        {{"    On Local Error GoTo 100", "100 x = 2"}, "100"},
        {{"    If x Then 10 Else 20", "10 x = 1", "20 x = 2"}, "10"},
        {{"    If x Then y = 1 Else 20", "20 x = 2"}, "20"},
        {{"10 x = 1 / x", "    Resume 10"}, "10"},
        {{"10 x = 1 / x", "    Resume 0"}, ""},
        {{"10 x = 1 / x", "    Resume Next"}, ""},
        {{"10 x = 1 / x", "    Resume"}, ""},
        {{"10 On Error GoTo 0"}, ""},
        {{"10 On Error GoTo -1"}, ""},
        {{"10 On Error Resume Next"}, ""},
        {{"10 x = 1", "    GoTo Fin", "Fin:"}, ""},
        {{"10 If x Then y = 10 Else y = 20"}, ""},
        {{"10 Debug.Print \"GoTo 10\"", "    Debug.Print \"a\"\"GoTo 10\"\"\""}, ""},
        {{"10 x = 1 ' GoTo 10", "    Rem GoTo 10", "    x = 2: Rem GoTo 10"}, ""},
        {{"10 MyGoTo 10"}, ""},
        // The statements after Then and Else of a one-line If.
        {{"10 x = 1 / x", "    If n < 3 Then Resume 10"}, "10"},
        {{"10 x = 1 / x", "20 x = 2", "    If n < 3 Then Resume Next Else Resume 20"}, "20"},
        {{"10 x = 1 / x", "    If n < 3 Then Resume 0 Else Resume Next"}, ""},
        {{"10 If n = 0 Then On Error GoTo 0"}, ""},
        {{"10 If n = 0 Then x = 1 Else On Local Error GoTo -1"}, ""},
        {{"    If n = 0 Then On Error GoTo 0 Else GoTo 10", "10 x = 1"}, "10"},
        {{"    If n = 0 Then On Error GoTo 100", "100 x = 2"}, "100"},
        {{"    If n Then On n GoTo Fin, 20", "20 x = 2", "Fin:"}, "20"},
        {{"10 Select Case x", "    Case Else: Resume 10", "    End Select"}, "10"},
        // Erl compared with a line, or selecting a Case.
        {{"10 x = 1 / x", "    If Erl = 10 Then Resume Next"}, "", true},
        {{"10 x = 1 / x", "    If n > 0 And Erl() >= 10 Then Resume Next"}, "", true},
        {{"10 x = 1 / x", "    If 10 <> VBA.Erl Then Resume Next"}, "", true},
        {{"10 x = 1 / x", "    b = Erl = 10"}, "", true},
        {{"10 x = 1 / x", "    x = IIf(erl < kLast, 1, 2)"}, "", true},
        {{"10 x = 1 / x", "    If n Then x = 1 Else b = (Erl = 10)"}, "", true},
        {{"10 x = 1 / x", "    Select Case Erl", "    Case 10: Resume Next", "    End Select"}, "", true},
        {{"10 x = 1 / x", "    Resume 10", "    If Erl = 10 Then Resume Next"}, "10", true},
        // Erl inside an operand of the comparison: in parentheses, a call's argument, a calculation.
        {{"10 x = 1 / x", "    If (Erl) = 10 Then Resume Next"}, "", true},
        {{"10 x = 1 / x", "    If CLng(Erl) = 10 Then Resume Next"}, "", true},
        {{"10 x = 1 / x", "    If 10 <= VBA.CLng((erl())) Then Resume Next"}, "", true},
        {{"10 x = 1 / x", "    If n > 0 And Format$(Erl, \"0\") = \"10\" Then Resume Next"}, "", true},
        {{"10 x = 1 / x", "    ElseIf (Erl - 1) * 2 > 10 Then"}, "", true},
        {{"10 x = 1 / x", "    b = (Erl) = 10"}, "", true},
        {{"10 x = 1 / x", "    x = IIf(CLng(Erl) < kLast, 1, 2)"}, "", true},
        {{"10 x = 1 / x", "    Select Case CLng(Erl)", "    Case 10: Resume Next", "    End Select"},
         "",
         true},
        // Erl read to report it, compared with 0, or in strings and comments.
        {{"10 x = 1 / x", "    MsgBox \"line \" & Erl, vbExclamation", "    Print #1, Erl; \":\""}, ""},
        {{"10 x = 1 / x", "    Log Err.Number, Erl", "    Log(CStr(Erl))"}, ""},
        {{"10 x = 1 / x", "    l = Erl", "    Let m.Line(1)$ = Erl: If n Then l = Erl"}, ""},
        {{"10 x = 1 / x", "    If Erl <> 0 Then l = Erl", "    If 0 < Erl Or Erl = 00 Then Beep"}, ""},
        {{"10 x = 1 / x", "    If Erl Then l = Erl"}, ""},
        {{"10 x = 1 / x", "    l = (Erl)", "    l = CLng(Erl) + 1", "    x = IIf(Erl, 1, 2)"}, ""},
        {{"10 x = 1 / x", "    If CLng(Erl) <> 0 Then Log CStr(Erl), n = 1", "    If (Erl) Then Beep"}, ""},
        {{"10 x = 1 / x", "    If Erl And n = 1 Then Beep", "    If Check(n = 1, Erl) Then Beep"}, ""},
        {{"10 x = 1 / x", "    Debug.Print \"Erl = 10\" ' Erl = 10", "    ErlLine = 10: e.Erl = 10"}, ""},
    };
    for (const auto& c : cases) {
        Lines lines = {"Sub A()"};
        lines.insert(lines.end(), c.body.begin(), c.body.end());
        lines.push_back("End Sub");
        auto& module = Load(lines);
        // LineNumberJump takes the procedure's declaration line and answers the first target found
        // and whether Erl is tested; the reference walk converts the result to bool to learn
        // whether either was found.
        const editing::LineNumberUse use = editing::LineNumberJump(module, 1);
        EXPECT_EQ(use.jump, c.target) << c.body.back();
        EXPECT_EQ(use.testsErl, c.testsErl) << c.body.back();
    }
    // Only the procedure's own lines count: from its declaration through its End line.
    auto& module = Load({"Sub A(): Beep: End Sub", "Sub B()", "    x = 1", "End Sub", "Sub C()",
                         "    GoTo 10", "10 x = 2", "End Sub"});
    EXPECT_EQ(editing::LineNumberJump(module, 1).jump, "");
    EXPECT_EQ(editing::LineNumberJump(module, 2).jump, "");
    EXPECT_EQ(editing::LineNumberJump(module, 5).jump, "10");
}

// The procedures of modJumps.bas that jump to a line number or test Erl, with the reason their
// status line gives, and those that do neither.
const std::pair<std::string, std::string> kJumping[] = {
    {"Again", "it jumps to line 10"},    {"Subroutine", "it jumps to line 100"},
    {"Retry", "it jumps to line 10"},    {"Choose", "it jumps to line 10"},
    {"Dispatch", "it jumps to line 10"}, {"Handled", "it jumps to line 100"},
    {"Implied", "it jumps to line 10"},  {"Recover", "it jumps to line 10"},
    {"Fallback", "it jumps to line 20"}, {"Located", "it tests Erl"},
    {"Sorted", "it tests Erl"},
};
// Procedures of the same fixture that neither jump nor test Erl; they are processed as usual and
// must come out as in a module without the jumping ones.
const std::vector<std::string> kNotJumping = {"Named",    "Lenient", "Switched",
                                              "Repeated", "Guarded", "Reported"};

Lines ProcedureLines(const vbide::CodeModule& module, const std::string& name) {
    // Takes ProcCountLines lines from ProcStartLine, both for kind 0, as the module stands after
    // the edits so far.
    const long first = module.ProcStartLine(name, 0);
    const Lines all = Visible(module);
    return Lines(all.begin() + (first - 1), all.begin() + (first - 1 + module.ProcCountLines(name, 0)));
}

// The module's lines without those of the procedures that jump to a line number.
Lines WithoutJumping(const vbide::CodeModule& module) {
    Lines lines = Visible(module);
    // Erases from the last pair of kJumping to the first, so each erase leaves the positions of
    // those still to go unchanged, provided kJumping lists them in the fixture's order.
    for (auto it = std::rbegin(kJumping); it != std::rend(kJumping); ++it) {
        const auto first = lines.begin() + (module.ProcStartLine(it->first, 0) - 1);
        lines.erase(first, first + module.ProcCountLines(it->first, 0));
    }
    return lines;
}

// True when the lines of part occur in whole in the same order, with gaps allowed; used to check
// that a handled procedure kept each of its original lines.
bool IsSubsequence(const Lines& part, const Lines& whole) {
    auto at = whole.begin();
    for (const auto& line : part) {
        at = std::find(at, whole.end(), line);
        if (at == whole.end())
            return false;
        ++at;
    }
    return true;
}

class LineNumberJumpTest : public NumberingTest {
protected:
    enum class Step { Number, NumberEachProcedure, UnNumber, UnNumberEachProcedure, Insert, Remove };

    // One step as the commands take it; "each procedure" selects every procedure named in turn, as
    // the procedure commands select it.
    void Take(Step step, vbide::CodeModule& module, const std::vector<std::string>& names) {
        switch (step) {
        case Step::Number:
            engine().NumberModule(&module, false);
            return;
        case Step::UnNumber:
            engine().UnNumberModule(&module, false);
            return;
        case Step::NumberEachProcedure:
        case Step::UnNumberEachProcedure:
            for (const auto& name : names) {
                // ProcBodyLine gives the declaration line, and selecting there selects the whole
                // procedure before the command runs with its selection flag.
                SelectProcedureAt(module.ProcBodyLine(name, 0));
                if (step == Step::NumberEachProcedure)
                    engine().NumberModule(&module, true);
                else
                    engine().UnNumberModule(&module, true);
            }
            return;
        case Step::Insert:
            Insert(module);
            return;
        case Step::Remove:
            engine().RemoveModuleErrorCode(&module, false);
            return;
        }
    }

    // The status lines that tell why a procedure's lines were left alone.
    Lines JumpStatus() {
        // Keeps only the lines that give a jump or Erl reason, so progress and other status lines
        // do not disturb the comparison.
        Lines lines;
        for (const auto& line : Status())
            if (line.find(": it jumps to line ") != std::string::npos ||
                line.find(": it tests Erl.") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

// Every numbering command on a module whose procedures jump to line numbers in each way VB has, or
// test Erl: the structure check passes afterwards, those procedures keep their lines and numbers, and
// the other procedures come out as they would without the jumping ones beside them.
TEST_F(LineNumberJumpTest, ProceduresThatJumpToALineNumberKeepTheirNumbers) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"numbering the module", {Step::Number}},
        {"numbering each procedure", {Step::NumberEachProcedure}},
        {"un-numbering the module", {Step::UnNumber}},
        {"un-numbering each procedure", {Step::UnNumberEachProcedure}},
        {"inserting error handling with numbering", {Step::Insert, Step::Number}},
        {"removing error handling (the numbers go first)", {Step::UnNumber, Step::Remove}},
        {"insertion with numbering, then removal",
         {Step::Insert, Step::Number, Step::UnNumber, Step::Remove}},
        {"numbering twice, then un-numbering", {Step::Number, Step::Number, Step::UnNumberEachProcedure}},
    };
    const Lines fixture = ReadFixture("modJumps.bas");
    std::vector<std::string> allNames;
    for (const auto& [name, reason] : kJumping)
        allNames.push_back(name);
    allNames.insert(allNames.end(), kNotJumping.begin(), kNotJumping.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so the expected status is made only of this case's lines.
        clsMessages::Window().lbStatus.Clear();
        // The same steps on the module without its jumping procedures: what the others should become.
        auto& alone = Load(fixture);
        // The module is loaded from the fixture and then reloaded without the jumping procedures,
        // so it has a name and project as the full one does.
        alone.Load(WithoutJumping(alone));
        ASSERT_EQ(Faults(alone), "");
        for (const Step step : c.steps)
            Take(step, alone, kNotJumping);
        // Without jumping procedures no step may report a jump reason.
        EXPECT_EQ(JumpStatus(), Lines{});

        auto& module = Load(fixture);
        ASSERT_EQ(Faults(module), "");
        std::vector<Lines> before;
        for (const auto& [name, reason] : kJumping)
            before.push_back(ProcedureLines(module, name));
        for (const Step step : c.steps)
            Take(step, module, allNames);
        EXPECT_EQ(Faults(module), "");
        EXPECT_EQ(WithoutJumping(module), Visible(alone));
        // Each numbering or un-numbering step, whole module or per procedure, must give one status
        // line per jumping procedure in kJumping's order; insertion and removal steps give none.
        Lines expectedStatus;
        for (const Step step : c.steps) {
            if (step == Step::Insert || step == Step::Remove)
                continue;
            const bool numbering = step == Step::Number || step == Step::NumberEachProcedure;
            for (const auto& [name, reason] : kJumping)
                expectedStatus.push_back(name + " in " + module.Name() +
                                         (numbering ? " left unnumbered" : " keeps its line numbers") + ": " +
                                         reason + ".");
        }
        EXPECT_EQ(JumpStatus(), expectedStatus);
        // After an insertion that no later removal undoes, jumping procedures may have gained
        // handler lines but must keep all their own lines in order; otherwise they must be exactly
        // as before.
        const bool inserted = std::find(c.steps.begin(), c.steps.end(), Step::Insert) != c.steps.end() &&
                              std::find(c.steps.begin(), c.steps.end(), Step::Remove) == c.steps.end();
        for (std::size_t i = 0; i < std::size(kJumping); ++i) {
            const Lines after = ProcedureLines(module, kJumping[i].first);
            if (inserted)
                EXPECT_TRUE(IsSubsequence(before[i], after)) << kJumping[i].first;
            else
                EXPECT_EQ(after, before[i]) << kJumping[i].first;
        }
    }
}

// A selection that begins below a procedure's jump still leaves that procedure alone; the next
// procedure is numbered.
TEST_F(LineNumberJumpTest, ASelectionInsideAJumpingProcedureLeavesItAlone) {
    auto& module = Load({"Sub A()", "    GoSub 100", "    Exit Sub", "100 x = 1", "    Return", "End Sub", "",
                         "Sub B()", "    y = 2", "End Sub"});
    const Lines original = Visible(module);
    engine().SetStartLine(10);
    // The selection starts inside A below its GoSub; A is still judged by its whole text and left
    // alone, while B's only body line, index 8 of the list, gets 10.
    module.CodePane().SetSelection(4, 1, 10, 1);
    engine().NumberModule(&module, true);
    Lines expected = original;
    expected[8] = "10     y = 2";
    EXPECT_EQ(Visible(module), expected);
    EXPECT_EQ(Faults(module), "");
    EXPECT_EQ(JumpStatus(), (Lines{"A in " + module.Name() + " left unnumbered: it jumps to line 100."}));
    module.CodePane().SetSelection(4, 1, 10, 1);
    engine().UnNumberModule(&module, true);
    EXPECT_EQ(Visible(module), original);
}

// Declarations in #If branches: alternatives of one declaration make one procedure, named once; two
// whole procedures of one name are judged each by its own lines.
TEST_F(LineNumberJumpTest, ProceduresInConditionalBranches) {
    // In alternatives, two declarations in #If branches share one body that jumps to 10; in
    // twoBodies, R in the first branch jumps and R under #Else does not, so only the second R's
    // body line is renumbered, its 10 replaced by 0, or loses its number.
    const Lines alternatives = {"#If Win32 Then", "Sub A(x As Long)", "#Else",    "Sub A(x As Integer)",
                                "#End If",        "    GoTo 10",      "10 x = 1", "End Sub"};
    const Lines twoBodies = {"#If Win32 Then", "Sub R()", "    GoTo 10", "10 x = 1", "End Sub",
                             "#Else",          "Sub R()", "10 x = 2",    "End Sub",  "#End If"};
    for (const bool numbering : {true, false}) {
        SCOPED_TRACE(numbering ? "numbering" : "un-numbering");
        const char* const reason = numbering ? " left unnumbered" : " keeps its line numbers";
        auto run = [&](vbide::CodeModule& module) {
            if (numbering)
                engine().NumberModule(&module, false);
            else
                engine().UnNumberModule(&module, false);
        };
        clsMessages::Window().lbStatus.Clear();
        auto& one = Load(alternatives);
        run(one);
        EXPECT_EQ(Visible(one), alternatives);
        EXPECT_EQ(JumpStatus(), (Lines{"A in " + one.Name() + reason + ": it jumps to line 10."}));

        clsMessages::Window().lbStatus.Clear();
        auto& two = Load(twoBodies);
        run(two);
        Lines expected = twoBodies;
        expected[7] = numbering ? "0 x = 2" : "x = 2";
        EXPECT_EQ(Visible(two), expected);
        EXPECT_EQ(Faults(two), "");
        EXPECT_EQ(JumpStatus(), (Lines{"R in " + two.Name() + reason + ": it jumps to line 10."}));
    }
}

// The numbering pass compared with a plain line-by-line walk that asks the module about every line,
// on generated modules that mix the cases the rules tell apart, under varied options and selections.
// (A body line "If x Then _" followed by a number is a jump to that line, and "If Erl = 20" tests Erl:
// their procedure is left alone.)
namespace reference {

// Walks up from the line above, skipping blank and comment lines, and answers whether the nearest
// code line opens a Select Case, so a selection that starts between Select Case and its first Case
// still waits for that Case.
bool SelectCaseOpenAbove(vbide::CodeModule& module, long line) {
    for (long above = line - 1; above >= 1; --above) {
        const std::string_view text = vb::TrimBlanks(module.Line(above));
        if (text.empty() || text[0] == '\'')
            continue;
        return editing::OpensSelectCase(text);
    }
    return false;
}

// A second walk of the numbering rules that asks the module about each line: name and kind from
// ProcOfLine, restrictions per name, jump check and declaration end per procedure, and a number
// only for a body line that does not follow a continued line, is not an awaited first Case, and
// passes ValidLineForNumbering.
void NumberModule(CPilvex& engine, vbide::CodeModule& module, bool selectionOnly) {
    long first = module.CountOfDeclarationLines() + 1;
    long last = module.CountOfLines();
    if (selectionOnly) {
        long firstColumn = 0, lastColumn = 0;
        module.CodePane().GetSelection(first, firstColumn, last, lastColumn);
    }
    const long increment = engine.LineIncrement();
    // A start below 0 counts from 0 and an empty delimiter writes a blank, as the earlier tests
    // expect; number starts one increment below the base, so the first addition gives the base
    // itself.
    const long base = engine.StartLine() > 0 ? engine.StartLine() : 0;
    const std::string delimiter = engine.LineDelimiter().empty() ? std::string(" ") : engine.LineDelimiter();
    long number = base - increment;
    std::string previousName;
    long previousKind = -1;
    bool started = false;
    bool fails = false;
    std::string previousText;
    std::string previousCode;
    long declarationEnd = 0;
    bool afterEnd = false;
    bool jumps = false;
    // The physical line above the first one tells whether the first line continues it; first may
    // be one past the end when a selection reaches past the last line.
    std::string previousPhysical =
        first > 1 && first <= module.CountOfLines() + 1 ? std::string(module.Line(first - 1)) : "";
    editing::FirstCaseTracker firstCase(first > 1 && SelectCaseOpenAbove(module, first));
    for (long line = first; line <= last; ++line) {
        long kind = 0;
        const std::string name = module.ProcOfLine(line, kind);
        // A change of name resets the restriction check and, with ResetLines, the numbering; a
        // change of kind alone, as from Get to Let of one property, only starts a new procedure.
        const bool nameChanged = !started || name != previousName;
        const bool procedureChanged = nameChanged || kind != previousKind;
        if (nameChanged) {
            fails = false;
            if (!name.empty()) {
                std::string kindWord;
                engine.GetNextProc(module, line, kindWord);
                const long declaration = module.ProcBodyLine(name, kind);
                std::string declarationText(module.Line(declaration));
                // Joins continued declaration lines with CR LF, so FailRestrictions sees the whole
                // declaration, including a comment on its last line.
                for (long l = declaration; l < module.CountOfLines() && editing::Continues(module.Line(l));
                     ++l)
                    declarationText.append("\r\n").append(module.Line(l + 1));
                fails = engine.FailRestrictions(kindWord, name, declarationText);
            }
            previousName = name;
            if (engine.ResetLines()) {
                number = base - increment;
                previousText.clear();
            }
        }
        // A second declaration under the same name and kind, as in #If branches, starts a new
        // procedure although ProcOfLine reports no change.
        const bool declares =
            !name.empty() && line > declarationEnd && editing::DeclaresProcedure(module.Line(line));
        if (procedureChanged || declares) {
            declarationEnd = 0;
            afterEnd = false;
            jumps = false;
            if (!name.empty()) {
                const long declaration = declares ? line : module.ProcBodyLine(name, kind);
                jumps = static_cast<bool>(editing::LineNumberJump(module, declaration)); // numbers are labels
                // declarationEnd is the last line of the declaration with its continuations;
                // afterEnd is set at once for a procedure that ends on its declaration line.
                declarationEnd = editing::AfterDeclaration(module, declaration, module.CountOfLines()) - 1;
                afterEnd = editing::EndsOnItsDeclaration(module, declaration);
                for (long above = declarationEnd + 1; above < line; ++above) // entered below its End
                    afterEnd = afterEnd || CPilvex::IsEndProc(engine.RemoveLineNumber(module.Line(above)));
            }
            // Each new procedure drops a Select Case awaited above it, except on the walk's first
            // line, which keeps what SelectCaseOpenAbove found.
            if (started)
                firstCase = editing::FirstCaseTracker();
            previousKind = kind;
        }
        started = true;
        const std::string original(module.Line(line));
        const bool inBody = !name.empty() && line > declarationEnd && !afterEnd;
        const std::string text = engine.RemoveLineNumber(original);
        if (!name.empty() && !fails && !jumps) {
            // previousCode keeps the last text of the procedure that is neither blank nor a
            // comment, the previous line ValidLineForNumbering judges by, for example to tell a
            // first Case.
            if (!vb::TrimBlanks(previousText).empty() && previousText[0] != '\'')
                previousCode = previousText;
            // A comment mark followed by a blank, as in "' note", never gets a number and never
            // becomes previousText; "'note" goes on to ValidLineForNumbering.
            if (!CPilvex::MatchFirstToken(text, "'")) {
                if (inBody && !editing::Continues(previousPhysical) && !firstCase.Awaiting() &&
                    engine.ValidLineForNumbering(previousCode, text)) {
                    number += increment;
                    module.ReplaceLine(line, std::to_string(number) + delimiter + text);
                }
                previousText = text;
            }
        }
        if (inBody) {
            // firstCase sees every body line, numbered or not, so a Select Case in a restricted or
            // jumping procedure is still followed to its first Case.
            firstCase.See(text);
            if (CPilvex::IsEndProc(text))
                afterEnd = true;
        }
        previousPhysical = original;
    }
}

// A module of procedures of every shape, with bodies drawn from lines the numbering rules tell apart.
Lines GeneratedModule(unsigned seed) {
    // Body lines picked to hit each rule: blanks, comments of both spellings, Rem, Dims,
    // continuations, Select Case and its Cases, directives, labels, already-numbered lines with
    // several delimiters, keywords inside strings, a Resume 10 jump and two uses of Erl.
    static const char* const kBody[] = {
        "",
        "    ",
        "' note",
        "'note",
        "    ' indented note",
        "    Rem note",
        "Dim x As Long",
        "    Dim y",
        "    x = 1",
        "x = 2",
        "    x = 1 + _",
        "        2",
        "    If x Then _",
        "    Select Case x",
        "    Select Case y ' which",
        "    Case 1",
        "    Case 2: x = 1",
        "    Case Else",
        "    End Select",
        "#If Win32 Then",
        "#ElseIf Win16 Then",
        "#Else",
        "#End If",
        "L1:",
        "L2: x = 1",
        "10 x = 1",
        "20: y = 2",
        "30\tz = 3",
        "40",
        "    If a Then x = 1 Else y = 2",
        "    End If",
        "    Static s As Long",
        "    Const c = 1",
        "    x = \"End Sub\"",
        "    Exit Sub",
        "    Debug.Print \"Sub\": x = 1",
        "    Type = 1",
        "    Option1.Value = 1",
        "    #Const Debugging = 1",
        "    If x < 3 Then Resume 10",
        "    If x Then On Error GoTo 0",
        "    If Erl = 20 Then Resume Next",
        "    If Erl <> 0 Then MsgBox \"line \" & Erl",
    };
    // The seed alone fixes the module, so a failing seed gives the same module again.
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto body = [&](Lines& lines) {
        const std::size_t count = pick(12);
        for (std::size_t i = 0; i < count; ++i)
            lines.push_back(kBody[pick(std::size(kBody))]);
    };
    Lines lines = {"Option Explicit", "Private m As Long"};
    if (pick(2) == 0)
        lines.push_back("' declarations end here");
    const std::size_t procedures = 1 + pick(8);
    for (std::size_t p = 0; p < procedures; ++p) {
        const std::string n = std::to_string(p);
        // The seven shapes: a plain Sub, a Function with a continued declaration, a Get and Let
        // pair, a one-line Sub, alternative declarations in #If branches, two Static Subs of one
        // name in separate branches, and a Function whose End shares its line with a statement.
        switch (pick(7)) {
        case 0:
            lines.push_back("Sub P" + n + "()");
            body(lines);
            lines.push_back("End Sub");
            break;
        case 1:
            lines.push_back("Public Function F" + n + "(a, _");
            lines.push_back("    b) As Long");
            body(lines);
            lines.push_back("End Function");
            break;
        case 2:
            lines.push_back("Property Get V" + n + "() As Long");
            body(lines);
            lines.push_back("End Property");
            lines.push_back("Property Let V" + n + "(x As Long)");
            body(lines);
            lines.push_back("End Property");
            break;
        case 3:
            lines.push_back("Private Sub One" + n + "(): x = 1: End Sub");
            break;
        case 4:
            lines.insert(lines.end(), {"#If Win32 Then", "Sub D" + n + "(a As Long)", "#Else",
                                       "Sub D" + n + "(a As Integer)", "#End If"});
            body(lines);
            lines.push_back("End Sub");
            break;
        case 5:
            lines.push_back("#If Win32 Then");
            lines.push_back("Static Sub R" + n + "()");
            body(lines);
            lines.push_back("End Sub");
            lines.push_back("#Else");
            lines.push_back("Static Sub R" + n + "()");
            body(lines);
            lines.push_back("End Sub");
            lines.push_back("#End If");
            break;
        default:
            lines.push_back("Friend Function G" + n + "() As Long");
            body(lines);
            lines.push_back("    G" + n + " = 1: End Function");
            break;
        }
        if (pick(2) == 0)
            lines.push_back("' after " + n);
        if (pick(2) == 0)
            lines.push_back("");
    }
    return lines;
}

} // namespace reference

TEST_F(NumberingTest, NumbersAsALineByLineWalkWouldOnGeneratedModules) {
    const char* const delimiters[] = {" ", ":", "\t", "", " : "};
    for (unsigned seed = 0; seed < 400; ++seed) {
        // A second generator, seeded differently, draws the options: a start of -5, 5 or 15, an
        // increment of 1 to 10, each flag and one delimiter.
        std::mt19937 random(seed * 7919u + 1);
        engine().SetStartLine(static_cast<long>(random() % 3) * 10 - 5);
        engine().SetLineIncrement(static_cast<short>(1 + random() % 10));
        engine().SetResetLines(random() % 2 == 0);
        engine().SetNumberBlankLines(random() % 2 == 0);
        engine().SetNumberCommentLines(random() % 2 == 0);
        engine().SetNumberDims(random() % 2 == 0);
        engine().SetLineDelimiter(delimiters[random() % std::size(delimiters)]);
        const Lines source = reference::GeneratedModule(seed);
        auto& numbered = Load(source);
        // Two modules from the same source: one for the engine and one for the reference walk.
        auto& expected = Load(source);
        // One run in four numbers a selection from a random first line to a random last line that
        // does not pass the end.
        const bool selection = random() % 4 == 0;
        if (selection) {
            const long first = 1 + static_cast<long>(random() % source.size());
            const long last = first + static_cast<long>(random() % (source.size() - first + 1));
            numbered.CodePane().SetSelection(first, 1, last, 1);
            expected.CodePane().SetSelection(first, 1, last, 1);
        }
        for (int round = 0; round < 2; ++round) { // the second round renumbers
            engine().NumberModule(&numbered, selection);
            reference::NumberModule(engine(), expected, selection);
            ASSERT_EQ(Visible(numbered), Visible(expected)) << "seed " << seed << ", round " << round;
        }
    }
}

// ---- Cancel ----

class CancelTest : public EditingTest {
protected:
    // The Cancel button pressed during the first pump of the run.
    void CancelAtFirstPump() {
        // win::Post queues the callback to run at the next message pump, which the engine runs
        // while it works, so Cancel is set in the middle of a run.
        win::Post([] { goEngine->SetCancel(true); });
    }
};

TEST_F(CancelTest, EachLoopStopsAtItsNextPoll) {
    const Lines source = {"Sub A()",   "    ' one", "    x = 1", "End Sub",   "Sub B()", "    ' two",
                          "    y = 1", "End Sub",   "Sub C()",   "    z = 1", "End Sub"};
    {
        auto& module = Load(source);
        // Set before the run to show that the run clears it at its start rather than stopping at
        // once.
        engine().SetCancel(true);
        CancelAtFirstPump();
        Insert(module); // cleared at the start, set by the first pump, seen after the first procedure
        EXPECT_GT(LineOf(module, "A_ErrorHandler:"), 0);
        EXPECT_EQ(LineOf(module, "B_ErrorHandler:"), 0);
        EXPECT_TRUE(engine().Cancel());
    }
    {
        engine().SetCancel(false);
        auto& module = Load(source);
        Insert(module);
        CancelAtFirstPump();
        // Removal stops after A, so B keeps its handler.
        engine().RemoveModuleErrorCode(&module, false);
        EXPECT_EQ(LineOf(module, "A_ErrorHandler:"), 0);
        EXPECT_GT(LineOf(module, "B_ErrorHandler:"), 0);
    }
    {
        auto& module = Load({"Sub A()", "    w = 0", "    ' one", "    x = 1", "End Sub"});
        CancelAtFirstPump();
        engine().NumberModule(&module, false); // the first comment line pumps
        // "w = 0" is numbered before the first pump, and the cancel takes effect before "x = 1".
        EXPECT_EQ(module.Line(2), "0     w = 0");
        EXPECT_EQ(module.Line(4), "    x = 1");
    }
}

} // namespace
