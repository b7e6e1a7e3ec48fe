#pragma once
// vbide::VBProject and vbide::VBComponents: an open project and its components.
//
// A project is read from its .vbp (ProjectFile.h keeps every line, key and section) and its
// components from the files the .vbp names (paths relative to the project's folder). Component
// order is the file's order of the component lines, the resource file last. Changing the project
// (name, components, build file) edits only the lines concerned.
//
// Errors of VBComponents.AddFile (the file is not added in each case):
//   60059 "The file '<path>' is already part of the project" - a component's file has that path
//         (compared without regard to case);
//   60095 "Name conflicts with existing module, project, or object library" - the file's component
//         name equals that of a component already in the project or the project's own name;
//   53    the file does not exist; 5 the file's extension is not one of a VB source file (.bas,
//         .cls, .frm, .ctl, .pag, .dob, .dsr, .res) and it is not added as a related document.
//
//   auto module = project->VBComponents()->AddFile("C:\\Work\\modNew.bas");
//   module->CodeModule()->InsertLines(2, "Public Const X = 1");
//   project->Save();                  // writes modNew.bas and the .vbp with its "Module=" line
#include "platform/vb/Variant.h"
#include "platform/vbide/Events.h"
#include "platform/vbide/ProjectFile.h"
#include "platform/vbide/ProjectType.h"
#include "platform/vbide/VBComponent.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

class VBE;
class VBComponents;

inline constexpr long kErrFileAlreadyInProject = 60059;
inline constexpr long kErrNameConflict = 60095;
inline constexpr long kErrCompile = 60065;         // a module's structure check failed in MakeCompiledFile
inline constexpr long kErrInvalidFileFormat = 321; // Load: the file is not a project file
inline constexpr long kErrOpenAbandoned = 18;      // Load: the user chose not to go on without a component

class VBProject : public vb::Object, public std::enable_shared_from_this<VBProject> {
public:
    // Reads the project (a full Windows path) and its components. A file without a "Type=" line in
    // its main part is not a project: kErrInvalidFileFormat, naming the file, as is one that is not
    // a regular file or is larger than 4 MB; one that may not be read raises 75 naming the file and
    // the reason (files::ReadProjectFile). A component whose file
    // is missing (53, 76), cannot be read (75), is larger than 64 MiB (7) or is refused (321: not a
    // file of its kind, a name that cannot be part of a path) asks the user "'<file>' could not be
    // loaded.", the reason (the error's description) and whether to continue loading the project
    // (Yes/No, exclamation icon): Yes opens the project without that component and keeps its entry
    // in the project file. No raises kErrOpenAbandoned for a missing, unreadable or too large file;
    // for a refused one (whose question has No as its default button, so that a load nobody answers
    // fails) it raises the refusal, as any other error of a component is raised: prefixed with the
    // project file and its line. In an unattended environment (VBE::Unattended) every such question
    // has No as its default, and No raises the component's error in the same way; a related
    // document, which a make does not need, is not asked about there: the project opens without it
    // and PassedOver names it. A designer whose binary file (.frx...) it refers to is missing, is cut
    // short or is refused, or whose binary file cannot be read (VBComponent::Load), fails an
    // unattended open with that file's error, prefixed in the same way; any other open takes the designer
    // without those values and tells the user "'<file>' is opened without the values of its binary file.",
    // then the reason (OK only, exclamation icon).
    static std::shared_ptr<VBProject> Load(const std::shared_ptr<vbide::VBE>& vbe,
                                           const std::string& fileName);
    // A new project that has never been saved, named "Project<n>".
    static std::shared_ptr<VBProject> CreateNew(const std::shared_ptr<vbide::VBE>& vbe,
                                                vbext_ProjectType type, const std::string& name);

    std::string Name() const;
    // Sets the project's name ("Name=" of the .vbp); raises VBProjectsEvents.ItemRenamed.
    void SetName(const std::string& name);
    const std::string& FileName() const noexcept { return m_fileName; }
    vbext_ProjectType Type() const;
    // True when the project file or any component would be written differently from its file.
    bool IsDirty() const;
    // Writes the project file under the name (component paths are rewritten relative to its
    // folder) and makes it the project's file. Components are saved by their own SaveAs.
    void SaveAs(const std::string& fileName);
    std::shared_ptr<vbide::VBComponents> VBComponents();
    // The compiled file: Path32 (relative to the project's folder) and ExeName32 ("Name" plus the
    // type's extension when missing); "" for a project never saved.
    std::string BuildFileName() const;
    void SetBuildFileName(const std::string& fileName);
    // Where MakeCompiledFile writes: BuildFileName, or its file name in `outputFolder` when one is
    // given; "" for a project never saved.
    std::string CompiledFileName(const std::string& outputFolder = {}) const;
    // Checks the structure of every module and writes the compiled file (BuiltComponent.h) at
    // BuildFileName, or under the same name in `outputFolder` when one is given, after
    // FileControlEvents.RequestWriteFile (a cancel leaves it unwritten without an error), and
    // registers an ActiveX project's classes, as making a component does. A module that fails the
    // check raises kErrCompile with the description
    //   "Compile Error in File '<file>', Line <n> : <fault>"
    // where the line is the code window's line; nothing is written then. No build file name
    // raises 5; a missing output folder 76. Answers the path written ("" when cancelled).
    std::string MakeCompiledFile(const std::string& outputFolder = {});
    std::shared_ptr<vbide::VBE> VBE() const { return m_vbe.lock(); }
    // The files an unattended open went on without, one line each: "<project file>:<line>:
    // <reason> (a related document: the make goes on without it)".
    const std::vector<std::string>& PassedOver() const noexcept { return m_passedOver; }

    // Host side.
    // Saves every dirty component that has a file and then the project file when dirty, all flushed
    // to disk together (files::WriteBatch). RequestWriteFile comes for each file before any is
    // written, AfterWriteFile for each once all are in place, both in that order. A file that cannot
    // be written stops the save there with its error: the files before it are saved. A failure while
    // a file's bytes are made (out of memory) or in a RequestWriteFile handler stops the save with
    // that error and writes nothing: every file stays as it was, and AfterWriteFile reports
    // vbext_fwr_Failed for the files asked for before it. Each file's bytes
    // are made when its turn comes and dropped once its temporary file is written, so a save holds
    // one file's new bytes at a time.
    void Save();
    const ProjectFile& File() const noexcept { return m_file; }
    ProjectFile& File() noexcept { return m_file; }
    std::string Folder() const; // the project file's folder ("" before the first save)
    // The file name as the .vbp writes it: relative to the project's folder when possible.
    std::string PathForProjectFile(const std::string& fullPath) const;
    // A rename of a component in two steps, so that the component can take its new name whole: the
    // project file as it is to be with the component's entry and the start-up and icon forms renamed
    // (nothing changes yet), then that file taken over (a move) and ItemRenamed raised.
    ProjectFile FileWithComponentRenamed(const VBComponent& component, const std::string& newName,
                                         const std::string& oldName) const;
    void ComponentRenamed(VBComponent& component, ProjectFile renamedFile, const std::string& oldName);
    void ComponentFileChanged(VBComponent& component, const std::string& oldFileName);
    // Raises RequestWriteFile, writes the file atomically, raises AfterWriteFile; false when cancelled.
    bool WriteWithEvents(const std::string& fileName, const std::string& bytes, vbext_FileType type);

private:
    friend class vbide::VBComponents;
    explicit VBProject(std::weak_ptr<vbide::VBE> vbe) : m_vbe(std::move(vbe)) {}
    std::shared_ptr<VBComponent> FindByFile(std::string_view fullPath) const;
    std::optional<std::size_t> EntryLineOf(vbext_ComponentType type, const std::string& fullPath) const;
    void RemoveEntryOf(const VBComponent& component);
    // A file to write with the file events: a component's (marked saved once written), the project
    // file (its digest kept) or another file (neither).
    struct PendingWrite {
        std::shared_ptr<VBComponent> component;
        bool projectFile = false;
        std::string fileName;
        vbext_FileType type;
        // Makes the bytes when the write comes up, nullopt when the file holds them already (no
        // events then). They are dropped once their temporary file is written: a save holds one
        // file's new bytes at a time.
        std::function<std::optional<VBComponent::Unsaved>()> make;
        VBComponent::SavedMark mark;                // of the bytes written
        std::optional<vbextFileWriteResult> result; // what AfterWriteFile reports (nullopt: nothing)
    };
    // Makes the bytes of each write in order and raises RequestWriteFile for those there are, writes
    // those not cancelled as one batch, marks what was written as saved and raises AfterWriteFile for
    // each write asked for; then rethrows the first failure. A failure stops the asking there; one
    // in making the bytes or in a handler writes none of the files.
    void WriteTogether(std::vector<PendingWrite>& writes);

    std::weak_ptr<vbide::VBE> m_vbe;
    std::string m_fileName;
    ProjectFile m_file;
    ContentDigest m_savedDigest; // of what the project file held when last read or written
    std::vector<std::shared_ptr<VBComponent>> m_components;
    std::shared_ptr<vbide::VBComponents> m_collection;
    std::vector<std::string> m_passedOver; // see PassedOver
};

class VBComponents : public vb::Object {
public:
    explicit VBComponents(std::weak_ptr<VBProject> project) : m_project(std::move(project)) {}
    long Count() const;
    std::shared_ptr<VBComponent> Item(long index) const;
    std::shared_ptr<VBComponent> Item(std::string_view name) const;
    std::shared_ptr<VBComponent> Item(const VBForm& designer) const;
    // Adds the file (a Windows path) to the project; see the errors above. Raises
    // VBComponentsEvents.ItemAdded and FileControlEvents.AfterAddFile.
    std::shared_ptr<VBComponent> AddFile(const std::string& fileName, bool isRelatedDoc = false);
    // A new, never-saved component ("Module1", "Class1", "Form1"...).
    std::shared_ptr<VBComponent> Add(vbext_ComponentType type);
    // Removes the component from the project (its file stays); raises ItemRemoved and AfterRemoveFile.
    void Remove(const std::shared_ptr<VBComponent>& component);
    std::shared_ptr<VBProject> Parent() const { return m_project.lock(); }

    std::vector<std::shared_ptr<VBComponent>>::const_iterator begin() const;
    std::vector<std::shared_ptr<VBComponent>>::const_iterator end() const;

private:
    void Insert(const std::shared_ptr<VBComponent>& component);
    std::shared_ptr<VBProject> Required() const; // error 91 once the project is gone
    std::weak_ptr<VBProject> m_project;
};

} // namespace vbide
