/*
 * Models a form's controls for automation on top of its parsed designer tree. Each control is a
 * VBControl wrapping one DesignerNode, created on demand and cached per node by
 * VBForm::ControlFor. Property reads values from the node's items, falling back to the class
 * catalogue's default or to the .frx data for $-references, pictures and lists. It writes values
 * back through StoreValue and WriteFont, which omit defaults as VB does. VBControls adds and
 * removes nodes in the tree and raises control events through the owning project's VBE.
 * ControlObject exposes a control's properties by name for late-bound calls.
 */
#include "platform/vbide/VBForm.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/FormScale.h"
#include "platform/vbide/FormValues.h"
#include "platform/vbide/FrxFile.h"
#include "platform/vbide/ProjectFile.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace vbide {

namespace {

// Position, size and tab order are written for every control whatever their value; the catalogue's
// "0" for them is no default of VB's.
bool AlwaysWritten(std::string_view name) {
    static constexpr std::string_view names[] = {"Left",         "Top",        "Width",       "Height",
                                                 "TabIndex",     "ClientLeft", "ClientTop",   "ClientWidth",
                                                 "ClientHeight", "ScaleWidth", "ScaleHeight", "X1",
                                                 "Y1",           "X2",         "Y2"};
    // Names match without case, so "left" counts as Left.
    return std::any_of(std::begin(names), std::end(names),
                       [&](std::string_view known) { return vb::EqualsNoCase(known, name); });
}

// Writes a value as VB does: a value the property already has changes nothing, and a value equal to
// the class's default is not written (its line goes when there is one).
void StoreValue(DesignerNode& node, const PropertyInfo& info, const std::string& written,
                const std::string& comment) {
    // An unchanged value returns at once, and a default for a property absent from the file stays
    // absent. A default for a present property removes its line, unless the default is empty or
    // the property is always written. Example: with a catalogue default of "0", setting Left to 0
    // on a control that has Left = 120 still writes 0.
    const auto* existing = node.FindProperty(info.name);
    if (existing && existing->value == written)
        return;
    if (!existing && written == info.defaultValue)
        return;
    if (written == info.defaultValue && !info.defaultValue.empty() && !AlwaysWritten(info.name)) {
        node.RemoveProperty(info.name);
        return;
    }
    node.SetProperty(info.name, written, comment);
}

std::shared_ptr<StdFont> FontOf(DesignerNode& node) {
    // Starts from StdFont's defaults, so entries missing from the Font group keep them, and a
    // control without the group yields the default font. Values that do not parse count as 0, and
    // any non-zero flag such as -1 reads as true.
    auto font = std::make_shared<StdFont>();
    auto* group = node.FindGroup("Font");
    if (!group)
        return font;
    for (const auto& item : group->items) {
        if (item.kind != DesignerItem::Kind::Property)
            continue;
        auto number = ParseNumber(item.value).value_or(0);
        if (vb::EqualsNoCase(item.name, "Name"))
            font->Name = UnquoteVB(item.value);
        else if (vb::EqualsNoCase(item.name, "Size"))
            font->Size = number;
        else if (vb::EqualsNoCase(item.name, "Charset"))
            font->Charset = static_cast<int>(number);
        else if (vb::EqualsNoCase(item.name, "Weight"))
            font->Weight = static_cast<int>(number);
        else if (vb::EqualsNoCase(item.name, "Underline"))
            font->Underline = number != 0;
        else if (vb::EqualsNoCase(item.name, "Italic"))
            font->Italic = number != 0;
        else if (vb::EqualsNoCase(item.name, "Strikethrough"))
            font->Strikethrough = number != 0;
    }
    return font;
}

bool SameFont(const StdFont& a, const StdFont& b) {
    // Fields are compared exactly, Size included, so 8.25 and 8.2500001 differ.
    return a.Name == b.Name && a.Size == b.Size && a.Charset == b.Charset && a.Weight == b.Weight &&
           a.Underline == b.Underline && a.Italic == b.Italic && a.Strikethrough == b.Strikethrough;
}

void WriteFont(DesignerNode& node, const StdFont& font) {
    // As with single values: the font the control already has changes nothing, and the default font
    // is not written (the group goes).
    if (SameFont(*FontOf(node), font))
        return;
    if (SameFont(StdFont{}, font)) {
        // Every Font group on the node is removed; other groups stay.
        std::erase_if(node.items, [](const DesignerItem& item) {
            return item.kind == DesignerItem::Kind::Group && vb::EqualsNoCase(item.name, "Font");
        });
        return;
    }
    // Booleans carry VB's trailing comment, e.g. "-1  'True"; SplitValueComment below separates
    // the value from the comment.
    std::vector<std::pair<std::string, std::string>> values{
        {"Name", QuoteVB(font.Name)},
        {"Size", FormatNumber(font.Size)},
        {"Charset", std::to_string(font.Charset)},
        {"Weight", std::to_string(font.Weight)},
        {"Underline", font.Underline ? "-1  'True" : "0   'False"},
        {"Italic", font.Italic ? "-1  'True" : "0   'False"},
        {"Strikethrough", font.Strikethrough ? "-1  'True" : "0   'False"}};
    auto* group = node.FindGroup("Font");
    if (!group) {
        DesignerItem fresh;
        fresh.kind = DesignerItem::Kind::Group;
        fresh.name = "Font";
        fresh.line = {node.indent + "   BeginProperty Font ", "\r\n"};
        fresh.endLine = {node.indent + "   EndProperty", "\r\n"};
        // A new group goes before the first child control, or before the first property or group
        // whose name sorts after "font" without case. This keeps alphabetical order, e.g. after
        // Enabled and before ForeColor.
        auto at = std::find_if(node.items.begin(), node.items.end(), [](const DesignerItem& item) {
            return item.kind == DesignerItem::Kind::Control ||
                   ((item.kind == DesignerItem::Kind::Property || item.kind == DesignerItem::Kind::Group) &&
                    vb::CompareNoCase("font", item.name) < 0);
        });
        // group is taken from insert's result, since insert may reallocate node.items.
        group = &*node.items.insert(at, std::move(fresh));
    }
    // Entries are indented three spaces past the leading spaces of the BeginProperty line.
    auto indent = group->line.text.substr(0, group->line.text.find_first_not_of(' ')) + "   ";
    for (const auto& entry : values) {
        const auto& [name, written] = entry;
        std::string value, comment;
        SplitValueComment(written, value, comment);
        auto it = std::find_if(group->items.begin(), group->items.end(), [&](const DesignerItem& item) {
            return item.kind == DesignerItem::Kind::Property && vb::EqualsNoCase(item.name, entry.first);
        });
        // Existing entries keep their line and are flagged changed only when the value differs.
        // Missing entries are appended with a freshly formatted line.
        if (it != group->items.end()) {
            if (it->value != value) {
                it->value = value;
                it->comment = comment;
                it->changed = true;
            }
            continue;
        }
        DesignerItem item;
        item.kind = DesignerItem::Kind::Property;
        item.name = name;
        item.value = value;
        item.comment = comment;
        item.line = {FormatPropertyLine(indent, name, value, comment), "\r\n"};
        group->items.push_back(std::move(item));
    }
}

} // namespace

// Property

vb::Variant Property::Value() const {
    auto control = m_control.lock();
    if (!control)
        vb::Raise(vb::err::ObjectVariableNotSet);
    auto& node = *control->Node();
    // Name comes from the node itself and Font is rebuilt from its group. A Picture property gives
    // an empty object when absent, otherwise a StdPicture with the referenced .frx record.
    if (vb::EqualsNoCase(m_info.name, "Name"))
        return node.name;
    if (m_info.type == PropertyType::Font)
        return vb::ObjectRef(FontOf(node));
    const auto* item = node.FindProperty(m_info.name);
    if (m_info.type == PropertyType::Picture) {
        if (!item)
            return vb::ObjectRef();
        auto form = control->Parent();
        return vb::ObjectRef(
            std::make_shared<StdPicture>(item->value, form ? form->FrxRecord(item->value) : std::string()));
    }
    // An Index line exists only on control-array elements, so its absence raises NotAControlArray
    // instead of giving the default.
    if (vb::EqualsNoCase(m_info.name, "Index") && !item)
        vb::Raise(vb::err::NotAControlArray, {}, "Object not an array");
    // String values beginning with '$' are references into the .frx data, read through the form;
    // without a form the text is empty.
    if (item && m_info.type == PropertyType::String && !item->value.empty() && item->value[0] == '$') {
        auto form = control->Parent();
        return form ? form->FrxText(item->value) : std::string();
    }
    // An absent property reads the catalogue's default, parsed by type just like a stored value.
    return ParseStored(m_info.type, item ? item->value : m_info.defaultValue);
}

void Property::SetValue(const vb::Variant& value) {
    auto control = m_control.lock();
    if (!control)
        vb::Raise(vb::err::ObjectVariableNotSet);
    // Read-only is checked before the Name case. Name is routed to Rename, so its validation and
    // ItemRenamed apply.
    if (m_info.readOnly)
        vb::Raise(vb::err::PropertyIsReadOnly, {}, "'" + m_info.name + "' property is read-only");
    auto& node = *control->Node();
    if (vb::EqualsNoCase(m_info.name, "Name")) {
        control->Rename(TextOf(value));
        return;
    }
    switch (m_info.type) {
    case PropertyType::Font: {
        auto font = std::dynamic_pointer_cast<StdFont>(value.Object());
        if (!font)
            vb::Raise(vb::err::TypeMismatch);
        WriteFont(node, *font);
        return;
    }
    case PropertyType::Picture: {
        // Assigning Nothing to a picture property deletes its line, and any object that is not a
        // StdPicture raises TypeMismatch. Only the picture's reference string is stored.
        if (value.IsObject() && !value.Object()) {
            std::erase_if(node.items, [&](const DesignerItem& item) {
                return item.kind == DesignerItem::Kind::Property && vb::EqualsNoCase(item.name, m_info.name);
            });
            return;
        }
        auto picture = std::dynamic_pointer_cast<StdPicture>(value.Object());
        if (!picture)
            vb::Raise(vb::err::TypeMismatch);
        node.SetProperty(m_info.name, picture->Reference());
        return;
    }
    // Lists live in the .frx data and cannot be set through this object.
    case PropertyType::List:
        vb::Raise(vb::err::PropertyIsReadOnly, {}, "'" + m_info.name + "' property is read-only");
    default:
        break;
    }
    // FormatStored turns the Variant into the stored text and trailing comment for this class; an
    // Index whose stored number is negative is rejected.
    auto [written, comment] = FormatStored(node.progId, m_info, value);
    if (vb::EqualsNoCase(m_info.name, "Index") && std::stod(written) < 0)
        InvalidValue("Index cannot be negative");
    // The old ScaleMode is read before storing so positions inside can be rescaled afterwards.
    // oldScale stays 0 for every other property, and rescaling is also skipped when the old or new
    // ScaleMode is 0 or unchanged.
    int oldScale = vb::EqualsNoCase(m_info.name, "ScaleMode") ? ScaleModeOf(node) : 0;
    StoreValue(node, m_info, written, comment);
    if (oldScale == 0)
        return;
    int newScale = static_cast<int>(std::stod(written));
    if (newScale != oldScale && newScale != 0)
        RescaleContents(node, oldScale, newScale);
}

// Properties

std::vector<PropertyInfo> Properties::List() const {
    auto control = m_control.lock();
    if (!control)
        vb::Raise(vb::err::ObjectVariableNotSet);
    const auto& node = *control->Node();
    // Starts from the class catalogue and drops Index for the form itself. It then appends
    // properties found in the file but unknown to the catalogue: plain values are typed by
    // GuessType, and only a Font group counts among groups. The list is rebuilt on every call, so
    // Count and Item see the current file.
    std::vector<PropertyInfo> list = PropertiesOfClass(node.progId);
    if (control->IsRoot())
        std::erase_if(list, [](const PropertyInfo& info) { return vb::EqualsNoCase(info.name, "Index"); });
    // Further properties written in the file (those of ActiveX controls, mostly).
    for (const auto& item : node.items) {
        if (item.kind != DesignerItem::Kind::Property && item.kind != DesignerItem::Kind::Group)
            continue;
        bool known = std::any_of(list.begin(), list.end(), [&](const PropertyInfo& info) {
            return vb::EqualsNoCase(info.name, item.name);
        });
        if (known)
            continue;
        PropertyInfo info;
        info.name = item.name;
        info.type = item.kind == DesignerItem::Kind::Group ? PropertyType::Font : GuessType(item.value);
        if (item.kind == DesignerItem::Kind::Group && !vb::EqualsNoCase(item.name, "Font"))
            continue; // other groups (column headers, panels) are not single values
        list.push_back(info);
    }
    return list;
}

long Properties::Count() const {
    return static_cast<long>(List().size());
}

std::shared_ptr<Property> Properties::Item(long index) const {
    auto list = List();
    if (index < 1 || index > static_cast<long>(list.size()))
        vb::Raise(vb::err::SubscriptOutOfRange);
    // Each call returns a new Property holding the control weakly and a copy of its info, so
    // results never keep the control alive.
    return std::make_shared<Property>(m_control, list[static_cast<std::size_t>(index - 1)]);
}

std::shared_ptr<Property> Properties::Item(std::string_view name) const {
    for (auto& info : List())
        if (vb::EqualsNoCase(info.name, name))
            return std::make_shared<Property>(m_control, info);
    // ControlObject::Invoke translates this InvalidProcedureCall into ObjectDoesntSupport for
    // unknown names.
    vb::Raise(vb::err::InvalidProcedureCall, {},
              "Invalid procedure call or argument: no property '" + std::string(name) + "'");
}

// ControlObject

std::shared_ptr<VBControl> ControlObject::Control() const {
    auto control = m_control.lock();
    if (!control)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return control;
}

std::string ControlObject::Name() const {
    return Control()->Node()->name;
}

void ControlObject::SetName(const std::string& name) {
    Control()->Rename(name);
}

long ControlObject::ListCount() const {
    auto control = Control();
    auto className = control->ClassName();
    // Only ListBox and ComboBox support ListCount. The count is the size of the .frx list that the
    // List line references, and 0 when there is no List line or no form.
    if (!vb::EqualsNoCase(className, "ListBox") && !vb::EqualsNoCase(className, "ComboBox"))
        vb::Raise(vb::err::ObjectDoesntSupport);
    const auto* item = control->Node()->FindProperty("List");
    auto form = control->Parent();
    if (!item || !form)
        return 0;
    return static_cast<long>(form->FrxList(item->value).size());
}

std::string ControlObject::List(long index) const {
    auto control = Control();
    // Indices here are 0-based, unlike the collections. An index inside ListCount proves the List
    // line and the form exist, so the lookup below needs no checks.
    if (index < 0 || index >= ListCount())
        vb::Raise(381, {}, "Invalid property array index");
    return control->Parent()->FrxList(
        control->Node()->FindProperty("List")->value)[static_cast<std::size_t>(index)];
}

vb::Variant ControlObject::Invoke(std::string_view name, com::CallType type, com::Args& args) {
    // Let and Set both count as assignment, and the value assigned is always the last argument.
    // ListCount and List are read-only helpers; every other name except Name goes through
    // Properties.
    bool assigning = type == com::vbLet || type == com::vbSet;
    if (vb::EqualsNoCase(name, "ListCount") && !assigning)
        return vb::Variant(ListCount());
    if (vb::EqualsNoCase(name, "List") && !assigning) {
        auto index = NumberOf(com::Arg(args, 0));
        return vb::Variant(List(static_cast<long>(index)));
    }
    if (vb::EqualsNoCase(name, "Name")) {
        if (!assigning)
            return vb::Variant(Name());
        SetName(TextOf(com::Arg(args, args.size() - 1)));
        return {};
    }
    std::shared_ptr<Property> property;
    try {
        property = Control()->Properties()->Item(name);
    } catch (const vb::Error& error) {
        // Only the no-such-property error becomes ObjectDoesntSupport; any other error passes
        // through unchanged.
        if (error.Number() != vb::err::InvalidProcedureCall)
            throw;
        vb::Raise(vb::err::ObjectDoesntSupport);
    }
    if (!assigning)
        return property->Value();
    property->SetValue(com::Arg(args, args.size() - 1));
    return {};
}

vb::Variant ControlObject::GetProperty(std::string_view name) const {
    return Control()->Properties()->Item(name)->Value();
}

void ControlObject::SetProperty(std::string_view name, const vb::Variant& value) {
    Control()->Properties()->Item(name)->SetValue(value);
}

// VBControl

std::shared_ptr<vbide::ControlObject> VBControl::ControlObject() {
    // Created once and cached, so repeated calls return the same object; it refers back to the
    // control weakly.
    if (!m_object)
        m_object = std::make_shared<vbide::ControlObject>(weak_from_this());
    return m_object;
}

std::shared_ptr<vbide::Properties> VBControl::Properties() {
    return std::make_shared<vbide::Properties>(weak_from_this());
}

bool VBControl::IsRoot() const {
    // The form's root node is the form itself; a control whose form is gone is never root.
    auto form = m_form.lock();
    return form && form->Root() == m_node;
}

std::shared_ptr<VBControl> VBControl::Container() const {
    auto form = m_form.lock();
    auto parent = m_node->parent.lock();
    // Returns nullptr for the form itself, for controls placed directly on the form and for nodes
    // without a parent or form; otherwise returns the enclosing control.
    if (!form || !parent || parent == form->Root())
        return nullptr;
    return form->ControlFor(parent);
}

int VBControl::Index() const {
    const auto* item = m_node->FindProperty("Index");
    // -1 means not a control-array element; an Index line that does not parse also gives -1.
    return item ? static_cast<int>(ParseNumber(item->value).value_or(-1)) : -1;
}

void VBControl::Rename(const std::string& newName) {
    if (newName == m_node->name)
        return;
    auto form = m_form.lock();
    auto component = form ? form->Parent() : nullptr;
    // Renaming the form renames its component instead, skipping the checks below. Another control
    // may share the new name only when both have an Index and the two differ. Example: an element
    // with Index 2 may join an array whose elements have Index 0 and 1, but a control without
    // Index may not take a used name.
    if (IsRoot()) {
        if (component)
            component->SetName(newName);
        return;
    }
    if (!IsIdentifier(newName))
        InvalidValue("'" + newName + "' is not a valid control name");
    if (form) {
        if (vb::EqualsNoCase(form->Root()->name, newName))
            InvalidValue("'" + newName + "' is the name of the form");
        for (const auto& other : form->AllControls()) {
            if (other.get() == this || !vb::EqualsNoCase(other->Node()->name, newName))
                continue;
            // Only elements of one control array share a name, each with its own index.
            if (Index() < 0 || other->Index() < 0 || other->Index() == Index())
                InvalidValue("a control named '" + newName + "' already exists");
        }
    }
    // The name is changed and marked renamed before ItemRenamed fires with the old name and the
    // unchanged index. No event is raised when no VBE is reachable.
    auto oldName = m_node->name;
    m_node->name = newName;
    m_node->renamed = true;
    auto project = component ? component->Project() : nullptr;
    auto vbe = project ? project->VBE() : nullptr;
    if (!vbe)
        return;
    auto self = shared_from_this();
    int oldIndex = Index();
    vbe->Events()->ForControls(project.get(), form.get(), [&](VBControlsEvents& source) {
        if (source.ItemRenamed)
            source.ItemRenamed(self, oldName, oldIndex);
    });
}

// VBControls

long VBControls::Count() const {
    auto form = m_form.lock();
    // Counts controls at every depth, not the form itself.
    return form ? static_cast<long>(form->AllControls().size()) : 0;
}

std::vector<std::shared_ptr<VBControl>> VBControls::All() const {
    auto form = m_form.lock();
    return form ? form->AllControls() : std::vector<std::shared_ptr<VBControl>>{};
}

std::shared_ptr<VBControl> VBControls::Item(long index) const {
    auto all = All();
    if (index < 1 || index > static_cast<long>(all.size()))
        vb::Raise(vb::err::SubscriptOutOfRange);
    return all[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<VBControl> VBControls::Item(std::string_view name) const {
    // Returns the first control in tree order whose name matches without case; for a control array
    // that is its first element met.
    for (const auto& control : All())
        if (vb::EqualsNoCase(control->Node()->name, name))
            return control;
    vb::Raise(vb::err::SubscriptOutOfRange);
}

std::shared_ptr<VBControl> VBControls::Add(std::string_view progId, std::string_view name,
                                           const std::shared_ptr<VBControl>& container) {
    auto form = m_form.lock();
    if (!form)
        vb::Raise(vb::err::ObjectVariableNotSet);
    std::string fullId(vb::TrimBlanks(progId));
    if (fullId.empty())
        vb::Raise(vb::err::InvalidProcedureCall, {}, "Invalid procedure call or argument: no class given");
    // Bare class names must be in the catalogue and get a "VB." prefix, so CommandButton becomes
    // VB.CommandButton. Ids containing a dot or starting with '{' are taken as given.
    if (fullId.find('.') == std::string::npos && fullId.front() != '{') {
        if (!IsKnownClass("VB." + fullId))
            vb::Raise(vb::err::InvalidProcedureCall, {},
                      "Invalid procedure call or argument: unknown class '" + fullId + "'");
        fullId = "VB." + fullId;
    }
    // Controls go on the form unless a container is given, and a container must be a Frame or
    // PictureBox on this same form.
    auto holder = form->Root();
    if (container) {
        auto all = form->AllControls();
        if (std::find(all.begin(), all.end(), container) == all.end())
            vb::Raise(vb::err::InvalidProcedureCall, {},
                      "Invalid procedure call or argument: the container is not on this form");
        auto className = container->ClassName();
        if (!vb::EqualsNoCase(className, "Frame") && !vb::EqualsNoCase(className, "PictureBox"))
            vb::Raise(vb::err::InvalidProcedureCall, {},
                      "Invalid procedure call or argument: '" + container->Node()->name +
                          "' cannot hold controls");
        holder = container->Node();
    }
    std::string controlName(name);
    auto taken = [&](const std::string& candidate) {
        if (vb::EqualsNoCase(form->Root()->name, candidate))
            return true;
        auto all = form->AllControls();
        return std::any_of(all.begin(), all.end(),
                           [&](const auto& c) { return vb::EqualsNoCase(c->Node()->name, candidate); });
    };
    // Without a name, the first free base plus number is used, and the form's own name also counts
    // as taken. Example: with base Command and Command1 present, the new control is Command2.
    if (controlName.empty()) {
        auto base = DefaultNameBase(fullId);
        for (int n = 1; controlName.empty() || taken(controlName); ++n)
            controlName = base + std::to_string(n);
    } else if (!IsIdentifier(controlName)) {
        InvalidValue("'" + controlName + "' is not a valid control name");
    } else if (taken(controlName)) {
        InvalidValue("a control named '" + controlName + "' already exists");
    }

    // VB's defaults for a new control, in the scale of the container that positions it.
    int scale = HasScaleMode(*holder) ? ScaleModeOf(*holder) : ScaleModeAround(*holder);
    auto across = [&](double twips) {
        return FormatNumber(scale ? std::round(twips / TwipsPerUnit(scale, true)) : twips);
    };
    auto down = [&](double twips) {
        return FormatNumber(scale ? std::round(twips / TwipsPerUnit(scale, false)) : twips);
    };
    std::vector<std::pair<std::string, std::string>> properties;
    // For classes outside the catalogue every geometry property is assumed to exist.
    auto has = [&](const char* property) {
        return FindPropertyInfo(fullId, property).has_value() || !IsKnownClass(fullId);
    };
    auto className = ClassNameOf(fullId);
    if (IsKnownClass(fullId) && FindPropertyInfo(fullId, "Caption"))
        properties.emplace_back("Caption", QuoteVB(controlName));
    if (vb::EqualsNoCase(className, "TextBox") || vb::EqualsNoCase(className, "ComboBox"))
        properties.emplace_back("Text", QuoteVB(controlName));
    // A Line gets endpoints instead of a box, and a Timer gets a position but no size.
    if (vb::EqualsNoCase(className, "Line")) {
        properties.emplace_back("X1", across(120));
        properties.emplace_back("X2", across(1320));
        properties.emplace_back("Y1", down(120));
        properties.emplace_back("Y2", down(120));
    } else {
        if (has("Height") && !vb::EqualsNoCase(className, "Timer"))
            properties.emplace_back("Height", down(495));
        if (has("Left"))
            properties.emplace_back("Left", across(120));
        if (has("Top"))
            properties.emplace_back("Top", down(120));
        if (has("Width") && !vb::EqualsNoCase(className, "Timer"))
            properties.emplace_back("Width", across(1215));
    }
    // TabIndex is one past the highest on the form: with 0 and 3 in use the new control gets 4,
    // and on an empty form it gets 0.
    if (FindPropertyInfo(fullId, "TabIndex") || !IsKnownClass(fullId)) {
        int next = 0;
        for (const auto& control : form->AllControls())
            if (const auto* item = control->Node()->FindProperty("TabIndex"))
                next = std::max(next, static_cast<int>(ParseNumber(item->value).value_or(0)) + 1);
        properties.emplace_back("TabIndex", std::to_string(next));
    }
    // Properties are sorted by name without case, matching the alphabetical order of the file.
    std::sort(properties.begin(), properties.end(),
              [](const auto& a, const auto& b) { return vb::CompareNoCase(a.first, b.first) < 0; });
    // The node is indented one level inside its holder and linked to it. Its VBControl is created
    // before ItemAdded fires, so listeners get the same object that later lookups return.
    auto node = NewDesignerNode(fullId, controlName, holder->indent + "   ", properties);
    node->parent = holder;
    holder->AddChild(node);
    auto control = form->ControlFor(node);
    auto component = form->Parent();
    auto project = component ? component->Project() : nullptr;
    if (auto vbe = project ? project->VBE() : nullptr)
        vbe->Events()->ForControls(project.get(), form.get(), [&](VBControlsEvents& source) {
            if (source.ItemAdded)
                source.ItemAdded(control);
        });
    return control;
}

void VBControls::Remove(const std::shared_ptr<VBControl>& control) {
    auto form = m_form.lock();
    if (!form || !control)
        vb::Raise(vb::err::InvalidProcedureCall);
    auto all = form->AllControls();
    if (std::find(all.begin(), all.end(), control) == all.end())
        vb::Raise(vb::err::InvalidProcedureCall, {},
                  "Invalid procedure call or argument: the control is not on this form");
    // The node is detached from its parent, and the cached VBControls for it and its whole subtree
    // are dropped, so children of a removed Frame go too. ItemRemoved fires after the removal.
    auto parent = control->Node()->parent.lock();
    if (parent)
        parent->RemoveChild(control->Node().get());
    form->Forget(control->Node().get());
    auto component = form->Parent();
    auto project = component ? component->Project() : nullptr;
    if (auto vbe = project ? project->VBE() : nullptr)
        vbe->Events()->ForControls(project.get(), form.get(), [&](VBControlsEvents& source) {
            if (source.ItemRemoved)
                source.ItemRemoved(control);
        });
}

// SelectedVBControls

std::shared_ptr<VBControl> SelectedVBControls::Item(long index) const {
    // Unlike the other collections, selection indices start at 0.
    if (index < 0 || index >= Count())
        vb::Raise(vb::err::SubscriptOutOfRange);
    return m_items[static_cast<std::size_t>(index)];
}

// VBForm

std::shared_ptr<vbide::VBControls> VBForm::VBControls() {
    return std::make_shared<vbide::VBControls>(weak_from_this());
}

std::shared_ptr<vbide::SelectedVBControls> VBForm::SelectedVBControls() const {
    std::vector<std::shared_ptr<VBControl>> items;
    // The selection is held weakly and filtered against the cached controls, so removed or
    // forgotten controls drop out; the result is a snapshot.
    for (const auto& weak : m_selection)
        if (auto control = weak.lock())
            if (std::find(m_controls.begin(), m_controls.end(), control) != m_controls.end())
                items.push_back(control);
    return std::make_shared<vbide::SelectedVBControls>(std::move(items));
}

std::shared_ptr<vbide::Properties> VBForm::Properties() {
    return RootControl()->Properties();
}

void VBForm::SetSelection(const std::vector<std::shared_ptr<VBControl>>& controls) {
    auto all = AllControls();
    // The selection is cleared before validating. A control not on the form therefore raises with
    // the selection holding only the controls accepted before it.
    m_selection.clear();
    for (const auto& control : controls) {
        if (std::find(all.begin(), all.end(), control) == all.end())
            vb::Raise(vb::err::InvalidProcedureCall, {},
                      "Invalid procedure call or argument: the control is not on this form");
        m_selection.push_back(control);
    }
}

std::shared_ptr<VBControl> VBForm::ControlFor(const std::shared_ptr<DesignerNode>& node) {
    // Finds the cached wrapper by node identity or creates and caches one, so each node maps to
    // one VBControl until it is forgotten.
    for (const auto& control : m_controls)
        if (control->Node() == node)
            return control;
    auto control = std::make_shared<VBControl>(weak_from_this(), node);
    m_controls.push_back(control);
    return control;
}

std::shared_ptr<VBControl> VBForm::RootControl() {
    return ControlFor(m_root);
}

std::vector<std::shared_ptr<VBControl>> VBForm::AllControls() {
    std::vector<std::shared_ptr<VBControl>> all;
    // Walks depth-first with each parent before its children, leaving out the root. The walk also
    // fills the cache for every node it visits.
    std::function<void(const DesignerNode&)> walk = [&](const DesignerNode& parent) {
        for (const auto& child : parent.Children()) {
            all.push_back(ControlFor(child));
            walk(*child);
        }
    };
    walk(*m_root);
    return all;
}

void VBForm::Forget(const DesignerNode* node) {
    // Collects the node and all its descendants and removes their wrappers from the cache; the
    // tree itself is not touched.
    std::vector<const DesignerNode*> gone{node};
    std::function<void(const DesignerNode&)> walk = [&](const DesignerNode& parent) {
        for (const auto& child : parent.Children()) {
            gone.push_back(child.get());
            walk(*child);
        }
    };
    walk(*node);
    std::erase_if(m_controls, [&](const auto& control) {
        return std::find(gone.begin(), gone.end(), control->Node().get()) != gone.end();
    });
}

void VBForm::Reset(std::shared_ptr<DesignerNode> root) {
    // Replaces the whole tree. Wrappers handed out earlier are no longer cached or selected, so
    // ControlFor makes new ones for the new nodes.
    m_root = std::move(root);
    m_controls.clear();
    m_selection.clear();
}

std::string VBForm::FrxRecord(std::string_view reference) const {
    // The .frx lookups read the component's bytes through frx; with no component they give empty
    // results.
    auto component = m_component.lock();
    return component ? frx::Record(component->FrxBytes(), reference) : std::string();
}

std::string VBForm::FrxText(std::string_view reference) const {
    auto component = m_component.lock();
    return component ? frx::Text(component->FrxBytes(), reference) : std::string();
}

std::vector<std::string> VBForm::FrxList(std::string_view reference) const {
    auto component = m_component.lock();
    return component ? frx::List(component->FrxBytes(), reference) : std::vector<std::string>();
}

} // namespace vbide
