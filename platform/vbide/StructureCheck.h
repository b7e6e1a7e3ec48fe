#pragma once
// The structure check: the part of the compiler that tells whether a module's code still hangs
// together. Compiling a project runs it over every module; tests use it to prove that edited code
// still compiles.
//
// Input: a module's visible lines (no hidden "Attribute" lines), its file name for the messages,
// and the project's conditional-compilation constants. Output: every fault found, in line order;
// the first is the one compiling reports. Faults and their texts (the compiler's own wording):
//   Blocks, closed in order inside a procedure:
//     "Block If without End If", "End If without block If", "Else without If" (also ElseIf),
//     "Select Case without End Select", "End Select without Select Case", "Case without Select Case",
//     "For without Next", "Next without For" ("Next i, j" closes two), "Do without Loop",
//     "Loop without Do", "While without Wend", "Wend without While", "Expected End With",
//     "End With without With".
//     A closer whose block lies deeper in the stack reports each block left open above it and closes
//     them. A single-line If ("If x Then y [Else z]", "If x Then 10", "If x GoTo 10") opens nothing.
//   Procedures: "Expected End Sub" / "Expected End Function" / "Expected End Property" (missing End,
//     a wrong End, or a declaration inside a procedure), "End Sub without Sub" (and Function,
//     Property) outside a procedure, "Only comments may appear after End Sub, End Function, or
//     End Property" for a statement, a label or a line number between or after procedures.
//   Type and Enum blocks: "Expected End Type", "Expected End Enum", "End Type without Type",
//     "End Enum without Enum".
//   Labels and jumps: "Duplicate label" (per procedure, names without regard to case),
//     "Invalid outside procedure" (a label, a line number or an executable statement in the
//     declarations), "Label not defined" (a GoTo, GoSub, On Error GoTo, On ... GoTo/GoSub, Resume or
//     "Then"/"Else" line-number target missing from its procedure; "On Error GoTo 0/-1",
//     "Resume", "Resume Next" and "Resume 0" need none).
//   Exits: "Exit Sub not allowed in Function or Property", "Exit Function not allowed in Sub or
//     Property", "Exit Property not allowed in Function or Sub", "Exit For not within For...Next",
//     "Exit Do not within Do...Loop".
//   Select Case: "Statements and labels invalid between Select Case and first Case".
//   Lines: "Line too long" (a physical line over 1023 characters), "Too many line continuations"
//     (over 24 in one statement), "Line number on a continuation line" (a continuation line that
//     begins with a number followed by what can only be a statement).
//   Conditional compilation: "#If", "#ElseIf", "#Else", "#End If" and "#Const" are followed; only
//     the branch that is on is checked (Win32 is True and Win16 False unless the project says
//     otherwise; other constants not defined count as 0; expressions with numbers,
//     True/False, Not/And/Or/Xor, comparisons, + and -, parentheses). "#If without #End If",
//     "#Else without #If", "#End If without #If".
// Everything else (expressions, types, names) is not checked.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

class CodeModule;

struct StructureFault {
    std::string file;
    long line{0}; // 1-based line of the module's visible code
    std::string text;

    bool operator==(const StructureFault&) const = default;
};

// Constant names compare without regard to case (store them in any case).
using ConditionalConstants = std::map<std::string, long>;

std::vector<StructureFault> CheckStructure(const std::vector<std::string>& lines,
                                           std::string_view fileName = {},
                                           const ConditionalConstants& constants = {});
std::vector<StructureFault> CheckStructure(const CodeModule& module, std::string_view fileName = {},
                                           const ConditionalConstants& constants = {});

// "file:line: text"
std::string DescribeFault(const StructureFault& fault);

} // namespace vbide
