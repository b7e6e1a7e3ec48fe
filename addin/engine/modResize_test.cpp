/*
 * Tests ResizeForm's proportional layout. Most tests build a borderless frmLayout, call ResizeForm
 * once to register it at 6000 x 4000, move the window, call again and compare control places with
 * the registered ones scaled by whole, truncated percentages. Other tests cover lines, parking,
 * re-entry, bordered windows being fitted, and the registry's process-long memory. Because
 * registrations are found by window name and never dropped, every window takes a fresh name from
 * UniqueName unless a test reuses one on purpose.
 */
#include "addin/engine/modResize.h"

#include <gtest/gtest.h>

#include "platform/ui/Controls.h"
#include "platform/ui/Lists.h"

namespace {

// Registrations live for the process: every window of these tests has a name of its own.
std::string UniqueName() {
    // Incremented before use, so names start at frmLayout1 and none repeats within the process.
    static int n = 0;
    return "frmLayout" + std::to_string(++n);
}

// One control for each case the rules tell apart: plain, button, tagged, untagged, combo, parked,
// slightly negative, line, and a timer with no place.
class frmLayout : public ui::Form {
public:
    ui::TextBox txtPlain{this, "txtPlain"};
    ui::CommandButton cmdApply{this, "cmdApply"};
    ui::TextBox txtIgnore{this, "txtIgnore"};
    ui::TextBox txtNoTag{this, "txtNoTag"};
    ui::ComboBox cboDelimiter{this, "cboDelimiter"};
    ui::TextBox txtParked{this, "txtParked"};
    ui::TextBox txtNegative{this, "txtNegative"};
    ui::Line linRule{this, "linRule"};
    ui::Timer tmrPoll{this, "tmrPoll"}; // no place: skipped

    explicit frmLayout(std::string name = UniqueName(), int border = ui::vbBSNone) : Form(std::move(name)) {
        SetBorderStyle(border);
        Move(0, 0, 6000, 4000); // borderless: inner size = outer size
        txtPlain.Move(120, 360, 5415, 1815);
        cmdApply.Move(125, 200, 1335, 375);
        txtIgnore.SetTag("IGNORE");
        txtIgnore.Move(100, 100, 1000, 300);
        txtNoTag.Move(100, 100, 1000, 300);
        // Only three values are given, so the combo keeps its own height.
        cboDelimiter.Move(300, 300, 2000);
        // Left edge -74880 is parked; ActualPos gives back the real 120.
        txtParked.Move(120 - 75000, 360, 1000, 300);
        txtNegative.Move(-30, 50, 1000, 300);
        // The line's first end point is parked too, at -74900 (real 100).
        linRule.SetX1(100 - 75000);
        linRule.SetX2(500);
        linRule.SetY1(40);
        linRule.SetY2(40);
    }
};

// Doubles, so EXPECT_DOUBLE_EQ compares against the control accessors' values exactly.
struct Place {
    double left, top, width, height;
};

Place PlaceOf(const ui::Control& c) {
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

void ExpectPlace(const ui::Control& c, Place p) {
    // Adds the control's name to any failure below.
    SCOPED_TRACE(c.Name());
    EXPECT_DOUBLE_EQ(c.Left(), p.left);
    EXPECT_DOUBLE_EQ(c.Top(), p.top);
    EXPECT_DOUBLE_EQ(c.Width(), p.width);
    EXPECT_DOUBLE_EQ(c.Height(), p.height);
}

// Registers the window at 6000 x 4000, resizes it and lays it out again.
struct ScaleCase {
    const char* name;
    double width, height;
    bool moveOnly;
    const char* tag;
    const char* control;
    Place expected;
};
// Prints only the case name, so failure messages stay short.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class Scaling : public ::testing::TestWithParam<ScaleCase> {};

// TwiceTheSize traced: 12000 / 6000 = 200 % and 8000 / 4000 = 200 %, so left 120 becomes 240 and
// width 5415 becomes 10830.
TEST_P(Scaling, PlacesControlsInProportion) {
    const auto& c = GetParam();
    frmLayout form;
    form.Load();
    modResize::ResizeForm(form, c.moveOnly, c.tag);
    form.Move(0, 0, c.width, c.height);
    modResize::ResizeForm(form, c.moveOnly, c.tag);
    ExpectPlace(*form.FindControl(c.control), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Scaling,
    ::testing::Values(
        ScaleCase{"TwiceTheSize", 12000, 8000, false, "IGNORE", "txtPlain", {240, 720, 10830, 3630}},
        ScaleCase{"LessThanOnePercentMovesNothing",
                  6059,
                  4039,
                  false,
                  "IGNORE",
                  "txtPlain",
                  {120, 360, 5415, 1815}},
        // 150 %: 5415 * 150 \ 100 = 8122 (8122.5 truncated); 120 % of 1815 = 2178.
        ScaleCase{"Truncated", 9000, 4800, false, "IGNORE", "txtPlain", {180, 432, 8122, 2178}},
        ScaleCase{"ButtonOnlyMoves", 9000, 8000, false, "IGNORE", "cmdApply", {187, 400, 1335, 375}},
        ScaleCase{"TaggedOnlyMoves", 12000, 8000, false, "IGNORE", "txtIgnore", {200, 200, 1000, 300}},
        ScaleCase{"MoveOnlyMovesAll", 12000, 8000, true, "", "txtPlain", {240, 720, 5415, 1815}},
        // An empty tag argument matches nothing: a control without a Tag is resized.
        ScaleCase{"EmptyTagMatchesNothing", 12000, 8000, false, "", "txtNoTag", {200, 200, 2000, 600}},
        // A combo box's height cannot be set: it still gets its place and width.
        ScaleCase{"ComboGetsPlaceAndWidth", 12000, 8000, false, "", "cboDelimiter", {600, 600, 4000, 315}},
        // Parked by a tab strip: registered at its real place, stays parked.
        ScaleCase{"ParkedStaysParked", 12000, 8000, false, "", "txtParked", {240 - 75000, 720, 2000, 600}},
        // Slightly negative is an ordinary place.
        ScaleCase{
            "SlightlyNegativeIsNotParked", 12000, 8000, false, "", "txtNegative", {-60, 100, 2000, 600}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// At 12000 x 6000 (200 % across, 150 % down), X2 goes from 500 to 1000, Y from 40 to 60, and the
// parked X1 scales its real 100 to 200 and stays parked.
TEST(ModResize, LinesKeepTheirEndPointsInProportionWhateverMoveOnlySays) {
    for (bool moveOnly : {false, true}) {
        frmLayout form;
        form.Load();
        modResize::ResizeForm(form, moveOnly, "");
        form.Move(0, 0, 12000, 6000);
        modResize::ResizeForm(form, moveOnly, "");
        EXPECT_DOUBLE_EQ(form.linRule.X1(), 200 - 75000);
        EXPECT_DOUBLE_EQ(form.linRule.X2(), 1000);
        EXPECT_DOUBLE_EQ(form.linRule.Y1(), 60);
        EXPECT_DOUBLE_EQ(form.linRule.Y2(), 60);
    }
}

// 75000 is added back only at -37500 or further left; -37499 and -100 are ordinary places.
TEST(ModResize, ActualPosUndoesOnlyRealParking) {
    struct Case {
        long pos, actual;
    };
    for (const Case& c : {Case{-74880, 120}, Case{-37500, 37500}, Case{-37499, -37499}, Case{-100, -100},
                          Case{0, 0}, Case{500, 500}})
        EXPECT_EQ(modResize::ActualPos(c.pos), c.actual) << c.pos;
}

// At top 30000 the call registers nothing, so FindForm answers -1.
TEST(ModResize, AWindowParkedOffTheScreenIsNotLaidOut) {
    frmLayout form;
    form.Load();
    form.SetTop(30000);
    modResize::ResizeForm(form, false, "");
    EXPECT_EQ(modResize::FindForm(form), -1);
    form.SetTop(0);
    modResize::ResizeForm(form, false, ""); // registered now, at its present size
    EXPECT_GE(modResize::FindForm(form), 0);
}

TEST(ModResize, CallsDuringALayoutDoNothing) {
    class frmReentrant : public frmLayout {
    public:
        int resizes = 0;

    protected:
        // Every resize event calls ResizeForm, so the count shows how many events the layout
        // itself raised while it ran.
        void Form_Resize() override {
            ++resizes;
            modResize::ResizeForm(*this, false, ""); // as the options dialog's resize handler does
        }
    } form;
    form.SetBorderStyle(ui::vbSizable);
    form.Show(); // resize 1: registers (fitting and giving the size back: resizes 2 to 5 turned away)
    EXPECT_EQ(form.resizes, 5);
    EXPECT_DOUBLE_EQ(form.Width(), 6000);
    EXPECT_DOUBLE_EQ(form.Height(), 4000);
}

TEST(ModResize, FirstLayoutSpreadsTheControlsOverTheMargin) {
    class frmFitted : public ui::Form {
    public:
        ui::TextBox txtOnly{this, "txtOnly"};
        frmFitted() : Form(UniqueName()) {
            SetBorderStyle(ui::vbSizable); // borders 120 wide, 420 high with the caption bar
            Move(0, 0, 6000, 5000);
            txtOnly.Move(100, 100, 1000, 1000);
        }
    } form;
    form.Load();
    modResize::ResizeForm(form, false, "");
    // Fitted to 1300 x 1600 (inner 1180 x 1180) and registered there, then given its size back
    // (inner 5880 x 4580): 498 % and 388 %.
    EXPECT_DOUBLE_EQ(form.Width(), 6000);
    EXPECT_DOUBLE_EQ(form.Height(), 5000);
    // Registered values times the whole percentages: 100 × 498 / 100 = 498 left, 1000 × 388 / 100
    // = 3880 high.
    ExpectPlace(form.txtOnly, {498, 388, 4980, 3880});
}

TEST(ModResize, AFittedWindowWithoutControlsKeepsItsSize) {
    class frmEmpty : public ui::Form {
    public:
        frmEmpty() : Form(UniqueName()) {
            SetBorderStyle(ui::vbSizable);
            Move(0, 0, 6000, 5000);
        }
    } form;
    form.Load();
    modResize::ResizeForm(form, false, "");
    EXPECT_DOUBLE_EQ(form.Width(), 6000);
    EXPECT_DOUBLE_EQ(form.Height(), 5000);
    form.Move(0, 0, 9000, 7000);
    modResize::ResizeForm(form, false, "");
    // With no controls the window still ends at its own size, both on registration and on a later
    // layout.
    EXPECT_DOUBLE_EQ(form.Width(), 9000);
}

TEST(ModResize, ControlsAddedAfterRegistrationAreLeftAlone) {
    frmLayout form;
    form.Load();
    modResize::ResizeForm(form, false, "");
    // Created after registration, so it has no registered place and the layout skips it.
    ui::TextBox late(&form, "txtLate");
    late.Move(10, 10, 100, 100);
    form.Move(0, 0, 12000, 8000);
    modResize::ResizeForm(form, false, "");
    ExpectPlace(late, {10, 10, 100, 100});
    // Registered controls still scale: 200 % in both directions.
    ExpectPlace(form.txtPlain, {240, 720, 10830, 3630});
}

TEST(ModResize, AWindowRegisteredWithoutInnerSizeIsLeftAsItIs) {
    frmLayout form;
    form.Load();
    form.Move(0, 0, 0, 0);
    // Inner size 0 x 0 is registered; every later layout leaves the window as it is.
    modResize::ResizeForm(form, false, ""); // registered at 0 x 0
    form.Move(0, 0, 6000, 4000);
    const Place before = PlaceOf(form.txtPlain);
    modResize::ResizeForm(form, false, "");
    ExpectPlace(form.txtPlain, before);
    // The width percentage answers 100 here.
    EXPECT_EQ(modResize::PerWidth(form), 100);
}

TEST(ModResize, ARecreatedWindowKeepsItsFirstRegistration) {
    const std::string name = UniqueName();
    {
        frmLayout first(name);
        first.Load();
        modResize::ResizeForm(first, false, "");
    }
    frmLayout second(name);
    second.Load();
    second.txtPlain.Move(0, 0, 100, 100); // a different design
    // The name finds the first window's registration, so this window's own design is not
    // registered.
    modResize::ResizeForm(second, false, "");
    // 6000 x 4000 against the registered 6000 x 4000 is 100 %, so txtPlain returns to the first
    // window's place.
    ExpectPlace(second.txtPlain, {120, 360, 5415, 1815}); // placed from the first registration
    EXPECT_EQ(modResize::PerHeight(second), 100.0);
}

} // namespace
