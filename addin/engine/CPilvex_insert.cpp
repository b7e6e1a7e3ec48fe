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
using editing::WordGoesOn;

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

long FirstEndLine(vbide::CodeModule& module, long from, long regionEnd) {
    for (long line = from; line <= regionEnd; ++line)
        if (CPilvex::IsEndProc(module.Line(line)))
            return line;
    return regionEnd;
}

// Whether the text holds "On Error" or "On Local Error" (in any case): one pass over it, looking
// at what follows each "On ".
bool HasErrorTrap(std::string_view text) {
    for (auto at = vb::FindNoCase(text, "On "); at != std::string_view::npos;
         at = vb::FindNoCase(text, "On ", at + 1)) {
        const std::string_view rest = text.substr(at + 3);
        if (vb::StartsWithNoCase(rest, "Error") || vb::StartsWithNoCase(rest, "Local Error"))
            return true;
    }
    return false;
}

// Whether an End line comes before `line` from `from` on, the region's last line counting as one
// when there is none (FirstEndLine(module, from, regionEnd) < line); reads only the lines above
// `line`.
bool EndLineBefore(vbide::CodeModule& module, long from, long regionEnd, long line) {
    for (long l = from; l < line && l <= regionEnd; ++l)
        if (CPilvex::IsEndProc(module.Line(l)))
            return true;
    return line > regionEnd;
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
                                       CodeModule.InsertLines(Line,
                                                              editing::ExitLine(TypeCode, DeclarationLine));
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
    editing::FirstCaseTracker firstCase; // between Select Case and its first Case nothing may stand
    const std::string jump = "On Error Goto " + ProcName + "_ErrorHandler";
    for (long line = StartLine; line != EndLine && line <= CodeModule.CountOfLines(); ++line) {
        std::string text(CodeModule.Line(line));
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
        bool logged = false;
        if (FullLogging() && !TrimBlanks(text).empty() && !editing::Continues(text) &&
            !firstCase.Awaiting() && !editing::OpensSelectCase(text) &&
            ValidLineForNumbering(previous, text)) {
            std::string logged_text(TrimBlanks(text));
            for (char& c : logged_text)
                if (c == '"')
                    c = '\'';
            const std::string expansion =
                InsertUserVars(LoggingCode(), ProcName, &CodeModule, Project, KindWord, Scope, logged_text);
            // Every inserted line carries the marker, so that the removal finds all of them.
            std::string marked;
            for (const std::string_view part : vb::SplitLines(expansion)) {
                marked += marked.empty() ? "" : "\r\n";
                marked += part;
                marked += kLoggingMarker;
            }
            const long n = InsertCounted(CodeModule, line + 1, marked);
            inserted += n;
            EndLine += n;
            line += n;
            previous = logged_text;
            logged = true;
        }
        firstCase.See(text);
        if (!logged)
            previous = text;
    }
    return inserted;
}

// One run of InsertModuleErrorCode: the walk over the module's procedures, each step of one
// procedure a member of its own. Line bookkeeping: every insertion of n lines moves the procedure's
// region end and, in selection mode, the selection's last line down by n (a deletion up).
class InsertionWalk {
public:
    InsertionWalk(CPilvex& engine, vbide::CodeModule& module, const std::string& moduleName,
                  vbide::VBProject* project, bool selectionOnly)
        : m_engine(engine), m_module(module), m_moduleName(moduleName), m_project(project),
          m_selection(selectionOnly) {}

    void Run() {
        if (!Start())
            return;
        bool firstPass = true;
        while (m_selection ? (firstPass || m_current < m_lastLine) : m_current <= m_module.CountOfLines()) {
            firstPass = false;
            editing::Pump();
            if (!Pass())
                break;
            editing::Pump();
            if (m_engine.Cancel())
                break;
        }
        if (m_selection)
            RestoreSelection();
    }

private:
    // What one pass knows of its procedure.
    struct Procedure {
        std::string name;
        std::string kindWord;
        std::string scope;
        std::string declarationText;
        std::string text; // its lines before any change
        long typeCode{0};
        CPilvex::ProcGeometry geometry;
        long regionEnd{0};
        long headerLine{0};
        long firstBody{0};
        long endLine{0};
    };

    // The first line of the walk; false when there is nothing to walk (a one-line selection).
    bool Start() {
        if (!m_selection) {
            m_current = m_module.CountOfDeclarationLines() + 1;
            return true;
        }
        m_module.CodePane().GetSelection(m_firstLine, m_firstColumn, m_lastLine, m_lastColumn);
        if (m_lastLine <= m_firstLine)
            return false;
        m_current = m_firstLine;
        while (m_current <= m_module.CountOfLines() && !TrimBlanks(m_module.Line(m_current)).empty() &&
               CPilvex::IsStartProc(m_module.Line(m_current)))
            ++m_current;
        return true;
    }

    // Handles the procedure at the current line and moves past it; false ends the walk.
    bool Pass() {
        Procedure p;
        const CPilvex::ProcedureAt found = m_engine.LocateProcedure(m_module, m_current, p.kindWord);
        if (!found.Name.empty())
            Messages().SetMessageText("Processing " + m_module.Name() + " (" + found.Name + ")");
        if (found.What == CPilvex::ProcedureAt::Found::None) {
            ++m_current;
            return true;
        }
        p.name = found.Name;
        p.geometry = found.Geometry;
        const bool repeated =
            p.geometry.StartLine == m_previousStart && p.geometry.DeclarationLine == m_previousDeclaration;
        if (found.What == CPilvex::ProcedureAt::Found::Duplicate || repeated) {
            if (!ContinueAfterDuplicate(p.name))
                return false;
            m_current = p.geometry.RegionEnd + 1; // the environment cannot reach it: pass its lines
            return true;
        }
        m_previousStart = p.geometry.StartLine;
        m_previousDeclaration = p.geometry.DeclarationLine;
        Describe(p);
        Handle(p);
        m_current = p.regionEnd + 1;
        return true;
    }

    bool ContinueAfterDuplicate(const std::string& name) {
        const std::string component = m_module.Parent() ? m_module.Parent()->Name() : m_module.Name();
        const int answer = ui::MsgBox("Pilvex has detected a potential problem in " + component +
                                          "\r\nPossible Cause : Duplicate Method Name Detected (" + name +
                                          ")\r\nDo you wish to continue processing???",
                                      36, vb::App().Title());
        if (answer == ui::vbYes)
            return true;
        Messages().AddStatus("Processing halted due to possible duplicate method in " + component);
        return false;
    }

    void Describe(Procedure& p) {
        const long declaration = p.geometry.DeclarationLine;
        p.regionEnd = p.geometry.RegionEnd;
        p.declarationText = m_module.Line(declaration);
        p.typeCode = CPilvex::ProcType(m_module, declaration);
        p.kindWord = CPilvex::GetProcString(p.declarationText, true);
        p.scope = CPilvex::MatchFirstToken(p.declarationText, "Friend")    ? "Friend"
                  : CPilvex::MatchFirstToken(p.declarationText, "Private") ? "Private"
                                                                           : "Public";
    }

    void Handle(Procedure& p) {
        if (TooSmall(p) || LeftToTheScript(p) ||
            m_engine.FailRestrictions(
                p.kindWord, p.name,
                editing::FullDeclaration(m_module, p.geometry.DeclarationLine, p.regionEnd)))
            return;
        p.headerLine = HeaderLine(p);
        p.text = m_module.Lines(p.geometry.StartLine, p.regionEnd - p.geometry.StartLine + 1);
        if (AlreadyTrapped(p))
            return;
        // A selection that begins below the End line leaves nothing to wrap.
        if (EndLineBefore(m_module, p.geometry.DeclarationLine + 1, p.regionEnd, p.headerLine))
            return;
        InsertHeader(p);
        ProcessBody(p);
        InsertFooter(p);
    }

    // Nothing between the declaration and the End line, or a procedure on one line: left alone.
    bool TooSmall(const Procedure& p) {
        const long declaration = p.geometry.DeclarationLine;
        if (!m_engine.SmallProcedure(p.regionEnd, declaration) &&
            !editing::EndsOnItsDeclaration(m_module, declaration))
            return false;
        Messages().AddStatus(p.name + " in " + m_moduleName + " too small for error handling.");
        return true;
    }

    // Script mode: the script skips the procedure or replaces its text (no template then).
    bool LeftToTheScript(Procedure& p) {
        if (m_engine.InsertInto() != "*SCRIPT" || !goScripter)
            return false;
        const long start = p.geometry.StartLine;
        std::string procCode = m_module.Lines(start, p.regionEnd - start + 1);
        std::string newCode;
        const bool timedOutBefore = goScripter->TimedOut();
        const ScriptErrors answer = goScripter->Process(procCode, newCode);
        if (goScripter->TimedOut() && !timedOutBefore) {
            Messages().AddStatus("The script ran past its time-out on " + p.name + " in " + m_moduleName +
                                 ": it is not run again until it is validated again; procedures get the "
                                 "usual error handling.");
        }
        if (answer == errSKIP_PROCEDURE)
            return true;
        if (answer != errSCRIPT_OK)
            return false;
        const long count = p.regionEnd - start + 1;
        m_module.DeleteLines(start, count);
        const long n = InsertCounted(m_module, start, newCode);
        p.regionEnd = start + n - 1;
        m_lastLine += n - count;
        return true;
    }

    // After the declaration (its continuation lines and #If alternatives) or, in selection mode,
    // where the selection begins inside the body; then after comments when the option says so.
    long HeaderLine(const Procedure& p) {
        const long afterDeclaration =
            editing::AfterDeclaration(m_module, p.geometry.DeclarationLine, p.regionEnd);
        long line = afterDeclaration;
        if (m_selection) {
            line = m_current;
            while (line <= m_lastLine && line <= m_module.CountOfLines() && m_module.Line(line).empty())
                ++line;
            if (line < afterDeclaration)
                line = afterDeclaration;
        }
        return m_engine.SkipJunkLines(m_module, line);
    }

    bool AlreadyTrapped(const Procedure& p) {
        if (m_engine.IgnoreExisting() || !HasErrorTrap(p.text))
            return false;
        Messages().AddStatus(p.name + " in " + m_moduleName + " already has error trapping.");
        return true;
    }

    void InsertHeader(Procedure& p) {
        p.firstBody = p.headerLine;
        if (TrimBlanks(m_engine.HeaderText()).empty())
            return;
        const std::string headerCode = m_engine.InsertUserVars(m_engine.HeaderText(), p.name, &m_module,
                                                               Project(), p.kindWord, p.scope, "");
        if (m_engine.BatchMode()) {
            // Batch mode replaces the current template's earlier header, and puts none where there
            // was none.
            if (!ContainsText(p.text, StartTag()))
                return;
            Moved(p, -m_engine.RemoveTopOfProcErrorCode(m_module, p.name, p.headerLine, p.regionEnd));
        }
        const long n =
            m_engine.insertTopOfProcErrorCode(m_module, p.name, p.headerLine, m_moduleName, headerCode);
        Moved(p, n);
        p.firstBody = p.headerLine + n;
    }

    // Body jumps and logging lines; finds the End line where the footer goes.
    void ProcessBody(Procedure& p) {
        p.endLine = p.regionEnd;
        if (m_engine.ReplaceBodyHandlers() || m_engine.FullLogging())
            Moved(p, m_engine.ProcessCodeBody(m_module, Project(), p.name, p.firstBody, p.endLine, p.kindWord,
                                              p.scope));
        else
            p.endLine = FirstEndLine(m_module, p.firstBody, p.regionEnd);
    }

    void InsertFooter(Procedure& p) {
        if (TrimBlanks(m_engine.FooterText()).empty())
            return;
        long footerLine = p.endLine;
        if (m_selection && footerLine > m_lastLine)
            footerLine = std::max(m_lastLine, p.firstBody);
        const std::string footerCode =
            m_engine.InsertUserVars(m_engine.FooterText(), p.name, &m_module, Project(), p.kindWord, "", "");
        if (m_engine.BatchMode()) {
            if (!ContainsText(p.text, EndTag()))
                return;
            // The old footer ends at the End line, not at the region's end.
            const long d =
                m_engine.RemoveBottomOfProcErrorCode(m_module, p.name, p.typeCode, p.firstBody,
                                                     p.geometry.StartLine, footerLine, p.declarationText);
            Moved(p, -d);
            footerLine -= d;
        }
        Moved(p, m_engine.InsertBottomOfProcErrorCode(m_module, p.name, footerLine, p.typeCode, m_moduleName,
                                                      p.declarationText, footerCode));
    }

    void Moved(Procedure& p, long n) {
        p.regionEnd += n;
        m_lastLine += n;
    }

    void RestoreSelection() {
        long endColumn = m_lastColumn;
        if (m_lastLine < m_firstLine)
            m_lastLine = m_firstLine;
        if (m_lastLine == m_firstLine && endColumn < m_firstColumn)
            endColumn = m_firstColumn;
        m_module.CodePane().SetSelection(m_firstLine, m_firstColumn, m_lastLine, endColumn);
    }

    // The project whose name and file the placeholders show: the procedure's own, else the one given.
    vbide::VBProject* Project() const { return OwnProject(m_module, m_project); }
    std::string StartTag() const {
        return m_engine.CodeBodyStart() + " (" + m_engine.DefaultTemplate() + ")";
    }
    std::string EndTag() const { return m_engine.CodeBodyEnd() + " (" + m_engine.DefaultTemplate() + ")"; }

    CPilvex& m_engine;
    vbide::CodeModule& m_module;
    const std::string& m_moduleName;
    vbide::VBProject* m_project;
    const bool m_selection;
    long m_current{0};
    long m_firstLine{0};
    long m_firstColumn{0};
    long m_lastLine{0};
    long m_lastColumn{0};
    long m_previousStart{0};
    long m_previousDeclaration{0};
};

void CPilvex::InsertModuleErrorCode(vbide::CodeModule* CodeModule, const std::string& ModuleName,
                                    vbide::VBProject* Project, bool SelectionOnly, bool /*Unused*/) {
    if (!CodeModule)
        vb::Raise(vb::err::ObjectVariableNotSet);
    SetCancel(false);
    if (InsertInto() == "*SCRIPT" && !ScriptReady()) {
        Messages().AddStatus("No validated script: open the options' Script page and validate the script.");
        return;
    }
    if (InsertInto() == "*SCRIPT" && goScripter->TimedOut())
        Messages().AddStatus("The script is not run: it ran past its time-out; validate it again to use it.");
    TruncateBlankLinesIn(*CodeModule);
    InsertionWalk(*this, *CodeModule, ModuleName, Project, SelectionOnly).Run();
}
