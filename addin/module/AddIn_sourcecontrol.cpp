// The read-only check run before a command edits a component, and the source-control project of a
// Visual Basic project read from the binding file beside it.
#include "addin/module/AddInModule.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/clsMessages.h"
#include "platform/vb/Error.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/Files.h"
#include "shared/ErrorReport.h"

#include <algorithm>
#include <memory>

namespace AddIn {
namespace {

// The binding file's name and the key read from it; the section is the project file's own name, so
// one binding file can serve several projects in the same folder.
constexpr const char* kBindingFile = "mssccprj.scc";
constexpr const char* kProjectNameKey = "SCC_Project_Name";

// Only the read-only bit of the attributes is tested, so a file that is also hidden or archived
// still counts as read-only.
bool IsReadOnly(const std::string& file) {
    return (win::GetAttr(file) & win::vbReadOnly) != 0;
}

// The source-control project of the project the component belongs to; a component that has lost
// its project raises 91 as any use of Nothing does.
std::string SccProjectOf(const vbide::VBComponent& component) {
    const std::shared_ptr<vbide::VBProject> project = component.Project();
    if (!project)
        throw vb::Error(91);
    // The section is the bare file name and the binding file is looked for beside the project:
    // C:\Work\Demo\Demo.vbp gives section Demo.vbp in C:\Work\Demo\mssccprj.scc.
    const std::string& projectFile = project->FileName();
    return VSSProjectName(TamsikCommon::GetFile(projectFile), projectFile);
}

} // namespace

bool FileSkip(vbide::VBComponent& Component) {
    // skip is the answer whenever the steps end: a step returning false ends the run with the
    // value decided so far, and a step returning true or nothing lets the next one run.
    bool skip = false;
    bool readOnly = false;
    std::string file;
    std::string sccProject;
    std::string message;
    ErrorReport::RunSteps(
        ": AddIn.FileSkip",
        {
            {10,
             [&] {
                 const auto type = Component.Type();
                 skip = type == vbide::vbext_ct_ResFile || type == vbide::vbext_ct_RelatedDocument;
                 return !skip;
             }},
            {20,
             [&] {
                 // FileNames(1) is the component's file. It is empty for a component never saved,
                 // and the run then stops here with skip still false.
                 file = Component.FileNames(1);
                 readOnly = !file.empty() && IsReadOnly(file);
                 return readOnly;
             }},
            {30,
             [&] {
                 // With SourceControl off, skip becomes true and the run stops before any
                 // check-out, with no status line.
                 skip = !EnsureEngine().SourceControl();
                 return !skip;
             }},
            {40, [&] { sccProject = SccProjectOf(Component); }},
            {50,
             [&] {
                 skip = false;
                 // A failed check-out does not end the run: the component is still reloaded and
                 // looked at in step 70, which is why a failure leaves two status lines.
                 if (EnsureEngine().CheckOutFile(file, sccProject, message))
                     return;
                 EnsureMessages().AddStatus(message);
                 skip = true;
             }},
            {60, [&] { Component.Reload(); }},
            {70,
             [&] {
                 // The attribute is read again after the reload, so a file still read-only refuses
                 // the component even when CheckOutFile answered true.
                 if (!IsReadOnly(file))
                     return;
                 EnsureMessages().AddStatus("Item '" + Component.Name() + "' is still read-only.");
                 skip = true;
             }},
        });
    return skip;
}

std::string VSSProjectName(const std::string& ProjectFileName, const std::string& ProjectPath) {
    std::string value;
    ErrorReport::RunSteps(": AddIn.VSSProjectName",
                          {
                              {10,
                               [&] {
                                   const std::string folder = TamsikCommon::GetPath(ProjectPath);
                                   // A project never saved has no folder: "\mssccprj.scc" would name the root
                                   // of whatever drive is current.
                                   if (folder.empty())
                                       return false;
                                   const std::string binding =
                                       TamsikCommon::AddEndPath(folder) + kBindingFile;
                                   if (!win::FileExists(binding))
                                       return false;
                                   // READ_INI takes section, key and file. The tests show that
                                   // section and key match without regard to case, and that
                                   // another project's section in the same file is passed over.
                                   value = TamsikCommon::READ_INI(ProjectFileName, kProjectNameKey, binding);
                                   return true;
                               }},
                              {20,
                               [&] {
                                   // The first comma-separated field with every double quote
                                   // removed: "$/Demo", followed by a comma and more text, gives
                                   // "$/Demo" and then $/Demo. An empty value stays empty.
                                   value = TamsikCommon::GetField(value, ",", 1);
                                   value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
                               }},
                          });
    return value;
}

} // namespace AddIn
