#include "platform/vbide/VBProject.h"

#include "platform/vbide/BuiltComponent.h"

#include "platform/ui/MsgBox.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/FileAccess.h"
#include "platform/vbide/StructureCheck.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBForm.h"
#include "platform/win/Parallel.h"
#include "platform/win/Paths.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <functional>
#include <thread>
#include <type_traits>

namespace vbide {

namespace {

std::optional<vbext_ComponentType> TypeOfKey(std::string_view key) {
    const auto* kind = ComponentKind::OfSectionKey(key);
    return kind ? std::optional(kind->type) : std::nullopt;
}

std::string_view KeyOfType(vbext_ComponentType type) {
    return ComponentKind::Of(type).sectionKey;
}

bool NamedEntry(vbext_ComponentType type) {
    return type == vbext_ct_StdModule || type == vbext_ct_ClassModule;
}

// The path part of a component entry ("modMain; modMain.bas" -> "modMain.bas").
std::string EntryPath(vbext_ComponentType type, std::string_view value) {
    if (NamedEntry(type)) {
        auto semicolon = value.find(';');
        return std::string(
            vb::TrimBlanks(semicolon == std::string_view::npos ? value : value.substr(semicolon + 1)));
    }
    return Unquote(value);
}

std::string EntryValue(vbext_ComponentType type, const std::string& name, const std::string& path) {
    if (NamedEntry(type))
        return name + "; " + path;
    if (type == vbext_ct_ResFile)
        return "\"" + path + "\"";
    return path;
}

std::optional<vbext_ComponentType> TypeOfExtension(std::string_view extension) {
    const auto* kind = ComponentKind::OfExtension(extension);
    return kind ? std::optional(kind->type) : std::nullopt;
}

// The project's conditional-compilation constants: CondComp="A = 1 : B = 0".
ConditionalConstants ConstantsOf(const ProjectFile& file) {
    ConditionalConstants constants;
    auto text = Unquote(file.Value("CondComp").value_or(""));
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(':', start);
        auto part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto equals = part.find('=');
        if (equals != std::string::npos) {
            auto name = std::string(vb::TrimBlanks(std::string_view(part).substr(0, equals)));
            auto value = std::string(vb::TrimBlanks(std::string_view(part).substr(equals + 1)));
            char* tail = nullptr;
            long number = std::strtol(value.c_str(), &tail, 10);
            if (!name.empty() && tail && *tail == '\0')
                constants[name] = number;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return constants;
}

// A component whose file is refused: not a file of its kind, or one with a name that cannot be part
// of a path.
bool IsRefusedFile(const vb::Error& error) {
    return error.Number() == kErrInvalidFileFormat;
}

// A component whose file is missing, cannot be read, is too large (7, raised by files::Read before
// anything is allocated; running out of memory is std::bad_alloc, not this) or is refused: the
// project may open without it.
bool MayOpenWithout(const vb::Error& error) {
    return error.Number() == vb::err::FileNotFound || error.Number() == vb::err::PathNotFound ||
           error.Number() == vb::err::PathFileAccessError || error.Number() == vb::err::OutOfMemory ||
           IsRefusedFile(error);
}

// Runs work(0) ... work(count - 1), several at a time on helper threads and this one. The work items
// must share nothing that changes, and work must not throw.
void RunInParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    // At most four threads, and two items for each: reading and parsing allocate much, and with one
    // malloc arena (vb6ide's) more threads mostly wait for the allocator's lock. Eight took the same
    // time with a quarter more processor time on a project of forms and classes.
    win::RunShared(count, std::min<std::size_t>({count / 2, std::thread::hardware_concurrency(), 4}), work);
}

// Asks whether to open the project without a component whose file cannot be loaded, and why. A
// refused file is passed over only when the user says so: its question's default is No, the answer
// of a caller without a user (a command-line build), whose open then fails as it did before
// refused files were asked about, rather than go on without the component. In an unattended open
// every such question has No as its default, so that a make never goes on without a component.
bool ContinueWithoutComponent(const std::string& path, const vb::Error& error, bool unattended) {
    const int style =
        ui::vbYesNo + ui::vbExclamation + (IsRefusedFile(error) || unattended ? ui::vbDefaultButton2 : 0);
    return ui::MsgBox("'" + path + "' could not be loaded.\r\n" + error.Description() +
                          "\r\nContinue loading the project?",
                      style) == ui::vbYes;
}

// What a make compiles: every component but a related document, which is only listed.
bool MakeNeeds(vbext_ComponentType type) {
    return type != vbext_ct_RelatedDocument;
}

// A component's error as the open reports it: prefixed with the project file and the entry's line.
vb::Error AtEntry(const std::string& projectFile, std::size_t line, const vb::Error& error) {
    return vb::Error(error.Number(),
                     projectFile + ":" + std::to_string(line + 1) + ": " + error.Description(),
                     error.Source());
}

} // namespace

std::shared_ptr<VBProject> VBProject::Load(const std::shared_ptr<vbide::VBE>& vbe,
                                           const std::string& fileName) {
    std::shared_ptr<VBProject> project(new VBProject(vbe));
    project->m_collection = std::make_shared<vbide::VBComponents>(project);
    auto bytes = files::ReadProjectFile(fileName, "a project file");
    project->m_fileName = fileName;
    project->m_file = ProjectFile::Parse(bytes);
    // Random bytes, an empty file or a group file parse as a project without entries: refuse them.
    if (!project->m_file.Value("Type"))
        vb::Raise(kErrInvalidFileFormat, {},
                  "'" + fileName + "' is not a project file: a project file begins with its \"Type=\" line");
    project->m_savedDigest = ContentDigest(bytes);
    // Each component's file is read and parsed on its own, several at once (nothing they share
    // changes); then they are taken in the project file's order, a missing file asked about there.
    struct Loading {
        std::size_t line;
        vbext_ComponentType type;
        std::string path;
        std::shared_ptr<VBComponent> component;
        std::exception_ptr failure;
        std::optional<vb::Error> companionFailure; // its designer's binary file could not be read
    };
    std::vector<Loading> loads;
    for (const auto& entry : project->m_file.Entries()) {
        if (auto type = TypeOfKey(entry.key))
            loads.push_back({entry.line,
                             *type,
                             files::Combine(project->Folder(), EntryPath(*type, entry.value)),
                             {},
                             {},
                             {}});
    }
    win::PathResolver paths; // the project's folder is looked up once, not once per component
    RunInParallel(loads.size(), [&](std::size_t i) {
        try {
            loads[i].component =
                VBComponent::Load(project, loads[i].type, loads[i].path, &paths, &loads[i].companionFailure);
        } catch (...) {
            loads[i].failure = std::current_exception();
        }
    });
    std::vector<std::shared_ptr<VBComponent>> resources;
    const bool unattended = vbe && vbe->Unattended();
    for (auto& load : loads) {
        const auto& path = load.path;
        auto component = std::move(load.component);
        try {
            if (load.failure)
                std::rethrow_exception(load.failure);
        } catch (const vb::Error& error) {
            // A make goes on without a file it does not compile, and says so in its log.
            if (MayOpenWithout(error) && unattended && !MakeNeeds(load.type)) {
                project->m_passedOver.push_back(AtEntry(fileName, load.line, error).Description() +
                                                " (a related document: the make goes on without it)");
                continue;
            }
            // As the environment does: the rest of the project opens, and the entry stays in the
            // project file for the file's return (or its mending).
            if (MayOpenWithout(error) && ContinueWithoutComponent(path, error, unattended))
                continue;
            if (MayOpenWithout(error) && !IsRefusedFile(error) && !unattended)
                vb::Raise(kErrOpenAbandoned, {}, "Loading of '" + fileName + "' was abandoned");
            // A refused file that is not passed over, or any file of an unattended open, fails the
            // open with its own error, which names the file and the reason.
            throw AtEntry(fileName, load.line, error);
        }
        // A designer without its binary file fails a make, as a missing component does; a person's
        // open goes on without the values stored there (as it always did for a missing file) and
        // says which file it is.
        if (load.companionFailure && unattended)
            throw AtEntry(fileName, load.line, *load.companionFailure);
        if (load.companionFailure)
            ui::MsgBox("'" + path + "' is opened without the values of its binary file.\r\n" +
                           load.companionFailure->Description(),
                       ui::vbOKOnly + ui::vbExclamation);
        (load.type == vbext_ct_ResFile ? resources : project->m_components).push_back(component);
    }
    project->m_components.insert(project->m_components.end(), resources.begin(), resources.end());
    return project;
}

std::shared_ptr<VBProject> VBProject::CreateNew(const std::shared_ptr<vbide::VBE>& vbe,
                                                vbext_ProjectType type, const std::string& name) {
    std::shared_ptr<VBProject> project(new VBProject(vbe));
    project->m_collection = std::make_shared<vbide::VBComponents>(project);
    static constexpr std::array typeNames{"Exe", "OleExe", "OleDll", "Control"};
    std::string text = "Type=" + std::string(typeNames.at(static_cast<std::size_t>(type))) + "\r\n";
    text += "Startup=\"" + std::string(type == vbext_pt_StandardExe ? "Form1" : "(None)") + "\"\r\n";
    text += "Command32=\"\"\r\nName=\"" + name +
            "\"\r\nHelpContextID=\"0\"\r\nCompatibleMode=\"0\"\r\n"
            "MajorVer=1\r\nMinorVer=0\r\nRevisionVer=0\r\nAutoIncrementVer=0\r\nServerSupportFiles=0\r\n"
            "CompilationType=0\r\nOptimizationType=0\r\n";
    project->m_file = ProjectFile::Parse(text);
    return project;
}

std::string VBProject::Name() const {
    auto value = m_file.Value("Name");
    return value ? Unquote(*value) : std::string(kDefaultProjectName);
}

void VBProject::SetName(const std::string& name) {
    auto oldName = Name();
    if (oldName == name)
        return;
    if (name.empty() || name.find_first_of(" \"") != std::string::npos)
        vb::Raise(vb::err::InvalidPropertyValue, {},
                  "Invalid property value: '" + name + "' is not a valid project name");
    m_file.SetValue("Name", "\"" + name + "\"");
    if (auto vbe = VBE()) {
        auto self = shared_from_this();
        vbe->Events()->ForProjects([&](VBProjectsEvents& source) {
            if (source.ItemRenamed)
                source.ItemRenamed(self, oldName);
        });
    }
}

vbext_ProjectType VBProject::Type() const {
    return ProjectTypeNamed(Unquote(m_file.Value("Type").value_or("Exe")));
}

bool VBProject::IsDirty() const {
    if (m_fileName.empty() || !m_savedDigest.Matches(m_file.Serialize()))
        return true;
    return std::any_of(m_components.begin(), m_components.end(), [](const auto& c) { return c->IsDirty(); });
}

std::string VBProject::Folder() const {
    return m_fileName.empty() ? std::string() : files::FolderOf(m_fileName);
}

std::string VBProject::PathForProjectFile(const std::string& fullPath) const {
    return m_fileName.empty() ? fullPath : files::RelativeTo(Folder(), fullPath);
}

bool VBProject::WriteWithEvents(const std::string& fileName, const std::string& bytes, vbext_FileType type) {
    std::vector<PendingWrite> write{{nullptr,
                                     false,
                                     fileName,
                                     type,
                                     [&bytes] {
                                         return std::optional<VBComponent::Unsaved>({bytes, {}});
                                     },
                                     {},
                                     {}}};
    WriteTogether(write);
    return write.front().result == vbext_fwr_Success;
}

void VBProject::SaveAs(const std::string& fileName) {
    auto full = files::Combine(Folder(), fileName);
    if (full.empty())
        vb::Raise(vb::err::BadFileNameOrNumber, {}, "Bad file name or number");
    // Component paths are written relative to the project's folder: recompute them for the new one.
    ProjectFile rewritten = m_file;
    auto newFolder = files::FolderOf(full);
    for (const auto& entry : m_file.Entries()) {
        auto type = TypeOfKey(entry.key);
        if (!type)
            continue;
        auto path = files::Combine(Folder(), EntryPath(*type, entry.value));
        auto name = NamedEntry(*type)
                        ? std::string(vb::TrimBlanks(entry.value.substr(0, entry.value.find(';'))))
                        : std::string();
        auto value = EntryValue(*type, name, files::RelativeTo(newFolder, path));
        if (!files::SamePath(newFolder, Folder()))
            rewritten.ReplaceEntry(entry.line, value);
    }
    auto bytes = rewritten.Serialize();
    if (!WriteWithEvents(full, bytes, vbext_ft_Project))
        return;
    m_file = std::move(rewritten);
    m_fileName = full;
    m_savedDigest = ContentDigest(bytes);
}

void VBProject::Save() {
    std::vector<PendingWrite> writes;
    for (const auto& component : m_components) {
        const auto fileName = component->FileNames(1);
        if (fileName.empty())
            continue;
        if (files::Combine(Folder(), fileName) != fileName) {
            // Not kept as a full path: SaveAs writes it where the project's folder puts it.
            if (component->IsDirty())
                component->SaveAs(fileName);
            continue;
        }
        writes.push_back({component,
                          false,
                          fileName,
                          component->FileType(),
                          [component] { return component->UnsavedBytes(); },
                          {},
                          {}});
    }
    if (!m_fileName.empty()) {
        // Saved in its own folder, the project file keeps its entries as they are.
        auto make = [this]() -> std::optional<VBComponent::Unsaved> {
            auto bytes = m_file.Serialize();
            ContentDigest digest(bytes);
            if (digest == m_savedDigest)
                return std::nullopt;
            return VBComponent::Unsaved{std::move(bytes), {digest}};
        };
        writes.push_back({nullptr, true, m_fileName, vbext_ft_Project, make, {}, {}});
    }
    WriteTogether(writes);
}

void VBProject::WriteTogether(std::vector<PendingWrite>& writes) {
    auto vbe = VBE();
    auto self = shared_from_this();
    files::WriteBatch batch;
    std::vector<std::size_t> staged;
    std::exception_ptr failure;
    bool writeNothing = false; // a failure before the files were ready: none of them is put in place
    for (std::size_t i = 0; i < writes.size() && !failure; ++i) {
        auto& write = writes[i];
        std::optional<VBComponent::Unsaved> unsaved;
        bool cancel = false;
        try {
            unsaved = write.make();
            if (!unsaved)
                continue;
            if (vbe)
                vbe->Events()->ForFiles(this, [&](FileControlEvents& source) {
                    if (source.RequestWriteFile)
                        source.RequestWriteFile(self, write.fileName, cancel);
                });
        } catch (...) {
            // Making the bytes (out of memory) or a handler of the request failed: the save is
            // all or nothing, and the temporaries written so far go with the batch.
            failure = std::current_exception();
            writeNothing = true;
            break;
        }
        if (cancel) {
            write.result = vbext_fwr_Cancelled;
            continue;
        }
        try {
            batch.Add(write.fileName, unsaved->bytes);
            write.mark = unsaved->mark;
            staged.push_back(i);
        } catch (const vb::Error&) { // this file cannot be written: the files before it are
            write.result = vbext_fwr_Failed;
            failure = std::current_exception();
        } catch (...) { // out of memory: none is
            write.result = vbext_fwr_Failed;
            failure = std::current_exception();
            writeNothing = true;
        }
    }
    std::size_t committed = 0;
    if (!writeNothing) {
        try {
            batch.Commit();
        } catch (...) { // Committed() tells which files are in place, whatever the failure
            if (!failure)
                failure = std::current_exception();
        }
        committed = batch.Committed();
    }
    for (std::size_t i = 0; i < staged.size(); ++i)
        writes[staged[i]].result = i < committed ? vbext_fwr_Success : vbext_fwr_Failed;
    for (auto& write : writes) {
        if (write.result == vbext_fwr_Success) {
            if (write.component)
                write.component->MarkSaved(write.mark);
            else if (write.projectFile)
                m_savedDigest = write.mark.digest;
        }
        if (write.result && vbe)
            vbe->Events()->ForFiles(this, [&](FileControlEvents& source) {
                if (source.AfterWriteFile)
                    source.AfterWriteFile(self, write.type, write.fileName, *write.result);
            });
    }
    if (failure)
        std::rethrow_exception(failure);
}

std::shared_ptr<vbide::VBComponents> VBProject::VBComponents() {
    return m_collection;
}

std::string VBProject::BuildFileName() const {
    if (m_fileName.empty())
        return {};
    auto folder = files::Combine(Folder(), Unquote(m_file.Value("Path32").value_or("")));
    auto exe = Unquote(m_file.Value("ExeName32").value_or(""));
    if (exe.empty())
        exe = DefaultBuildFileName(Name(), Type());
    return files::Combine(folder, exe);
}

void VBProject::SetBuildFileName(const std::string& fileName) {
    auto full = files::Combine(Folder(), fileName);
    m_file.SetValue("ExeName32", "\"" + files::FileNameOf(full) + "\"");
    auto folder = files::FolderOf(full);
    auto relative = m_fileName.empty() ? folder : files::RelativeTo(Folder(), folder);
    m_file.SetValue("Path32", "\"" + relative + "\"");
}

std::string VBProject::CompiledFileName(const std::string& outputFolder) const {
    auto target = BuildFileName();
    if (!target.empty() && !outputFolder.empty())
        target = files::Combine(outputFolder, files::FileNameOf(target));
    return target;
}

std::string VBProject::MakeCompiledFile(const std::string& outputFolder) {
    auto target = CompiledFileName(outputFolder);
    if (target.empty())
        vb::Raise(vb::err::InvalidProcedureCall, {}, "The project has no build file name; save it first");
    auto constants = ConstantsOf(m_file);
    for (const auto& component : m_components) {
        auto* code = component->CodeModule();
        if (!code)
            continue;
        auto file = component->FileNames(1).empty() ? component->Name() : component->FileNames(1);
        auto faults = CheckStructure(*code, file, constants);
        if (faults.empty())
            continue;
        const auto& fault = faults.front();
        throw vb::Error(kErrCompile,
                        "Compile Error in File '" + file + "', Line " + std::to_string(fault.line) + " : " +
                            fault.text,
                        {}, fault.line);
    }
    const auto built = BuiltFileOf(*this);
    if (!WriteWithEvents(target, built.Write(), vbext_ft_Exe))
        return {};
    com::RegisterBuiltFile(built, target);
    return target;
}

std::shared_ptr<VBComponent> VBProject::FindByFile(std::string_view fullPath) const {
    for (const auto& component : m_components)
        if (!component->FileNames(1).empty() && files::SamePath(component->FileNames(1), fullPath))
            return component;
    return nullptr;
}

std::optional<std::size_t> VBProject::EntryLineOf(vbext_ComponentType type,
                                                  const std::string& fullPath) const {
    for (const auto& entry : m_file.Entries()) {
        auto entryType = TypeOfKey(entry.key);
        if (!entryType || !vb::EqualsNoCase(KeyOfType(*entryType), KeyOfType(type)))
            continue;
        if (files::SamePath(files::Combine(Folder(), EntryPath(*entryType, entry.value)), fullPath))
            return entry.line;
    }
    return std::nullopt;
}

ProjectFile VBProject::FileWithComponentRenamed(const VBComponent& component, const std::string& newName,
                                                const std::string& oldName) const {
    ProjectFile file = m_file;
    if (NamedEntry(component.Type()) && !component.FileNames(1).empty())
        if (auto line = EntryLineOf(component.Type(), component.FileNames(1)))
            file.ReplaceEntry(
                *line, EntryValue(component.Type(), newName, PathForProjectFile(component.FileNames(1))));
    // The start-up form and the icon form are named in the project file.
    for (const char* key : {"Startup", "IconForm"}) {
        auto value = file.Value(key);
        if (value && vb::EqualsNoCase(Unquote(*value), oldName))
            file.SetValue(key, "\"" + newName + "\"");
    }
    return file;
}

// A rename takes the new project file over after the component has taken its new name: it must not fail.
static_assert(std::is_nothrow_move_assignable_v<ProjectFile>);

void VBProject::ComponentRenamed(VBComponent& component, ProjectFile renamedFile,
                                 const std::string& oldName) {
    m_file = std::move(renamedFile);
    auto vbe = VBE();
    if (!vbe)
        return;
    auto self = component.shared_from_this();
    vbe->Events()->ForComponents(this, [&](VBComponentsEvents& source) {
        if (source.ItemRenamed)
            source.ItemRenamed(self, oldName);
    });
}

void VBProject::ComponentFileChanged(VBComponent& component, const std::string& oldFileName) {
    auto value = EntryValue(component.Type(), component.Name(), PathForProjectFile(component.FileNames(1)));
    std::optional<std::size_t> line;
    if (!oldFileName.empty())
        line = EntryLineOf(component.Type(), oldFileName);
    if (line)
        m_file.ReplaceEntry(*line, value);
    else
        m_file.AddEntry(KeyOfType(component.Type()), value);
    auto vbe = VBE();
    if (!vbe || oldFileName.empty())
        return;
    auto self = shared_from_this();
    vbe->Events()->ForFiles(this, [&](FileControlEvents& source) {
        if (source.AfterChangeFileName)
            source.AfterChangeFileName(self, component.FileType(), component.FileNames(1), oldFileName);
    });
}

void VBProject::RemoveEntryOf(const VBComponent& component) {
    if (component.FileNames(1).empty())
        return;
    if (auto line = EntryLineOf(component.Type(), component.FileNames(1)))
        m_file.RemoveLine(*line);
}

// VBComponents

long VBComponents::Count() const {
    auto project = Parent();
    return project ? static_cast<long>(project->m_components.size()) : 0;
}

std::shared_ptr<VBComponent> VBComponents::Item(long index) const {
    auto project = Parent();
    if (!project || index < 1 || index > static_cast<long>(project->m_components.size()))
        vb::Raise(vb::err::SubscriptOutOfRange);
    return project->m_components[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<VBComponent> VBComponents::Item(std::string_view name) const {
    if (auto project = Parent())
        for (const auto& component : project->m_components)
            if (vb::EqualsNoCase(component->Name(), name))
                return component;
    vb::Raise(vb::err::SubscriptOutOfRange);
}

std::shared_ptr<VBComponent> VBComponents::Item(const VBForm& designer) const {
    if (auto project = Parent())
        for (const auto& component : project->m_components)
            if (component->Designer().get() == &designer)
                return component;
    vb::Raise(vb::err::SubscriptOutOfRange);
}

namespace {

// A collection whose project was closed and released is empty.
const std::vector<std::shared_ptr<VBComponent>> kNoComponents;

} // namespace

std::shared_ptr<VBProject> VBComponents::Required() const {
    auto project = Parent();
    if (!project)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return project;
}

std::vector<std::shared_ptr<VBComponent>>::const_iterator VBComponents::begin() const {
    auto project = Parent();
    return project ? project->m_components.begin() : kNoComponents.begin();
}

std::vector<std::shared_ptr<VBComponent>>::const_iterator VBComponents::end() const {
    auto project = Parent();
    return project ? project->m_components.end() : kNoComponents.end();
}

std::shared_ptr<VBComponent> VBComponents::AddFile(const std::string& fileName, bool isRelatedDoc) {
    auto project = Required();
    auto full = files::Combine(project->Folder(), fileName);
    if (project->FindByFile(full))
        vb::Raise(kErrFileAlreadyInProject, {}, "The file '" + full + "' is already part of the project");
    if (!files::Exists(full))
        vb::Raise(vb::err::FileNotFound, {}, "File not found: '" + full + "'");
    auto type =
        isRelatedDoc ? std::optional(vbext_ct_RelatedDocument) : TypeOfExtension(files::ExtensionOf(full));
    if (!type)
        vb::Raise(vb::err::InvalidProcedureCall, {}, "'" + full + "' is not a Visual Basic source file");
    auto component = VBComponent::Load(project, *type, full);
    bool conflict =
        !isRelatedDoc &&
        (vb::EqualsNoCase(component->Name(), project->Name()) ||
         std::any_of(project->m_components.begin(), project->m_components.end(),
                     [&](const auto& c) { return vb::EqualsNoCase(c->Name(), component->Name()); }));
    if (conflict)
        vb::Raise(kErrNameConflict, {}, "Name conflicts with existing module, project, or object library");
    Insert(component);
    project->ComponentFileChanged(*component, {});
    if (auto vbe = project->VBE()) {
        vbe->Events()->ForFiles(project.get(), [&](FileControlEvents& source) {
            if (source.AfterAddFile)
                source.AfterAddFile(project, component->FileType(), full);
        });
    }
    return component;
}

std::shared_ptr<VBComponent> VBComponents::Add(vbext_ComponentType type) {
    auto project = Required();
    const std::string base(ComponentKind::Of(type).name);
    std::string name;
    for (int n = 1;; ++n) {
        name = base + std::to_string(n);
        bool taken = std::any_of(project->m_components.begin(), project->m_components.end(),
                                 [&](const auto& c) { return vb::EqualsNoCase(c->Name(), name); });
        if (!taken)
            break;
    }
    auto component = VBComponent::CreateNew(project, type, name);
    Insert(component);
    return component;
}

void VBComponents::Insert(const std::shared_ptr<VBComponent>& component) {
    auto project = Required();
    auto& list = project->m_components;
    // The resource file stays last, as VB lists it.
    auto at =
        std::find_if(list.begin(), list.end(), [](const auto& c) { return c->Type() == vbext_ct_ResFile; });
    list.insert(component->Type() == vbext_ct_ResFile ? list.end() : at, component);
    if (auto vbe = project->VBE()) {
        vbe->Events()->ForComponents(project.get(), [&](VBComponentsEvents& source) {
            if (source.ItemAdded)
                source.ItemAdded(component);
        });
    }
}

void VBComponents::Remove(const std::shared_ptr<VBComponent>& component) {
    auto project = Required();
    auto& list = project->m_components;
    auto it = std::find(list.begin(), list.end(), component);
    if (it == list.end())
        vb::Raise(vb::err::InvalidProcedureCall, {}, "The component is not part of this project");
    project->RemoveEntryOf(*component);
    list.erase(it);
    auto vbe = project->VBE();
    if (!vbe)
        return;
    vbe->ComponentRemoved(*component);
    vbe->Events()->ForComponents(project.get(), [&](VBComponentsEvents& source) {
        if (source.ItemRemoved)
            source.ItemRemoved(component);
    });
    if (!component->FileNames(1).empty())
        vbe->Events()->ForFiles(project.get(), [&](FileControlEvents& source) {
            if (source.AfterRemoveFile)
                source.AfterRemoveFile(project, component->FileType(), component->FileNames(1));
        });
}

} // namespace vbide
