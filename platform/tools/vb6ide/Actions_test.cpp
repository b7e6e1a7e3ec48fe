/*
 * Tests for the action runner and the add-in list it reads. Each test builds an Ide that writes
 * its messages into out, makes a non-interactive ActionRunner and opens the example group. It then
 * runs parsed or hand-built actions and checks the ActionError message, the text in out, and that
 * Changed() is empty. The later tests write vbaddin.ini, or put a lock, a backup or a pipe in its
 * place, and check how the list is read.
 */
#include "platform/tools/vb6ide/Actions.h"

#include "platform/tools/vb6ide/TestGroup.h"
#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Profile.h"
#include "platform/win/TestReaders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <sstream>

namespace vb6ide {
namespace {

// The host in this process, on the example group, without add-ins loaded at start.
class Runner : public test::ExampleGroup {
protected:
    // The message of the ActionError the script ends with, "" when it ran through.
    std::string RunScript(const std::string& script) {
        // The runner is made before Open, so any dialog raised while the group opens is answered
        // with its default, as before the first action.
        Ide ide(out);
        ActionRunner runner(ide, false);
        ide.Open(group);
        try {
            // The source name "script.txt" starts every message, so a failure on the second line
            // reads "script.txt:2: ...".
            runner.Run(ParseActions(script, "script.txt"));
        } catch (const ActionError& e) {
            // what() already holds where and why, so the tests compare the whole message.
            return e.what();
        }
        return {};
    }

    std::ostringstream out;
};

TEST_F(Runner, FailingActionsSayWhereAndWhy) {
    // Each script is paired with the exact message it ends with. Add-in errors read "script.txt:1
    // unload-addin: run-time error ...", with the verb after the line and no colon between them.
    // In the last case a 5000-character verb is shown as its first 200 characters followed by
    // "...".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"list\nfly away\n", "script.txt:2: unknown action \"fly\""},
        {"select modUtil\nclick \"Project Window Module/Class Folder\" \"Nothing\"\n",
         "script.txt:2: \"Project Window Module/Class Folder\" has no entry \"Nothing\""},
        {"click \"Project Window Module/Class Folder\" \"View Code\" \"x\"\n",
         "script.txt:1: \"Project Window Module/Class Folder > View Code\" is not a menu"},
        {"click \"No Such Bar\" \"x\"\n", "script.txt:1: no command bar \"No Such Bar\""},
        {"click \"Project Window Module/Class\" \"Folder\" \"Insert Test Comment\"\n",
         "script.txt:1: no command bar \"Project Window Module/Class\""},
        {"bar Nowhere\n", "script.txt:1: no command bar \"Nowhere\""},
        {"place-bar Nowhere 4 0 0 shown\n", "script.txt:1: no command bar \"Nowhere\""},
        {"click \"Code Window\"\n", "script.txt:1: usage: click <bar> <caption> [<caption>...]"},
        {"list\nanswer Yes\n", "script.txt:1: no dialog asked for the answer \"Yes\""},
        {"list\nanswer Yes No\n",
         "script.txt:2: usage: answer <reply>; a reply with blanks goes in double quotes: answer \"Yes No\""},
        {"answer Yes\n", "script.txt:1: an answer must follow an action"},
        {"select Nobody\n", "script.txt:1: no open project has a component \"Nobody\""},
        {"select modUtil DemoLib\n", "script.txt:1: project DemoLib has no component \"modUtil\""},
        {"select modUtil Nowhere\n", "script.txt:1: no project \"Nowhere\" is open"},
        {"cursor 1\n", "script.txt:1: no component is selected"},
        {"select modUtil\ncursor one\n", "script.txt:2: \"one\" is not a number"},
        {"rename-control modUtil a b\n", "script.txt:1: modUtil has no designer"},
        {"open-designer modUtil\n", "script.txt:1: modUtil has no designer"},
        {"wait -5\n", "script.txt:1: usage: wait <milliseconds>"},
        {"unload-addin TamsikTest.Connect\n",
         "script.txt:1 unload-addin: run-time error 5: The add-in TamsikTest.Connect is not connected"},
        {"load-addin Nobody.Connect\n",
         "script.txt:1 load-addin: run-time error 429: ActiveX component can't create object "
         "(ProgID \"Nobody.Connect\" is not registered)"},
        {"compile Nowhere\n", "script.txt:1: no project \"Nowhere\" is open"},
        {std::string(5000, 'z') + "\n", "script.txt:1: unknown action \"" + std::string(200, 'z') + "...\""},
    };
    // RunScript builds a fresh Ide and runner for each case, but out is shared, so the cases only
    // check the error message, never the output.
    for (const auto& [script, message] : cases)
        EXPECT_EQ(RunScript(script), message) << script;
    // Checked once, after every failing script has run.
    EXPECT_TRUE(Changed().empty());
}

// A reply the add-in's question does not take stops the action at the question: the edit the
// question asks about is not made, and the actions after it do not run.
TEST_F(Runner, ARefusedReplyStopsBeforeTheDialogsWork) {
    InstallAddIn("0");
    Ide ide(out);
    ActionRunner runner(ide, false);
    ide.Open(group);
    // The line count is taken before the run so the test can show that the refused dialog inserted
    // nothing.
    const auto module = ide.Vbe()->ActiveVBProject()->VBComponents()->Item("modUtil")->CodeModule();
    const long lines = module->CountOfLines();
    try {
        runner.Run(ParseActions("load-addin TamsikTest.Connect\nselect modUtil\n"
                                "click \"Project Window Module/Class Folder\" \"Insert Test Comment\"\n"
                                "answer OK\nsave\n",
                                "script.txt"));
        ADD_FAILURE() << "the refusal ends the run";
    } catch (const ActionError& e) {
        EXPECT_STREQ(e.what(), "script.txt:3: \"OK\" is not one of the dialog's replies (Yes/No)");
    }
    EXPECT_EQ(module->CountOfLines(), lines) << "no comment inserted";
    // "Saved" missing from out shows that the run stopped before the save action.
    EXPECT_EQ(out.str().find("Saved"), std::string::npos);
    EXPECT_TRUE(Changed().empty());
}

TEST_F(Runner, CursorAndSelectionGoToTheSelectedComponentsCodePane) {
    // An empty result means no action failed; cursor and selection act on modUtil because select
    // chose it first.
    EXPECT_EQ(RunScript("select modUtil\ncursor 4 3\nselection 2 1 5 7\n"), "");
    EXPECT_NE(out.str().find("Selected DemoApp.modUtil\nCursor at modUtil line 4, column 3\n"
                             "Selected text in modUtil line 2, column 1 to line 5, column 7\n"),
              std::string::npos)
        << out.str();
}

TEST_F(Runner, AStartUpAddInThatCannotBeCreatedIsShownAndTheOthersGoOn) {
    ASSERT_TRUE(win::WritePrivateProfileString("Add-Ins32", "Missing.Connect", "1", "vbaddin.ini"));
    ASSERT_TRUE(win::WritePrivateProfileString("Add-Ins32", "Listed.Only", "0", "vbaddin.ini"));
    Ide ide(out);
    ActionRunner runner(ide, false);
    // False because Missing.Connect could not be created; the failure is shown in out rather than
    // thrown, and nothing ends up connected.
    EXPECT_FALSE(ide.ConnectStartupAddIns());
    EXPECT_TRUE(ide.Connected().empty());
    EXPECT_NE(out.str().find("'Missing.Connect' could not be loaded."), std::string::npos) << out.str();
    // An action built in place rather than parsed.
    runner.Run({{{"addins"}, "test", "addins"}});
    // Both entries are listed with their values in file order, the one that failed to load
    // included.
    EXPECT_NE(out.str().find("Add-in Missing.Connect=1\nAdd-in Listed.Only=0\n"), std::string::npos)
        << out.str();
}

// An add-in list whose save did not finish, or that another program keeps locked, may list add-ins:
// it is never read as listing none, and its read's failure names the file.
TEST_F(Runner, AnAddInListWhoseSaveDidNotFinishIsNotReadAsEmpty) {
    ASSERT_TRUE(win::WritePrivateProfileString("Add-Ins32", "Listed.Only", "0", "vbaddin.ini"));
    const auto addIns = win::ToNative("C:\\Windows\\vbaddin.ini");
    const struct {
        bool locked; // else a save's backup is left
        std::string named;
    } cases[] = {
        {false, win::BackupBeside(addIns).filename().string()},
        {true, "C:\\Windows\\vbaddin.ini: it is locked by another program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // In the locked case an exclusive flock is held on a descriptor for the whole read. In the
        // other case a backup copy beside the file stands for a save that did not finish.
        const int holder = c.locked ? ::open(addIns.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.locked) {
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        } else
            std::filesystem::copy_file(addIns, win::BackupBeside(addIns));
        Ide ide(out);
        try {
            (void)ide.AddInList();
            ADD_FAILURE() << "the list was read";
        } catch (const vb::Error& e) {
            // Either way AddInList raises PathFileAccessError, whose description names the backup
            // file or the lock.
            EXPECT_EQ(e.Number(), vb::err::PathFileAccessError);
            EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
        }
        // The lock and the backup are removed so that the next case starts from the plain file.
        if (holder >= 0)
            ::close(holder);
        std::filesystem::remove(win::BackupBeside(addIns));
    }
}

// The machine folder's add-in list and command bar file are read without waiting: a pipe in their
// place leaves no add-in and the built-in bars (run in a child process, so that a reader that waits
// fails here instead of hanging).
TEST_F(Runner, APipeAsTheAddInListOrTheCommandBarFileIsNotWaitedOn) {
    const auto addIns = win::ToNative("C:\\Windows\\vbaddin.ini");
    const auto bars = Ide::CommandBarsFile();
    std::filesystem::create_directories(addIns.parent_path());
    std::filesystem::create_directories(bars.parent_path());
    // Opening a FIFO for reading blocks until a writer appears, so a reader that waits on one
    // would hang.
    win::testing::MakeFile(win::testing::FileKind::Fifo, addIns, "", 0);
    win::testing::MakeFile(win::testing::FileKind::Fifo, bars, "", 0);
    // The lambda runs in a child process and hands its string back, so a hang there fails the test
    // instead of stalling it.
    const std::string answer = win::testing::InChild([&] {
        Ide ide(out);
        ActionRunner runner(ide, false);
        runner.Run({{{"addins"}, "test", "addins"}});
        return std::string("listed ") + std::to_string(ide.AddInList().size());
    });
    // No add-in is listed and the run ended, so neither file was waited on.
    EXPECT_EQ(answer, "listed 0");
}

} // namespace
} // namespace vb6ide
