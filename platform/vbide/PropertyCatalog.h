#pragma once
// vbide::PropertyCatalog: the design-time properties of the intrinsic VB controls and forms.
//
// Known classes: the VB.* intrinsic controls (CommandButton, TextBox, Label, CheckBox, OptionButton,
// Frame, ListBox, ComboBox, PictureBox, Image, Timer, Line, Shape, HScrollBar, VScrollBar,
// DriveListBox, DirListBox, FileListBox, Menu) and the designers' own (Form, MDIForm, UserControl,
// PropertyPage, UserDocument). A designer control's Properties collection lists its class's
// properties in this order, followed by any further property its file holds. A property missing from the file
// has its default value. Controls of other classes (ActiveX controls) get the container's extender properties
// (Name, Index, Left, Top, Width, Height, Tag, Visible, TabIndex, TabStop, ToolTipText, ...) and their
// file's.
//
// Types and the checks applied when a value is set:
//   String   any value converted to text
//   Boolean  True/False, a number (non-zero is True) or the texts "True"/"False"; else 13
//   Integer  a whole number in -32768..32767, Long in 32-bit range, Single any number; a text that is
//            not a number gives 13 "Type mismatch", a number outside the range 380
//   Enum     an Integer within [min, max]; outside 380 "Invalid property value"
//   Color    a Long (written as &H...&)
//   Font     the BeginProperty Font group; its value is a StdFont object
//   Picture  a ".frx" reference; its value is a StdPicture object (Nothing when there is none);
//            setting Nothing removes it
//   List     a ".frx" list record (ListBox/ComboBox List and ItemData); read as the reference text
// Read-only properties (hWnd, and List/ItemData, which only the list editor changes) raise 383
// "Property is read-only" when set.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

enum class PropertyType { String, Boolean, Integer, Long, Single, Enum, Color, Font, Picture, List };

struct PropertyInfo {
    std::string name;
    PropertyType type{PropertyType::String};
    std::string defaultValue; // as written in a file ("" for none)
    int minimum{0};           // Enum range
    int maximum{0};
    bool readOnly{false};
};

// The catalogue's entries for a class (by ProgID "VB.TextBox" or class name "TextBox"), or the
// extender's properties for a class it does not know.
const std::vector<PropertyInfo>& PropertiesOfClass(std::string_view progId);
std::optional<PropertyInfo> FindPropertyInfo(std::string_view progId, std::string_view propertyName);

// True for the intrinsic classes whose value the catalogue knows.
bool IsKnownClass(std::string_view progId);

// The name part of a ProgID: "VB.CommandButton" -> "CommandButton"; "{GUID}" stays as it is.
std::string ClassNameOf(std::string_view progId);

// The base name VB gives new controls of a class ("Command" for CommandButton, "Text" for TextBox).
std::string DefaultNameBase(std::string_view progId);

// The name VB writes after an enumerated value in a file ("ScaleMode = 3  'Pixel",
// "BorderStyle = 0  'None"); empty for a property without named values or a value without a name.
std::string EnumComment(std::string_view progId, std::string_view propertyName, int value);

} // namespace vbide
