// CPilvex: error-handling insertion, wrapping procedure bodies in the current code template.
#include "addin/engine/CPilvex_editing.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/clsScripter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/User.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBProject.h"
#include "shared/ErrorReport.h"

using editing::ContainsText;
using editing::Messages;
using editing::TrimBlanks;

namespace {

constexpr std::string_view kBodyOnErrorGoto0 = "On Error Goto 0";
constexpr const char* kLoggingMarker = "'pilvexlog";

// The project whose name and file the placeholders show: the procedure's own, else the one given.
vbide::VBProject* OwnProject(vbide::CodeModule& module, vbide::VBProject* fallback) {
    if (module.Parent()) {
        if (auto project = module.Parent()->Project())
            return project.get();
    }
    return fallback;
}

// The declaration with all its continuation lines, joined: the filters look at all of it, since a
// trailing comment (skip tag, routine marker) stands on its last line.
std::string FullDeclaration(vbide::CodeModule& module, long declarationLine, long lastLine) {
    std::string text = module.Line(declarationLine);
    for (long line = declarationLine; line < lastLine && editing::Continues(module.Line(line)); ++line)
        text += "\r\n" + module.Line(line + 1);
    return text;
}

// A statement character follows a matched keyword text: the match is part of a longer word.
bool WordGoesOn(const std::string& text, std::size_t after) {
    if (after >= text.size())
        return false;
    const unsigned char c = static_cast<unsigned char>(text[after]);
    return std::isalnum(c) || c == '_';
}

long FirstEndLine(vbide::CodeModule& module, long from, long regionEnd) {
    for (long line = from; line <= regionEnd; ++line)
        if (CPilvex::IsEndProc(module.Line(line)))
            return line;
    return regionEnd;
}

long InsertCounted(vbide::CodeModule& module, long line, const std::string& text) {
    const long before = module.CountOfLines();
    module.InsertLines(line, text);
    return module.CountOfLines() - before;
}

} // namespace

bool CPilvex::FailRestrictions(const std::string& KindWord, const std::string& ProcName,
                               const std::string& ProcCode) {
    if (ProcCode.find("<<>>") != std::string::npos) {
        Messages().AddStatus(ProcName + " skipped (user set set the skip tags)");
        return true;
    }
    const std::string& into = InsertInto();
    if (into.empty() || into == "*SCRIPT")
        return false;
    if (into == "--")
        return !ContainsText(ProcCode, "ZKW/" + DefaultTemplate());
    if (KindWord == into)
        return false;
    return !ContainsText(ProcName, into);
}

// Script mode runs the user's script only once one has passed validation since the add-in started.
bool CPilvex::ScriptReady() {
    return goScripter && goScripter->Validated();
}

long CPilvex::insertTopOfProcErrorCode(vbide::CodeModule& CodeModule, const std::string& /*ProcName*/,
                                       long Line, const std::string& /*ModuleName*/,
                                       const std::string& HeaderCode) {
    const long before = CodeModule.CountOfLines();
    const std::string tagLine = BodyCode() ? CodeBodyStart() + " (" + DefaultTemplate() + ")" : std::string();
    ErrorReport::RunSteps(": CPilvex.insertTopOfProcErrorCode",
                          {
                              {10, [&] { CodeModule.InsertLines(Line, tagLine); }},
                              {20, [&] { CodeModule.InsertLines(Line, HeaderCode); }},
                          });
    // The lines actually inserted: an expansion may change the template's line count.
    return CodeModule.CountOfLines() - before;
}

long CPilvex::InsertBottomOfProcErrorCode(vbide::CodeModule& CodeModule, const std::string& /*ProcName*/,
                                          long Line, long TypeCode, const std::string& /*ModuleName*/,
                                          const std::string& DeclarationLine, const std::string& FooterCode) {
    const long before = CodeModule.CountOfLines();
    const std::string tagLine = BodyCode() ? CodeBodyEnd() + " (" + DefaultTemplate() + ")" : std::string();
    ErrorReport::RunSteps(": CPilvex.InsertBottomOfProcErrorCode",
                          {
                              {10, [&] { CodeModule.InsertLines(Line, FooterCode); }},
                              {20,
                               [&] {
                                   if (AutoExit())
                                       CodeModule.InsertLines(
                                           Line, "\tExit " + ProcTypeString(TypeCode, DeclarationLine));
                               }},
                              {30, [&] { CodeModule.InsertLines(Line, tagLine); }},
                          });
    return CodeModule.CountOfLines() - before;
}

long CPilvex::ProcessCodeBody(vbide::CodeModule& CodeModule, vbide::VBProject* Project,
                              const std::string& ProcName, long StartLine, long& EndLine,
                              const std::string& KindWord, const std::string& Scope) {
    long inserted = 0;
    std::string previous;
    bool awaitingCase = false; // between Select Case and its first Case nothing may stand
    const std::string jump = "On Error Goto " + ProcName + "_ErrorHandler";
    for (long line = StartLine; line != EndLine && line <= CodeModule.CountOfLines(); ++line) {
        std::string text = CodeModule.Line(line);
        if (IsEndProc(text)) {
            EndLine = line;
            return inserted;
        }
        if (ReplaceBodyHandlers()) {
            const long p = editing::FindText(text, kBodyOnErrorGoto0);
            const std::size_t at = p > 0 ? static_cast<std::size_t>(p - 1) : 0;
            if (p > 0 && TrimBlanks(std::string_view(text).substr(0, at)).empty() &&
                !WordGoesOn(text, at + kBodyOnErrorGoto0.size())) {
                // Whatever followed the statement (a comment, more statements after ":") stays.
                text = text.substr(0, at) + jump + text.substr(at + kBodyOnErrorGoto0.size());
                CodeModule.ReplaceLine(line, text);
            }
        }
        const bool opensSelect = editing::OpensSelectCase(text);
        bool logged = false;
        if (FullLogging() && !TrimBlanks(text).empty() && !editing::Continues(text) && !awaitingCase &&
            !opensSelect && ValidLineForNumbering(previous, text)) {
            std::string logged_text(TrimBlanks(text));
            for (char& c : logged_text)
                if (c == '"')
                    c = '\'';
            const std::string expansion =
                InsertUserVars(LoggingCode(), ProcName, &CodeModule, Project, KindWord, Scope, logged_text);
            // Every inserted line carries the marker, so that the removal finds all of them.
            std::string marked;
            for (const std::string& part : editing::SplitLines(expansion))
                marked += (marked.empty() ? "" : "\r\n") + part + kLoggingMarker;
            const long n = InsertCounted(CodeModule, line + 1, marked);
            inserted += n;
            EndLine += n;
            line += n;
            previous = logged_text;
            logged = true;
        }
        if (opensSelect)
            awaitingCase = true;
        else if (awaitingCase && editing::IsCaseLine(text))
            awaitingCase = false;
        if (!logged)
            previous = text;
    }
    return inserted;
}

void CPilvex::InsertModuleErrorCode(vbide::CodeModule* CodeModule, const std::string& ModuleName,
                                    vbide::VBProject* Project, bool SelectionOnly, bool /*Unused*/) {
    if (!CodeModule)
        vb::Raise(vb::err::ObjectVariableNotSet);
    vbide::CodeModule& module = *CodeModule;
    SetCancel(false);
    if (InsertInto() == "*SCRIPT" && !ScriptReady()) {
        Messages().AddStatus("No validated script: open the options' Script page and validate the script.");
        return;
    }
    TruncateBlankLinesIn(module);
    vbide::VBProject* project = OwnProject(module, Project);

    long firstLine = 0, firstColumn = 0, lastLine = 0, lastColumn = 0;
    long current = 0;
    if (SelectionOnly) {
        module.CodePane().GetSelection(firstLine, firstColumn, lastLine, lastColumn);
        if (lastLine <= firstLine)
            return; // a one-line selection does nothing
        current = firstLine;
        while (current <= module.CountOfLines() && !TrimBlanks(module.Line(current)).empty() &&
               IsStartProc(module.Line(current)))
            ++current;
    } else {
        current = module.CountOfDeclarationLines() + 1;
    }
    const std::string startTag = CodeBodyStart() + " (" + DefaultTemplate() + ")";
    const std::string endTag = CodeBodyEnd() + " (" + DefaultTemplate() + ")";
    long previousStart = 0, previousDeclaration = 0;
    bool firstPass = true;

    // One pass handles the procedure at the current line and moves past it; false ends the walk.
    auto pass = [&]() -> bool {
        std::string kindWord;
        const std::string name = GetNextProc(module, current, kindWord);
        if (name.empty()) {
            ++current;
        } else {
            Messages().SetMessageText("Processing " + module.Name() + " (" + name + ")");
            const long kind = GetProcKind(module, name, current);
            if (kind == 99) {
                ++current;
                return true;
            }
            ProcGeometry geometry = ReadGeometry(module, name, kind);
            // The environment answers the first procedure of a name for all of them: a geometry that
            // does not hold the current line (or repeats the previous one) is another procedure's.
            const bool holdsCurrent = geometry.StartLine <= current && current <= geometry.RegionEnd;
            if (!holdsCurrent ||
                (geometry.StartLine == previousStart && geometry.DeclarationLine == previousDeclaration)) {
                const std::string componentName = module.Parent() ? module.Parent()->Name() : module.Name();
                const int answer = ui::MsgBox("Pilvex has detected a potential problem in " + componentName +
                                                  "\r\nPossible Cause : Duplicate Method Name Detected (" +
                                                  name + ")\r\nDo you wish to continue processing???",
                                              36, vb::App().Title());
                if (answer != ui::vbYes) {
                    Messages().AddStatus("Processing halted due to possible duplicate method in " +
                                         componentName);
                    return false;
                }
                // Yes: the duplicate cannot be reached through the environment; go on after its lines.
                long next = current + 1;
                long ignored = 0;
                while (next <= module.CountOfLines() &&
                       editing::EqualsText(module.ProcOfLine(next, ignored), name))
                    ++next;
                current = next;
                return true;
            }
            previousStart = geometry.StartLine;
            previousDeclaration = geometry.DeclarationLine;
            {
                const long declaration = geometry.DeclarationLine;
                long regionEnd = geometry.RegionEnd;
                const std::string declarationText = module.Line(declaration);
                const long typeCode = ProcType(module, declaration);
                kindWord = GetProcString(declarationText, true);
                const std::string scope = MatchFirstToken(declarationText, "Friend")    ? "Friend"
                                          : MatchFirstToken(declarationText, "Private") ? "Private"
                                                                                        : "Public";
                auto handle = [&]() {
                    if (SmallProcedure(regionEnd, declaration)) {
                        Messages().AddStatus(name + " in " + ModuleName + " too small for error handling.");
                        return;
                    }
                    if (InsertInto() == "*SCRIPT" && goScripter) {
                        std::string procCode =
                            module.Lines(geometry.StartLine, regionEnd - geometry.StartLine + 1);
                        std::string newCode;
                        const ScriptErrors answer = goScripter->Process(procCode, newCode);
                        if (answer == errSKIP_PROCEDURE)
                            return;
                        if (answer == errSCRIPT_OK) {
                            const long count = regionEnd - geometry.StartLine + 1;
                            module.DeleteLines(geometry.StartLine, count);
                            const long n = InsertCounted(module, geometry.StartLine, newCode);
                            regionEnd = geometry.StartLine + n - 1;
                            lastLine += n - count;
                            return;
                        }
                    }
                    if (FailRestrictions(kindWord, name, FullDeclaration(module, declaration, regionEnd)))
                        return;
                    long headerLine = declaration + 1;
                    if (SelectionOnly) {
                        headerLine = current;
                        while (headerLine <= lastLine && headerLine <= module.CountOfLines() &&
                               module.Line(headerLine).empty())
                            ++headerLine;
                        if (headerLine <= declaration)
                            headerLine = declaration + 1;
                    }
                    headerLine = SkipJunkLines(module, headerLine);
                    const std::string text =
                        module.Lines(geometry.StartLine, regionEnd - geometry.StartLine + 1);
                    if ((ContainsText(text, "On Local Error") || ContainsText(text, "On Error")) &&
                        !IgnoreExisting()) {
                        Messages().AddStatus(name + " in " + ModuleName + " already has error trapping.");
                        return;
                    }
                    // A selection that begins below the End line leaves nothing to wrap.
                    if (headerLine > FirstEndLine(module, declaration + 1, regionEnd))
                        return;

                    long firstBody = headerLine;
                    if (!TrimBlanks(HeaderText()).empty()) {
                        const std::string headerCode =
                            InsertUserVars(HeaderText(), name, &module, project, kindWord, scope, "");
                        bool insert = true;
                        if (BatchMode()) {
                            insert = ContainsText(text, startTag);
                            if (insert) {
                                const long d = RemoveTopOfProcErrorCode(module, name, headerLine, regionEnd);
                                regionEnd -= d;
                                lastLine -= d;
                            }
                        }
                        if (insert) {
                            const long n =
                                insertTopOfProcErrorCode(module, name, headerLine, ModuleName, headerCode);
                            regionEnd += n;
                            lastLine += n;
                            firstBody = headerLine + n;
                        }
                    }

                    long endLine = regionEnd;
                    if (ReplaceBodyHandlers() || FullLogging()) {
                        const long n =
                            ProcessCodeBody(module, project, name, firstBody, endLine, kindWord, scope);
                        regionEnd += n;
                        lastLine += n;
                    } else {
                        endLine = FirstEndLine(module, firstBody, regionEnd);
                    }

                    if (TrimBlanks(FooterText()).empty())
                        return;
                    long footerLine = endLine;
                    if (SelectionOnly && footerLine > lastLine)
                        footerLine = std::max(lastLine, firstBody);
                    const std::string footerCode =
                        InsertUserVars(FooterText(), name, &module, project, kindWord, "", "");
                    if (BatchMode()) {
                        if (!ContainsText(text, endTag))
                            return;
                        // The old footer ends at the End line, not at the region's end.
                        const long d =
                            RemoveBottomOfProcErrorCode(module, name, typeCode, firstBody, geometry.StartLine,
                                                        footerLine, declarationText);
                        regionEnd -= d;
                        lastLine -= d;
                        footerLine -= d;
                    }
                    const long n = InsertBottomOfProcErrorCode(module, name, footerLine, typeCode, ModuleName,
                                                               declarationText, footerCode);
                    regionEnd += n;
                    lastLine += n;
                };
                handle();
                current = regionEnd + 1;
            }
        }
        return true;
    };

    while (SelectionOnly ? (firstPass || current < lastLine) : current <= module.CountOfLines()) {
        firstPass = false;
        editing::Pump();
        if (!pass())
            break;
        editing::Pump();
        if (Cancel())
            break;
    }

    if (SelectionOnly) {
        long endColumn = lastColumn;
        if (lastLine < firstLine)
            lastLine = firstLine;
        if (lastLine == firstLine && endColumn < firstColumn)
            endColumn = firstColumn;
        module.CodePane().SetSelection(firstLine, firstColumn, lastLine, endColumn);
    }
}
