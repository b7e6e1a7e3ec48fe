// The template wizard: the page sequence and its buttons, the stored introduction flag, the summary,
// and Finish inserting the chosen template into the chosen components only (numbered or not, and
// stopped by the progress window's Cancel).
#include "addin/tools/frmWizard.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TestEngine.h"
#include "addin/engine/clsMessages.h"
#include "platform/ui/TestUser.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/Timers.h"
#include "shared/RegistryTools.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace {

using engine_test::Write;

// A module with one Sub and one Function. The %s is replaced by the module name.
constexpr const char* kModule = "Attribute VB_Name = \"%s\"\r\n"
                                "Option Explicit\r\n"
                                "Public Sub First()\r\n"
                                "    Beep\r\n"
                                "End Sub\r\n"
                                "Public Function Second() As Long\r\n"
                                "    Second = 1\r\n"
                                "End Function\r\n";

std::string Module(const std::string& name) {
    std::string text = kModule;
    // Replaces only the first "%s", which is the VB_Name value.
    text.replace(text.find("%s"), 2, name);
    return text;
}

// Builds two templates on disk, Standard and Resume, each with a header and a footer. It also
// builds a three-module project Work and opens it in a fresh VBE. The engine finds the templates
// under C:\Pilvex\Templates, as the unreadable-template test's message shows.
class WizardTest : public engine_test::EngineTest {
protected:
    WizardTest() {
        for (const char* name : {"Standard", "Resume"}) {
            Write(AddInFolder() / "Templates" / (std::string(name) + ".hdr"),
                  std::string("On Error GoTo %ProcName%_") + name + "\r\n");
            Write(AddInFolder() / "Templates" / (std::string(name) + ".ftr"),
                  "Exit %ProcType%\r\n%ProcName%_" + std::string(name) + ":\r\n    Resume Next\r\n");
        }
        EnsureEngine().SetTemplatePath("C:\\Pilvex\\Templates");
        // Resume is the default, so a Standard result in the code proves the template was taken
        // from the wizard's choice.
        goEngine->SetDefaultTemplate("Resume");
        EnsureMessages();
        for (const char* name : {"Form1", "Module1", "Module2"})
            Write(machine.DriveC() / "Work" / (std::string(name) + ".bas"), Module(name));
        Write(machine.DriveC() / "Work" / "Work.vbp",
              "Type=Exe\r\nModule=Form1; Form1.bas\r\nModule=Module1; Module1.bas\r\nModule=Module2; "
              "Module2.bas\r\nName=\"Work\"\r\n");
        goVBE = vbide::VBE::Create();
        goVBE->VBProjects()->AddFromFile("C:\\Work\\Work.vbp");
    }

    // The shared instance; each test unloads it or lets Finish unload it, so the next Show runs
    // Form_Load again.
    static frmWizard& wizard() { return ui::Default<frmWizard>(); }
    // button is a NavButton index: 1 Cancel, 2 Back, 3 Next, 4 Finish.
    static void Press(int button) { wizard().cmdNav(button).UserClick(); }
    // The page is the one frame left visible; -1 means none is visible.
    static int Page() {
        for (int page = 0; page < wizard().frameWizard.Count(); ++page)
            if (wizard().frameWizard(page).Visible())
                return page;
        return -1;
    }
    static bool Enabled(int button) { return wizard().cmdNav(button).Enabled(); }
    static void ClickTemplate(const std::string& key) {
        wizard().tvwTemplates.UserClickNode(wizard().tvwTemplates.GetNodes().Item(key));
    }
    // The first click uses no shift and selects only that item. Each later click uses the Ctrl
    // mask (2), which adds to the selection.
    static void ChooseComponents(const std::vector<std::string>& names) {
        auto& list = wizard().lvwComponents;
        for (const auto& name : names)
            list.UserClickItem(list.GetListItems().Item(name), ui::vbLeftButton,
                               name == names.front() ? 0 : 2);
    }
    std::string Code(const std::string& name) {
        // Reads from the active project, so tests that switch projects use their own reader.
        auto* code = goVBE->ActiveVBProject()->VBComponents()->Item(name)->CodeModule();
        return code->Lines(1, code->CountOfLines());
    }
    // From the introduction to the summary with the template, routine item and components given.
    void GoToSummary(const std::string& templ, int routine, const std::vector<std::string>& components) {
        // Next is pressed only if the stored flag shows the introduction; otherwise the wizard
        // already starts on the template page.
        if (Page() == 0)
            Press(3);
        ClickTemplate(templ);
        Press(3);
        wizard().cboInsertOpts.SetListIndex(routine);
        ChooseComponents(components);
        Press(3);
    }
};

TEST_F(WizardTest, TheStoredIntroFlagPicksTheFirstPageAndTheCheckBox) {
    struct Case {
        const char* stored; // nullptr: no value
        int page;
        int checked;
    };
    // The cases run in order and share the registry: the nullptr case must come first, before any
    // value is stored. " 2 " trims to 2 and shows the introduction, while "abc" reads as 0.
    for (const Case& c :
         {Case{nullptr, 0, 1}, Case{"1", 0, 1}, Case{" 2 ", 0, 1}, Case{"0", 1, 0}, Case{"abc", 1, 0}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored)
            RegistryTools::subSetRegistryValue(frmWizard::OptionsKey, frmWizard::IntroValue, c.stored);
        wizard().Show(ui::vbModeless);
        EXPECT_EQ(Page(), c.page);
        EXPECT_EQ(wizard().chkShowIntro.Value(), c.checked);
        EXPECT_FALSE(Enabled(2)) << "Back";
        EXPECT_EQ(Enabled(3), c.page == 0) << "Next";
        EXPECT_FALSE(Enabled(4)) << "Finish";
        // Unloading makes the next Show run Form_Load with the newly stored value.
        wizard().Unload();
    }
}

TEST_F(WizardTest, NextAndBackFollowTheChoicesOnEachPage) {
    wizard().Show(ui::vbModeless);
    Press(3);
    EXPECT_EQ(Page(), 1);
    EXPECT_TRUE(Enabled(2));
    // Next needs a node click even though the default template is highlighted.
    EXPECT_FALSE(Enabled(3)) << "the default template is selected but not clicked";
    ClickTemplate("Standard");
    EXPECT_TRUE(Enabled(3));
    ClickTemplate("root");
    EXPECT_FALSE(Enabled(3));
    ClickTemplate("Standard");
    Press(3);
    EXPECT_EQ(Page(), 2);
    EXPECT_FALSE(Enabled(3));
    auto& items = wizard().lvwComponents.GetListItems();
    ASSERT_EQ(items.Count(), 3);
    // Item 2 is Module1 with 7 code lines, since the Attribute line is not counted in the code
    // module; 1 is the standard-module type.
    EXPECT_EQ(items.Item(2).Text() + "|" + items.Item(2).SubItems(1) + "|" + items.Item(2).SubItems(2),
              "Module1|7|1");
    ChooseComponents({"Module1"});
    EXPECT_TRUE(Enabled(3));
    Press(3);
    EXPECT_EQ(Page(), 3);
    EXPECT_FALSE(Enabled(3));
    EXPECT_TRUE(Enabled(4));
    Press(2);
    EXPECT_EQ(Page(), 2);
    EXPECT_FALSE(Enabled(3)) << "the list is filled anew";
    EXPECT_FALSE(Enabled(4));
    EXPECT_EQ(wizard().lvwComponents.SelectedItem(), nullptr);
    Press(2);
    Press(2);
    EXPECT_EQ(Page(), 0);
    EXPECT_FALSE(Enabled(2));

    ui::TestUser user;
    // Style 36 is Yes/No (4) with the question icon (32). The first No must keep the wizard
    // loaded.
    user.ExpectMessage("Are you sure you wish to cancel the wizard?").WithStyle(36).Answer(ui::vbNo);
    user.ExpectMessage("Are you sure you wish to cancel the wizard?").Answer(ui::vbYes);
    Press(1);
    EXPECT_TRUE(wizard().IsLoaded());
    Press(1);
    EXPECT_FALSE(wizard().IsLoaded());
    // Cancel never stores the introduction flag.
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(frmWizard::OptionsKey, frmWizard::IntroValue), "");
}

TEST_F(WizardTest, TheSummaryNamesTemplateRoutinesAndComponents) {
    wizard().Show(ui::vbModeless);
    // Routine item 1 is "Subs Only.", which the summary repeats word for word.
    GoToSummary("Standard", 1, {"Form1", "Module1"});
    EXPECT_EQ(
        wizard().lblVerifyOptions.Caption(),
        "Ready to insert Pilvex templates into project.\r\n" + std::string(51, '-') +
            "\r\n\r\nUsing Template : Standard\r\n\r\nYou wish to insert error-handling into : Subs Only.\r\n"
            "\r\nIn the following file(s) :\r\n* Form1\r\n* Module1\r\n"
            "Please click on &Finish to complete the process");
}

TEST_F(WizardTest, FinishInsertsTheTemplateIntoTheChosenComponentsOnly) {
    struct Case {
        int routine;
        const char* event; // for "Specified Events."
        const char* insertInto;
        bool numbered;
    };
    // All code inserts into both routines with filter "". Subs Only gives "SUB" and only First. An
    // event such as _Click matches neither routine, and numbering runs only in the second case.
    for (const Case& c :
         {Case{0, nullptr, "", false}, Case{1, nullptr, "SUB", true}, Case{4, "_Click", "_Click", false}}) {
        SCOPED_TRACE(c.insertInto);
        // A fresh VBE per case reloads the files from disk, so each case starts from unmodified
        // code.
        goVBE = vbide::VBE::Create();
        goVBE->VBProjects()->AddFromFile("C:\\Work\\Work.vbp");
        goEngine->SetSkipNumbering(!c.numbered);
        // Starts false so the check below proves the wizard restored it after forcing it on.
        goEngine->SetIgnoreExisting(false);
        const std::string untouched = Code("Module2");
        wizard().Show(ui::vbModeless);
        Press(3);
        ClickTemplate("Standard");
        Press(3);
        wizard().cboInsertOpts.SetListIndex(c.routine);
        if (c.event) {
            EXPECT_TRUE(wizard().cboEventType.Visible());
            wizard().cboEventType.UserSelect(c.event);
        }
        ChooseComponents({"Form1", "Module1"});
        Press(3);
        // Unchecked just before Finish, so the stored flag must read "0".
        wizard().chkShowIntro.SetValue(0);
        Press(4);
        EXPECT_FALSE(wizard().IsLoaded());
        EXPECT_EQ(goEngine->InsertInto(), c.insertInto);
        EXPECT_FALSE(goEngine->IgnoreExisting()) << "restored";
        EXPECT_EQ(goMessages->MessageText(), "Wizard has completed");
        EXPECT_EQ(RegistryTools::fnsGetRegistryValue(frmWizard::OptionsKey, frmWizard::IntroValue), "0");
        for (const char* name : {"Form1", "Module1"}) {
            const std::string code = Code(name);
            // Only routines 0 and 1 (all code or subs) give First a handler; only routine 0 gives
            // Second one.
            EXPECT_EQ(code.find("On Error GoTo First_Standard") != std::string::npos, c.routine <= 1) << code;
            EXPECT_EQ(code.find("On Error GoTo Second_Standard") != std::string::npos, c.routine == 0)
                << code;
            // "1     Beep" is how a numbered line appears; it is present only when numbering is
            // on.
            EXPECT_EQ(code.find("\r\n1     Beep") != std::string::npos, c.numbered) << code;
        }
        // Module2 was never chosen, so its code must match the copy taken before the run.
        EXPECT_EQ(Code("Module2"), untouched);
    }
}

TEST_F(WizardTest, CancelInTheProgressWindowStopsAfterTheCurrentStep) {
    // Numbering is on, so a component left unnumbered shows the cancel stopped it.
    goEngine->SetSkipNumbering(false);
    const std::string second = Code("Module1");
    wizard().Show(ui::vbModeless);
    GoToSummary("Standard", 0, {"Form1", "Module1"});
    // The progress window's Cancel, served while the engine works on the first component.
    win::Post([] { goEngine->SetCancel(true); });
    Press(4);
    EXPECT_EQ(goMessages->MessageText(), "Wizard was cancelled");
    // Module1 is second in the project, so it must still match its original text.
    EXPECT_EQ(Code("Module1"), second) << "the next component is not processed";
    const std::string first = Code("Form1");
    EXPECT_NE(first.find("On Error GoTo"), std::string::npos) << first;
    EXPECT_EQ(first.find("1     Beep"), std::string::npos) << "the cancelled component is not numbered";
}

TEST_F(WizardTest, ATemplateFileThatCannotBeReadStopsFinishBeforeAnythingChanges) {
    const auto footer = AddInFolder() / "Templates" / "Standard.ftr";
    std::filesystem::remove(footer);
    // A FIFO in place of the footer makes the template file exist but not be a regular file.
    ASSERT_EQ(::mkfifo(footer.c_str(), 0644), 0);
    const std::string before = Code("Form1");
    wizard().Show(ui::vbModeless);
    GoToSummary("Standard", 0, {"Form1"});
    {
        ui::TestUser user;
        // Style 48 is the exclamation icon with only an OK button.
        user.ExpectMessage(
                "The template Standard cannot be read: 'C:\\Pilvex\\Templates\\Standard.ftr' is not "
                "a regular file\r\n\r\nNothing was changed.")
            .WithStyle(48);
        Press(4);
    }
    EXPECT_EQ(Code("Form1"), before);
    EXPECT_TRUE(wizard().IsLoaded()) << "the user may choose another template";
    // The run stopped before its last step, so the completion heading was never written.
    EXPECT_NE(goMessages->MessageText(), "Wizard has completed");
    // After the refusal the wizard is still on the summary, so two Backs reach the template page.
    Press(2);
    Press(2);
    ClickTemplate("Resume");
    Press(3);
    ChooseComponents({"Form1"});
    Press(3);
    Press(4);
    EXPECT_EQ(goMessages->MessageText(), "Wizard has completed");
    // "First_Resume:" comes from the Resume footer, so the retry used the newly chosen template.
    EXPECT_NE(Code("Form1").find("First_Resume:"), std::string::npos) << Code("Form1");
}

// The wizard inserts into the project whose components it listed, whichever project is active at
// Finish, and changes nothing once that project is closed.
TEST_F(WizardTest, FinishWorksOnTheProjectItListed) {
    // Copy holds its own project with a Module1 of the same name, so a mix-up between projects
    // would show in its code.
    std::filesystem::copy(machine.DriveC() / "Work", machine.DriveC() / "Copy",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(machine.DriveC() / "Copy" / "Work.vbp");
    Write(machine.DriveC() / "Copy" / "Copy.vbp",
          "Type=Exe\r\nModule=Module1; Module1.bas\r\nName=\"Copy\"\r\n");
    auto& projects = *goVBE->VBProjects();
    const auto listed = goVBE->ActiveVBProject();
    const auto other = projects.AddFromFile("C:\\Copy\\Copy.vbp").front();
    auto code = [](const std::shared_ptr<vbide::VBProject>& project) {
        auto* module = project->VBComponents()->Item("Module1")->CodeModule();
        return module->Lines(1, module->CountOfLines());
    };
    const std::string untouched = code(other);
    // First another project is made active at Finish, then the listed project is closed before
    // Finish. The other project's Module1 must stay untouched in both cases.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "another active");
        goVBE->SetActiveVBProject(listed);
        // Taken on each pass, since the first pass changes the listed project's code.
        const std::string before = code(listed);
        wizard().Show(ui::vbModeless);
        GoToSummary("Standard", 0, {"Module1"});
        goVBE->SetActiveVBProject(other);
        ui::TestUser user;
        if (closed) {
            // Closing the listed project makes ListedProject return null, so Finish shows the
            // message and changes nothing.
            projects.Remove(listed);
            user.ExpectMessage("The project Work is no longer open.\r\n\r\nNothing was changed.")
                .WithStyle(48);
        }
        Press(4);
        EXPECT_EQ(code(other), untouched);
        if (closed) {
            EXPECT_EQ(code(listed), before);
            EXPECT_TRUE(wizard().IsLoaded());
            // A refusal leaves the wizard loaded, so it is unloaded here before the next pass.
            wizard().Unload();
        } else {
            EXPECT_NE(code(listed).find("On Error GoTo First_Standard"), std::string::npos) << code(listed);
            EXPECT_EQ(goMessages->MessageText(), "Wizard has completed");
        }
    }
}

} // namespace
