#pragma once
// vbide::VBE: the development environment's root object.
//
// It holds the open projects (several at once, loaded from .vbp or .vbg files), the active
// project, the selected component, the windows (the main window, the tool windows, and one code or
// designer window per component once opened), the event sources and the command bars.
//
//   auto vbe = vbide::VBE::Create();
//   vbe->VBProjects()->AddFromFile("Z:\\work\\examples\\vb6\\Demo.vbg");
//   auto project = vbe->ActiveVBProject();
//
// The main window's caption is "<active project> - Visual Basic [design]" in design mode
// ("[run]" and "[break]" otherwise). Setting the active project raises
// VBProjectsEvents.ItemActivated; setting the selected component raises
// VBComponentsEvents.ItemSelected.
#include "platform/vb/Variant.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/Events.h"
#include "platform/vbide/VBProject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

class CommandBars;
class CodePane;

enum vbext_WindowType : int {
    vbext_wt_CodeWindow = 0,
    vbext_wt_Designer = 1,
    vbext_wt_Browser = 2,
    vbext_wt_Immediate = 5,
    vbext_wt_ProjectWindow = 6,
    vbext_wt_PropertyWindow = 7,
    vbext_wt_Toolbox = 10,
    vbext_wt_MainWindow = 12,
};

enum class VBEMode { Design, Run, Break };

class Window : public vb::Object {
public:
    Window(std::weak_ptr<vbide::VBE> vbe, vbext_WindowType type, std::weak_ptr<VBComponent> component,
           std::string caption)
        : m_vbe(std::move(vbe)), m_type(type), m_component(std::move(component)),
          m_caption(std::move(caption)) {}

    std::string Caption() const;
    vbext_WindowType Type() const noexcept { return m_type; }
    bool Visible() const noexcept { return m_visible; }
    void SetVisible(bool visible) noexcept { m_visible = visible; }
    // Closes a code or designer window: it leaves VBE.Windows (a designer's HasOpenDesigner turns
    // False). The main and tool windows are only hidden.
    void Close();
    std::shared_ptr<VBComponent> Component() const { return m_component.lock(); }

private:
    std::weak_ptr<vbide::VBE> m_vbe;
    vbext_WindowType m_type;
    std::weak_ptr<VBComponent> m_component;
    std::string m_caption;
    bool m_visible{true};
};

class Windows : public vb::Object {
public:
    long Count() const noexcept { return static_cast<long>(m_items.size()); }
    std::shared_ptr<Window> Item(long index) const; // from 1; error 9 outside
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // Model side.
    std::shared_ptr<Window> Find(const VBComponent& component, vbext_WindowType type) const;
    void Add(std::shared_ptr<Window> window) { m_items.push_back(std::move(window)); }
    void Remove(const Window* window);

private:
    std::vector<std::shared_ptr<Window>> m_items;
};

class VBProjects : public vb::Object {
public:
    explicit VBProjects(std::weak_ptr<vbide::VBE> vbe) : m_vbe(std::move(vbe)) {}
    long Count() const;
    std::shared_ptr<VBProject> Item(long index) const;            // from 1; error 9 outside
    std::shared_ptr<VBProject> Item(std::string_view name) const; // error 9 when missing
    // Opens a project (.vbp) or a project group (.vbg; its StartupProject becomes the active
    // project) given as a Windows or native path; answers the projects added. Raises
    // VBProjectsEvents.ItemAdded for each. A file that is not a .vbp or .vbg raises 5; one that is
    // not a regular file or is larger than 4 MB raises 321, one that may not be read 75 naming it
    // and the reason (files::ReadProjectFile).
    std::vector<std::shared_ptr<VBProject>> AddFromFile(const std::string& fileName);
    // A new, never-saved project of the type.
    std::shared_ptr<VBProject> Add(vbext_ProjectType type);
    // Closes the project; raises ItemRemoved. The active project moves to the first one left.
    void Remove(const std::shared_ptr<VBProject>& project);
    std::shared_ptr<vbide::VBE> VBE() const { return m_vbe.lock(); }

    std::vector<std::shared_ptr<VBProject>>::const_iterator begin() const;
    std::vector<std::shared_ptr<VBProject>>::const_iterator end() const;

private:
    std::shared_ptr<VBProject> AddProjectFile(const std::string& fileName);
    std::shared_ptr<vbide::VBE> Required() const; // error 91 once the environment is gone
    std::weak_ptr<vbide::VBE> m_vbe;
};

class VBE : public vb::Object, public std::enable_shared_from_this<VBE> {
public:
    static std::shared_ptr<VBE> Create();

    std::shared_ptr<vbide::VBProjects> VBProjects() const { return m_projectsCollection; }
    std::shared_ptr<VBProject> ActiveVBProject() const { return m_active.lock(); }
    void SetActiveVBProject(const std::shared_ptr<VBProject>& project, bool raiseEvent = true);
    std::shared_ptr<VBComponent> SelectedVBComponent() const { return m_selected.lock(); }
    void SetSelectedVBComponent(const std::shared_ptr<VBComponent>& component);
    // The code pane of the active code window, nullptr when none is active.
    vbide::CodePane* ActiveCodePane() const;
    // Makes the component's code window the active one (opening it when needed).
    void SetActiveCodePane(const std::shared_ptr<VBComponent>& component);
    std::shared_ptr<vbide::Windows> Windows() const { return m_windows; }
    std::shared_ptr<Window> MainWindow() const { return m_mainWindow; }
    std::shared_ptr<vbide::Events> Events() const { return m_events; }
    // The environment's command bars (CommandBars.h); a host may replace them (SetCommandBars).
    std::shared_ptr<vbide::CommandBars> CommandBars() const { return m_commandBars; }
    void SetCommandBars(std::shared_ptr<vbide::CommandBars> bars) { m_commandBars = std::move(bars); }
    std::string Version() const { return "6.00"; }
    std::string GroupFileName() const { return m_groupFileName; }

    VBEMode Mode() const noexcept { return m_mode; }
    void SetMode(VBEMode mode) noexcept { m_mode = mode; }
    // True in a command-line make, where nobody answers: a project opens only whole
    // (VBProject::Load).
    bool Unattended() const noexcept { return m_unattended; }
    void SetUnattended(bool unattended) noexcept { m_unattended = unattended; }

    // Model side.
    std::vector<std::shared_ptr<VBProject>>& Projects() noexcept { return m_projects; }
    std::shared_ptr<Window> OpenWindow(const std::shared_ptr<VBComponent>& component, vbext_WindowType type);
    void WindowClosed(const Window& window);
    void ComponentRemoved(const VBComponent& component); // closes its windows, clears the selection
    void SetGroupFileName(std::string fileName) { m_groupFileName = std::move(fileName); }

private:
    VBE() = default;

    std::vector<std::shared_ptr<VBProject>> m_projects;
    std::shared_ptr<vbide::VBProjects> m_projectsCollection;
    std::weak_ptr<VBProject> m_active;
    std::weak_ptr<VBComponent> m_selected;
    std::weak_ptr<Window> m_activeCodeWindow;
    std::shared_ptr<vbide::Windows> m_windows;
    std::shared_ptr<Window> m_mainWindow;
    std::shared_ptr<vbide::Events> m_events;
    std::shared_ptr<vbide::CommandBars> m_commandBars;
    std::string m_groupFileName;
    VBEMode m_mode{VBEMode::Design};
    bool m_unattended{false};
};

} // namespace vbide
