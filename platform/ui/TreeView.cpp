/*
 * Holds a tree of nodes in two structures. The keyed collection owns the nodes in the order they
 * were added, which gives their indices. The tree order lives in the top-level list and in each
 * node's child list, both of which hold pointers. Node methods reach into their owner for
 * selection, sorting and siblings. TreeView::Forget clears every reference the view holds to a
 * node before that node is destroyed. The shown order is a depth-first walk through expanded
 * nodes, and row numbers, hit tests, click points and scrolling are all derived from it.
 */
#include "platform/ui/TreeView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageList.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"

namespace ui {

namespace {
bool TextLess(const Node* a, const Node* b) {
    // Comparison ignores case through vbTextCompare, so "apple" sorts before "Banana".
    return vb::StrComp(a->Text(), b->Text(), vb::vbTextCompare) < 0;
}
} // namespace

// ---- Node ----

Node::Node(TreeView* owner, std::string key, std::string text)
    : m_owner(owner), m_key(std::move(key)), m_text(std::move(text)) {}

void Node::SetKey(std::string key) {
    // Setting the same key returns early, so the node's own key is never checked against the
    // collection. After a change, KeysChanged runs.
    if (key == m_key)
        return;
    m_owner->m_nodes.RequireUnusedKey(key);
    m_key = std::move(key);
    m_owner->m_nodes.KeysChanged();
}

void Node::SetText(std::string text) {
    m_text = std::move(text);
    // A new text can move the node among its siblings when its parent, or the tree for a top-level
    // node, is sorted.
    m_owner->SortSiblings(m_parent);
}

void Node::SetImage(std::string key) {
    // The key is checked against the image list before it is stored, so a raise leaves the old
    // image in place.
    ImageList::CheckImage(m_owner->m_imageList, key);
    m_image = std::move(key);
}

void Node::SetSelectedImage(std::string key) {
    ImageList::CheckImage(m_owner->m_imageList, key);
    m_selectedImage = std::move(key);
}

bool Node::Selected() const {
    return m_owner->m_selected == this;
}

void Node::SetSelected(bool value) {
    // This changes the selection directly, with no events. Setting false clears the selection only
    // when this node holds it.
    if (value)
        m_owner->m_selected = this;
    else if (Selected())
        m_owner->m_selected = nullptr;
}

void Node::SetSorted(bool value) {
    m_sorted = value;
    // Turning sorting on sorts the children at once. Turning it off leaves them in their current
    // order.
    if (value)
        m_owner->SortSiblings(this);
}

int Node::Index() const {
    // This is the node's place in the collection, in add order, not its place among its siblings.
    return m_owner->m_nodes.IndexOf(this);
}

Node* Node::Next() const {
    const auto& siblings = m_owner->m_nodes.SiblingsOf(m_parent);
    const auto at = std::find(siblings.begin(), siblings.end(), this);
    // Returns null for the last sibling.
    return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
}

Node* Node::Previous() const {
    const auto& siblings = m_owner->m_nodes.SiblingsOf(m_parent);
    const auto at = std::find(siblings.begin(), siblings.end(), this);
    return at == siblings.begin() || at == siblings.end() ? nullptr : *(at - 1);
}

Node* Node::FirstSibling() const {
    // The sibling list contains this node, so it is never empty here.
    return m_owner->m_nodes.SiblingsOf(m_parent).front();
}
Node* Node::LastSibling() const {
    return m_owner->m_nodes.SiblingsOf(m_parent).back();
}

Node* Node::Root() const {
    const Node* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return const_cast<Node*>(node);
}

std::string Node::FullPath() const {
    // Recursion builds the path from the root down: root "Root" with child "Leaf" and separator
    // "/" gives "Root/Leaf".
    return m_parent ? m_parent->FullPath() + m_owner->m_pathSeparator + m_text : m_text;
}

bool Node::Visible() const {
    // A node counts as visible when every ancestor is expanded. Scrolling is not considered.
    for (const Node* up = m_parent; up; up = up->m_parent)
        if (!up->m_expanded)
            return false;
    return true;
}

bool Node::EnsureVisible() {
    bool changed = false;
    // Every collapsed ancestor is expanded directly, and no Expand event is raised.
    for (Node* up = m_parent; up; up = up->m_parent)
        if (!up->m_expanded)
            up->m_expanded = changed = true;
    const int row = m_owner->RowOf(*this);
    // At least one row is assumed to fit. With Height 1500 and RowHeight 300, 5 rows fit, so a
    // node on row 7 with top row 0 moves the top row to 3, showing rows 3 to 7.
    const int rows = std::max(1, static_cast<int>(m_owner->Height() / m_owner->RowHeight()));
    if (row < m_owner->m_topRow) {
        m_owner->m_topRow = row;
        changed = true;
    } else if (row >= m_owner->m_topRow + rows) {
        m_owner->m_topRow = row - rows + 1;
        changed = true;
    }
    return changed;
}

// ---- Nodes ----

std::vector<Node*>& Nodes::SiblingsOf(Node* parent) {
    // A null parent stands for the top level.
    return parent ? parent->m_children : m_top;
}

Node& Nodes::Item(const NodeRef& ref) {
    if (ref.m_node) {
        // A node given by pointer must be in this collection: an index of 0 means it was not
        // found, because indices count from 1.
        if (IndexOf(ref.m_node) == 0)
            RaiseElementNotFound("TreeView");
        return *ref.m_node;
    }
    if (ref.m_index)
        return KeyedCollection::Item(*ref.m_index);
    if (!ref.m_key)
        RaiseElementNotFound("TreeView");
    return KeyedCollection::Item(*ref.m_key);
}

void Nodes::Place(Node& node, Node* parent, std::size_t at) {
    auto& siblings = SiblingsOf(parent);
    node.m_parent = parent;
    // The position is clamped to the list size, so any larger value appends.
    siblings.insert(siblings.begin() + static_cast<long>(std::min(at, siblings.size())), &node);
}

void Nodes::Detach(Node& node) {
    std::erase(SiblingsOf(node.m_parent), &node);
    node.m_parent = nullptr;
}

Node& Nodes::Add(const NodeRef& relative, std::optional<int> relationship, std::string key, std::string text,
                 std::string image, std::string selectedImage) {
    // The relationship defaults to tvwNext. All checks run before the node is created, so a raise
    // leaves the tree unchanged.
    const int how = relationship.value_or(tvwNext);
    if (how < tvwFirst || how > tvwChild)
        vb::Raise(vb::err::InvalidProcedureCall, "TreeView");
    Node* anchor = relative.Empty() ? nullptr : &Item(relative);
    RequireUnusedKey(key);
    ImageList::CheckImage(m_owner->m_imageList, image);
    ImageList::CheckImage(m_owner->m_imageList, selectedImage);

    auto owned = std::make_unique<Node>(m_owner, std::move(key), std::move(text));
    Node& node = *owned;
    node.m_image = std::move(image);
    node.m_selectedImage = std::move(selectedImage);
    // The node always goes to the end of the collection, whatever its place in the tree, so Index
    // follows add order.
    Insert(static_cast<std::size_t>(Count()), std::move(owned));
    if (!anchor) {
        // Without a relative the node is appended at the top level, whatever the relationship.
        Place(node, nullptr, m_top.size());
    } else if (how == tvwChild) {
        Place(node, anchor, anchor->m_children.size());
    } else {
        auto& siblings = SiblingsOf(anchor->m_parent);
        const auto at =
            static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), anchor) - siblings.begin());
        // With siblings A, B and C and anchor B (at 1): tvwFirst places at 0, tvwLast at 3,
        // tvwNext at 2, and the remaining relationship at 1, before B.
        const std::size_t place = how == tvwFirst  ? 0
                                  : how == tvwLast ? siblings.size()
                                  : how == tvwNext ? at + 1
                                                   : at;
        Place(node, anchor->m_parent, place);
    }
    // Sorting after placement can move the new node away from the requested spot.
    m_owner->SortSiblings(node.m_parent);
    return node;
}

void Nodes::Remove(const NodeRef& ref) {
    Node& node = Item(ref);
    // The node leaves its parent's list first, so no list still points at it once it is freed.
    Detach(node);
    // The subtree, deepest first, so that every node is forgotten before it goes.
    std::vector<Node*> doomed{&node};
    // The list grows while it is walked, so every descendant is collected. Indices are used
    // because insert can invalidate iterators.
    for (std::size_t i = 0; i < doomed.size(); ++i)
        doomed.insert(doomed.end(), doomed[i]->m_children.begin(), doomed[i]->m_children.end());
    for (Node* gone : doomed)
        m_owner->Forget(*gone);
    // The nodes are destroyed only here, after Forget has cleared every reference to them.
    std::erase_if(Elements(), [&](const auto& owned) {
        return std::find(doomed.begin(), doomed.end(), owned.get()) != doomed.end();
    });
}

void Nodes::BeforeClear() {
    // Every node is forgotten and the top list is emptied. The child lists go with their nodes,
    // and scrolling returns to the first row.
    for (const auto& node : Elements())
        m_owner->Forget(*node);
    m_top.clear();
    m_owner->m_topRow = 0;
}

// ---- TreeView ----

TreeView::TreeView(Host* host, std::string name, int index)
    : Control(host, std::move(name), "TreeView", index) {}

Node* TreeView::SelectedItem() const {
    Touch();
    return m_selected;
}

void TreeView::SetSelectedItem(Node* node) {
    Touch();
    // A non-null node goes through Item, which raises unless it belongs to this tree.
    m_selected = node ? &m_nodes.Item(node) : nullptr;
}

ImageList* TreeView::GetImageList() const {
    Touch();
    return m_imageList;
}
void TreeView::SetImageList(ImageList* list) {
    Touch();
    m_imageList = list;
}
bool TreeView::Checkboxes() const {
    Touch();
    return m_checkboxes;
}
void TreeView::SetCheckboxes(bool value) {
    Touch();
    m_checkboxes = value;
}
int TreeView::LabelEdit() const {
    Touch();
    return m_labelEdit;
}
void TreeView::SetLabelEdit(int value) {
    Touch();
    if (value != tvwAutomatic && value != tvwManual)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_labelEdit = value;
}
bool TreeView::Sorted() const {
    Touch();
    return m_sorted;
}
void TreeView::SetSorted(bool value) {
    Touch();
    m_sorted = value;
    // The tree's flag sorts only the top level. Children follow their own parent node's Sorted.
    SortSiblings(nullptr);
}
bool TreeView::HideSelection() const {
    Touch();
    return m_hideSelection;
}
void TreeView::SetHideSelection(bool value) {
    Touch();
    m_hideSelection = value;
}
int TreeView::LineStyle() const {
    Touch();
    return m_lineStyle;
}
void TreeView::SetLineStyle(int value) {
    Touch();
    if (value < 0 || value > 1)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_lineStyle = value;
}
int TreeView::Style() const {
    Touch();
    return m_style;
}
void TreeView::SetStyle(int value) {
    Touch();
    if (value < 0 || value > 7)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_style = value;
}
double TreeView::Indentation() const {
    Touch();
    return m_indentation;
}
void TreeView::SetIndentation(double value) {
    Touch();
    if (value < 0)
        vb::Raise(vb::err::InvalidPropertyValue, Name());
    m_indentation = value;
}
const std::string& TreeView::PathSeparator() const {
    Touch();
    return m_pathSeparator;
}
void TreeView::SetPathSeparator(std::string value) {
    Touch();
    m_pathSeparator = std::move(value);
}

void TreeView::SortSiblings(Node* parent) {
    const bool sorted = parent ? parent->m_sorted : m_sorted;
    if (!sorted)
        return;
    auto& siblings = m_nodes.SiblingsOf(parent);
    // stable_sort keeps nodes with equal text in their current order.
    std::stable_sort(siblings.begin(), siblings.end(), TextLess);
}

void TreeView::Forget(const Node& node) {
    if (m_selected == &node)
        m_selected = nullptr;
    // Both the selection and any label edit are cleared of the node.
    m_labelEditing.Forget(&node);
}

std::vector<Node*> TreeView::ShownNodes() const {
    std::vector<Node*> shown;
    // The top list is pushed in reverse so that popping yields it in order, giving a pre-order
    // walk. With top [A, B] and A expanded over [A1, A2], the result is A, A1, A2, B.
    std::vector<Node*> pending(m_nodes.m_top.rbegin(), m_nodes.m_top.rend());
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        shown.push_back(node);
        if (node->m_expanded)
            pending.insert(pending.end(), node->m_children.rbegin(), node->m_children.rend());
    }
    return shown;
}

int TreeView::RowOf(const Node& node) const {
    const auto shown = ShownNodes();
    const auto at = std::find(shown.begin(), shown.end(), &node);
    // Returns -1 for a node under a collapsed ancestor.
    return at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
}

double TreeView::RowHeight() const {
    // Text height plus two pixels, in twips.
    return ui::TextHeight(GetFont(), "X") + 2 * TwipsPerPixel;
}

Node* TreeView::HitTest(double x, double y) const {
    Touch();
    // Points left of 0 or past the width miss. Y is not limited by the height, so a point past the
    // last shown row returns null.
    if (x < 0 || y < 0 || x >= Width())
        return nullptr;
    const auto shown = ShownNodes();
    const auto row =
        static_cast<std::size_t>(std::floor(y / RowHeight())) + static_cast<std::size_t>(m_topRow);
    return row < shown.size() ? shown[row] : nullptr;
}

std::pair<double, double> TreeView::NodePoint(const Node& node) const {
    Touch();
    RequireShown(node);
    int depth = 0;
    for (const Node* up = node.m_parent; up; up = up->m_parent)
        ++depth;
    const double rows = RowOf(node) - m_topRow;
    // X indents by depth plus two pixels, capped at one pixel inside the width, and y is the
    // middle of the node's row.
    return {std::min(depth * m_indentation + 2 * TwipsPerPixel, std::max(0.0, Width() - TwipsPerPixel)),
            (rows + 0.5) * RowHeight()};
}

void TreeView::RequireShown(const Node& node) const {
    if (node.m_owner != this || RowOf(node) < 0)
        vb::Raise(vb::err::InvalidProcedureCall, Name(),
                  "The node \"" + node.m_text + "\" does not show in " + Name());
}

void TreeView::StartLabelEdit() {
    Touch();
    m_labelEditing.Start(m_selected, Live());
}

void TreeView::UserClickNode(Node& node, int button, int shift) {
    Touch();
    RequireShown(node);
    if (!VisibleRaw() || !EnabledRaw())
        return;
    // The node is already shown, since RequireShown passed, so this only scrolls its row into view
    // before NodePoint measures it.
    node.EnsureVisible();
    const auto [x, y] = NodePoint(node);
    UserMouseDown(button, shift, x, y);
    // The order is MouseDown, then selection and NodeClick for the left button, then MouseUp, then
    // Click.
    if (button == vbLeftButton) {
        m_selected = &node;
        if (Live())
            NodeClick.Raise(node);
    }
    UserMouseUp(button, shift, x, y);
    if (button == vbLeftButton && Live())
        Click.Raise();
}

void TreeView::UserCheckNode(Node& node) {
    Touch();
    RequireShown(node);
    if (!VisibleRaw() || !EnabledRaw() || !m_checkboxes)
        return;
    TakeFocus();
    // The check mark toggles even when the control is not live. Only the event depends on it.
    node.m_checked = !node.m_checked;
    if (Live())
        NodeCheck.Raise(node);
}

void TreeView::UserExpandNode(Node& node, bool expanded) {
    Touch();
    RequireShown(node);
    // Nodes without children, and nodes already in the requested state, are ignored.
    if (!VisibleRaw() || !EnabledRaw() || node.m_children.empty() || node.m_expanded == expanded)
        return;
    node.m_expanded = expanded;
    if (Live())
        (expanded ? Expand : Collapse).Raise(node);
}

void TreeView::UserEditLabel(Node& node, const std::string& text) {
    Touch();
    RequireShown(node);
    if (!VisibleRaw() || !EnabledRaw() || m_labelEdit != tvwAutomatic)
        return;
    TakeFocus();
    m_selected = &node;
    // The node is selected first because StartLabelEdit edits the selected node. Typing follows
    // only if editing began.
    StartLabelEdit();
    if (m_labelEditing.Editing())
        UserTypeLabel(text);
}

void TreeView::UserTypeLabel(const std::string& text) {
    Touch();
    m_labelEditing.Type(text, Live(), Name());
}

void TreeView::UserCancelLabelEdit() {
    Touch();
    m_labelEditing.Cancel();
}

void TreeView::CaptureDesign() {
    // No nodes are captured, and RestoreDesign empties the tree.
    Control::CaptureDesign();
}

void TreeView::RestoreDesign() {
    m_nodes.Clear();
    Control::RestoreDesign();
}

void TreeView::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &TreeView::GetFont, &TreeView::SetFont, Font{});
    list.Add("Checkboxes", &TreeView::Checkboxes, &TreeView::SetCheckboxes, Defaults::Checkboxes);
    list.Add("LabelEdit", &TreeView::LabelEdit, &TreeView::SetLabelEdit, Defaults::LabelEdit);
    list.Add("Sorted", &TreeView::Sorted, &TreeView::SetSorted, Defaults::Sorted);
    list.Add("HideSelection", &TreeView::HideSelection, &TreeView::SetHideSelection, Defaults::HideSelection);
    list.Add("LineStyle", &TreeView::LineStyle, &TreeView::SetLineStyle, Defaults::LineStyle);
    list.Add("Style", &TreeView::Style, &TreeView::SetStyle, Defaults::Style);
    list.Add("Indentation", &TreeView::Indentation, &TreeView::SetIndentation, Defaults::Indentation);
    list.Add("PathSeparator", &TreeView::PathSeparator, &TreeView::SetPathSeparator, Defaults::PathSeparator);
}

} // namespace ui
