#pragma once
// AddIn: the add-in module's free procedures, grouped by concern. Each group's procedures live in
// their own AddIn_<concern>.cpp file.
//
// Procedures with the standard error report (ErrorReport.h) show it under ": AddIn.<name>" and, after
// Abort, answer what they had decided until then.
#include "platform/win/Timers.h"

#include <cstdint>
#include <string>

namespace ui {
class ComboBox;
class TreeView;
} // namespace ui
namespace vbide {
class VBComponent;
}

namespace AddIn {

// ---- Entry, start-up and end (AddIn_startup.cpp) ----

// The add-in's entry, run once whenever the add-in starts (by hand, as the "pilvex" program, or
// loaded into the environment): makes the classes the add-in creates by name creatable (the script
// control, the source-control automation) and enters the add-in in the environment's add-in list.
void Main();
// The entry when the add-in is loaded into the environment's process: the add-in's App values
// (title "Pilvex", its own folder as Path) replace the environment's until EndAddIn puts them back;
// then Main. Does nothing when the add-in has started and not ended since.
void StartInHost(const std::string& folder);
// Whether the add-in has started in the environment's process (StartInHost) and not ended since.
bool IsRunningInHost();
// Makes sure "Pilvex.Connect" is listed in section "Add-Ins32" of "vbaddin.ini": a missing or empty
// value is written as "0" and the user told "<title> has been added to your VB AddIns List."; any
// other value is left alone.
void AddToINI();
// The connection's start-up: shared instances, templates, help file, settings, splash window,
// template folder, progress window and default template. Raises what goes wrong, for the connection
// to report, except once a missing template folder had to be created: from then on errors are
// ignored.
void InitialiseAddIn();
// Ends the add-in as the end of its process would: stops its timers, unloads and releases its
// windows, releases every shared instance and takes back the classes Main made creatable, so that
// nothing of the add-in is left in the environment and its library can be unloaded; the next
// connection starts afresh.
void EndAddIn();

// ---- Read-only check and source control (AddIn_sourcecontrol.cpp) ----

// Whether a command must leave the component's code alone:
//   - resource files and related documents: always True;
//   - a component whose file is not read-only (or that was never saved): False;
//   - a read-only file with the engine's SourceControl option off: True, silently;
//   - a read-only file with SourceControl on: the file is checked out (goEngine->CheckOutFile, against
//     the source-control project of the component's own project) and the component reloaded. True
//     when the file is still read-only afterwards; a failed check-out's message and "Item '<name>' is
//     still read-only." go to the progress window (goMessages) as status lines.
//
//   if (AddIn::FileSkip(*component)) { /* report the refused component in the command's own words */ }
bool FileSkip(vbide::VBComponent& Component);

// The source-control project bound to a project file: the value of "SCC_Project_Name" in the section
// ProjectFileName (the bare file name, without regard to case) of "mssccprj.scc" in the folder of
// ProjectPath, cut at its first comma, trimmed and without double quotes. "" when there is no binding
// file, no such section or key, or ProjectPath has no folder (a project never saved).
//
//   mssccprj.scc:  [DEMO.VBP]
//                  SCC_Project_Name = "$/Demo", BAAAAAAA
//   VSSProjectName("Demo.vbp", "C:\\Work\\Demo\\Demo.vbp") == "$/Demo"
std::string VSSProjectName(const std::string& ProjectFileName, const std::string& ProjectPath);

// ---- Auto-save (AddIn_autosave.cpp) ----

// The auto-save timer's routine (the engine's timer calls it every SaveInterval minutes; the four
// values of a timer callback are not used). One tick:
//   1. stops the timer; not connected (no goVBE): auto-saving ends there;
//   2. a command running (the progress window busy) or the environment not in design mode (its
//      main window's caption lacks " [design]"): nothing is saved, the timer starts again;
//   3. with ConfirmSave on, asks "Pilvex is about to autosave your project, do you wish to
//      continue?" (Yes/No/Cancel): No waits for the next tick, Cancel ends auto-saving until the
//      option is set again (the stored option stays);
//   4. shows the progress window "Saving Project" and saves the active project when dirty, then
//      each dirty component, in collection order, each under its own file; an item never saved asks
//      for a file name (Save As titled "Pilvex AutoSave", filtered by its kind, proposing its name),
//      and cancelling that dialog skips only that item. An item that cannot be saved adds the status
//      line "AutoSave could not save <name>: <reason>" and the others go on;
//   5. something saved: the status line "AutoSave Finished hh:nn dd/mmm/yyyy" and the window stays;
//      nothing saved and nothing failed: the window is hidden;
//   6. starts the timer again (one timer: the engine's AutoSave set stops the old one first).
void DoAutoSave(win::HWND hWnd, win::UINT Msg, win::UINT_PTR TimerId, std::uint32_t Time);

// ---- Code templates for the dialogs (AddIn_templates.cpp) ----

// The key of the template node PopulateTree marked as the default ("" when none); the options dialog
// reads and changes it until its Apply.
extern std::string gsDefaultTemplate;

// Fills a tree view (on any form) with the code templates of the engine's template folder:
//   "root"  "Templates"  (image "templates"), expanded
//     one child per header file "<name>.hdr", key and text <name>, image "template"; the one named
//     exactly as the engine's DefaultTemplate gets image "default", is selected and becomes
//     gsDefaultTemplate
//   "CommentHeader@"  "Comment Header"  (image "header"), only on the form named "frmOptions"
// The tree is emptied first; templates come in the folder listing's order. The images are looked up
// in the image list the form attached to the tree. Errors show the standard error report.
void PopulateTree(ui::TreeView& Tree);

// Adds the 25 event-procedure suffixes ("_Activate", "_Click" ... "_Unload") to the list, after what
// it holds already.
void BuildEventList(ui::ComboBox& List);

// Puts the default template into every component of every open project again (each component with
// its own project), numbering each after it unless SkipNumbering is on; components the read-only
// check refuses are skipped silently. The progress window shows the run and is left finished.
// BatchMode and IgnoreExisting are as before on every way out. A cancel through the progress window
// stops after the component being updated ("Operation was cancelled by user."). Errors show the
// standard error report per component: Ignore goes on with the next one, Abort stops. Answers False
// after Abort.
bool UpdateProjectTemplates();

} // namespace AddIn
