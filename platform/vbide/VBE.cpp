/*
 * Implements the environment's root object and its window and project collections. The collections
 * and windows hold the VBE only weakly, so they never keep it alive. VBE::Create builds the object
 * graph and the four fixed windows. VBProjects opens, creates and closes projects in the VBE's
 * project vector and reports each change through the Events sources. OpenWindow creates code and
 * designer windows per component when first needed. However a window is closed, the close passes
 * through WindowClosed, which drops the active-code-window link and removes the window from
 * Windows.
 */
#include "platform/vbide/VBE.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/FileAccess.h"
#include "platform/vbide/SourceText.h"

#include <algorithm>

namespace vbide {

namespace {

// Names the designer kind shown in a caption: the component kind's own name when that kind has a
// designer, otherwise the generic word "Designer".
std::string DesignerKind(vbext_ComponentType type) {
    const auto& kind = ComponentKind::Of(type);
    return std::string(kind.designer ? kind.name : "Designer");
}

} // namespace

// Window

std::string Window::Caption() const {
    // The main window's caption is rebuilt from the active project and mode on every call, so
    // nothing is stored. Example: active project Project1 in break mode gives "Project1 - Visual
    // Basic [break]". With the VBE gone it is "Visual Basic [design]".
    auto vbe = m_vbe.lock();
    if (m_type == vbext_wt_MainWindow) {
        auto project = vbe ? vbe->ActiveVBProject() : nullptr;
        std::string mode = " [design]";
        if (vbe && vbe->Mode() == VBEMode::Run)
            mode = " [run]";
        else if (vbe && vbe->Mode() == VBEMode::Break)
            mode = " [break]";
        return (project ? project->Name() + " - " : std::string()) + "Visual Basic" + mode;
    }
    // Once the component has been destroyed, or for tool windows that never had one, the caption
    // given at construction is returned, e.g. "Project" or "Properties".
    auto component = m_component.lock();
    if (!component)
        return m_caption;
    auto project = component->Project();
    std::string prefix = project ? project->Name() + " - " : std::string();
    // Example: component Form1 in project Project1 gives "Project1 - Form1 (Code)".
    if (m_type == vbext_wt_CodeWindow)
        return prefix + component->Name() + " (Code)";
    return prefix + component->Name() + " (" + DesignerKind(component->Type()) + ")";
}

void Window::Close() {
    // Only code and designer windows leave the Windows collection; the main and tool windows are
    // just hidden so they stay listed. A window whose environment is gone is left as it is.
    if (m_type != vbext_wt_CodeWindow && m_type != vbext_wt_Designer) {
        m_visible = false;
        return;
    }
    if (auto vbe = m_vbe.lock())
        vbe->WindowClosed(*this);
}

// Windows

std::shared_ptr<Window> Windows::Item(long index) const {
    // Indices are 1-based as in VB collections: with 4 windows, 1 to 4 are valid, while 0 or 5
    // raise SubscriptOutOfRange.
    if (index < 1 || index > Count())
        vb::Raise(vb::err::SubscriptOutOfRange);
    return m_items[static_cast<std::size_t>(index - 1)];
}

// Matches by component address, not by name, so a renamed component still finds its windows.
// OpenWindow reuses a found window, so each component has at most one window per type.
std::shared_ptr<Window> Windows::Find(const VBComponent& component, vbext_WindowType type) const {
    for (const auto& window : m_items)
        if (window->Type() == type && window->Component().get() == &component)
            return window;
    return nullptr;
}

// Compares addresses, so WindowClosed can pass a window it holds by reference; a pointer not in
// the list changes nothing.
void Windows::Remove(const Window* window) {
    std::erase_if(m_items, [&](const auto& item) { return item.get() == window; });
}

// VBProjects

long VBProjects::Count() const {
    // The collection stores no projects of its own: it views the VBE's vector and is empty once
    // the VBE is gone.
    auto vbe = VBE();
    return vbe ? static_cast<long>(vbe->Projects().size()) : 0;
}

std::shared_ptr<VBProject> VBProjects::Item(long index) const {
    if (index < 1 || index > Count())
        vb::Raise(vb::err::SubscriptOutOfRange);
    // Reached only when Count() was positive, which needs a live VBE.
    return VBE()->Projects()[static_cast<std::size_t>(index - 1)];
}

// The name is compared without case and the first match wins; no match, or no VBE, raises
// SubscriptOutOfRange.
std::shared_ptr<VBProject> VBProjects::Item(std::string_view name) const {
    if (auto vbe = VBE())
        for (const auto& project : vbe->Projects())
            if (vb::EqualsNoCase(project->Name(), name))
                return project;
    vb::Raise(vb::err::SubscriptOutOfRange);
}

namespace {

// Gives begin and end a valid empty range when the environment is gone, so a range-for over the
// collection runs zero times.
const std::vector<std::shared_ptr<VBProject>> kNoProjects;

} // namespace

std::vector<std::shared_ptr<VBProject>>::const_iterator VBProjects::begin() const {
    auto vbe = VBE();
    return vbe ? vbe->Projects().begin() : kNoProjects.begin();
}

std::vector<std::shared_ptr<VBProject>>::const_iterator VBProjects::end() const {
    auto vbe = VBE();
    return vbe ? vbe->Projects().end() : kNoProjects.end();
}

// Operations that change projects need the environment and raise ObjectVariableNotSet once it has
// been destroyed.
std::shared_ptr<vbide::VBE> VBProjects::Required() const {
    auto vbe = VBE();
    if (!vbe)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return vbe;
}

// Refuses a file already open, comparing paths with files::SamePath rather than string equality.
// Loading happens before the push, so a load that raises leaves the list unchanged, and ItemAdded
// fires only once the project is listed.
std::shared_ptr<VBProject> VBProjects::AddProjectFile(const std::string& fileName) {
    auto vbe = Required();
    for (const auto& open : vbe->Projects())
        if (files::SamePath(open->FileName(), fileName))
            vb::Raise(kErrFileAlreadyInProject, {}, "The project '" + fileName + "' is already open");
    auto project = VBProject::Load(vbe, fileName);
    vbe->Projects().push_back(project);
    vbe->Events()->ForProjects([&](VBProjectsEvents& source) {
        if (source.ItemAdded)
            source.ItemAdded(project);
    });
    return project;
}

std::vector<std::shared_ptr<VBProject>> VBProjects::AddFromFile(const std::string& fileName) {
    auto vbe = Required();
    // The path is made a full Windows path first, so project paths resolved against the group
    // folder, and the stored group file name, are absolute.
    auto full = files::FullWindowsPath(fileName);
    auto extension = files::ExtensionOf(full);
    std::vector<std::shared_ptr<VBProject>> added;
    if (extension == "vbp") {
        added.push_back(AddProjectFile(full));
        // A single .vbp becomes active only when no project is active yet.
        if (!vbe->ActiveVBProject())
            vbe->SetActiveVBProject(added.back());
        return added;
    }
    if (extension != "vbg")
        vb::Raise(vb::err::InvalidProcedureCall, {}, "'" + full + "' is not a project or project group file");
    auto lines = SourceText::Parse(files::ReadProjectFile(full, "a project group file")).Lines();
    if (lines.empty() || !vb::EqualsNoCase(vb::TrimBlanks(lines[0].text).substr(0, 7), "VBGROUP"))
        vb::Raise(321, {}, full + ":1: \"VBGROUP\" expected");
    std::shared_ptr<VBProject> startup;
    // Later lines are key=value pairs. Lines without '=' and keys other than Project and
    // StartupProject are skipped. Each value goes through Unquote and is combined with the group
    // file's folder, e.g. Project=Sub\A.vbp in C:\G\Demo.vbg opens C:\G\Sub\A.vbp.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto& text = lines[i].text;
        auto equals = text.find('=');
        if (equals == std::string::npos)
            continue;
        auto key = std::string(vb::TrimBlanks(std::string_view(text).substr(0, equals)));
        if (!vb::EqualsNoCase(key, "Project") && !vb::EqualsNoCase(key, "StartupProject"))
            continue;
        auto project =
            AddProjectFile(files::Combine(files::FolderOf(full), Unquote(text.substr(equals + 1))));
        added.push_back(project);
        // A StartupProject line both opens a project and marks it; when several appear, the last
        // one wins.
        if (vb::EqualsNoCase(key, "StartupProject"))
            startup = project;
    }
    // Recorded only after every listed project has opened.
    vbe->SetGroupFileName(full);
    // Without a StartupProject line the first project listed becomes active; unlike a single .vbp,
    // this replaces any project already active.
    if (!startup && !added.empty())
        startup = added.front();
    if (startup)
        vbe->SetActiveVBProject(startup);
    return added;
}

std::shared_ptr<VBProject> VBProjects::Add(vbext_ProjectType type) {
    auto vbe = Required();
    std::string name;
    // Picks the lowest free ProjectN, compared without case: with Project1 and Project3 open, the
    // new project is Project2.
    for (int n = 1;; ++n) {
        name = "Project" + std::to_string(n);
        bool taken = std::any_of(vbe->Projects().begin(), vbe->Projects().end(),
                                 [&](const auto& p) { return vb::EqualsNoCase(p->Name(), name); });
        if (!taken)
            break;
    }
    auto project = VBProject::CreateNew(vbe, type, name);
    vbe->Projects().push_back(project);
    vbe->Events()->ForProjects([&](VBProjectsEvents& source) {
        if (source.ItemAdded)
            source.ItemAdded(project);
    });
    if (!vbe->ActiveVBProject())
        vbe->SetActiveVBProject(project);
    return project;
}

void VBProjects::Remove(const std::shared_ptr<VBProject>& project) {
    auto vbe = Required();
    auto& list = vbe->Projects();
    auto it = std::find(list.begin(), list.end(), project);
    if (it == list.end())
        vb::Raise(vb::err::InvalidProcedureCall, {}, "The project is not open");
    // Component windows are closed and the selection cleared while the project is still listed and
    // its components reachable. The active project then moves to the first one left without
    // raising ItemActivated, and ItemRemoved comes last.
    for (const auto& component : *project->VBComponents())
        vbe->ComponentRemoved(*component);
    list.erase(it);
    if (vbe->ActiveVBProject() == project)
        vbe->SetActiveVBProject(list.empty() ? nullptr : list.front(), false);
    vbe->Events()->ForProjects([&](VBProjectsEvents& source) {
        if (source.ItemRemoved)
            source.ItemRemoved(project);
    });
}

// VBE

std::shared_ptr<VBE> VBE::Create() {
    // Construction is private and done here so the collections and windows can take weak pointers
    // to the finished shared VBE. The main window gets an empty caption because its caption is
    // computed. Windows starts with the main, Project, Properties and toolbox windows in that
    // order, so Item(1) is the main window.
    std::shared_ptr<VBE> vbe(new VBE());
    vbe->m_projectsCollection = std::make_shared<vbide::VBProjects>(vbe);
    vbe->m_windows = std::make_shared<vbide::Windows>();
    vbe->m_events = std::make_shared<vbide::Events>();
    vbe->m_mainWindow = std::make_shared<Window>(vbe, vbext_wt_MainWindow, std::weak_ptr<VBComponent>(), "");
    vbe->m_windows->Add(vbe->m_mainWindow);
    vbe->m_windows->Add(
        std::make_shared<Window>(vbe, vbext_wt_ProjectWindow, std::weak_ptr<VBComponent>(), "Project"));
    vbe->m_windows->Add(
        std::make_shared<Window>(vbe, vbext_wt_PropertyWindow, std::weak_ptr<VBComponent>(), "Properties"));
    vbe->m_windows->Add(
        std::make_shared<Window>(vbe, vbext_wt_Toolbox, std::weak_ptr<VBComponent>(), "General"));
    vbe->m_commandBars = vbide::CommandBars::Create();
    return vbe;
}

void VBE::SetActiveVBProject(const std::shared_ptr<VBProject>& project, bool raiseEvent) {
    // Held weakly, so a destroyed project reads back as no active project. Clearing it, or passing
    // raiseEvent false as Remove does, sets the value silently.
    m_active = project;
    if (!project || !raiseEvent)
        return;
    m_events->ForProjects([&](VBProjectsEvents& source) {
        if (source.ItemActivated)
            source.ItemActivated(project);
    });
}

void VBE::SetSelectedVBComponent(const std::shared_ptr<VBComponent>& component) {
    m_selected = component;
    if (!component)
        return;
    // ForComponents receives the component's own project, so ItemSelected is dispatched for that
    // project.
    auto project = component->Project();
    m_events->ForComponents(project.get(), [&](VBComponentsEvents& source) {
        if (source.ItemSelected)
            source.ItemSelected(component);
    });
}

CodePane* VBE::ActiveCodePane() const {
    // Each link may be missing: no active window, a destroyed component, or a component without a
    // code module. Any of these gives nullptr.
    auto window = m_activeCodeWindow.lock();
    auto component = window ? window->Component() : nullptr;
    auto* code = component ? component->CodeModule() : nullptr;
    return code ? &code->CodePane() : nullptr;
}

void VBE::SetActiveCodePane(const std::shared_ptr<VBComponent>& component) {
    // A component without a code module cannot have a code window, so the active one is just
    // cleared. Otherwise the existing code window is reused or a new one added.
    if (!component || !component->CodeModule()) {
        m_activeCodeWindow.reset();
        return;
    }
    m_activeCodeWindow = OpenWindow(component, vbext_wt_CodeWindow);
}

std::shared_ptr<Window> VBE::OpenWindow(const std::shared_ptr<VBComponent>& component,
                                        vbext_WindowType type) {
    if (auto existing = m_windows->Find(*component, type))
        return existing;
    // The caption passed here is the component's name at opening; Caption uses it only once the
    // component itself is gone.
    auto window = std::make_shared<Window>(weak_from_this(), type, component, component->Name());
    m_windows->Add(window);
    return window;
}

void VBE::WindowClosed(const Window& window) {
    // Closing a designer window also closes the component's designer. The window is removed from
    // the collection last, because that removal may release the last owner of the object that
    // window refers to.
    if (window.Type() == vbext_wt_Designer)
        if (auto component = window.Component())
            component->CloseDesigner();
    if (m_activeCodeWindow.lock().get() == &window)
        m_activeCodeWindow.reset();
    m_windows->Remove(&window);
}

void VBE::ComponentRemoved(const VBComponent& component) {
    // Closes each of the component's two possible window kinds through WindowClosed, then drops
    // the selection if it was this component. Remove calls this for every component before a
    // project leaves.
    for (auto type : {vbext_wt_CodeWindow, vbext_wt_Designer})
        if (auto window = m_windows->Find(component, type))
            WindowClosed(*window);
    if (m_selected.lock().get() == &component)
        m_selected.reset();
}

} // namespace vbide
