/*
 * Runs a user control's life cycle by calling the overridable UserControl_ events in a fixed
 * order: InitNew and ReadFrom each end with Resize, and WriteTo, SaveProperties and CaptureDesign
 * all fill a bag through WriteProperties. On a form, SaveProperties and LoadProperties first let
 * Control handle its own properties and then pass the same bag to the subclass. CaptureDesign
 * keeps a snapshot in a private bag that RestoreDesign reads back through ReadFrom, so the
 * subclass sees the ordinary ReadProperties-then-Resize sequence. BackColor and BorderStyle call
 * Touch before every read or write.
 */
#include "platform/ui/UserControl.h"

#include "platform/vb/Error.h"

namespace ui {

UserControl::UserControl(Host* host, std::string name, std::string typeName, int index)
    : Control(host, std::move(name), std::move(typeName), index) {}

UserControl::~UserControl() {
    RemoveRunTimeControls();
}

void UserControl::InitNew() {
    UserControl_InitProperties();
    UserControl_Resize();
}

void UserControl::ReadFrom(const PropertyBag& bag) {
    // ReadProperties takes a non-const bag, so it gets a copy and anything the handler changes
    // never reaches the caller's bag.
    PropertyBag copy = bag;
    UserControl_ReadProperties(copy);
    UserControl_Resize();
}

void UserControl::WriteTo(PropertyBag& bag) {
    UserControl_WriteProperties(bag);
}

AmbientProperties UserControl::Ambient() const {
    return {HostFont(), true, Name()};
}

// Filters the parent host's Controls in their own order; with no parent host the list is empty.
std::vector<Control*> UserControl::ContainedControls() const {
    std::vector<Control*> contained;
    if (!Parent())
        return contained;
    for (Control* control : Parent()->Controls())
        if (control->Container() == this)
            contained.push_back(control);
    return contained;
}

long UserControl::BackColor() const {
    Touch();
    return m_backColor;
}

void UserControl::SetBackColor(long value) {
    Touch();
    m_backColor = value;
}

int UserControl::BorderStyle() const {
    Touch();
    return m_borderStyle;
}

void UserControl::SetBorderStyle(int value) {
    Touch();
    // Only 0 and 1 are accepted; any other value raises InvalidPropertyValue naming this control
    // and keeps the old value.
    if (value < 0 || value > 1)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_borderStyle = value;
}

void UserControl::SizeChanged() {
    UserControl_Resize();
}

void UserControl::SaveProperties(PropertyBag& bag) const {
    Control::SaveProperties(bag);
    // SaveProperties is const but the WriteProperties event is not, so the cast is needed to call
    // it.
    const_cast<UserControl*>(this)->UserControl_WriteProperties(bag);
}

void UserControl::LoadProperties(const PropertyBag& bag) {
    Control::LoadProperties(bag);
    ReadFrom(bag);
}

void UserControl::CaptureDesign() {
    Control::CaptureDesign();
    // Starts from an empty bag so the snapshot holds only what WriteProperties writes now, with
    // nothing left from an earlier capture.
    m_designBag = PropertyBag{};
    UserControl_WriteProperties(m_designBag);
}

void UserControl::RestoreDesign() {
    Control::RestoreDesign();
    ReadFrom(m_designBag);
}

} // namespace ui
