#pragma once
// Control classes by ProgID: what Controls.Add (Host::AddControl) makes at run time.
//
// CreateControl(progId) makes a control without a host, looking in this order:
//   1. the toolkit's own classes under VB's ProgIDs, compared without regard to case: "VB.CommandButton",
//      "VB.TextBox", "VB.Label", "VB.CheckBox", "VB.OptionButton", "VB.Frame", "VB.PictureBox", "VB.Image",
//      "VB.Timer", "VB.ListBox", "VB.ComboBox", and the classes registered with RegisterControlClass;
//   2. com::CreateObject: a class registered in the hive, in-process servers included. The object it
//      makes must be a ui::Control (a user control of a control library), or a user control of a
//      built control library (com::BuiltObject), which is hosted as a BuiltUserControl.
// A ProgID that names no class raises error 711 "Invalid class string. Looking for: '<ProgID>'" (the
// number VB gives; the wording of the text is ours); a class whose objects are not controls raises 430
// with VB's text ("Class does not support Automation or does not support expected interface").
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"

namespace ui {

// A user control of a built control library: a control named by its class, whose Object holds the
// class's public properties (read and written by name through com::Dispatch).
class BuiltUserControl : public Control {
public:
    explicit BuiltUserControl(vb::ObjectRef object);
    const vb::ObjectRef& Object() const noexcept { return m_object; }

private:
    vb::ObjectRef m_object;
};

using ControlFactory = std::function<std::shared_ptr<Control>()>;

// Adds (or replaces) a class of the toolkit under a ProgID; the factory makes a control without a host.
void RegisterControlClass(const std::string& progId, ControlFactory factory);
std::shared_ptr<Control> CreateControl(const std::string& progId);

// A class registered for a scope (a test, a window's life): on leaving, the ProgID has again the
// class it had before, or none.
class ScopedControlClass {
public:
    ScopedControlClass(std::string progId, ControlFactory factory);
    ~ScopedControlClass();
    ScopedControlClass(const ScopedControlClass&) = delete;
    ScopedControlClass& operator=(const ScopedControlClass&) = delete;

private:
    std::string m_progId;
    ControlFactory m_previous; // empty when the ProgID had no class
};

} // namespace ui
