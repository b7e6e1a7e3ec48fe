// The dialogs' helpers for code templates: the template tree, the list of event names, and putting
// the default template into every component of every open project again.
#include "addin/module/AddInModule.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/Templates.h"
#include "addin/engine/clsMessages.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TreeView.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "shared/ErrorReport.h"

namespace AddIn {

// PopulateTree clears this at the start of each fill and sets it only when a node is marked as the
// default.
std::string gsDefaultTemplate;

namespace {

// A template file named root, or CommentHeader@ on the options dialog, would take one of these
// keys and is not listed.
constexpr const char* kRootKey = "root";
constexpr const char* kCommentHeaderKey = "CommentHeader@";

// The 25 suffixes, in the order BuildEventList appends them.
constexpr const char* kEventSuffixes[] = {
    "_Activate",    "_Click",       "_DblClick",        "_DragDrop",   "_DragOver",
    "_GotFocus",    "_KeyDown",     "_KeyPress",        "_KeyUp",      "_Load",
    "_LostFocus",   "_MouseDown",   "_MouseMove",       "_MouseUp",    "_OLECompleteDrag",
    "_OLEDragDrop", "_OLEDragOver", "_OLEGiveFeedback", "_OLESetData", "_OLEStartDrag",
    "_Paint",       "_QueryUnload", "_Resize",          "_Terminate",  "_Unload",
};

// The engine's batch settings as they were, put back however the re-templating ends, and the progress
// window finished so that its OK button and the toolbar do not stay disabled.
class BatchScope {
public:
    // Reads goEngine directly, so the engine must exist before a BatchScope is made;
    // UpdateProjectTemplates calls EnsureEngine first.
    BatchScope() : m_batchMode(goEngine->BatchMode()), m_ignoreExisting(goEngine->IgnoreExisting()) {}
    ~BatchScope() {
        // Checked again here, because the settings can go back only if an engine is still there
        // when the scope ends.
        if (goEngine) {
            goEngine->SetBatchMode(m_batchMode);
            goEngine->SetIgnoreExisting(m_ignoreExisting);
        }
        // State 1 undoes the 0 that UpdateProjectTemplates sets when it starts. The call runs
        // under vb::ResumeNext so an error here does not leave the destructor.
        vb::ResumeNext([&] { EnsureMessages().SetButtonState(1); });
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    bool m_batchMode;
    bool m_ignoreExisting;
};

// Inserts the current template into the component and numbers it; false once the user cancelled.
bool UpdateComponent(vbide::VBComponent& component) {
    auto* module = component.CodeModule();
    // Raised for a component without a code module, and reported through the caller's RunReported
    // like any other error of this component.
    if (!module)
        vb::Raise(vb::err::ObjectVariableNotSet);
    const std::string name = component.Name();
    goMessages->SetMessageText("Updating " + name + ".");
    // Set before every insertion; BatchScope puts the caller's value back when the run ends.
    goEngine->SetIgnoreExisting(true);
    // The component's own project: in a group it need not be the active one.
    goEngine->InsertModuleErrorCode(module, name, component.Project().get(), false, true);
    // A cancel during the insertion skips numbering, and the false answer stops the loop after
    // this component.
    if (goEngine->Cancel())
        return false;
    if (!goEngine->SkipNumbering()) {
        goMessages->SetMessageText("Adding line-numbers to " + name + ", please wait...");
        goEngine->NumberModule(module, false);
    }
    // Checked again after numbering, so a cancel that arrives then also stops the run after this
    // component.
    return !goEngine->Cancel();
}

// Whether the tree sits on the options dialog, which adds the comment header's node.
bool OnOptionsDialog(const ui::TreeView& Tree) {
    // A tree with no parent, or whose parent has no form, is not on the options dialog.
    const ui::Form* form = Tree.Parent() ? Tree.Parent()->ParentForm() : nullptr;
    return form && form->Name() == "frmOptions";
}

// Tells the user that the template file is not listed because its name is one of the tree's own keys.
void TellPassedOver(const std::string& file) {
    ui::MsgBox(
        "The template file '" + file +
            "' is not listed: its name is kept for a node of the template tree itself. Rename the file "
            "to use it.",
        ui::vbOKOnly | ui::vbExclamation, vb::App().Title());
}

} // namespace

void PopulateTree(ui::TreeView& Tree) {
    ErrorReport::RunSteps(
        ": AddIn.PopulateTree",
        {
            {10, [&] { gsDefaultTemplate.clear(); }},
            {20, [&] { Tree.GetNodes().Clear(); }},
            {30, [&] { Tree.GetNodes().Add({}, {}, kRootKey, "Templates", "templates"); }},
            {40,
             [&] {
                 auto& engine = EnsureEngine();
                 auto& nodes = Tree.GetNodes();
                 // A template named as the root or the comment header would take that node's key.
                 const bool commentHeader = OnOptionsDialog(Tree);
                 // One child per *.hdr file in the template folder, in the listing's order.
                 for (const std::string& file : TamsikCommon::Files(engine.TemplatePath(), "*.hdr")) {
                     // Drops the 4-character extension, so Plain.hdr gives key and text Plain.
                     const std::string name = file.substr(0, file.size() - 4);
                     // root is always passed over. CommentHeader@ is passed over only on the
                     // options dialog, since elsewhere no node has that key and the file is listed
                     // like any other.
                     if (name == kRootKey || (commentHeader && name == kCommentHeaderKey)) {
                         TellPassedOver(engine.TemplatePath() + file);
                         continue;
                     }
                     auto& node = nodes.Add(kRootKey, ui::tvwChild, name, name, "template");
                     // Compared exactly: a default named resume does not mark Resume.hdr, and a
                     // default with no file marks nothing, leaving gsDefaultTemplate empty.
                     if (name != engine.DefaultTemplate())
                         continue;
                     gsDefaultTemplate = node.Key();
                     node.SetImage("default");
                     node.SetSelected(true);
                 }
             }},
            {50,
             [&] {
                 // Added as a second top-level node, beside root rather than under it.
                 if (OnOptionsDialog(Tree))
                     Tree.GetNodes().Add({}, {}, kCommentHeaderKey, "Comment Header", "header");
             }},
            {60, [&] { Tree.GetNodes().Item(kRootKey).SetExpanded(true); }},
            {70,
             [&] {
                 // Once every node is in place, the default is selected again; nothing is selected
                 // when no template matched.
                 if (!gsDefaultTemplate.empty())
                     Tree.GetNodes().Item(gsDefaultTemplate).SetSelected(true);
             }},
        });
}

void BuildEventList(ui::ComboBox& List) {
    // Appends and never clears, so a second call leaves 50 entries.
    ErrorReport::RunSteps(": AddIn.BuildEventList", {{10, [&] {
                                                          for (const char* suffix : kEventSuffixes)
                                                              List.AddItem(suffix);
                                                      }}});
}

bool UpdateProjectTemplates() {
    constexpr const char* source = ": AddIn.UpdateProjectTemplates";
    // Engine and messages are created before BatchScope reads goEngine and before the steps use
    // goMessages directly.
    EnsureEngine();
    EnsureMessages();
    // Destroyed when the function returns after RunSteps, so the settings and the window's button
    // come back on every way out, Abort and refusal included.
    BatchScope batch;
    bool cancelled = false;
    return ErrorReport::RunSteps(
        source, {
                    {10,
                     [&] {
                         auto& messages = EnsureMessages();
                         messages.SetMessageText("Updating Templates, please wait...");
                         messages.Show(true);
                         messages.SetButtonState(0);
                     }},
                    {20,
                     [&] {
                         // Loads the default template. An unreadable file makes TemplateReadable
                         // false; the false answer ends the steps before any component is touched,
                         // and the function answers False.
                         ApplyTemplate("");
                         if (TemplateReadable())
                             return true;
                         goMessages->SetMessageText("No template was updated.");
                         return false;
                     }},
                    {30,
                     [&] {
                         // Without an environment, the error is reported under this procedure
                         // instead of being dereferenced.
                         if (!goVBE)
                             vb::Raise(vb::err::ObjectVariableNotSet);
                         for (const auto& project : *goVBE->VBProjects()) {
                             for (const auto& component : *project->VBComponents()) {
                                 // Batch mode is set again for each component, before its
                                 // read-only check.
                                 goEngine->SetBatchMode(true);
                                 if (FileSkip(*component))
                                     continue;
                                 bool more = true;
                                 // Each component's errors are reported on their own under step
                                 // 30: Ignore goes on with the next component, and Abort ends the
                                 // whole run with False.
                                 const auto outcome = TamsikCommon::RunReported(
                                     source, 30, [&] { more = UpdateComponent(*component); });
                                 if (outcome == TamsikCommon::StepOutcome::Aborted)
                                     return false;
                                 if (!more) {
                                     cancelled = true;
                                     // A cancel ends the loop but answers true, so step 40 still
                                     // runs and reports the cancel.
                                     return true;
                                 }
                             }
                         }
                         return true;
                     }},
                    {40,
                     [&] {
                         goMessages->SetMessageText(cancelled ? "Operation was cancelled by user."
                                                              : "All project templates have been updated.");
                     }},
                });
}

} // namespace AddIn
