#pragma once
// CPilvex: the add-in's engine and option store. One instance per add-in process (goEngine,
// AddInGlobals.h).
//
// Options are properties with a get (X()) and a set (SetX(value)); a get answers the field and a set
// stores into it, except where noted below. The saved options are declared once, in
// CPilvexOptions.h: each one's type, registry value name and key, value at construction, and how
// LoadSettings reads it; their fields (SavedOptions), LoadSettings and SaveSettings follow from that
// list. LoadSettings reads every option from the registry under
// "HKEY_CURRENT_USER\Software\Tamsik\Pilvex\Options" (and "\Options\Property Copier"), value by value,
// a value that cannot be read or converted keeping the option as it was; SaveSettings writes them back
// in the same way. Booleans are stored as "True"/"False", numbers as decimal text.
//
// Options with behaviour of their own:
//   LineIncrement   the get answers 1 while the field is below 1; the set stores 1 for values below 1.
//   MinLines        the set stores 0 and switches IgnoreSmall off for a negative value.
//   BackupExt       the set stores "BAK" for an empty text (a text of blanks is kept).
//   CodeBodyStart/End  the default tag line at construction; the set stores the default for a text
//                   that trims to nothing.
//   TemplatePath    the get answers AppPath & "Templates\" while the field trims to nothing; the set
//                   appends "\" when the value does not end in one.
//   BackupDir       the get fills an empty field with the active project's folder (else AppPath) and
//                   makes it end in "\", keeping both; the set creates a missing folder.
//   SkipNumbering   stored under the registry name "Numbering" all the same; True at construction.
//   AutoSave        the set starts or stops the one auto-save timer (see SetAutoSave).
//   Prefixes        the control-prefix table (pfx.dat beside the add-in, LoadPrefixes/SavePrefixes);
//                   the get creates an empty table when there is none, the set shares the given one.
//
// Run-time values never saved: HeaderText, FooterText (the current template), TemplateFault (why a
// file of the current template could not be read, "" when both were; ApplyTemplate sets all three,
// Templates.h), Cancel (set by the progress window's Cancel, polled by long operations), BatchMode,
// TimerID.
//
// Single-threaded, like the rest of the add-in.
#include "addin/engine/CPilvexOptions.h"
#include "platform/vb/Collection.h"
#include "shared/RegistryTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vbide {
class CodeModule;
class VBProject;
} // namespace vbide

// The control-prefix table: items are the lines of pfx.dat as read ("CommandButton=cmd"), keyed by the
// class name before "=" (case-insensitive).
using PrefixTable = vb::KeyedCollection<std::string>;

// A field of CPilvex::SavedOptions.
#define PILVEX_OPTION_FIELD(Type, Name, Key, ValueName, Initial, Step, Load) Type Name{Initial};

class CPilvex {
public:
    // The add-in's settings key and the default tag lines.
    static constexpr const char* SettingsKey = "HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex";
    static constexpr const char* DefaultCodeBodyStart = "' ---- Code Body Starts ---- ";
    static constexpr const char* DefaultCodeBodyEnd = "' ---- Code Body Ends ----";

    // The saved options' fields, one per row of CPilvexOptions.h, with their values at construction.
    struct SavedOptions {
        PILVEX_SAVED_OPTIONS(PILVEX_OPTION_FIELD)
    };

    CPilvex();
    ~CPilvex(); // stops the auto-save timer
    CPilvex(const CPilvex&) = delete;
    CPilvex& operator=(const CPilvex&) = delete;

    // ---- Saved options ----
    const std::string& CommentTemplate() const { return mOptions.CommentTemplate; }
    void SetCommentTemplate(std::string value) { mOptions.CommentTemplate = std::move(value); }
    bool NumberBlankLines() const { return mOptions.NumberBlankLines; }
    void SetNumberBlankLines(bool value) { mOptions.NumberBlankLines = value; }
    bool NumberCommentLines() const { return mOptions.NumberCommentLines; }
    void SetNumberCommentLines(bool value) { mOptions.NumberCommentLines = value; }
    bool ShowBuilderDialog() const { return mOptions.ShowBuilderDialog; }
    void SetShowBuilderDialog(bool value) { mOptions.ShowBuilderDialog = value; }
    short CopierDiscard() const { return mOptions.CopierDiscard; }
    void SetCopierDiscard(short value) { mOptions.CopierDiscard = value; }
    bool CopierPosition() const { return mOptions.CopierPosition; }
    void SetCopierPosition(bool value) { mOptions.CopierPosition = value; }
    bool CopierSilent() const { return mOptions.CopierSilent; }
    void SetCopierSilent(bool value) { mOptions.CopierSilent = value; }
    bool CopierDimensions() const { return mOptions.CopierDimensions; }
    void SetCopierDimensions(bool value) { mOptions.CopierDimensions = value; }
    bool PropertyCopy() const { return mOptions.PropertyCopy; }
    void SetPropertyCopy(bool value) { mOptions.PropertyCopy = value; }
    long StartLine() const { return mOptions.StartLine; }
    void SetStartLine(long value) { mOptions.StartLine = value; }
    bool DeleteEvents() const { return mOptions.DeleteEvents; }
    void SetDeleteEvents(bool value) { mOptions.DeleteEvents = value; }
    std::shared_ptr<PrefixTable> Prefixes();
    void SetPrefixes(std::shared_ptr<PrefixTable> table) { moPrefixes = std::move(table); }
    bool AutoPrefix() const { return mOptions.AutoPrefix; }
    void SetAutoPrefix(bool value) { mOptions.AutoPrefix = value; }
    std::string BackupDir();
    void SetBackupDir(std::string value);
    bool AutoRename() const { return mOptions.AutoRename; }
    void SetAutoRename(bool value) { mOptions.AutoRename = value; }
    const std::string& BackupExt() const { return mOptions.BackupExt; }
    void SetBackupExt(std::string value);
    bool BackupFiles() const { return mOptions.BackupFiles; }
    void SetBackupFiles(bool value) { mOptions.BackupFiles = value; }
    bool ResetLines() const { return mOptions.ResetLines; }
    void SetResetLines(bool value) { mOptions.ResetLines = value; }
    bool AutoExit() const { return mOptions.AutoExit; }
    void SetAutoExit(bool value) { mOptions.AutoExit = value; }
    bool ConfirmSave() const { return mOptions.ConfirmSave; }
    void SetConfirmSave(bool value) { mOptions.ConfirmSave = value; }
    bool NumberDims() const { return mOptions.NumberDims; }
    void SetNumberDims(bool value) { mOptions.NumberDims = value; }
    const std::string& LineDelimiter() const { return mOptions.LineDelimiter; }
    void SetLineDelimiter(std::string value) { mOptions.LineDelimiter = std::move(value); }
    short LineIncrement() const { return mOptions.LineIncrement < 1 ? short{1} : mOptions.LineIncrement; }
    void SetLineIncrement(short value) { mOptions.LineIncrement = value < 1 ? short{1} : value; }
    const std::string& LoggingCode() const { return mOptions.LoggingCode; }
    void SetLoggingCode(std::string value) { mOptions.LoggingCode = std::move(value); }
    bool FullLogging() const { return mOptions.FullLogging; }
    void SetFullLogging(bool value) { mOptions.FullLogging = value; }
    const std::string& InsertInto() const { return mOptions.InsertInto; }
    void SetInsertInto(std::string value) { mOptions.InsertInto = std::move(value); }
    const std::string& CodeBodyEnd() const { return mOptions.CodeBodyEnd; }
    void SetCodeBodyEnd(std::string value);
    const std::string& CodeBodyStart() const { return mOptions.CodeBodyStart; }
    void SetCodeBodyStart(std::string value);
    bool BuildProject() const { return mOptions.BuildProject; }
    void SetBuildProject(bool value) { mOptions.BuildProject = value; }
    bool HeaderAfterComments() const { return mOptions.HeaderAfterComments; }
    void SetHeaderAfterComments(bool value) { mOptions.HeaderAfterComments = value; }
    bool ReplaceBodyHandlers() const { return mOptions.ReplaceBodyHandlers; }
    void SetReplaceBodyHandlers(bool value) { mOptions.ReplaceBodyHandlers = value; }
    bool SkipReadOnly() const { return mOptions.SkipReadOnly; }
    void SetSkipReadOnly(bool value) { mOptions.SkipReadOnly = value; }
    const std::string& VSSComment() const { return mOptions.VSSComment; }
    void SetVSSComment(std::string value) { mOptions.VSSComment = std::move(value); }
    bool SourceControl() const { return mOptions.SourceControl; }
    void SetSourceControl(bool value) { mOptions.SourceControl = value; }
    long MinLines() const { return mOptions.MinLines; }
    void SetMinLines(long value);
    bool IgnoreSmall() const { return mOptions.IgnoreSmall; }
    void SetIgnoreSmall(bool value) { mOptions.IgnoreSmall = value; }
    bool IgnoreExisting() const { return mOptions.IgnoreExisting; }
    void SetIgnoreExisting(bool value) { mOptions.IgnoreExisting = value; }
    const std::string& DefaultTemplate() const { return mOptions.DefaultTemplate; }
    void SetDefaultTemplate(std::string value) { mOptions.DefaultTemplate = std::move(value); }
    bool BodyCode() const { return mOptions.BodyCode; }
    void SetBodyCode(bool value) { mOptions.BodyCode = value; }
    std::string TemplatePath() const;
    void SetTemplatePath(std::string value);
    bool SkipNumbering() const { return mOptions.SkipNumbering; }
    void SetSkipNumbering(bool value) { mOptions.SkipNumbering = value; }
    long SaveInterval() const { return mOptions.SaveInterval; }
    // Does not re-arm a running timer; the next SetAutoSave does.
    void SetSaveInterval(long value) { mOptions.SaveInterval = value; }
    bool AutoSave() const { return mOptions.AutoSave; }
    // True with a positive SaveInterval: stops the running timer and starts one new timer of
    // SaveInterval minutes calling the auto-save routine (SetAutoSaveRoutine, AddInGlobals.h). True
    // with an interval of 0 or less, or False: stops the timer. Whatever the sequence of sets, at most
    // one timer runs, and AutoSave reads True only while one does: an interval whose milliseconds
    // overflow 32 bits shows the standard error report and leaves AutoSave False.
    void SetAutoSave(bool value);

    // ---- Run-time values (never saved) ----
    bool BatchMode() const { return mbBatchMode; }
    void SetBatchMode(bool value) { mbBatchMode = value; }
    bool Cancel() const { return mbCancel; }
    void SetCancel(bool value) { mbCancel = value; }
    long TimerID() const { return mlTimerID; }
    void SetTimerID(long value) { mlTimerID = value; }
    const std::string& FooterText() const { return msFooterText; }
    void SetFooterText(std::string value) { msFooterText = std::move(value); }
    const std::string& HeaderText() const { return msHeaderText; }
    void SetHeaderText(std::string value) { msHeaderText = std::move(value); }
    const std::string& TemplateFault() const { return msTemplateFault; }
    void SetTemplateFault(std::string value) { msTemplateFault = std::move(value); }

    // ---- Settings ----
    // Reads every option (errors ignored per value), then the prefix table.
    void LoadSettings();
    // Writes every option but the prefix table (errors ignored per value), and answers the values the
    // registry did not store, with why.
    std::vector<RegistryTools::Unstored> SaveSettings();

    // ---- Control-prefix table (pfx.dat in AppPath) ----
    // Replaces the table by one read from the file; False when there is no file (the table is empty).
    // A class name met twice shows the standard error report (Ignore leaves that line out).
    bool LoadPrefixes();
    // Writes the table to the file, one item per CR LF line, creating the file when it is missing.
    // False (after the standard error report) when it cannot be written.
    bool SavePrefixes();

    // ---- Placeholders ----
    // Text with its placeholders expanded for one procedure: %[NAME]% environment variables, then
    // %sProcName% %sModule% %ModuleName% %ProcName% %Scope% %ProcType% %FileName% %SourceProject%
    // %ProjectName% %AppName% %Date% %Time% %User%, and %PrevLine% when PrevLine is not empty; each
    // replaced everywhere, case-sensitive, in that order. A run-time error (a missing code module or
    // project where a placeholder needs one) shows the standard error report; Abort answers "".
    std::string InsertUserVars(const std::string& Text, const std::string& ProcName,
                               vbide::CodeModule* CodeModule, vbide::VBProject* Project,
                               const std::string& ProcType, const std::string& Scope,
                               const std::string& PrevLine);

    // ---- Source control ----
    // Checks File (a full path) out of the source-control database, created by its class name
    // "SourceSafe.0" and opened as its default database and the current user, with VSSComment as the
    // comment. The file is looked up as Project & "/" & its name, then by its path without the drive
    // (C:\Work\App\Form1.frm as $/Work/App/Form1.frm). A writable local copy is replaced only when
    // the user answers Yes. True when the file is checked out to the user, now or already; False
    // otherwise, with the reason in Message (left unchanged when no database is installed). The
    // database object (goSourceSafe) lives for the call only.
    bool CheckOutFile(const std::string& File, const std::string& Project, std::string& Message);

private:
    void KillAutoSaveTimer();

    SavedOptions mOptions;
    std::shared_ptr<PrefixTable> moPrefixes;

    bool mbBatchMode{false};
    bool mbCancel{false};
    long mlTimerID{0};
    std::string msFooterText;
    std::string msHeaderText;
    std::string msTemplateFault;

public:
    // ---- Source editing ----
    // Procedure scanning, insertion, removal and numbering (CPilvex_scanning.cpp, CPilvex_insert.cpp,
    // CPilvex_remove.cpp, CPilvex_numbering.cpp) declare their members here, public and private.
    //
    // Everything here reads and edits the user's source only through the code module, one line at a
    // time (CodeModule::Line and the editing members); nothing re-reads a whole module per line, so a
    // run costs time in proportion to the module's lines. "Blank" means a space or a tab.

    // Bounds of the procedure holding LineNumber in the selected component's code module: StartLine
    // its first line, EndLine the line after its last. With several property accessors under one name,
    // the accessor whose range holds the line. Outside every procedure nothing changes. With SelectIt,
    // those lines become the active code pane's selection.
    void GetProcBounds(long LineNumber, long& StartLine, long& EndLine, bool SelectIt);

    // Wraps every procedure of the module (or those the code pane's selection covers) in the current
    // template; status lines and the heading go to goMessages. Run-time errors of the environment
    // reach the caller. The fifth argument has no effect.
    void InsertModuleErrorCode(vbide::CodeModule* CodeModule, const std::string& ModuleName,
                               vbide::VBProject* Project, bool SelectionOnly, bool Unused = false);
    // Takes inserted headers, footers, logging lines and re-pointed jumps out again.
    void RemoveModuleErrorCode(vbide::CodeModule* CodeModule, bool SelectionOnly);
    // Numbers the statement lines of the procedure bodies; errors end the run with a status line.
    // A procedure that jumps to one of its line numbers (GoTo, GoSub, On ... GoTo/GoSub, On Error
    // GoTo, Resume, "Then 10"; editing::LineNumberJump) keeps its lines as they are, since its
    // numbers are labels: the status line "<Proc> in <Module> left unnumbered: it jumps to line <n>."
    // says so. So does one that tests Erl against a line ("If Erl = 20 Then", "Select Case Erl"),
    // with "<Proc> in <Module> left unnumbered: it tests Erl.".
    void NumberModule(vbide::CodeModule* CodeModule, bool SelectionOnly);
    // Takes line numbers off again; a procedure that jumps to one of them keeps them, with the status
    // line "<Proc> in <Module> keeps its line numbers: it jumps to line <n>.", and so does one that
    // tests Erl, with "<Proc> in <Module> keeps its line numbers: it tests Erl.".
    void UnNumberModule(vbide::CodeModule* CodeModule, bool SelectionOnly);

    // A procedure's lines and what the walks find at a line (CPilvex_editing.h).
    struct ProcGeometry;
    struct ProcedureAt;

    // Line classes (public for the add-in's own modules and tests).
    static bool MatchFirstToken(std::string_view Line, const std::string& Keyword);
    static bool IsDeclarationLine(std::string_view Line);
    static bool IsStartProc(std::string_view Line);
    static bool IsEndProc(std::string_view Line);
    static std::string GetProcString(std::string_view Line, bool UpperCase);
    static long ProcType(vbide::CodeModule& CodeModule, long LineNumber);
    static std::string ProcTypeString(long TypeCode, const std::string& Line);
    std::string GetNextProc(vbide::CodeModule& CodeModule, long LineNumber, std::string& KindWord);
    long GetProcKind(vbide::CodeModule& CodeModule, const std::string& ProcName, long LineNumber);
    long SkipJunkLines(vbide::CodeModule& CodeModule, long LineNumber);
    bool SmallProcedure(long LastLine, long DeclarationLine) const;
    static void TruncateBlankLinesIn(vbide::CodeModule& CodeModule);
    std::string RemoveLineNumber(std::string_view Line) const;
    bool ValidLineForNumbering(const std::string& PrevCodeLine, const std::string& Line) const;
    bool FailRestrictions(const std::string& KindWord, const std::string& ProcName,
                          const std::string& ProcCode);

private:
    friend class InsertionWalk;
    ProcGeometry ReadGeometry(vbide::CodeModule& CodeModule, const std::string& ProcName, long Kind);
    // The procedure at a line, for the walks of the insertion and the removal (CPilvex_editing.h).
    ProcedureAt LocateProcedure(vbide::CodeModule& CodeModule, long LineNumber, std::string& KindWord);
    long insertTopOfProcErrorCode(vbide::CodeModule& CodeModule, const std::string& ProcName, long Line,
                                  const std::string& ModuleName, const std::string& HeaderCode);
    long InsertBottomOfProcErrorCode(vbide::CodeModule& CodeModule, const std::string& ProcName, long Line,
                                     long TypeCode, const std::string& ModuleName,
                                     const std::string& DeclarationLine, const std::string& FooterCode);
    long ProcessCodeBody(vbide::CodeModule& CodeModule, vbide::VBProject* Project,
                         const std::string& ProcName, long StartLine, long& EndLine,
                         const std::string& KindWord, const std::string& Scope);
    long RemoveTopOfProcErrorCode(vbide::CodeModule& CodeModule, const std::string& ProcName, long StartLine,
                                  long EndLine);
    long RemoveBottomOfProcErrorCode(vbide::CodeModule& CodeModule, const std::string& ProcName,
                                     long TypeCode, long Line, long StartLine, long EndLine,
                                     const std::string& DeclarationLine);
    // Takes the inserted code out of one procedure; answers the number of lines deleted.
    long RemoveFromProcedure(vbide::CodeModule& CodeModule, const ProcedureAt& Procedure);
    long RestoreCodeBody(vbide::CodeModule& CodeModule, const std::string& ProcName, long StartLine,
                         long EndLine, bool RestoreJumps);
    bool ScriptReady();

    // ---- End of source editing ----
};

#undef PILVEX_OPTION_FIELD
