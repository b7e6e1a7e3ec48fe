// The engine's options: construction and empty-registry values, the sets with behaviour of their own,
// every option through SaveSettings and LoadSettings, and the one auto-save timer.
#include "addin/engine/CPilvex.h"
#include "addin/engine/TestEngine.h"

#include "platform/ui/TestUser.h"
#include "platform/win/Registry.h"
#include "platform/win/Timers.h"
#include "shared/RegistryTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine_test::EngineTest;

// The full key path under which the engine keeps its options. The copier options sit one level
// below it, in "Property Copier", and the test names below compare what SaveSettings writes under
// each of these two keys.
const std::string kOptions = "HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex\\Options";
const std::string kCopier = kOptions + "\\Property Copier";

// Reads the stored text without the "BOOL" argument that the engine's own boolean reads pass, so
// tests compare exactly what SaveSettings wrote, such as "True" or "-5".
std::string Raw(const std::string& key, const std::string& name) {
    return RegistryTools::fnsGetRegistryValue(key, name);
}
// Writes a stored text directly, so a test can stage a value for LoadSettings. The reason text
// that subSetRegistryValue returns is ignored here, unlike in SaveSettings.
void SetRaw(const std::string& key, const std::string& name, const std::string& value) {
    RegistryTools::subSetRegistryValue(key, name, value);
}

// Produces the same texts that SaveSettings writes for a boolean. This lets boolean getters be
// compared as strings beside texts and numbers.
std::string B(bool value) {
    return value ? "True" : "False";
}

class SettingsTest : public EngineTest {};

// No registry read happens here, so SkipNumbering is still True. After a load with nothing stored,
// the same getter reads False.
TEST_F(SettingsTest, ConstructionValues) {
    CPilvex engine;
    EXPECT_TRUE(engine.SkipNumbering());
    EXPECT_FALSE(engine.Cancel());
    EXPECT_FALSE(engine.AutoSave());
    EXPECT_EQ(engine.TimerID(), 0);
    EXPECT_EQ(engine.LineDelimiter(), "");
    EXPECT_EQ(engine.LineIncrement(), 1) << "the get answers 1 while the field is 0";
    EXPECT_EQ(engine.BackupExt(), "");
    EXPECT_EQ(engine.Prefixes()->Count(), 0);
}

// Nothing is stored, so every read falls back to whatever an empty stored text converts to: False
// for the booleans listed, 0 for the numbers.
TEST_F(SettingsTest, EmptyRegistryGivesTheDefaults) {
    CPilvex engine;
    engine.LoadSettings();
    EXPECT_FALSE(engine.SkipNumbering()) << "a missing \"Numbering\" reads False, so the commands number";
    for (bool value : {engine.BodyCode(),
                       engine.IgnoreSmall(),
                       engine.BuildProject(),
                       engine.ReplaceBodyHandlers(),
                       engine.HeaderAfterComments(),
                       engine.ShowBuilderDialog(),
                       engine.NumberDims(),
                       engine.ConfirmSave(),
                       engine.AutoExit(),
                       engine.ResetLines(),
                       engine.BackupFiles(),
                       engine.AutoRename(),
                       engine.AutoPrefix(),
                       engine.DeleteEvents(),
                       engine.PropertyCopy(),
                       engine.CopierSilent(),
                       engine.CopierDimensions(),
                       engine.CopierPosition(),
                       engine.IgnoreExisting(),
                       engine.FullLogging(),
                       engine.SourceControl(),
                       engine.SkipReadOnly(),
                       engine.NumberCommentLines(),
                       engine.NumberBlankLines(),
                       engine.AutoSave()})
        EXPECT_FALSE(value);
    // These numbers load directly from an empty stored text, which converts to 0.
    EXPECT_EQ(engine.MinLines(), 0);
    EXPECT_EQ(engine.StartLine(), 0);
    EXPECT_EQ(engine.SaveInterval(), 0);
    EXPECT_EQ(engine.CopierDiscard(), 0);
    // An empty stored delimiter loads as a single space, not as the empty text the constructed
    // engine reports.
    EXPECT_EQ(engine.LineDelimiter(), " ");
    EXPECT_EQ(engine.LineIncrement(), 1);
    // The code-body markers and the template path come back as fixed defaults even though nothing
    // is stored for them.
    EXPECT_EQ(engine.CodeBodyStart(), "' ---- Code Body Starts ---- ");
    EXPECT_EQ(engine.CodeBodyEnd(), "' ---- Code Body Ends ----");
    EXPECT_EQ(engine.TemplatePath(), "C:\\Pilvex\\Templates\\");
    EXPECT_EQ(engine.BackupExt(), "") << "only the set supplies BAK";
    EXPECT_EQ(engine.InsertInto(), "");
    EXPECT_EQ(engine.CommentTemplate(), "");
    EXPECT_EQ(engine.Prefixes()->Count(), 0);
    // AutoSave loaded False, so no timer may be armed.
    EXPECT_EQ(win::TimerCount(), 0u);
}

// Every saved option: a value unlike its default, set on one engine, saved, loaded by another.
struct Option {
    // Used only to label a failing expectation.
    const char* Name;
    // Sets a value that differs from the default, so a load that silently failed cannot pass by
    // accident.
    std::function<void(CPilvex&)> Set;
    // Renders the value as text, so one comparison loop covers booleans, numbers and texts alike.
    std::function<std::string(CPilvex&)> Get;
    // Equal to the set value except for TemplatePath, where the set appends a backslash: "C:\My
    // Templates" comes back as "C:\My Templates\".
    std::string Expected;
};

// The texts are captured by value: the table outlives its argument in some tests.
std::vector<Option> AllOptions(const std::string& longText) {
    // Has 42 rows, matching the 37 value names under Options plus the 5 under the copier key
    // listed in SavedValuesKeepTheirNamesAndOrder, so every saved option is covered once.
    return {
        {"CommentTemplate", [longText](CPilvex& e) { e.SetCommentTemplate(longText); },
         [](CPilvex& e) { return e.CommentTemplate(); }, longText},
        {"NumberBlankLines", [](CPilvex& e) { e.SetNumberBlankLines(true); },
         [](CPilvex& e) { return B(e.NumberBlankLines()); }, "True"},
        {"NumberCommentLines", [](CPilvex& e) { e.SetNumberCommentLines(true); },
         [](CPilvex& e) { return B(e.NumberCommentLines()); }, "True"},
        {"ShowBuilderDialog", [](CPilvex& e) { e.SetShowBuilderDialog(true); },
         [](CPilvex& e) { return B(e.ShowBuilderDialog()); }, "True"},
        {"CopierDiscard", [](CPilvex& e) { e.SetCopierDiscard(2); },
         [](CPilvex& e) { return std::to_string(e.CopierDiscard()); }, "2"},
        {"CopierPosition", [](CPilvex& e) { e.SetCopierPosition(true); },
         [](CPilvex& e) { return B(e.CopierPosition()); }, "True"},
        {"CopierSilent", [](CPilvex& e) { e.SetCopierSilent(true); },
         [](CPilvex& e) { return B(e.CopierSilent()); }, "True"},
        {"CopierDimensions", [](CPilvex& e) { e.SetCopierDimensions(true); },
         [](CPilvex& e) { return B(e.CopierDimensions()); }, "True"},
        {"PropertyCopy", [](CPilvex& e) { e.SetPropertyCopy(true); },
         [](CPilvex& e) { return B(e.PropertyCopy()); }, "True"},
        {"StartLine", [](CPilvex& e) { e.SetStartLine(-20); },
         [](CPilvex& e) { return std::to_string(e.StartLine()); }, "-20"},
        {"DeleteEvents", [](CPilvex& e) { e.SetDeleteEvents(true); },
         [](CPilvex& e) { return B(e.DeleteEvents()); }, "True"},
        {"AutoPrefix", [](CPilvex& e) { e.SetAutoPrefix(true); },
         [](CPilvex& e) { return B(e.AutoPrefix()); }, "True"},
        {"BackupDir", [](CPilvex& e) { e.SetBackupDir("C:\\Backups\\Mine\\"); },
         [](CPilvex& e) { return e.BackupDir(); }, "C:\\Backups\\Mine\\"},
        {"AutoRename", [](CPilvex& e) { e.SetAutoRename(true); },
         [](CPilvex& e) { return B(e.AutoRename()); }, "True"},
        {"BackupExt", [](CPilvex& e) { e.SetBackupExt("OLD"); }, [](CPilvex& e) { return e.BackupExt(); },
         "OLD"},
        {"BackupFiles", [](CPilvex& e) { e.SetBackupFiles(true); },
         [](CPilvex& e) { return B(e.BackupFiles()); }, "True"},
        {"ResetLines", [](CPilvex& e) { e.SetResetLines(true); },
         [](CPilvex& e) { return B(e.ResetLines()); }, "True"},
        {"AutoExit", [](CPilvex& e) { e.SetAutoExit(true); }, [](CPilvex& e) { return B(e.AutoExit()); },
         "True"},
        {"ConfirmSave", [](CPilvex& e) { e.SetConfirmSave(true); },
         [](CPilvex& e) { return B(e.ConfirmSave()); }, "True"},
        {"NumberDims", [](CPilvex& e) { e.SetNumberDims(true); },
         [](CPilvex& e) { return B(e.NumberDims()); }, "True"},
        {"LineDelimiter", [](CPilvex& e) { e.SetLineDelimiter("\t"); },
         [](CPilvex& e) { return e.LineDelimiter(); }, "\t"},
        {"LineIncrement", [](CPilvex& e) { e.SetLineIncrement(10); },
         [](CPilvex& e) { return std::to_string(e.LineIncrement()); }, "10"},
        {"LoggingCode", [longText](CPilvex& e) { e.SetLoggingCode("LogLine \"%PrevLine%\" ' " + longText); },
         [](CPilvex& e) { return e.LoggingCode(); }, "LogLine \"%PrevLine%\" ' " + longText},
        {"FullLogging", [](CPilvex& e) { e.SetFullLogging(true); },
         [](CPilvex& e) { return B(e.FullLogging()); }, "True"},
        {"InsertInto", [](CPilvex& e) { e.SetInsertInto("_Click"); },
         [](CPilvex& e) { return e.InsertInto(); }, "_Click"},
        {"CodeBodyEnd", [](CPilvex& e) { e.SetCodeBodyEnd("' body ends"); },
         [](CPilvex& e) { return e.CodeBodyEnd(); }, "' body ends"},
        {"CodeBodyStart", [](CPilvex& e) { e.SetCodeBodyStart("' body starts "); },
         [](CPilvex& e) { return e.CodeBodyStart(); }, "' body starts "},
        {"BuildProject", [](CPilvex& e) { e.SetBuildProject(true); },
         [](CPilvex& e) { return B(e.BuildProject()); }, "True"},
        {"HeaderAfterComments", [](CPilvex& e) { e.SetHeaderAfterComments(true); },
         [](CPilvex& e) { return B(e.HeaderAfterComments()); }, "True"},
        {"ReplaceBodyHandlers", [](CPilvex& e) { e.SetReplaceBodyHandlers(true); },
         [](CPilvex& e) { return B(e.ReplaceBodyHandlers()); }, "True"},
        {"SkipReadOnly", [](CPilvex& e) { e.SetSkipReadOnly(true); },
         [](CPilvex& e) { return B(e.SkipReadOnly()); }, "True"},
        {"VSSComment", [](CPilvex& e) { e.SetVSSComment("checked out by the add-in"); },
         [](CPilvex& e) { return e.VSSComment(); }, "checked out by the add-in"},
        {"SourceControl", [](CPilvex& e) { e.SetSourceControl(true); },
         [](CPilvex& e) { return B(e.SourceControl()); }, "True"},
        {"MinLines", [](CPilvex& e) { e.SetMinLines(12); },
         [](CPilvex& e) { return std::to_string(e.MinLines()); }, "12"},
        {"IgnoreSmall", [](CPilvex& e) { e.SetIgnoreSmall(true); },
         [](CPilvex& e) { return B(e.IgnoreSmall()); }, "True"},
        {"IgnoreExisting", [](CPilvex& e) { e.SetIgnoreExisting(true); },
         [](CPilvex& e) { return B(e.IgnoreExisting()); }, "True"},
        {"DefaultTemplate", [](CPilvex& e) { e.SetDefaultTemplate("Logging"); },
         [](CPilvex& e) { return e.DefaultTemplate(); }, "Logging"},
        {"BodyCode", [](CPilvex& e) { e.SetBodyCode(true); }, [](CPilvex& e) { return B(e.BodyCode()); },
         "True"},
        {"TemplatePath", [](CPilvex& e) { e.SetTemplatePath("C:\\My Templates"); },
         [](CPilvex& e) { return e.TemplatePath(); }, "C:\\My Templates\\"},
        {"SkipNumbering", [](CPilvex& e) { e.SetSkipNumbering(true); },
         [](CPilvex& e) { return B(e.SkipNumbering()); }, "True"},
        {"SaveInterval", [](CPilvex& e) { e.SetSaveInterval(15); },
         [](CPilvex& e) { return std::to_string(e.SaveInterval()); }, "15"},
        {"AutoSave", [](CPilvex& e) { e.SetAutoSave(true); }, [](CPilvex& e) { return B(e.AutoSave()); },
         "True"},
    };
}

// Builds 40 CR/LF-terminated lines plus a final placeholder line. The text runs to a few thousand
// characters, which checks that long texts are stored and read back whole.
std::string LongText() {
    std::string text;
    for (int line = 1; line <= 40; ++line)
        text += "' line " + std::to_string(line) + " of a comment block that is longer than any buffer\r\n";
    return text + "' %ProcName% by %User% on %Date%";
}

TEST_F(SettingsTest, EveryOptionSurvivesSaveAndLoad) {
    // AutoSave is among the options set, so a timer is armed; the virtual clock keeps it from
    // firing during the test.
    win::VirtualClock clock;
    const std::string longText = LongText();
    // Guards the premise of the test: if the text were short, a truncating store or read could go
    // unnoticed.
    ASSERT_GT(longText.size(), 254u);
    const auto options = AllOptions(longText);
    {
        // The saving engine lives in its own scope, so its end stops its timer before loading. The
        // later count of one timer therefore belongs to the loaded engine alone.
        CPilvex saved;
        for (const auto& option : options)
            option.Set(saved);
        // The returned list of unstored values is ignored; the round trip below is the check.
        saved.SaveSettings();
    }
    CPilvex loaded;
    loaded.LoadSettings();
    for (const auto& option : options)
        EXPECT_EQ(option.Get(loaded), option.Expected) << option.Name;
    EXPECT_EQ(win::TimerCount(), 1u) << "the loaded AutoSave arms the timer";
}

// A first save writes non-default values. A second save by a constructed engine must overwrite
// every one of them, proving that False, 0 and empty are written rather than skipped.
TEST_F(SettingsTest, FalseAndZeroSurviveTooAfterEarlierTrue) {
    CPilvex first;
    for (const auto& option : AllOptions("x"))
        option.Set(first);
    first.SaveSettings();
    CPilvex second; // construction values: SkipNumbering True, the rest False
    // Without this, "Numbering" would be rewritten as True, the construction value, and the False
    // check below could not tell a write from a leftover.
    second.SetSkipNumbering(false);
    second.SaveSettings();
    CPilvex loaded;
    // Preset to the opposite value, so the expectation below holds only if LoadSettings really
    // replaced it.
    loaded.SetSkipNumbering(true);
    loaded.LoadSettings();
    EXPECT_FALSE(loaded.SkipNumbering());
    EXPECT_FALSE(loaded.BodyCode());
    EXPECT_FALSE(loaded.PropertyCopy());
    EXPECT_EQ(loaded.CopierDiscard(), 0);
    EXPECT_EQ(loaded.StartLine(), 0);
    // An empty comment template is written empty and loads empty; it is not turned into a blank
    // like the delimiter below.
    EXPECT_EQ(loaded.CommentTemplate(), "");
    // The second engine's delimiter was empty, and the load turns that empty text into one space.
    EXPECT_EQ(loaded.LineDelimiter(), " ");
    // The empty stored path loads as the default templates folder, not as an empty text.
    EXPECT_EQ(loaded.TemplatePath(), "C:\\Pilvex\\Templates\\") << "an empty field is written empty";
}

TEST_F(SettingsTest, RegistryNamesAndTexts) {
    // Value names differ from getter names. For example, SkipNumbering is stored as "Numbering",
    // and PropertyCopy as "Enabled" under the copier key.
    CPilvex engine;
    engine.SetSkipNumbering(true);
    engine.SetPropertyCopy(true);
    engine.SetCopierDiscard(1);
    engine.SetStartLine(-5);
    // Only four options are changed; every other case expects a construction value as written.
    engine.SaveSettings();
    struct Case {
        std::string Key, Name, Text;
    };
    const Case cases[] = {
        {kOptions, "Numbering", "True"},
        {kOptions, "Line Incrementor", "0"}, // the field as it stands, not the get's 1
        {kOptions, "Start Line", "-5"},
        {kOptions, "Template Path", ""},
        {kOptions, "Backup Directory", ""},
        {kOptions, "CodeBody Start", "' ---- Code Body Starts ---- "}, // through the get
        {kOptions, "CodeBody End", "' ---- Code Body Ends ----"},
        {kOptions, "AutoSave", "False"},
        {kCopier, "Enabled", "True"},
        {kCopier, "Discard", "1"},
        {kCopier, "Silent", "False"},
    };
    // Each case reads the raw text, so a wrong name or key shows up as a missing value.
    for (const auto& c : cases)
        EXPECT_EQ(Raw(c.Key, c.Name), c.Text) << c.Name;
}

// The values' names and their order under each key are a stored format (exported .reg files list
// them in this order); a fresh registry shows the order in which SaveSettings writes them.
TEST_F(SettingsTest, SavedValuesKeepTheirNamesAndOrder) {
    // On a fresh registry, the enumeration order equals the order of the writes, which is the row
    // order of kSavedOptions.
    CPilvex engine;
    engine.SaveSettings();
    // Enumeration takes the path without its hive. For example,
    // "HKEY_CURRENT_USER\Software\Tamsik\Pilvex\Options" becomes "Software\Tamsik\Pilvex\Options"
    // after the first backslash is cut.
    const auto names = [](const std::string& key) {
        std::vector<std::string> list;
        for (const auto& value :
             win::Registry::Values(win::HKEY_CURRENT_USER, key.substr(key.find('\\') + 1)))
            list.push_back(value.name);
        return list;
    };
    // Lists the 37 names under Options, in write order. Adding or moving a row in the options
    // table changes this list and breaks stored files that rely on it.
    const std::vector<std::string> options = {"BodyCode",
                                              "Numbering",
                                              "Ignore Small Functions",
                                              "Minimum Lines",
                                              "AutoSave",
                                              "Save Interval",
                                              "Ignore Existing",
                                              "Build Project",
                                              "Replace Body Handlers",
                                              "Header After Comments",
                                              "Insert Into",
                                              "Full Logging",
                                              "Full Logging Code",
                                              "Line Incrementor",
                                              "Line Delimiter",
                                              "Number DIMs",
                                              "Confirm Save",
                                              "Auto Exit",
                                              "Reset Lines",
                                              "Start Line",
                                              "Show Builder Dialog",
                                              "Backup Files",
                                              "Backup Extension",
                                              "Auto Rename",
                                              "Auto Prefix",
                                              "Delete Events",
                                              "Backup Directory",
                                              "Comment Template",
                                              "Skip ReadOnly",
                                              "Source Control",
                                              "VSS Comment",
                                              "Default Template",
                                              "Template Path",
                                              "CodeBody Start",
                                              "CodeBody End",
                                              "Number Comment Lines",
                                              "Number Blank Lines"};
    // Compares whole vectors, so an extra, missing or reordered name all fail here.
    EXPECT_EQ(names(kOptions), options);
    EXPECT_EQ(names(kCopier),
              (std::vector<std::string>{"Enabled", "Silent", "Dimensions", "Position", "Discard"}));
}

// Shows how each stored text converts on load. "120abc" reads its leading number, 120, and "abc"
// reads 0. "2.5" rounds to 2. A number that does not fit its option, such as 40000 or 9999999999,
// fails, and the preset value stays.
TEST_F(SettingsTest, StoredTextsAsLoaded) {
    struct Case {
        std::string Name, Text;
        std::function<std::string(CPilvex&)> Get;
        std::string Expected;
    };
    // "-1" reads as True but "yes" reads False. "-1" as Minimum Lines loads unchanged, and an
    // empty Backup Extension stays empty. Both differ from what the sets give in
    // SetsThatNormalise, so these loads bypass the sets' normalisation.
    const Case cases[] = {
        {"Numbering", "True", [](CPilvex& e) { return B(e.SkipNumbering()); }, "True"},
        {"Numbering", "-1", [](CPilvex& e) { return B(e.SkipNumbering()); }, "True"},
        {"Numbering", "yes", [](CPilvex& e) { return B(e.SkipNumbering()); }, "False"},
        {"Line Delimiter", " ", [](CPilvex& e) { return e.LineDelimiter(); }, " "},
        {"Line Delimiter", "\t", [](CPilvex& e) { return e.LineDelimiter(); }, "\t"},
        {"Line Delimiter", ":", [](CPilvex& e) { return e.LineDelimiter(); }, ":"},
        {"Line Incrementor", "0", [](CPilvex& e) { return std::to_string(e.LineIncrement()); }, "1"},
        {"Line Incrementor", "40000", [](CPilvex& e) { return std::to_string(e.LineIncrement()); }, "7"},
        {"Line Incrementor", "2.5", [](CPilvex& e) { return std::to_string(e.LineIncrement()); }, "2"},
        {"Minimum Lines", "-1", [](CPilvex& e) { return std::to_string(e.MinLines()); }, "-1"},
        {"Start Line", "120abc", [](CPilvex& e) { return std::to_string(e.StartLine()); }, "120"},
        {"Start Line", "abc", [](CPilvex& e) { return std::to_string(e.StartLine()); }, "0"},
        {"Start Line", "9999999999", [](CPilvex& e) { return std::to_string(e.StartLine()); }, "33"},
        {"CodeBody Start", "   ", [](CPilvex& e) { return e.CodeBodyStart(); },
         "' ---- Code Body Starts ---- "},
        {"Backup Extension", "", [](CPilvex& e) { return e.BackupExt(); }, ""},
        {"Number Comment Lines", "True",
         [](CPilvex& e) { return B(e.NumberCommentLines()) + B(e.NumberBlankLines()); }, "TrueFalse"},
        {"Number Blank Lines", "True",
         [](CPilvex& e) { return B(e.NumberCommentLines()) + B(e.NumberBlankLines()); }, "FalseTrue"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty registry, so only the one value under test is stored and
        // everything else loads from empty.
        win::TestMachine fresh; // an empty registry for each case
        SetRaw(kOptions, c.Name, c.Text);
        CPilvex engine;
        // Stored "0" still reads back 1, because the getter answers 1 for a zero field.
        engine.SetLineIncrement(7); // kept when the stored number does not fit
        // The marker the out-of-range "9999999999" case expects to find untouched.
        engine.SetStartLine(33);
        engine.LoadSettings();
        // The last two cases check that "Number Comment Lines" and "Number Blank Lines" each load
        // only their own option.
        EXPECT_EQ(c.Get(engine), c.Expected) << c.Name << " = \"" << c.Text << "\"";
    }
}

TEST_F(SettingsTest, SetsThatNormalise) {
    CPilvex engine;
    // Both 0 and a negative increment read back as 1.
    engine.SetLineIncrement(0);
    EXPECT_EQ(engine.LineIncrement(), 1);
    engine.SetLineIncrement(-5);
    EXPECT_EQ(engine.LineIncrement(), 1);
    engine.SetIgnoreSmall(true);
    // A negative minimum is raised to 0 and also turns IgnoreSmall off. The load path shown
    // earlier keeps -1 and does neither.
    engine.SetMinLines(-1);
    EXPECT_EQ(engine.MinLines(), 0);
    EXPECT_FALSE(engine.IgnoreSmall());
    // Blank or empty marker texts revert to the default markers, but a text with a non-space
    // character keeps its spaces, as " x " does.
    engine.SetCodeBodyStart("   ");
    EXPECT_EQ(engine.CodeBodyStart(), "' ---- Code Body Starts ---- ");
    engine.SetCodeBodyEnd("");
    EXPECT_EQ(engine.CodeBodyEnd(), "' ---- Code Body Ends ----");
    engine.SetCodeBodyStart(" x ");
    EXPECT_EQ(engine.CodeBodyStart(), " x ");
    // Only an empty extension becomes "BAK"; a single space is kept.
    engine.SetBackupExt("");
    EXPECT_EQ(engine.BackupExt(), "BAK");
    engine.SetBackupExt(" ");
    EXPECT_EQ(engine.BackupExt(), " ");
    // A missing trailing backslash is added once, and an existing one is not doubled.
    engine.SetTemplatePath("C:\\T");
    EXPECT_EQ(engine.TemplatePath(), "C:\\T\\");
    engine.SetTemplatePath("C:\\T\\");
    EXPECT_EQ(engine.TemplatePath(), "C:\\T\\");
}

TEST_F(SettingsTest, BackupDirResolvesAndKeepsItsFolder) {
    CPilvex engine;
    // SaveSettings writes what this getter resolved, so the folder is stored in full rather than
    // as an empty text.
    EXPECT_EQ(engine.BackupDir(), "C:\\Pilvex\\") << "no environment: the add-in's folder";
    engine.SaveSettings();
    EXPECT_EQ(Raw(kOptions, "Backup Directory"), "C:\\Pilvex\\") << "the resolved folder is kept";

    // The set creates the folder when its parent exists, and stores the path with a trailing
    // backslash.
    engine.SetBackupDir("C:\\Backups");
    EXPECT_TRUE(std::filesystem::is_directory(machine.DriveC() / "Backups")) << "the set creates the folder";
    EXPECT_EQ(engine.BackupDir(), "C:\\Backups\\");
    // The parent is missing, so no folder is made, yet the path is still kept with its backslash
    // appended.
    engine.SetBackupDir("C:\\No\\Such\\Parent");
    EXPECT_FALSE(std::filesystem::exists(machine.DriveC() / "No")) << "one level only, no report";
    EXPECT_EQ(engine.BackupDir(), "C:\\No\\Such\\Parent\\");
}

TEST_F(SettingsTest, PrefixesSetSharesTheTable) {
    CPilvex engine;
    // The engine keeps the same table the caller passed, not a copy: the later Add shows through
    // Prefixes() with a count of 2.
    auto table = std::make_shared<PrefixTable>();
    table->Add("TextBox=txt", "TextBox");
    engine.SetPrefixes(table);
    EXPECT_EQ(engine.Prefixes(), table);
    table->Add("Label=lbl", "Label");
    EXPECT_EQ(engine.Prefixes()->Count(), 2);
}

// The auto-save timer: exactly one whatever the sequence of sets.
struct AutoSaveStep {
    // The interval set before AutoSave in the same step.
    long Interval;
    bool Value;
    // The expected AutoSave reading after the step, which also says whether exactly one timer
    // should exist.
    bool Reads;
};

TEST_F(SettingsTest, AutoSaveLeavesAtMostOneTimer) {
    // Intervals of 0 or -3 make AutoSave read False with no timer. Setting True again never adds a
    // second timer, and False stops the one there is.
    const std::vector<std::vector<AutoSaveStep>> sequences = {
        {{5, true, true}},
        {{5, true, true}, {5, true, true}, {5, true, true}},
        {{0, true, false}},
        {{-3, true, false}},
        {{5, true, true}, {0, true, false}},
        {{5, true, true}, {5, false, false}, {5, true, true}},
        {{5, false, false}, {5, false, false}},
        {{1, true, true}, {7, true, true}, {2, true, true}, {2, false, false}},
    };
    for (const auto& sequence : sequences) {
        // Each sequence gets its own clock, so timers from one sequence cannot leak into the next.
        win::VirtualClock clock;
        {
            // The scope ends the engine before the final count, checking that destruction stops
            // any timer left running.
            CPilvex engine;
            for (const auto& step : sequence) {
                engine.SetSaveInterval(step.Interval);
                engine.SetAutoSave(step.Value);
                EXPECT_EQ(engine.AutoSave(), step.Reads);
                EXPECT_EQ(win::TimerCount(), step.Reads ? 1u : 0u);
                EXPECT_EQ(engine.TimerID() != 0, step.Reads);
            }
        }
        EXPECT_EQ(win::TimerCount(), 0u) << "the engine's end stops its timer";
    }
}

TEST_F(SettingsTest, AutoSaveTimerCallsTheRoutineAtItsInterval) {
    win::VirtualClock clock;
    int ticks = 0;
    // Replaces the routine the timer calls, so ticks can be counted without the real auto-save.
    SetAutoSaveRoutine([&](win::HWND, win::UINT, win::UINT_PTR, std::uint32_t) { ++ticks; });
    CPilvex engine;
    engine.SetSaveInterval(5);
    engine.SetAutoSave(true);
    // 5 minutes is 300 000 ms; one millisecond short of that, nothing has fired.
    clock.Advance(5 * 60 * 1000 - 1);
    EXPECT_EQ(ticks, 0);
    // The first tick lands exactly at 300 000 ms.
    clock.Advance(1);
    EXPECT_EQ(ticks, 1);
    engine.SetSaveInterval(1); // not re-armed until AutoSave is set again
    clock.Advance(60 * 1000);
    EXPECT_EQ(ticks, 1);
    // Setting AutoSave again re-arms with the 1-minute interval, so the next 60 000 ms bring the
    // second tick.
    engine.SetAutoSave(true);
    clock.Advance(60 * 1000);
    EXPECT_EQ(ticks, 2);
}

TEST_F(SettingsTest, AutoSaveIntervalThatOverflowsReadsFalse) {
    win::VirtualClock clock;
    ui::TestUser user;
    // The overflow is reported once in a message box, which the test user answers with Ignore.
    user.ExpectMessage("Error 6").WithStyle(50).Answer(ui::vbIgnore);
    CPilvex engine;
    engine.SetSaveInterval(5);
    engine.SetAutoSave(true);
    // 40000 minutes times 60 000 ms per minute gives the figure in the comment, which overflows.
    engine.SetSaveInterval(40000); // 2 400 000 000 milliseconds
    engine.SetAutoSave(true);
    // The failed re-arm leaves AutoSave False and TimerID 0 rather than keeping the five-minute
    // timer.
    EXPECT_FALSE(engine.AutoSave());
    EXPECT_EQ(engine.TimerID(), 0);
    EXPECT_EQ(win::TimerCount(), 0u) << "the old timer was stopped first";
    ASSERT_EQ(user.Messages().size(), 1u);
    // The prompt names the routine that failed.
    EXPECT_NE(user.Messages()[0].Prompt.find(": CPilvex.AutoSave"), std::string::npos);
}

TEST_F(SettingsTest, LoadingTwiceStillOneTimer) {
    win::VirtualClock clock;
    // Staged texts: a loaded AutoSave of True with a 10-minute interval arms a timer on each load.
    SetRaw(kOptions, "AutoSave", "True");
    SetRaw(kOptions, "Save Interval", "10");
    CPilvex engine;
    engine.LoadSettings();
    // A second load sets AutoSave True again; the count below stays 1, so the earlier timer is
    // replaced, not joined.
    engine.LoadSettings();
    EXPECT_TRUE(engine.AutoSave());
    EXPECT_EQ(win::TimerCount(), 1u);
}

TEST_F(SettingsTest, TheProgramEndsCleanlyWithTheTimerRunning) {
    // Runs in a child process, which must exit with code 0 while the timer is armed. The code is 1
    // if AutoSave did not take, and the process ending any other way also fails.
    EXPECT_EXIT(
        {
            EnsureEngine().SetSaveInterval(5);
            goEngine->SetAutoSave(true);
            std::exit(goEngine->AutoSave() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
