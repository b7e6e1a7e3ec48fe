#include "platform/ui/Control.h"

#include <algorithm>
#include <strings.h>

#include "platform/ui/ControlArray.h"
#include "platform/ui/Form.h"
#include "platform/vb/Error.h"

namespace ui {

// ---- Host ----

Control* Host::FindControl(std::string_view name, std::optional<int> index) const {
    for (Control* control : m_controls) {
        if (control->Name().size() != name.size() ||
            strncasecmp(control->Name().c_str(), name.data(), name.size()) != 0)
            continue;
        if (!index || (control->IsArrayElement() && control->m_index == *index))
            return control;
    }
    return nullptr;
}

namespace {
std::string BagKey(const Control& control) {
    if (!control.IsArrayElement())
        return control.Name();
    return control.Name() + "(" + std::to_string(control.Index()) + ")";
}
} // namespace

std::map<std::string, PropertyBag, NoCaseLess> Host::SaveControls() const {
    std::map<std::string, PropertyBag, NoCaseLess> bags;
    for (const Control* control : m_controls)
        control->SaveProperties(bags[BagKey(*control)]);
    return bags;
}

void Host::LoadControls(const std::map<std::string, PropertyBag, NoCaseLess>& bags) {
    for (Control* control : std::vector<Control*>(m_controls))
        if (const auto found = bags.find(BagKey(*control)); found != bags.end())
            control->LoadProperties(found->second);
}

void Host::Unregister(Control* control) {
    std::erase(m_controls, control);
    for (Control* other : m_controls)
        if (other->m_container == control)
            other->m_container = nullptr;
}

void Host::CaptureControls() {
    for (Control* control : m_controls)
        control->CaptureDesign();
}

void Host::NotifyLoaded() {
    for (Control* control : std::vector<Control*>(m_controls))
        control->FormLoaded();
}

void Host::NotifyUnloaded() {
    for (Control* control : std::vector<Control*>(m_controls))
        control->FormUnloaded();
}

void Host::RestoreControls() {
    for (ControlArrayBase* array : m_arrays)
        array->UnloadRunTimeElements();
    for (Control* control : m_controls)
        control->RestoreDesign();
}

// ---- Control ----

Control::Control(Host* host, std::string name, std::string typeName, int index)
    : m_host(host), m_name(std::move(name)), m_typeName(std::move(typeName)), m_index(index) {
    if (!m_host)
        return;
    m_tabIndex = static_cast<int>(m_host->Controls().size());
    m_font = m_host->HostFont();
    m_host->Register(this);
}

Control::~Control() {
    if (!m_host)
        return;
    if (Form* form = m_host->ParentForm())
        form->ForgetControl(this);
    m_host->Unregister(this);
}

void Control::Touch() const {
    if (m_host)
        m_host->EnsureLoaded();
}

bool Control::Live() const {
    return !m_host || m_host->EventsLive();
}

void Control::NotSupported() const {
    vb::Raise(vb::err::ObjectDoesntSupport, m_name);
}

int Control::Index() const {
    Touch();
    if (m_index < 0)
        vb::Raise(vb::err::NotAControlArray, m_name);
    return m_index;
}

void Control::SetContainer(Control* container) {
    Touch();
    m_container = container;
}

const std::string& Control::Tag() const {
    Touch();
    return m_tag;
}
void Control::SetTag(std::string tag) {
    Touch();
    m_tag = std::move(tag);
}
bool Control::Visible() const {
    Touch();
    return m_visible;
}
void Control::SetVisible(bool visible) {
    Touch();
    m_visible = visible;
    if (!visible && HasFocus())
        m_host->ParentForm()->SetActive(nullptr);
}
bool Control::Enabled() const {
    Touch();
    return m_enabled;
}
void Control::SetEnabled(bool enabled) {
    Touch();
    m_enabled = enabled;
    if (!enabled && HasFocus())
        m_host->ParentForm()->SetActive(nullptr);
}
int Control::TabIndex() const {
    Touch();
    return m_tabIndex;
}
void Control::SetTabIndex(int index) {
    Touch();
    m_tabIndex = index;
}
bool Control::TabStop() const {
    Touch();
    return m_tabStop;
}
void Control::SetTabStop(bool tabStop) {
    Touch();
    m_tabStop = tabStop;
}
const std::string& Control::ToolTipText() const {
    Touch();
    return m_toolTipText;
}
void Control::SetToolTipText(std::string text) {
    Touch();
    m_toolTipText = std::move(text);
}
int Control::MousePointer() const {
    Touch();
    return m_mousePointer;
}
void Control::SetMousePointer(int pointer) {
    Touch();
    m_mousePointer = pointer;
}
const Picture& Control::MouseIcon() const {
    Touch();
    return m_mouseIcon;
}
void Control::SetMouseIcon(Picture icon) {
    Touch();
    m_mouseIcon = std::move(icon);
}
Font Control::GetFont() const {
    Touch();
    return m_font;
}
void Control::SetFont(Font font) {
    Touch();
    m_font = std::move(font);
}

double Control::Left() const {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    return m_left;
}
double Control::Top() const {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    return m_top;
}
double Control::Width() const {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    return m_width;
}
double Control::Height() const {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    return m_height;
}
void Control::SetLeft(double value) {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    m_left = value;
}
void Control::SetTop(double value) {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    m_top = value;
}
void Control::SetWidth(double value) {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    if (value < 0)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    const bool changed = value != m_width;
    m_width = value;
    if (changed && !m_sizeDeferred && Live())
        SizeChanged();
}
void Control::SetHeight(double value) {
    Touch();
    if (!m_hasPosition)
        NotSupported();
    if (value < 0)
        vb::Raise(vb::err::InvalidPropertyValue, m_name);
    const bool changed = value != m_height;
    m_height = value;
    if (changed && !m_sizeDeferred && Live())
        SizeChanged();
}

void Control::Move(double left, std::optional<double> top, std::optional<double> width,
                   std::optional<double> height) {
    SetLeft(left);
    if (top)
        SetTop(*top);
    // A new width and height are one size change, as one WM_SIZE: a container's Resize runs once.
    const double oldWidth = m_width;
    const double oldHeight = m_height;
    const auto sizeChanged = [&] {
        m_sizeDeferred = false;
        if ((m_width != oldWidth || m_height != oldHeight) && Live())
            SizeChanged();
    };
    m_sizeDeferred = true;
    try {
        if (width)
            SetWidth(*width);
        if (height)
            SetHeight(*height);
    } catch (...) {
        sizeChanged();
        throw;
    }
    sizeChanged();
}

double Control::X1() const {
    NotSupported();
}
double Control::Y1() const {
    NotSupported();
}
double Control::X2() const {
    NotSupported();
}
double Control::Y2() const {
    NotSupported();
}
void Control::SetX1(double) {
    NotSupported();
}
void Control::SetY1(double) {
    NotSupported();
}
void Control::SetX2(double) {
    NotSupported();
}
void Control::SetY2(double) {
    NotSupported();
}
bool Control::IntegralHeight() const {
    NotSupported();
}
void Control::SetIntegralHeight(bool) {
    NotSupported();
}

bool Control::HasFocus() const {
    Form* form = m_host ? m_host->ParentForm() : nullptr;
    return form && form->m_active == this;
}

void Control::SetFocus() {
    Touch();
    Form* form = m_host ? m_host->ParentForm() : nullptr;
    if (!form || !form->Visible() || !form->Enabled() || !m_visible || !m_enabled || !CanHaveFocus())
        vb::Raise(vb::err::InvalidProcedureCall, m_name, "Invalid procedure call or argument");
    form->SetActive(this);
}

void Control::ZOrder(int position) {
    Touch();
    int front = 0;
    int back = 0;
    for (Control* other : m_host->Controls()) {
        if (other == this || other->m_container != m_container)
            continue;
        front = std::max(front, other->m_zorder);
        back = std::min(back, other->m_zorder);
    }
    m_zorder = position == 0 ? front + 1 : back - 1;
}

void Control::UserClick() {
    Touch();
    if (!m_visible || !m_enabled)
        return;
    Form* form = m_host ? m_host->ParentForm() : nullptr;
    if (form && CanHaveFocus())
        form->SetActive(this);
    if (Live())
        Click.Raise();
}

void Control::UserDoubleClick() {
    UserClick();
    if (m_visible && m_enabled && Live())
        DblClick.Raise();
}

void Control::KeyReached(int, int) {}

void Control::TakeFocus() {
    Form* form = m_host ? m_host->ParentForm() : nullptr;
    if (form && CanHaveFocus())
        form->SetActive(this);
}

// ---- Properties ----

void Control::Describe(PropertyList& list) const {
    list.Add("Tag", &Control::Tag, &Control::SetTag, std::string{});
    list.Add("Visible", &Control::Visible, &Control::SetVisible, true);
    list.Add("Enabled", &Control::Enabled, &Control::SetEnabled, true);
    if (m_hasPosition) {
        list.Add("Left", &Control::Left, &Control::SetLeft, 0.0);
        list.Add("Top", &Control::Top, &Control::SetTop, 0.0);
        list.Add("Width", &Control::Width, &Control::SetWidth, 0.0);
        list.Add("Height", &Control::Height, &Control::SetHeight, 0.0);
    }
    if (CanHaveFocus()) {
        list.Add("TabIndex", &Control::TabIndex, &Control::SetTabIndex, 0);
        list.Add("TabStop", &Control::TabStop, &Control::SetTabStop, true);
        list.Add("ToolTipText", &Control::ToolTipText, &Control::SetToolTipText, std::string{});
    }
}

PropertyList Control::Properties() const {
    PropertyList list;
    Describe(list);
    return list;
}

PropertyValue Control::GetProperty(const std::string& name) const {
    const auto list = Properties();
    const PropertyInfo* info = list.Find(name);
    if (!info)
        NotSupported();
    return info->Get(*this);
}

void Control::SetProperty(const std::string& name, const PropertyValue& value) {
    const auto list = Properties();
    const PropertyInfo* info = list.Find(name);
    if (!info)
        NotSupported();
    if (!info->Set)
        vb::Raise(vb::err::PropertyIsReadOnly, m_name);
    info->Set(*this, value);
}

void Control::SaveProperties(PropertyBag& bag) const {
    const auto list = Properties();
    for (const auto& info : list.Items())
        if (info.Persisted)
            bag.WriteValue(info.Name, info.Get(*this), info.Default);
}

void Control::LoadProperties(const PropertyBag& bag) {
    const auto list = Properties();
    for (const auto& info : list.Items())
        if (info.Persisted && info.Set)
            info.Set(*this, bag.ReadValue(info.Name, info.Default));
}

void Control::CaptureDesign() {
    m_design.clear();
    const auto list = Properties();
    for (const auto& info : list.Items())
        if (info.Persisted && info.Set)
            m_design.emplace_back(info.Name, info.Get(*this));
}

void Control::RestoreDesign() {
    // Two passes: a value refused because of another one not yet restored (a range's Min above the
    // current Max) is taken on the second.
    const auto list = Properties();
    std::vector<const std::pair<std::string, PropertyValue>*> refused;
    for (const auto& entry : m_design) {
        try {
            if (const PropertyInfo* info = list.Find(entry.first))
                info->Set(*this, entry.second);
        } catch (const vb::Error&) {
            refused.push_back(&entry);
        }
    }
    for (const auto* entry : refused) {
        try {
            list.Find(entry->first)->Set(*this, entry->second);
        } catch (const vb::Error&) {
        }
    }
    m_zorder = 0;
}

} // namespace ui
