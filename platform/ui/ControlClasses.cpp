/*
 * Keeps one process-wide map from ProgID to factory, first filled with the toolkit's own classes,
 * and makes controls by ProgID for Host::AddControl. CreateControl looks in this map first and
 * falls back to com::CreateObject, wrapping a built library's user control in a BuiltUserControl.
 * RegisterControlClass and ScopedControlClass both change the same map; the scoped one puts back
 * the earlier entry when it is destroyed.
 */
#include "platform/ui/ControlClasses.h"

#include <map>
#include <utility>

#include "platform/com/BuiltObject.h"
#include "platform/com/CreateObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Property.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"

namespace ui {

namespace {

// Each factory makes a control with no host and an empty name.
template <typename T> ControlFactory Make() {
    return [] { return std::make_shared<T>(nullptr, std::string{}); };
}

// The map is built on first call, and its keys compare without regard to case, so "vb.textbox"
// finds the VB.TextBox entry.
std::map<std::string, ControlFactory, vb::NoCaseLess>& Classes() {
    static std::map<std::string, ControlFactory, vb::NoCaseLess> classes{
        {"VB.CommandButton", Make<CommandButton>()},
        {"VB.TextBox", Make<TextBox>()},
        {"VB.Label", Make<Label>()},
        {"VB.CheckBox", Make<CheckBox>()},
        {"VB.OptionButton", Make<OptionButton>()},
        {"VB.Frame", Make<Frame>()},
        {"VB.PictureBox", Make<PictureBox>()},
        {"VB.Image", Make<Image>()},
        {"VB.Timer", Make<Timer>()},
        {"VB.ListBox", Make<ListBox>()},
        {"VB.ComboBox", Make<ComboBox>()},
    };
    return classes;
}

} // namespace

// The type name is the built object's ClassName; the static cast relies on CreateControl passing
// only a BuiltObject here.
BuiltUserControl::BuiltUserControl(vb::ObjectRef object)
    : Control(nullptr, {}, std::static_pointer_cast<com::BuiltObject>(object)->ClassName()),
      m_object(std::move(object)) {}

void RegisterControlClass(const std::string& progId, ControlFactory factory) {
    Classes()[progId] = std::move(factory);
}

ScopedControlClass::ScopedControlClass(std::string progId, ControlFactory factory)
    : m_progId(std::move(progId)) {
    auto& classes = Classes();
    // The replaced factory is kept so the destructor can put it back; nested scopes on one ProgID
    // undo in reverse order.
    if (const auto found = classes.find(m_progId); found != classes.end())
        m_previous = found->second;
    classes[m_progId] = std::move(factory);
}

ScopedControlClass::~ScopedControlClass() {
    if (m_previous)
        Classes()[m_progId] = std::move(m_previous);
    else
        Classes().erase(m_progId);
}

std::shared_ptr<Control> CreateControl(const std::string& progId) {
    if (const auto found = Classes().find(progId); found != Classes().end())
        return found->second();
    vb::ObjectRef object;
    // Any vb::Error from CreateObject becomes error 711, and its own number and text are dropped.
    try {
        object = com::CreateObject(progId);
    } catch (const vb::Error&) {
        vb::Raise(711, "Controls.Add", "Invalid class string. Looking for: '" + progId + "'");
    }
    // A BuiltObject that is not a user control falls through to the Control cast and so raises
    // 430.
    if (const auto built = std::dynamic_pointer_cast<com::BuiltObject>(object);
        built && built->IsUserControl())
        return std::make_shared<BuiltUserControl>(built);
    auto control = std::dynamic_pointer_cast<Control>(object);
    if (!control)
        vb::Raise(430, "Controls.Add");
    return control;
}

} // namespace ui
