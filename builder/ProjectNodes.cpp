/*
 * Builds the tree nodes for one loaded project and works out the check state, image and colour of
 * its reference and object items. ProjectNodes lays out the project node, its four folders and
 * their numbered items as parent and key pairs. CheckReferenceNode acts only on keys that start
 * "r-" or "o-", and fills in what it can from the item's text, the registry lookups and the loaded
 * members.
 */
#include "builder/ProjectNodes.h"

#include "builder/FileNames.h"
#include "builder/References.h"
#include "platform/ui/Font.h"
#include "platform/vb/Strings.h"

// contents.Member is dereferenced without a check, so it must be set.
std::vector<TreeNodeSpec> ProjectNodes(const std::string& path, const VBProjectContents& contents) {
    const clsMember& member = *contents.Member;
    std::vector<TreeNodeSpec> nodes;
    const std::string project = "x)" + path;
    nodes.push_back({tree::RootKey, project, path, "vbproject",
                     member.BinaryCompat() ? std::nullopt : std::optional<long>(tree::Red)});
    // Adds a folder under the project node and returns its key, which the items then use as their
    // parent.
    const auto folder = [&](const char* prefix, const char* text, const char* image) {
        nodes.push_back({project, std::string(prefix) + ")" + path, text, image, std::nullopt});
        return std::string(prefix) + ")" + path;
    };
    const auto items = [&](const std::string& parent, const char* prefix,
                           const std::vector<std::string>& texts, const char* image) {
        // n restarts at 1 for every list, so "m-" and "u-" items both count from 1 under the same
        // Members folder; with path "C:\p.vbp" the second reference is keyed "r-2C:\p.vbp".
        int n = 0;
        for (const auto& text : texts)
            nodes.push_back({parent, prefix + std::to_string(++n) + path, text, image, std::nullopt});
    };
    items(folder("r", "References", "vbreference"), "r-", member.Refs(), "");
    items(folder("o", "Objects", "vbreference"), "o-", member.Objects(), "");
    const std::string members = folder("m", "Members", "vbform");
    items(members, "m-", member.Members(), "vbform");
    items(members, "u-", member.UserControls(), "vbclass");
    items(folder("i", "Project Properties", "notepad"), "i-", contents.Properties, "notepad");
    return nodes;
}

long ReferenceColor(const std::string& image) {
    return image == refimage::Invalid ? ui::color::ButtonShadow : ui::color::WindowText;
}

NodeCheck CheckReferenceNode(const std::string& key, const std::string& text, const std::string& projectPath,
                             const MemberCollection* members) {
    NodeCheck check;
    const std::string prefix = key.substr(0, 2);
    if (prefix != "r-" && prefix != "o-")
        return check;
    const auto fields = vb::Split(text, "#");
    const std::string guid = GetGUID(fields.empty() ? std::string() : fields[0]);
    check.Checked = IsvalidRef(guid);
    const std::string file = ReferencedFile(text);
    // A reference to a loaded project's file gets the dependency image before any registry type is
    // looked up.
    if (!GetDependantProject(members, file, projectPath).empty()) {
        check.Image = refimage::Dependancy;
    } else if (fields.size() > 1) {
        std::string comment, registryPath;
        check.Image = RefType(guid, fields[1], file, comment, registryPath);
    }
    // ForeColor follows the image, so it too stays empty when no image could be worked out.
    if (check.Image)
        check.ForeColor = ReferenceColor(*check.Image);
    return check;
}
