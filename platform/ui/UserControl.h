#pragma once
// ui::UserControl: a control made of other controls (its constituents), with VB's persistence.
//
// A user control is a Control on its host and, at once, the Host of its constituent controls. Its
// class derives from ui::UserControl, declares the constituents as members (this as their host) and
// overrides the events it handles:
//
//     class Divider : public ui::UserControl {
//         ui::Label lblCaption{this, "lblCaption"};
//         void UserControl_Resize() override { ... }
//     };
//
// Life cycle, driven by the container (a form, or a test):
//   - InitNew(): a new instance placed on a container: InitProperties, then Resize.
//   - ReadFrom(bag): an instance read back: ReadProperties, then Resize.
//   - WriteTo(bag): WriteProperties. PropertyBag leaves out values equal to their defaults.
// Changing the control's Width or Height raises Resize. PropertyChanged(name) tells the container that a
// persisted property changed; the names are kept in order (PropertyChanges) for a renderer or a test.
// Ambient answers the container's font, the user mode (always True: there is no designer here) and the
// control's display name.
//
// A user control that is a container (ControlContainer in VB) holds controls of its host placed inside
// it: ContainedControls() lists the host's controls whose Container() is this control, in the host's
// order. Extender() is the control as its host sees it: its Left, Top, Width and Height are the outer
// rectangle in the host's coordinates. The surface's BackColor and BorderStyle (0 none, 1 fixed single;
// error 380 otherwise) are kept here; the border takes nothing off the surface's size. Paint() raises
// the surface's Paint event, for a renderer or a test; Refresh() does the same.
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

struct AmbientProperties {
    ui::Font Font;
    bool UserMode{true};
    std::string DisplayName;
};

class UserControl : public Control, public Host {
public:
    UserControl(Host* host, std::string name, std::string typeName, int index = -1);
    ~UserControl() override;

    // Driven by the container.
    void InitNew();
    void ReadFrom(const PropertyBag& bag);
    void WriteTo(PropertyBag& bag);

    AmbientProperties Ambient() const;
    double ScaleWidth() const { return Width(); }
    double ScaleHeight() const { return Height(); }
    Control& Extender() noexcept { return *this; }
    const Control& Extender() const noexcept { return *this; }
    std::vector<Control*> ContainedControls() const;
    long BackColor() const;
    void SetBackColor(long value);
    int BorderStyle() const;
    void SetBorderStyle(int value);
    void Paint() { UserControl_Paint(); }
    const std::vector<std::string>& PropertyChanges() const noexcept { return m_changes; }

    // Host.
    void EnsureLoaded() override { Control::Touch(); }
    bool EventsLive() const override { return !Parent() || Parent()->EventsLive(); }
    Form* ParentForm() override { return Parent() ? Parent()->ParentForm() : nullptr; }
    Font HostFont() const override { return Parent() ? Parent()->HostFont() : Font{}; }
    long WindowHandle() const override { return HandleRaw(); }
    std::pair<double, double> HostOriginOnForm() const override { return OriginOnForm(); }

    // A user control on a form saves its extender properties and what WriteProperties writes.
    void SaveProperties(PropertyBag& bag) const override;
    void LoadProperties(const PropertyBag& bag) override;
    void CaptureDesign() override;
    void RestoreDesign() override;

protected:
    void PropertyChanged(const std::string& name) { m_changes.push_back(name); }
    void SizeChanged() override;

    // The events, overridden by the control's class.
    virtual void UserControl_Initialize() {}
    virtual void UserControl_InitProperties() {}
    virtual void UserControl_ReadProperties(PropertyBag& PropBag) { (void)PropBag; }
    virtual void UserControl_WriteProperties(PropertyBag& PropBag) { (void)PropBag; }
    virtual void UserControl_Resize() {}
    virtual void UserControl_Paint() {}

private:
    std::vector<std::string> m_changes;
    PropertyBag m_designBag;
    long m_backColor{color::ButtonFace};
    int m_borderStyle{0};
};

} // namespace ui
