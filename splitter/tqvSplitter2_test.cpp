/*
 * Google Test cases for tqvSplitter2. They cover a new instance's values, writing and reading the
 * property bag, the setters' notifications, refusals and clamping, the pane layout, and the Resize
 * counts. The layout tests use the form from LoadedHost, whose splitter splTest has a 5000 x 4000
 * surface (as the expected rectangles show), text boxes txtA to txtC placed into it by Contain
 * with the given tags, and ResizeCount counting the splitter's Resize events. A control that still
 * has the rectangle kUntouched was never placed by the layout.
 */
#include "splitter/tqvSplitter2.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/TestUser.h"
#include "platform/vb/Error.h"
#include "platform/vb/TestError.h"
#include "splitter/SplitterCursors.h"
#include "splitter/SplitterTestForm.h"

namespace TamsikSplitter::test {
namespace {

Rect RectOf(const ui::Control& c) {
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}
// No layout produces this rectangle, so a control that still has it was left alone.
const Rect kUntouched{7, 7, 7, 7};

TEST(Splitter, NewInstanceStartsWithItsBarAcrossTheMiddle) {
    tqvSplitter2 splitter(nullptr);
    splitter.InitNew();
    // 1110 is half of the designed height, 2220.
    EXPECT_EQ(splitter.InitTop(), 1110);
    EXPECT_EQ(splitter.InitLeft(), 1418) << "1417.5 rounds to the even neighbour";
    EXPECT_EQ(splitter.SplitterTop(), 1110);
    EXPECT_EQ(splitter.SplitterLeft(), 1418);
    EXPECT_EQ(splitter.SplitterOrientation(), tqvHorizontal);
    EXPECT_EQ(splitter.Style(), tqvDoublePane);
    EXPECT_EQ(splitter.MinHorizontalSize(), 300);
    EXPECT_EQ(splitter.MinVerticalSize(), 300);
    EXPECT_EQ(splitter.SplitterHeight(), 60);
    EXPECT_EQ(splitter.SplitterWidth(), 60);

    splitter.SetSplitterOrientation(tqvVertical);
    EXPECT_EQ(splitter.SplitterLeft(), 1418);
    // The grab area is the bar widened by 20 on each side: 1418 - 20 = 1398 and 60 + 40 = 100,
    // over the designed height of 2220.
    EXPECT_EQ(RectOf(splitter.imgSplitter), (Rect{1398, 0, 100, 2220}));
    EXPECT_EQ(splitter.imgSplitter.MouseIcon(), LeftRightCursor());
    EXPECT_EQ(splitter.imgSplitter.MousePointer(), ui::vbCustom);
}

// ---- Persistence ----

TEST(SplitterPersistence, DefaultsAreLeftOutAndStyleIsAlwaysWritten) {
    tqvSplitter2 splitter(nullptr);
    splitter.InitNew();
    ui::PropertyBag bag;
    splitter.WriteTo(bag);
    // A new instance holds only default values, so only Style, which is always written, is in the
    // bag.
    ASSERT_EQ(bag.Count(), 1u);
    EXPECT_EQ(bag.ReadValue("Style", {}), ui::PropertyValue(vb::Variant(0L)));

    // A bar at 0 differs from the default and is kept; one at the default is left out and comes back.
    splitter.SetSplitterTop(0);
    splitter.SetSplitterLeft(splitter.InitLeft());
    // A negative minimum is accepted, because no setter but Style clamps.
    splitter.SetMinVerticalSize(-5);
    splitter.SetBackColor(0x00FF00);
    splitter.SetEnabled(false);
    splitter.SetBorderStyle(FixedSingle);
    ui::PropertyBag changed;
    splitter.WriteTo(changed);
    EXPECT_TRUE(changed.Contains("SplitterTop"));
    EXPECT_FALSE(changed.Contains("SplitterLeft"));
    // The six entries are SplitterTop, MinVerticalSize, BackColor, Enabled, BorderStyle and Style.
    EXPECT_EQ(changed.Count(), 6u);

    tqvSplitter2 loaded(nullptr);
    loaded.ReadFrom(changed);
    EXPECT_EQ(loaded.SplitterTop(), 0);
    // The missing SplitterLeft is read as this instance's own InitLeft, which its constructor
    // computed.
    EXPECT_EQ(loaded.SplitterLeft(), loaded.InitLeft());
    EXPECT_EQ(loaded.MinVerticalSize(), -5);
    EXPECT_EQ(loaded.BackColor(), 0x00FF00);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_EQ(loaded.BorderStyle(), FixedSingle);
    EXPECT_TRUE(loaded.PropertyChanges().empty()) << "loading notifies nothing";
}

TEST(SplitterPersistence, EachPropertyAwayFromItsDefaultIsWrittenAndReadBack) {
    struct Case {
        const char* name;
        std::function<void(tqvSplitter2&)> set;
        std::function<long(const tqvSplitter2&)> get;
        long value;
    } cases[] = {
        {"MinHorizontalSize", [](tqvSplitter2& s) { s.SetMinHorizontalSize(200); },
         [](const tqvSplitter2& s) { return long{s.MinHorizontalSize()}; }, 200},
        {"MinVerticalSize", [](tqvSplitter2& s) { s.SetMinVerticalSize(250); },
         [](const tqvSplitter2& s) { return long{s.MinVerticalSize()}; }, 250},
        {"SplitterHeight", [](tqvSplitter2& s) { s.SetSplitterHeight(40); },
         [](const tqvSplitter2& s) { return long{s.SplitterHeight()}; }, 40},
        {"SplitterWidth", [](tqvSplitter2& s) { s.SetSplitterWidth(80); },
         [](const tqvSplitter2& s) { return long{s.SplitterWidth()}; }, 80},
        {"SplitterTop", [](tqvSplitter2& s) { s.SetSplitterTop(500); },
         [](const tqvSplitter2& s) { return long{s.SplitterTop()}; }, 500},
        {"SplitterLeft", [](tqvSplitter2& s) { s.SetSplitterLeft(700); },
         [](const tqvSplitter2& s) { return long{s.SplitterLeft()}; }, 700},
        {"SplitterOrientation", [](tqvSplitter2& s) { s.SetSplitterOrientation(tqvVertical); },
         [](const tqvSplitter2& s) { return long{s.SplitterOrientation()}; }, tqvVertical},
        {"BackColor", [](tqvSplitter2& s) { s.SetBackColor(0x00FF00); },
         [](const tqvSplitter2& s) { return s.BackColor(); }, 0x00FF00},
        {"Enabled", [](tqvSplitter2& s) { s.SetEnabled(false); },
         [](const tqvSplitter2& s) { return long{s.Enabled()}; }, 0},
        {"BorderStyle", [](tqvSplitter2& s) { s.SetBorderStyle(FixedSingle); },
         [](const tqvSplitter2& s) { return long{s.BorderStyle()}; }, FixedSingle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tqvSplitter2 splitter(nullptr);
        splitter.InitNew();
        c.set(splitter);
        ui::PropertyBag bag;
        splitter.WriteTo(bag);
        EXPECT_TRUE(bag.Contains(c.name));
        // Each value differs from its default, so the bag holds exactly that property and Style.
        EXPECT_EQ(bag.Count(), 2u) << "the property and Style";
        tqvSplitter2 loaded(nullptr);
        loaded.ReadFrom(bag);
        EXPECT_EQ(c.get(loaded), c.value);
    }
}

TEST(SplitterPersistence, LoadingMatchesNamesInAnyCaseAndSkipsTheSettersRules) {
    // As the build manager's saved windows hold them: lower case, values as text.
    ui::PropertyBag bag;
    // Text values are converted on reading; style "2" is read back as tqvSinglePaneTop.
    bag.WriteValue("style", vb::Variant("2"));
    bag.WriteValue("splitterorientation", vb::Variant("1"));
    // Loading stores 5000 without clamping; the layout after loading then replaces it.
    bag.WriteValue("splittertop", vb::Variant("5000"));
    bag.WriteValue("splitterheight", vb::Variant("40"));
    tqvSplitter2 splitter(nullptr);
    splitter.ReadFrom(bag);
    EXPECT_EQ(splitter.Style(), tqvSinglePaneTop) << "not validated";
    EXPECT_EQ(splitter.SplitterOrientation(), tqvVertical) << "not forced by the style";
    EXPECT_EQ(splitter.SplitterHeight(), 40);
    EXPECT_FALSE(splitter.shpSplitter.Visible()) << "the design marker is hidden at run time";
    EXPECT_EQ(splitter.imgSplitter.MouseIcon(), LeftRightCursor()) << "cursor follows the loaded orientation";
    // The resize after loading lays out, which pins the bar of the single-pane style.
    EXPECT_EQ(splitter.SplitterTop(), 0);
}

// ---- Setters ----

TEST(SplitterSetters, EachNotifiesItsName) {
    tqvSplitter2 splitter(nullptr);
    splitter.InitNew();
    splitter.SetMinHorizontalSize(100);
    splitter.SetMinVerticalSize(100);
    splitter.SetSplitterHeight(30);
    splitter.SetSplitterWidth(30);
    splitter.SetSplitterTop(500);
    splitter.SetSplitterLeft(600);
    splitter.SetSplitterOrientation(tqvVertical);
    splitter.SetStyle(tqvDoublePane);
    splitter.SetBackColor(0);
    splitter.SetEnabled(true);
    splitter.SetBorderStyle(None);
    const std::vector<std::string> expected{
        "MinHorizontalSize", "MinVerticalSize", "SplitterHeight",      "SplitterWidth",
        "SplitterTop",       "SplitterLeft",    "SplitterOrientation", "Style",
        "BackColor",         "Enabled",         "BorderStyle"};
    // Each setter notifies its own name once, in call order. SetStyle notifies only Style, even
    // when it changes the orientation.
    EXPECT_EQ(splitter.PropertyChanges(), expected);
    EXPECT_EQ(splitter.SplitterTop(), 500) << "no clamping";
}

TEST(SplitterSetters, OrientationIsRefusedWhereTheStyleFixesIt) {
    struct Case {
        long style;
        long value;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {tqvSinglePaneRight, tqvHorizontal,
         "Cannot Set Orientation to Horizontal while the Style property is set to "
         "tqSinglePaneLeft or tqvSinglePaneRight"},
        {tqvSinglePaneLeft, tqvHorizontal, "Cannot Set Orientation to Horizontal"},
        {tqvSinglePaneTop, tqvVertical,
         "Cannot Set Orientation to Vertical while the Style property is set to "
         "tqSinglePaneTop or tqvSinglePaneBottom"},
        // Every non-zero value is vertical.
        {tqvSinglePaneBottom, 2, "Cannot Set Orientation to Vertical"},
        {tqvSinglePaneTop, -1, "Cannot Set Orientation to Vertical"},
        {tqvSinglePaneLeft, 2, nullptr},
        {tqvDoublePane, tqvVertical, nullptr},
        {tqvDoublePane, tqvHorizontal, nullptr},
    };
    for (const Case& c : cases) {
        ui::TestUser user;
        tqvSplitter2 splitter(nullptr);
        splitter.InitNew();
        splitter.SetStyle(c.style);
        const auto before = splitter.SplitterOrientation();
        // The message is expected before the call that shows it; Done then checks that the
        // expected messages were all shown.
        if (c.message)
            user.ExpectMessage(c.message).WithStyle(ui::vbOKOnly).Titled("tqvSplitter").Answer(ui::vbOK);
        splitter.SetSplitterOrientation(c.value);
        // A refused value keeps the orientation that SetStyle forced for that style.
        EXPECT_EQ(splitter.SplitterOrientation(), c.message ? before : c.value) << c.style << "/" << c.value;
        EXPECT_TRUE(user.Done()) << c.style << "/" << c.value;
    }
}

TEST(SplitterSetters, AnOrientationOutsideTheIntegerRangeOverflows) {
    tqvSplitter2 splitter(nullptr);
    splitter.InitNew();
    // 40000 lies above the Integer maximum of 32767; the conversion fails before anything is
    // stored or notified.
    EXPECT_VB_ERROR(vb::err::Overflow, splitter.SetSplitterOrientation(40000));
    EXPECT_EQ(splitter.SplitterOrientation(), tqvHorizontal);
    EXPECT_TRUE(splitter.PropertyChanges().empty());
}

TEST(SplitterSetters, StyleForcesTheOrientationAndClampsTheBar) {
    tqvSplitter2 splitter(nullptr);
    splitter.InitNew();
    splitter.Move(0, 0, 4000, 3000);

    splitter.SetStyle(tqvSinglePaneLeft);
    EXPECT_EQ(splitter.SplitterOrientation(), tqvVertical);
    EXPECT_EQ(splitter.imgSplitter.MouseIcon(), LeftRightCursor());
    splitter.SetStyle(tqvSinglePaneBottom);
    EXPECT_EQ(splitter.SplitterOrientation(), tqvHorizontal);
    EXPECT_EQ(splitter.imgSplitter.MouseIcon(), UpDownCursor());
    // The Bottom style pins the bar to the outer height minus its thickness: 3000 - 60 = 2940.
    EXPECT_EQ(splitter.SplitterTop(), 3000 - 60) << "the layout pins the bar to the bottom";
    // 7 matches no style, so the switch in SetStyle leaves the orientation alone.
    splitter.SetStyle(7); // no style: the orientation stays
    EXPECT_EQ(splitter.SplitterOrientation(), tqvHorizontal);

    // SplitterTop is clamped with MinHorizontalSize, SplitterLeft with MinVerticalSize.
    struct Case {
        std::int16_t top, left, minHorizontal, minVertical;
        std::int16_t expectedTop, expectedLeft;
    };
    // In the third case the left limit is 4000 - MinVerticalSize 300 = 3700, not 4000 - 500. In
    // the last case the top limit is 3000 - MinHorizontalSize 300 = 2700, not 3000 - 500. Together
    // they show the two minimums paired crosswise.
    const Case cases[] = {
        {5000, 2000, 300, 300, 2700, 2000}, {100, 100, 300, 300, 300, 300},
        {2000, 3800, 500, 300, 2000, 3700}, {2000, 200, 500, 300, 2000, 300},
        {2900, 2000, 300, 500, 2700, 2000},
    };
    for (const Case& c : cases) {
        tqvSplitter2 s(nullptr);
        s.InitNew();
        s.Move(0, 0, 4000, 3000);
        s.SetMinHorizontalSize(c.minHorizontal);
        s.SetMinVerticalSize(c.minVertical);
        s.SetSplitterTop(c.top);
        s.SetSplitterLeft(c.left);
        s.SetStyle(tqvDoublePane);
        EXPECT_EQ(s.SplitterTop(), c.expectedTop) << c.top;
        EXPECT_EQ(s.SplitterLeft(), c.expectedLeft) << c.left;
    }
}

// ---- Layout ----

TEST(SplitterLayout, HorizontalDoublePaneExample) {
    auto form = LoadedHost();
    auto& s = form->splTest;
    form->Contain({"", ""});
    s.Move(0, 0, 10000, 9000);
    s.SetSplitterTop(6110);
    // Pane 0 ends half a bar before the bar: 6110 - 30 = 6080. Pane 1 starts at 6110 + 60 = 6170
    // and takes the remaining 9000 - 6170 = 2830.
    EXPECT_EQ(RectOf(form->txtA), (Rect{0, 0, 10000, 6080}));
    EXPECT_EQ(RectOf(form->txtB), (Rect{0, 6170, 10000, 2830}));
    for (const ui::Control* part :
         {static_cast<const ui::Control*>(&s.imgSplitter), static_cast<const ui::Control*>(&s.picSplitter),
          static_cast<const ui::Control*>(&s.shpSplitter)})
        EXPECT_EQ(RectOf(*part), (Rect{0, 6090, 10000, 100})) << part->Name();
    EXPECT_GT(s.picSplitter.ZOrderPosition(), s.imgSplitter.ZOrderPosition()) << "the ghost is in front";
}

TEST(SplitterLayout, PanesAreChosenByTagThenByOrder) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> tags;
        int pane0, pane1; // index of the text box, -1 for none
    };
    const Case cases[] = {
        {"no tags: in order", {"", ""}, 0, 1},
        {"a third control is left alone", {"", "", ""}, 0, 1},
        {"tags in reverse order", {"Pane1", "Pane0"}, 1, 0},
        {"two Pane0 tags: the later wins, the earlier is no pane", {"Pane0", "Pane0"}, 1, -1},
        {"a lone Pane1", {"Pane1"}, -1, 0},
        {"Pane1 first, untagged after it", {"Pane1", ""}, 1, 0},
        {"tagged Pane0 after an untagged one", {"", "Pane0"}, 1, 0},
        {"tags differing in case count as none", {"pane0", "PANE1"}, 0, 1},
        {"one control", {""}, 0, -1},
    };
    for (const Case& c : cases) {
        auto form = LoadedHost();
        form->Contain(c.tags);
        form->splTest.SetSplitterOrientation(tqvVertical);
        form->splTest.SetSplitterLeft(2000);
        ui::TextBox* boxes[] = {&form->txtA, &form->txtB, &form->txtC};
        // Pane 0 is 2000 - 30 = 1970 wide. Pane 1 starts at 2000 + 60 = 2060 and takes the
        // remaining 5000 - 2060 = 2940.
        const Rect pane0{0, 0, 1970, 4000};
        const Rect pane1{2060, 0, 2940, 4000};
        for (int i = 0; i < 3; ++i) {
            const Rect expected = i == c.pane0 ? pane0 : i == c.pane1 ? pane1 : kUntouched;
            EXPECT_EQ(RectOf(*boxes[i]), expected) << c.what << ", text box " << i;
        }
    }
}

TEST(SplitterLayout, SinglePaneStylesPinTheBarAndLeaveASecondControlAlone) {
    struct Case {
        long style;
        std::int16_t splitterLeft, splitterTop;
        Rect pane0, grab;
    };
    // Outer size 3000 x 2000, bar 60.
    const Case cases[] = {
        {tqvSinglePaneRight, 2940, 1000, {0, 0, 2910, 2000}, {2920, 0, 100, 2000}},
        {tqvSinglePaneLeft, 0, 1000, {60, 0, 2940, 2000}, {-20, 0, 100, 2000}},
        {tqvSinglePaneTop, 1500, 0, {0, 60, 3000, 1940}, {0, -20, 3000, 100}},
        {tqvSinglePaneBottom, 1500, 1940, {0, 0, 3000, 1910}, {0, 1920, 3000, 100}},
    };
    for (const Case& c : cases) {
        auto form = LoadedHost();
        form->Contain({"", ""});
        auto& s = form->splTest;
        s.Move(0, 0, 3000, 2000);
        // Both positions are set before the style, so the axis a style does not pin keeps its
        // value: SplitterTop stays 1000 in the vertical styles and SplitterLeft stays 1500 in the
        // horizontal ones.
        s.SetSplitterLeft(1500);
        s.SetSplitterTop(1000);
        // txtB is moved to the sentinel so that the expectation below shows the single-pane layout
        // never touches it.
        form->txtB.Move(7, 7, 7, 7);
        s.SetStyle(c.style);
        EXPECT_EQ(s.SplitterLeft(), c.splitterLeft) << c.style;
        EXPECT_EQ(s.SplitterTop(), c.splitterTop) << c.style;
        EXPECT_EQ(RectOf(form->txtA), c.pane0) << c.style;
        EXPECT_EQ(RectOf(form->txtB), kUntouched) << c.style;
        EXPECT_EQ(RectOf(s.imgSplitter), c.grab) << c.style;

        // The pinned bar is what the host saves.
        ui::PropertyBag bag;
        s.WriteTo(bag);
        // Reading with InitTop as the default yields the saved value whether or not WriteTo left
        // it out as equal to the default.
        EXPECT_EQ(bag.ReadProperty<std::int16_t>("SplitterTop", s.InitTop()), c.splitterTop) << c.style;
    }
}

TEST(SplitterLayout, AFailingStepIsAbandonedAndTheRestStillRuns) {
    struct Case {
        const char* what;
        long orientation;
        std::int16_t splitterLeft, splitterWidth, splitterTop, splitterHeight;
        Rect pane0, pane1, grab;
    };
    // Outer size 5000 x 4000; every part starts at 7, 7, 7, 7.
    // clang-format off
    const Case cases[] = {
        {"bar closer to the edge than half its thickness: pane 0 keeps its height",
         tqvHorizontal, 0, 60, 10, 60, {0, 0, 5000, 7}, {0, 70, 5000, 3930}, {0, -10, 5000, 100}},
        {"SplitterLeft + SplitterWidth beyond 32767: pane 1 keeps its left and its (negative) width",
         tqvVertical, 30000, 3000, 0, 60, {0, 0, 28500, 4000}, {7, 0, 7, 4000}, {29980, 0, 3040, 4000}},
        {"SplitterWidth + 40 beyond 32767: the bar's parts stay",
         tqvVertical, 2000, 32730, 0, 60, {0, 0, 7, 4000}, {7, 0, 7, 4000}, kUntouched},
        {"SplitterTop - 20 below -32768: the bar's parts stay",
         tqvHorizontal, 0, 60, -32750, 60, {0, 0, 5000, 7}, {0, -32690, 5000, 36690}, kUntouched},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto form = LoadedHost();
        auto& s = form->splTest;
        form->Contain({"", ""});
        s.SetSplitterOrientation(c.orientation);
        s.SetSplitterWidth(c.splitterWidth);
        s.SetSplitterHeight(c.splitterHeight);
        // Every part starts from the sentinel, whatever the setters above did.
        form->txtA.Move(7, 7, 7, 7);
        form->txtB.Move(7, 7, 7, 7);
        for (ui::Control* part :
             {static_cast<ui::Control*>(&s.imgSplitter), static_cast<ui::Control*>(&s.picSplitter),
              static_cast<ui::Control*>(&s.shpSplitter)})
            part->Move(7, 7, 7, 7);
        // The count is reset after the setup setters, so only the last setter's layout is counted.
        form->ResizeCount = 0;
        if (c.orientation == tqvVertical)
            s.SetSplitterLeft(c.splitterLeft);
        else
            s.SetSplitterTop(c.splitterTop);
        EXPECT_EQ(RectOf(form->txtA), c.pane0) << c.what;
        EXPECT_EQ(RectOf(form->txtB), c.pane1) << c.what;
        EXPECT_EQ(RectOf(s.imgSplitter), c.grab) << c.what;
        EXPECT_EQ(RectOf(s.shpSplitter), c.grab) << c.what;
        EXPECT_EQ(form->ResizeCount, 1) << c.what << ": Resize is still raised";
    }
}

TEST(SplitterEvents, OneResizeRaisesResizeTwiceAndEveryOtherLayoutOnce) {
    auto form = LoadedHost();
    auto& s = form->splTest;
    form->ResizeCount = 0;
    s.Move(0, 0, 6000, 5000);
    // One resize raises Resize once from UserControl_Resize and once at the end of its layout.
    EXPECT_EQ(form->ResizeCount, 2);
    s.Size(6100, 5100);
    EXPECT_EQ(form->ResizeCount, 4);
    s.SetSplitterTop(2000);
    EXPECT_EQ(form->ResizeCount, 5);
    s.Refresh();
    // The paint inside Refresh finds the contained controls unchanged, so only Refresh's own
    // layout raises Resize.
    EXPECT_EQ(form->ResizeCount, 6);
}

TEST(SplitterEvents, PaintLaysOutOnlyWhenTheContainedControlsChanged) {
    auto form = LoadedHost();
    auto& s = form->splTest;
    s.Paint();
    form->ResizeCount = 0;
    s.Paint();
    // Both counts are 0, so the paint returns before laying out.
    EXPECT_EQ(form->ResizeCount, 0) << "nothing contained, as when created";

    form->txtA.SetContainer(&s);
    s.Paint();
    EXPECT_EQ(form->ResizeCount, 1);
    // The only contained control becomes pane 0 and ends half the default bar thickness (30)
    // before the bar.
    EXPECT_EQ(RectOf(form->txtA), (Rect{0, 0, 5000, s.SplitterTop() - 30.0}));
    s.Paint();
    EXPECT_EQ(form->ResizeCount, 1);

    form->txtA.SetContainer(nullptr);
    s.Paint();
    // The count goes from 1 back to 0, which differs from the stored count, so the paint lays out
    // again.
    EXPECT_EQ(form->ResizeCount, 2);
}

} // namespace
} // namespace TamsikSplitter::test
