// Dragging the bar, one row per style and orientation.
#include <gtest/gtest.h>

#include "splitter/SplitterTestForm.h"

namespace TamsikSplitter::test {
namespace {

Rect RectOf(const tqvSplitter2& s) {
    return {s.Left(), s.Top(), s.Width(), s.Height()};
}

// The host form is 12000 x 9000; the splitter sits at 1000, 800 and is 5000 x 4000, with its bar at
// SplitterLeft 2000 or SplitterTop 1500, 60 thick; MinHorizontalSize 300, MinVerticalSize 400.
const Rect kOuter{1000, 800, 5000, 4000};

struct DragRow {
    const char* what;
    long style;
    long orientation;
    double lower, upper;  // the ghost's limits while dragging
    std::int16_t lowBar;  // SplitterLeft or SplitterTop after a drag far below the lower limit
    Rect lowOuter;        // the control's outer rectangle after it
    std::int16_t highBar; // the same after a drag far beyond the upper limit
    Rect highOuter;
};
void PrintTo(const DragRow& row, std::ostream* os) {
    *os << row.what;
}

class SplitterDrag : public ::testing::TestWithParam<DragRow> {
protected:
    std::shared_ptr<frmHost> form;

    void SetUp() override { Fresh(); }

    // A new host form with the row's splitter.
    void Fresh() {
        form = LoadedHost();
        form->Contain({"", ""});
        tqvSplitter2& s = S();
        s.SetMinHorizontalSize(300);
        s.SetMinVerticalSize(400);
        s.SetSplitterLeft(2000);
        s.SetSplitterTop(1500);
        s.SetStyle(GetParam().style);
        if (GetParam().style == tqvDoublePane)
            s.SetSplitterOrientation(GetParam().orientation);
    }

    tqvSplitter2& S() { return form->splTest; }
    bool Vertical() const { return GetParam().orientation != tqvHorizontal; }
    std::int16_t Bar() { return Vertical() ? S().SplitterLeft() : S().SplitterTop(); }
    double Ghost() { return Vertical() ? S().picSplitter.Left() : S().picSplitter.Top(); }

    // The pointer, pressed at 20, 20 in the grab area, moved by `by` twips across the bar.
    void Press() { S().imgSplitter.UserMouseDown(1, 0, 20, 20); }
    void MoveBy(double by) {
        S().imgSplitter.UserMouseMove(1, 0, Vertical() ? 20 + by : 20, Vertical() ? 20 : 20 + by);
    }
    void ReleaseAt(double by) {
        S().imgSplitter.UserMouseUp(1, 0, Vertical() ? 20 + by : 20, Vertical() ? 20 : 20 + by);
    }
};

TEST_P(SplitterDrag, PressAndReleaseWithoutAMoveChangeNothing) {
    const std::int16_t bar = Bar();
    const Rect outer = RectOf(S());
    Press();
    EXPECT_TRUE(S().picSplitter.Visible());
    EXPECT_TRUE(S().Dragging());
    EXPECT_EQ(S().GhostInHostWindow(), GetParam().style != tqvDoublePane);
    ReleaseAt(0);
    EXPECT_FALSE(S().picSplitter.Visible());
    EXPECT_FALSE(S().Dragging());
    EXPECT_FALSE(S().GhostInHostWindow());
    EXPECT_EQ(Bar(), bar);
    EXPECT_EQ(RectOf(S()), outer);
}

TEST_P(SplitterDrag, TheGhostStaysWithinItsLimitsAndTheReleaseCommits) {
    const DragRow& row = GetParam();
    struct Far {
        double by;
        double ghost;
        std::int16_t bar;
        Rect outer;
    };
    for (const Far& far : {Far{-20000, row.lower, row.lowBar, row.lowOuter},
                           Far{20000, row.upper, row.highBar, row.highOuter}}) {
        Fresh();
        const std::int16_t bar = Bar();
        Press();
        MoveBy(far.by / 2);
        MoveBy(far.by);
        EXPECT_EQ(Ghost(), far.ghost) << far.by;
        EXPECT_EQ(Bar(), bar) << "only the ghost moves during the drag";
        form->ResizeCount = 0;
        ReleaseAt(far.by);
        EXPECT_EQ(Bar(), far.bar) << far.by;
        EXPECT_EQ(RectOf(S()), far.outer) << far.by;
        EXPECT_GE(form->ResizeCount, 1) << far.by;
    }
}

TEST_P(SplitterDrag, ABoundaryPositionIsKeptAsItIs) {
    // Exactly on a limit: the strict tests leave G alone.
    Press();
    const double start = Ghost();
    MoveBy(GetParam().lower - start);
    EXPECT_EQ(Ghost(), GetParam().lower);
    MoveBy(GetParam().upper - start);
    EXPECT_EQ(Ghost(), GetParam().upper);
    MoveBy(1 + GetParam().lower - start);
    EXPECT_EQ(Ghost(), GetParam().lower + 1);
}

TEST_P(SplitterDrag, MovesAndReleasesWithoutAPressDoNothing) {
    const std::int16_t bar = Bar();
    const Rect outer = RectOf(S());
    const double ghost = Ghost();
    MoveBy(-3000);
    ReleaseAt(-3000);
    EXPECT_EQ(Ghost(), ghost);
    EXPECT_EQ(Bar(), bar);
    EXPECT_EQ(RectOf(S()), outer);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SplitterDrag,
    ::testing::Values(
        // Two panes: the control's coordinates; the commit adds 20 and clamps again.
        DragRow{"DoublePaneVertical", tqvDoublePane, tqvVertical, 300, 4700, 320, kOuter, 4700, kOuter},
        DragRow{"DoublePaneHorizontal", tqvDoublePane, tqvHorizontal, 400, 3600, 420, kOuter, 3600, kOuter},
        // One pane: the host window's coordinates; the edge carrying the bar follows it.
        DragRow{"SinglePaneLeft",
                tqvSinglePaneLeft,
                tqvVertical,
                0,
                5700,
                0,
                {20, 800, 5980, 4000},
                0,
                {5720, 800, 280, 4000}},
        DragRow{"SinglePaneRight",
                tqvSinglePaneRight,
                tqvVertical,
                1300,
                11760,
                320,
                {1000, 800, 380, 4000},
                10780,
                {1000, 800, 10840, 4000}},
        DragRow{"SinglePaneTop",
                tqvSinglePaneTop,
                tqvHorizontal,
                0,
                4400,
                0,
                {1000, 20, 5000, 4780},
                0,
                {1000, 4420, 5000, 380}},
        DragRow{"SinglePaneBottom",
                tqvSinglePaneBottom,
                tqvHorizontal,
                1200,
                8520,
                420,
                {1000, 800, 5000, 480},
                7740,
                {1000, 800, 5000, 7800}}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

} // namespace
} // namespace TamsikSplitter::test
