// CPilvex: error-handling removal, taking inserted template code out of procedures again.
#include "addin/engine/CPilvex_editing.h"

#include "addin/engine/clsMessages.h"
#include "platform/vb/Error.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/CodePane.h"
#include "shared/ErrorReport.h"

#include <cctype>

using editing::ContainsText;
using editing::TrimBlanks;

namespace {

constexpr std::string_view kLoggingMarker = "'pilvexlog";

bool WordGoesOn(const std::string& text, std::size_t after) {
    if (after >= text.size())
        return false;
    const unsigned char c = static_cast<unsigned char>(text[after]);
    return std::isalnum(c) || c == '_';
}

// The template's lines stand at the module's lines from `at` on (compared without regard to case).
bool TemplateStandsAt(vbide::CodeModule& module, const std::vector<std::string>& lines, long at, long limit) {
    if (at < 1 || at + static_cast<long>(lines.size()) - 1 > limit)
        return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!editing::EqualsText(module.Line(at + static_cast<long>(i)), lines[i]))
            return false;
    return true;
}

long FirstEndLineFrom(vbide::CodeModule& module, long from, long to) {
    for (long line = from; line <= to; ++line)
        if (CPilvex::IsEndProc(module.Line(line)))
            return line;
    return 0;
}

bool TaggedFooterAbove(vbide::CodeModule& module, const std::string& tag, long declaration, long endLine) {
    for (long line = endLine - 1; line > declaration; --line)
        if (ContainsText(module.Line(line), tag))
            return true;
    return false;
}

} // namespace

long CPilvex::RemoveTopOfProcErrorCode(vbide::CodeModule& CodeModule, const std::string& /*ProcName*/,
                                       long StartLine, long EndLine) {
    long deleted = 0;
    ErrorReport::RunSteps(": CPilvex.RemoveTopOfProcErrorCode",
                          {
                              {10,
                               [&] {
                                   const std::string tag = CodeBodyStart();
                                   for (long line = StartLine;
                                        line <= EndLine && line <= CodeModule.CountOfLines(); ++line) {
                                       if (!ContainsText(CodeModule.Line(line), tag))
                                           continue;
                                       CodeModule.DeleteLines(StartLine, line - StartLine + 1);
                                       deleted = line - StartLine + 1;
                                       return false;
                                   }
                                   return true;
                               }},
                              {20,
                               [&] {
                                   // Without a tag line the header is recognised by its text, only where the
                                   // template's lines begin at the header line; the line the insertion put in
                                   // the tag's place goes only when it is blank.
                                   if (TrimBlanks(HeaderText()).empty())
                                       return;
                                   const std::vector<std::string> lines = editing::SplitLines(HeaderText());
                                   if (!TemplateStandsAt(CodeModule, lines, StartLine, EndLine))
                                       return;
                                   long count = static_cast<long>(lines.size());
                                   const long extra = StartLine + count;
                                   if (extra <= EndLine && TrimBlanks(CodeModule.Line(extra)).empty())
                                       ++count;
                                   CodeModule.DeleteLines(StartLine, count);
                                   deleted = count;
                               }},
                          });
    return deleted;
}

long CPilvex::RemoveBottomOfProcErrorCode(vbide::CodeModule& CodeModule, const std::string& /*ProcName*/,
                                          long TypeCode, long Line, long StartLine, long EndLine,
                                          const std::string& DeclarationLine) {
    long deleted = 0;
    ErrorReport::RunSteps(": CPilvex.RemoveBottomOfProcErrorCode",
                          {
                              {10,
                               [&] {
                                   const std::string tag = CodeBodyEnd();
                                   for (long line = EndLine - 1; line > StartLine; --line) {
                                       if (!ContainsText(CodeModule.Line(line), tag))
                                           continue;
                                       CodeModule.DeleteLines(line, EndLine - line);
                                       deleted = EndLine - line;
                                       return false;
                                   }
                                   return true;
                               }},
                              {20,
                               [&] {
                                   // A footer without tags: the template's lines directly above the End line,
                                   // then the Exit line (when exits are inserted) and the blank line that
                                   // took the tag's place.
                                   if (TrimBlanks(FooterText()).empty())
                                       return;
                                   const std::vector<std::string> lines = editing::SplitLines(FooterText());
                                   long at = EndLine - static_cast<long>(lines.size());
                                   if (at < Line || !TemplateStandsAt(CodeModule, lines, at, EndLine - 1))
                                       return;
                                   if (AutoExit() && at - 1 > StartLine &&
                                       CodeModule.Line(at - 1) ==
                                           "\tExit " + ProcTypeString(TypeCode, DeclarationLine))
                                       --at;
                                   if (at - 1 > StartLine && CodeModule.Line(at - 1).empty())
                                       --at;
                                   CodeModule.DeleteLines(at, EndLine - at);
                                   deleted = EndLine - at;
                               }},
                          });
    return deleted;
}

long CPilvex::RestoreCodeBody(vbide::CodeModule& CodeModule, const std::string& ProcName, long StartLine,
                              long EndLine, bool RestoreJumps) {
    long deleted = 0;
    const std::string jump = "On Error Goto " + ProcName + "_ErrorHandler";
    ErrorReport::RunSteps(
        ": CPilvex.RestoreCodeBody",
        {
            {10,
             [&] {
                 long line = StartLine;
                 while (line < EndLine && line <= CodeModule.CountOfLines()) {
                     const std::string& text = CodeModule.Line(line);
                     if (text.size() >= kLoggingMarker.size() &&
                         std::string_view(text).substr(text.size() - kLoggingMarker.size()) ==
                             kLoggingMarker) {
                         CodeModule.DeleteLines(line, 1);
                         --EndLine;
                         ++deleted;
                         continue; // the line moving up is examined next
                     }
                     if (RestoreJumps) {
                         const long p = editing::FindText(text, jump);
                         const std::size_t at = p > 0 ? static_cast<std::size_t>(p - 1) : 0;
                         if (p > 0 && !WordGoesOn(text, at + jump.size())) {
                             // What followed the jump on the line stays.
                             CodeModule.ReplaceLine(line, text.substr(0, at) + "On Error Goto 0" +
                                                              text.substr(at + jump.size()));
                         }
                     }
                     ++line;
                 }
             }},
        });
    return deleted;
}

void CPilvex::RemoveModuleErrorCode(vbide::CodeModule* CodeModule, bool SelectionOnly) {
    if (!CodeModule)
        vb::Raise(vb::err::ObjectVariableNotSet);
    vbide::CodeModule& module = *CodeModule;
    TruncateBlankLinesIn(module);
    SetBatchMode(false);
    SetCancel(false);

    long current = 0;
    long lastLine = 0;
    if (SelectionOnly) {
        long firstColumn = 0, lastColumn = 0;
        module.CodePane().GetSelection(current, firstColumn, lastLine, lastColumn);
        while (current <= module.CountOfLines() && !TrimBlanks(module.Line(current)).empty() &&
               IsStartProc(module.Line(current)))
            ++current;
    } else {
        current = module.CountOfDeclarationLines() + 1;
        lastLine = module.CountOfLines();
    }

    while (SelectionOnly ? current < lastLine : current <= lastLine) {
        long deletedInPass = 0;
        std::string kindWord;
        const std::string name = GetNextProc(module, current, kindWord);
        const long kind =
            name.empty()
                ? 99
                : (editing::Messages().SetMessageText("Processing " + module.Name() + " (" + name + ")"),
                   GetProcKind(module, name, current));
        if (kind == 99) {
            ++current;
        } else {
            const ProcGeometry geometry = ReadGeometry(module, name, kind);
            long regionEnd = geometry.RegionEnd;
            if (current < geometry.StartLine || current > regionEnd) {
                // Another procedure of the same name answered: it cannot be reached, pass its lines.
                long ignored = 0;
                ++current;
                while (current <= module.CountOfLines() &&
                       editing::EqualsText(module.ProcOfLine(current, ignored), name))
                    ++current;
            } else {
                const long declaration = geometry.DeclarationLine;
                const long typeCode = ProcType(module, declaration);
                if (regionEnd - declaration >= 2) {
                    long headerLine = declaration + 1;
                    while (headerLine <= regionEnd && editing::Continues(module.Line(headerLine - 1)))
                        ++headerLine;
                    // Past Dim and other declaration lines, but never past the procedure's End line.
                    while (headerLine <= regionEnd && headerLine <= module.CountOfLines() &&
                           IsDeclarationLine(module.Line(headerLine)) && !IsEndProc(module.Line(headerLine)))
                        ++headerLine;
                    if (HeaderAfterComments())
                        while (headerLine <= regionEnd && MatchFirstToken(module.Line(headerLine), "'"))
                            ++headerLine;
                    if (headerLine <= regionEnd && !IsEndProc(module.Line(headerLine)) &&
                        (ContainsText(module.Line(headerLine), "On Error") ||
                         ContainsText(module.Line(headerLine), "On Local Error"))) {
                        const std::string declarationText = module.Line(declaration);
                        const long top = RemoveTopOfProcErrorCode(module, name, headerLine, regionEnd);
                        regionEnd -= top;
                        // Jumps are turned back only where an inserted header went: a procedure's own
                        // hand-written handler stays as it is.
                        const long body = RestoreCodeBody(module, name, headerLine, regionEnd, top > 0);
                        regionEnd -= body;
                        const long endLine = FirstEndLineFrom(module, headerLine, regionEnd);
                        long bottom = 0;
                        if (endLine > 0)
                            bottom =
                                RemoveBottomOfProcErrorCode(module, name, typeCode, headerLine,
                                                            geometry.StartLine, endLine, declarationText);
                        regionEnd -= bottom;
                        deletedInPass = top + body + bottom;
                    } else if (headerLine <= regionEnd) {
                        // No header (a template with a blank header, or one deleted by hand): logging
                        // lines and a tagged footer are still known by their marks.
                        const long body = RestoreCodeBody(module, name, headerLine, regionEnd, false);
                        regionEnd -= body;
                        long bottom = 0;
                        const long endLine = FirstEndLineFrom(module, headerLine, regionEnd);
                        if (endLine > 0 &&
                            TaggedFooterAbove(module, CodeBodyEnd(), geometry.DeclarationLine, endLine))
                            bottom = RemoveBottomOfProcErrorCode(module, name, typeCode, headerLine,
                                                                 geometry.StartLine, endLine,
                                                                 module.Line(declaration));
                        regionEnd -= bottom;
                        deletedInPass = body + bottom;
                    }
                }
                current = regionEnd + 1;
            }
        }
        lastLine = SelectionOnly ? lastLine - deletedInPass : module.CountOfLines();
        editing::Pump();
        if (Cancel())
            break;
    }
}
