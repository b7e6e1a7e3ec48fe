#pragma once
// vbide::CommandBar: one menu bar, toolbar or context menu of the environment.
//
// Position follows Office's MsoBarPosition: 0 left, 1 top, 2 right, 3 bottom, 4 floating, 5 popup
// (context menus), 6 menu bar. A toolbar can be moved to 0 to 4; a context menu or the menu bar
// keeps its position and setting another raises error 5. Left and Top are pixels and are kept as
// given. A new bar is not visible until Visible is set.
//
// Built-in bars cannot be deleted or renamed (error 5). Deleting a bar takes its controls with it.
#include "platform/vbide/CommandBarControls.h"

#include <memory>
#include <optional>
#include <string>

namespace vbide {

class CommandBars;

enum MsoBarPosition : int {
    msoBarLeft = 0,
    msoBarTop = 1,
    msoBarRight = 2,
    msoBarBottom = 3,
    msoBarFloating = 4,
    msoBarPopup = 5,
    msoBarMenuBar = 6,
};

enum MsoBarType : int {
    msoBarTypeNormal = 0,
    msoBarTypeMenuBar = 1,
    msoBarTypePopup = 2,
};

class CommandBar : public com::Dispatch, public std::enable_shared_from_this<CommandBar> {
public:
    // Bars are made by CommandBars; the constructor is public for make_shared only.
    CommandBar(std::string name, MsoBarType type, bool builtIn, bool temporary);

    const std::string& Name() const noexcept { return m_name; }
    void SetName(std::string value);
    MsoBarType Type() const noexcept { return m_type; }
    bool BuiltIn() const noexcept { return m_builtIn; }
    bool Temporary() const noexcept { return m_temporary; }

    std::shared_ptr<CommandBarControls> Controls();

    bool Enabled() const noexcept { return m_enabled; }
    void SetEnabled(bool value) noexcept { m_enabled = value; }
    bool Visible() const noexcept { return m_visible; }
    void SetVisible(bool value) noexcept { m_visible = value; }
    long Position() const noexcept { return m_position; }
    void SetPosition(long value);
    long Left() const noexcept { return m_left; }
    void SetLeft(long value) noexcept { m_left = value; }
    long Top() const noexcept { return m_top; }
    void SetTop(long value) noexcept { m_top = value; }

    // 1-based position in the environment's collection; 0 once deleted.
    long Index() const;
    std::shared_ptr<CommandBars> Parent() const { return m_owner.lock(); }
    // True while the bar is in the environment's collection.
    bool IsAttached() const;

    void Delete();

    // The first control matching every given criterion, searching popups too when recursive.
    std::shared_ptr<CommandBarControl> FindControl(std::optional<long> type = {}, std::optional<long> id = {},
                                                   const std::optional<std::string>& tag = {},
                                                   bool visibleOnly = false, bool recursive = false);

private:
    friend class CommandBars;
    void DeclareMembers();

    std::string m_name;
    MsoBarType m_type;
    bool m_builtIn;
    bool m_temporary;
    bool m_enabled{true};
    bool m_visible{false};
    long m_position{msoBarFloating};
    long m_left{0};
    long m_top{0};
    std::weak_ptr<CommandBars> m_owner;
    std::shared_ptr<CommandBarControls> m_controls;
};

} // namespace vbide
