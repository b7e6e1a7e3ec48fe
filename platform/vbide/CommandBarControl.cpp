/*
 * Implements a control's type-checked properties, its place in the tree of bars and popups, and
 * the simulated click. Each control holds its owning CommandBarControls collection weakly. Parent,
 * Bar and IsAttached climb through collection and popup until they reach a CommandBar. Deleting an
 * ancestor or detaching the bar therefore detaches everything beneath it. Button-only and
 * popup-only members raise error 438 on the wrong kind of control. Execute checks that the whole
 * chain is clickable, then raises Click on each event source still alive. Every sink shares one
 * set of flags.
 */
#include "platform/vbide/CommandBarControl.h"

#include "platform/vb/Error.h"
#include "platform/vbide/CommandBar.h"
#include "platform/vbide/CommandBarControls.h"
#include "platform/vbide/CommandBarEvents.h"

#include <algorithm>

namespace vbide {

namespace {

[[noreturn]] void NotSupported(const char* member) {
    // Error 438, with the member named at the end of the message, for example "...: FaceId".
    vb::Raise(vb::err::ObjectDoesntSupport, "CommandBarControl",
              std::string("Object doesn't support this property or method: ") + member);
}

} // namespace

CommandBarControl::CommandBarControl(MsoControlType type, long id, bool builtIn, bool temporary)
    : m_type(type), m_id(id), m_builtIn(builtIn), m_temporary(temporary) {
    DeclareMembers();
}

long CommandBarControl::FaceId() const {
    if (m_type != msoControlButton)
        NotSupported("FaceId");
    return m_faceId;
}

void CommandBarControl::SetFaceId(long value) {
    if (m_type != msoControlButton)
        NotSupported("FaceId");
    m_faceId = value;
}

MsoButtonStyle CommandBarControl::Style() const {
    if (m_type != msoControlButton)
        NotSupported("Style");
    return m_style;
}

void CommandBarControl::SetStyle(long value) {
    if (m_type != msoControlButton)
        NotSupported("Style");
    // Only 0 to 3 pass. The check runs before the cast, so no out-of-range style is ever stored.
    if (value < msoButtonAutomatic || value > msoButtonIconAndCaption)
        vb::Raise(vb::err::InvalidProcedureCall);
    m_style = static_cast<MsoButtonStyle>(value);
}

std::shared_ptr<CommandBarControls> CommandBarControl::Controls() const {
    if (m_type != msoControlPopup)
        NotSupported("Controls");
    return m_controls;
}

long CommandBarControl::Index() const {
    const auto owner = m_owner.lock();
    if (!owner)
        return 0;
    // Same 1-based lookup as a bar's Index: the second control gives 2, and a control missing from
    // the collection gives 0.
    const auto it = std::find_if(owner->m_items.begin(), owner->m_items.end(),
                                 [this](const auto& item) { return item.get() == this; });
    return it == owner->m_items.end() ? 0 : static_cast<long>(it - owner->m_items.begin()) + 1;
}

vb::ObjectRef CommandBarControl::Parent() const {
    const auto owner = m_owner.lock();
    // The collection's Parent is the bar or popup that holds it. A control whose collection has
    // gone has no parent.
    return owner ? owner->Parent() : nullptr;
}

std::shared_ptr<CommandBar> CommandBarControl::Bar() const {
    const auto parent = Parent();
    // Climbs popup by popup until it finds a bar. A break anywhere in the chain yields null.
    if (auto bar = std::dynamic_pointer_cast<CommandBar>(parent))
        return bar;
    if (auto popup = std::dynamic_pointer_cast<CommandBarControl>(parent))
        return popup->Bar();
    return nullptr;
}

bool CommandBarControl::IsAttached() const {
    const auto parent = Parent();
    // Attachment depends on whether the topmost bar is still in the environment's collection.
    // Deleting the bar or any ancestor popup therefore detaches every descendant.
    if (auto bar = std::dynamic_pointer_cast<CommandBar>(parent))
        return bar->IsAttached();
    if (auto popup = std::dynamic_pointer_cast<CommandBarControl>(parent))
        return popup->IsAttached();
    return false;
}

void CommandBarControl::Delete() {
    if (const auto owner = m_owner.lock())
        owner->Remove(*this);
}

ClickOutcome CommandBarControl::Execute() {
    // Checked first, because passing it means the chain reaches a bar, so Bar() below is never
    // null.
    if (!IsAttached())
        vb::Raise(vb::err::InvalidProcedureCall, "CommandBarControl", "The control has been deleted");
    // A user can only click what is shown and enabled all the way up to the bar.
    for (auto parent = Parent(); parent;) {
        // Only ancestor popups are tested in this loop. It stops at the bar, whose Enabled flag is
        // checked below and whose visibility is not.
        auto popup = std::dynamic_pointer_cast<CommandBarControl>(parent);
        if (!popup)
            break;
        if (!popup->m_enabled || !popup->m_visible)
            vb::Raise(vb::err::InvalidProcedureCall, "CommandBarControl",
                      "The menu \"" + popup->m_caption + "\" is disabled");
        parent = popup->Parent();
    }
    // An enabled, visible button on a disabled bar raises here, with the button's own caption in
    // the message.
    if (!m_enabled || !m_visible || !Bar()->Enabled())
        vb::Raise(vb::err::InvalidProcedureCall, "CommandBarControl",
                  "The command \"" + m_caption + "\" is disabled");

    // Sources released by their sinks no longer deliver; collect the live ones first, since a
    // handler may delete this control or drop its own source.
    std::vector<std::shared_ptr<CommandBarEvents>> live;
    // Dropping expired entries keeps m_sources from growing with sources their sinks released.
    std::erase_if(m_sources, [](const auto& source) { return source.expired(); });
    for (const auto& source : m_sources)
        if (auto held = source.lock())
            live.push_back(std::move(held));

    ClickOutcome outcome;
    // Holding self keeps this control alive while handlers run, even if one deletes it from its
    // collection.
    const auto self = shared_from_this();
    for (const auto& source : live) {
        // Every sink gets the same flags in turn, so a later sink sees, and may overwrite, what
        // earlier ones set. sinks counts each live source reached.
        source->RaiseClick(self, outcome.handled, outcome.cancelDefault);
        ++outcome.sinks;
    }
    return outcome;
}

} // namespace vbide
