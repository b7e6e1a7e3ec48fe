// The script hook: validation of the user's script, and its answers per procedure.
#include "addin/engine/clsScripter.h"

#include "platform/com/CreateObject.h"
#include "platform/script/ScriptControlClass.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TestUser.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

// Joins the lines with CRLF and no trailing break; an empty list gives an empty string.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) {
        if (!out.empty())
            out += "\r\n";
        out += line;
    }
    return out;
}

// SetUp and TearDown both register the standard control class, so a test that revokes or replaces
// the factory still leaves the normal control for the next test.
class ScriptHook : public testing::Test {
protected:
    void SetUp() override { script::RegisterScriptControlClass(); }
    void TearDown() override { script::RegisterScriptControlClass(); }

    // Validates text and expects it to pass.
    void Accept(clsScripter& hook, std::string text) {
        std::string message = "untouched";
        ASSERT_EQ(hook.Validate(text, message), errSCRIPT_OK) << message;
        EXPECT_EQ(message, "untouched"); // success leaves Message alone
    }

    struct Answer {
        ScriptErrors result;
        std::string newCode;
    };
    // newCode starts as "sentinel", so each expected value proves that Process wrote NewCode.
    Answer Run(clsScripter& hook, std::string procCode) {
        Answer a{errSCRIPT_OK, "sentinel"};
        a.result = hook.Process(procCode, a.newCode);
        return a;
    }

    win::TestMachine m_machine;
    ui::TestUser m_user; // any message box the hook shows unasked fails the test
};

// The script echoes its argument: Validate's empty run answers "", and a procedure gets its own
// text back as a replacement, with errSCRIPT_OK.
const std::string kEcho = Lines({"Function Process(ProcCode)", "  Process = ProcCode", "End Function"});

// ---- Validate ----

struct ValidateCase {
    // This text becomes the test's name once every character that is not a letter or digit is
    // dropped.
    const char* what;
    std::string stored; // set through Script before validating ("" for none)
    std::string text;   // ScriptText given to Validate
    ScriptErrors result;
    std::string message; // the whole expected Message
};

class ScriptHookValidate : public ScriptHook, public testing::WithParamInterface<ValidateCase> {};

// Each case gets a fresh hook; Validated must be false before and true only after success, and the
// caller's text must stay as it was given.
TEST_P(ScriptHookValidate, AnswersItsCodeAndMessage) {
    const ValidateCase& c = GetParam();
    clsScripter hook;
    if (!c.stored.empty())
        hook.Script(c.stored);
    // The text is copied so it can be compared with the case's text after Validate.
    std::string text = c.text;
    std::string message = "untouched";
    EXPECT_FALSE(hook.Validated());
    EXPECT_EQ(hook.Validate(text, message), c.result);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(text, c.text); // the caller's text is not changed
    EXPECT_EQ(hook.Validated(), c.result == errSCRIPT_OK);
}

// Blanks given as ScriptText are non-empty, so they replace the stored script and then trim to
// nothing. The head is matched with its parameter name but without regard to case. Errors found by
// AddCode carry a period after the line number, and errors from the empty-text run carry none. In
// that run Left gets the length InStr("", "(") - 1 = -1, and with AllowUI off MsgBox fails with
// Permission denied.
const ValidateCase kValidateCases[] = {
    {"nothing at all", "", "", errSCRIPT_EMPTY, "No text in script."},
    {"only blanks", "", "    ", errSCRIPT_EMPTY, "No text in script."},
    {"blanks replace a stored script", kEcho, "  ", errSCRIPT_EMPTY, "No text in script."},
    {"no Process function", "", "Function Other(x)\r\nEnd Function", errSYNTAX_ERR,
     "Script MUST have a Function Process(ProcCode)"},
    {"Process with another parameter name", "", "Function Process(Code)\r\nEnd Function", errSYNTAX_ERR,
     "Script MUST have a Function Process(ProcCode)"},
    {"lower case head is accepted", "", "function process(proccode)\r\n  process = \"X\"\r\nend function",
     errSCRIPT_OK, "untouched"},
    {"an empty text validates the stored script", kEcho, "", errSCRIPT_OK, "untouched"},
    {"syntax error in the third line", "",
     Lines({"Function Process(ProcCode)", "  Dim x", "  x = = 1", "End Function"}), errSYNTAX_ERR,
     "Error in Script at line 3.\r\nSyntax error"},
    {"block not closed", "",
     Lines({"Function Process(ProcCode)", "  If ProcCode = \"\" Then", "End Function"}), errSYNTAX_ERR,
     "Error in Script at line 3.\r\nExpected 'If'"},
    {"fails only when run with an empty text", "",
     Lines({"Function Process(ProcCode)", "  Process = Left(ProcCode, InStr(ProcCode, \"(\") - 1)",
            "End Function"}),
     errSYNTAX_ERR, "Error in Script at line 2\r\nInvalid procedure call or argument"},
    {"statements outside the function fail when added", "",
     Lines({"x = 1 / 0", "Function Process(ProcCode)", "End Function"}), errSYNTAX_ERR,
     "Error in Script at line 1.\r\nDivision by zero"},
    {"the script cannot show a message box", "",
     Lines({"Function Process(ProcCode)", "  MsgBox ProcCode", "End Function"}), errSYNTAX_ERR,
     "Error in Script at line 2\r\nPermission denied"},
};

// For example, "nothing at all" becomes "nothingatall"; the stripped names must stay unique within
// the suite.
INSTANTIATE_TEST_SUITE_P(Table, ScriptHookValidate, testing::ValuesIn(kValidateCases),
                         [](const testing::TestParamInfo<ValidateCase>& testCase) {
                             std::string name;
                             for (const char* p = testCase.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// Validate's result is not checked here, only the text it stores.
TEST_F(ScriptHook, ValidateStoresANonEmptyTextAsTheScript) {
    clsScripter hook;
    EXPECT_EQ(hook.Script(), "");
    std::string text = "  " + kEcho + "  ";
    std::string message;
    hook.Validate(text, message);
    EXPECT_EQ(hook.Script(), text); // stored as given; only the code added to the control is trimmed
}

// ---- Process ----

struct AnswerCase {
    const char* what;
    const char* body; // the statements of Process
    ScriptErrors result;
    const char* newCode; // nullptr: the procedure's own text
};

class ScriptHookProcess : public ScriptHook, public testing::WithParamInterface<AnswerCase> {};

// Each body is wrapped in the Process head and End Function and must pass validation, so bodies
// that fail only on real text guard themselves with ProcCode <> "".
TEST_P(ScriptHookProcess, TurnsTheAnswerIntoAResult) {
    const AnswerCase& c = GetParam();
    clsScripter hook;
    Accept(hook, std::string("Function Process(ProcCode)\r\n") + c.body + "\r\nEnd Function");
    const std::string proc = "Sub A()\r\nEnd Sub";
    const Answer a = Run(hook, proc);
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.newCode, c.newCode ? std::string(c.newCode) : proc);
}

// Only the exact text "X" asks for the usual insertion. A Process that never assigns its result
// answers with an empty text and skips. Null and arrays cannot be turned into text, so the
// conversion fails just as a run-time error does, and NewCode keeps the procedure. The ProcCode <>
// "" guard keeps those failures out of Validate's empty run.
const AnswerCase kAnswerCases[] = {
    {"X inserts as usual", "Process = \"X\"", errPROCEDURE_NORMAL, "X"},
    {"lower case x replaces the text", "Process = \"x\"", errSCRIPT_OK, "x"},
    {"X with a blank replaces the text", "Process = \"X \"", errSCRIPT_OK, "X "},
    {"an empty answer skips", "Process = \"\"", errSKIP_PROCEDURE, ""},
    {"no answer at all skips", "Dim unused", errSKIP_PROCEDURE, ""},
    {"a number becomes its text", "Process = 5", errSCRIPT_OK, "5"},
    {"a Boolean becomes its text", "Process = (ProcCode <> \"\")", errSCRIPT_OK, "True"},
    {"Null cannot be text", "If ProcCode <> \"\" Then Process = Null", errSYNTAX_ERR, nullptr},
    {"an array cannot be text", "If ProcCode <> \"\" Then Process = Array(1)", errSYNTAX_ERR, nullptr},
    {"a run-time error fails", "If ProcCode <> \"\" Then Process = 1 / 0", errSYNTAX_ERR, nullptr},
    {"an error the script handles itself does not", "On Error Resume Next\r\nx = 1 / 0\r\nProcess = \"X\"",
     errPROCEDURE_NORMAL, "X"},
};

// These names are built the same way as in the Validate table.
INSTANTIATE_TEST_SUITE_P(Table, ScriptHookProcess, testing::ValuesIn(kAnswerCases),
                         [](const testing::TestParamInfo<AnswerCase>& testCase) {
                             std::string name;
                             for (const char* p = testCase.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// Script only stores the text, so the control has no Process and Run fails.
TEST_F(ScriptHook, ProcessBeforeAnyValidationFailsAndKeepsTheText) {
    clsScripter hook;
    hook.Script(kEcho); // stored, but never handed to the control
    const Answer a = Run(hook, "Sub A()\r\nEnd Sub");
    EXPECT_EQ(a.result, errSYNTAX_ERR);
    EXPECT_EQ(a.newCode, "Sub A()\r\nEnd Sub");
}

// The broken text fails at AddCode, so the control still holds the first definition, and Process
// keeps running it.
TEST_F(ScriptHook, ARejectedScriptLeavesTheEarlierOneRunning) {
    clsScripter hook;
    Accept(hook, "Function Process(ProcCode)\r\nProcess = \"first\"\r\nEnd Function");
    std::string broken = "Function Process(ProcCode)\r\nProcess = (\r\nEnd Function";
    std::string message;
    EXPECT_EQ(hook.Validate(broken, message), errSYNTAX_ERR);
    EXPECT_EQ(Run(hook, "Sub A()\r\nEnd Sub").newCode, "first");
}

// Script replaces only the stored text; Process keeps running the validated code until an empty
// Validate takes up the stored text.
TEST_F(ScriptHook, ApplyingAScriptWithoutValidatingKeepsTheValidatedCode) {
    clsScripter hook;
    Accept(hook, "Function Process(ProcCode)\r\nProcess = \"validated\"\r\nEnd Function");
    hook.Script("Function Process(ProcCode)\r\nProcess = \"applied\"\r\nEnd Function");
    EXPECT_EQ(hook.Script(), "Function Process(ProcCode)\r\nProcess = \"applied\"\r\nEnd Function");
    EXPECT_EQ(Run(hook, "Sub A()\r\nEnd Sub").newCode, "validated");
    // Validating with an empty editor now checks and adds the applied text.
    std::string empty;
    std::string message;
    EXPECT_EQ(hook.Validate(empty, message), errSCRIPT_OK);
    EXPECT_EQ(Run(hook, "Sub A()\r\nEnd Sub").newCode, "applied");
}

// Each validation adds its code again; a later definition of Process replaces the earlier one.
TEST_F(ScriptHook, TheLatestValidatedDefinitionRuns) {
    clsScripter hook;
    Accept(hook, "Function Process(ProcCode)\r\nProcess = \"one\"\r\nEnd Function");
    Accept(hook, "Function Process(ProcCode)\r\nProcess = \"two\"\r\nEnd Function");
    EXPECT_EQ(Run(hook, "Sub A()\r\nEnd Sub").newCode, "two");
}

// A script that never ends is stopped by the control's time-out (the hook sets none of its own) and
// counts as a failing script. The control here reads a clock that jumps ahead, so the default
// time-out of ten seconds passes after a little work.
TEST_F(ScriptHook, ARunawayScriptIsStoppedAndCountsAsFailing) {
    // Each clock read adds 100 ms, so the ten-second time-out is reached after 100 reads; the test
    // shares the counter so it can see whether the clock was read.
    auto now = std::make_shared<long>(0);
    // This factory replaces the standard class for this test only; TearDown registers the standard
    // one again.
    com::RegisterFactory(script::ScriptControlClsid(), script::kScriptControlProgId, [now] {
        auto control = std::make_shared<script::ScriptControlObject>();
        control->Control().SetClock([now] { return std::chrono::milliseconds(*now += 100); });
        return control;
    });
    clsScripter hook;
    const std::string runaway = Lines({"Function Process(ProcCode)", "  Do While ProcCode <> \"\"", "  Loop",
                                       "  Process = \"X\"", "End Function"});
    Accept(hook, runaway); // with an empty text the loop never runs
    EXPECT_FALSE(hook.TimedOut());
    // A real procedure text makes the loop run, so this Run times out, fails and marks the hook.
    const Answer a = Run(hook, "Sub A()\r\nEnd Sub");
    EXPECT_EQ(a.result, errSYNTAX_ERR);
    EXPECT_EQ(a.newCode, "Sub A()\r\nEnd Sub");
    EXPECT_TRUE(hook.TimedOut());
    // The script is not run again: an answer comes at once, before the clock is read again.
    const long before = *now;
    const Answer b = Run(hook, "Sub B()\r\nEnd Sub");
    EXPECT_EQ(b.result, errSYNTAX_ERR);
    EXPECT_EQ(b.newCode, "Sub B()\r\nEnd Sub");
    // An unchanged counter shows that the control did not run at all for the second procedure.
    EXPECT_EQ(*now, before);
    // A script validated again runs again.
    Accept(hook, kEcho);
    // Validating again clears the mark, and kEcho then returns the procedure's own text.
    EXPECT_FALSE(hook.TimedOut());
    EXPECT_EQ(Run(hook, "Sub C()\r\nEnd Sub").newCode, "Sub C()\r\nEnd Sub");

    std::string always = Lines({"Function Process(ProcCode)", "  Do", "  Loop", "End Function"});
    std::string message;
    EXPECT_EQ(hook.Validate(always, message), errSYNTAX_ERR);
    EXPECT_EQ(message.rfind("Error in Script at line 2\r\n", 0), 0u) << message;
}

// With the factory revoked, creation fails with error 429, the report is answered Abort, and the
// hook carries on without a control.
TEST_F(ScriptHook, WithoutAScriptControlTheReportIsShownAndEveryProcedureFails) {
    com::RevokeFactory(script::ScriptControlClsid());
    m_user.ExpectMessage("Error 429").WithStyle(50).Answer(ui::vbAbort);
    clsScripter hook;
    EXPECT_FALSE(hook.HasScriptControl());
    std::string message;
    std::string text = kEcho;
    EXPECT_EQ(hook.Validate(text, message), errSYNTAX_ERR);
    EXPECT_EQ(message, "The script engine could not be created.");
    const Answer a = Run(hook, "Sub A()\r\nEnd Sub");
    EXPECT_EQ(a.result, errSYNTAX_ERR);
    EXPECT_EQ(a.newCode, "Sub A()\r\nEnd Sub");
}

// ---- Scripts as users write them ----

struct RealisticCase {
    const char* procedure;
    ScriptErrors result;
    const char* newCode; // nullptr: unchanged
};

// All cases run on one hook in the order given, so a script that keeps state between calls sees
// the earlier procedures; a nullptr expects the text unchanged.
void RunRealistic(clsScripter& hook, std::initializer_list<RealisticCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        std::string proc = c.procedure;
        std::string newCode;
        EXPECT_EQ(hook.Process(proc, newCode), c.result);
        EXPECT_EQ(newCode, c.newCode ? std::string(c.newCode) : std::string(c.procedure));
    }
}

// The name of the procedure, from its first line: scope and kind words removed, up to "(".
const char* const kProcedureName = R"(
Function ProcName(ProcCode)
    Dim head, words, i
    head = Split(ProcCode, vbCrLf)(0)
    If InStr(head, "(") > 0 Then head = Left(head, InStr(head, "(") - 1)
    words = Split(Trim(head), " ")
    ProcName = words(UBound(words))
End Function
)";

// Process exits at once on an empty ProcCode, so Validate's run passes, because Split("") gives no
// element 0 for ProcName to read. LCase makes form_Unload match too, while FormatTotal starts with
// "forma" and is wrapped.
TEST_F(ScriptHook, RealisticScriptSkipsFormEventProcedures) {
    clsScripter hook;
    Accept(hook, std::string(kProcedureName) + R"(
Function Process(ProcCode)
    If ProcCode = "" Then Exit Function
    If LCase(Left(ProcName(ProcCode), 5)) = "form_" Then
        Process = ""          ' leave form events alone
    Else
        Process = "X"
    End If
End Function)");
    // ProcName takes the last word before "(", so "Private Sub Form_Load()" gives "Form_Load",
    // whose first five letters in lower case are "form_".
    RunRealistic(hook,
                 {
                     {"Private Sub Form_Load()\r\n    Caption = \"x\"\r\nEnd Sub", errSKIP_PROCEDURE, ""},
                     {"Private Sub form_Unload(Cancel As Integer)\r\nEnd Sub", errSKIP_PROCEDURE, ""},
                     {"Private Sub cmdOK_Click()\r\n    Unload Me\r\nEnd Sub", errPROCEDURE_NORMAL, "X"},
                     {"Public Function FormatTotal(ByVal n As Long) As String\r\nEnd Function",
                      errPROCEDURE_NORMAL, "X"},
                 });
}

// Appending vbCrLf and a blank before each Split guarantees an element 0, even for Validate's
// empty text; with no scope word, as in Sub D, the first word is "sub" and falls to Case Else.
TEST_F(ScriptHook, RealisticScriptInsertsOnlyIntoPublicProcedures) {
    clsScripter hook;
    Accept(hook, R"(
Function Process(ProcCode)
    Dim head
    head = LTrim(Split(ProcCode & vbCrLf, vbCrLf)(0))
    Select Case LCase(Split(head & " ", " ")(0))
        Case "private", "friend"
            Process = ""
        Case Else
            Process = "X"  ' Public, or no scope word: public by default
    End Select
End Function)");
    RunRealistic(hook, {
                           {"Private Sub A()\r\nEnd Sub", errSKIP_PROCEDURE, ""},
                           {"Friend Function B() As Long\r\nEnd Function", errSKIP_PROCEDURE, ""},
                           {"Public Sub C()\r\nEnd Sub", errPROCEDURE_NORMAL, "X"},
                           {"Sub D()\r\nEnd Sub", errPROCEDURE_NORMAL, "X"},
                           {"Public Property Get E() As String\r\nEnd Property", errPROCEDURE_NORMAL, "X"},
                       });
}

TEST_F(ScriptHook, RealisticScriptReplacesAProcedureText) {
    clsScripter hook;
    Accept(hook, R"(
' Marks procedures that still hold a TODO instead of wrapping them.
Function Process(ProcCode)
    Dim lines, i
    If InStr(1, ProcCode, "TODO", vbTextCompare) = 0 Then
        Process = "X"
        Exit Function
    End If
    lines = Split(ProcCode, vbCrLf)
    For i = 0 To UBound(lines)
        If InStr(1, lines(i), "todo", vbTextCompare) > 0 Then _
            lines(i) = Replace(lines(i), "TODO", "REVIEW", 1, -1, vbTextCompare)
    Next
    Process = "' Not wrapped: unfinished" & vbCrLf & Join(lines, vbCrLf)
End Function)");
    RunRealistic(hook, {
                           {"Sub A()\r\n    ' todo: finish\r\nEnd Sub", errSCRIPT_OK,
                            "' Not wrapped: unfinished\r\nSub A()\r\n    ' REVIEW: finish\r\nEnd Sub"},
                           {"Sub B()\r\n    x = 1\r\nEnd Sub", errPROCEDURE_NORMAL, "X"},
                       });
}

} // namespace

// The dictionary is created when AddCode runs the statements outside the functions, and it lives
// across calls. It compares names as text, so "total" counts as the already seen "Total".
// Validate's empty run finds no head and records nothing.
TEST_F(ScriptHook, RealisticScriptWithAClassARegExpAndADictionary) {
    clsScripter hook;
    Accept(hook, R"vbs(
' Wraps each procedure name once: a second procedure of a name already seen is left alone, and
' event handlers (an underscore between control and event) are skipped.
Class ProcedureHead
    Private m_re
    Public Kind, Name
    Private Sub Class_Initialize()
        Set m_re = New RegExp
        m_re.Pattern = "^\s*(?:(?:Public|Private|Friend)\s+)?(?:Static\s+)?(Sub|Function|Property\s+\w+)\s+(\w+)"
        m_re.IgnoreCase = True
    End Sub
    Public Function Read(text)
        Dim found
        Set found = m_re.Execute(text)
        Read = found.Count > 0
        If Read Then
            Kind = found(0).SubMatches(0)
            Name = found(0).SubMatches(1)
        End If
    End Function
    Public Property Get IsEvent()
        IsEvent = InStr(Name, "_") > 0
    End Property
End Class

Dim seen
Set seen = CreateObject("Scripting.Dictionary")
seen.CompareMode = vbTextCompare

Function Process(ProcCode)
    Dim head
    Set head = New ProcedureHead
    If Not head.Read(ProcCode) Then
        Process = "X"
    ElseIf head.IsEvent Or seen.Exists(head.Name) Then
        Process = ""
    Else
        seen(head.Name) = head.Kind
        Process = "X"
    End If
End Function)vbs");
    // The order matters, because total is skipped only since Total came first. cmdOK_Click is
    // skipped for its underscore, the pattern allows Static, and a text with no procedure head is
    // wrapped.
    RunRealistic(hook, {
                           {"Private Sub cmdOK_Click()\r\nEnd Sub", errSKIP_PROCEDURE, ""},
                           {"Public Function Total() As Long\r\nEnd Function", errPROCEDURE_NORMAL, "X"},
                           {"Private Property Get total() As Long\r\nEnd Property", errSKIP_PROCEDURE, ""},
                           {"Static Sub Remember()\r\nEnd Sub", errPROCEDURE_NORMAL, "X"},
                           {"' just a comment", errPROCEDURE_NORMAL, "X"},
                       });
}
