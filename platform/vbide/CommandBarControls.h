#pragma once
// vbide::CommandBarControls: the ordered controls of a bar or of a popup.
//
// Item takes a 1-based position or a caption. A caption key matches without regard to case and
// with the "&" accelerator marks ignored: "&File" matches "file" and "&file"; a caption "Save && Close"
// (shown "Save & Close") matches either form.
// A missing item raises error 5, "Invalid procedure call or argument".
#include "platform/vbide/CommandBarControl.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

class CommandBarControls : public com::Dispatch, public std::enable_shared_from_this<CommandBarControls> {
public:
    // parent: the CommandBar or popup CommandBarControl these controls belong to.
    explicit CommandBarControls(std::weak_ptr<vb::Object> parent);

    long Count() const noexcept { return static_cast<long>(m_items.size()); }
    std::shared_ptr<CommandBarControl> Item(long index) const;
    std::shared_ptr<CommandBarControl> Item(std::string_view caption) const;
    // The control with that caption, or nothing.
    std::shared_ptr<CommandBarControl> Find(std::string_view caption) const;

    // Adds a button (1) or a popup (10); other types raise error 5. before: the 1-based position the
    // new control takes, 0 for the end. A temporary control is not kept between runs.
    std::shared_ptr<CommandBarControl> Add(long type = msoControlButton, long id = 1,
                                           std::string parameter = {}, long before = 0,
                                           bool temporary = false);
    // Adds a control of the environment's own (kept between runs, BuiltIn True).
    std::shared_ptr<CommandBarControl> AddBuiltIn(MsoControlType type, long id, std::string caption);

    vb::ObjectRef Parent() const { return m_parent.lock(); }

    // Depth-first search of these controls and, when recursive, of the popups inside them.
    std::shared_ptr<CommandBarControl> FindControl(std::optional<long> type, std::optional<long> id,
                                                   const std::optional<std::string>& tag, bool visibleOnly,
                                                   bool recursive) const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    void Clear();

private:
    friend class CommandBarControl;

    void DeclareMembers();
    std::shared_ptr<CommandBarControl> Insert(std::shared_ptr<CommandBarControl> control, long before);
    void Remove(const CommandBarControl& control);

    std::weak_ptr<vb::Object> m_parent;
    std::vector<std::shared_ptr<CommandBarControl>> m_items;
};

// The caption with its accelerator marks removed: "&File" gives "File", "A && B" gives "A & B".
std::string StripAccelerators(std::string_view caption);

} // namespace vbide
