// The example form examples/splitter/frmSplitterDemo.frm: two splitters, a horizontal one holding a
// vertical one and a text box, read from their form file's property lines and written back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/vbide/DesignerBlock.h"
#include "platform/vbide/SourceText.h"
#include "splitter/SplitterTestForm.h"

namespace TamsikSplitter::test {
namespace {

Rect RectOf(const ui::Control& c) {
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

std::shared_ptr<vbide::DesignerNode> ReadDesign() {
    std::ifstream in(TAMSIK_SPLITTER_EXAMPLE, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto text = vbide::SourceText::Parse(bytes.str());
    for (std::size_t i = 0; i < text.Count(); ++i) {
        if (text[i].text.rfind("Begin ", 0) == 0) {
            std::size_t next = 0;
            return vbide::ParseDesigner(text.Lines(), i, next, "frmSplitterDemo.frm");
        }
    }
    ADD_FAILURE() << "no designer block in " << TAMSIK_SPLITTER_EXAMPLE;
    return std::make_shared<vbide::DesignerNode>();
}

// The property lines of a control as its property bag: text values, quotes removed.
ui::PropertyBag BagOf(const vbide::DesignerNode& node) {
    ui::PropertyBag bag;
    for (const auto& item : node.items) {
        if (item.kind != vbide::DesignerItem::Kind::Property)
            continue;
        std::string value = item.value;
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        bag.WriteValue(item.name, vb::Variant(value));
    }
    return bag;
}

// The form as the form file designs it; the controls read their property lines as the form loads.
class frmSplitterDemo : public ui::Form {
public:
    tqvSplitter2 splMain{this, "splMain"};
    tqvSplitter2 splTop{this, "splTop"};
    ui::ListBox lstProjects{this, "lstProjects"};
    ui::TextBox txtDetails{this, "txtDetails"};
    ui::TextBox txtLog{this, "txtLog"};

    explicit frmSplitterDemo(const vbide::DesignerNode& design) : Form("frmSplitterDemo") {
        SetClientSize(9000, 6000);
        Load(design, nullptr);
        splMain.Resize.Handle(
            [this] { txtLog.SetText("Bar at " + std::to_string(splMain.SplitterTop()) + " twips"); });
    }

private:
    void Load(const vbide::DesignerNode& node, ui::Control* container) {
        for (const auto& child : node.Children()) {
            ui::Control* control = FindControl(child->name);
            ASSERT_NE(control, nullptr) << child->name;
            control->SetContainer(container);
            control->LoadProperties(BagOf(*child));
            Load(*child, control);
        }
    }
};

// The extender's lines are the host's; the rest is what the control itself writes.
bool IsExtenderProperty(const std::string& name) {
    for (const char* extender : {"Height", "Left", "TabIndex", "Top", "Width", "_ExtentX", "_ExtentY"})
        if (name == extender)
            return true;
    return false;
}

TEST(SplitterExample, TheFormFileLaysOutBothSplittersAndIsWrittenBackAsRead) {
    const auto design = ReadDesign();
    auto form = ui::New<frmSplitterDemo>(*design);
    form->Show();
    // Showing paints the splitters: their contained controls are laid out.
    form->splMain.Paint();
    form->splTop.Paint();

    EXPECT_EQ(RectOf(form->splTop), (Rect{0, 0, 8760, 3570}));
    EXPECT_EQ(RectOf(form->txtLog), (Rect{0, 3660, 8760, 2100}));
    EXPECT_EQ(RectOf(form->lstProjects), (Rect{0, 0, 2970, 3570}));
    EXPECT_EQ(RectOf(form->txtDetails), (Rect{3060, 0, 5700, 3570}));
    EXPECT_EQ(form->txtLog.Text(), "Bar at 3600 twips");

    for (const auto& [control, node] : {std::pair{&form->splMain, design->Children()[0]},
                                        std::pair{&form->splTop, design->Children()[0]->Children()[0]}}) {
        ui::PropertyBag written;
        control->WriteTo(written);
        std::size_t own = 0;
        for (const auto& item : node->items) {
            if (item.kind != vbide::DesignerItem::Kind::Property || IsExtenderProperty(item.name))
                continue;
            ++own;
            EXPECT_EQ(written.ReadProperty<std::string>(item.name, "<missing>"), item.value) << item.name;
        }
        EXPECT_EQ(written.Count(), own) << node->name;
    }
}

TEST(SplitterExample, DraggingTheOuterBarLaysOutTheInnerSplitterAgain) {
    const auto design = ReadDesign();
    auto form = ui::New<frmSplitterDemo>(*design);
    form->Show();
    form->splMain.Paint();
    form->splTop.Paint();

    // The bar's grab area starts 20 twips above the bar (3580 in splMain, 3700 on the form); the press
    // is 30 twips into it. The grab area has the mouse until the release: the pointer moves on over the
    // list above the bar (its top lies at 120 on the form), 1000 twips up from the press.
    auto& grab = form->splMain.imgSplitter;
    grab.UserMouseDown(1, 0, 4000, 30);
    form->lstProjects.UserMouseMove(1, 0, 4000, 3700 + 30 - 1000 - 120);
    form->lstProjects.UserMouseUp(1, 0, 4000, 3700 + 30 - 1000 - 120);

    EXPECT_EQ(form->splMain.SplitterTop(), 2600);
    EXPECT_EQ(RectOf(form->splTop), (Rect{0, 0, 8760, 2570}));
    EXPECT_EQ(RectOf(form->lstProjects), (Rect{0, 0, 2970, 2570}));
    EXPECT_EQ(RectOf(form->txtDetails), (Rect{3060, 0, 5700, 2570}));
    EXPECT_EQ(RectOf(form->txtLog), (Rect{0, 2660, 8760, 3100}));
    EXPECT_EQ(form->txtLog.Text(), "Bar at 2600 twips");
}

} // namespace
} // namespace TamsikSplitter::test
