// The options dialog in-process: the transfer of every option both ways, the pages' rules, the
// prefix list, the script editor, the template editor on a folder of its own and the keyword
// colouring.
#include "addin/options/frmCopyOptions.h"
#include "addin/options/frmOptions.h"

#include "addin/engine/CPilvex.h"
#include "addin/engine/Templates.h"
#include "addin/engine/TestEngine.h"
#include "addin/engine/clsScripter.h"
#include "addin/module/AddInModule.h"
#include "platform/script/ScriptControlClass.h"
#include "platform/ui/TestUser.h"
#include "platform/ui/WindowServices.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Timers.h"
#include "shared/RegistryTools.h"

#include <functional>

namespace {

namespace fs = std::filesystem;
using engine_test::Read;
using engine_test::Write;

// Registry key under the settings key that Apply writes most options to. Rows and checks that name
// no key use it, while DisableSplash sits directly under CPilvex::SettingsKey and the copier's
// values sit under its "Property Copier" subkey.
const std::string kOptions = std::string(CPilvex::SettingsKey) + "\\Options";

// Reads one stored value back for a check. The tests treat an empty result as "nothing was
// written", as in the Abort and read-only key cases.
std::string Stored(const std::string& name, const std::string& key = kOptions) {
    return RegistryTools::fnsGetRegistryValue(key, name);
}

// Fixture shared by every test here: it registers the script control class, makes the template
// folder and points the engine at it, so each dialog opens on a known template path.
class OptionsDialog : public engine_test::EngineTest {
protected:
    OptionsDialog() {
        script::RegisterScriptControlClass();
        win::MkDir("C:\\Pilvex\\Templates");
        // The trailing backslash matters: the txtTemplatePath row types the folder without one and
        // expects Apply to store this exact form.
        EnsureEngine().SetTemplatePath("C:\\Pilvex\\Templates\\");
    }

    // Folder the TemplateEditor tests write .hdr and .ftr pairs into and read back from.
    fs::path Templates() const { return AddInFolder() / "Templates"; }

    // Opens the dialog on the engine as it stands.
    frmOptions& Open() {
        // Passed by reference to Display; no test checks its value after the call.
        bool flag = false;
        // The tests rely on a second Open reaching the same dialog until ui::Release<frmOptions>()
        // drops it, which is why looping tests release the form before opening again.
        auto& dialog = ui::Default<frmOptions>();
        dialog.Display(flag);
        return dialog;
    }

    win::VirtualClock clock;
};

// ---- The transfer table: engine -> controls -> Apply -> engine and registry ----

struct TransferRow {
    // Label given to SCOPED_TRACE, so a failing expectation names its row.
    const char* control;
    std::function<void(CPilvex&)> seed;                  // the engine before the dialog opens
    std::function<void(frmOptions&)> expectFilled;       // what the control shows
    std::function<void(frmOptions&)> edit;               // the user's change
    std::function<void(CPilvex&)> expectStored;          // the engine after Apply
    // registryText is compared with the exact string Apply writes, such as "False" for a cleared
    // box or "12" for the save interval.
    std::string registryKey, registryName, registryText; // written by Apply ("" name: not checked)
};

// A check box that shows a Boolean option as it is: seeded True, cleared by the user.
TransferRow BoolRow(const char* control, bool (CPilvex::*get)() const, void (CPilvex::*set)(bool),
                    const char* registryName, std::string key = kOptions) {
    // Every Boolean row seeds True and clears the box, so Apply must turn a shown 1 into a stored
    // False and the registry text "False". A row whose Apply kept the old value would fail both
    // expectStored and the registry check.
    return {
        control,
        [=](CPilvex& e) { (e.*set)(true); },
        [=](frmOptions& d) { EXPECT_EQ(dynamic_cast<ui::CheckBox&>(*d.FindControl(control)).Value(), 1); },
        [=](frmOptions& d) { dynamic_cast<ui::CheckBox&>(*d.FindControl(control)).SetValue(0); },
        [=](CPilvex& e) { EXPECT_FALSE((e.*get)()); },
        std::move(key),
        registryName,
        "False"};
}

// NOLINTNEXTLINE(readability-function-size): a designed table, one row per setting
std::vector<TransferRow> TransferTable() {
    using E = CPilvex;
    // Rows are filled and edited in table order on one shared dialog, so a row may depend on an
    // earlier one: the chkReplaceBodyHandlers row relies on chkIgnoreExisting being cleared here.
    std::vector<TransferRow> rows = {
        BoolRow("chkBodyText", &E::BodyCode, &E::SetBodyCode, "BodyCode"),
        BoolRow("chkIgnoreExisting", &E::IgnoreExisting, &E::SetIgnoreExisting, "Ignore Existing"),
        BoolRow("chkMakeExes", &E::BuildProject, &E::SetBuildProject, "Build Project"),
        BoolRow("chkCommentBlock", &E::HeaderAfterComments, &E::SetHeaderAfterComments,
                "Header After Comments"),
        BoolRow("chkIgnoreSmall", &E::IgnoreSmall, &E::SetIgnoreSmall, "Ignore Small Functions"),
        BoolRow("chkConfirmSave", &E::ConfirmSave, &E::SetConfirmSave, "Confirm Save"),
        BoolRow("chkAutoExit", &E::AutoExit, &E::SetAutoExit, "Auto Exit"),
        BoolRow("chkNumberDim", &E::NumberDims, &E::SetNumberDims, "Number DIMs"),
        BoolRow("chkResetNumbers", &E::ResetLines, &E::SetResetLines, "Reset Lines"),
        BoolRow("chkNumberBlanks", &E::NumberBlankLines, &E::SetNumberBlankLines, "Number Blank Lines"),
        BoolRow("chkNumberComments", &E::NumberCommentLines, &E::SetNumberCommentLines,
                "Number Comment Lines"),
        BoolRow("chkBuilder", &E::ShowBuilderDialog, &E::SetShowBuilderDialog, "Show Builder Dialog"),
        BoolRow("chkBackup", &E::BackupFiles, &E::SetBackupFiles, "Backup Files"),
        BoolRow("chkCheckOut", &E::SourceControl, &E::SetSourceControl, "Source Control"),
        BoolRow("chkSkipReadOnly", &E::SkipReadOnly, &E::SetSkipReadOnly, "Skip ReadOnly"),
        BoolRow("chkPropertyCopy", &E::PropertyCopy, &E::SetPropertyCopy, "Enabled",
                kOptions + "\\Property Copier"),
        BoolRow("chkAutoRename", &E::AutoRename, &E::SetAutoRename, "Auto Rename"),
        BoolRow("chkPrefix", &E::AutoPrefix, &E::SetAutoPrefix, "Auto Prefix"),
        BoolRow("chkDelCode", &E::DeleteEvents, &E::SetDeleteEvents, "Delete Events"),
        BoolRow("chkLogger", &E::FullLogging, &E::SetFullLogging, "Full Logging"),
    };
    // The box is seeded and left checked, yet the engine and registry are expected to end False.
    // With chkIgnoreExisting cleared, Apply stores Replace Body Handlers as False whatever this
    // box shows.
    rows.push_back({"chkReplaceBodyHandlers (stored False once IgnoreExisting is)",
                    [](E& e) { e.SetReplaceBodyHandlers(true); },
                    [](frmOptions& d) { EXPECT_EQ(d.chkReplaceBodyHandlers.Value(), 1); },
                    [](frmOptions&) {}, // the box stays checked; chkIgnoreExisting's row clears that one
                    [](E& e) { EXPECT_FALSE(e.ReplaceBodyHandlers()); }, kOptions, "Replace Body Handlers",
                    "False"});
    // The interval is seeded before AutoSave, so the box fills checked with txtAutoSave enabled.
    // The edit " 12.5x" is stored as 12: the leading number is read past the space, and its half
    // goes to the even neighbour as in the txtStartLine row.
    rows.push_back({"chkAutoSave and txtAutoSave",
                    [](E& e) {
                        e.SetSaveInterval(5);
                        e.SetAutoSave(true);
                    },
                    [](frmOptions& d) {
                        EXPECT_EQ(d.chkAutoSave.Value(), 1);
                        EXPECT_EQ(d.txtAutoSave.Text(), "5");
                        EXPECT_TRUE(d.txtAutoSave.Enabled());
                    },
                    [](frmOptions& d) { d.txtAutoSave.SetText(" 12.5x"); },
                    [](E& e) {
                        EXPECT_EQ(e.SaveInterval(), 12);
                        EXPECT_TRUE(e.AutoSave());
                    },
                    kOptions, "Save Interval", "12"});
    // Text that holds no number is stored as 0 rather than refused, in the engine and the registry
    // alike.
    rows.push_back({"txtSmallFN", [](E& e) { e.SetMinLines(7); },
                    [](frmOptions& d) { EXPECT_EQ(d.txtSmallFN.Text(), "7"); },
                    [](frmOptions& d) { d.txtSmallFN.SetText("abc"); },
                    [](E& e) { EXPECT_EQ(e.MinLines(), 0); }, kOptions, "Minimum Lines", "0"});
    // The box shows the negation of SkipNumbering. Seeded False, it fills checked; clearing it
    // stores SkipNumbering True, written under "Numbering" as "True".
    rows.push_back({"chkLineNumbers (SkipNumbering negated)", [](E& e) { e.SetSkipNumbering(false); },
                    [](frmOptions& d) { EXPECT_EQ(d.chkLineNumbers.Value(), 1); },
                    [](frmOptions& d) { d.chkLineNumbers.SetValue(0); },
                    [](E& e) { EXPECT_TRUE(e.SkipNumbering()); }, kOptions, "Numbering", "True"});
    // The registry receives the rounded "2", not the typed text.
    rows.push_back({"txtStartLine", [](E& e) { e.SetStartLine(100); },
                    [](frmOptions& d) { EXPECT_EQ(d.txtStartLine.Text(), "100"); },
                    [](frmOptions& d) { d.txtStartLine.SetText("2.5"); },
                    [](E& e) { EXPECT_EQ(e.StartLine(), 2); }, // a half goes to the even neighbour
                    kOptions, "Start Line", "2"});
    rows.push_back({"txtIncrement", [](E& e) { e.SetLineIncrement(10); },
                    [](frmOptions& d) { EXPECT_EQ(d.txtIncrement.Text(), "10"); },
                    [](frmOptions& d) { d.txtIncrement.SetText("3"); },
                    [](E& e) { EXPECT_EQ(e.LineIncrement(), 3); }, kOptions, "Line Incrementor", "3"});
    // A tab delimiter is shown by its list caption "<tab>". Choosing the ": (colon)" entry stores
    // only the ":" that leads its caption.
    rows.push_back({"cboDelimiter", [](E& e) { e.SetLineDelimiter("\t"); },
                    [](frmOptions& d) { EXPECT_EQ(d.cboDelimiter.Text(), "<tab>"); },
                    [](frmOptions& d) { d.cboDelimiter.UserSelect(": (colon)"); },
                    [](E& e) { EXPECT_EQ(e.LineDelimiter(), ":"); }, kOptions, "Line Delimiter", ":"});
    // This option lives only in the registry, directly under the settings key. The seed writes it
    // there, and expectStored has nothing to check in the engine.
    rows.push_back(
        {"chkDisableSplash (registry only)",
         [](E&) { RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "DisableSplash", "True"); },
         [](frmOptions& d) { EXPECT_EQ(d.chkDisableSplash.Value(), 1); },
         [](frmOptions& d) { d.chkDisableSplash.SetValue(0); }, [](E&) {}, CPilvex::SettingsKey,
         "DisableSplash", "False"});
    // Clearing the extension stores "BAK" in its place rather than an empty extension.
    rows.push_back({"txtBackup", [](E& e) { e.SetBackupExt("OLD"); },
                    [](frmOptions& d) { EXPECT_EQ(d.txtBackup.Text(), "OLD"); },
                    [](frmOptions& d) { d.txtBackup.SetText(""); },
                    [](E& e) { EXPECT_EQ(e.BackupExt(), "BAK"); }, kOptions, "Backup Extension", "BAK"});
    // The typed folder is trimmed of its spaces and Apply makes it exist. The stored value keeps
    // its trailing backslash, while FolderExists is asked about the form without one.
    rows.push_back({"txtBackupDir", [](E& e) { e.SetBackupDir("C:\\Backups\\"); },
                    [](frmOptions& d) { EXPECT_EQ(d.txtBackupDir.Text(), "C:\\Backups\\"); },
                    [](frmOptions& d) { d.txtBackupDir.SetText("  C:\\Saved\\ "); },
                    [](E& e) {
                        EXPECT_EQ(e.BackupDir(), "C:\\Saved\\");
                        EXPECT_TRUE(win::FolderExists("C:\\Saved"));
                    },
                    kOptions, "Backup Directory", "C:\\Saved\\"});
    // Leading and trailing spaces are trimmed before the comment is stored in the engine and the
    // registry.
    rows.push_back({"txtVSSComment (filled from the stored comment)",
                    [](E& e) { e.SetVSSComment("Edited by Pilvex"); },
                    [](frmOptions& d) { EXPECT_EQ(d.txtVSSComment.Text(), "Edited by Pilvex"); },
                    [](frmOptions& d) { d.txtVSSComment.SetText(" Fixing "); },
                    [](E& e) { EXPECT_EQ(e.VSSComment(), "Fixing"); }, kOptions, "VSS Comment", "Fixing"});
    // The text is trimmed and an apostrophe is put in front, so "  Body Starts " is stored as
    // "'Body Starts". The seeded "' start" already begins with one and is shown as it is.
    rows.push_back({"txtBlockStart (an apostrophe put before it)",
                    [](E& e) { e.SetCodeBodyStart("' start"); },
                    [](frmOptions& d) { EXPECT_EQ(d.txtBlockStart.Text(), "' start"); },
                    [](frmOptions& d) { d.txtBlockStart.SetText("  Body Starts "); },
                    [](E& e) { EXPECT_EQ(e.CodeBodyStart(), "'Body Starts"); }, kOptions, "CodeBody Start",
                    "'Body Starts"});
    // A blank end marker is replaced by CPilvex::DefaultCodeBodyEnd in both the engine and the
    // registry.
    rows.push_back({"txtBlockEnd", [](E& e) { e.SetCodeBodyEnd("' end"); },
                    [](frmOptions& d) { EXPECT_EQ(d.txtBlockEnd.Text(), "' end"); },
                    [](frmOptions& d) { d.txtBlockEnd.SetText("   "); },
                    [](E& e) { EXPECT_EQ(e.CodeBodyEnd(), CPilvex::DefaultCodeBodyEnd); }, kOptions,
                    "CodeBody End", CPilvex::DefaultCodeBodyEnd});
    // Nothing is seeded, because the fixture already set the path. The typed folder loses its
    // spaces and gains a trailing backslash.
    rows.push_back({"txtTemplatePath (a typed folder is stored)", [](E&) {},
                    [](frmOptions& d) { EXPECT_EQ(d.txtTemplatePath.Text(), "C:\\Pilvex\\Templates\\"); },
                    [](frmOptions& d) { d.txtTemplatePath.SetText(" C:\\Pilvex\\Templates "); },
                    [](E& e) { EXPECT_EQ(e.TemplatePath(), "C:\\Pilvex\\Templates\\"); }, kOptions,
                    "Template Path", "C:\\Pilvex\\Templates\\"});
    // Unlike the other text boxes, this path is stored with its trailing space kept, and it exists
    // only in the registry.
    rows.push_back(
        {"txtEditorPath (registry only, untrimmed)",
         [](E&) { RegistryTools::subSetRegistryValue(kOptions, "Editor Path", "C:\\Tools\\ed.exe"); },
         [](frmOptions& d) { EXPECT_EQ(d.txtEditorPath.Text(), "C:\\Tools\\ed.exe"); },
         [](frmOptions& d) { d.txtEditorPath.SetText("C:\\Tools\\vi.exe "); }, [](E&) {}, kOptions,
         "Editor Path", "C:\\Tools\\vi.exe "});
    // "_Click" matches none of the fixed entries, so the list shows entry 4 with the event field
    // visible and holding the text. Typing "_Change" there is stored as typed.
    rows.push_back({"cboInsertOpts and cboEventType (a typed suffix)",
                    [](E& e) { e.SetInsertInto("_Click"); },
                    [](frmOptions& d) {
                        EXPECT_EQ(d.cboInsertOpts.ListIndex(), 4);
                        EXPECT_EQ(d.cboEventType.Text(), "_Click");
                        EXPECT_TRUE(d.cboEventType.Visible());
                    },
                    [](frmOptions& d) { d.cboEventType.SetText("_Change"); },
                    [](E& e) { EXPECT_EQ(e.InsertInto(), "_Change"); }, kOptions, "Insert Into", "_Change"});
    // The filled text is the seeded code trimmed, and a blank edit stores an empty string.
    rows.push_back({"rtfLogger", [](E& e) { e.SetLoggingCode("  Log %PrevLine%  "); },
                    [](frmOptions& d) { EXPECT_EQ(d.rtfLogger.Text(), "Log %PrevLine%"); },
                    [](frmOptions& d) { d.rtfLogger.SetText("  "); },
                    [](E& e) { EXPECT_EQ(e.LoggingCode(), ""); }, kOptions, "Full Logging Code", ""});
    // Std has both files and Other only a header. The dialog fills AddIn::gsDefaultTemplate, marks
    // Std's node with the "default" image and shows its header. The edit changes the global
    // directly, and Apply stores it and makes Other the engine's current template, so HeaderText
    // becomes Other's "h".
    rows.push_back({"template tree (DefaultTemplate)",
                    [](E& e) {
                        e.SetDefaultTemplate("Std");
                        win::WriteFileAtomic(win::ToNative("C:\\Pilvex\\Templates\\Std.hdr"), "H");
                        win::WriteFileAtomic(win::ToNative("C:\\Pilvex\\Templates\\Std.ftr"), "F");
                        win::WriteFileAtomic(win::ToNative("C:\\Pilvex\\Templates\\Other.hdr"), "h");
                    },
                    [](frmOptions& d) {
                        EXPECT_EQ(AddIn::gsDefaultTemplate, "Std");
                        EXPECT_EQ(d.tvwTemplates.GetNodes().Item("Std").Image(), "default");
                        EXPECT_EQ(d.rtfHeader.Text(), "H");
                    },
                    [](frmOptions&) { AddIn::gsDefaultTemplate = "Other"; },
                    [](E& e) {
                        EXPECT_EQ(e.DefaultTemplate(), "Other");
                        EXPECT_EQ(e.HeaderText(), "h"); // the new default is the current template
                    },
                    kOptions, "Default Template", "Other"});
    // The editor opens on the one-line skeleton rather than on any stored script, and Apply hands
    // the edited text to goScripter. Empty registry fields make the test skip the registry
    // comparison for this row.
    rows.push_back({"rtfScript (not filled; stored as the hook's text)", [](E&) {},
                    [](frmOptions& d) { EXPECT_EQ(d.rtfScript.Text(), "Function Process(ProcCode)\r\n"); },
                    [](frmOptions& d) {
                        d.rtfScript.SetText("Function Process(ProcCode)\r\nProcess = \"X\"\r\nEnd Function");
                    },
                    [](E&) {
                        EXPECT_EQ(goScripter->Script(),
                                  "Function Process(ProcCode)\r\nProcess = \"X\"\r\nEnd Function");
                    },
                    "", "", ""});
    return rows;
}

// One pass over the whole table: seed every row, open once, check and edit every control, click
// Apply once, then check the engine and registry for every row. All rows share one dialog, so rows
// that touch the same state interact.
TEST_F(OptionsDialog, EveryOptionTravelsFromTheEngineToItsControlAndBackThroughApply) {
    ui::TestUser user;
    const auto rows = TransferTable();
    auto& engine = EnsureEngine();
    for (const auto& row : rows)
        row.seed(engine);

    auto& dialog = Open();
    EXPECT_FALSE(dialog.cmdApply.Enabled()) << "filling the controls is no change";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        row.expectFilled(dialog);
        row.edit(dialog);
    }
    dialog.cmdApply.UserClick();
    // Apply disables itself again after storing, so it stays off until the next change.
    EXPECT_FALSE(dialog.cmdApply.Enabled());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        row.expectStored(engine);
        // Rows with an empty name, such as the script row, have no registry value to compare.
        if (!row.registryName.empty()) {
            EXPECT_EQ(Stored(row.registryName, row.registryKey), row.registryText);
        }
    }
}

// Each case stores an InsertInto value, opens a fresh dialog and checks the entry it selects.
// Lower-case "sub" matches no fixed entry and falls to entry 4, the only one that shows the event
// field. Only "--" (entry 6) enables Advanced, and InsertIntoChoice returns the stored value
// unchanged in every case.
TEST_F(OptionsDialog, TheStoredInsertIntoSelectsItsEntryAndEntriesSetTheValue) {
    struct Case {
        const char* stored;
        int entry;
        bool advanced;
    };
    for (const Case& c :
         {Case{"", 0, false}, Case{"SUB", 1, false}, Case{"FUNCTION", 2, false}, Case{"PROPERTY", 3, false},
          Case{"*SCRIPT", 5, false}, Case{"--", 6, true}, Case{"sub", 4, false}}) {
        SCOPED_TRACE(c.stored);
        EnsureEngine().SetInsertInto(c.stored);
        auto& dialog = Open();
        EXPECT_EQ(dialog.cboInsertOpts.ListIndex(), c.entry);
        EXPECT_EQ(dialog.cmdAdvanced.Enabled(), c.advanced);
        EXPECT_EQ(dialog.cboEventType.Visible(), c.entry == 4);
        EXPECT_EQ(dialog.InsertIntoChoice(), c.stored);
        // Releasing the form makes the next Open build and fill a new dialog instead of bringing
        // this one forward.
        ui::Release<frmOptions>();
    }

    // Switching to "Specified Events." moves the stored "SUB" into the event field. Picking
    // "_Click" from the list gives "_CLICK" as the choice, and switching to "Functions Only."
    // hides the field and gives "FUNCTION".
    EnsureEngine().SetInsertInto("SUB");
    auto& dialog = Open();
    dialog.cboInsertOpts.UserSelect("Specified Events.");
    EXPECT_EQ(dialog.cboEventType.Text(), "SUB") << "the stored value goes into the event field";
    dialog.cboEventType.UserSelect("_Click");
    EXPECT_EQ(dialog.InsertIntoChoice(), "_CLICK");
    dialog.cboInsertOpts.UserSelect("Functions Only.");
    EXPECT_FALSE(dialog.cboEventType.Visible());
    EXPECT_EQ(dialog.InsertIntoChoice(), "FUNCTION");
}

// The first Open fills the lists with 7 and 25 entries. The second Open must neither append them
// again nor reload the check box the user cleared.
TEST_F(OptionsDialog, OpeningAgainBringsTheOpenDialogForwardWithoutFillingItTwice) {
    EnsureEngine().SetBodyCode(true);
    auto& dialog = Open();
    EXPECT_EQ(dialog.Width(), 7200);
    EXPECT_EQ(dialog.Height(), 8415);
    EXPECT_EQ(dialog.cboInsertOpts.ListCount(), 7);
    EXPECT_EQ(dialog.cboEventType.ListCount(), 25);
    dialog.chkBodyText.SetValue(0); // not applied
    Open();
    EXPECT_EQ(dialog.cboInsertOpts.ListCount(), 7);
    EXPECT_EQ(dialog.cboEventType.ListCount(), 25);
    EXPECT_EQ(dialog.chkBodyText.Value(), 0) << "the open dialog keeps what the user changed";
}

// The fixture's engine already exists, so the True written to the registry is not read and the box
// shows the engine's 0. After the engine is dropped, opening creates one from the registry and the
// box shows 1.
TEST_F(OptionsDialog, AnExistingEngineIsShownAsItIsAndANewOneLoadsTheRegistry) {
    RegistryTools::subSetRegistryValue(kOptions, "BodyCode", "True");
    EXPECT_EQ(Open().chkBodyText.Value(), 0) << "the engine that exists was not reloaded";
    ui::Release<frmOptions>();
    goEngine.reset();
    EXPECT_EQ(Open().chkBodyText.Value(), 1);
}

// Clearing chkLineNumbers disables the start, increment and numbering boxes but not the delimiter
// list, and clicking again restores them. chkBackup enables the extension box and folder button,
// and chkAutoSave enables chkConfirmSave.
TEST_F(OptionsDialog, CheckBoxesEnableTheirDependentControls) {
    EnsureEngine().SetSkipNumbering(false);
    auto& dialog = Open();
    dialog.chkLineNumbers.UserClick(); // clears it
    for (ui::Control* control : std::initializer_list<ui::Control*>{
             &dialog.txtStartLine, &dialog.txtIncrement, &dialog.chkResetNumbers, &dialog.chkNumberDim,
             &dialog.chkNumberBlanks, &dialog.chkNumberComments})
        EXPECT_FALSE(control->Enabled()) << control->Name();
    EXPECT_TRUE(dialog.cboDelimiter.Enabled());
    dialog.chkLineNumbers.UserClick();
    EXPECT_TRUE(dialog.txtIncrement.Enabled());

    EXPECT_FALSE(dialog.txtBackup.Enabled());
    dialog.chkBackup.UserClick();
    EXPECT_TRUE(dialog.txtBackup.Enabled());
    EXPECT_TRUE(dialog.cmdBackupDir.Enabled());
    EXPECT_FALSE(dialog.chkConfirmSave.Enabled());
    dialog.chkAutoSave.UserClick();
    EXPECT_TRUE(dialog.chkConfirmSave.Enabled());
    // chkCheckOut is never clicked here, so its comment box keeps the state it opened with.
    EXPECT_FALSE(dialog.txtVSSComment.Enabled());
    EXPECT_TRUE(dialog.lblHeading(5).Enabled()) << "only the check box's click changes the label";
}

// This fixture sets no default template, so Cancel asks first. No keeps the dialog loaded, and Yes
// closes it.
TEST_F(OptionsDialog, ClosingWithoutADefaultTemplateAsksAndNoKeepsTheDialogOpen) {
    ui::TestUser user;
    auto& dialog = Open();
    user.ExpectMessage("You have not yet selected a default template").WithStyle(36).Answer(ui::vbNo);
    dialog.cmdCancel.UserClick();
    EXPECT_TRUE(dialog.IsLoaded());
    user.ExpectMessage("You have not yet selected a default template").Answer(ui::vbYes);
    dialog.cmdCancel.UserClick();
    EXPECT_FALSE(dialog.IsLoaded());
}

// BodyCode is set in the engine before the overflowing start line fails. Choosing Abort on the
// report stops Apply before anything reaches the registry, so the engine and registry disagree
// afterwards.
TEST_F(OptionsDialog, AnOverflowingNumberShowsTheReportAndKeepsWhatWasStoredBefore) {
    ui::TestUser user;
    auto& dialog = Open();
    dialog.chkBodyText.SetValue(1);
    dialog.txtStartLine.SetText("9e9");
    user.ExpectMessage("Error 6: ").Answer(ui::vbAbort);
    dialog.cmdApply.UserClick();
    EXPECT_TRUE(goEngine->BodyCode()) << "stored before the failing step";
    EXPECT_EQ(Stored("BodyCode"), "") << "nothing written to the registry after Abort";
}

// A value the registry refuses is not dropped without a word: Apply stores the rest, then names the
// values it could not store, why, and the hive's file.
TEST_F(OptionsDialog, ApplyStoresWhatItCanAndNamesTheValuesTheRegistryRefused) {
    // Making the Property Copier subkey read-only makes every value under it fail. The test
    // expects one message listing all five copier values together with the hive file and the
    // reason, while Apply still ends disabled.
    ui::TestUser user;
    auto& dialog = Open();
    // The copier subkey in the current user's hive; it is created first so that it can be marked
    // read-only before Apply runs.
    const std::string copier = "Software\\Tamsik\\Pilvex\\Options\\Property Copier";
    win::Registry::CreateKey(win::HKEY_CURRENT_USER, copier);
    win::Registry::SetReadOnly(win::HKEY_CURRENT_USER, copier, true);
    // BodyCode goes to the Options key, which stays writable, so it shows the remaining values
    // still being stored.
    dialog.chkBodyText.SetValue(1);
    dialog.chkPropertyCopy.SetValue(1);
    user.ExpectMessage("These settings could not be stored, and stay as they were in the registry:\r\n"
                       "Enabled, Silent, Dimensions, Position, Discard (registry hive " +
                       win::Registry::HivePath().string() + ": access denied (the key is read-only))")
        .Answer(ui::vbOK);
    dialog.cmdApply.UserClick();
    user.Verify();
    EXPECT_EQ(user.Messages().size(), 1u);
    EXPECT_EQ(Stored("BodyCode"), "True") << "the rest is stored";
    EXPECT_EQ(Stored("DisableSplash", CPilvex::SettingsKey), "False");
    EXPECT_EQ(Stored("Enabled", kOptions + "\\Property Copier"), "");
    EXPECT_TRUE(goEngine->PropertyCopy()) << "the engine keeps the option for this session";
    EXPECT_FALSE(dialog.cmdApply.Enabled());
}

// ---- Control prefixes ----

TEST_F(OptionsDialog, ThePrefixListIsEditedAndApplyWritesTheTable) {
    // Loading turns each "class=prefix" line into a list row keyed by the class.
    ui::TestUser user;
    // Three classes load in file order; the CommandButton line carries an extra "=x" field.
    Write(AddInFolder() / "pfx.dat", "TextBox=txt\r\nCommandButton=cmd=x\r\nLabel=lbl\r\n");
    auto& dialog = Open();
    auto& items = dialog.lvwPrefix.GetListItems();
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Item("CommandButton").SubItems(1), "cmd") << "a third field is dropped";

    // Add checks both boxes before anything is removed.
    dialog.txtControlName.SetText("TextBox");
    // With the prefix box empty, Add changes nothing and moves the focus to txtPrefix instead.
    dialog.cmdPrefixItem(0).UserClick();
    EXPECT_EQ(items.Count(), 3);
    EXPECT_TRUE(dialog.txtPrefix.HasFocus());
    dialog.txtPrefix.SetText("tb");
    // Add with a class already listed removes the old row and appends the new one as item 3, then
    // clears the class box.
    dialog.cmdPrefixItem(0).UserClick();
    EXPECT_EQ(items.Item(3).Key(), "TextBox") << "replaced and moved to the end";
    EXPECT_EQ(items.Item(3).SubItems(1), "tb");
    EXPECT_EQ(dialog.txtControlName.Text(), "");

    dialog.txtControlName.SetText("textbox"); // another case replaces the same class
    dialog.txtPrefix.SetText("t");
    // Matching ignores case, so "textbox" replaces the TextBox row rather than adding a fourth.
    // The row takes the typed spelling, which the written file shows.
    dialog.cmdPrefixItem(0).UserClick();
    EXPECT_EQ(items.Count(), 3);

    // Delete removes the selected row, whatever the boxes hold.
    dialog.lvwPrefix.UserClickItem(items.Item("Label"));
    // The class box names another listed class, which shows that Delete goes by the list's
    // selection and not by the box.
    dialog.txtControlName.SetText("CommandButton");
    dialog.lvwPrefix.SetFocus();
    dialog.PressKey(ui::vbKeyDelete);
    EXPECT_FALSE(items.Exists("Label"));
    EXPECT_TRUE(items.Exists("CommandButton"));

    // Apply writes the rows in list order as class=prefix lines with CRLF endings. The replaced
    // row comes last, and the deleted Label is gone.
    dialog.cmdApply.UserClick();
    EXPECT_EQ(Read(AddInFolder() / "pfx.dat"), "CommandButton=cmd\r\ntextbox=t\r\n");
}

// ---- Property copier options ----

TEST_F(OptionsDialog, CustomiseShowsTheCopierOptionsWhoseOKEnablesApplyAndWhoseCloseKeepsTheEngine) {
    // The copier form edits the engine when OK is clicked, but the registry is written only
    // through the main dialog's Apply.
    ui::TestUser user;
    auto& engine = EnsureEngine();
    engine.SetPropertyCopy(true);
    engine.SetCopierDiscard(1);
    engine.SetCopierPosition(true);
    auto& dialog = Open();
    EXPECT_EQ(dialog.cmdCopyCustom.Caption(), "customise...");
    ASSERT_TRUE(dialog.cmdCopyCustom.Enabled());

    // The copier form opens on the engine's values: discard 1, position on, size and silent off.
    dialog.cmdCopyCustom.UserClick();
    auto& copier = ui::Default<frmCopyOptions>();
    ASSERT_TRUE(copier.Visible());
    EXPECT_TRUE(copier.optDiscard(1).Value());
    EXPECT_EQ(copier.chkCopyPos.Value(), 1);
    EXPECT_EQ(copier.chkCopySize.Value(), 0);
    EXPECT_EQ(copier.chkSilent.Value(), 0);
    copier.chkSilent.UserClick();
    copier.optDiscard(2).UserClick();
    // OK closes the form, writes silent and discard 2 to the engine and enables Apply in the main
    // dialog.
    copier.cmdOK.UserClick();
    EXPECT_FALSE(copier.IsLoaded());
    EXPECT_TRUE(engine.CopierSilent());
    EXPECT_EQ(engine.CopierDiscard(), 2);
    EXPECT_EQ(Stored("Silent", kOptions + "\\Property Copier"), "") << "the registry waits for Apply";
    ASSERT_TRUE(dialog.cmdApply.Enabled());
    dialog.cmdApply.UserClick();
    EXPECT_EQ(Stored("Silent", kOptions + "\\Property Copier"), "True");
    EXPECT_EQ(Stored("Discard", kOptions + "\\Property Copier"), "2");

    // Close after a change leaves the engine and Apply as they were; OK without a change still
    // enables Apply.
    dialog.cmdCopyCustom.UserClick();
    // Size is switched on here and then thrown away by Close.
    copier.chkCopySize.UserClick();
    copier.cmdClose.UserClick();
    EXPECT_FALSE(engine.CopierDimensions());
    EXPECT_FALSE(dialog.cmdApply.Enabled());
    dialog.cmdCopyCustom.UserClick();
    EXPECT_EQ(copier.chkCopySize.Value(), 0) << "read afresh from the engine";
    copier.cmdOK.UserClick();
    EXPECT_TRUE(dialog.cmdApply.Enabled());

    // Clearing chkPropertyCopy disables the customise button.
    dialog.chkPropertyCopy.UserClick();
    EXPECT_FALSE(dialog.cmdCopyCustom.Enabled());
}

// Opened on the fresh engine, the form shows the first discard option and all three boxes cleared.
TEST_F(OptionsDialog, TheCopierOptionsShowTheDefaultsAndReportADiscardValueWithoutAButton) {
    ui::TestUser user;
    auto& copier = ui::Default<frmCopyOptions>();
    copier.Show();
    EXPECT_TRUE(copier.optDiscard(0).Value()) << "\"Discard Original Control\" by default";
    for (auto* box : {&copier.chkSilent, &copier.chkCopySize, &copier.chkCopyPos})
        EXPECT_EQ(box->Value(), 0) << box->Name();
    copier.cmdClose.UserClick();

    // Discard 3 has no option button, so showing the form raises the error message, which the test
    // answers with Ignore. After OK the engine holds 2, not 3.
    EnsureEngine().SetCopierDiscard(3);
    user.ExpectMessage("Error 340: ").WithStyle(50).Answer(ui::vbIgnore);
    copier.Show();
    copier.cmdOK.UserClick();
    EXPECT_EQ(goEngine->CopierDiscard(), 2) << "the design's choice stands";
}

// ---- Script editor ----

TEST_F(OptionsDialog, ValidateTellsWhetherTheScriptIsGood) {
    // Each case opens a fresh dialog on an empty script, types the text and expects one Validate
    // message. The four cases are empty text, no Process function, a syntax error reported with
    // its line, and success.
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"", "Errors in Script.\r\nNo text in script."},
        {"Function Other(x)\r\nEnd Function",
         "Errors in Script.\r\nScript MUST have a Function Process(ProcCode)"},
        {"Function Process(ProcCode)\r\n  Process = (\r\nEnd Function",
         "Errors in Script.\r\nError in Script at line"},
        {"Function Process(ProcCode)\r\n  Process = \"X\"\r\nEnd Function", "Script is OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ui::TestUser user;
        // Every case starts from the same empty script.
        EnsureScripter().Script("");
        auto& dialog = Open();
        dialog.rtfScript.SetText(c.script);
        user.ExpectMessage(c.message).WithStyle(0);
        dialog.cmdValidate.UserClick();
        ui::Release<frmOptions>();
    }
}

// A single .vbs file in the Scripts folder fills the list, and selecting it loads its text into
// the editor.
TEST_F(OptionsDialog, ANewScriptIsSavedUnderAPlainNameOnly) {
    ui::TestUser user;
    Write(AddInFolder() / "Scripts" / "Old.vbs", "Function Process(ProcCode)\r\nEnd Function");
    auto& dialog = Open();
    ASSERT_EQ(dialog.cboScripts.ListCount(), 1);
    dialog.cboScripts.UserSelect("Old.vbs");
    EXPECT_EQ(dialog.rtfScript.Text(), "Function Process(ProcCode)\r\nEnd Function");

    // New puts "New" in the name box. A name holding a path step is refused with a message, and no
    // file is written outside the folder.
    dialog.cmdNewScript.UserClick();
    EXPECT_EQ(dialog.cboScripts.Text(), "New");
    dialog.cboScripts.SetText("..\\Escape");
    user.ExpectMessage("cannot be a script's name");
    dialog.cmdSaveScript.UserClick();
    EXPECT_FALSE(fs::exists(AddInFolder() / "Escape"));

    // Esc in the editor saves under the plain name with no extension added. The file holds the
    // text the editor had after New, since nothing else was typed, and Save disables itself
    // afterwards.
    dialog.cboScripts.SetText("Mine");
    dialog.rtfScript.SetFocus();
    dialog.PressKey(ui::vbKeyEscape); // Esc presses Save
    EXPECT_EQ(Read(AddInFolder() / "Scripts" / "Mine"),
              "Function Process(ProcCode)\r\n  Process =\r\nEnd Function");
    EXPECT_FALSE(dialog.cmdSaveScript.Enabled());
}

// ---- Template editor ----

class TemplateEditor : public OptionsDialog {
protected:
    // Std has a full pair and is the default; Std2 has only a header and Standard only a footer.
    // This lets tests tell a node-backed name from a name that exists only as a file.
    TemplateEditor() {
        Write(Templates() / "Std.hdr", "On Error GoTo %ProcName%_Err");
        Write(Templates() / "Std.ftr", "Exit Sub");
        Write(Templates() / "Std2.hdr", "two");
        Write(Templates() / "Standard.ftr", "standard");
        EnsureEngine().SetDefaultTemplate("Std");
    }

    // Nodes are looked up by key. A template's key is its name, the comment header uses
    // "CommentHeader@", and an unsaved new template uses "NewTemplate".
    ui::Node& NodeOf(frmOptions& dialog, const char* key) { return dialog.tvwTemplates.GetNodes().Item(key); }

    void Choose(frmOptions& dialog, const char* key) {
        dialog.tvwTemplates.UserClickNode(NodeOf(dialog, key));
    }

    void RightClick(frmOptions& dialog, const char* key) {
        dialog.tvwTemplates.UserClickNode(NodeOf(dialog, key), ui::vbRightButton);
    }
    // Right-clicks a node and chooses an entry of the template menu.
    void Menu(ui::TestUser& user, frmOptions& dialog, const char* key, const char* entry) {
        // The expectation is registered before the click, because the popup is shown while the
        // click is handled.
        user.ExpectPopup("mnuTemplates").Choose(entry);
        RightClick(dialog, key);
    }
};

TEST_F(TemplateEditor, SavingWritesTheEditorsIntoTheTemplatesFilePair) {
    // Typing into the header marks the template changed. SaveTemplate writes the editors over the
    // existing pair without asking and clears the flag.
    ui::TestUser user;
    auto& dialog = Open();
    ASSERT_EQ(dialog.rtfHeader.Text(), "On Error GoTo %ProcName%_Err");
    dialog.rtfHeader.SetFocus();
    dialog.rtfHeader.UserType("'x");
    EXPECT_TRUE(dialog.TemplateChanged());
    dialog.SaveTemplate(); // the pair exists: no question
    EXPECT_EQ(Read(Templates() / "Std.hdr"), "'xOn Error GoTo %ProcName%_Err");
    EXPECT_EQ(Read(Templates() / "Std.ftr"), "Exit Sub");
    EXPECT_FALSE(dialog.TemplateChanged());
}

// Add creates a node named by the typed label, with empty editors. The first save writes its new
// pair after the question about inserted templates is answered No.
TEST_F(TemplateEditor, ANewTemplateGetsItsPairWhenSaved) {
    ui::TestUser user;
    auto& dialog = Open();
    Menu(user, dialog, "Std", "mnuTemplateAdd");
    dialog.tvwTemplates.UserTypeLabel("Fresh");
    EXPECT_TRUE(dialog.tvwTemplates.GetNodes().Exists("Fresh"));
    EXPECT_EQ(dialog.rtfHeader.Text(), "");
    dialog.rtfHeader.SetText("head");
    dialog.rtfFooter.SetText("foot");
    user.ExpectMessage("change all inserted templates in every open project?").WithStyle(36).Answer(ui::vbNo);
    dialog.SaveTemplate();
    EXPECT_EQ(Read(Templates() / "Fresh.hdr"), "head");
    EXPECT_EQ(Read(Templates() / "Fresh.ftr"), "foot");
}

// A right click below the last node: the template menu with only "Add New Template".
void AddFromEmptySpace(ui::TestUser& user, frmOptions& dialog) {
    user.ExpectPopup("mnuTemplates").Choose("mnuTemplateAdd");
    // The point is 10 units in from the tree's left edge and 10 above its bottom edge.
    dialog.tvwTemplates.UserMouseDown(ui::vbRightButton, 0, 10, dialog.tvwTemplates.Height() - 10);
}

TEST_F(TemplateEditor, ANewTemplateAddedFromTheCommentHeaderGetsItsOwnPair) {
    // Adding while the comment header is selected must leave its single-editor layout: the footer
    // is enabled again and both editors share one height. The save writes files, while the
    // engine's comment template stays as seeded.
    ui::TestUser user;
    EnsureEngine().SetCommentTemplate("' %ProcName%");
    auto& dialog = Open();
    Choose(dialog, "CommentHeader@");
    AddFromEmptySpace(user, dialog);
    dialog.tvwTemplates.UserTypeLabel("T5");
    EXPECT_TRUE(dialog.rtfFooter.Enabled()) << "out of the comment header's mode";
    EXPECT_EQ(dialog.rtfHeader.Height(), dialog.rtfFooter.Height());
    dialog.rtfHeader.SetText("head");
    dialog.rtfFooter.SetText("foot");
    user.ExpectMessage("change all inserted templates in every open project?").Answer(ui::vbNo);
    dialog.SaveTemplate();
    EXPECT_EQ(Read(Templates() / "T5.hdr"), "head");
    EXPECT_EQ(Read(Templates() / "T5.ftr"), "foot");
    EXPECT_EQ(goEngine->CommentTemplate(), "' %ProcName%");
}

// A new template owns no files until its first save: the files of its name are another template's,
// which its save, rename or deletion leaves as they are.
TEST_F(TemplateEditor, ANewTemplateNeverTakesTheFilesOfAnotherTemplateOfItsName) {
    const std::string header = "' one\r\n' two\r\n' three\r\n' four\r\nOn Error GoTo X";
    Write(Templates() / "New Template.hdr", header);
    Write(Templates() / "New Template.ftr", "X:");
    // Checked after each step: the existing New Template pair must still hold exactly what was
    // written.
    auto unchanged = [&] {
        EXPECT_EQ(Read(Templates() / "New Template.hdr"), header);
        EXPECT_EQ(Read(Templates() / "New Template.ftr"), "X:");
    };
    ui::TestUser user;
    auto& dialog = Open();

    Menu(user, dialog, "Std", "mnuTemplateAdd");
    // Cancelling the label edit keeps the default name, which collides with the existing pair. The
    // save is refused with a message, and the node is kept so it can be renamed.
    dialog.tvwTemplates.UserCancelLabelEdit(); // keeps the name "New Template"
    dialog.rtfHeader.SetText("mine");
    user.ExpectMessage("There is already a template called New Template, please select another name.");
    dialog.SaveTemplate();
    unchanged();
    ASSERT_TRUE(dialog.tvwTemplates.GetNodes().Exists("NewTemplate")) << "the node stays to be renamed";

    // After the rename, the first save writes Mine's pair. The next save writes it again, because
    // the pair is now the template's own.
    dialog.tvwTemplates.StartLabelEdit();
    dialog.tvwTemplates.UserTypeLabel("Mine");
    unchanged();
    user.ExpectMessage("change all inserted templates in every open project?").Answer(ui::vbNo);
    dialog.SaveTemplate();
    EXPECT_EQ(Read(Templates() / "Mine.hdr"), "mine");
    dialog.rtfHeader.SetText("mine again");
    dialog.SaveTemplate(); // its own pair now: written again
    EXPECT_EQ(Read(Templates() / "Mine.hdr"), "mine again");
    unchanged();

    // A second unsaved template of the same name is deleted after confirmation. It owned no files,
    // so the existing pair is left untouched.
    Menu(user, dialog, "Std", "mnuTemplateAdd");
    dialog.tvwTemplates.UserCancelLabelEdit();
    user.ExpectPopup("mnuTemplates").Choose("mnuTemplateDelete");
    user.ExpectMessage("Are you sure you want to delete the New Template template?").Answer(ui::vbYes);
    RightClick(dialog, "NewTemplate");
    EXPECT_FALSE(dialog.tvwTemplates.GetNodes().Exists("NewTemplate"));
    unchanged();
}

TEST_F(TemplateEditor, RenamingMovesTheFilePairAndRefusesATakenOrUnsafeName) {
    // Each refused rename shows a message and leaves Std's files in place; "Standard" is refused
    // even though only its footer exists. A name with a path step is refused and the node keeps
    // "Std". The accepted rename moves both files and carries the default to the new name in the
    // global and the engine.
    ui::TestUser user;
    auto& dialog = Open();
    for (const char* taken : {"Std2", "Standard"}) { // a node, and a footer file without a node
        Menu(user, dialog, "Std", "mnuTemplateRename");
        user.ExpectMessage(std::string("There is already a template called ") + taken);
        dialog.tvwTemplates.UserTypeLabel(taken);
        EXPECT_TRUE(fs::exists(Templates() / "Std.hdr")) << taken;
    }
    Menu(user, dialog, "Std", "mnuTemplateRename");
    user.ExpectMessage("cannot be a template's name");
    dialog.tvwTemplates.UserTypeLabel("..\\Std");
    EXPECT_EQ(NodeOf(dialog, "Std").Text(), "Std");

    Menu(user, dialog, "Std", "mnuTemplateRename");
    dialog.tvwTemplates.UserTypeLabel("Main");
    EXPECT_TRUE(dialog.tvwTemplates.GetNodes().Exists("Main"));
    EXPECT_EQ(Read(Templates() / "Main.hdr"), "On Error GoTo %ProcName%_Err");
    EXPECT_EQ(Read(Templates() / "Main.ftr"), "Exit Sub");
    EXPECT_FALSE(fs::exists(Templates() / "Std.hdr"));
    EXPECT_EQ(AddIn::gsDefaultTemplate, "Main") << "the default follows its template";
    EXPECT_EQ(goEngine->DefaultTemplate(), "Main");
}

TEST_F(TemplateEditor, DeletingRemovesExactlyTheTemplatesPair) {
    // ApplyTemplate makes Std the engine's current template, so the deletion is shown to clear the
    // engine's header text as well as the default.
    ui::TestUser user;
    ApplyTemplate("Std");
    auto& dialog = Open();
    user.ExpectPopup("mnuTemplates").Choose("mnuTemplateDelete");
    user.ExpectMessage("Are you sure you want to delete the Std template?").WithStyle(36).Answer(ui::vbYes);
    RightClick(dialog, "Std");
    // Only the Std pair goes; Std2 and Standard begin with the same letters but stay.
    EXPECT_FALSE(fs::exists(Templates() / "Std.hdr"));
    EXPECT_FALSE(fs::exists(Templates() / "Std.ftr"));
    EXPECT_TRUE(fs::exists(Templates() / "Std2.hdr"));
    EXPECT_TRUE(fs::exists(Templates() / "Standard.ftr"));
    EXPECT_FALSE(dialog.tvwTemplates.GetNodes().Exists("Std"));
    EXPECT_EQ(AddIn::gsDefaultTemplate, "");
    EXPECT_EQ(goEngine->DefaultTemplate(), "");
    EXPECT_EQ(goEngine->HeaderText(), "");
    // After the deletion the selection moves to the first remaining template, Std2.
    EXPECT_EQ(dialog.tvwTemplates.SelectedItem()->Key(), "Std2") << "the first template left is shown";
}

TEST_F(TemplateEditor, AFailedDeletionIsReportedAndTheNodeStays) {
    ui::TestUser user;
    auto& dialog = Open();
    // A read-only header makes the deletion fail after confirmation. The failure is reported, and
    // both the node and the file stay.
    win::SetAttr("C:\\Pilvex\\Templates\\Std2.hdr", win::vbReadOnly);
    user.ExpectPopup("mnuTemplates").Choose("mnuTemplateDelete");
    user.ExpectMessage("Are you sure you want to delete").Answer(ui::vbYes);
    user.ExpectMessage("Could not delete the template Std2.");
    RightClick(dialog, "Std2");
    EXPECT_TRUE(dialog.tvwTemplates.GetNodes().Exists("Std2"));
    EXPECT_TRUE(fs::exists(Templates() / "Std2.hdr"));
}

// Selecting the comment header disables the footer and stretches the header editor down to the
// footer's bottom edge, and saving stores the text in the engine. Choosing Std restores the two
// equal editors.
TEST_F(TemplateEditor, TheCommentHeaderIsEditedInTheEngineAndWritesNoFile) {
    ui::TestUser user;
    EnsureEngine().SetCommentTemplate("' %ProcName%");
    auto& dialog = Open();
    Choose(dialog, "CommentHeader@");
    EXPECT_EQ(dialog.rtfHeader.Text(), "' %ProcName%");
    EXPECT_FALSE(dialog.rtfFooter.Enabled());
    EXPECT_EQ(dialog.rtfHeader.Top() + dialog.rtfHeader.Height(),
              dialog.rtfFooter.Top() + dialog.rtfFooter.Height());
    dialog.rtfHeader.SetText("' new");
    dialog.SaveTemplate();
    EXPECT_EQ(goEngine->CommentTemplate(), "' new");
    Choose(dialog, "Std");
    EXPECT_TRUE(dialog.rtfFooter.Enabled());
    EXPECT_EQ(dialog.rtfHeader.Height(), dialog.rtfFooter.Height());
}

TEST_F(TemplateEditor, SetAsDefaultMarksTheNodeAndTheEngine) {
    ui::TestUser user;
    auto& dialog = Open();
    // Set as default moves the "default" image from Std to Std2, updates the engine at once and
    // enables Apply.
    Menu(user, dialog, "Std2", "mnuTemplateDefault");
    EXPECT_EQ(NodeOf(dialog, "Std2").Image(), "default");
    EXPECT_EQ(NodeOf(dialog, "Std").Image(), "template");
    EXPECT_EQ(goEngine->DefaultTemplate(), "Std2");
    EXPECT_TRUE(dialog.cmdApply.Enabled());
    dialog.cmdApply.UserClick();
    EXPECT_FALSE(dialog.cmdApply.Enabled());
    // Chosen again for the template that is the default already: nothing changes, and Apply may store
    // it again.
    Menu(user, dialog, "Std2", "mnuTemplateDefault");
    EXPECT_EQ(NodeOf(dialog, "Std2").Image(), "default");
    EXPECT_EQ(goEngine->DefaultTemplate(), "Std2");
    EXPECT_TRUE(dialog.cmdApply.Enabled());
}

// Highlight colours the placeholders, then restores the selection and lets the window draw again,
// shown by LockedWindow() returning 0.
TEST_F(TemplateEditor, PlaceholdersAreRedTheRestBlackAndDrawingResumes) {
    auto& dialog = Open();
    auto& editor = dialog.rtfHeader;
    editor.SetText("x %procname% %sProcName% y");
    editor.SetSelStart(1);
    editor.SetSelLength(2);
    dialog.Highlight(editor, false);
    EXPECT_EQ(ui::LockedWindow(), 0);
    EXPECT_EQ(editor.SelStart(), 1);
    EXPECT_EQ(editor.SelLength(), 2);
    // Reads the colour of one character by selecting just that character.
    auto colourAt = [&](long at) {
        editor.SetSelStart(at);
        editor.SetSelLength(1);
        return editor.SelColor();
    };
    // In "x %procname% %sProcName% y", index 0 is x, 2 to 11 the first placeholder, 13 to 23 the
    // second and 25 the y. Positions 4 and 14 fall inside placeholders and expect 255; positions 0
    // and 25 lie outside and expect 0.
    EXPECT_EQ(colourAt(0), 0);
    EXPECT_EQ(colourAt(2), 0) << "inside the restored selection: black until the next colouring";
    EXPECT_EQ(colourAt(4), 255) << "found without regard to case";
    EXPECT_EQ(colourAt(14), 255);
    EXPECT_EQ(colourAt(25), 0);
}

} // namespace
