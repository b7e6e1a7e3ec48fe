#pragma once
// Helpers shared by the engine's source-editing files (CPilvex_scanning.cpp, CPilvex_insert.cpp,
// CPilvex_remove.cpp, CPilvex_numbering.cpp); not part of the engine's interface.
//
// Text tests here never allocate: they run once or more per source line.
#include "addin/engine/CPilvex.h"

#include <string>
#include <string_view>

namespace vbide {
class CodeModule;
}
class clsMessages;

// The geometry of one procedure as the environment reports it for a name and kind.
struct CPilvex::ProcGeometry {
    long Kind{99};
    long StartLine{0};
    long DeclarationLine{0};
    long RegionEnd{0}; // StartLine + ProcCountLines - 1
};

namespace editing {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Text without leading and trailing blanks (spaces and tabs).
std::string_view TrimBlanks(std::string_view text);

inline char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// 1-based position of Needle in Text from Start on, ASCII letters compared without regard to case;
// 0 when absent (also for an empty needle).
long FindText(std::string_view Text, std::string_view Needle, long Start = 1);
inline bool ContainsText(std::string_view Text, std::string_view Needle) {
    return FindText(Text, Needle) > 0;
}
bool EqualsText(std::string_view a, std::string_view b);

// The line, trimmed, ends with "_": the statement goes on on the next line.
bool Continues(std::string_view line);

// The statement of a line without a leading line number (digits and a blank, tab or colon).
std::string_view WithoutNumber(std::string_view line);

// The statement (trimmed, without a line number) begins a Select Case block.
bool OpensSelectCase(std::string_view line);
// The statement begins with the keyword "Case".
bool IsCaseLine(std::string_view line);

// The lines of a text split as the code module splits inserted text (CR LF, or a lone CR or LF).
std::vector<std::string> SplitLines(std::string_view text);

// The progress window (created when missing) and one round of the message pump.
clsMessages& Messages();
void Pump();

} // namespace editing
