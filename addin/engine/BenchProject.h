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
    DiskMachine() {
        char pattern[] = "/tmp/tamsik-bench-XXXXXX";
        m_path = ::mkdtemp(pattern);
        ::setenv("TAMSIK_MACHINE", m_path.c_str(), 1);
    }
    ~DiskMachine() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    DiskMachine(const DiskMachine&) = delete;
    DiskMachine& operator=(const DiskMachine&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path DriveC() const { return m_path / "drive_c"; }

private:
    std::filesystem::path m_path;
};

struct ProjectShape {
    int modules = 0;
    int classes = 0;
    int forms = 0;
    int procedures = 50; // in each file
};

struct GeneratedProject {
    std::filesystem::path folder;
    std::filesystem::path projectFile;
    std::vector<std::filesystem::path> sources; // every code file, in the project file's order
    long lines = 0;                             // of all the code files
    long bytes = 0;
};

inline void AddProcedures(std::vector<std::string>& lines, int count, const std::string& prefix) {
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
        const bool function = p % 3 == 0;
        lines.push_back("");
        lines.push_back("' " + name + ": generated for the benchmark.");
        lines.push_back(std::string(function ? "Public Function " : "Private Sub ") + name +
                        "(ByVal a As Long, _");
        lines.push_back(std::string("                ByVal b As Long)") + (function ? " As Long" : ""));
        for (const char* line : kBody)
            lines.push_back(line);
        if (function)
            lines.push_back("    " + name + " = x");
        lines.push_back(function ? "End Function" : "End Sub");
    }
}

inline std::vector<std::string> ModuleLines(const std::string& name, int procedures) {
    std::vector<std::string> lines = {"Attribute VB_Name = \"" + name + "\"", "Option Explicit", "",
                                      "Private mCount As Long"};
    AddProcedures(lines, procedures, "Proc");
    return lines;
}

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
    AddProcedures(lines, procedures - 1, "Method");
    return lines;
}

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
    AddProcedures(lines, procedures - 1, "Handler");
    return lines;
}

inline void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                       GeneratedProject& project) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    project.sources.push_back(file);
    project.lines += static_cast<long>(lines.size());
    project.bytes += static_cast<long>(text.size());
}

// Writes the project into `folder` (made afresh), its files named modGenN.bas, CGenN.cls, frmGenN.frm.
inline GeneratedProject WriteProject(const std::filesystem::path& folder, const ProjectShape& shape) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    GeneratedProject project;
    project.folder = folder;
    project.projectFile = folder / "Bench.vbp";
    std::string vbp = "Type=Exe\r\n";
    for (int i = 0; i < shape.forms; ++i) {
        const std::string name = "frmGen" + std::to_string(i);
        WriteLines(folder / (name + ".frm"), FormLines(name, shape.procedures), project);
        vbp += "Form=" + name + ".frm\r\n";
    }
    for (int i = 0; i < shape.modules; ++i) {
        const std::string name = "modGen" + std::to_string(i);
        WriteLines(folder / (name + ".bas"), ModuleLines(name, shape.procedures), project);
        vbp += "Module=" + name + "; " + name + ".bas\r\n";
    }
    for (int i = 0; i < shape.classes; ++i) {
        const std::string name = "CGen" + std::to_string(i);
        WriteLines(folder / (name + ".cls"), ClassLines(name, shape.procedures), project);
        vbp += "Class=" + name + "; " + name + ".cls\r\n";
    }
    vbp += "Startup=\"(None)\"\r\nExeName32=\"Bench.exe\"\r\nName=\"Bench\"\r\n";
    std::ofstream(project.projectFile, std::ios::binary | std::ios::trunc) << vbp;
    return project;
}

// The one-pass awk insertion over the project's code files (one awk process); true when it worked.
inline bool RunAwkPass(const GeneratedProject& project, const std::string& awkScript) {
    std::string command = "awk -f '" + awkScript + "'";
    for (const auto& file : project.sources)
        command += " '" + file.string() + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace bench
