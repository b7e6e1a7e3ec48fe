// The auto-save tick on the virtual clock: each way through it, what it saves, what it tells, and that
// one timer runs at most.
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/TestEngine.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/frmMessage.h"
#include "addin/ide/AddIn.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/User.h"
#include "platform/vb/DateTime.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBE.h"
#include "platform/win/Files.h"
#include "platform/win/Timers.h"

#include <deque>

namespace {

// One minute in milliseconds of the virtual clock; with the fixture's save interval of 1, one
// advance of kMinute brings exactly one auto-save tick, and an advance of kMinute - 1 after it
// brings none.
constexpr std::uint32_t kMinute = 60 * 1000;
// The whole prompt that the confirmation box must show; the case table compares it in full, not as
// a prefix.
constexpr const char* kConfirm = "Pilvex is about to autosave your project, do you wish to continue?";

// Answers message boxes and Save As dialogs from lists (message boxes: OK when none is left; dialogs:
// cancelled), and records what each showed.
class SavingUser : public ui::User {
public:
    // The scope is built from this object when it is made, so each test declares its SavingUser
    // before the clock advance whose boxes and dialogs it is meant to answer.
    SavingUser() : m_scope(*this) {}

    // Each request is recorded before it is answered, so prompt, style and title can be checked
    // even after the queued answers have run out and OK is returned.
    int MessageBox(const ui::MessageRequest& request) override {
        messages.push_back(request);
        if (answers.empty())
            return ui::vbOK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> InputBox(const ui::InputRequest&) override { return std::nullopt; }
    // An empty string at the front is taken off and cancels that dialog, and an empty queue
    // cancels without taking anything off. For example, {"", "C:\\Work\\New.bas", ""} cancels,
    // saves and cancels, in that order.
    std::optional<std::string> FileDialog(const ui::FileRequest& request) override {
        dialogs.push_back(request);
        if (paths.empty() || paths.front().empty()) {
            if (!paths.empty())
                paths.pop_front();
            return std::nullopt;
        }
        std::string path = paths.front();
        paths.pop_front();
        return path;
    }
    void ShowModal(ui::Form&) override {}
    ui::Menu* PopupMenu(ui::Form&, ui::Menu&) override { return nullptr; }

    // Answers are used front first, one per box.
    std::deque<int> answers;
    std::deque<std::string> paths; // "" cancels
    std::vector<ui::MessageRequest> messages;
    std::vector<ui::FileRequest> dialogs;

private:
    ui::UserScope m_scope;
};

// A connected add-in (goVBE set) with auto-saving every minute and a saved project of two modules.
class AutoSaveTest : public engine_test::EngineTest {
protected:
    // The files are written with CRLF line ends so that an unchanged modA.bas can later be
    // compared byte for byte. The save routine is set before SetAutoSave(true) arms the timer.
    AutoSaveTest() {
        engine_test::Write(machine.DriveC() / "Work" / "Work.vbp",
                           "Type=Exe\r\nModule=modA; modA.bas\r\nModule=modB; modB.bas\r\nName=\"Work\"\r\n");
        engine_test::Write(machine.DriveC() / "Work" / "modA.bas", "Attribute VB_Name = \"modA\"\r\n");
        engine_test::Write(machine.DriveC() / "Work" / "modB.bas", "Attribute VB_Name = \"modB\"\r\n");
        vbe->VBProjects()->AddFromFile("C:\\Work\\Work.vbp");
        goVBE = vbe;
        SetAutoSaveRoutine(AddIn::DoAutoSave);
        EnsureMessages();
        EnsureEngine().SetSaveInterval(1);
        goEngine->SetAutoSave(true);
    }

    vbide::VBComponent& Module(const char* name) {
        return *vbe->ActiveVBProject()->VBComponents()->Item(name);
    }
    void Change(const char* module) { Module(module).CodeModule()->InsertLines(1, "' changed"); }
    std::string OnDisk(const char* file) const { return engine_test::Read(machine.DriveC() / "Work" / file); }
    // Returns the status lines of the messages window in list order, index 0 first.
    static std::vector<std::string> StatusLines() {
        auto& list = clsMessages::Window().lbStatus;
        std::vector<std::string> lines;
        lines.reserve(list.ListCount());
        for (int i = 0; i < list.ListCount(); ++i)
            lines.push_back(list.List(i));
        return lines;
    }
    static bool WindowShown() { return TamsikCommon::FormLoaded("frmMessage", true); }

    win::VirtualClock clock;
    // The time every expected status line shows. Advancing the virtual clock does not move it,
    // which is why a line written after a one-minute advance still reads 14:05.
    vb::ScopedClock now{vb::DateSerial(2026, 12, 13) + vb::TimeSerial(14, 5, 0)};
    std::shared_ptr<vbide::VBE> vbe = vbide::VBE::Create();
};

// The files already exist, so no Save As dialog is shown, and only the changed module is
// rewritten.
TEST_F(AutoSaveTest, ATickSavesTheChangedItemsUnderTheirFilesAndSaysWhen) {
    SavingUser user;
    Change("modB");
    clock.Advance(kMinute);
    EXPECT_NE(OnDisk("modB.bas").find("' changed"), std::string::npos);
    EXPECT_EQ(OnDisk("modA.bas"), "Attribute VB_Name = \"modA\"\r\n");
    EXPECT_TRUE(user.dialogs.empty());
    EXPECT_TRUE(WindowShown());
    EXPECT_EQ(clsMessages::Window().Caption(), "Saving Project");
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"AutoSave Finished 14:05 13/Dec/2026"});
    // The tick rearms its own timer and does not add a second one.
    EXPECT_EQ(win::TimerCount(), 1u);

    // Nothing changed since: the window comes and goes again, without a line.
    clock.Advance(kMinute);
    // With nothing to save, the window is gone again once the tick has ended, and no status line
    // is checked.
    EXPECT_FALSE(WindowShown());
    EXPECT_EQ(win::TimerCount(), 1u);
}

// In every case modA stays unsaved. A timers value of 1 means the timer keeps running and
// AutoSave() stays true; 0 (Cancel, not connected) means auto-save is switched off.
TEST_F(AutoSaveTest, TicksThatSaveNothingKeepOneTimerRunningOrNoneAtAll) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<int> answers;
        std::size_t timers; // after the tick
        bool asked;
    };
    const std::vector<Case> cases{
        {"running", [&] { vbe->SetMode(vbide::VBEMode::Run); }, {}, 1, false},
        {"in break mode", [&] { vbe->SetMode(vbide::VBEMode::Break); }, {}, 1, false},
        {"a command busy", [] { goMessages->SetButtonState(0); }, {}, 1, false},
        {"confirmation No", [] { goEngine->SetConfirmSave(true); }, {ui::vbNo}, 1, true},
        {"confirmation Cancel", [] { goEngine->SetConfirmSave(true); }, {ui::vbCancel}, 0, true},
        {"not connected", [] { goVBE.reset(); }, {}, 0, false},
    };
    // Each case changes shared state (mode, goVBE, confirmation, button state, auto-save), so
    // every iteration restores all of it before arranging. A previous case may have switched
    // auto-save off, which is why SetAutoSave(true) is called again.
    for (const auto& c : cases) {
        vbe->SetMode(vbide::VBEMode::Design);
        goVBE = vbe;
        goEngine->SetConfirmSave(false);
        goMessages->SetButtonState(1);
        goEngine->SetAutoSave(true);
        Change("modA");
        c.arrange();
        // Made after the arrangement and inside the loop, so each case counts only its own boxes.
        SavingUser user;
        user.answers.assign(c.answers.begin(), c.answers.end());
        clock.Advance(kMinute);
        EXPECT_EQ(OnDisk("modA.bas"), "Attribute VB_Name = \"modA\"\r\n") << c.name;
        EXPECT_EQ(win::TimerCount(), c.timers) << c.name;
        // The stored option must follow the timer: it is on exactly when one timer runs.
        EXPECT_EQ(goEngine->AutoSave(), c.timers == 1) << c.name;
        ASSERT_EQ(user.messages.size(), c.asked ? 1u : 0u) << c.name;
        if (c.asked) {
            EXPECT_EQ(user.messages[0].Prompt, kConfirm);
            EXPECT_EQ(user.messages[0].Style, ui::vbYesNoCancel + ui::vbQuestion);
            EXPECT_EQ(user.messages[0].Title, "Pilvex");
        }
        // One millisecond short of a minute must bring no second box, because the timer counts
        // again from the tick.
        clock.Advance(kMinute - 1);
        EXPECT_EQ(user.messages.size(), c.asked ? 1u : 0u)
            << c.name << ": the next tick waits a full interval";
    }
}

// Yes lets the tick go on and save, and the timer keeps running.
TEST_F(AutoSaveTest, ConfirmedYesSaves) {
    goEngine->SetConfirmSave(true);
    SavingUser user;
    user.answers = {ui::vbYes};
    Change("modA");
    clock.Advance(kMinute);
    EXPECT_NE(OnDisk("modA.bas").find("' changed"), std::string::npos);
    EXPECT_EQ(win::TimerCount(), 1u);
}

// For a project never saved, the project, then the module, then the form each get a dialog in that
// order. Cancelling one skips only that item, and cancels are not reported as failures: the single
// status line is still "AutoSave Finished".
TEST_F(AutoSaveTest, ItemsNeverSavedAskForAFileOfTheirKindAndCancelSkipsOnlyThatItem) {
    auto project = vbe->VBProjects()->Add(vbide::vbext_pt_StandardExe);
    vbe->SetActiveVBProject(project);
    auto module = project->VBComponents()->Add(vbide::vbext_ct_StdModule);
    module->CodeModule()->InsertLines(1, "Public X As Long");
    auto form = project->VBComponents()->Add(vbide::vbext_ct_VBForm);
    SavingUser user;
    user.paths = {"", "C:\\Work\\New.bas", ""}; // the project cancelled, the module saved, the form cancelled
    clock.Advance(kMinute);
    ASSERT_EQ(user.dialogs.size(), 3u);
    struct Expected {
        std::string filter;
        std::string name;
        std::string extension;
    };
    // The project's default extension is upper case and the others are lower case; each dialog
    // proposes the item's own name.
    const Expected expected[] = {{"Project Files|*.VBP|All Files|*.*", project->Name(), "VBP"},
                                 {"Basic Files|*.bas", module->Name(), "bas"},
                                 {"Form Files|*.frm", form->Name(), "frm"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(user.dialogs[i].Kind, ui::FileDialogKind::Save);
        EXPECT_EQ(user.dialogs[i].Title, "Pilvex AutoSave");
        EXPECT_EQ(user.dialogs[i].Filter, expected[i].filter);
        EXPECT_EQ(user.dialogs[i].FileName, expected[i].name);
        EXPECT_EQ(user.dialogs[i].DefaultExt, expected[i].extension);
        EXPECT_EQ(user.dialogs[i].InitDir, "");
    }
    EXPECT_NE(engine_test::Read(machine.DriveC() / "Work" / "New.bas").find("Public X As Long"),
              std::string::npos);
    // After the save the module is tied to the chosen file; the project, whose dialog was
    // cancelled, still has no file.
    EXPECT_EQ(module->FileNames(1), "C:\\Work\\New.bas");
    EXPECT_EQ(project->FileName(), "");
    EXPECT_EQ(StatusLines(), std::vector<std::string>{"AutoSave Finished 14:05 13/Dec/2026"});
}

// Items here are the project file and the two modules. modA fails while the project and modB save,
// so the summary reads "1 of 3 items" and replaces the "Finished" line.
TEST_F(AutoSaveTest, AnItemThatCannotBeSavedIsNamedAndTheOthersAreSaved) {
    SavingUser user;
    Change("modA");
    Change("modB");
    // modA's file cannot be replaced: a folder stands in its way.
    std::filesystem::remove(machine.DriveC() / "Work" / "modA.bas");
    // A non-empty folder at the module's path makes writing that file fail.
    std::filesystem::create_directories(machine.DriveC() / "Work" / "modA.bas" / "inside");
    clock.Advance(kMinute);
    const auto lines = StatusLines();
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 is a prefix test; the error text after the colon is not fixed.
    EXPECT_EQ(lines[0].rfind("AutoSave could not save modA: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "AutoSave could not save 1 of 3 items 14:05 13/Dec/2026");
    EXPECT_NE(OnDisk("modB.bas").find("' changed"), std::string::npos);
    EXPECT_EQ(win::TimerCount(), 1u);
}

// The project file saves, every component fails: the last line counts the failures.
TEST_F(AutoSaveTest, WhenEveryComponentFailsTheLastLineSaysHowMany) {
    // Both modules fail and the project file saves, so there are two named lines in component
    // order, then "2 of 3".
    SavingUser user;
    Change("modA");
    Change("modB");
    for (const char* file : {"modA.bas", "modB.bas"}) {
        std::filesystem::remove(machine.DriveC() / "Work" / file);
        std::filesystem::create_directories(machine.DriveC() / "Work" / file / "inside");
    }
    clock.Advance(kMinute);
    const auto lines = StatusLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("AutoSave could not save modA: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("AutoSave could not save modB: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "AutoSave could not save 2 of 3 items 14:05 13/Dec/2026");
    // Failed saves do not switch auto-save off; the timer keeps running.
    EXPECT_EQ(win::TimerCount(), 1u);
}

} // namespace
