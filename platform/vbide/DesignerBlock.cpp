/*
 * Reads a designer block ("Begin" to its matching "End") into a tree of DesignerNode and
 * DesignerItem and writes it back line for line. ParseNode reads one Begin line and hands the body
 * to ParseItems, which calls ParseNode again for each nested control and calls itself for each
 * BeginProperty group. Every line is stored as its SourceLine, so untouched items are written back
 * verbatim. CheckNode and CheckItems repeat the same walk over line views without building nodes,
 * and raise the same errors at the same lines. AppendNode and AppendItems write the tree back,
 * rebuilding only the Begin lines of renamed nodes and the property lines marked changed.
 */
#include "platform/vbide/DesignerBlock.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/FormValues.h"
#include "platform/vbide/ProjectFile.h"

#include <algorithm>
#include <cctype>

namespace vbide {

namespace {

// The run of spaces and tabs at the start of the line. A line made only of blanks gives the whole
// line, because find_first_not_of returns npos and the substring then covers the full text.
std::string LeadingBlanks(std::string_view text) {
    auto end = text.find_first_not_of(" \t");
    return std::string(text.substr(0, end == std::string_view::npos ? text.size() : end));
}

// The first word of a trimmed line, and what follows it (trimmed): views into the text.
std::pair<std::string_view, std::string_view> FirstWordView(std::string_view text) {
    // For example, "  Begin VB.Form frmMain " gives ("Begin", "VB.Form frmMain"). A line with no
    // inner blank gives the whole trimmed line as the word and an empty rest.
    const std::string_view trimmed = vb::TrimBlanks(text);
    const auto space = trimmed.find_first_of(" \t");
    if (space == std::string_view::npos)
        return {trimmed, {}};
    return {trimmed.substr(0, space), vb::TrimBlanks(trimmed.substr(space + 1))};
}

// The same as copies, for the tree's fields.
std::pair<std::string, std::string> FirstWord(std::string_view text) {
    const auto [word, rest] = FirstWordView(text);
    return {std::string(word), std::string(rest)};
}

// The index is 0-based and is reported 1-based, so an index of 3 gives "f.frm:4: ...". Error 321
// is the number that the loaders and the tests expect for a refused file.
[[noreturn]] void BadFormat(std::string_view fileName, std::size_t index, std::string_view message) {
    vb::Raise(321, {}, std::string(fileName) + ":" + std::to_string(index + 1) + ": " + std::string(message));
}

// A block's name is refused when it could not be part of a file's name (a picture saved under the
// control's name, a page under the form's). Its length is not checked: VB writes longer names than
// it lets a user type.
void CheckBlockName(std::string_view name, std::string_view fileName, std::size_t index, std::size_t depth) {
    // The depth only chooses the wording. Depth 1 is the outermost block and gets "name"; a nested
    // control gets "control name", which is the text the name tests match.
    if (!IsPathSafeName(name))
        BadFormat(fileName, index,
                  "'" + std::string(name) + "' is not a valid " + (depth == 1 ? "name" : "control name"));
}

// A line with no '=', a blank line, or a line whose trimmed text starts with "'" becomes an Other
// item and is written back unchanged. Otherwise the name is the trimmed text before the first '=',
// so a value that contains '=' stays whole in the value.
DesignerItem ParseLineItem(const SourceLine& line) {
    DesignerItem item;
    item.line = line;
    auto equals = line.text.find('=');
    auto trimmed = std::string(vb::TrimBlanks(line.text));
    if (equals == std::string::npos || trimmed.empty() || trimmed[0] == '\'') {
        item.kind = DesignerItem::Kind::Other;
        return item;
    }
    item.kind = DesignerItem::Kind::Property;
    item.name = std::string(vb::TrimBlanks(std::string_view(line.text).substr(0, equals)));
    SplitValueComment(std::string_view(line.text).substr(equals + 1), item.value, item.comment);
    return item;
}

std::shared_ptr<DesignerNode> ParseNode(const std::vector<SourceLine>& lines, std::size_t first,
                                        std::size_t& next, std::string_view fileName, std::size_t depth);

// Parses the items of a block or group up to its closing line; returns the closing line's index.
// `depth` counts the blocks and groups open around the items, the outermost block being 1.
std::size_t ParseItems(const std::vector<SourceLine>& lines, std::size_t index,
                       std::vector<DesignerItem>& items, const std::shared_ptr<DesignerNode>& owner,
                       bool inGroup, std::string_view fileName, std::size_t depth) {
    // The depth is checked before any line of this level is read. Index - 1 is the Begin or
    // BeginProperty line that opened the level, so the error names the line that goes one level
    // too deep.
    if (depth > MaxDesignerNesting)
        BadFormat(fileName, index - 1,
                  "blocks nested deeper than " + std::to_string(MaxDesignerNesting) + " levels");
    while (index < lines.size()) {
        auto [word, rest] = FirstWord(lines[index].text);
        // Only the first word is compared, and without regard to case. A line such as "End x"
        // therefore still closes the block, and the rest of that line is ignored.
        if (vb::EqualsNoCase(word, "End")) {
            if (inGroup)
                BadFormat(fileName, index, "\"End\" inside a property group");
            items.shrink_to_fit(); // a form's tree lives as long as the project: no room to grow
            return index;
        }
        if (vb::EqualsNoCase(word, "EndProperty")) {
            if (!inGroup)
                BadFormat(fileName, index, "\"EndProperty\" without \"BeginProperty\"");
            items.shrink_to_fit();
            return index;
        }
        // A group is parsed with inGroup set, so a "Begin" inside it is not taken as a control. It
        // falls through to ParseLineItem as an ordinary line, and an "End" inside the group is
        // refused.
        if (vb::EqualsNoCase(word, "BeginProperty")) {
            DesignerItem group;
            group.kind = DesignerItem::Kind::Group;
            group.line = lines[index];
            group.name = FirstWord(rest).first;
            // The recursive call returns the index of the group's EndProperty line, which is kept
            // as the group's endLine; scanning then resumes on the line after it.
            auto close = ParseItems(lines, index + 1, group.items, owner, true, fileName, depth + 1);
            group.endLine = lines[close];
            items.push_back(std::move(group));
            index = close + 1;
            continue;
        }
        if (vb::EqualsNoCase(word, "Begin") && !inGroup) {
            std::size_t next = 0;
            // The child is parsed one level deeper. Its parent is a weak_ptr back to this node, so
            // parent and child do not keep each other alive. The call sets next to the line after
            // the child's End.
            auto child = ParseNode(lines, index, next, fileName, depth + 1);
            child->parent = owner;
            DesignerItem item;
            item.kind = DesignerItem::Kind::Control;
            item.control = child;
            items.push_back(std::move(item));
            index = next;
            continue;
        }
        items.push_back(ParseLineItem(lines[index]));
        ++index;
    }
    BadFormat(fileName, lines.empty() ? 0 : lines.size() - 1,
              inGroup ? "\"BeginProperty\" without \"EndProperty\"" : "\"Begin\" without \"End\"");
}

void AppendItems(const std::vector<DesignerItem>& items, std::string_view indent,
                 std::vector<SourceLine>& out);

// A renamed node gets its Begin line rebuilt from indent, progId and name, with the trailing blank
// that VB writes, and it keeps its original line end. Its items are indented three blanks deeper
// than the Begin line.
void AppendNode(const DesignerNode& node, std::vector<SourceLine>& out) {
    if (node.renamed)
        out.push_back({node.indent + "Begin " + node.progId + " " + node.name + " ", node.beginLine.eol});
    else
        out.push_back(node.beginLine);
    AppendItems(node.items, node.indent + "   ", out);
    out.push_back(node.endLine);
}

// A changed property keeps the leading blanks of its own line. Only a property that has no text
// yet falls back to the indent passed in, which is the enclosing block's indent plus three blanks.
void AppendItems(const std::vector<DesignerItem>& items, std::string_view indent,
                 std::vector<SourceLine>& out) {
    for (const auto& item : items) {
        switch (item.kind) {
        case DesignerItem::Kind::Property:
            if (item.changed) {
                auto lineIndent =
                    item.line.text.empty() ? std::string(indent) : LeadingBlanks(item.line.text);
                out.push_back(
                    {FormatPropertyLine(lineIndent, item.name, item.value, item.comment), item.line.eol});
            } else {
                out.push_back(item.line);
            }
            break;
        case DesignerItem::Kind::Group:
            out.push_back(item.line);
            AppendItems(item.items, std::string(indent) + "   ", out);
            out.push_back(item.endLine);
            break;
        case DesignerItem::Kind::Control:
            AppendNode(*item.control, out);
            break;
        case DesignerItem::Kind::Other:
            out.push_back(item.line);
            break;
        }
    }
}

} // namespace

// The quoted flag flips at every '"'. A doubled quote inside a string flips it twice, so the
// string stays quoted. For example, "It's"  'x splits into the value "It's" and the comment x. The
// value is trimmed; the comment keeps any blanks that follow the apostrophe.
void SplitValueComment(std::string_view text, std::string& value, std::string& comment) {
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        if (text[i] == '\'' && !quoted) {
            value = std::string(vb::TrimBlanks(text.substr(0, i)));
            comment = std::string(text.substr(i + 1));
            return;
        }
    }
    value = std::string(vb::TrimBlanks(text));
    comment.clear();
}

// The name is padded to 16 columns, and a name of 16 characters or more gets a single blank
// instead. For example, "Caption" (7 characters) gets 9 blanks and then "=   ", which gives
// "Caption         =   ".
std::string FormatPropertyLine(std::string_view indent, std::string_view name, std::string_view value,
                               std::string_view comment) {
    std::string line(indent);
    line += name;
    line.append(name.size() < 16 ? 16 - name.size() : 1, ' ');
    line += "=   ";
    line += value;
    if (!comment.empty()) {
        // VB lines up a Boolean's comment: "-1  'True" and "0   'False".
        line += (value == "0" && comment == "False") ? "   '" : "  '";
        line += comment;
    }
    return line;
}

namespace {

std::shared_ptr<DesignerNode> ParseNode(const std::vector<SourceLine>& lines, std::size_t first,
                                        std::size_t& next, std::string_view fileName, std::size_t depth) {
    // A start past the end of the lines is refused in the same way as a start line that is not a
    // "Begin" line.
    if (first >= lines.size())
        BadFormat(fileName, first, "designer block expected");
    auto [word, rest] = FirstWord(lines[first].text);
    if (!vb::EqualsNoCase(word, "Begin"))
        BadFormat(fileName, first, "\"Begin\" expected");
    // The rest of the line after "Begin" holds the class and then the name. Only the first word of
    // what follows the class is taken as the name, so any trailing text is dropped.
    auto [progId, name] = FirstWord(rest);
    auto node = std::make_shared<DesignerNode>();
    node->progId = progId;
    node->name = FirstWord(name).first;
    CheckBlockName(node->name, fileName, first, depth);
    node->indent = LeadingBlanks(lines[first].text);
    node->beginLine = lines[first];
    // The items are parsed at this node's own depth. The caller has already added one level for
    // the nesting, and ParseItems makes the depth check itself.
    auto close = ParseItems(lines, first + 1, node->items, node, false, fileName, depth);
    node->endLine = lines[close];
    next = close + 1;
    return node;
}

DesignerHead CheckNode(const std::vector<SourceLineView>& lines, std::size_t first, std::size_t& next,
                       std::string_view fileName, std::size_t depth);

// ParseItems' checks, in its order and with its messages; answers the closing line's index.
std::size_t CheckItems(const std::vector<SourceLineView>& lines, std::size_t index, bool inGroup,
                       std::string_view fileName, std::size_t depth) {
    // The same walk as ParseItems, with the same errors at the same lines, but it keeps nothing
    // and answers only the index of the closing line.
    if (depth > MaxDesignerNesting)
        BadFormat(fileName, index - 1,
                  "blocks nested deeper than " + std::to_string(MaxDesignerNesting) + " levels");
    while (index < lines.size()) {
        const std::string_view word = FirstWordView(lines[index].text).first;
        if (vb::EqualsNoCase(word, "End")) {
            if (inGroup)
                BadFormat(fileName, index, "\"End\" inside a property group");
            return index;
        }
        if (vb::EqualsNoCase(word, "EndProperty")) {
            if (!inGroup)
                BadFormat(fileName, index, "\"EndProperty\" without \"BeginProperty\"");
            return index;
        }
        if (vb::EqualsNoCase(word, "BeginProperty")) {
            // Scanning resumes on the line after the group's EndProperty, as ParseItems does with
            // close + 1.
            index = CheckItems(lines, index + 1, true, fileName, depth + 1) + 1;
            continue;
        }
        if (vb::EqualsNoCase(word, "Begin") && !inGroup) {
            std::size_t next = 0;
            CheckNode(lines, index, next, fileName, depth + 1);
            index = next;
            continue;
        }
        ++index;
    }
    BadFormat(fileName, lines.empty() ? 0 : lines.size() - 1,
              inGroup ? "\"BeginProperty\" without \"EndProperty\"" : "\"Begin\" without \"End\"");
}

// ParseNode's checks.
DesignerHead CheckNode(const std::vector<SourceLineView>& lines, std::size_t first, std::size_t& next,
                       std::string_view fileName, std::size_t depth) {
    if (first >= lines.size())
        BadFormat(fileName, first, "designer block expected");
    const auto [word, rest] = FirstWordView(lines[first].text);
    if (!vb::EqualsNoCase(word, "Begin"))
        BadFormat(fileName, first, "\"Begin\" expected");
    const auto [progId, name] = FirstWordView(rest);
    const std::string_view blockName = FirstWordView(name).first;
    CheckBlockName(blockName, fileName, first, depth);
    next = CheckItems(lines, first + 1, false, fileName, depth) + 1;
    // The views point into the text of lines, so they are valid only while that text lives.
    return {progId, blockName};
}

} // namespace

// The outermost block counts as depth 1, which is the same starting depth that ParseDesigner uses.
DesignerHead CheckDesigner(const std::vector<SourceLineView>& lines, std::size_t first, std::size_t& next,
                           std::string_view fileName) {
    return CheckNode(lines, first, next, fileName, 1);
}

std::shared_ptr<DesignerNode> ParseDesigner(const std::vector<SourceLine>& lines, std::size_t first,
                                            std::size_t& next, std::string_view fileName) {
    return ParseNode(lines, first, next, fileName, 1);
}

// The lines come back in tree order: the Begin line, then the items with any groups and nested
// controls expanded in place, then the End line.
std::vector<SourceLine> SerializeDesigner(const DesignerNode& root) {
    std::vector<SourceLine> out;
    AppendNode(root, out);
    return out;
}

// Only the node's direct items are searched, and the name is matched without regard to case.
// Properties inside groups and inside nested controls are never returned, and the first match
// wins.
DesignerItem* DesignerNode::FindProperty(std::string_view propertyName) {
    for (auto& item : items)
        if (item.kind == DesignerItem::Kind::Property && vb::EqualsNoCase(item.name, propertyName))
            return &item;
    return nullptr;
}

const DesignerItem* DesignerNode::FindProperty(std::string_view propertyName) const {
    // The const overload reuses the non-const search, so the two overloads always agree.
    return const_cast<DesignerNode*>(this)->FindProperty(propertyName);
}

DesignerItem* DesignerNode::FindGroup(std::string_view groupName) {
    for (auto& item : items)
        if (item.kind == DesignerItem::Kind::Group && vb::EqualsNoCase(item.name, groupName))
            return &item;
    return nullptr;
}

// The position of the found item is computed from its pointer into the items vector. Erasing it
// shifts the later items, so pointers taken earlier into items no longer point where they did.
bool DesignerNode::RemoveProperty(std::string_view propertyName) {
    const DesignerItem* found = FindProperty(propertyName);
    if (!found)
        return false;
    items.erase(items.begin() + (found - items.data()));
    return true;
}

// A value that is already set changes nothing and leaves changed untouched, provided the comments
// are equal or equal apart from surrounding blanks. This is what keeps a component clean when a
// property is set to the value it already has.
void DesignerNode::SetProperty(std::string_view propertyName, std::string value, std::string comment) {
    if (auto* existing = FindProperty(propertyName)) {
        if (existing->value == value &&
            (existing->comment == comment || vb::TrimBlanks(existing->comment) == vb::TrimBlanks(comment)))
            return;
        existing->value = std::move(value);
        existing->comment = std::move(comment);
        existing->changed = true;
        return;
    }
    DesignerItem item;
    item.kind = DesignerItem::Kind::Property;
    item.name = std::string(propertyName);
    item.value = std::move(value);
    item.comment = std::move(comment);
    item.changed = true;
    item.line.text.clear();
    // Alphabetical place among the direct properties and groups; before the nested controls.
    auto at = items.end();
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->kind == DesignerItem::Kind::Control) {
            at = it;
            break;
        }
        if ((it->kind == DesignerItem::Kind::Property || it->kind == DesignerItem::Kind::Group) &&
            vb::CompareNoCase(it->name, propertyName) > 0) {
            at = it;
            break;
        }
    }
    // The line text is built now, at the node's indent plus three blanks, and changed stays true.
    // AppendItems therefore formats the line again and keeps this indent.
    item.line.text = FormatPropertyLine(indent + "   ", item.name, item.value, item.comment);
    // The new line takes the line end of the node's Begin line, or "\r\n" when that line end is
    // empty.
    item.line.eol = beginLine.eol.empty() ? "\r\n" : beginLine.eol;
    items.insert(at, std::move(item));
}

// The answer holds copies of the shared pointers, so the children stay alive even if they are
// later removed from this node.
std::vector<std::shared_ptr<DesignerNode>> DesignerNode::Children() const {
    std::vector<std::shared_ptr<DesignerNode>> children;
    for (const auto& item : items)
        if (item.kind == DesignerItem::Kind::Control)
            children.push_back(item.control);
    return children;
}

// The child is appended after all existing items. Its parent pointer and its indent are not set
// here.
void DesignerNode::AddChild(const std::shared_ptr<DesignerNode>& child) {
    DesignerItem item;
    item.kind = DesignerItem::Kind::Control;
    item.control = child;
    items.push_back(std::move(item));
}

// The child is matched by identity of the pointer, not by name, and only the first matching item
// is erased.
bool DesignerNode::RemoveChild(const DesignerNode* child) {
    auto it = std::find_if(items.begin(), items.end(), [&](const DesignerItem& item) {
        return item.kind == DesignerItem::Kind::Control && item.control.get() == child;
    });
    if (it == items.end())
        return false;
    items.erase(it);
    return true;
}

// Every line gets "\r\n" as its line end. The properties are kept in the given order and are not
// sorted, and they are not marked changed, so their preformatted lines are written as they are.
std::shared_ptr<DesignerNode>
NewDesignerNode(std::string progId, std::string name, std::string indent,
                const std::vector<std::pair<std::string, std::string>>& properties) {
    auto node = std::make_shared<DesignerNode>();
    node->progId = std::move(progId);
    node->name = std::move(name);
    node->indent = std::move(indent);
    node->beginLine = {node->indent + "Begin " + node->progId + " " + node->name + " ", "\r\n"};
    for (const auto& [propertyName, value] : properties) {
        DesignerItem item;
        item.kind = DesignerItem::Kind::Property;
        item.name = propertyName;
        item.value = value;
        item.line = {FormatPropertyLine(node->indent + "   ", propertyName, value, {}), "\r\n"};
        node->items.push_back(std::move(item));
    }
    node->endLine = {node->indent + "End", "\r\n"};
    return node;
}

} // namespace vbide
