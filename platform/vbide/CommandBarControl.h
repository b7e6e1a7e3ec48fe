#pragma once
// vbide::CommandBarControl: a button or a popup on one of the environment's command bars.
//
// A control lives in the CommandBarControls collection of a bar or of a popup. It keeps its
// properties as plain values (no drawing happens here). A popup holds its own Controls; a button
// has a FaceId (a built-in picture by number) and a Style.
//
// Clicks: Execute() plays a user's click. It raises Click on every CommandBarEvents source still
// held for the control, in the order the sources were created; each sink sees the `handled` and
// `cancelDefault` flags as left by the sinks before it. Execute on a control that is disabled,
// hidden, deleted or on a disabled bar raises error 5, as a user could not click it.
//
// Delete removes the control (a popup with everything it holds) from its parent; the object stays
// valid for whoever still holds it, but has no Parent and can no longer be executed.
//
// Every member named here can also be reached by name (com::Dispatch), as a VB add-in does when it
// holds the control in an Object variable (for instance to set a button's FaceId).
#include "platform/com/Dispatch.h"

#include <memory>
#include <string>
#include <vector>

namespace vbide {

class CommandBar;
class CommandBarControls;
class CommandBarEvents;

// The kinds of control a bar holds (Office's MsoControlType values).
enum MsoControlType : int {
    msoControlButton = 1,
    msoControlPopup = 10,
};

// A button's style (Office's MsoButtonStyle values).
enum MsoButtonStyle : int {
    msoButtonAutomatic = 0,
    msoButtonIcon = 1,
    msoButtonCaption = 2,
    msoButtonIconAndCaption = 3,
};

// What a click did: how many sinks received it and the flags they left.
struct ClickOutcome {
    int sinks{0};
    bool handled{false};
    bool cancelDefault{false};
};

class CommandBarControl : public com::Dispatch, public std::enable_shared_from_this<CommandBarControl> {
public:
    // Controls are made by CommandBarControls::Add; the constructor is public for make_shared only.
    CommandBarControl(MsoControlType type, long id, bool builtIn, bool temporary);

    MsoControlType Type() const noexcept { return m_type; }
    long Id() const noexcept { return m_id; }
    bool BuiltIn() const noexcept { return m_builtIn; }
    bool Temporary() const noexcept { return m_temporary; }

    const std::string& Caption() const noexcept { return m_caption; }
    void SetCaption(std::string value) { m_caption = std::move(value); }
    const std::string& Tag() const noexcept { return m_tag; }
    void SetTag(std::string value) { m_tag = std::move(value); }
    const std::string& TooltipText() const noexcept { return m_tooltipText; }
    void SetTooltipText(std::string value) { m_tooltipText = std::move(value); }
    const std::string& Parameter() const noexcept { return m_parameter; }
    void SetParameter(std::string value) { m_parameter = std::move(value); }
    bool BeginGroup() const noexcept { return m_beginGroup; }
    void SetBeginGroup(bool value) noexcept { m_beginGroup = value; }
    long HelpContextId() const noexcept { return m_helpContextId; }
    void SetHelpContextId(long value) noexcept { m_helpContextId = value; }
    bool Enabled() const noexcept { return m_enabled; }
    void SetEnabled(bool value) noexcept { m_enabled = value; }
    bool Visible() const noexcept { return m_visible; }
    void SetVisible(bool value) noexcept { m_visible = value; }

    // Buttons only: a popup raises error 438.
    long FaceId() const;
    void SetFaceId(long value);
    MsoButtonStyle Style() const;
    void SetStyle(long value); // 0 to 3, else error 5

    // Popups only: a button raises error 438.
    std::shared_ptr<CommandBarControls> Controls() const;

    // 1-based position in the parent; 0 once deleted.
    long Index() const;
    // The CommandBar or the popup CommandBarControl holding this control; nothing once deleted.
    vb::ObjectRef Parent() const;
    // The bar at the top of the chain of popups; nothing once deleted.
    std::shared_ptr<CommandBar> Bar() const;
    // True while the control sits on a bar that is still in the environment's collection.
    bool IsAttached() const;

    void Delete();
    ClickOutcome Execute();

private:
    friend class CommandBarControls;
    friend class CommandBarEvents;
    void DeclareMembers();

    MsoControlType m_type;
    long m_id;
    bool m_builtIn;
    bool m_temporary;
    std::string m_caption;
    std::string m_tag;
    std::string m_tooltipText;
    std::string m_parameter;
    bool m_beginGroup{false};
    long m_helpContextId{0};
    bool m_enabled{true};
    bool m_visible{true};
    long m_faceId{0};
    MsoButtonStyle m_style{msoButtonAutomatic};

    std::weak_ptr<CommandBarControls> m_owner;      // the collection holding this control
    std::shared_ptr<CommandBarControls> m_controls; // a popup's own controls
    std::vector<std::weak_ptr<CommandBarEvents>> m_sources;
};

} // namespace vbide
