/*
 * Builds throwaway VB6 projects on disk for the benchmarks and runs the awk comparison over them.
 * A ProjectShape picks how many uniform forms, modules and classes WriteProject writes, while
 * WriteRealShapedProject draws a fixed 250-file mix from one ShapeRandom stream through the
 * Shaped* generators. Both paths turn each file into a vector of lines, hand it to WriteLines and
 * collect the results in a GeneratedProject, whose `sources` list is what RunAwkPass later passes
 * to awk. DiskMachine is independent of the writers and only owns the scratch folder and the
 * environment variable for the run's lifetime.
 */
#pragma once
// A generated VB6 project for the whole-project benchmarks: standard modules, classes and forms of
// `procedures` procedures each (about 30 lines a procedure), written as files with CR LF line breaks
// beside a project file "Bench.vbp" that lists them, and the awk pass that the benchmarks compare
// with (editing_bench.awk: a header after each declaration, a footer before each End line, written to
// FILE.out).
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// A private machine folder for a benchmark run, on disk under /tmp (saving's flushes are part of
// the cost; the tests' machines live in memory), TAMSIK_MACHINE pointed at it, removed at the end.
class DiskMachine {
public:
    // mkdtemp replaces the trailing six X characters with a unique suffix, creates that folder and
    // returns a pointer into `pattern`, which is copied into m_path at once; setenv's last
    // argument 1 overwrites any TAMSIK_MACHINE already set, so the newest machine wins.
    DiskMachine() {
        char pattern[] = "/tmp/tamsik-bench-XXXXXX";
        // The pattern has to be a writable array, not a string literal, because mkdtemp rewrites
        // it in place.
        m_path = ::mkdtemp(pattern);
        ::setenv("TAMSIK_MACHINE", m_path.c_str(), 1);
    }
    // The error_code overload of remove_all reports failure through `ignored` instead of throwing,
    // so the destructor never throws even when the folder is already gone or still in use.
    ~DiskMachine() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Copying is deleted so that two objects never own, and later both remove, the same folder.
    DiskMachine(const DiskMachine&) = delete;
    DiskMachine& operator=(const DiskMachine&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Only builds the path; nothing here creates the drive_c folder.
    std::filesystem::path DriveC() const { return m_path / "drive_c"; }

private:
    std::filesystem::path m_path;
};

// Every count defaults to 0, so a default-constructed shape yields a project file listing no code
// files.
struct ProjectShape {
    int modules = 0;
    int classes = 0;
    int forms = 0;
    // For classes and forms this count includes their one fixed procedure (Count or cmdOK_Click),
    // because ClassLines and FormLines generate only `procedures - 1` more.
    int procedures = 50; // in each file
};

// Filled in by WriteLines as each file is written; folder and projectFile are set by the two
// project writers.
struct GeneratedProject {
    std::filesystem::path folder;
    std::filesystem::path projectFile;
    std::vector<std::filesystem::path> sources; // every code file, in the project file's order
    // One per vector entry written; `bytes` also counts the two CR LF bytes that end every line,
    // so bytes = sum of line lengths + 2 * lines.
    long lines = 0;                             // of all the code files
    long bytes = 0;
};

// Each procedure is a blank line, a comment, a two-line header, the 24 lines of kBody and an End
// line, 29 lines for a Sub; a Function adds its return assignment for 30. With count 4 the
// procedures are Proc0 (Function), Proc1 and Proc2 (Sub) and Proc3 (Function).
inline void AddProcedures(std::vector<std::string>& lines, int count, const std::string& prefix) {
    // The body uses mCount, which every generated file declares as Private mCount As Long before
    // its procedures, and only its own locals x and i besides.
    static const char* const kBody[] = {
        "    Dim x As Long",
        "    Dim i As Long",
        "    x = a + b",
        "    ' a comment in the body",
        "    For i = 1 To 10",
        "        x = x + i",
        "        mCount = mCount + 1",
        "    Next i",
        "    Select Case x",
        "        Case 1",
        "            x = 2",
        "        Case 2, 3",
        "            x = 4",
        "        Case Else",
        "            x = 5",
        "    End Select",
        "    If x > 1 Then",
        "        Debug.Print \"value \"; x",
        "    Else",
        "        Debug.Print \"small\"",
        "    End If",
        "    Do While x > 0",
        "        x = x - 1",
        "    Loop",
    };
    for (int p = 0; p < count; ++p) {
        const std::string name = prefix + std::to_string(p);
        // p = 0, 3, 6, ... become Functions, so with 50 procedures there are 17 Functions (0 to
        // 48) and 33 Subs.
        const bool function = p % 3 == 0;
        lines.push_back("");
        lines.push_back("' " + name + ": generated for the benchmark.");
        // The header always ends in " _" so every procedure has a continued declaration line for
        // the tools to handle.
        lines.push_back(std::string(function ? "Public Function " : "Private Sub ") + name +
                        "(ByVal a As Long, _");
        // Only Functions get the " As Long" return type on the continuation line.
        lines.push_back(std::string("                ByVal b As Long)") + (function ? " As Long" : ""));
        for (const char* line : kBody)
            lines.push_back(line);
        if (function)
            lines.push_back("    " + name + " = x");
        lines.push_back(function ? "End Function" : "End Sub");
    }
}

// Four header lines and then the procedures; with the default 50 that is 4 + 50 * 29 + 17 = 1471
// lines.
inline std::vector<std::string> ModuleLines(const std::string& name, int procedures) {
    std::vector<std::string> lines = {"Attribute VB_Name = \"" + name + "\"", "Option Explicit", "",
                                      "Private mCount As Long"};
    AddProcedures(lines, procedures, "Proc");
    return lines;
}

// The fixed part is 20 lines: the VERSION/BEGIN...END block, five attributes, Option Explicit,
// mCount and the Count property. ShapedClassLines keeps only its first 13 lines, so the attribute
// lines must stay at those positions.
inline std::vector<std::string> ClassLines(const std::string& name, int procedures) {
    std::vector<std::string> lines = {"VERSION 1.0 CLASS",
                                      "BEGIN",
                                      "  MultiUse = -1  'True",
                                      "  Persistable = 0  'NotPersistable",
                                      "  DataBindingBehavior = 0  'vbNone",
                                      "  DataSourceBehavior  = 0  'vbNone",
                                      "  MTSTransactionMode  = 0  'NotAnMTSObject",
                                      "END",
                                      "Attribute VB_Name = \"" + name + "\"",
                                      "Attribute VB_GlobalNameSpace = False",
                                      "Attribute VB_Creatable = True",
                                      "Attribute VB_PredeclaredId = False",
                                      "Attribute VB_Exposed = False",
                                      "Option Explicit",
                                      "",
                                      "Private mCount As Long",
                                      "",
                                      "Public Property Get Count() As Long",
                                      "    Count = mCount",
                                      "End Property"};
    // With procedures 1 or less the count is 0 or negative and the loop adds nothing, leaving only
    // the Count property.
    AddProcedures(lines, procedures - 1, "Method");
    return lines;
}

// A form with one TextBox and one OK button whose cmdOK_Click is the file's first procedure; the
// designer block ends with the bare "End" before the attributes.
inline std::vector<std::string> FormLines(const std::string& name, int procedures) {
    std::vector<std::string> lines = {"VERSION 5.00",
                                      "Begin VB.Form " + name + " ",
                                      "   Caption         =   \"" + name + "\"",
                                      "   ClientHeight    =   3195",
                                      "   ClientLeft      =   60",
                                      "   ClientTop       =   345",
                                      "   ClientWidth     =   4680",
                                      "   LinkTopic       =   \"Form1\"",
                                      "   ScaleHeight     =   3195",
                                      "   ScaleWidth      =   4680",
                                      "   StartUpPosition =   3  'Windows Default",
                                      "   Begin VB.TextBox txtValue ",
                                      "      Height          =   285",
                                      "      Left            =   120",
                                      "      TabIndex        =   1",
                                      "      Text            =   \"0\"",
                                      "      Top             =   120",
                                      "      Width           =   2175",
                                      "   End",
                                      "   Begin VB.CommandButton cmdOK ",
                                      "      Caption         =   \"OK\"",
                                      "      Default         =   -1  'True",
                                      "      Height          =   375",
                                      "      Left            =   3360",
                                      "      TabIndex        =   0",
                                      "      Top             =   2640",
                                      "      Width           =   1215",
                                      "   End",
                                      "End",
                                      "Attribute VB_Name = \"" + name + "\"",
                                      "Attribute VB_GlobalNameSpace = False",
                                      "Attribute VB_Creatable = False",
                                      "Attribute VB_PredeclaredId = True",
                                      "Attribute VB_Exposed = False",
                                      "Option Explicit",
                                      "",
                                      "Private mCount As Long",
                                      "",
                                      "Private Sub cmdOK_Click()",
                                      "    txtValue.Text = CStr(mCount)",
                                      "    Unload Me",
                                      "End Sub"};
    // As with classes, the fixed cmdOK_Click counts as one of the `procedures`.
    AddProcedures(lines, procedures - 1, "Handler");
    return lines;
}

// Joins the lines with CR LF after every line, the last one included, then records the file and
// adds its line and byte counts to the project.
inline void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                       GeneratedProject& project) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    // Binary mode keeps the CR LF bytes from being translated and trunc overwrites any earlier
    // file; the temporary stream closes, and so flushes, at the end of this statement.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    project.sources.push_back(file);
    // Files are appended in write order, which is also the order their entries go into the project
    // file.
    project.lines += static_cast<long>(lines.size());
    project.bytes += static_cast<long>(text.size());
}

// Writes the project into `folder` (made afresh), its files named modGenN.bas, CGenN.cls, frmGenN.frm.
inline GeneratedProject WriteProject(const std::filesystem::path& folder, const ProjectShape& shape) {
    // remove_all and create_directories without an error_code throw filesystem_error on failure,
    // so a folder that cannot be cleared stops the write.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    GeneratedProject project;
    project.folder = folder;
    project.projectFile = folder / "Bench.vbp";
    // The project file also uses CR LF breaks and is written only after every code file, once
    // `vbp` is complete.
    std::string vbp = "Type=Exe\r\n";
    // Forms, then modules, then classes: `sources` follows the same order as the Form=, Module=
    // and Class= lines.
    for (int i = 0; i < shape.forms; ++i) {
        const std::string name = "frmGen" + std::to_string(i);
        WriteLines(folder / (name + ".frm"), FormLines(name, shape.procedures), project);
        vbp += "Form=" + name + ".frm\r\n";
    }
    for (int i = 0; i < shape.modules; ++i) {
        const std::string name = "modGen" + std::to_string(i);
        WriteLines(folder / (name + ".bas"), ModuleLines(name, shape.procedures), project);
        // Module and Class entries take the form "Name; file", for example "Module=modGen0;
        // modGen0.bas", while Form entries carry only the file name.
        vbp += "Module=" + name + "; " + name + ".bas\r\n";
    }
    for (int i = 0; i < shape.classes; ++i) {
        const std::string name = "CGen" + std::to_string(i);
        WriteLines(folder / (name + ".cls"), ClassLines(name, shape.procedures), project);
        vbp += "Class=" + name + "; " + name + ".cls\r\n";
    }
    // The closing keys follow the file list; Startup "(None)" means no form is named as the
    // start-up object.
    vbp += "Startup=\"(None)\"\r\nExeName32=\"Bench.exe\"\r\nName=\"Bench\"\r\n";
    std::ofstream(project.projectFile, std::ios::binary | std::ios::trunc) << vbp;
    return project;
}

// ---- A real-shaped project ----
// What a real project holds beside the uniform modules above: forms with designer blocks (nested
// frames, property groups, menus) and event handlers, classes with property procedures and events,
// modules with declarations (constants, types, enums, API declarations) and procedures from a few
// lines to several hundred, with nested blocks, comments, blank lines, labels and continued
// statements. Drawn from a fixed seed, so every run writes the same files.
class ShapeRandom {
public:
    // The seed is scrambled in 32-bit unsigned arithmetic, which wraps, before it widens to 64
    // bits; seed 0 gives a state of 1.
    explicit ShapeRandom(unsigned seed) : m_state(seed * 2654435761u + 1u) {}
    // 0 .. n - 1
    int Below(int n) {
        // A 64-bit linear congruential step whose overflow wraps modulo 2^64; the result comes
        // from the high bits (shift by 33), which vary better than the low bits of such a
        // generator. `n` must be at least 1, since 0 would divide by zero.
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((m_state >> 33) % static_cast<unsigned long long>(n));
    }
    // True with a chance of one in `n`, for example half the time for OneIn(2).
    bool OneIn(int n) { return Below(n) == 0; }

private:
    unsigned long long m_state;
};

// The statements of a body, `count` lines or a few more, nested `depth` deep (four blanks a level).
inline void AddStatements(std::vector<std::string>& lines, ShapeRandom& random, int count, int depth) {
    // Statements sit at 4 * depth blanks; `in2` is one level deeper for Case lines and lines
    // inside blocks.
    const std::string in(static_cast<std::size_t>(4 * depth), ' ');
    const std::string in2 = in + "    ";
    // The target is measured against the vector's size on entry, so lines added by nested calls
    // count toward this call's budget; a case that pushes several lines can overshoot it, and a
    // count of 0 adds nothing.
    const int stop = static_cast<int>(lines.size()) + count;
    while (static_cast<int>(lines.size()) < stop) {
        // `nested` is drawn before the statement kind on every pass, even when the kind ignores
        // it, so the sequence of draws, and with it every generated file, depends on this order.
        const int nested = depth < 4 ? random.Below(10) : 0;
        // At depth 4 or more only kinds 0 to 8, all plain lines, can come up, which is what ends
        // the recursion; below that, 9 to 14 open blocks and 15 falls to the MsgBox default.
        switch (random.Below(depth < 4 ? 16 : 9)) {
        case 0:
            lines.push_back(in + "' " +
                            (random.OneIn(2) ? "check the value before it is used" : "see below"));
            break;
        case 1:
            lines.push_back("");
            break;
        case 2:
            lines.push_back(in + "sText = sText & \"item \" & CStr(lIndex) & \", \" & _");
            lines.push_back(in + "    Format$(dValue, \"0.00\") & vbCrLf");
            break;
        case 3:
            lines.push_back(in + "Call LogLine(\"step \" & CStr(lIndex), _");
            lines.push_back(in + "             lIndex, _");
            lines.push_back(in + "             False)");
            break;
        case 4:
            lines.push_back(in + "If lIndex > mCount Then lIndex = mCount");
            break;
        case 5:
            lines.push_back(in + "dValue = dValue * 1.5 + lIndex");
            break;
        case 6:
            lines.push_back(in + "mCount = mCount + 1 ' counted");
            break;
        case 7:
            lines.push_back(in + "Debug.Print \"value: \"; dValue");
            break;
        case 8:
            lines.push_back(in + "sText = Trim$(sText): lIndex = lIndex + 1");
            break;
        case 9:
            // The threshold is drawn from 0 to 99; the ElseIf arm appears half the time, but the
            // Else arm always does.
            lines.push_back(in + "If dValue > " + std::to_string(random.Below(100)) + " Then");
            AddStatements(lines, random, 1 + nested, depth + 1);
            if (random.OneIn(2)) {
                lines.push_back(in + "ElseIf dValue < 0 Then");
                AddStatements(lines, random, 1 + random.Below(3), depth + 1);
            }
            lines.push_back(in + "Else");
            AddStatements(lines, random, 1 + random.Below(3), depth + 1);
            lines.push_back(in + "End If");
            break;
        case 10:
            lines.push_back(in + "Select Case lIndex");
            // One to four Case arms; odd arms list two values, so c = 1 writes "Case 1, 11" and c
            // = 3 writes "Case 3, 13".
            for (int c = 0, cases = 1 + random.Below(4); c < cases; ++c) {
                lines.push_back(in2 + "Case " + std::to_string(c) +
                                (c % 2 ? ", " + std::to_string(c + 10) : ""));
                // Case bodies go two levels deeper than the Select line because the Case lines
                // themselves sit one level in.
                AddStatements(lines, random, 1 + random.Below(3), depth + 2);
            }
            lines.push_back(in2 + "Case Else");
            lines.push_back(in2 + "    sText = vbNullString");
            lines.push_back(in + "End Select");
            break;
        case 11:
            lines.push_back(in + "For lIndex = 1 To " + std::to_string(1 + random.Below(50)));
            AddStatements(lines, random, 1 + nested, depth + 1);
            lines.push_back(in + "Next lIndex");
            break;
        case 12:
            lines.push_back(in + "Do While lIndex > 0");
            AddStatements(lines, random, 1 + nested, depth + 1);
            // The decrement is written after the nested body, always at the loop's inner
            // indentation.
            lines.push_back(in2 + "lIndex = lIndex - 1");
            lines.push_back(in + "Loop");
            break;
        case 13:
            lines.push_back(in + "With mItems");
            lines.push_back(in2 + ".Add sText");
            // `nested` can be 0 here, which leaves a With block holding only the .Add line.
            AddStatements(lines, random, nested, depth + 1);
            lines.push_back(in + "End With");
            break;
        case 14:
            // An If whose condition continues onto a second line, closed by its own End If.
            lines.push_back(in + "If lIndex = 0 And _");
            lines.push_back(in + "   dValue = 0 Then");
            AddStatements(lines, random, 1 + random.Below(3), depth + 1);
            lines.push_back(in + "End If");
            break;
        default:
            lines.push_back(in + "MsgBox \"The value \" & CStr(dValue) & \" is out of range.\", _");
            lines.push_back(in + "       vbExclamation, App.Title");
            break;
        }
    }
}

// A procedure of about `length` body lines; kind 0 Sub, 1 Function, 2 Property Get, 3 Property Let.
inline void AddShapedProcedure(std::vector<std::string>& lines, ShapeRandom& random, const std::string& name,
                               int kind, int length, const std::string& arguments) {
    // The scope is drawn for every kind, though property kinds ignore it, so each procedure
    // consumes the same draws up to this point.
    const char* scope = random.OneIn(3) ? "Public " : "Private ";
    lines.push_back("");
    if (random.OneIn(2))
        lines.push_back("' " + name + ": what it does, in a line or two.");
    switch (kind) {
    case 0:
        lines.push_back(std::string(scope) + "Sub " + name + "(" + arguments + ")");
        break;
    case 1:
        if (random.OneIn(3)) {
            // One Function in three gets its own two-line continued header and ignores
            // `arguments`.
            lines.push_back(std::string(scope) + "Function " + name + "(ByVal lFirst As Long, _");
            lines.push_back("    ByVal lSecond As Long) As Long");
        } else {
            lines.push_back(std::string(scope) + "Function " + name + "(" + arguments + ") As Long");
        }
        break;
    case 2:
        lines.push_back("Public Property Get " + name + "() As Long");
        break;
    default:
        lines.push_back("Public Property Let " + name + "(ByVal lValue As Long)");
        break;
    }
    lines.push_back("    Dim lIndex As Long");
    // Bodies longer than 6 lines also get the dValue and sText declarations and a blank line after
    // them.
    if (length > 6) {
        lines.push_back("    Dim dValue As Double, sText As String");
        lines.push_back("");
    }
    // Only bodies over 40 lines can get the Retry label: three statements and a GoTo back to it,
    // placed ahead of the main body.
    if (length > 40 && random.OneIn(3)) {
        lines.push_back("Retry:");
        AddStatements(lines, random, 3, 1);
        lines.push_back("    If lIndex < 0 Then GoTo Retry");
    }
    // The main body, `length` lines or a few more, at one level of indentation.
    AddStatements(lines, random, length, 1);
    if (kind == 1)
        lines.push_back("    " + name + " = lIndex");
    if (kind == 2)
        lines.push_back("    " + name + " = mCount");
    // Property Get and Let both close with End Property; only Function and Get get a return
    // assignment above.
    lines.push_back(kind >= 2 ? "End Property" : kind == 1 ? "End Function" : "End Sub");
}

// Body lengths as a real project has them: most short, some long, a few very long.
inline int ShapedLength(ShapeRandom& random) {
    // Of 20 rolls, 10 give 3 to 14 lines, 7 give 15 to 64, 2 give 60 to 199 and 1 gives 200 to
    // 499.
    const int roll = random.Below(20);
    if (roll < 10)
        return 3 + random.Below(12);
    if (roll < 17)
        return 15 + random.Below(50);
    if (roll < 19)
        return 60 + random.Below(140);
    return 200 + random.Below(300);
}

// Modules also get the Declare, Type and Enum lines; every file gets 2 to 9 constants with LIMIT_c
// = c * 100, so LIMIT_3 is 300, then the mCount and mItems fields.
inline std::vector<std::string> ShapedDeclarations(ShapeRandom& random, bool module) {
    std::vector<std::string> lines = {"Option Explicit", ""};
    if (module) {
        lines.insert(
            lines.end(),
            {"Private Declare Function GetTickCount Lib \"kernel32\" () As Long",
             "Private Declare Function SendMessage Lib \"user32\" Alias \"SendMessageA\" _",
             "    (ByVal hWnd As Long, ByVal wMsg As Long, ByVal wParam As Long, lParam As Any) As Long", "",
             "Public Type ItemRecord", "    Name As String * 40", "    Value As Double", "    Flags As Long",
             "End Type", "", "Public Enum ItemState", "    isNew = 0", "    isChanged = 1",
             "    isDeleted = 2", "End Enum", ""});
    }
    for (int c = 0, count = 2 + random.Below(8); c < count; ++c)
        lines.push_back("Private Const LIMIT_" + std::to_string(c) + " As Long = " + std::to_string(c * 100));
    lines.insert(lines.end(), {"", "Private mCount As Long", "Private mItems As Collection"});
    return lines;
}

inline std::vector<std::string> ShapedModuleLines(const std::string& name, ShapeRandom& random) {
    std::vector<std::string> lines = {"Attribute VB_Name = \"" + name + "\""};
    const auto declarations = ShapedDeclarations(random, true);
    lines.insert(lines.end(), declarations.begin(), declarations.end());
    // name.substr(3) drops the first three letters, so "modShape4" names its procedures
    // Shape4Proc0, Shape4Proc1 and so on; there are 8 to 37 of them, each a Sub or Function.
    for (int p = 0, count = 8 + random.Below(30); p < count; ++p)
        AddShapedProcedure(lines, random, name.substr(3) + "Proc" + std::to_string(p), random.Below(2),
                           ShapedLength(random), "ByVal sName As String, Optional ByVal lMode As Long = 0");
    return lines;
}

inline std::vector<std::string> ShapedClassLines(const std::string& name, ShapeRandom& random) {
    // resize(13) keeps the class header through its five attributes and drops Option Explicit
    // onward, since ShapedDeclarations supplies its own Option Explicit and fields.
    std::vector<std::string> lines = ClassLines(name, 1);
    lines.resize(13); // the header through the attributes
    const auto declarations = ShapedDeclarations(random, false);
    lines.insert(lines.end(), declarations.begin(), declarations.end());
    lines.insert(lines.end(), {"", "Public Event Changed(ByVal lIndex As Long)"});
    for (int p = 0, count = 2 + random.Below(5); p < count; ++p) {
        const std::string property = "Value" + std::to_string(p);
        // Each Value property gets a Get with a 1 to 4 line body followed by a Let of the same
        // name with a 1 to 8 line body.
        AddShapedProcedure(lines, random, property, 2, 1 + random.Below(4), "");
        AddShapedProcedure(lines, random, property, 3, 1 + random.Below(8), "");
    }
    // Four to nineteen methods, each a Sub or Function of a ShapedLength body.
    for (int p = 0, count = 4 + random.Below(16); p < count; ++p)
        AddShapedProcedure(lines, random, "Method" + std::to_string(p), random.Below(2), ShapedLength(random),
                           "ByVal lIndex As Long");
    return lines;
}

// Writes one control block at `indent`. The caption is the name without its three-letter prefix,
// so Label "lblField0_1" gets Caption "Field0_1"; TextBox and ComboBox get no caption, a Label
// gets no TabIndex and only a TextBox gets a Text line.
inline void AddControl(std::vector<std::string>& lines, const std::string& indent, const std::string& type,
                       const std::string& name, int top, int tab) {
    const std::string in = indent + "   ";
    lines.push_back(indent + "Begin VB." + type + " " + name + " ");
    if (type != "TextBox" && type != "ComboBox")
        lines.push_back(in + "Caption         =   \"" + name.substr(3) + "\"");
    // CommandButtons are 375 high, every other control 285.
    lines.push_back(in + "Height          =   " + std::to_string(type == "CommandButton" ? 375 : 285));
    lines.push_back(in + "Left            =   120");
    if (type != "Label")
        lines.push_back(in + "TabIndex        =   " + std::to_string(tab));
    if (type == "TextBox")
        lines.push_back(in + "Text            =   \"\"");
    lines.push_back(in + "Top             =   " + std::to_string(top));
    lines.push_back(in + "Width           =   2175");
    lines.push_back(indent + "End");
}

inline std::vector<std::string> ShapedFormLines(const std::string& name, ShapeRandom& random) {
    std::vector<std::string> lines = {"VERSION 5.00",
                                      "Begin VB.Form " + name + " ",
                                      "   BorderStyle     =   3  'Fixed Dialog",
                                      "   Caption         =   \"" + name.substr(3) + "\"",
                                      "   ClientHeight    =   5940",
                                      "   ClientLeft      =   45",
                                      "   ClientTop       =   330",
                                      "   ClientWidth     =   7710",
                                      "   BeginProperty Font ",
                                      "      Name            =   \"MS Sans Serif\"",
                                      "      Size            =   8.25",
                                      "      Charset         =   0",
                                      "      Weight          =   400",
                                      "      Underline       =   0   'False",
                                      "      Italic          =   0   'False",
                                      "      Strikethrough   =   0   'False",
                                      "   EndProperty",
                                      "   LinkTopic       =   \"Form1\"",
                                      "   MaxButton       =   0   'False",
                                      "   ScaleHeight     =   5940",
                                      "   ScaleWidth      =   7710",
                                      "   StartUpPosition =   1  'CenterOwner"};
    std::vector<std::string> handlers;
    int tab = 0;
    // One to four frames stacked at Top 120 + f * 1900, so frame 3 sits at 5820. `tab` runs across
    // frames, controls and buttons; a Label uses up a number without writing it.
    for (int f = 0, frames = 1 + random.Below(4); f < frames; ++f) {
        const std::string frame = "fraGroup" + std::to_string(f);
        lines.push_back("   Begin VB.Frame " + frame + " ");
        lines.insert(lines.end(),
                     {"      Caption         =   \"Group\"", "      Height          =   1815",
                      "      Left            =   120", "      TabIndex        =   " + std::to_string(tab++),
                      "      Top             =   " + std::to_string(120 + f * 1900),
                      "      Width           =   3615"});
        // Two to seven controls a frame, at Top 240 + c * 360 inside it, named by frame and
        // position, as in "txtField2_0".
        for (int c = 0, controls = 2 + random.Below(6); c < controls; ++c) {
            const std::string suffix = std::to_string(f) + "_" + std::to_string(c);
            static const char* const kTypes[] = {"TextBox", "Label", "CheckBox", "ComboBox", "OptionButton"};
            static const char* const kPrefixes[] = {"txt", "lbl", "chk", "cbo", "opt"};
            const int type = random.Below(5);
            const std::string control = std::string(kPrefixes[type]) + "Field" + suffix;
            AddControl(lines, "      ", kTypes[type], control, 240 + c * 360, tab++);
            // Type 1 is the Label, which gets no handler; a TextBox gets _Change and the other
            // kinds get _Click.
            if (type != 1)
                handlers.push_back(control + (type == 0 ? "_Change" : "_Click"));
        }
        lines.push_back("   End");
    }
    // The three buttons share Top 5400 and take the next tab numbers after the frames.
    for (const char* button : {"cmdOK", "cmdCancel", "cmdApply"}) {
        AddControl(lines, "   ", "CommandButton", button, 5400, tab++);
        handlers.push_back(std::string(button) + "_Click");
    }
    // The menu block is the form's last child; the final "End" closes the Begin VB.Form block.
    lines.insert(lines.end(),
                 {"   Begin VB.Menu mnuFile ", "      Caption         =   \"&File\"",
                  "      Begin VB.Menu mnuFileOpen ", "         Caption         =   \"&Open...\"",
                  "         Shortcut        =   ^O", "      End", "      Begin VB.Menu mnuFileExit ",
                  "         Caption         =   \"E&xit\"", "      End", "   End", "End"});
    handlers.insert(handlers.end(), {"mnuFileOpen_Click", "mnuFileExit_Click"});
    lines.insert(lines.end(), {"Attribute VB_Name = \"" + name + "\"", "Attribute VB_GlobalNameSpace = False",
                               "Attribute VB_Creatable = False", "Attribute VB_PredeclaredId = True",
                               "Attribute VB_Exposed = False"});
    // The form's declarations come after its attributes, before Form_Load and the handlers.
    const auto declarations = ShapedDeclarations(random, false);
    lines.insert(lines.end(), declarations.begin(), declarations.end());
    // Form_Load always comes first, with a 20 to 139 line body.
    AddShapedProcedure(lines, random, "Form_Load", 0, 20 + random.Below(120), "");
    for (const auto& handler : handlers)
        AddShapedProcedure(lines, random, handler, 0, ShapedLength(random) / 2 + 1, "");
    // Zero to seven extra Refresh procedures close the form.
    for (int p = 0, count = random.Below(8); p < count; ++p)
        AddShapedProcedure(lines, random, "Refresh" + std::to_string(p), random.Below(2),
                           ShapedLength(random), "ByVal lIndex As Long");
    return lines;
}

// Writes the real-shaped project into `folder` (made afresh): 100 forms, 60 classes and 90 modules,
// about 300,000 lines, named frmShapeN.frm, CShapeN.cls, modShapeN.bas.
inline GeneratedProject WriteRealShapedProject(const std::filesystem::path& folder) {
    // The same layout as WriteProject, but the counts are fixed and each file comes from the
    // Shaped* generators.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    GeneratedProject project;
    project.folder = folder;
    project.projectFile = folder / "Bench.vbp";
    // One stream feeds all 250 files in turn (forms, then modules, then classes), so changing any
    // file's draws or the order shifts every file written after it.
    ShapeRandom random(1);
    std::string vbp = "Type=Exe\r\n";
    for (int i = 0; i < 100; ++i) {
        const std::string name = "frmShape" + std::to_string(i);
        WriteLines(folder / (name + ".frm"), ShapedFormLines(name, random), project);
        vbp += "Form=" + name + ".frm\r\n";
    }
    for (int i = 0; i < 90; ++i) {
        const std::string name = "modShape" + std::to_string(i);
        WriteLines(folder / (name + ".bas"), ShapedModuleLines(name, random), project);
        vbp += "Module=" + name + "; " + name + ".bas\r\n";
    }
    for (int i = 0; i < 60; ++i) {
        const std::string name = "CShape" + std::to_string(i);
        WriteLines(folder / (name + ".cls"), ShapedClassLines(name, random), project);
        vbp += "Class=" + name + "; " + name + ".cls\r\n";
    }
    vbp += "Startup=\"(None)\"\r\nExeName32=\"Bench.exe\"\r\nName=\"Bench\"\r\n";
    std::ofstream(project.projectFile, std::ios::binary | std::ios::trunc) << vbp;
    return project;
}

// The one-pass awk insertion over the project's code files (one awk process); true when it worked.
inline bool RunAwkPass(const GeneratedProject& project, const std::string& awkScript) {
    // The shell runs one awk process with the script and every source path, each in single quotes,
    // in `sources` order; std::system returns 0 only when that command exits with status 0.
    std::string command = "awk -f '" + awkScript + "'";
    for (const auto& file : project.sources)
        command += " '" + file.string() + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace bench
