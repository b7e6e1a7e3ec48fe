#pragma once
// vbide::DesignerNode: the designer block of a form, user control, property page, document or
// designer file, parsed into a tree that writes itself back line for line.
//
// The block is
//     Begin VB.Form frmMain            (or "Begin {GUID} Name" for a designer)
//        Caption         =   "Main"    'a comment
//        BeginProperty Font {GUID}
//           Name            =   "MS Sans Serif"
//        EndProperty
//        Begin VB.Frame fraBox
//           Begin VB.CheckBox chkA ...
//           End
//        End
//     End
// Every line is kept as read, with its own line end. A property whose value is set, a control that
// is renamed, added or removed changes only its own lines; a changed property line is written in VB's
// layout (the name padded to 16 columns, "=", three blanks, the value). Values are kept as written:
// strings with their quotes, ".frx" references such as "frmMain.frx":0152 verbatim.
#include "platform/vbide/SourceText.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

struct DesignerNode;

struct DesignerItem {
    enum class Kind { Property, Group, Control, Other };
    Kind kind{Kind::Other};
    SourceLine line;                       // the property line, the BeginProperty line, or any other line
    std::string name;                      // property or group name
    std::string value;                     // property value as written (comment removed)
    std::string comment;                   // text after the value's "'" (without it)
    bool changed{false};                   // write the property line anew
    std::vector<DesignerItem> items;       // a group's lines
    SourceLine endLine;                    // a group's EndProperty line
    std::shared_ptr<DesignerNode> control; // a nested control
};

struct DesignerNode {
    std::string progId; // "VB.CommandButton", "MSComctlLib.ListView", "{AC0714F6-...}"
    std::string name;
    std::string indent; // leading white space of the Begin line
    SourceLine beginLine;
    bool renamed{false}; // write the Begin line anew
    std::vector<DesignerItem> items;
    SourceLine endLine;
    std::weak_ptr<DesignerNode> parent;

    // Direct property (not inside a group), or nullptr.
    DesignerItem* FindProperty(std::string_view propertyName);
    const DesignerItem* FindProperty(std::string_view propertyName) const;
    DesignerItem* FindGroup(std::string_view groupName);
    // Sets a direct property's value as written in the file, adding the line in alphabetical place
    // among the properties when missing. `comment` is written after the value when not empty.
    void SetProperty(std::string_view propertyName, std::string value, std::string comment = {});
    // Removes a direct property's line (the property then has its default); false when it is missing.
    bool RemoveProperty(std::string_view propertyName);
    // Nested controls in file order (direct children only).
    std::vector<std::shared_ptr<DesignerNode>> Children() const;
    void AddChild(const std::shared_ptr<DesignerNode>& child);
    bool RemoveChild(const DesignerNode* child);
};

// How deep blocks and property groups may nest, the outermost block counting 1. The forms VB writes
// stay far below this; a file beyond it is refused rather than read, since every walk of the tree
// (writing, destroying, the controls' walks) recurses once per level.
inline constexpr std::size_t MaxDesignerNesting = 100;

// Parses the block that starts at lines[first] (a "Begin" line). `next` receives the index after
// its final "End". Raises vb::Error 321 "Invalid file format" naming the line (1-based) for a block
// that is not closed, holds a stray "End"/"EndProperty", nests deeper than MaxDesignerNesting
// (the line that opens the level too many), or whose name (the designer's or a control's) is not
// path-safe (IsPathSafeName in FormValues.h: these names become parts of file names).
std::shared_ptr<DesignerNode> ParseDesigner(const std::vector<SourceLine>& lines, std::size_t first,
                                            std::size_t& next, std::string_view fileName);

// The outermost block's class and name, as ParseDesigner reads them from its "Begin" line.
struct DesignerHead {
    std::string_view progId;
    std::string_view name;
};

// ParseDesigner's checks, without building the tree: the same error for the same lines, and `next`
// set as ParseDesigner sets it. The views point into the lines' text.
DesignerHead CheckDesigner(const std::vector<SourceLineView>& lines, std::size_t first, std::size_t& next,
                           std::string_view fileName);

// The block's lines as they are to be written.
std::vector<SourceLine> SerializeDesigner(const DesignerNode& root);

// A new control block at the given indent with the given properties (name, value as written).
std::shared_ptr<DesignerNode>
NewDesignerNode(std::string progId, std::string name, std::string indent,
                const std::vector<std::pair<std::string, std::string>>& properties);

// VB's layout of a property line.
std::string FormatPropertyLine(std::string_view indent, std::string_view name, std::string_view value,
                               std::string_view comment);

// Splits "value   'comment" at the first "'" outside double quotes.
void SplitValueComment(std::string_view text, std::string& value, std::string& comment);

} // namespace vbide
