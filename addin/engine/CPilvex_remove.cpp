// CPilvex: error-handling removal, taking inserted template code out of procedures again.
#include "addin/engine/CPilvex_editing.h"

#include "addin/engine/TemplatePattern.h"

#include "addin/engine/clsMessages.h"
#include "platform/vb/Error.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/CodePane.h"
#include "shared/ErrorReport.h"

#include <cctype>

using editing::ContainsText;
using editing::TrimBlanks;
using editing::WordGoesOn;

namespace {

constexpr std::string_view kLoggingMarker = "'pilvexlog";

// The first line from From through To that holds Tag; 0 when none does.
long FirstLineWith(vbide::CodeModule& module, const std::string& tag, long from, long to) {
    for (long line = from; line <= to && line <= module.CountOfLines(); ++line)
        if (ContainsText(module.Line(line), tag))
            return line;
    return 0;
}

// The last line from To up through From that holds Tag; 0 when none does.
long LastLineWith(vbide::CodeModule& module, const std::string& tag, long from, long to) {
    for (long line = std::min(to, module.CountOfLines()); line >= from && line >= 1; --line)
        if (ContainsText(module.Line(line), tag))
            return line;
    return 0;
}

bool IsEmptyLine(vbide::CodeModule& module, long line) {
    return line >= 1 && line <= module.CountOfLines() && TrimBlanks(module.Line(line)).empty();
}

// An untagged header at At: the template's lines, then the empty line the insertion put in the
// tag's place. Answers that empty line, 0 when the header does not stand there.
long UntaggedHeaderAt(vbide::CodeModule& module, const TemplatePattern& header, long at, long limit) {
    const long blank = at + header.LineCount();
    return blank <= limit && header.StandsAt(module, at, blank - 1) && IsEmptyLine(module, blank) ? blank : 0;
}

// An untagged footer above EndLine: the empty line the insertion put in the tag's place, the Exit
// line it may have put, then the template's lines directly above the End line. Answers its first
// line, 0 when the footer does not stand there or would reach Above.
long UntaggedFooterAbove(vbide::CodeModule& module, const TemplatePattern& footer,
                         const std::string& exitLine, long endLine, long above) {
    long first = endLine - footer.LineCount();
    if (first <= above || !footer.StandsAt(module, first, endLine - 1))
        return 0;
    --first;
    if (first > above && module.Line(first) == exitLine)
        --first;
    return first > above && IsEmptyLine(module, first) ? first : 0;
}

// What the insertion put into one procedure, as the removal finds it: the header (its template lines
// and the start tag line, or the empty line in the tag's place) and the footer (the end tag line or
// its empty line, the Exit line and the template lines above the End line). With tags, the tags tell
// where the blocks are, whatever template put them; without, the current template's lines, each
// placeholder standing for any text within its line. The two blocks go together: where the current
// template has both a header and a footer and only one of them is found, neither is taken.
struct InsertedCode {
    long HeaderFirst{0};
    long HeaderLast{0};
    long FooterFirst{0};
    long FooterLast{0};

    bool HasHeader() const { return HeaderFirst > 0; }
    bool HasFooter() const { return FooterFirst > 0; }
};

InsertedCode FindInsertedCode(const CPilvex& engine, vbide::CodeModule& CodeModule, long BodyStart,
                              long EndLine, const std::string& ExitLine) {
    InsertedCode found;
    const TemplatePattern header(engine.HeaderText());
    const TemplatePattern footer(engine.FooterText());
    const long startTag = FirstLineWith(CodeModule, engine.CodeBodyStart(), BodyStart, EndLine - 1);
    if (startTag > 0) {
        // The header's first line: where the template's lines begin above the tag, else where the
        // insertion puts a header (after the comments when the option says so).
        long first = BodyStart;
        if (!header.Blank() && startTag - header.LineCount() >= BodyStart &&
            header.StandsAt(CodeModule, startTag - header.LineCount(), startTag - 1))
            first = startTag - header.LineCount();
        else if (engine.HeaderAfterComments())
            while (first < startTag && CPilvex::MatchFirstToken(CodeModule.Line(first), "'"))
                ++first;
        found.HeaderFirst = first;
        found.HeaderLast = startTag;
    } else if (!header.Blank()) {
        // The header stands after the declaration, after comment lines when it was inserted so.
        for (long at = BodyStart; at < EndLine; ++at) {
            if (const long blank = UntaggedHeaderAt(CodeModule, header, at, EndLine - 1)) {
                found.HeaderFirst = at;
                found.HeaderLast = blank;
                break;
            }
            if (!CPilvex::MatchFirstToken(CodeModule.Line(at), "'"))
                break;
        }
    }
    const long above = found.HasHeader() ? found.HeaderLast : BodyStart - 1;
    if (const long endTag = LastLineWith(CodeModule, engine.CodeBodyEnd(), above + 1, EndLine - 1)) {
        found.FooterFirst = endTag;
    } else if (!footer.Blank()) {
        found.FooterFirst = UntaggedFooterAbove(CodeModule, footer, ExitLine, EndLine, above);
    }
    if (found.HasFooter())
        found.FooterLast = EndLine - 1;
    if (found.HasHeader() != found.HasFooter() && !header.Blank() && !footer.Blank())
        return InsertedCode{};
    return found;
}

} // namespace

long CPilvex::RemoveTopOfProcErrorCode(vbide::CodeModule& CodeModule, const std::string& /*ProcName*/,
                                       long StartLine, long EndLine) {
    long deleted = 0;
    ErrorReport::RunSteps(": CPilvex.RemoveTopOfProcErrorCode",
                          {
                              {10,
                               [&] {
                                   long last = FirstLineWith(CodeModule, CodeBodyStart(), StartLine, EndLine);
                                   if (last == 0)
                                       last = UntaggedHeaderAt(CodeModule, TemplatePattern(HeaderText()),
                                                               StartLine, EndLine);
                                   if (last == 0)
                                       return;
                                   CodeModule.DeleteLines(StartLine, last - StartLine + 1);
                                   deleted = last - StartLine + 1;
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
                                   long first =
                                       LastLineWith(CodeModule, CodeBodyEnd(), StartLine + 1, EndLine - 1);
                                   if (first == 0)
                                       first =
                                           UntaggedFooterAbove(CodeModule, TemplatePattern(FooterText()),
                                                               editing::ExitLine(TypeCode, DeclarationLine),
                                                               EndLine, std::max(Line, StartLine + 1) - 1);
                                   if (first == 0)
                                       return;
                                   CodeModule.DeleteLines(first, EndLine - first);
                                   deleted = EndLine - first;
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
                     const std::string_view text = CodeModule.Line(line);
                     if (text.ends_with(kLoggingMarker)) {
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
                             std::string restored(text.substr(0, at));
                             restored.append("On Error Goto 0").append(text.substr(at + jump.size()));
                             CodeModule.ReplaceLine(line, restored);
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
        std::string kindWord;
        const ProcedureAt found = LocateProcedure(module, current, kindWord);
        long deletedInPass = 0;
        if (!found.Name.empty())
            editing::Messages().SetMessageText("Processing " + module.Name() + " (" + found.Name + ")");
        if (found.What == ProcedureAt::Found::None) {
            ++current;
        } else if (found.What == ProcedureAt::Found::Duplicate) {
            current = found.Geometry.RegionEnd + 1; // the environment cannot reach it
        } else {
            deletedInPass = RemoveFromProcedure(module, found);
            current = found.Geometry.RegionEnd - deletedInPass + 1;
        }
        lastLine = SelectionOnly ? lastLine - deletedInPass : module.CountOfLines();
        editing::Pump();
        if (Cancel())
            break;
    }
}

long CPilvex::RemoveFromProcedure(vbide::CodeModule& CodeModule, const ProcedureAt& Procedure) {
    const ProcGeometry& geometry = Procedure.Geometry;
    const long declaration = geometry.DeclarationLine;
    const long endLine = Procedure.EndLine;
    if (endLine <= declaration || geometry.RegionEnd - declaration < 2)
        return 0; // nothing between the declaration and its End line
    const long bodyStart = editing::AfterDeclaration(CodeModule, declaration, endLine);
    const std::string declarationText(CodeModule.Line(declaration));
    const InsertedCode inserted =
        FindInsertedCode(*this, CodeModule, bodyStart, endLine,
                         editing::ExitLine(ProcType(CodeModule, declaration), declarationText));
    // Bottom up, so that the lines above keep their numbers.
    long deleted = 0;
    if (inserted.HasFooter()) {
        CodeModule.DeleteLines(inserted.FooterFirst, inserted.FooterLast - inserted.FooterFirst + 1);
        deleted += inserted.FooterLast - inserted.FooterFirst + 1;
    }
    const long bodyFirst = inserted.HasHeader() ? inserted.HeaderLast + 1 : bodyStart;
    const long bodyEnd = inserted.HasFooter() ? inserted.FooterFirst : endLine;
    // Jumps are turned back only where an inserted header went: a procedure's own hand-written
    // handler stays as it is.
    deleted += RestoreCodeBody(CodeModule, Procedure.Name, bodyFirst, bodyEnd, inserted.HasHeader());
    if (inserted.HasHeader()) {
        CodeModule.DeleteLines(inserted.HeaderFirst, inserted.HeaderLast - inserted.HeaderFirst + 1);
        deleted += inserted.HeaderLast - inserted.HeaderFirst + 1;
    }
    return deleted;
}
