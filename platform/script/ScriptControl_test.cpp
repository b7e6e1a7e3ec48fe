// The script control's interface: language, code, Eval and Run, the Error object, and the limits
// that stop a runaway script.
#include "platform/script/ScriptControl.h"
#include "platform/vb/TestError.h"

#include "platform/com/CreateObject.h"
#include "platform/script/ScriptControlClass.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/Conversion.h"
#include "platform/win/TestMachine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace script {
namespace {

using vb::Variant;

ScriptControl& Ready(ScriptControl& sc) {
    sc.SetLanguage("VBScript");
    return sc;
}

// A clock that moves one millisecond each time it is read, so a time-out comes after a known
// number of reads instead of real time.
ScriptControl::Clock SteppingClock() {
    auto now = std::make_shared<long>(0);
    return [now] { return std::chrono::milliseconds(++*now); };
}

TEST(ScriptControl, NeedsItsLanguageBeforeCode) {
    ScriptControl sc;
    EXPECT_VB_ERROR(err::Fail, sc.AddCode("x = 1"));
    EXPECT_VB_ERROR(err::Fail, sc.Eval("1"));
    EXPECT_VB_ERROR(vb::err::InvalidPropertyValue, sc.SetLanguage("JScript"));
    sc.SetLanguage("vbscript");
    EXPECT_EQ(sc.Language(), "VBScript");
    EXPECT_EQ(sc.Eval("1 + 1"), Variant(std::int16_t{2}));
}

TEST(ScriptControl, DefaultsAndPropertyChecks) {
    ScriptControl sc;
    EXPECT_EQ(sc.Timeout(), 10000);
    EXPECT_TRUE(sc.AllowUI());
    EXPECT_VB_ERROR(vb::err::InvalidPropertyValue, sc.SetTimeout(-2));
    sc.SetTimeout(-1);
    EXPECT_EQ(sc.Timeout(), -1);
    sc.SetClock({}); // an empty clock means the real one
    sc.SetTimeout(1000);
    EXPECT_EQ(Ready(sc).Eval("1"), Variant(std::int16_t{1}));
}

TEST(ScriptControl, SettingTheLanguageAgainOrResetDiscardsCode) {
    ScriptControl sc;
    Ready(sc).AddCode("Function F()\r\nF = 1\r\nEnd Function\r\ng = 5\r\n");
    sc.Reset();
    EXPECT_VB_ERROR(err::UnknownName, sc.Run("F"));
    EXPECT_EQ(sc.Eval("IsEmpty(g)"), Variant(true));
    sc.AddCode("Function F()\r\nF = 1\r\nEnd Function\r\n");
    sc.SetLanguage("VBScript");
    EXPECT_VB_ERROR(err::UnknownName, sc.Run("F"));
}

TEST(ScriptControl, RunCallsByNameInAnyCaseWithByValArguments) {
    ScriptControl sc;
    Ready(sc).AddCode(
        "Function Join2(a, b)\r\n  Join2 = a & \"+\" & b\r\n  a = \"changed\"\r\nEnd Function\r\n");
    EXPECT_EQ(sc.Run("JOIN2", {Variant("x"), Variant(3)}), Variant("x+3"));
    EXPECT_VB_ERROR(err::WrongArguments, sc.Run("Join2", {Variant("x")}));
    EXPECT_EQ(sc.Error().Number(), err::WrongArguments);
}

TEST(ScriptControl, RunOfAnUnknownNameLeavesTheErrorObjectClear) {
    ScriptControl sc;
    Ready(sc);
    EXPECT_VB_ERROR(vb::err::DivisionByZero, sc.AddCode("x = 1 / 0"));
    EXPECT_VB_ERROR(err::UnknownName, sc.Run("Process", {Variant("")}));
    EXPECT_EQ(sc.Error().Number(), 0);
}

TEST(ScriptControl, ResultsThatAreNoPlainValueCannotCross) {
    ScriptControl sc;
    Ready(sc).AddCode("Function A()\r\nA = Array(1)\r\nEnd Function\r\n");
    EXPECT_VB_ERROR(vb::err::TypeMismatch, sc.Run("A"));
    try {
        sc.Run("A");
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Description(), "Type mismatch: 'array'");
    }
    EXPECT_EQ(sc.Error().Number(), 0); // the script did nothing wrong
    EXPECT_EQ(sc.Eval("Nothing"), Variant(vb::ObjectRef{}));
    EXPECT_EQ(sc.Eval("Null"), Variant(vb::Null{}));
}

// Objects a script links in a cycle go with the engine (at Reset); an object the host still holds
// keeps what it holds.
TEST(ScriptControl, ReferenceCyclesAreReleasedWithTheEngine) {
    struct Probe final : vb::Object {
        bool* gone = nullptr;
        ~Probe() override { *gone = true; }
    };
    bool gone = false;
    ScriptControl sc;
    auto probe = std::make_shared<Probe>();
    probe->gone = &gone;
    Ready(sc).AddObject("probe", probe);
    probe.reset();
    sc.AddCode("Class Node\r\n  Public Other, Held\r\nEnd Class\r\n"
               "Set a = New Node\r\nSet b = New Node\r\nSet a.Other = b\r\nb.Other = Array(a)\r\n"
               "Set a.Held = probe\r\n"
               "Set d = CreateObject(\"Scripting.Dictionary\")\r\nd.Add d, a\r\n"
               "Set k = CreateObject(\"Scripting.Dictionary\")\r\nk.Add \"n\", 5\r\nSet b.Held = k\r\n"
               "Function Kept()\r\n  Set Kept = k\r\nEnd Function\r\n");
    const vb::ObjectRef kept = sc.Run("Kept").Object();
    EXPECT_FALSE(gone);
    sc.Reset(); // the engine goes with the script's variables and objects
    EXPECT_TRUE(gone);
    const auto dictionary = std::dynamic_pointer_cast<com::Dispatch>(kept);
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->Get("Item", {Variant("n")}), Variant(std::int16_t{5}));
}

// A long chain of objects the script still holds goes with the control without exhausting the stack.
TEST(ScriptControl, ALongChainOfDictionariesGoesWithTheControl) {
    auto sc = std::make_unique<ScriptControl>();
    Ready(*sc).SetTimeout(-1);
    sc->AddCode("Set p = Nothing\r\nFor i = 1 To 50000\r\n"
                "  Set d = CreateObject(\"Scripting.Dictionary\")\r\n  Set d(\"prev\") = p\r\n  Set p = "
                "d\r\nNext\r\n");
    EXPECT_EQ(sc->Eval("p.Count"), Variant(1L));
    sc.reset();
}

// An error a host object raises as an HRESULT reaches the script as VBScript's number for it.
TEST(ScriptControl, HostHResultsBecomeVBScriptNumbers) {
    struct Failing final : com::Dispatch {
        Failing() {
            DeclareMethod("Fail", [](com::Args& args) -> vb::Variant {
                throw vb::Error(vb::CLng(args.at(0)), "host text");
            });
        }
    };
    const struct {
        long hresult;
        long number;
    } cases[] = {
        {static_cast<long>(static_cast<std::int32_t>(0x80004001u)), 445}, // E_NOTIMPL
        {static_cast<long>(static_cast<std::int32_t>(0x80020005u)), 13},  // DISP_E_TYPEMISMATCH
        {static_cast<long>(static_cast<std::int32_t>(0x800A0035u)), 53},  // a VB error as an HRESULT
        {err::Fail, err::Fail},                                           // E_FAIL: as it is
        {5, 5},                                                           // a VB number: as it is
    };
    ScriptControl sc;
    Ready(sc).AddObject("host", std::make_shared<Failing>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hresult);
        EXPECT_VB_ERROR(c.number, sc.Eval("host.Fail(" + std::to_string(c.hresult) + ")"));
        EXPECT_EQ(sc.Error().Number(), c.number);
    }
}

// The control's Error object carries what Err.Raise gave.
TEST(ScriptControl, TheErrorObjectKeepsTheHelpReference) {
    ScriptControl sc;
    EXPECT_VB_ERROR(1000, Ready(sc).AddCode("Err.Raise 1000, \"App\", \"broke\", \"app.hlp\", 12"));
    EXPECT_EQ(sc.Error().HelpFile(), "app.hlp");
    EXPECT_EQ(sc.Error().HelpContext(), 12);
    EXPECT_EQ(sc.Error().Description(), "broke");
}

TEST(ScriptControl, AClassInstanceTheHostKeepsFailsOnceItsEngineIsGone) {
    ScriptControl sc;
    Ready(sc).AddCode("Class Counter\r\n  Public N\r\n  Function Up()\r\n    N = N + 1: Up = N\r\n"
                      "  End Function\r\nEnd Class\r\nFunction Make()\r\n  Set Make = New Counter\r\n"
                      "End Function\r\n");
    const auto counter = std::dynamic_pointer_cast<com::Dispatch>(sc.Run("Make").Object());
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Call("Up"), Variant(std::int16_t{1}));
    sc.Reset();
    EXPECT_ANY_THROW(counter->Call("Up"));
    EXPECT_ANY_THROW(counter->Let("N", Variant(std::int16_t{5})));
}

TEST(ScriptControl, ErrorObjectDescribesCompileAndRuntimeErrors) {
    ScriptControl sc;
    Ready(sc);
    EXPECT_VB_ERROR(1006, sc.AddCode("a = 1\r\nb = (2\r\n"));
    EXPECT_EQ(sc.Error().Description(), "Expected ')'");
    EXPECT_EQ(sc.Error().Source(), "Microsoft VBScript compilation error");
    EXPECT_EQ(sc.Error().Text(), "b = (2");
    EXPECT_EQ(sc.Error().Line(), 2);
    EXPECT_EQ(sc.Error().Column(), 6);

    EXPECT_VB_ERROR(13, sc.AddCode("a = 1\r\nb = a(2)\r\n"));
    EXPECT_EQ(sc.Error().Source(), "Microsoft VBScript runtime error");
    EXPECT_EQ(sc.Error().Text(), "");
    EXPECT_EQ(sc.Error().Line(), 2);

    // The next call starts with a clear Error object; Clear empties it too.
    EXPECT_EQ(sc.Eval("1"), Variant(std::int16_t{1}));
    EXPECT_EQ(sc.Error().Number(), 0);
    EXPECT_VB_ERROR(1023, sc.Eval("1 +"));
    sc.Error().Clear();
    EXPECT_EQ(sc.Error().Number(), 0);
    EXPECT_EQ(sc.Error().Description(), "");
}

TEST(ScriptControl, ACompileErrorAddsNothingOfTheCode) {
    ScriptControl sc;
    Ready(sc).AddCode("Function F()\r\nF = \"old\"\r\nEnd Function\r\n");
    EXPECT_NE(vb::testing::ErrorNumberOf(
                  [&] { sc.AddCode("Function F()\r\nF = \"new\"\r\nEnd Function\r\nx = (\r\n"); }),
              0);
    EXPECT_EQ(sc.Run("F"), Variant("old"));
}

TEST(ScriptControl, ARuntimeErrorInAddedCodeKeepsItsProcedures) {
    ScriptControl sc;
    EXPECT_VB_ERROR(vb::err::DivisionByZero,
                    Ready(sc).AddCode("Function F()\r\nF = 1\r\nEnd Function\r\nx = 1 / 0\r\n"));
    EXPECT_EQ(sc.Run("F"), Variant(std::int16_t{1}));
}

// Adding code that defines a procedure again replaces the earlier definition: Run and Eval then
// call the later one. Variables of the earlier code stay.
TEST(ScriptControl, ASecondDefinitionReplacesTheFirst) {
    ScriptControl sc;
    Ready(sc).AddCode(
        "Dim calls\r\nFunction Process(ProcCode)\r\n  calls = calls + 1\r\n  Process = \"first\"\r\n"
        "End Function\r\n");
    EXPECT_EQ(sc.Run("Process", {Variant("")}), Variant("first"));
    sc.AddCode("Dim calls\r\nFunction process(proccode)\r\n  calls = calls + 1\r\n  process = \"second\"\r\n"
               "End Function\r\n");
    EXPECT_EQ(sc.Run("Process", {Variant("")}), Variant("second"));
    EXPECT_EQ(sc.Eval("Process(\"\")"), Variant("second"));
    EXPECT_EQ(sc.Eval("calls"), Variant(std::int16_t{3}));
}

TEST(ScriptControl, StatementsOutsideProceduresRunWhenAdded) {
    ScriptControl sc;
    Ready(sc).AddCode("count = 1\r\n");
    sc.AddCode("count = count + 1\r\n");
    EXPECT_EQ(sc.Eval("count"), Variant(std::int16_t{2}));
}

TEST(ScriptControl, AllowUIOffMakesMessageBoxesFail) {
    ScriptControl sc;
    Ready(sc).SetAllowUI(false);
    EXPECT_VB_ERROR(vb::err::PermissionDenied, sc.Eval("MsgBox(\"hi\")"));
    EXPECT_EQ(sc.Error().Description(), "Permission denied");
}

// ---- Limits: a runaway script stops with an error and leaves the control usable ----

struct RunawayCase {
    const char* what;
    const char* code;
    long number;
};

class ScriptLimits : public testing::TestWithParam<RunawayCase> {};

TEST_P(ScriptLimits, StopARunawayScript) {
    const RunawayCase& c = GetParam();
    ScriptControl sc;
    Ready(sc).SetClock(SteppingClock());
    sc.SetTimeout(200);
    sc.SetMemoryLimit(8u << 20);
    EXPECT_VB_ERROR(c.number, sc.AddCode(c.code));
    EXPECT_EQ(sc.Error().Number(), c.number);
    EXPECT_GT(sc.Error().Line(), 0);
    // The control goes on working afterwards.
    EXPECT_EQ(sc.Eval("1 + 1"), Variant(std::int16_t{2}));
}

const RunawayCase kRunaways[] = {
    {"endless Do loop", "Do\r\nLoop\r\n", err::Timeout},
    {"endless loop with errors ignored", "On Error Resume Next\r\nDo\r\n  x = 1 / 0\r\nLoop\r\n",
     err::Timeout},
    {"endless While with an empty body", "While True\r\nWend\r\n", err::Timeout},
    {"For with step zero", "For i = 1 To 2 Step 0\r\nNext\r\n", err::Timeout},
    {"endless recursion", "Function F(n)\r\n  F = F(n + 1)\r\nEnd Function\r\nx = F(1)\r\n",
     err::OutOfStackSpace},
    {"endless recursion with errors ignored",
     "Sub S()\r\n  On Error Resume Next\r\n  S\r\n  S\r\nEnd Sub\r\nS\r\n", err::OutOfStackSpace},
    {"text doubling", "s = \"x\"\r\nDo\r\n  s = s & s\r\nLoop\r\n", vb::err::OutOfMemory},
    {"huge array", "ReDim a(100000000)\r\n", vb::err::OutOfMemory},
    {"many arrays",
     "Dim keep()\r\nReDim keep(100000)\r\nFor i = 0 To 100000\r\n  keep(i) = Space(10000)\r\nNext\r\n",
     vb::err::OutOfMemory},
    {"huge Space", "s = Space(2000000000)\r\n", vb::err::OutOfMemory},
    {"Replace that multiplies", "s = Space(1000)\r\nt = Replace(s, \" \", s)\r\nt = Replace(t, \" \", s)\r\n",
     vb::err::OutOfMemory},
    {"Execute of a text too long to read", "Execute String(3000000, \":\")\r\n", vb::err::OutOfMemory},
    {"ExecuteGlobal of a Sub too long to read",
     "s = \"Sub Long()\" & vbCrLf & Replace(Space(500000), \" \", \"x=1:\") & vbCrLf & \"End Sub\"\r\n"
     "ExecuteGlobal s\r\n",
     vb::err::OutOfMemory},
    {"Eval of an expression too long to read", "x = Eval(Replace(Space(1000000), \" \", \"1+\") & \"1\")\r\n",
     vb::err::OutOfMemory},
    {"RegExp Execute of a million matches",
     "Set re = New RegExp\r\nre.Global = True\r\nre.Pattern = \".\"\r\nSet m = "
     "re.Execute(Space(1000000))\r\n",
     vb::err::OutOfMemory},
    {"RegExp Execute whose matches are kept",
     "Set re = New RegExp\r\nre.Global = True\r\nre.Pattern = \".\"\r\nReDim keep(100)\r\n"
     "For i = 0 To 100\r\n  Set keep(i) = re.Execute(Space(20000))\r\nNext\r\n",
     vb::err::OutOfMemory},
    {"RegExp Replace that multiplies",
     "Set re = New RegExp\r\nre.Global = True\r\nre.Pattern = \".\"\r\ns = re.Replace(Space(100000), "
     "\"$'\")\r\n",
     vb::err::OutOfMemory},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptLimits, testing::ValuesIn(kRunaways),
                         [](const testing::TestParamInfo<RunawayCase>& testCase) {
                             std::string name;
                             for (const char* p = testCase.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// Work inside one statement that takes long (reading a long text, walking millions of matches)
// reads the clock as it goes. The clock here jumps 100 ms at each reading, so the time-out of
// 200 ms passes after a few.
TEST(ScriptControl, TheTimeOutHoldsInsideLongBuiltInWork) {
    struct Case {
        const char* what;
        const char* code;
    } const cases[] = {
        {"reading a long Execute text", "Execute String(100000, \":\")\r\n"},
        {"parsing a long ExecuteGlobal text", "ExecuteGlobal \"Sub Long()\" & vbCrLf & Replace(Space(20000), "
                                              "\" \", \":\" & vbCrLf) & \"End Sub\"\r\n"},
        {"a RegExp Replace over many matches", "Set re = New RegExp\r\nre.Global = True\r\nre.Pattern = "
                                               "\"x\"\r\ns = re.Replace(String(100000, \"x\"), \"y\")\r\n"},
        {"a RegExp Execute over many matches", "Set re = New RegExp\r\nre.Global = True\r\nre.Pattern = "
                                               "\"x\"\r\nSet m = re.Execute(String(100000, \"x\"))\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptControl sc;
        auto now = std::make_shared<long>(0);
        Ready(sc).SetClock([now] { return std::chrono::milliseconds(*now += 100); });
        sc.SetTimeout(200);
        sc.SetMemoryLimit(1u << 30);
        EXPECT_VB_ERROR(err::Timeout, sc.AddCode(c.code));
    }
}

// Built-ins whose work grows with their text read the clock inside their single call, not only
// between statements: a scan every so many bytes compared, a copy once it is made, a conversion
// or look-up of a long text before it starts. The statement runs on texts made beforehand (most of
// 4 MiB; h of 40000 bytes where nd, of 1001, nearly matches at every start); the clock counts its
// readings.
TEST(ScriptControl, BuiltInsOverALongTextReadTheClockWithinTheCall) {
    win::TestMachine machine;
    struct Case {
        const char* what;
        const char* statement;
        long minimumReadings; // besides the one that starts the run
    } const cases[] = {
        {"Replace", "t = Replace(s, \"z\", \"y\")", 8},
        {"Replace comparing text", "t = Replace(s, \"Q\", \"y\", 1, -1, vbTextCompare)", 8},
        {"InStr", "n = InStr(s, \"q\")", 8},
        {"InStr comparing text", "n = InStr(1, s, \"Q\", vbTextCompare)", 8},
        {"InStrRev", "n = InStrRev(s, \"q\")", 8},
        {"Split", "a = Split(s, \"q\")", 8},
        {"Filter", "a = Filter(Array(s), \"q\")", 8},
        {"InStr with a long find", "n = InStr(h, nd)", 100},
        {"InStr with a long find comparing text", "n = InStr(1, h, nd, vbTextCompare)", 100},
        {"InStrRev with a long find", "n = InStrRev(h, nd)", 100},
        {"Replace with a long find comparing text", "t = Replace(h, nd, \"x\", 1, -1, vbTextCompare)", 100},
        {"StrComp", "n = StrComp(s, u, vbTextCompare)", 8},
        {"the = operator", "b = (s = u)", 8},
        {"Join", "t = Join(Array(s, u), \"-\")", 1},
        {"String", "t = String(4194304, \"z\")", 1},
        {"Space", "t = Space(4194304)", 1},
        {"concatenation", "t = s & u", 1},
        {"a stream's Write", "out.Write s", 1},
        {"IsNumeric", "b = IsNumeric(digits)", 1},
        {"CLng", "On Error Resume Next: n = CLng(digits)", 1},
        {"Trim of blanks", "t = Trim(blanks)", 1},
        {"a Dictionary's key", "b = d.Exists(s)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptControl sc;
        Ready(sc).SetMemoryLimit(1u << 30);
        sc.SetTimeout(-1);
        sc.AddCode(
            "s = String(4194304, \"z\")\r\nu = s & \"\"\r\nh = Left(s, 40000)\r\nnd = Left(s, 1000) & "
            "\"y\"\r\n"
            "digits = String(300000, \"1\")\r\nblanks = Space(300000)\r\n"
            "Set d = CreateObject(\"Scripting.Dictionary\")\r\n"
            "Set out = CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(\"C:\\out.txt\")\r\n");
        auto readings = std::make_shared<long>(0);
        sc.SetClock([readings] { return std::chrono::milliseconds(++*readings); });
        sc.SetTimeout(1000000);
        sc.AddCode(std::string(c.statement) + "\r\n");
        EXPECT_GE(*readings - 1, c.minimumReadings);

        // A clock past the time-out at its first reading after the start ends that one statement.
        auto now = std::make_shared<long>(-1);
        sc.SetClock([now] { return std::chrono::milliseconds(++*now == 0 ? 0 : 1000000); });
        sc.SetTimeout(200);
        EXPECT_VB_ERROR(err::Timeout, sc.AddCode(std::string(c.statement) + "\r\n"));
        EXPECT_EQ(sc.Error().Line(), 1);
    }
}

// A folder's listing is charged like any other list the script holds: to the memory limit while
// it is built, and to the run's clock.
TEST(ScriptControl, AFolderListingCountsAgainstTheLimits) {
    win::TestMachine machine;
    const auto folder = machine.DriveC() / "many";
    std::filesystem::create_directories(folder / "sub");
    for (int i = 0; i < 2000; ++i)
        std::ofstream(folder / (std::string(150, 'f') + std::to_string(i) + ".txt")) << "x";
    const std::string prelude = "Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
                                "Set folder = fso.GetFolder(\"C:\\many\")\r\n";
    { // as before within the limits
        ScriptControl sc;
        Ready(sc).AddCode(prelude + "n = folder.Files.Count & \",\" & folder.SubFolders.Count\r\n"
                                    "For Each f In folder.SubFolders\r\n  k = f.Files.Count\r\nNext\r\n");
        EXPECT_EQ(sc.Eval("n"), Variant("2000,1"));
        EXPECT_EQ(sc.Eval("k"), Variant(0L));
    }
    struct Case {
        const char* what;
        const char* listing;
    } const cases[] = {
        {"Files", "Set list = folder.Files\r\n"},
        {"Files of a subfolder's parent",
         "For Each d In folder.SubFolders\r\n  Set list = d.ParentFolder.Files\r\nNext\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        { // 2000 entries of some 150 bytes do not fit in 128 KiB
            ScriptControl sc;
            Ready(sc).SetMemoryLimit(128u << 10);
            sc.AddCode(prelude);
            EXPECT_VB_ERROR(vb::err::OutOfMemory, sc.AddCode(c.listing));
        }
        { // and take the clock past a time-out that passes at its first reading
            ScriptControl sc;
            Ready(sc).AddCode(prelude);
            auto now = std::make_shared<long>(-1);
            sc.SetClock([now] { return std::chrono::milliseconds(++*now == 0 ? 0 : 1000000); });
            sc.SetTimeout(200);
            EXPECT_VB_ERROR(err::Timeout, sc.AddCode(c.listing));
        }
    }
}

// A property that takes no arguments, given some, passes them to its value's default member, as
// late binding does: a folder's SubFolders("x") and Files("x") are their Item("x").
TEST(ScriptControl, APropertyGivenArgumentsPassesThemToItsValuesDefaultMember) {
    win::TestMachine machine;
    const auto top = machine.DriveC() / "top";
    std::filesystem::create_directories(top / "sub");
    std::ofstream(top / "a.txt") << "xyz";
    ScriptControl sc;
    Ready(sc).AddCode("Set f = CreateObject(\"Scripting.FileSystemObject\").GetFolder(\"C:\\top\")\r\n");
    const std::pair<const char*, Variant> values[] = {
        {"f.SubFolders(\"sub\").Name", Variant("sub")},
        {"TypeName(f.SubFolders(\"SUB\"))", Variant("Folder")},
        {"f.Files(\"a.txt\").Name", Variant("a.txt")},
        {"f.SubFolders(\"sub\").ParentFolder.Files(\"a.txt\").Size", Variant(3.0)},
        {"f.Files.Item(\"a.txt\").Name", Variant("a.txt")},
    };
    for (const auto& [expression, expected] : values) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(sc.Eval(expression), expected);
    }
    const std::pair<const char*, long> errors[] = {
        {"f.Files(\"none.txt\")", vb::err::FileNotFound},
        {"f.Name(1)", err::WrongArguments}, // a text has no default member
        {"f.Files(\"a.txt\").Size(1)", err::WrongArguments},
        {"f.Files(\"a.txt\").Files", err::NoSuchMember},
        {"f.Size(1)", err::NoSuchMember},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.first);
        EXPECT_VB_ERROR(e.second, sc.Eval(e.first));
    }
}

// The file system object reads only regular files and no more than the memory left; what a script
// writes counts against its memory too.
TEST(ScriptControl, FilesAreReadAndWrittenWithinTheMemoryLimit) {
    win::TestMachine machine;
    const auto folder = machine.DriveC();
    { // a file larger than the memory a run may hold
        std::ofstream big(folder / "big.txt", std::ios::binary);
        big << std::string(3u << 20, 'x');
    }
    ASSERT_EQ(::mkfifo((folder / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "zero.txt");
    struct Case {
        const char* what;
        const char* code;
        long number;
    } const cases[] = {
        {"a file larger than the room left", "Set t = fso.OpenTextFile(\"C:\\big.txt\")\r\ns = t.ReadAll\r\n",
         vb::err::OutOfMemory},
        {"a named pipe", "Set t = fso.OpenTextFile(\"C:\\pipe.txt\")\r\ns = t.ReadAll\r\n",
         vb::err::PathFileAccessError},
        {"a link to an endless device", "Set t = fso.OpenTextFile(\"C:\\zero.txt\")\r\ns = t.ReadAll\r\n",
         vb::err::PathFileAccessError},
        {"a Write loop",
         "Set t = fso.CreateTextFile(\"C:\\out.txt\")\r\nDo\r\n  t.Write Space(10000)\r\nLoop\r\n",
         vb::err::OutOfMemory},
        {"a WriteBlankLines of too many lines",
         "Set t = fso.CreateTextFile(\"C:\\out.txt\")\r\nt.WriteBlankLines 2000000\r\n",
         vb::err::OutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptControl sc;
        Ready(sc).SetMemoryLimit(2u << 20);
        sc.SetTimeout(-1); // the write loop must end by its memory
        sc.AddCode("Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n");
        EXPECT_VB_ERROR(c.number, sc.AddCode(c.code));
    }
    // Within the limit all goes as before.
    ScriptControl sc;
    Ready(sc).SetMemoryLimit(8u << 20);
    sc.AddCode("Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
               "Set t = fso.OpenTextFile(\"C:\\big.txt\")\r\nn = Len(t.ReadAll)\r\nt.Close\r\n");
    EXPECT_EQ(sc.Eval("n"), Variant(static_cast<long>(3u << 20)));
}

TEST(ScriptControl, ATimeOutOfMinusOneNeverStopsAScript) {
    ScriptControl sc;
    Ready(sc).SetClock(SteppingClock());
    sc.SetTimeout(-1);
    sc.AddCode("For i = 1 To 200000\r\nNext\r\n");
    EXPECT_EQ(sc.Eval("i"), Variant(200001L));
}

TEST(ScriptControl, MemoryOfFinishedRunsIsGivenBack) {
    ScriptControl sc;
    Ready(sc).SetMemoryLimit(4u << 20);
    // Each run makes a 1 MB text and drops it again; ten runs fit in 4 MB only if it is released.
    sc.AddCode("Function Big()\r\n  Dim s\r\n  s = Space(1000000)\r\n  Big = Len(s)\r\nEnd Function\r\n");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(sc.Run("Big"), Variant(1000000L));
}

} // namespace
} // namespace script

namespace script {
namespace {

TEST(ScriptControl, AllowUIOnShowsMessagesToTheUser) {
    ui::TestUser user;
    user.ExpectMessage("Proceed?").WithStyle(4).Answer(ui::vbNo);
    user.ExpectInput("Name").Answer("Main");
    ScriptControl sc;
    Ready(sc).AddCode("answer = MsgBox(\"Proceed?\", vbYesNo)\r\nname = InputBox(\"Name\")\r\n");
    EXPECT_EQ(sc.Eval("answer = vbNo And name = \"Main\""), Variant(true));
}

TEST(ScriptControlClass, IsCreatableByItsProgIdAndAnswersLateBoundCalls) {
    win::TestMachine machine;
    RegisterScriptControlClass();
    const auto control =
        std::dynamic_pointer_cast<com::Dispatch>(com::CreateObject("MSScriptControl.ScriptControl"));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->Get("Timeout"), Variant(10000L));
    control->Let("Language", Variant("VBScript"));
    control->Call("Reset");
    control->Let("AllowUI", Variant(false));
    EXPECT_EQ(control->Get("AllowUI"), Variant(false));
    control->Call("AddCode",
                  {Variant("Function Process(ProcCode)\r\nProcess = UCase(ProcCode)\r\nEnd Function\r\n")});
    EXPECT_EQ(control->Call("Run", {Variant("Process"), Variant("sub a")}), Variant("SUB A"));
    EXPECT_EQ(control->Call("Eval", {Variant("Process(\"x\")")}), Variant("X"));

    EXPECT_VB_ERROR(vb::err::PermissionDenied, control->Call("Eval", {Variant("MsgBox(1)")}));
    const auto error = std::dynamic_pointer_cast<com::Dispatch>(control->Get("Error").Object());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Get("Number"), Variant(70L));
    EXPECT_EQ(error->Get("Line"), Variant(1L));
    EXPECT_EQ(error->Get("Source"), Variant("Microsoft VBScript runtime error"));
    error->Call("Clear");
    EXPECT_EQ(error->Get("Number"), Variant(0L));
}

} // namespace
} // namespace script
