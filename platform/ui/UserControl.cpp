#include "platform/ui/UserControl.h"

namespace ui {

UserControl::UserControl(Host* host, std::string name, std::string typeName, int index)
    : Control(host, std::move(name), std::move(typeName), index) {}

void UserControl::InitNew() {
    UserControl_InitProperties();
    UserControl_Resize();
}

void UserControl::ReadFrom(const PropertyBag& bag) {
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

void UserControl::SizeChanged() {
    UserControl_Resize();
}

void UserControl::SaveProperties(PropertyBag& bag) const {
    Control::SaveProperties(bag);
    const_cast<UserControl*>(this)->UserControl_WriteProperties(bag);
}

void UserControl::LoadProperties(const PropertyBag& bag) {
    Control::LoadProperties(bag);
    ReadFrom(bag);
}

void UserControl::CaptureDesign() {
    Control::CaptureDesign();
    m_designBag = PropertyBag{};
    UserControl_WriteProperties(m_designBag);
}

void UserControl::RestoreDesign() {
    Control::RestoreDesign();
    ReadFrom(m_designBag);
}

} // namespace ui
