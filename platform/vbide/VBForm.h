#pragma once
// vbide::VBForm: the designer of a form, user control, property page, user document or ActiveX
// designer, with its controls and their properties.
//
// The designer works on the component's parsed designer block (DesignerBlock.h): reading a property
// reads the file's value or the class's default (PropertyCatalog.h); setting one, adding, removing or
// renaming a control changes only those lines of the block, which the component writes on save.
//
// Collections and errors:
//   VBControls: Item from 1 (in file order, nested controls after their container), or by name
//     (the first control of that name, without regard to case); outside the range or an unknown
//     name raises 9 "Subscript out of range". Remove of a control not on this designer raises 5.
//   SelectedVBControls: Item from 0; error 9 outside. The host sets the selection.
//   Properties: Item from 1 or by name (without regard to case). An index outside raises 9, a name
//     the control does not have raises 5 "Invalid procedure call or argument".
//   Property.Value: reading "Index" of a control that is not in a control array raises 343 "Object
//     not an array"; setting a read-only property raises 383; a value of the wrong type raises 13;
//     a value outside the property's range, or a name that is not a valid, free control name,
//     raises 380 "Invalid property value".
//   ScaleMode: positions of the controls inside a container (Left, Top, Width, Height) are kept in
//     the container's scale, as VB keeps them in the file; setting a form's or picture box's
//     ScaleMode converts its controls' positions and its ScaleWidth/ScaleHeight into the new unit
//     (1 twip, 2 point, 3 pixel = 15 twips, 4 character, 5 inch, 6 millimetre, 7 centimetre; 0,
//     user-defined, converts nothing).
//   Binary values: a picture reads as a StdPicture with the bytes of its .frx record (a 12-byte
//     header "size, lt\0\0, size" before the bytes, else a 4-byte size); a text written
//     $"frmMain.frx":0010 reads from its record (a length byte, or 0xFF and a 16-bit length). These
//     record layouts are what is known of the format, not a full reader.
//   Renaming a control (ControlObject.SetName or its "Name" property) raises
//   VBControlsEvents.ItemRenamed with the old name and old index; adding raises ItemAdded and
//   removing ItemRemoved, for the sources of this designer's project and designer.
//
//   auto form = project->VBComponents()->Item("frmMain")->Designer();
//   auto button = form->VBControls()->Add("VB.CommandButton", "cmdOK", form->VBControls()->Item("fraBox"));
//   button->Properties()->Item("Caption")->SetValue("OK");   // "Caption = "OK"" in VB's layout
//   button->ControlObject()->SetName("cmdAccept");            // ItemRenamed("cmdOK", -1)
#include "platform/com/Dispatch.h"
#include "platform/vb/Variant.h"
#include "platform/vbide/DesignerBlock.h"
#include "platform/vbide/PropertyCatalog.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

class VBComponent;
class VBControl;
class VBForm;
class Property;

// A font as the designer holds it (the "Font" property group).
class StdFont : public vb::Object {
public:
    std::string Name{"MS Sans Serif"};
    double Size{8.25};
    int Charset{0};
    int Weight{400};
    bool Underline{false};
    bool Italic{false};
    bool Strikethrough{false};
    bool Bold() const { return Weight >= 700; }
};

// A picture stored in the component's ".frx" file: the reference as written and its bytes.
class StdPicture : public vb::Object {
public:
    StdPicture(std::string reference, std::string data)
        : m_reference(std::move(reference)), m_data(std::move(data)) {}
    const std::string& Reference() const noexcept { return m_reference; }
    // The picture's bytes as stored (no conversion); empty when the .frx could not be read.
    const std::string& Data() const noexcept { return m_data; }

private:
    std::string m_reference;
    std::string m_data;
};

class Property : public vb::Object {
public:
    Property(std::weak_ptr<VBControl> control, PropertyInfo info)
        : m_control(std::move(control)), m_info(std::move(info)) {}
    const std::string& Name() const noexcept { return m_info.name; }
    vb::Variant Value() const;
    void SetValue(const vb::Variant& value);
    const PropertyInfo& Info() const noexcept { return m_info; }

private:
    std::weak_ptr<VBControl> m_control;
    PropertyInfo m_info;
};

class Properties : public vb::Object {
public:
    explicit Properties(std::weak_ptr<VBControl> control) : m_control(std::move(control)) {}
    long Count() const;
    std::shared_ptr<Property> Item(long index) const;
    std::shared_ptr<Property> Item(std::string_view name) const;

private:
    std::vector<PropertyInfo> List() const;
    std::weak_ptr<VBControl> m_control;
};

// The control itself as code sees it (VBControl.ControlObject). Late-bound access by name
// (com::Dispatch) reaches Name, ListCount, List(index) and every designer property of the control;
// a name the control does not have raises 438.
class ControlObject : public com::Dispatch {
public:
    explicit ControlObject(std::weak_ptr<VBControl> control) : m_control(std::move(control)) {}
    vb::Variant Invoke(std::string_view name, com::CallType type, com::Args& args) override;
    std::string Name() const;
    void SetName(const std::string& name);
    // A list box's or combo box's items, from its List property in the .frx; error 438 for other classes.
    long ListCount() const;
    std::string List(long index) const; // from 0; error 381 "Invalid property array index" outside
    vb::Variant GetProperty(std::string_view name) const;
    void SetProperty(std::string_view name, const vb::Variant& value);

private:
    std::shared_ptr<VBControl> Control() const;
    std::weak_ptr<VBControl> m_control;
};

class VBControl : public vb::Object, public std::enable_shared_from_this<VBControl> {
public:
    VBControl(std::weak_ptr<VBForm> form, std::shared_ptr<DesignerNode> node)
        : m_form(std::move(form)), m_node(std::move(node)) {}

    std::string ClassName() const { return vbide::ClassNameOf(m_node->progId); }
    const std::string& ProgID() const noexcept { return m_node->progId; }
    std::shared_ptr<vbide::ControlObject> ControlObject();
    std::shared_ptr<vbide::Properties> Properties();
    std::shared_ptr<VBForm> Parent() const { return m_form.lock(); }
    // The control that holds this one (a frame, a picture box), nullptr for one placed on the form.
    std::shared_ptr<VBControl> Container() const;

    // Model side.
    const std::shared_ptr<DesignerNode>& Node() const noexcept { return m_node; }
    bool IsRoot() const;
    void Rename(const std::string& newName);
    int Index() const; // -1 when not in a control array

private:
    std::weak_ptr<VBForm> m_form;
    std::shared_ptr<DesignerNode> m_node;
    std::shared_ptr<vbide::ControlObject> m_object;
};

class VBControls : public vb::Object {
public:
    explicit VBControls(std::weak_ptr<VBForm> form) : m_form(std::move(form)) {}
    long Count() const;
    std::shared_ptr<VBControl> Item(long index) const;
    std::shared_ptr<VBControl> Item(std::string_view name) const;
    // Adds a control of the class (a ProgID such as "VB.CommandButton"; a bare intrinsic class name
    // such as "CommandButton" is taken as "VB." plus it) inside `container` (nullptr: the form).
    // An empty name gives VB's default name ("Command1", "Text2"...). Error 5 for an empty ProgID or
    // a container that is not on this designer or cannot hold controls; 380 for a bad or taken name.
    std::shared_ptr<VBControl> Add(std::string_view progId, std::string_view name = {},
                                   const std::shared_ptr<VBControl>& container = nullptr);
    void Remove(const std::shared_ptr<VBControl>& control);
    std::vector<std::shared_ptr<VBControl>> All() const;

private:
    std::weak_ptr<VBForm> m_form;
};

class SelectedVBControls : public vb::Object {
public:
    explicit SelectedVBControls(std::vector<std::shared_ptr<VBControl>> items) : m_items(std::move(items)) {}
    long Count() const noexcept { return static_cast<long>(m_items.size()); }
    std::shared_ptr<VBControl> Item(long index) const;

private:
    std::vector<std::shared_ptr<VBControl>> m_items;
};

class VBForm : public vb::Object, public std::enable_shared_from_this<VBForm> {
public:
    VBForm(std::weak_ptr<VBComponent> component, std::shared_ptr<DesignerNode> root)
        : m_component(std::move(component)), m_root(std::move(root)) {}

    std::shared_ptr<VBComponent> Parent() const { return m_component.lock(); }
    std::shared_ptr<vbide::VBControls> VBControls();
    std::shared_ptr<vbide::SelectedVBControls> SelectedVBControls() const;
    // The form's own properties (those of its Begin block).
    std::shared_ptr<vbide::Properties> Properties();

    // Host side: the user's selection on the designer (controls of this designer only).
    void SetSelection(const std::vector<std::shared_ptr<VBControl>>& controls);

    // Model side.
    const std::shared_ptr<DesignerNode>& Root() const noexcept { return m_root; }
    std::shared_ptr<VBControl> ControlFor(const std::shared_ptr<DesignerNode>& node);
    std::shared_ptr<VBControl> RootControl();
    std::vector<std::shared_ptr<VBControl>> AllControls(); // file order, the form itself excluded
    void Forget(const DesignerNode* node);
    // Reads an .frx record at the hex offset of a reference like "frmMain.frx":0152.
    std::string FrxRecord(std::string_view reference) const;
    // Reads an .frx text record, as a long text written $"frmMain.frx":0010 uses: a length byte and
    // the text, or 0xFF, a 16-bit length and the text.
    std::string FrxText(std::string_view reference) const;
    // Reads an .frx list record (a count, then each item with its length), as List properties use.
    std::vector<std::string> FrxList(std::string_view reference) const;
    // Replaces the designer after a reload; controls that no longer exist are dropped.
    void Reset(std::shared_ptr<DesignerNode> root);

private:
    std::weak_ptr<VBComponent> m_component;
    std::shared_ptr<DesignerNode> m_root;
    std::vector<std::shared_ptr<VBControl>> m_controls; // one object per node, kept for identity
    std::vector<std::weak_ptr<VBControl>> m_selection;
};

} // namespace vbide
