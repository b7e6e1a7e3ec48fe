#pragma once
// ui::TreeView: the common controls' tree view, with keyed nodes, images from an ImageList, check boxes,
// label editing and sorting.
//
// Rules kept from the common controls:
//   - Nodes is a keyed collection (KeyedCollection.h: counting from 1, keys, errors 35600 .. 35602),
//     counting in the order the nodes were added; that is the order of walking by index, whatever the
//     tree's shape. A relative node that does not exist is error 35601, and setting a Key another node
//     has is error 35602 as Add's is. A relationship other than tvwFirst .. tvwChild is error 5.
//   - Add without a relative puts the node last among the top-level nodes. With a relative: tvwChild
//     makes it the relative's last child, tvwFirst and tvwLast the first or last of the relative's
//     siblings, tvwNext and tvwPrevious the sibling right after or before it (tvwNext when omitted).
//   - Remove takes the node's whole subtree with it. When the selected node goes, nothing is selected.
//   - Node.Image and Node.SelectedImage name images of the tree's ImageList by key (ImageList.h:
//     CheckImage gives the errors). Child is the first child, Children the number of children, Next and
//     Previous the siblings, Root the top-level node the node lies under, FullPath the texts from the
//     top joined by PathSeparator ("\").
//   - Sorting (the tree's Sorted for the top level, a node's Sorted for its children) keeps those nodes
//     in text order as they are added and renamed; text compares without regard to case in the
//     Windows-1252 code page (vb::StrComp with vbTextCompare), equal texts keep their order.
//   - Selecting, checking or expanding from code raises nothing. NodeClick is raised for the user's
//     left click only: MouseDown, the node becomes selected, NodeClick, MouseUp, Click. A right click
//     raises MouseDown and MouseUp only and selects nothing. The user's check (Checkboxes on) toggles
//     Checked and raises NodeCheck.
//   - Label editing of the node's text as LabelEditing.h describes: StartLabelEdit (from code) or the
//     user's edit of a node (LabelEdit tvwAutomatic) raises BeforeLabelEdit(Cancel); the user's text
//     (UserTypeLabel) raises AfterLabelEdit(Cancel, NewString); Esc is UserCancelLabelEdit.
//
// Geometry, for HitTest and the user's mouse (nothing is drawn): the nodes that show (the top-level ones
// and the children of expanded nodes) stand in rows from the top, each RowHeight twips high (the
// height of a line of the control's font and 2 pixels); a node's row answers HitTest over the control's
// whole width. EnsureVisible expands the node's ancestors and scrolls so that its row is inside the
// control's height; TopRow is the first row shown.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/KeyedCollection.h"
#include "platform/ui/LabelEditing.h"

namespace ui {

class ImageList;
class TreeView;

// Relationship
inline constexpr int tvwFirst = 0;
inline constexpr int tvwLast = 1;
inline constexpr int tvwNext = 2;
inline constexpr int tvwPrevious = 3;
inline constexpr int tvwChild = 4;
// LabelEdit
inline constexpr int tvwAutomatic = 0;
inline constexpr int tvwManual = 1;

class Node {
public:
    Node(TreeView* owner, std::string key, std::string text);

    const std::string& Key() const noexcept { return m_key; }
    void SetKey(std::string key);
    const std::string& Text() const noexcept { return m_text; }
    void SetText(std::string text);
    const std::string& Tag() const noexcept { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& Image() const noexcept { return m_image; }
    void SetImage(std::string key);
    const std::string& SelectedImage() const noexcept { return m_selectedImage; }
    void SetSelectedImage(std::string key);
    bool Checked() const noexcept { return m_checked; }
    void SetChecked(bool value) { m_checked = value; }
    long ForeColor() const noexcept { return m_foreColor; }
    void SetForeColor(long value) { m_foreColor = value; }
    bool Bold() const noexcept { return m_bold; }
    void SetBold(bool value) { m_bold = value; }
    bool Expanded() const noexcept { return m_expanded; }
    void SetExpanded(bool value) { m_expanded = value; }
    bool Selected() const;
    void SetSelected(bool value);
    bool Sorted() const noexcept { return m_sorted; }
    void SetSorted(bool value);

    int Index() const;
    Node* Parent() const noexcept { return m_parent; }
    Node* Child() const noexcept { return m_children.empty() ? nullptr : m_children.front(); }
    int Children() const noexcept { return static_cast<int>(m_children.size()); }
    Node* Next() const;
    Node* Previous() const;
    Node* FirstSibling() const;
    Node* LastSibling() const;
    Node* Root() const;
    std::string FullPath() const;
    // Whether the node shows: all its ancestors are expanded.
    bool Visible() const;
    // Expands the ancestors and scrolls the node into view; answers whether it had to.
    bool EnsureVisible();

private:
    friend class TreeView;
    friend class Nodes;
    TreeView* m_owner;
    std::string m_key, m_text, m_tag, m_image, m_selectedImage;
    bool m_checked{false}, m_bold{false}, m_expanded{false}, m_sorted{false};
    long m_foreColor{color::WindowText};
    Node* m_parent{nullptr};
    std::vector<Node*> m_children;
};

// A node named by key, by index, or itself; empty: none.
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(const char* key) : m_key(key) {}
    NodeRef(std::string key) : m_key(std::move(key)) {}
    NodeRef(int index) : m_index(index) {}
    NodeRef(Node& node) : m_node(&node) {}
    NodeRef(Node* node) : m_node(node) {}
    bool Empty() const noexcept { return !m_key && !m_index && !m_node; }

private:
    friend class Nodes;
    std::optional<std::string> m_key;
    std::optional<int> m_index;
    Node* m_node{nullptr};
};

// Items() gives the nodes in index order.
class Nodes : public KeyedCollection<Node> {
public:
    explicit Nodes(TreeView* owner) : KeyedCollection("TreeView"), m_owner(owner) {}
    Node& Add(const NodeRef& relative = {}, std::optional<int> relationship = {}, std::string key = {},
              std::string text = {}, std::string image = {}, std::string selectedImage = {});
    Node& Item(const NodeRef& node);
    Node& operator()(const NodeRef& node) { return Item(node); }
    // Takes the node's whole subtree with it.
    void Remove(const NodeRef& node);

private:
    friend class Node;
    friend class TreeView;
    void BeforeClear() override;
    std::vector<Node*>& SiblingsOf(Node* parent);
    void Detach(Node& node);
    void Place(Node& node, Node* parent, std::size_t at);
    TreeView* m_owner;
    std::vector<Node*> m_top;
};

class TreeView : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr bool Checkboxes = false;
        static constexpr int LabelEdit = tvwAutomatic;
        static constexpr bool Sorted = false;
        static constexpr bool HideSelection = true;
        static constexpr int LineStyle = 0;
        static constexpr int Style = 7;
        static constexpr double Indentation = 566.9;
        static constexpr const char* PathSeparator = "\\";
    };

    TreeView(Host* host, std::string name, int index = -1);

    Nodes& GetNodes() {
        Touch();
        return m_nodes;
    }
    const Nodes& GetNodes() const {
        Touch();
        return m_nodes;
    }
    Node* SelectedItem() const;
    void SetSelectedItem(Node* node);
    ImageList* GetImageList() const;
    void SetImageList(ImageList* list);
    bool Checkboxes() const;
    void SetCheckboxes(bool value);
    int LabelEdit() const;
    void SetLabelEdit(int value);
    bool Sorted() const;
    void SetSorted(bool value);
    bool HideSelection() const;
    void SetHideSelection(bool value);
    int LineStyle() const;
    void SetLineStyle(int value);
    int Style() const;
    void SetStyle(int value);
    double Indentation() const;
    void SetIndentation(double value);
    const std::string& PathSeparator() const;
    void SetPathSeparator(std::string value);

    // The node under a point of the control (twips), nullptr when none.
    Node* HitTest(double x, double y) const;
    double RowHeight() const;
    int TopRow() const noexcept { return m_topRow; }
    // A point inside the node's row (the node must show), for the user's mouse.
    std::pair<double, double> NodePoint(const Node& node) const;
    void StartLabelEdit();
    // The node whose label is being edited, nullptr when none.
    Node* EditingNode() const noexcept { return m_labelEditing.Editing(); }

    // The user's actions. Clicking or editing a node scrolls it into view first; error 5 when the node
    // does not show (a collapsed ancestor).
    void UserClickNode(Node& node, int button = vbLeftButton, int shift = 0);
    void UserCheckNode(Node& node);
    void UserExpandNode(Node& node, bool expanded);
    // Starts an edit of the node as the user does (a click on the selected node's label; LabelEdit must
    // be tvwAutomatic, else nothing happens) and types the text.
    void UserEditLabel(Node& node, const std::string& text);
    // Ends the edit that StartLabelEdit began; error 5 when none is going on.
    void UserTypeLabel(const std::string& text);
    void UserCancelLabelEdit();

    Event<Node&> NodeClick;
    Event<Node&> NodeCheck;
    Event<Node&> Expand;
    Event<Node&> Collapse;
    Event<int&> BeforeLabelEdit;                    // Cancel
    Event<int&, const std::string&> AfterLabelEdit; // Cancel, NewString

    bool CanHaveFocus() const override { return true; }
    void CaptureDesign() override;
    void RestoreDesign() override;

protected:
    void Describe(PropertyList& list) const override;

private:
    friend class Node;
    friend class Nodes;
    std::vector<Node*> ShownNodes() const;
    int RowOf(const Node& node) const;
    void SortSiblings(Node* parent);
    void Forget(const Node& node);
    void RequireShown(const Node& node) const;

    Nodes m_nodes{this};
    Node* m_selected{nullptr};
    LabelEditing<Node> m_labelEditing{BeforeLabelEdit, AfterLabelEdit};
    ImageList* m_imageList{nullptr};
    bool m_checkboxes{Defaults::Checkboxes};
    int m_labelEdit{Defaults::LabelEdit};
    bool m_sorted{Defaults::Sorted};
    bool m_hideSelection{Defaults::HideSelection};
    int m_lineStyle{Defaults::LineStyle};
    int m_style{Defaults::Style};
    double m_indentation{Defaults::Indentation};
    std::string m_pathSeparator{Defaults::PathSeparator};
    int m_topRow{0};
};

} // namespace ui
