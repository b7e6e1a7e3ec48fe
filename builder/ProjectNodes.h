#pragma once
// The project tree's layout for one project, and the check of its reference and object items.
//
// Keys end with the project file path exactly as it was loaded; n counts from 1 within its list:
//   "x)" path      the project (text: the path; image "vbproject"; red when not binary compatible)
//   "r)" path      "References" folder ("vbreference"),  "r-" n path  a "Reference" line's value
//   "o)" path      "Objects" folder ("vbreference"),     "o-" n path  an "Object" line's value
//   "m)" path      "Members" folder ("vbform"),          "m-" n path  a module or form ("vbform")
//                                                        "u-" n path  a user control or class ("vbclass")
//   "i)" path      "Project Properties" ("notepad"),     "i-" n path  "Key=value" ("notepad")
// The root is "root", "Plindor Projects", image "vbgroup".
#include <optional>
#include <string>
#include <vector>

#include "builder/VBProjectFile.h"
#include "builder/clsMember.h"

namespace tree {
inline constexpr const char* RootKey = "root";
inline constexpr const char* RootText = "Plindor Projects";
inline constexpr long Red = 255;
} // namespace tree

struct TreeNodeSpec {
    std::string Parent;
    std::string Key;
    std::string Text;
    std::string Image;             // "" for reference and object items: the check sets it
    std::optional<long> ForeColor; // set only for a project without binary compatibility
};

// The nodes of one project's subtree, in the order they are added.
std::vector<TreeNodeSpec> ProjectNodes(const std::string& path, const VBProjectContents& contents);

// The result of checking a reference or object item; a part that cannot be worked out (a line
// lacking fields) is left empty and keeps its previous value on the node.
struct NodeCheck {
    std::optional<bool> Checked;
    std::optional<std::string> Image;
    std::optional<long> ForeColor;
};

// Checks the item with this key and text, belonging to the project projectPath, against the
// registry and the loaded members. Keys other than "r-" and "o-" give an empty result.
NodeCheck CheckReferenceNode(const std::string& key, const std::string& text, const std::string& projectPath,
                             const MemberCollection* members);

// The fore colour of a reference row or node with this image: grey for an invalid reference.
long ReferenceColor(const std::string& image);
