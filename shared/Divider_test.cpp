/*
 * Checks the divider's layout, persistence and error report through both builds. The layout table
 * gives each caption and size the rule's expected ends and heights, worked from a label 195 twips
 * high with 90 twips per character. The other tests cover the caption taken from the name, what is
 * saved against its default, YornDivider's Font, and an overflow that a scripted user aborts.
 */
#include "shared/Divider.h"

#include <gtest/gtest.h>

#include "platform/ui/Form.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/App.h"

namespace {

struct Rule {
    double x1, x2, yLight, yDark;
};

// Both rules must share their ends and each must be horizontal, so one Rule describes the whole
// layout.
template <typename D> Rule RuleOf(const D& d) {
    EXPECT_EQ(d.linHiLight.X1(), d.linShaddow.X1());
    EXPECT_EQ(d.linHiLight.X2(), d.linShaddow.X2());
    EXPECT_EQ(d.linHiLight.Y1(), d.linHiLight.Y2());
    EXPECT_EQ(d.linShaddow.Y1(), d.linShaddow.Y2());
    return {d.linHiLight.X1(), d.linHiLight.X2(), d.linHiLight.Y1(), d.linShaddow.Y1()};
}

// Tahoma 8.25 measures 195 twips high and 90 twips per character.
struct LayoutCase {
    const char* name;
    const char* caption;
    double width, height;
    Rule rule;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class DividerLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DividerLayout, BothBuildsLayTheRuleOut) {
    const auto& c = GetParam();
    Divider divider(nullptr);
    YornDivider yorn(nullptr);
    for (DividerControl* d : {static_cast<DividerControl*>(&divider), static_cast<DividerControl*>(&yorn)}) {
        d->InitNew();
        // The size is set before SetCaption, whose resize then lays out at the final size.
        d->Move(0, 0, c.width, c.height);
        d->SetCaption(c.caption);
    }
    for (const Rule& r : {RuleOf(divider), RuleOf(yorn)}) {
        EXPECT_DOUBLE_EQ(r.x1, c.rule.x1);
        EXPECT_DOUBLE_EQ(r.x2, c.rule.x2);
        EXPECT_DOUBLE_EQ(r.yLight, c.rule.yLight);
        EXPECT_DOUBLE_EQ(r.yDark, c.rule.yDark);
    }
    EXPECT_EQ(divider.lblCaption.Caption(), c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DividerLayout,
    ::testing::Values(
        // Label top (255 - 195) / 2 = 30, Y = 225: lines 15 and 30 above the label's bottom.
        LayoutCase{"EmptyCaptionSpansTheWidth", "", 4000, 255, {0, 4000, 210, 195}},
        LayoutCase{
            "CaptionLinesStart60AfterTheLabel", "Insert Options", 6000, 255, {14 * 90 + 60, 6000, 210, 195}},
        // As tall as the label: Y + 30 exceeds the height, Y becomes the height.
        LayoutCase{"AsTallAsTheLabel", "Backup", 3000, 195, {6 * 90 + 60, 3000, 180, 165}},
        // Y is rounded to a whole number, halves to even: 225.5 -> 226, 224.5 -> 224.
        LayoutCase{"HalfRoundsUpToEven", "", 1000, 256, {0, 1000, 211, 196}},
        LayoutCase{"HalfRoundsDownToEven", "", 1000, 254, {0, 1000, 209, 194}},
        // Label top (1000 - 195) / 2 = 402.5, Y = 598.
        LayoutCase{"TallControlCentresTheLabel", "x", 1000, 1000, {150, 1000, 583, 568}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Divider, NewInstanceTakesItsNameAsCaption) {
    Divider divider(nullptr, "divHeader");
    divider.InitNew();
    EXPECT_EQ(divider.Caption(), "divHeader");
    EXPECT_EQ(divider.lblCaption.Caption(), "divHeader");
}

// A caption equal to the name is left out of the bag and read back as the name, its default. An
// empty caption differs from the name, so it is written and reads back empty.
TEST(Divider, PersistsTheCaptionOnlyWhenItDiffersFromTheName) {
    struct Case {
        const char* caption;
        bool written;
    };
    for (const Case& c : {Case{"Divider1", false}, Case{"", true}, Case{"Insert Options", true}}) {
        SCOPED_TRACE(c.caption);
        Divider divider(nullptr, "Divider1");
        divider.InitNew();
        divider.SetCaption(c.caption);
        ui::PropertyBag bag;
        divider.WriteTo(bag);
        EXPECT_EQ(bag.Contains("Caption"), c.written);
        EXPECT_FALSE(bag.Contains("Font")); // the add-in's build has no Font
        Divider again(nullptr, "Divider1");
        again.ReadFrom(bag);
        EXPECT_EQ(again.Caption(), c.caption);
        EXPECT_EQ(again.lblCaption.Caption(), c.caption); // the add-in lays out at once
        EXPECT_TRUE(divider.PropertyChanges().empty());   // Caption signals no change
    }
}

TEST(YornDivider, FontIsPersistedAgainstTheAmbientFontAndSignalled) {
    class frmLogs : public ui::Form {
    public:
        YornDivider YornDivider1{this, "YornDivider1"};
        // The form's font is the ambient font that the YornDivider saves against and falls back
        // to.
        frmLogs() : Form("frmLogs") { SetFont({"Tahoma", 8.25}); }
    } form;
    auto& divider = form.YornDivider1;
    divider.InitNew();
    ui::PropertyBag bag;
    divider.WriteTo(bag);
    EXPECT_FALSE(bag.Contains("Font")); // Tahoma 8.25: the ambient font
    divider.SetFont({"Arial", 12, true});
    EXPECT_EQ(divider.PropertyChanges(), std::vector<std::string>{"Font"});
    // The same bag is written again; this time Font differs from the ambient font and is added.
    divider.WriteTo(bag);
    ASSERT_TRUE(bag.Contains("Font"));
    YornDivider again(&form, "YornDivider1");
    again.ReadFrom(bag);
    EXPECT_EQ(again.Font(), (ui::Font{"Arial", 12, true}));
    YornDivider missing(&form, "YornDivider2");
    // An empty bag gives the ambient font, the form's.
    missing.ReadFrom(ui::PropertyBag{});
    EXPECT_EQ(missing.Font(), form.GetFont());
}

// At height 400, "ab" is 180 twips wide in the small font and 240 in Tahoma 12, so the rule starts
// at 240 and then 300. The label's bottom, 342.5, rounds to the even 342.
TEST(YornDivider, ALargerFontMovesTheRuleDownAndRight) {
    YornDivider divider(nullptr);
    divider.InitNew();
    divider.Move(0, 0, 5000, 400);
    divider.SetCaption("ab");
    const Rule before = RuleOf(divider); // top 102.5, Y = 298
    divider.SetFont({"Tahoma", 12});     // 285 high, 120 a character: top 57.5, Y = 342
    const Rule after = RuleOf(divider);
    EXPECT_DOUBLE_EQ(before.x1, 240);
    EXPECT_DOUBLE_EQ(after.x1, 300);
    EXPECT_DOUBLE_EQ(before.yLight, 283);
    EXPECT_DOUBLE_EQ(after.yLight, 327);
}

TEST(Divider, TooTallOverflowsIntoTheStandardReport) {
    // The title is replaced so that the expected message names it, and it is restored after the
    // scope.
    const std::string title = vb::App().Title();
    vb::App().SetTitle("Pilvex");
    {
        ui::TestUser user;
        // The scripted user answers Abort, so steps 4 to 7 of the resize never run.
        user.ExpectMessage("Error 6: \r\nOverflow\r\nOccurred at line 3in Pilvex: Divider.UserControl_Resize")
            .Titled("Pilvex Error.")
            .Answer(ui::vbAbort);
        Divider divider(nullptr);
        divider.InitNew();
        divider.SetWidth(1000);   // laid out at height 0: the rule 15 and 30 twips above 0
        // Top (70000 - 195) / 2 = 34902.5 puts the bottom at 35097.5, which step 3's CInt cannot
        // hold.
        divider.SetHeight(70000); // the label's bottom lands beyond 32767
        EXPECT_DOUBLE_EQ(divider.lblCaption.Top(), (70000 - 195) / 2.0); // step 2 ran
        EXPECT_DOUBLE_EQ(divider.linHiLight.Y1(), -15);                  // aborted before the rule moved
    }
    vb::App().SetTitle(title);
}

} // namespace
