/*
 * Hands out event sources and delivers events to the ones still held. Each factory creates a
 * source, keeps only a weak reference to it in the list for its kind, and returns the owning
 * pointer to the caller. The For* methods prune expired entries and call `deliver` on each source
 * that is still alive and covers the given project or designer. Command bar sources are the only
 * kind not kept in these lists.
 */
#include "platform/vbide/Events.h"

#include "platform/vbide/CommandBarEvents.h"

namespace vbide {

bool VBComponentsEvents::Covers(const VBProject* project) const {
    // A null project was recorded as m_allProjects. A source whose project has since been
    // destroyed locks to null, so it then matches only a null project argument.
    return m_allProjects || m_project.lock().get() == project;
}

bool VBControlsEvents::Covers(const VBProject* project, const VBForm* designer) const {
    // The project test comes first; the designer test applies only to a source that passed it.
    if (!m_allProjects && m_project.lock().get() != project)
        return false;
    return m_allDesigners || m_designer.lock().get() == designer;
}

bool FileControlEvents::Covers(const VBProject* project) const {
    return m_allProjects || m_project.lock().get() == project;
}

template <typename T> std::vector<std::weak_ptr<T>> Events::Live(std::vector<std::weak_ptr<T>>& sources) {
    // Drops the expired entries from the member list, then returns a copy. Callers iterate the
    // copy, so a handler that creates a new source (a push_back into the member list) cannot
    // invalidate the loop, and the new source is not asked about the current event.
    std::erase_if(sources, [](const std::weak_ptr<T>& weak) { return weak.expired(); });
    return sources;
}

std::shared_ptr<VBProjectsEvents> Events::VBProjectsEvents() {
    auto source = std::make_shared<vbide::VBProjectsEvents>();
    m_projects.push_back(source);
    return source;
}

std::shared_ptr<VBComponentsEvents> Events::VBComponentsEvents(const VBProjectRef& project) {
    // A null project turns on allProjects. The shared_ptr converts to the weak_ptr the source
    // stores.
    auto source = std::make_shared<vbide::VBComponentsEvents>(project, project == nullptr);
    m_components.push_back(source);
    return source;
}

std::shared_ptr<VBControlsEvents> Events::VBControlsEvents(const VBProjectRef& project,
                                                           const std::shared_ptr<VBForm>& designer) {
    auto source =
        std::make_shared<vbide::VBControlsEvents>(project, project == nullptr, designer, designer == nullptr);
    m_controls.push_back(source);
    return source;
}

std::shared_ptr<FileControlEvents> Events::FileControlEvents(const VBProjectRef& project) {
    auto source = std::make_shared<vbide::FileControlEvents>(project, project == nullptr);
    m_files.push_back(source);
    return source;
}

std::shared_ptr<CommandBarEvents>
Events::CommandBarEvents(const std::shared_ptr<CommandBarControl>& control) {
    // Not recorded in any list here; CommandBarEvents::For decides how the source is kept.
    return vbide::CommandBarEvents::For(control);
}

// A held source may be dropped by an earlier handler of the same event; each is checked again just
// before its delivery, so a dropped one gets nothing.
void Events::ForProjects(const std::function<void(vbide::VBProjectsEvents&)>& deliver) {
    for (auto& weak : Live(m_projects)) {
        if (auto held = weak.lock())
            deliver(*held);
    }
}

void Events::ForComponents(const VBProject* project,
                           const std::function<void(vbide::VBComponentsEvents&)>& deliver) {
    for (auto& weak : Live(m_components)) {
        if (auto held = weak.lock(); held && held->Covers(project))
            deliver(*held);
    }
}

void Events::ForControls(const VBProject* project, const VBForm* designer,
                         const std::function<void(vbide::VBControlsEvents&)>& deliver) {
    for (auto& weak : Live(m_controls)) {
        if (auto held = weak.lock(); held && held->Covers(project, designer))
            deliver(*held);
    }
}

void Events::ForFiles(const VBProject* project,
                      const std::function<void(vbide::FileControlEvents&)>& deliver) {
    for (auto& weak : Live(m_files)) {
        if (auto held = weak.lock(); held && held->Covers(project))
            deliver(*held);
    }
}

} // namespace vbide
