/*
 * Builds and keeps the environment's list of command bars. Create constructs the collection and
 * then calls Reset. Reset drops every bar and rebuilds the built-in ones in a fixed order: the
 * menu bar with its menus, the four toolbars, the context menus, and then the controls of three of
 * those menus. Bars are found by name without regard to case. Add checks a user's name and
 * position before handing over to AddBar, which stores the bar and points its owner link here.
 * FindControl asks each bar in order, and Remove detaches a bar by identity.
 */
#include "platform/vbide/CommandBars.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"

#include <algorithm>
#include <span>

namespace vbide {

namespace {

// The environment's context menus: shown where the user right-clicks, never docked.
constexpr const char* kContextMenus[] = {
    "Code Window",
    "Code Window (Break)",
    "Project Window",
    "Project Window (Break)",
    "Project Window Insert",
    "Project Window Project",
    "Project Window Form Folder",
    "Project Window Module/Class Folder",
    "Project Window Related Documents Folder",
    "Object Browser",
    "Toolbox",
    "Controls",
};

// One built-in control row: a caption with accelerator marks, the environment's id, and the
// control type.
struct BuiltInControl {
    const char* caption;
    long id;
    MsoControlType type;
};

// The menu bar's top-level menus with the environment's ids; add-ins look up "&Edit" (30003) and
// "&Add-Ins" (30038) by id.
constexpr BuiltInControl kMenus[] = {
    {"&File", 30002, msoControlPopup},    {"&Edit", 30003, msoControlPopup},
    {"&View", 30004, msoControlPopup},    {"&Project", 30005, msoControlPopup},
    {"F&ormat", 30006, msoControlPopup},  {"&Debug", 30012, msoControlPopup},
    {"&Run", 30013, msoControlPopup},     {"Q&uery", 30014, msoControlPopup},
    {"D&iagram", 30015, msoControlPopup}, {"&Tools", 30007, msoControlPopup},
    {"&Add-Ins", 30038, msoControlPopup}, {"&Window", 30009, msoControlPopup},
    {"&Help", 30010, msoControlPopup},
};

// These rows are appended to "Code Window" in this order.
constexpr BuiltInControl kCodeWindow[] = {
    {"Lis&t Properties/Methods", 2529, msoControlButton},
    {"Cu&t", 21, msoControlButton},
    {"&Copy", 19, msoControlButton},
    {"&Paste", 22, msoControlButton},
    {"Definition", 2558, msoControlButton},
};

// This table is shared by two folder menus. "Add" is a popup, so Insert gives it an empty nested
// collection.
constexpr BuiltInControl kModuleFolder[] = {
    {"View Code", 2557, msoControlButton}, {"&Properties...", 222, msoControlButton},
    {"Add", 30050, msoControlPopup},       {"&Save", 3, msoControlButton},
    {"Remo&ve", 2540, msoControlButton},
};

// Each row goes through AddBuiltIn, which appends it, so the table order becomes the menu order.
void AddControls(CommandBar& bar, std::span<const BuiltInControl> controls) {
    for (const auto& control : controls)
        bar.Controls()->AddBuiltIn(control.type, control.id, control.caption);
}

} // namespace

// The constructor is private so that every instance comes from Create. Create holds it in a
// shared_ptr, which AddBar's weak_from_this needs.
CommandBars::CommandBars() {
    DeclareMembers();
}

std::shared_ptr<CommandBars> CommandBars::Create() {
    // Create uses new instead of make_shared because the constructor is private.
    std::shared_ptr<CommandBars> bars(new CommandBars());
    // Reset can only run once shared ownership exists, because each bar's owner link comes from
    // weak_from_this.
    bars->Reset();
    return bars;
}

void CommandBars::Reset() {
    // Old bars that are still referenced elsewhere stop pointing at this collection.
    for (const auto& bar : m_bars)
        bar->m_owner.reset();
    m_bars.clear();

    // The menu bar is created first, so Item(1) is always "Menu Bar" after a Reset.
    auto menu = AddBar("Menu Bar", msoBarTypeMenuBar, msoBarTop, true, false);
    menu->SetVisible(true);
    AddControls(*menu, kMenus);
    // This depends on kMenus containing "&Add-Ins"; a missing caption would raise error 5 here.
    menu->Controls()->Item("&Add-Ins")->Controls()->AddBuiltIn(msoControlButton, 30039, "&Add-In Manager...");

    for (const char* name : {"Standard", "Edit", "Debug", "Form Editor"}) {
        auto bar = AddBar(name, msoBarTypeNormal, msoBarTop, true, false);
        // Of the four toolbars, only "Standard" is visible.
        bar->SetVisible(std::string_view(name) == "Standard");
    }
    for (const char* name : kContextMenus)
        AddBar(name, msoBarTypePopup, msoBarPopup, true, false);
    // Find's result is dereferenced without a check, so these names must be present in
    // kContextMenus.
    AddControls(*Find("Code Window"), kCodeWindow);
    AddControls(*Find("Project Window Module/Class Folder"), kModuleFolder);
    AddControls(*Find("Project Window Form Folder"), kModuleFolder);
}

std::shared_ptr<CommandBar> CommandBars::AddBar(std::string name, MsoBarType type, long position,
                                                bool builtIn, bool temporary) {
    // AddBar does no validation; Add and Load check names and positions before they call it.
    auto bar = std::make_shared<CommandBar>(std::move(name), type, builtIn, temporary);
    bar->m_position = position;
    bar->m_owner = weak_from_this();
    m_bars.push_back(bar);
    return bar;
}

std::shared_ptr<CommandBar> CommandBars::Item(long index) const {
    // Error 5 for any index outside 1..Count.
    if (index < 1 || index > Count())
        vb::Raise(vb::err::InvalidProcedureCall);
    return m_bars[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<CommandBar> CommandBars::Find(std::string_view name) const {
    // Names are compared without regard to case, and the first match wins.
    const auto it = std::find_if(m_bars.begin(), m_bars.end(),
                                 [name](const auto& bar) { return vb::EqualsNoCase(bar->Name(), name); });
    return it == m_bars.end() ? nullptr : *it;
}

std::shared_ptr<CommandBar> CommandBars::Item(std::string_view name) const {
    auto bar = Find(name);
    if (!bar)
        vb::Raise(vb::err::InvalidProcedureCall);
    return bar;
}

std::shared_ptr<CommandBar> CommandBars::Add(std::string name, long position, bool menuBar, bool temporary) {
    // Accepts positions msoBarLeft through msoBarPopup.
    if (position < msoBarLeft || position > msoBarPopup)
        vb::Raise(vb::err::InvalidProcedureCall);
    if (name.empty()) {
        // The empty name forces the first pass, and then n counts up until a free name is found.
        // If "Custom 1" exists, the result is "Custom 2".
        for (long n = 1; name.empty() || Find(name); ++n)
            name = "Custom " + std::to_string(n);
    }
    // Only a name given by the caller can reach this check; a generated name is always free.
    if (Find(name))
        vb::Raise(vb::err::InvalidProcedureCall);
    // A popup position wins over menuBar, so Add("x", msoBarPopup, True) makes a context menu.
    const MsoBarType type = position == msoBarPopup ? msoBarTypePopup
                            : menuBar               ? msoBarTypeMenuBar
                                                    : msoBarTypeNormal;
    // Bars added by a user are never built-in.
    return AddBar(std::move(name), type, position, false, temporary);
}

std::shared_ptr<CommandBarControl> CommandBars::FindControl(std::optional<long> type, std::optional<long> id,
                                                            const std::optional<std::string>& tag,
                                                            bool visibleOnly, bool recursive) const {
    // Bars are searched in collection order, and the first bar that finds a match wins.
    for (const auto& bar : m_bars) {
        if (auto found = bar->FindControl(type, id, tag, visibleOnly, recursive))
            return found;
    }
    return nullptr;
}

void CommandBars::Remove(const CommandBar& bar) {
    // Matches by object identity.
    const auto it =
        std::find_if(m_bars.begin(), m_bars.end(), [&](const auto& item) { return item.get() == &bar; });
    if (it == m_bars.end())
        return;
    (*it)->m_owner.reset();
    m_bars.erase(it);
}

} // namespace vbide
