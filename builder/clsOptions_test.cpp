// The build options: an empty registry, the conversions of stored texts, the round trip of all
// fourteen values, and the version parts.
#include "builder/clsOptions.h"

#include <gtest/gtest.h>

#include "builder/TestBuilder.h"
#include "shared/RegistryTools.h"

namespace {

using builder_test::BuilderTest;

const std::string kKey = clsOptions::SettingsKey;
// Reads the stored text as it is, without the conversions that clsOptions applies.
std::string Raw(const char* name) {
    return RegistryTools::fnsGetRegistryValue(kKey, name);
}
// Writes text straight into the registry and ignores any reason it was not stored.
void SetRaw(const char* name, const std::string& value) {
    RegistryTools::subSetRegistryValue(kKey, name, value);
}

// Tests that touch the registry run under BuilderTest; the two plain TEST cases further down use
// only setters and getters.
class OptionsTest : public BuilderTest {};

TEST_F(OptionsTest, EmptyRegistryGivesDefaultsWithIntervalWithinItsBounds) {
    clsOptions options;
    // No setter has run yet, so Interval still holds its initial 0.
    EXPECT_EQ(options.Interval(), 0) << "before loading";
    options.LoadSettings();
    // Loading from an empty registry gives 0 from LeadingNumber, which SetInterval raises to 1.
    EXPECT_EQ(options.Interval(), 1);
    EXPECT_FALSE(options.AutoStart() || options.GetLatest() || options.Compatible() || options.ChangeRefs() ||
                 options.StopProcessing() || options.AutoBuildDependant() || options.AutoLaunchVBP() ||
                 options.DebugBuild());
    EXPECT_EQ(options.ReplyTo(), 0);
    EXPECT_EQ(options.BuildPath() + options.WatchFolder() + options.ReplyUser() + options.AutoLaunchName(),
              "");
    // The list of unstored values is ignored here; the raw texts read back below are what the test
    // checks.
    options.SaveSettings();
    for (const char* name : {"AutoStart", "GetLatest", "Compatible", "ChangeRefs", "StopProcessing",
                             "AutoDependant", "AutoLaunch VBP", "Debug Build"})
        EXPECT_EQ(Raw(name), "False") << name;
    EXPECT_EQ(Raw("Interval"), "1");
    EXPECT_EQ(Raw("ReplyTo"), "0");
}

// The fields start at their defaults, so each fresh instance reflects only the stored text.
TEST_F(OptionsTest, StoredTextsConvert) {
    struct Case {
        const char* interval;
        int expected;
    };
    // "2.5" and "3.5" show rounding of halves to even; "x" and "-7" end up at the lower bound 1;
    // "99999999999" is clamped before the cast and ends up at 60.
    for (const auto& c : std::vector<Case>{{"0", 1},
                                           {"61", 60},
                                           {"30", 30},
                                           {"2.5", 2},
                                           {"3.5", 4},
                                           {"x", 1},
                                           {"-7", 1},
                                           {"99999999999", 60}}) {
        SetRaw("Interval", c.interval);
        clsOptions options;
        options.LoadSettings();
        EXPECT_EQ(options.Interval(), c.expected) << c.interval;
    }
    struct Flag {
        const char* text;
        bool expected;
    };
    for (const auto& f :
         std::vector<Flag>{{"TRUE", true}, {"true", true}, {"-1", false}, {"1", false}, {"", false}}) {
        SetRaw("Debug Build", f.text);
        clsOptions options;
        options.LoadSettings();
        EXPECT_EQ(options.DebugBuild(), f.expected) << f.text;
    }
}

// Every registry value except AllowedSenders and MailSizeLimit is set to a value different from
// its default, so a loaded default would show as a failure.
TEST_F(OptionsTest, AllValuesRoundTrip) {
    clsOptions options;
    options.SetInterval(45);
    options.SetAutoStart(true);
    options.SetGetLatest(true);
    options.SetCompatible(true);
    options.SetChangeRefs(true);
    options.SetStopProcessing(true);
    options.SetBuildPath("C:\\Build\\");
    options.SetWatchFolder("Inbox\\Builds");
    options.SetReplyTo(1);
    options.SetReplyUser("builder");
    options.SetAutoBuildDependant(true);
    options.SetAutoLaunchName("C:\\Test\\Test.vbp");
    options.SetAutoLaunchVBP(true);
    options.SetDebugBuild(true);
    // VersionComponents is set before saving so that the empty value after loading proves it is
    // not written.
    options.SetVersionComponents("1.2.3");
    options.SaveSettings();
    clsOptions loaded;
    loaded.LoadSettings();
    EXPECT_EQ(loaded.Interval(), 45);
    EXPECT_TRUE(loaded.AutoStart() && loaded.GetLatest() && loaded.Compatible() && loaded.ChangeRefs() &&
                loaded.StopProcessing() && loaded.AutoBuildDependant() && loaded.AutoLaunchVBP() &&
                loaded.DebugBuild());
    EXPECT_EQ(loaded.BuildPath(), "C:\\Build\\");
    EXPECT_EQ(loaded.WatchFolder(), "Inbox\\Builds");
    EXPECT_EQ(loaded.ReplyTo(), 1);
    EXPECT_EQ(loaded.ReplyUser(), "builder");
    EXPECT_EQ(loaded.AutoLaunchName(), "C:\\Test\\Test.vbp");
    EXPECT_EQ(loaded.VersionComponents(), "") << "the version lives in build project files only";
    // Checks that the name containing a space is stored under exactly that name.
    EXPECT_EQ(Raw("AutoLaunch Name"), "C:\\Test\\Test.vbp");
}

TEST(Options, IntervalLetKeepsItsBounds) {
    clsOptions options;
    for (const auto& [given, kept] :
         std::vector<std::pair<int, int>>{{0, 1}, {61, 60}, {1, 1}, {60, 60}, {-5, 1}}) {
        options.SetInterval(given);
        EXPECT_EQ(options.Interval(), kept) << given;
    }
}

TEST(Options, VersionParts) {
    struct Case {
        const char* text;
        int major, minor, revision;
    };
    const std::vector<Case> cases = {
        {"1.2", 1, 2, 0}, {"1.2.3.4", 1, 2, 3}, {"a.b.c", 0, 0, 0},       {".5", 0, 5, 0},
        {"7", 7, 0, 0},   {"", 0, 0, 0},        {"10.20.30", 10, 20, 30},
    };
    for (const auto& c : cases) {
        clsOptions options;
        options.SetVersionComponents(c.text);
        EXPECT_EQ(options.Major(), c.major) << c.text;
        EXPECT_EQ(options.Minor(), c.minor) << c.text;
        EXPECT_EQ(options.Revision(), c.revision) << c.text;
    }
}

} // namespace
