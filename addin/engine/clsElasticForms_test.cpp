// The elastic layout on a form of its own: lines by their end points, controls without a position.
#include "addin/engine/clsElasticForms.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A test form with a line, a timer (a control with no position properties) and a text box; the
// constructor sets the form to 6000 by 4420 twips.
class frmElastic : public ui::Form {
public:
    ui::Line linRule{this, "linRule"};
    ui::Timer tmrTick{this, "tmrTick"};
    ui::TextBox txtName{this, "txtName"};
    std::unique_ptr<clsElasticForms> layout;

    frmElastic() : Form("frmElastic") {
        SetBorderStyle(ui::vbSizable);
        Move(0, 0, 6000, 4420);
        linRule.SetX1(100);
        linRule.SetY1(1000);
        linRule.SetX2(5000);
        linRule.SetY2(1000);
        txtName.Move(300, 2000, 3000, 300);
    }

protected:
    // The layout is created in Form_Load, so the sizes it records are the design sizes set in the
    // constructor.
    void Form_Load() override {
        layout = std::make_unique<clsElasticForms>();
        layout->Form(*this);
        layout->MinWidth(3000);
        layout->MinHeight(2000);
    }
    // Resize events raised before Form_Load find no layout and are ignored.
    void Form_Resize() override {
        if (layout)
            layout->FormResize();
    }
};

class ElasticTest : public ::testing::Test {
protected:
    ~ElasticTest() override { ui::ReleaseDefaultForms(); }
};

TEST_F(ElasticTest, ScalesLinesAndControlsFromTheirDesign) {
    frmElastic& form = ui::Default<frmElastic>();
    form.Show();
    form.UserResize(12000, 8420); // twice as wide; (8420 - 420) / (4420 - 420) = twice as high
    EXPECT_EQ(form.linRule.X1(), 200);
    EXPECT_EQ(form.linRule.X2(), 10000);
    EXPECT_EQ(form.linRule.Y1(), 2000);
    EXPECT_EQ(form.txtName.Left(), 600);
    EXPECT_EQ(form.txtName.Top(), 4000);
    EXPECT_EQ(form.txtName.Width(), 6000);
    EXPECT_EQ(form.txtName.Height(), 600);

    // Each resize works from the design values, not the doubled ones: 3000 × 9000 / 6000 is 4500,
    // and a height of 4420 brings Top back to 2000.
    form.UserResize(9000, 4420);
    EXPECT_EQ(form.txtName.Width(), 4500) << "from the design values again";
    EXPECT_EQ(form.txtName.Top(), 2000);

    // The form is held at 3000 by 2000, so ry is (4420 − 420) / (2000 − 420), about 2.53, and Top
    // becomes about 790.
    form.UserResize(1000, 1000);
    EXPECT_EQ(form.Width(), 3000) << "kept at the minimum size";
    EXPECT_EQ(form.Height(), 2000);
    EXPECT_EQ(form.txtName.Width(), 1500);
    EXPECT_EQ(form.txtName.Top(), std::floor(2000 / ((4420.0 - 420) / (2000 - 420))));
}

// A minimised form is skipped entirely, so the text box keeps its design width of 3000.
TEST_F(ElasticTest, MinimisedFormsAreLeftAlone) {
    frmElastic& form = ui::Default<frmElastic>();
    form.Show();
    form.SetWindowState(ui::vbMinimized);
    form.UserResize(12000, 8420);
    EXPECT_EQ(form.txtName.Width(), 3000);
}

} // namespace
