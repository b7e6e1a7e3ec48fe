#pragma once
// The splitter library's public identifiers: class and type-library ids, enumerations, dispatch ids.
//
// Hosts compiled against the library bind to the ids, the enumeration values and the dispatch ids,
// so none of them may ever change. The enumeration constants keep the type library's names, except
// tqvBorderStyle's "Fixed Single", whose blank C++ cannot hold: FixedSingle here, the type library's
// text in EnumConstantName.
#include <array>
#include <cstdint>
#include <string_view>

namespace TamsikSplitter {

inline constexpr std::string_view ProgId = "TamsikSplitter.tqvSplitter2";
inline constexpr std::string_view ClassName = "tqvSplitter2";
inline constexpr std::string_view LibraryName = "TamsikSplitter";
inline constexpr std::string_view LibraryHelpText = "Tamsik Splitter Control";
inline constexpr std::string_view LibraryVersion = "1.0";
inline constexpr std::string_view FileName = "TamsikSplitter.ocx";
inline constexpr std::string_view FileVersion = "1.0.0.8";

namespace ids {
inline constexpr std::string_view TypeLibrary = "{7C55B5B3-D5C9-4635-B55A-5B71109BEFAC}";
inline constexpr std::string_view Class = "{117C2E3A-6557-473F-9172-144E36712446}";
inline constexpr std::string_view DefaultInterface =
    "{C912BFD8-80BC-4641-810E-BC1961CA515A}";                                                // _tqvSplitter2
inline constexpr std::string_view EventInterface = "{F23B12E6-0E30-4CF7-B6F1-18CA11E3A930}"; // __tqvSplitter2
inline constexpr std::string_view OrientationEnum = "{4EC58D73-43ED-4EF2-B2C3-892F80D7E7F8}";
inline constexpr std::string_view StyleEnum = "{D318682F-097A-4C0F-B41A-5F44F819B7A7}";
inline constexpr std::string_view BorderStyleEnum = "{F7B7023D-B819-4340-B379-CA106498193B}";
} // namespace ids

inline constexpr std::string_view DefaultInterfaceName = "_tqvSplitter2";
inline constexpr std::string_view EventInterfaceName = "__tqvSplitter2";

enum tqvSplitterOrientation : long {
    tqvHorizontal = 0, // horizontal bar, panes above and below it
    tqvVertical = 1,   // vertical bar, panes left and right of it
};

enum tqvSplitterStyle : long {
    tqvDoublePane = 0,       // two panes, movable bar
    tqvSinglePaneLeft = 1,   // one pane, vertical bar pinned at the left edge
    tqvSinglePaneTop = 2,    // one pane, horizontal bar pinned at the top edge
    tqvSinglePaneRight = 3,  // one pane, vertical bar pinned at the right edge
    tqvSinglePaneBottom = 4, // one pane, horizontal bar pinned at the bottom edge
};

enum tqvBorderStyle : long {
    None = 0,        // no border
    FixedSingle = 1, // "Fixed Single": single-line border
};

struct EnumConstant {
    std::string_view Enumeration;
    std::string_view Name; // as the type library names it
    long Value;
};

inline constexpr std::array<EnumConstant, 9> EnumConstants{{
    {"tqvSplitterOrientation", "tqvHorizontal", tqvHorizontal},
    {"tqvSplitterOrientation", "tqvVertical", tqvVertical},
    {"tqvSplitterStyle", "tqvDoublePane", tqvDoublePane},
    {"tqvSplitterStyle", "tqvSinglePaneLeft", tqvSinglePaneLeft},
    {"tqvSplitterStyle", "tqvSinglePaneTop", tqvSinglePaneTop},
    {"tqvSplitterStyle", "tqvSinglePaneRight", tqvSinglePaneRight},
    {"tqvSplitterStyle", "tqvSinglePaneBottom", tqvSinglePaneBottom},
    {"tqvBorderStyle", "None", None},
    {"tqvBorderStyle", "Fixed Single", FixedSingle},
}};

// Members of _tqvSplitter2, in slot order.
namespace dispid {
inline constexpr std::int32_t BackColor = 0x6803000A;
inline constexpr std::int32_t Enabled = 0x68030009;
inline constexpr std::int32_t BorderStyle = 0x68030008;
inline constexpr std::int32_t Refresh = 0x60030011;
inline constexpr std::int32_t Size = 0x60030018;
inline constexpr std::int32_t Style = 0x68030007;
inline constexpr std::int32_t MinHorizontalSize = 0x68030006;
inline constexpr std::int32_t MinVerticalSize = 0x68030005;
inline constexpr std::int32_t SplitterHeight = 0x68030004;
inline constexpr std::int32_t SplitterWidth = 0x68030003;
inline constexpr std::int32_t SplitterTop = 0x68030002;
inline constexpr std::int32_t SplitterLeft = 0x68030001;
inline constexpr std::int32_t SplitterOrientation = 0x68030000;

// Events of __tqvSplitter2.
inline constexpr std::int32_t Click = 1;
inline constexpr std::int32_t DblClick = 2;
inline constexpr std::int32_t MouseDown = 3;
inline constexpr std::int32_t MouseMove = 4;
inline constexpr std::int32_t MouseUp = 5;
inline constexpr std::int32_t Resize = 6;
} // namespace dispid

struct MemberInfo {
    std::string_view Name;
    std::int32_t DispId;
    std::string_view HelpText; // empty for members without one
};

inline constexpr std::array<MemberInfo, 13> Members{{
    {"BackColor", dispid::BackColor,
     "Returns/sets the background color used to display text and graphics in an object."},
    {"Enabled", dispid::Enabled,
     "Returns/sets a value that determines whether an object can respond to user-generated events."},
    {"BorderStyle", dispid::BorderStyle, "Returns/sets the border style for an object."},
    {"Refresh", dispid::Refresh, "Forces a complete repaint of a object."},
    {"Size", dispid::Size, "Changes the width and height of a User Control."},
    {"Style", dispid::Style, ""},
    {"MinHorizontalSize", dispid::MinHorizontalSize, ""},
    {"MinVerticalSize", dispid::MinVerticalSize, ""},
    {"SplitterHeight", dispid::SplitterHeight, ""},
    {"SplitterWidth", dispid::SplitterWidth, ""},
    {"SplitterTop", dispid::SplitterTop, ""},
    {"SplitterLeft", dispid::SplitterLeft, ""},
    {"SplitterOrientation", dispid::SplitterOrientation, ""},
}};

inline constexpr std::array<MemberInfo, 6> Events{{
    {"Click", dispid::Click, "Occurs when the user presses and then releases a mouse button over an object."},
    {"DblClick", dispid::DblClick,
     "Occurs when the user presses and releases a mouse button and then presses and releases it again over "
     "an object."},
    {"MouseDown", dispid::MouseDown,
     "Occurs when the user presses the mouse button while an object has the focus."},
    {"MouseMove", dispid::MouseMove, "Occurs when the user moves the mouse."},
    {"MouseUp", dispid::MouseUp,
     "Occurs when the user releases the mouse button while an object has the focus."},
    {"Resize", dispid::Resize, "Occurs when a form is first displayed or the size of an object changes."},
}};

} // namespace TamsikSplitter
