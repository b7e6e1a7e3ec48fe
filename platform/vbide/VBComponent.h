#pragma once
// vbide::VBComponent: one component of a project (module, class, form, resource file...).
//
// A component is loaded from its file and written back byte for byte: the lines before the code
// (VERSION, Object=, the class's BEGIN...END or the designer block) are kept as read, except where
// the designer was changed; the code module receives every line after them (the hidden Attribute
// lines included) and hands them back on save (CodeModule.h). While the number of code lines stays
// the same, each keeps its own line end. A file comes back in the line-end style it was read with:
// when all its lines ended alike (CR LF, LF or a lone CR), new lines (also a designer's) end so
// too; a file whose lines ended in different ways is written with CR LF throughout once lines are
// added or removed. Resource files and related documents are
// kept as bytes and have no code module. A designer's binary file (FileNames(2): ".frx" for a form,
// ".ctx" user control, ".pgx" property page, ".dox" user document, ".dca" ActiveX designer) is
// written beside it, and the designer's references renamed, when it is saved under another name.
//
// Saving (SaveAs) raises FileControlEvents.RequestWriteFile for every file before it is written;
// a cancelled file is not written and AfterWriteFile reports vbext_fwr_Cancelled. Files are written
// to a temporary name in the same folder and renamed into place. IsDirty compares what would be
// written with what was last read or written, by size and SHA-256 digest (ContentDigest.h): the
// component keeps no copy of its file's bytes. While nothing could have changed what it writes (the
// code module's revision and the component's own changes, such as a rename, are as they were when the
// file was read or written, and no designer object was made for it), IsDirty answers without
// serialising. Code lines loaded into the module other than by the component itself
// (CodeModule::Load is the host's) are not seen by that test.
#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/ComponentKind.h"
#include "platform/vbide/ContentDigest.h"
#include "platform/vbide/DesignerBlock.h"
#include "platform/vbide/Events.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {
class PathResolver;
}

namespace vbide {

class VBProject;
class VBForm;
class Properties;
class Window;
class VBComponents;

// Source-control state shown on a component's icon.
enum vbextSCCStatus : int {
    vbext_scc_NotControlled = 0,
    vbext_scc_Controlled = 1,
    vbext_scc_CheckedOut = 2,
    vbext_scc_OutOther = 4,
    vbext_scc_OutOfDate = 32,
    vbext_scc_Shared = 512,
};

class VBComponent : public vb::Object, public std::enable_shared_from_this<VBComponent> {
public:
    // Reads the component from its file (a full Windows path). The type of a form file is taken
    // from its designer block (VB.MDIForm gives 6) and that of a .dsr from its designer's class.
    // Raises 53/76 for a missing file and 321 for a file whose structure cannot be read. Loading a
    // project's components, a shared resolver looks each folder up once.
    // A designer's binary file (.frx, .ctx...) is the one its block's references name
    // ("frmMain.frx":0152: a plain file name, in the form's folder), or for a block without
    // references the one of the form's own name, read when it is there; it is looked up once. With
    // `companionFailure` given, one that the block refers to but that is missing, one that is there
    // but cannot be read (files::Read's error, naming that file), a reference whose name is not a
    // plain file name (52, not followed) or a record the file cannot give whole (321, naming the
    // file, the form, the property and the line) is reported there and the component is read
    // without the values missing; without it, a missing or refused one is passed over and an
    // unreadable one raises its error.
    static std::shared_ptr<VBComponent> Load(const std::shared_ptr<VBProject>& project,
                                             vbext_ComponentType type, const std::string& fileName,
                                             win::PathResolver* paths = nullptr,
                                             std::optional<vb::Error>* companionFailure = nullptr);
    // A new component that has never been saved (FileNames(1) is "").
    static std::shared_ptr<VBComponent> CreateNew(const std::shared_ptr<VBProject>& project,
                                                  vbext_ComponentType type, const std::string& name);

    vbext_ComponentType Type() const noexcept { return m_type; }
    const std::string& Name() const noexcept { return m_name; }
    // Renames the component: its VB_Name attribute, the form's Begin line, the project's entry;
    // raises VBComponentsEvents.ItemRenamed. A name that is not a valid identifier raises 380; one
    // taken by another component of the project raises 60095.
    void SetName(const std::string& name);
    // FileNames(1): the main file, "" before the first save; FileNames(2): the designer's binary
    // file (.frx, .ctx...) when it has one. Other indexes raise 9.
    std::string FileNames(short index) const;
    short FileCount() const noexcept;
    bool IsDirty() const;
    // Writes the component to the file (a Windows path) and makes it the component's file.
    void SaveAs(const std::string& fileName);
    // Reads the file again, dropping unsaved changes; raises VBComponentsEvents.ItemReloaded.
    void Reload();
    // nullptr ("Nothing") for resource files and related documents.
    vbide::CodeModule* CodeModule();
    bool HasOpenDesigner() const;
    // The designer (a VBForm) of a component with a designer block, open or not; nullptr otherwise.
    std::shared_ptr<VBForm> Designer();
    // Opens the designer window (components with a designer; nullptr for others). Activate also
    // raises ItemActivated.
    std::shared_ptr<vbide::Window> DesignerWindow();
    // Shows the component: its designer when it has one, else its code window; raises ItemActivated.
    void Activate();
    // The source-control state of the component's file (vbextSCCStatus), from the database its
    // project is bound to (SourceControl.h), read afresh at each call.
    long IconState() const;
    // A state shown in place of the database's from now on: the host's test action sets it.
    void SetIconState(long state) noexcept { m_iconState = state; }
    // The properties of the designer's own Begin block (a form's Caption, ScaleMode...); nullptr
    // for components without a designer.
    std::shared_ptr<vbide::Properties> Properties();
    std::shared_ptr<VBProject> Project() const { return m_project.lock(); }
    // The project's components (VB's VBComponent.Collection).
    std::shared_ptr<vbide::VBComponents> Collection() const;

    // Host side, for VBProject::Save: what saving under the component's own file writes, or nullopt
    // when the file holds it already or the component has no file. The bytes come with the mark that
    // MarkSaved takes once the project has written them there (made with the bytes, so that a change
    // between the writing and the marking still counts as unsaved).
    struct SavedMark {
        ContentDigest digest;           // of the bytes
        unsigned long codeRevision = 0; // the code module's revision when they were made
        unsigned long edits = 0;        // the component's own changes by then
    };
    struct Unsaved {
        std::string bytes;
        SavedMark mark;
    };
    std::optional<Unsaved> UnsavedBytes() const;
    void MarkSaved(const SavedMark& mark) { m_saved = mark; }

    // Model side.
    std::string Serialize() const;
    vbext_FileType FileType() const;
    void CloseDesigner();            // used by the designer window's Close
    std::string FrxFileName() const; // full path of the form's .frx ("" when none)
    const std::string& FrxBytes() const noexcept { return m_frxBytes; }

private:
    VBComponent(std::weak_ptr<VBProject> project, vbext_ComponentType type)
        : m_project(std::move(project)), m_type(type) {}
    void Parse(std::string_view bytes, const std::string& fileName,
               std::optional<vb::Error>* companionFailure = nullptr);
    // Raises RequestWriteFile, writes, raises AfterWriteFile; false when the write was cancelled.
    bool WriteFile(const std::string& fileName, const std::string& bytes, vbext_FileType type);
    bool HasDesigner() const noexcept { return m_designerRoot || !m_designerText.empty(); }
    // The designer's tree, parsed from the block's bytes on first use; nullptr without a designer.
    const std::shared_ptr<DesignerNode>& DesignerTree();
    bool IsBinary() const noexcept {
        return m_type == vbext_ct_ResFile || m_type == vbext_ct_RelatedDocument;
    }
    // The code's lines with its name attribute naming `name`; nullopt when there is no attribute.
    std::optional<std::vector<std::string>> LinesWithAttributeName(const std::string& name) const;
    // The mark of bytes made from the component as it is now.
    SavedMark MarkOf(std::string_view bytes) const;
    // True when nothing that Serialize writes changed since the saved mark was taken.
    bool UnchangedSinceSaved() const;

    std::weak_ptr<VBProject> m_project;
    vbext_ComponentType m_type;
    std::string m_name;
    std::string m_fileName;
    std::vector<SourceLine> m_prelude; // lines before the code or the designer block
    // The designer block. Its tree is built when something asks for it (DesignerTree); until then
    // the component keeps the block's bytes as read, which is what the untouched tree writes back.
    // The tree costs about ten times the text, and most commands never open a form. Exactly one of
    // the two is set when the component has a designer.
    std::shared_ptr<DesignerNode> m_designerRoot;
    std::string m_designerText;
    std::vector<LineEnd> m_codeEols; // line ends of the code lines as read
    // The one line end of the file's lines as read (CR LF for a file without any); nullopt when
    // they ended in different ways.
    std::optional<LineEnd> m_lineEnd;
    std::optional<vbide::CodeModule> m_code;
    std::string m_binary;      // resource files and related documents
    std::string m_frxFileName; // as read, a full path; "" when the form has none
    std::string m_frxBytes;
    bool m_frxLoaded{false};
    std::shared_ptr<VBForm> m_designer;
    bool m_designerOpen{false};
    std::optional<long> m_iconState;
    // What the file held when last read or written, and the component's state then. IsDirty moves the
    // state forward when it finds the bytes the same (the next test is then quick).
    mutable SavedMark m_saved;
    unsigned long m_edits{0}; // changes that the code module's revision does not count (a rename)
};

} // namespace vbide
