/*
 * Builds, once per process, a table from lower-case class name to the ordered design-time
 * properties of each intrinsic class. Most lists are composed from shared groups (the extender's,
 * the windowed, the colour and the scaling properties), followed by the class's own entries.
 * Lookups lower-case the ProgID and strip an optional "vb." prefix before searching; any other
 * dotted ProgID is unknown, and unknown classes fall back to the extender list. FindPropertyInfo
 * searches whichever list applies, while DefaultNameBase and EnumComment work from the class-name
 * part that ClassNameOf extracts.
 */
#include "platform/vbide/PropertyCatalog.h"

#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/ProjectFile.h"

#include <map>

namespace vbide {

namespace {

using T = PropertyType;

// Builds a non-enumerated entry; minimum, maximum and readOnly keep PropertyInfo's defaults of 0,
// 0 and false, and an omitted default leaves defaultValue empty, meaning the property has no
// default text.
PropertyInfo P(std::string name, T type, std::string def = {}) {
    return {std::move(name), type, std::move(def)};
}
// Builds an Enum entry whose valid range is [min, max], defaulting to "0" unless given:
// E("ScaleMode", 0, 7, "1") accepts 0..7 and defaults to 1.
PropertyInfo E(std::string name, int min, int max, std::string def = "0") {
    return {std::move(name), T::Enum, std::move(def), min, max};
}

// Concatenates the groups in argument order, so a class's property order is the order of its
// groups. Names are not de-duplicated; if two groups held the same name, FindPropertyInfo would
// return the first of them.
std::vector<PropertyInfo> Join(std::initializer_list<std::vector<PropertyInfo>> parts) {
    std::vector<PropertyInfo> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The list is a function-local static returned by reference. It is both the leading group of most
// windowed classes and the fallback list for unknown classes in PropertiesOfClass, so editing it
// changes both. Name and Index carry no default text.
const std::vector<PropertyInfo>& Extender() {
    static const std::vector<PropertyInfo> list{P("Name", T::String),
                                                P("Index", T::Integer),
                                                P("Left", T::Single, "0"),
                                                P("Top", T::Single, "0"),
                                                P("Width", T::Single, "0"),
                                                P("Height", T::Single, "0"),
                                                P("Tag", T::String, "\"\""),
                                                P("Visible", T::Boolean, "-1"),
                                                P("TabIndex", T::Integer, "0"),
                                                P("TabStop", T::Boolean, "-1"),
                                                P("ToolTipText", T::String, "\"\""),
                                                P("HelpContextID", T::Long, "0"),
                                                P("WhatsThisHelpID", T::Long, "0"),
                                                P("DragMode", T::Integer, "0"),
                                                P("CausesValidation", T::Boolean, "-1")};
    return list;
}

// Built afresh on every call, so the readOnly flag set on hWnd stays with this copy only.
// MousePointer's range reaches 99 because EnumComment names 99 separately from the 0..15 table.
std::vector<PropertyInfo> Windowed() {
    PropertyInfo hWnd = P("hWnd", T::Long, "0");
    hWnd.readOnly = true;
    return {hWnd, P("Enabled", T::Boolean, "-1"), E("MousePointer", 0, 99), P("Appearance", T::Integer, "1")};
}

// Font gets no default text, unlike the two colours.
std::vector<PropertyInfo> Colors() {
    return {P("BackColor", T::Color, "&H80000005&"), P("ForeColor", T::Color, "&H80000008&"),
            P("Font", T::Font)};
}

// Shared by PictureBox and the form-like classes only; ScaleMode defaults to 1.
std::vector<PropertyInfo> Scaled() {
    return {E("ScaleMode", 0, 7, "1"),       P("ScaleHeight", T::Single, "0"),
            P("ScaleWidth", T::Single, "0"), P("ScaleLeft", T::Single, "0"),
            P("ScaleTop", T::Single, "0"),   P("AutoRedraw", T::Boolean, "0"),
            P("Picture", T::Picture)};
}

// NOLINTNEXTLINE(readability-function-size): a designed table, one row per property
const std::map<std::string, std::vector<PropertyInfo>>& Catalog() {
    // An immediately invoked lambda fills the static map, so the table is built once, on first
    // use, under the language's rule for initialising local statics. Keys must be lower case,
    // because KnownList lower-cases the name before calling find.
    static const std::map<std::string, std::vector<PropertyInfo>> catalog = [] {
        std::map<std::string, std::vector<PropertyInfo>> c;
        // Refers to Extender's static list; Join copies its entries into each class list.
        const auto& base = Extender();
        // Extender, windowed and colour groups, then the button's own five properties.
        c["commandbutton"] =
            Join({base,
                  Windowed(),
                  Colors(),
                  {P("Caption", T::String, "\"\""), P("Default", T::Boolean, "0"),
                   P("Cancel", T::Boolean, "0"), E("Style", 0, 1), P("Picture", T::Picture)}});
        c["textbox"] = Join({base,
                             Windowed(),
                             Colors(),
                             {P("Text", T::String, "\"\""), P("MultiLine", T::Boolean, "0"),
                              P("PasswordChar", T::String, "\"\""), P("MaxLength", T::Long, "0"),
                              P("Locked", T::Boolean, "0"), E("ScrollBars", 0, 3), E("Alignment", 0, 2),
                              E("BorderStyle", 0, 1, "1")}});
        // Label does not take the extender group. It lists those entries without TabStop,
        // HelpContextID, WhatsThisHelpID, DragMode and CausesValidation, and takes only Enabled
        // from the windowed group.
        c["label"] = Join(
            {{P("Name", T::String), P("Index", T::Integer), P("Left", T::Single, "0"),
              P("Top", T::Single, "0"), P("Width", T::Single, "0"), P("Height", T::Single, "0"),
              P("Tag", T::String, "\"\""), P("Visible", T::Boolean, "-1"), P("TabIndex", T::Integer, "0"),
              P("ToolTipText", T::String, "\"\""), P("Enabled", T::Boolean, "-1")},
             Colors(),
             {P("Caption", T::String, "\"\""), E("Alignment", 0, 2), P("AutoSize", T::Boolean, "0"),
              E("BackStyle", 0, 1, "1"), E("BorderStyle", 0, 1), P("WordWrap", T::Boolean, "0"),
              P("UseMnemonic", T::Boolean, "-1")}});
        c["checkbox"] = Join(
            {base,
             Windowed(),
             Colors(),
             {P("Caption", T::String, "\"\""), E("Value", 0, 2), E("Alignment", 0, 1), E("Style", 0, 1)}});
        c["optionbutton"] = Join({base,
                                  Windowed(),
                                  Colors(),
                                  {P("Caption", T::String, "\"\""), P("Value", T::Boolean, "0"),
                                   E("Alignment", 0, 1), E("Style", 0, 1)}});
        c["frame"] = Join({base,
                           Windowed(),
                           Colors(),
                           {P("Caption", T::String, "\"\""), E("BorderStyle", 0, 1, "1"),
                            P("ClipControls", T::Boolean, "-1")}});
        // Shared by ListBox and ComboBox; List and ItemData have the List type and no default
        // text.
        auto list = std::vector<PropertyInfo>{P("List", T::List), P("ItemData", T::List),
                                              P("Sorted", T::Boolean, "0")};
        c["listbox"] = Join({base,
                             Windowed(),
                             Colors(),
                             list,
                             {E("MultiSelect", 0, 2), E("Style", 0, 1), P("Columns", T::Integer, "0"),
                              P("IntegralHeight", T::Boolean, "-1")}});
        c["combobox"] =
            Join({base, Windowed(), Colors(), list, {P("Text", T::String, "\"\""), E("Style", 0, 2)}});
        c["picturebox"] = Join({base,
                                Windowed(),
                                Colors(),
                                Scaled(),
                                {P("AutoSize", T::Boolean, "0"), E("BorderStyle", 0, 1, "1")}});
        // Image has neither the windowed nor the colour group; its Picture, Stretch and
        // BorderStyle follow the extender-like entries directly.
        c["image"] = Join(
            {{P("Name", T::String), P("Index", T::Integer), P("Left", T::Single, "0"),
              P("Top", T::Single, "0"), P("Width", T::Single, "0"), P("Height", T::Single, "0"),
              P("Tag", T::String, "\"\""), P("Visible", T::Boolean, "-1"), P("Enabled", T::Boolean, "-1"),
              P("Picture", T::Picture), P("Stretch", T::Boolean, "0"), E("BorderStyle", 0, 1)}});
        // Timer has a position (Left, Top) but no size.
        c["timer"] = {P("Name", T::String),       P("Index", T::Integer),      P("Left", T::Single, "0"),
                      P("Top", T::Single, "0"),   P("Tag", T::String, "\"\""), P("Enabled", T::Boolean, "-1"),
                      P("Interval", T::Long, "0")};
        // Line is positioned by its two end points X1/Y1 and X2/Y2 rather than by
        // Left/Top/Width/Height.
        c["line"] = {P("Name", T::String),
                     P("Index", T::Integer),
                     P("Tag", T::String, "\"\""),
                     P("Visible", T::Boolean, "-1"),
                     P("X1", T::Single, "0"),
                     P("Y1", T::Single, "0"),
                     P("X2", T::Single, "0"),
                     P("Y2", T::Single, "0"),
                     P("BorderColor", T::Color, "&H80000008&"),
                     E("BorderStyle", 0, 6, "1"),
                     P("BorderWidth", T::Integer, "1")};
        c["shape"] = {P("Name", T::String),
                      P("Index", T::Integer),
                      P("Left", T::Single, "0"),
                      P("Top", T::Single, "0"),
                      P("Width", T::Single, "0"),
                      P("Height", T::Single, "0"),
                      P("Tag", T::String, "\"\""),
                      P("Visible", T::Boolean, "-1"),
                      E("Shape", 0, 5),
                      P("BorderColor", T::Color, "&H80000008&"),
                      P("FillColor", T::Color, "&H00000000&"),
                      E("FillStyle", 0, 7, "1"),
                      E("BackStyle", 0, 1)};
        // Built once and copied into both scroll-bar keys, so the two lists are equal.
        auto scroll =
            Join({base,
                  Windowed(),
                  {P("Min", T::Integer, "0"), P("Max", T::Integer, "32767"), P("Value", T::Integer, "0"),
                   P("SmallChange", T::Integer, "1"), P("LargeChange", T::Integer, "1")}});
        c["hscrollbar"] = scroll;
        c["vscrollbar"] = scroll;
        // Menus have no position or size.
        c["menu"] = {P("Name", T::String),
                     P("Index", T::Integer),
                     P("Caption", T::String, "\"\""),
                     P("Checked", T::Boolean, "0"),
                     P("Enabled", T::Boolean, "-1"),
                     P("Visible", T::Boolean, "-1"),
                     P("WindowList", T::Boolean, "0"),
                     P("Shortcut", T::String, "\"\""),
                     P("Tag", T::String, "\"\""),
                     P("HelpContextID", T::Long, "0"),
                     E("NegotiatePosition", 0, 3)};
        // DriveListBox and DirListBox have only the shared groups; FileListBox adds its pattern
        // and attribute filters.
        auto fileLists = Join({base, Windowed(), Colors()});
        c["drivelistbox"] = fileLists;
        c["dirlistbox"] = fileLists;
        c["filelistbox"] = Join({fileLists,
                                 {P("Pattern", T::String, "\"*.*\""), P("Archive", T::Boolean, "-1"),
                                  P("Hidden", T::Boolean, "0"), P("ReadOnly", T::Boolean, "-1"),
                                  P("System", T::Boolean, "0"), E("MultiSelect", 0, 2)}});
        // The designer's own header group comes first, then the windowed, colour and scaling
        // groups. The resulting list is shared by exactly the five keys that IsFormLike accepts.
        auto formLike = Join({{P("Name", T::String),
                               P("Caption", T::String, "\"\""),
                               P("Left", T::Single, "0"),
                               P("Top", T::Single, "0"),
                               P("Width", T::Single, "0"),
                               P("Height", T::Single, "0"),
                               P("ClientLeft", T::Single, "0"),
                               P("ClientTop", T::Single, "0"),
                               P("ClientWidth", T::Single, "0"),
                               P("ClientHeight", T::Single, "0"),
                               P("Tag", T::String, "\"\""),
                               P("Visible", T::Boolean, "-1"),
                               P("Icon", T::Picture),
                               P("KeyPreview", T::Boolean, "0"),
                               P("LinkTopic", T::String, "\"\""),
                               E("BorderStyle", 0, 5, "2"),
                               P("ControlBox", T::Boolean, "-1"),
                               P("MaxButton", T::Boolean, "-1"),
                               P("MinButton", T::Boolean, "-1"),
                               E("StartUpPosition", 0, 3, "3"),
                               E("WindowState", 0, 2),
                               P("ShowInTaskbar", T::Boolean, "-1"),
                               P("MDIChild", T::Boolean, "0"),
                               P("HelpContextID", T::Long, "0")},
                              Windowed(),
                              Colors(),
                              Scaled()});
        c["form"] = formLike;
        c["mdiform"] = formLike;
        c["usercontrol"] = formLike;
        c["propertypage"] = formLike;
        c["userdocument"] = formLike;
        return c;
    }();
    return catalog;
}

// Expects a lower-case class name and must list the same five names that receive formLike in
// Catalog; EnumComment uses it to choose the form BorderStyle names.
bool IsFormLike(std::string_view className) {
    return className == "form" || className == "mdiform" || className == "usercontrol" ||
           className == "propertypage" || className == "userdocument";
}

// Lower-cases the ProgID, then strips a leading "vb." (rfind at position 0 is a prefix test).
// "VB.TextBox" and "TextBox" both become "textbox" and are found, while "Lib.Grid" has a dot
// without that prefix and gives nullptr. A braced GUID has no dot, so it is looked up as it stands
// and misses. The pointer refers into the static map and stays valid for the life of the process.
const std::vector<PropertyInfo>* KnownList(std::string_view progId) {
    auto lower = vb::LCase(progId);
    if (lower.rfind("vb.", 0) == 0)
        lower = lower.substr(3);
    else if (lower.find('.') != std::string::npos)
        return nullptr;
    auto it = Catalog().find(lower);
    return it == Catalog().end() ? nullptr : &it->second;
}

} // namespace

// Either branch returns a reference to static storage, so callers may keep it.
const std::vector<PropertyInfo>& PropertiesOfClass(std::string_view progId) {
    if (const auto* list = KnownList(progId))
        return *list;
    return Extender();
}

// Returns a copy of the first entry whose name matches, ignoring case. For an unknown class only
// the extender names can match, and any other name gives nullopt.
std::optional<PropertyInfo> FindPropertyInfo(std::string_view progId, std::string_view propertyName) {
    for (const auto& info : PropertiesOfClass(progId))
        if (vb::EqualsNoCase(info.name, propertyName))
            return info;
    return std::nullopt;
}

// True only for ProgIDs that KnownList resolves to a catalogue key; the extender fallback does not
// count.
bool IsKnownClass(std::string_view progId) {
    return KnownList(progId) != nullptr;
}

// Text starting with '{' is returned whole; otherwise the part after the last dot, or the whole
// text when there is none. "VB.CommandButton" gives "CommandButton" and "a.b.C" gives "C"; case is
// kept.
std::string ClassNameOf(std::string_view progId) {
    if (!progId.empty() && progId.front() == '{')
        return std::string(progId);
    auto dot = progId.rfind('.');
    return std::string(dot == std::string_view::npos ? progId : progId.substr(dot + 1));
}

// Looks up the lower-cased class name. Classes absent from the map get their class name as
// written: "VB.Label" gives "Label" and "VB.Form" gives "Form".
std::string DefaultNameBase(std::string_view progId) {
    static const std::map<std::string, std::string> bases{
        {"commandbutton", "Command"}, {"textbox", "Text"},       {"checkbox", "Check"},
        {"optionbutton", "Option"},   {"picturebox", "Picture"}, {"listbox", "List"},
        {"combobox", "Combo"},        {"hscrollbar", "HScroll"}, {"vscrollbar", "VScroll"},
        {"drivelistbox", "Drive"},    {"dirlistbox", "Dir"},     {"filelistbox", "File"}};
    auto className = ClassNameOf(progId);
    auto it = bases.find(vb::LCase(className));
    return it == bases.end() ? className : it->second;
}

// Picks a list of names for the property, using the class only where names differ by class, then
// indexes it by value from 0. Both names are compared in lower case.
std::string EnumComment(std::string_view progId, std::string_view propertyName, int value) {
    using Names = std::vector<const char*>;
    // Used for BorderStyle of every class that is neither Line nor form-like; its two names cover
    // values 0 and 1.
    static const Names none{"None", "Fixed Single"};
    static const Names formBorder{"None",         "Fixed Single",     "Sizable",
                                  "Fixed Dialog", "Fixed ToolWindow", "Sizable ToolWindow"};
    static const Names lineBorder{"Transparent", "Solid",        "Dash",        "Dot",
                                  "Dash-Dot",    "Dash-Dot-Dot", "Inside Solid"};
    // Sixteen names for values 0..15. Values 16..98 give an empty text, and 99 is answered as
    // "Custom" before this table is consulted.
    static const Names pointer{"Default",
                               "Arrow",
                               "Cross",
                               "I-Beam",
                               "Icon",
                               "Size",
                               "Size NE SW",
                               "Size N S",
                               "Size NW SE",
                               "Size W E",
                               "Up Arrow",
                               "Hourglass",
                               "No Drop",
                               "Arrow and Hourglass",
                               "Arrow and Question",
                               "Size All"};
    // Keys are lower case. This map is reached only when the property is not MousePointer,
    // BorderStyle, Style or a CheckBox's Value.
    static const std::map<std::string, Names> byName{
        {"scalemode", {"User", "Twip", "Point", "Pixel", "Character", "Inch", "Millimeter", "Centimeter"}},
        {"alignment", {"Left Justify", "Right Justify", "Center"}},
        {"appearance", {"Flat", "3D"}},
        {"backstyle", {"Transparent", "Opaque"}},
        {"dragmode", {"Manual", "Automatic"}},
        {"fillstyle",
         {"Solid", "Transparent", "Horizontal Line", "Vertical Line", "Upward Diagonal", "Downward Diagonal",
          "Cross", "Diagonal Cross"}},
        {"multiselect", {"None", "Simple", "Extended"}},
        {"negotiateposition", {"None", "Left", "Middle", "Right"}},
        {"scrollbars", {"None", "Horizontal", "Vertical", "Both"}},
        {"shape", {"Rectangle", "Square", "Oval", "Circle", "Rounded Rectangle", "Rounded Square"}},
        {"startupposition", {"Manual", "CenterOwner", "CenterScreen", "Windows Default"}},
        {"windowstate", {"Normal", "Minimized", "Maximized"}}};
    auto name = vb::LCase(propertyName);
    auto className = vb::LCase(ClassNameOf(progId));
    const Names* names = nullptr;
    if (name == "mousepointer") {
        if (value == 99)
            return "Custom";
        names = &pointer;
    } else if (name == "borderstyle") {
        // BorderStyle 2 of "VB.Form" gives formBorder[2], "Sizable"; BorderStyle 1 of "VB.TextBox"
        // gives "Fixed Single" from the two-name list.
        names = className == "line" ? &lineBorder : IsFormLike(className) ? &formBorder : &none;
    } else if (name == "value" && className == "checkbox") {
        static const Names check{"Unchecked", "Checked", "Grayed"};
        names = &check;
    } else if (name == "style") {
        static const Names standard{"Standard", "Graphical"};
        static const Names listStyle{"Standard", "Checkbox"};
        static const Names comboStyle{"Dropdown Combo", "Simple Combo", "Dropdown List"};
        // ListBox and ComboBox have their own Style names; every other class, including
        // CommandButton, CheckBox and OptionButton, uses Standard/Graphical.
        names = className == "listbox" ? &listStyle : className == "combobox" ? &comboStyle : &standard;
    } else if (auto it = byName.find(name); it != byName.end()) {
        names = &it->second;
    }
    // A property without a list, a negative value or a value past the list's end gives an empty
    // text: Alignment 3 finds three names and so returns "".
    if (!names || value < 0 || static_cast<std::size_t>(value) >= names->size())
        return {};
    return (*names)[static_cast<std::size_t>(value)];
}

} // namespace vbide
