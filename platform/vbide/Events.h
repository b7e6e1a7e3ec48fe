#pragma once
// vbide::Events and the environment's event sources.
//
// A source is an object the sink holds (std::shared_ptr), as a WithEvents variable holds it in VB.
// The environment keeps only weak references: a source delivers its events while someone holds it,
// and once the holder drops it (or assigns a new source to the same member) it delivers nothing.
// Each event is one std::function member; an empty one ignores the event.
//
//   m_files = vbe->Events()->FileControlEvents(project);
//   m_files->RequestWriteFile = [this](auto& project, const std::string& file, bool& cancel) { ... };
//
// Sources for a project (components, controls, files) deliver only that project's events; given no
// project they deliver every project's. A controls source given a designer delivers only that
// designer's controls.
#include "platform/vb/Variant.h"
#include "platform/vbide/CommandBarEvents.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vbide {

class VBProject;
class VBComponent;
class VBControl;
class VBForm;

using VBProjectRef = std::shared_ptr<VBProject>;
using VBComponentRef = std::shared_ptr<VBComponent>;
using VBControlRef = std::shared_ptr<VBControl>;

// The kinds of file FileControlEvents names.
enum vbext_FileType : int {
    vbext_ft_Form = 0,
    vbext_ft_Module = 1,
    vbext_ft_Class = 2,
    vbext_ft_Project = 3,
    vbext_ft_Exe = 4,
    vbext_ft_Frx = 5,
    vbext_ft_Res = 6,
    vbext_ft_UserControl = 7,
    vbext_ft_PropertyPage = 8,
    vbext_ft_DocObject = 9,
    vbext_ft_Binary = 10,
    vbext_ft_GroupProject = 11,
    vbext_ft_Designers = 12,
};

// The outcome AfterWriteFile reports.
enum vbextFileWriteResult : int { vbext_fwr_Success = 0, vbext_fwr_Cancelled = 1, vbext_fwr_Failed = 2 };

class VBProjectsEvents : public vb::Object {
public:
    std::function<void(const VBProjectRef&)> ItemAdded;
    std::function<void(const VBProjectRef&)> ItemRemoved;
    std::function<void(const VBProjectRef&, const std::string& oldName)> ItemRenamed;
    std::function<void(const VBProjectRef&)> ItemActivated;
};

class VBComponentsEvents : public vb::Object {
public:
    explicit VBComponentsEvents(std::weak_ptr<VBProject> project, bool allProjects)
        : m_project(std::move(project)), m_allProjects(allProjects) {}
    bool Covers(const VBProject* project) const;

    std::function<void(const VBComponentRef&)> ItemAdded;
    std::function<void(const VBComponentRef&)> ItemRemoved;
    std::function<void(const VBComponentRef&, const std::string& oldName)> ItemRenamed;
    std::function<void(const VBComponentRef&)> ItemSelected;
    std::function<void(const VBComponentRef&)> ItemActivated;
    std::function<void(const VBComponentRef&)> ItemReloaded;

private:
    std::weak_ptr<VBProject> m_project;
    bool m_allProjects;
};

class VBControlsEvents : public vb::Object {
public:
    VBControlsEvents(std::weak_ptr<VBProject> project, bool allProjects, std::weak_ptr<VBForm> designer,
                     bool allDesigners)
        : m_project(std::move(project)), m_allProjects(allProjects), m_designer(std::move(designer)),
          m_allDesigners(allDesigners) {}
    bool Covers(const VBProject* project, const VBForm* designer) const;

    std::function<void(const VBControlRef&)> ItemAdded;
    std::function<void(const VBControlRef&)> ItemRemoved;
    // oldIndex is -1 for a control that is not part of a control array.
    std::function<void(const VBControlRef&, const std::string& oldName, int oldIndex)> ItemRenamed;

private:
    std::weak_ptr<VBProject> m_project;
    bool m_allProjects;
    std::weak_ptr<VBForm> m_designer;
    bool m_allDesigners;
};

class FileControlEvents : public vb::Object {
public:
    explicit FileControlEvents(std::weak_ptr<VBProject> project, bool allProjects)
        : m_project(std::move(project)), m_allProjects(allProjects) {}
    bool Covers(const VBProject* project) const;

    std::function<void(const VBProjectRef&, vbext_FileType, const std::string& fileName)> AfterAddFile;
    std::function<void(const VBProjectRef&, vbext_FileType, const std::string& fileName)> AfterRemoveFile;
    std::function<void(const VBProjectRef&, vbext_FileType, const std::string& newName,
                       const std::string& oldName)>
        AfterChangeFileName;
    std::function<void(const VBProjectRef&, vbext_FileType, const std::string& fileName,
                       vbextFileWriteResult)>
        AfterWriteFile;
    // Raised before every file the environment writes; setting cancel stops that write.
    std::function<void(const VBProjectRef&, const std::string& fileName, bool& cancel)> RequestWriteFile;

private:
    std::weak_ptr<VBProject> m_project;
    bool m_allProjects;
};

// VBE.Events: hands out sources and, for the model, delivers to the ones still held.
class Events : public vb::Object {
public:
    std::shared_ptr<vbide::VBProjectsEvents> VBProjectsEvents();
    // A null project: every project.
    std::shared_ptr<vbide::VBComponentsEvents> VBComponentsEvents(const VBProjectRef& project);
    // A null designer: every designer of the project.
    std::shared_ptr<vbide::VBControlsEvents> VBControlsEvents(const VBProjectRef& project,
                                                              const std::shared_ptr<VBForm>& designer);
    std::shared_ptr<vbide::FileControlEvents> FileControlEvents(const VBProjectRef& project);
    std::shared_ptr<vbide::CommandBarEvents>
    CommandBarEvents(const std::shared_ptr<CommandBarControl>& control);

    // Delivery, used by the model. Each calls `deliver` for every source still held.
    void ForProjects(const std::function<void(vbide::VBProjectsEvents&)>& deliver);
    void ForComponents(const VBProject* project,
                       const std::function<void(vbide::VBComponentsEvents&)>& deliver);
    void ForControls(const VBProject* project, const VBForm* designer,
                     const std::function<void(vbide::VBControlsEvents&)>& deliver);
    void ForFiles(const VBProject* project, const std::function<void(vbide::FileControlEvents&)>& deliver);

private:
    template <typename T> static std::vector<std::weak_ptr<T>> Live(std::vector<std::weak_ptr<T>>& sources);

    std::vector<std::weak_ptr<vbide::VBProjectsEvents>> m_projects;
    std::vector<std::weak_ptr<vbide::VBComponentsEvents>> m_components;
    std::vector<std::weak_ptr<vbide::VBControlsEvents>> m_controls;
    std::vector<std::weak_ptr<vbide::FileControlEvents>> m_files;
};

} // namespace vbide
