#pragma once
// The add-in module's procedures that its dialogs and tools share with the connection: the read-only
// check with source control (AddIn_sourcecontrol.cpp) and the code templates for the dialogs
// (AddIn_templates.cpp). They live in a library below the options dialogs, the tools and the
// connection, so that none of those libraries needs another's. The rest of the module is in
// addin/ide/AddIn.h.
//
// Procedures with the standard error report (ErrorReport.h) show it under ": AddIn.<name>" and, after
// Abort, answer what they had decided until then.
#include <string>

namespace ui {
class ComboBox;
class TreeView;
} // namespace ui
namespace vbide {
class VBComponent;
}

namespace AddIn {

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
// The tree is emptied first; templates come in the folder listing's order. A header file named as the
// tree's own keys ("root.hdr", and "CommentHeader@.hdr" on the options dialog) is not listed, and a
// message names it. The images are looked up in the image list the form attached to the tree.
// Errors show the standard error report.
void PopulateTree(ui::TreeView& Tree);

// Adds the 25 event-procedure suffixes ("_Activate", "_Click" ... "_Unload") to the list, after what
// it holds already.
void BuildEventList(ui::ComboBox& List);

// Puts the default template into every component of every open project again (each component with
// its own project), numbering each after it unless SkipNumbering is on; components the read-only
// check refuses are skipped silently. The progress window shows the run and is left finished.
// BatchMode and IgnoreExisting are as before on every way out. A cancel through the progress window
// stops after the component being updated ("Operation was cancelled by user."). Errors show the
// standard error report per component: Ignore goes on with the next one, Abort stops. A default
// template whose file cannot be read changes nothing (TemplateReadable, Templates.h: the user is
// told) and the window says "No template was updated.". Answers False after Abort or such a refusal.
bool UpdateProjectTemplates();

} // namespace AddIn
