/*
 * Tests the message, input and folder dialogs and the users that answer them. TestUser holds a
 * list of expected dialogs. ScriptedUser reports misfits to a failure sink instead of failing.
 * ConsoleUser runs in Defaults, Interactive and Answers modes, and at a real pseudo-terminal. Each
 * test installs a user, drives a dialog or a modal form, and checks both the answer the code gets
 * and what was reported or printed.
 */
#include "platform/ui/MsgBox.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstring>
#include <iostream>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/ui/ConsoleUser.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScriptedUser.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/App.h"

namespace {

// One row of the style table: a MsgBox style, the buttons it must offer in order, and the answer
// it gives when no button fits.
struct StyleCase {
    int style;
    std::vector<int> buttons;
    int defaultAnswer;
};

class MessageStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(MessageStyles, OfferTheirButtonsAndDefault) {
    const auto& c = GetParam();
    EXPECT_EQ(ui::MessageButtons(c.style), c.buttons);
    EXPECT_EQ(ui::DefaultAnswer(c.style), c.defaultAnswer);
}

// The low bits choose the button set. Adding 256 or 512 makes the second or third button the
// default. Styles 36 and 4116 carry extra bits and still offer Yes/No. 5 + 256 is Retry/Cancel
// with Cancel as the default.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageStyles,
    ::testing::Values(StyleCase{0, {ui::vbOK}, ui::vbOK}, StyleCase{1, {ui::vbOK, ui::vbCancel}, ui::vbOK},
                      StyleCase{50, {ui::vbAbort, ui::vbRetry, ui::vbIgnore}, ui::vbAbort},
                      StyleCase{35, {ui::vbYes, ui::vbNo, ui::vbCancel}, ui::vbYes},
                      StyleCase{36, {ui::vbYes, ui::vbNo}, ui::vbYes},
                      StyleCase{4116, {ui::vbYes, ui::vbNo}, ui::vbYes},
                      StyleCase{4 + 32 + 256, {ui::vbYes, ui::vbNo}, ui::vbNo},
                      StyleCase{3 + 512, {ui::vbYes, ui::vbNo, ui::vbCancel}, ui::vbCancel},
                      StyleCase{0 + 512, {ui::vbOK}, ui::vbOK}, // no third button: the first
                      StyleCase{5 + 256, {ui::vbRetry, ui::vbCancel}, ui::vbCancel}));

TEST(MsgBox, InvalidStyleIsError5BeforeAnyoneIsAsked) {
    // This TestUser expects nothing, so the test also fails if MsgBox asks the user before
    // checking the style.
    ui::TestUser user; // nothing expected: asking would fail the test
    try {
        // Style 6 is past the last button set, so the call must raise error 5.
        ui::MsgBox("x", 6);
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 5);
    }
}

TEST(MsgBox, WithoutTitleShowsTheApplicationTitle) {
    // The application's title is shared state, so it is saved here and restored after the block.
    const std::string saved = vb::App().Title();
    vb::App().SetTitle("Pilvex");
    {
        ui::TestUser user;
        // "Are you sure" matches the longer prompt below, so the expected text only has to appear
        // in the prompt.
        user.ExpectMessage("Are you sure").Titled("Pilvex").Answer(ui::vbNo);
        // An expectation with no Answer gives vbOK here.
        user.ExpectMessage("Done").Titled("Own title");
        EXPECT_EQ(ui::MsgBox("Are you sure you wish to Cancel?", 4116), ui::vbNo);
        EXPECT_EQ(ui::MsgBox("Done", 0, "Own title"), ui::vbOK);
        ASSERT_EQ(user.Messages().size(), 2u);
        EXPECT_EQ(user.Messages()[0].Style, 4116);
    }
    vb::App().SetTitle(saved);
}

// A user that answers what it is told, whatever the box offers.
class StubbornUser : public ui::User {
public:
    explicit StubbornUser(int answer) : m_answer(answer) {}
    // Answers the same button whatever the box offers.
    int MessageBox(const ui::MessageRequest&) override { return m_answer; }
    std::optional<std::string> InputBox(const ui::InputRequest&) override { return std::nullopt; }
    std::optional<std::string> FileDialog(const ui::FileRequest&) override { return std::nullopt; }
    void ShowModal(ui::Form&) override {}
    ui::Menu* PopupMenu(ui::Form&, ui::Menu&) override { return nullptr; }

private:
    int m_answer;
};

TEST(MsgBox, AnAnswerTheBoxDoesNotOfferBecomesItsDefault) {
    StubbornUser stubborn(ui::vbCancel);
    ui::UserScope scope(stubborn);
    // vbCancel is not a button of a Yes/No box, so the second button, the default here, is
    // answered.
    EXPECT_EQ(ui::MsgBox("x", ui::vbYesNo + ui::vbDefaultButton2), ui::vbNo);
    // An OK/Cancel box does have Cancel, so that answer is kept.
    EXPECT_EQ(ui::MsgBox("x", ui::vbOKCancel), ui::vbCancel);
}

TEST(InputBox, CancelGivesAnEmptyText) {
    ui::TestUser user;
    user.ExpectInput("Name").Answer("Main");
    user.ExpectInput("Name").Cancel();
    // Cancelling must give "" rather than the default text "x".
    EXPECT_EQ(ui::InputBox("Name of the routine", "", "x"), "Main");
    EXPECT_EQ(ui::InputBox("Name of the routine", "", "x"), "");
}

TEST(BrowseForFolder, AnswersThePathOrEmpty) {
    ui::TestUser user;
    user.ExpectFile().Answer("C:\\Builds");
    user.ExpectFile().Cancel();
    EXPECT_EQ(ui::BrowseForFolder("Please select Build Folder"), "C:\\Builds");
    EXPECT_EQ(ui::BrowseForFolder("Please select Build Folder"), "");
}

// ---- The scripted user reports what goes wrong ----

struct Recorder {
    std::vector<std::string> failures;
    // The lambda captures this, so the Recorder must outlive the ScriptedUser that holds the sink;
    // the loop below declares it outside the user's block.
    ui::ScriptedUser::Failure sink() {
        return [this](const std::string& m) { failures.push_back(m); };
    }
};

class NamedForm : public ui::Form {
public:
    // Failure messages name a dialog by both its name and its caption.
    NamedForm() : Form("frmInsertOptions") { SetCaption("Insert Mode"); }
};

// Every case must produce at least one failure whose text contains failureContains, while the
// dialog still gets an answer so the run can go on.
TEST(ScriptedUser, ReportsMisfitsAndAnswersSafely) {
    struct Case {
        const char* name;
        std::function<void(ui::ScriptedUser&)> script;
        std::function<void()> run;
        std::string failureContains;
    };
    const std::vector<Case> cases{
        {"unexpected message", [](ui::ScriptedUser&) {},
         [] { EXPECT_EQ(ui::MsgBox("Save your Builder project?", 35), ui::vbCancel); },
         "unexpected message box \"Save your Builder project?\""},
        {"unexpected message without Cancel takes the default", [](ui::ScriptedUser&) {},
         [] { EXPECT_EQ(ui::MsgBox("Delete?", 4 + 256), ui::vbNo); }, "the script expects nothing more"},
        {"text differs", [](ui::ScriptedUser& u) { u.ExpectMessage("Saved").Answer(ui::vbOK); },
         [] { ui::MsgBox("Not saved"); }, "the script expects a message box containing \"Saved\""},
        {"wrong kind", [](ui::ScriptedUser& u) { u.ExpectInput("Name").Answer("x"); },
         [] { ui::MsgBox("Hello"); }, "the script expects an input box containing \"Name\""},
        {"answer not offered", [](ui::ScriptedUser& u) { u.ExpectMessage("Hello").Answer(ui::vbYes); },
         [] { EXPECT_EQ(ui::MsgBox("Hello"), ui::vbOK); }, "answers Yes to message box \"Hello\""},
        {"style differs",
         [](ui::ScriptedUser& u) { u.ExpectMessage("Sure?").WithStyle(36).Answer(ui::vbYes); },
         [] { ui::MsgBox("Sure?", 4); }, "was expected with style 36"},
        {"forgotten dialog names it", [](ui::ScriptedUser&) {},
         [] {
             NamedForm form;
             form.Show(ui::vbModal);
             // Even an unexpected modal form is hidden again, so Show returns.
             EXPECT_FALSE(form.Visible()); // the modal show ended anyway
         },
         "unexpected modal dialog frmInsertOptions (caption \"Insert Mode\")"},
        {"dialog left open", [](ui::ScriptedUser& u) { u.ExpectDialog("frmInsertOptions"); },
         [] {
             NamedForm form;
             form.Show(ui::vbModal);
             EXPECT_FALSE(form.Visible());
         },
         "the dialog frmInsertOptions is still open after its scripted actions"},
        {"missing control", [](ui::ScriptedUser& u) { u.ExpectDialog("frmInsertOptions").Click("cmdGo"); },
         [] {
             NamedForm form;
             form.Show(ui::vbModal);
         },
         "has no control cmdGo to click"},
        {"step never came", [](ui::ScriptedUser& u) { u.ExpectDialog("frmInsertOptions").Click("cmdGo"); },
         [] {}, "expected the dialog frmInsertOptions, which never came"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        {
            ui::ScriptedUser user(recorder.sink());
            ui::UserScope scope(user);
            c.script(user);
            c.run();
            // Verify reports scripted steps that never came, as in the last case.
            user.Verify();
        }
        ASSERT_FALSE(recorder.failures.empty());
        bool found = false;
        for (const auto& f : recorder.failures)
            found = found || f.find(c.failureContains) != std::string::npos;
        EXPECT_TRUE(found) << "first failure: " << recorder.failures.front();
    }
}

// ---- The console user ----

struct ConsoleCase {
    const char* input;
    int style;
    int answer;
};

class ConsoleAnswers : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleAnswers, TakesNamesPrefixesNumbersOrTheDefault) {
    const auto& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    ui::ConsoleUser user(ui::ConsoleUser::Mode::Interactive, in, out);
    // Interactive mode reads from the stream and prints the title in brackets before the prompt.
    EXPECT_EQ(user.MessageBox({"Continue?", c.style, "Plindor"}), c.answer);
    EXPECT_NE(out.str().find("[Plindor] Continue?"), std::string::npos);
}

// A full name or a prefix is taken without regard to case. An empty line gives the default, which
// is No with 256 added. End of input also gives the default, Yes for style 3. An unknown word asks
// again, so "maybe" is passed over and "n" answers. "4" is the answer's value (vbRetry), not a
// position. Spaces around a name are trimmed.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleAnswers,
                         ::testing::Values(ConsoleCase{"y\n", 4, ui::vbYes}, ConsoleCase{"NO\n", 4, ui::vbNo},
                                           ConsoleCase{"\n", 4 + 256, ui::vbNo},
                                           ConsoleCase{"", 3, ui::vbYes},
                                           ConsoleCase{"maybe\nn\n", 4, ui::vbNo},
                                           ConsoleCase{"4\n", 2, ui::vbRetry},
                                           ConsoleCase{"  ignore \n", 2, ui::vbIgnore}));

// What a dialog shows comes from the program's files too (a project's name, a file name): its control
// characters reach the terminal escaped, its lines ended as they were.
TEST(ConsoleUser, DialogTextReachesTheTerminalWithItsControlCharactersEscaped) {
    // The text holds ESC and BEL bytes, which must come out written as \x escapes.
    const std::string hostile = "Demo\x1B]0;PWN\x07\x1B[2JLib";
    const std::string shown = "Demo\\x1B]0;PWN\\x07\\x1B[2JLib";
    std::istringstream in("");
    std::ostringstream out;
    ui::ConsoleUser user(ui::ConsoleUser::Mode::Defaults, in, out);
    user.MessageBox({"'" + hostile + "' could not be loaded.\r\nContinue loading the project?", 4, hostile});
    user.InputBox({"Name of " + hostile, "T", hostile});
    ui::FileRequest file;
    file.Title = hostile;
    user.FileDialog(file);
    // Not one raw ESC or BEL byte reaches the output.
    EXPECT_EQ(out.str().find_first_of("\x1B\x07"), std::string::npos) << out.str();
    // The \r\n inside the prompt is kept as it was, and the file dialog's title is printed with "
    // path".
    for (const auto& line :
         {"[" + shown + "] '" + shown + "' could not be loaded.\r\nContinue loading the project?",
          "Name of " + shown + "\n  [" + shown + "]", "[" + shown + "] path"})
        EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
}

TEST(ConsoleUser, WithoutATerminalTakesDefaultsAndNeverReads) {
    std::istringstream in("n\nsomething\nC:\\x.bpf\n");
    std::ostringstream out;
    ui::ConsoleUser user(ui::ConsoleUser::Mode::Defaults, in, out);
    // Defaults mode answers every dialog on its own: the default button, the input box's default
    // text, no file.
    EXPECT_EQ(user.MessageBox({"Continue?", 4 + 256, "T"}), ui::vbNo);
    EXPECT_EQ(user.InputBox({"Name", "T", "Main"}), std::optional<std::string>("Main"));
    EXPECT_EQ(user.FileDialog({}), std::nullopt);
    std::string rest;
    std::getline(in, rest);
    // "n" is still the next line, which shows that Defaults mode never read any input.
    EXPECT_EQ(rest, "n");
}

TEST(ConsoleUser, InteractiveInputBoxTakesTheLineOrTheDefault) {
    std::istringstream in("Other\n\n");
    std::ostringstream out;
    ui::ConsoleUser user(ui::ConsoleUser::Mode::Interactive, in, out);
    // An empty line takes the default text.
    EXPECT_EQ(user.InputBox({"Name", "T", "Main"}), std::optional<std::string>("Other"));
    EXPECT_EQ(user.InputBox({"Name", "T", "Main"}), std::optional<std::string>("Main"));
    // End of input counts as cancel rather than as an empty line.
    EXPECT_EQ(user.InputBox({"Name", "T", "Main"}), std::nullopt); // input ended: cancelled
}

class frmAsk : public ui::Form {
public:
    ui::CommandButton cmdOK{this, "cmdOK"};
    ui::CommandButton cmdCancel{this, "cmdCancel"};
    ui::CheckBox chkAgain{this, "chkAgain"};
    // Stays "none" unless a button's handler runs.
    std::string result = "none";
    frmAsk() : Form("frmAsk") {
        SetCaption("Ask");
        // The default button answers Enter, and the cancel button answers Esc.
        cmdOK.SetDefault(true);
        cmdCancel.SetCancel(true);
        cmdOK.Click.Handle([this] {
            result = "OK";
            // Hiding the form ends its modal show.
            Hide();
        });
        cmdCancel.Click.Handle([this] {
            result = "Cancel";
            Hide();
        });
    }
};

TEST(ConsoleUser, AnswersModalFormsWithTheirDefaultOrCancelButton) {
    struct Case {
        const char* name;
        ui::ConsoleUser::Mode mode;
        const char* input;
        bool okEnabled;
        const char* result;
        int again;
    };
    // Defaults mode clicks the default button, or the cancel button when the default is disabled.
    // In Interactive mode, Enter and "esc" stand for those buttons, a control's name clicks that
    // control (the check box's Value becomes 1), and end of input ends the show with no button
    // clicked.
    const Case cases[] = {
        {"defaults: the default button", ui::ConsoleUser::Mode::Defaults, "", true, "OK", 0},
        {"defaults: cancel when the default is disabled", ui::ConsoleUser::Mode::Defaults, "", false,
         "Cancel", 0},
        {"enter", ui::ConsoleUser::Mode::Interactive, "\n", true, "OK", 0},
        {"esc", ui::ConsoleUser::Mode::Interactive, "esc\n", true, "Cancel", 0},
        {"a control by name, then enter", ui::ConsoleUser::Mode::Interactive, "chkAgain\n\n", true, "OK", 1},
        {"input ends: the show ends", ui::ConsoleUser::Mode::Interactive, "", true, "none", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.input);
        std::ostringstream out;
        ui::ConsoleUser console(c.mode, in, out);
        ui::UserScope scope(console);
        frmAsk form;
        form.Load();
        form.cmdOK.SetEnabled(c.okEnabled);
        form.Show(ui::vbModal);
        EXPECT_FALSE(form.Visible());
        EXPECT_EQ(form.result, c.result);
        EXPECT_EQ(form.chkAgain.Value(), c.again);
        // The form's prompt is headed by its caption in brackets.
        EXPECT_NE(out.str().find("[Ask]"), std::string::npos);
    }
}

// Scripted replies may name their dialog by the start of its title or prompt (a form's caption or
// name). A notice (one button) lets a reply named for another dialog pass; other dialogs refuse it.
TEST(ConsoleUser, ScriptedRepliesThatNameTheirDialogHoldWhetherANoticeComesOrNot) {
    const ui::MessageRequest notice{"The splitter control could not be created", ui::vbOKOnly, "Plindor"};
    const ui::MessageRequest save{"Save your Builder project?", ui::vbYesNoCancel, "Plindor"};
    const ui::MessageRequest build{"You are attempting to build", ui::vbYesNo, "Plindor"};
    struct Case {
        const char* name;
        const char* replies;
        std::vector<ui::MessageRequest> dialogs;
        std::vector<int> answers; // 0: refused
    };
    // A one-button notice answers OK without using up a reply named for a later dialog. A name
    // matches the start of a prompt or the title, without regard to case. A reply named for a
    // dialog that does not come is refused with ReplyRefused.
    const Case cases[] = {
        {"after a notice",
         "you are attempting=No\nSave your Builder project?=Yes\n",
         {notice, build, save},
         {ui::vbOK, ui::vbNo, ui::vbYes}},
        {"without it",
         "you are attempting=No\nSave your Builder project?=Yes\n",
         {build, save},
         {ui::vbNo, ui::vbYes}},
        {"a notice takes a reply named for it",
         "The splitter=OK\nNo\n",
         {notice, build},
         {ui::vbOK, ui::vbNo}},
        {"the title names it too", "PLINDOR=No\n", {build}, {ui::vbNo}},
        {"a plain reply goes to the next dialog", "OK\n", {notice}, {ui::vbOK}},
        {"a reply named for another dialog is refused", "Save your=No\n", {build}, {0}},
        {"also after a notice", "Save your=No\n", {notice, build}, {ui::vbOK, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.replies);
        std::ostringstream out;
        ui::ConsoleUser user(ui::ConsoleUser::Mode::Answers, in, out);
        for (std::size_t i = 0; i < c.dialogs.size(); ++i) {
            // An expected answer of 0 marks a dialog that must refuse its reply.
            if (c.answers[i] == 0) {
                EXPECT_THROW(user.MessageBox(c.dialogs[i]), ui::ReplyRefused);
                continue;
            }
            EXPECT_EQ(user.MessageBox(c.dialogs[i]), c.answers[i]) << i;
        }
    }
}

// A form with a text box, a default button and a pop-up menu, for the dialogs of a scripted run.
class frmTyping : public ui::Form {
public:
    ui::TextBox txtAction{this, "txtAction"};
    ui::CommandButton cmdGo{this, "cmdGo"};
    ui::Menu mnuPopup{this, "mnuPopup"};
    ui::Menu mnuPopupSet{this, "mnuPopupSet", &mnuPopup};
    ui::Menu mnuPopupOther{this, "mnuPopupOther", &mnuPopup};
    frmTyping() : Form("frmTyping") {
        SetCaption("Convert");
        cmdGo.SetCaption("Go");
        cmdGo.SetDefault(true);
        cmdGo.Click.Handle([this] { Hide(); });
        // Hidden, so mnuPopup serves only as a pop-up menu.
        mnuPopup.SetVisible(false);
        // An "=" inside a menu caption must not be read as a reply that names a dialog.
        mnuPopupSet.SetCaption("Set x=1");
        mnuPopupOther.SetCaption("Other");
    }
};

// Which dialog takes a scripted reply that holds "=". Only a reply whose text before "=" is neither
// quoted nor a form command names a dialog, by whole words of its title, prompt or name; every other
// line is the reply as it is typed, as before replies could name dialogs. A named reply reaches a
// dialog it names whose replies include it: a notice that shares the title, or an input box or a file
// dialog it does not name, lets it pass.
TEST(ConsoleUser, AReplyWithEqualsNamesADialogOnlyInItsOwnForm) {
    // Each kind asks one fixed dialog from the switch below; Position, Version, Program and
    // Failure have titles or prompts chosen for the word-matching cases.
    enum class Kind { Input, File, Notice, Question, Form, Menu, Position, Version, Program, Failure };
    struct Case {
        const char* name;
        const char* replies;
        std::vector<Kind> dialogs;
        std::vector<std::string> results; // "refused: <why>" when the dialog refuses its reply
    };
    // A reply is read as naming a dialog only when its part before "=" is whole words of a title,
    // prompt or name. "=" at the start, a quoted "=", a form command or a file path keeps the line
    // as typed text. A reply prefixed "if asked:" is dropped when a different dialog comes first,
    // and the next line answers that dialog.
    const Case cases[] = {
        // replies that worked before
        {"an expression in an input box", "x=1\n", {Kind::Input}, {"x=1"}},
        {"\"=\" inside quotes", "a \"b=c\"\n", {Kind::Input}, {"a \"b=c\""}},
        {"a file's name", "C:\\Data\\a=b.txt\n", {Kind::File}, {"C:\\Data\\a=b.txt"}},
        {"a form command typing a URL",
         "type txtAction \"order.asp?step=2&mode=new\"\ncmdGo\n",
         {Kind::Form},
         {"order.asp?step=2&mode=new"}},
        {"a form command in capitals", "TYPE txtAction \"x=1\"\ncmdGo\n", {Kind::Form}, {"x=1"}},
        {"a mistaken form command keeps its own message",
         "type txtAction=1\n",
         {Kind::Form},
         {"refused: the form frmTyping has no control txtAction=1"}},
        {"a menu entry's caption", "set X=1\n", {Kind::Menu}, {"Set x=1"}},
        // replies that name their dialog
        {"by a notice's title, for the question after it",
         "PLINDOR=No\n",
         {Kind::Notice, Kind::Question},
         {"OK", "No"}},
        {"by a notice's title, for the notice", "plindor=OK\n", {Kind::Notice}, {"OK"}},
        {"by an input box's title", "evaluate=x=1\n", {Kind::Input}, {"x=1"}},
        {"by an input box's prompt", "Expression=x\n", {Kind::Input}, {"x"}},
        {"\"=\" first names no dialog", "=Evaluate=1\n", {Kind::Input}, {"Evaluate=1"}},
        {"by a form's caption", "convert=cmdGo\n", {Kind::Form}, {""}},
        {"by a form's name", "frmTyping=type txtAction \"a=b\"\nfrmTyping=cmdGo\n", {Kind::Form}, {"a=b"}},
        {"past a notice to an input box", "x=1\n", {Kind::Notice, Kind::Input}, {"OK", "x=1"}},
        {"for another dialog, at a question",
         "Save your=No\n",
         {Kind::Question},
         {"refused: the reply \"Save your=No\" is for another dialog"}},
        {"for another dialog, past a notice to a question",
         "Save your=No\n",
         {Kind::Notice, Kind::Question},
         {"OK", "refused: the reply \"Save your=No\" is for another dialog"}},
        {"for another dialog, at a form",
         "Save your=No\n",
         {Kind::Form},
         {"refused: the reply \"Save your=No\" is for another dialog"}},
        {"a notice named with a reply it does not take, with no dialog after it",
         "The splitter=No\n",
         {Kind::Notice},
         {"OK"}},
        // a part of a word, or a word that is not the whole title, names no dialog
        {"the first letter of a prompt", "e=mc2.0\n", {Kind::Version}, {"e=mc2.0"}},
        {"the first word of a title", "x=1\n", {Kind::Position}, {"x=1"}},
        {"the start of a word, at an input box", "Evalu=1\n", {Kind::Input}, {"(cancelled)"}},
        {"one word of a longer prompt",
         "Error=Cancel\n",
         {Kind::Failure},
         {"refused: the reply \"Error=Cancel\" is for another dialog"}},
        {"whole words of a prompt", "error building=Cancel\n", {Kind::Failure}, {"Cancel"}},
        {"whole words of a prompt, with its punctuation", "Expression:=x\n", {Kind::Input}, {"x"}},
        {"the whole title of two words", "x position=7\n", {Kind::Position}, {"7"}},
        // a named reply is taken only by the dialog it names
        {"past a file dialog and a notice to the question",
         "PLINDOR=No\n",
         {Kind::Program, Kind::Notice, Kind::Question},
         {"(cancelled)", "OK", "No"}},
        {"past an input box to the question",
         "You are attempting=No\n",
         {Kind::Input, Kind::Question},
         {"(cancelled)", "No"}},
        {"typed text that does not read as a name", "Text1.Text=5\n", {Kind::Input}, {"Text1.Text=5"}},
        {"a file's name that does not read as a name", "../a=b.txt\n", {Kind::Program}, {"../a=b.txt"}},
        // a reply that stands only if its dialog is asked
        {"if asked, and asked", "if asked: You are attempting=No\n", {Kind::Question}, {"No"}},
        {"if asked, past a notice",
         "IF ASKED:you are attempting=No\n",
         {Kind::Notice, Kind::Question},
         {"OK", "No"}},
        {"if asked, another question comes: it takes the next reply",
         "if asked: Error Building=Cancel\nNo\n",
         {Kind::Question},
         {"No"}},
        {"if asked, not asked before a form", "if asked: Save your=No\ncmdGo\n", {Kind::Form}, {""}},
        {"if asked, past an input box to its question",
         "if asked: You are attempting=No\n",
         {Kind::Input, Kind::Question},
         {"(cancelled)", "No"}},
        {"if asked, not asked before an input box, not read as a name",
         "if asked: Text1.Text=5\nabc\n",
         {Kind::Input},
         {"abc"}},
        {"if asked, not asked before a menu", "if asked: Save your=No\nOther\n", {Kind::Menu}, {"Other"}},
        {"if asked, for an input box", "if asked: Expression=x=1\n", {Kind::Input}, {"x=1"}},
        {"if asked, naming no dialog: the next one", "if asked: No\n", {Kind::Question}, {"No"}},
    };
    // Each case gets a new console user and form. A refusal is recorded as "refused: " followed by
    // its message, and the remaining dialogs are still asked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.replies);
        std::ostringstream out;
        ui::ConsoleUser user(ui::ConsoleUser::Mode::Answers, in, out);
        ui::UserScope scope(user);
        frmTyping form;
        std::vector<std::string> results;
        for (const Kind kind : c.dialogs) {
            try {
                switch (kind) {
                case Kind::Input:
                    results.push_back(user.InputBox({"Expression:", "Evaluate", ""}).value_or("(cancelled)"));
                    break;
                case Kind::File: {
                    ui::FileRequest open;
                    open.Title = "Open";
                    results.push_back(user.FileDialog(open).value_or("(cancelled)"));
                    break;
                }
                case Kind::Notice:
                    results.push_back(ui::AnswerName(user.MessageBox(
                        {"The splitter control could not be created", ui::vbOKOnly, "Plindor"})));
                    break;
                case Kind::Question:
                    results.push_back(ui::AnswerName(
                        user.MessageBox({"You are attempting to build", ui::vbYesNo, "Plindor"})));
                    break;
                case Kind::Form:
                    form.Show(ui::vbModal);
                    // After a modal show, the result is the text box's content: "" when the reply
                    // only clicked cmdGo.
                    results.push_back(form.txtAction.Text());
                    break;
                case Kind::Menu: {
                    // The form is loaded before its menu is popped up.
                    form.Load();
                    const ui::Menu* chosen = user.PopupMenu(form, form.mnuPopup);
                    // nullptr from PopupMenu means the user chose no entry.
                    results.push_back(chosen ? chosen->Caption() : "(dismissed)");
                    break;
                }
                case Kind::Position:
                    results.push_back(user.InputBox({"Where?", "X position", "0"}).value_or("(cancelled)"));
                    break;
                case Kind::Version:
                    results.push_back(
                        user.InputBox(
                                {"Enter version number for components in this build (x.x.x).", "Plindor", ""})
                            .value_or("(cancelled)"));
                    break;
                case Kind::Program: {
                    ui::FileRequest program;
                    program.Title = "Please enter path to Visual Basic executable file";
                    results.push_back(user.FileDialog(program).value_or("(cancelled)"));
                    break;
                }
                case Kind::Failure:
                    results.push_back(ui::AnswerName(
                        user.MessageBox({"Error Building C:\\a.vbp Continue?", ui::vbOKCancel, "Plindor"})));
                    break;
                }
            } catch (const ui::ReplyRefused& e) {
                results.push_back(std::string("refused: ") + e.what());
            }
        }
        // On a mismatch the console transcript is printed, showing which reply went where.
        EXPECT_EQ(results, c.results) << out.str();
    }
}

TEST(ConsoleUser, ARefusedScriptedReplyStopsTheDialog) {
    std::istringstream in("Maybe\n");
    std::ostringstream out;
    ui::ConsoleUser user(ui::ConsoleUser::Mode::Answers, in, out);
    try {
        user.MessageBox({"Go on?", ui::vbYesNo, "T"});
        ADD_FAILURE() << "refused";
    } catch (const ui::ReplyRefused& e) {
        // A refused reply names itself and lists the replies the dialog takes.
        EXPECT_STREQ(e.what(), "\"Maybe\" is not one of the dialog's replies (Yes/No)");
    }
    // The box is shown once, with its replies and Enter's default, and is marked refused at the
    // end of the line.
    EXPECT_EQ(out.str(), "[T] Go on?\n  (Yes/No, Enter = Yes) (refused)\n");
    // A reply that names no dialog but holds "=" starts with "=".
    std::istringstream text("=a=b\nName=c=d\n");
    ui::ConsoleUser typing(ui::ConsoleUser::Mode::Answers, text, out);
    EXPECT_EQ(typing.InputBox({"Name", "T", ""}), std::optional<std::string>("a=b"));
    EXPECT_EQ(typing.InputBox({"Name", "T", ""}), std::optional<std::string>("c=d"));
}

TEST(ConsoleUser, AFormsPromptOffersOnlyTheKeysItHasAndARefusedClickEndsItsShow) {
    // The reply names the form by its name, without regard to case, but chkNone is not one of its
    // controls.
    std::istringstream in("frmask=chkNone\n");
    std::ostringstream out;
    ui::ConsoleUser console(ui::ConsoleUser::Mode::Answers, in, out);
    ui::UserScope scope(console);
    frmAsk form;
    form.Load();
    // With no default button, the prompt must not offer Enter.
    form.cmdOK.SetDefault(false);
    form.cmdCancel.SetCaption("Cancel");
    // The refusal escapes from Show, yet the form is hidden and no handler runs.
    EXPECT_THROW(form.Show(ui::vbModal), ui::ReplyRefused);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.result, "none") << "neither button ran";
    EXPECT_NE(out.str().find("[Ask]\n  esc = Cancel, a control's name to click, or a command: chkNone\n"),
              std::string::npos)
        << out.str();
}

// A login dialog: a user name, a password box that masks its text, OK.
class frmSecret : public ui::Form {
public:
    ui::TextBox txtUser{this, "txtUser"};
    ui::TextBox txtPassword{this, "txtPassword"};
    ui::CommandButton cmdOK{this, "cmdOK"};
    frmSecret() : Form("frmSecret") {
        SetCaption("Login");
        // The box shows one "*" for each character of its text.
        txtPassword.SetPasswordChar("*");
        cmdOK.SetDefault(true);
        cmdOK.Click.Handle([this] { Hide(); });
    }
};

// Text typed into a box that masks its text is shown as the box shows it wherever a user echoes the
// command: the console user's echo of a scripted reply, the scripted user's report of a command it
// cannot follow.
TEST(ConsoleUser, TextTypedIntoABoxThatMasksItIsShownMasked) {
    struct Case {
        const char* name;
        const char* replies;
        const char* shown;
        const char* password; // in the box afterwards
    };
    // Echoes show typed text as the password box would, one "*" per character: 11 for
    // "s3cret-Pa55". A doubled quote types one quote. After two Tabs the focus is on the password
    // box, so a typing key and even an unknown key name are masked; a key that types nothing, such
    // as Home, is shown by name. With one Tab the focus is still on the plain box, so the key is
    // shown as typed.
    const Case cases[] = {
        {"typed", "type txtPassword \"s3cret-Pa55\"\ncmdOK\n", "type txtPassword \"***********\"\n",
         "s3cret-Pa55"},
        {"a reply that names its dialog", "Login=TYPE txtPassword \"s3cret\"\ncmdOK\n",
         "TYPE txtPassword \"******\"\n", "s3cret"},
        {"the box's name in quotes, a quote typed", "type \"txtPassword\"   \"s3\"\"c\"\ncmdOK\n",
         "type \"txtPassword\" \"****\"\n", "s3\"c"},
        {"a text that is not closed", "type txtPassword \"s3cret\n", "type txtPassword \"*******\"\n", ""},
        {"a box that does not mask", "type txtUser \"s3cret\"\ncmdOK\n", "type txtUser \"s3cret\"\n", ""},
        {"a key that types while it has the focus (the second Tab reaches it)",
         "key Tab\nkey Tab\nkey Shift+S\ncmdOK\n", "key *\n", ""},
        {"a key that types nothing", "key Tab\nkey Tab\nkey Home\ncmdOK\n", "key Home\n", ""},
        {"a key that is none", "key Tab\nkey Tab\nkey s3cret\n", "unknown key \"*\"", ""},
        {"a key into a box that does not mask", "key Tab\nkey s3cret\n", "key s3cret\n", ""},
        {"a reply for another dialog", "Other=type txtPassword \"s3cret\"\n",
         "the reply \"Other=type txtPassword \"******\"\" is for another dialog", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.replies);
        std::ostringstream out;
        ui::ConsoleUser user(ui::ConsoleUser::Mode::Answers, in, out);
        ui::UserScope scope(user);
        frmSecret form;
        try {
            form.Show(ui::vbModal);
        } catch (const ui::ReplyRefused& e) {
            // The refusal message goes into the same output, so it is checked for masking too.
            out << e.what();
        }
        EXPECT_NE(out.str().find(c.shown), std::string::npos) << out.str();
        // The secret may appear anywhere in the output only when the expected echo itself shows
        // it.
        EXPECT_EQ(out.str().find("s3cret") != std::string::npos,
                  std::string(c.shown).find("s3cret") != std::string::npos)
            << out.str();
        EXPECT_EQ(form.txtPassword.Text(), c.password);
    }

    std::vector<std::string> failures;
    ui::ScriptedUser scripted([&](const std::string& message) { failures.push_back(message); });
    ui::UserScope scope(scripted);
    // The trailing "now" makes the command fail; the scripted user's report must still mask the
    // text it quotes.
    scripted.ExpectDialog("frmSecret").Command("type txtPassword \"s3cret\" now").Click("cmdOK");
    frmSecret form;
    form.Show(ui::vbModal);
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0],
              "the dialog frmSecret cannot follow \"type txtPassword \"************\"\": unexpected "
              "\"now\" at the end of the command");
}

// At a terminal the line typed for such a form is not echoed as typed: it is shown as the form shows
// it, once, after its prompt.
TEST(ConsoleUser, AtATerminalTextTypedIntoABoxThatMasksItIsShownMasked) {
    int terminal = -1;
    // The child process runs the form with the pseudo-terminal as its input and output, and the
    // parent plays the user at the master side.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_NE(child, -1);
    if (child == 0) { // the program, its input and output the terminal
        auto user = ui::ConsoleUser::ForTerminal();
        ui::UserScope scope(user);
        frmSecret form;
        form.Show(ui::vbModal);
        std::cout.flush();
        // The exit code tells the parent whether the typed password reached the box, since the
        // parent cannot see the child's form.
        _exit(form.txtPassword.Text() == "s3cret-Pa55" ? 0 : 3);
    }
    std::string screen;
    // What the terminal shows, up to the count-th appearance of text; false when the program ended.
    const auto showsUntil = [&](std::string_view text, int count) {
        std::array<char, 256> buffer{};
        for (;;) {
            int found = 0;
            for (auto at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1))
                ++found;
            if (found >= count)
                return true;
            const ssize_t got = read(terminal, buffer.data(), buffer.size());
            if (got <= 0)
                return false;
            screen.append(buffer.data(), static_cast<std::size_t>(got));
        }
    };
    const auto type = [&](std::string_view line) {
        EXPECT_EQ(write(terminal, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    };
    const std::string prompt = "a control's name to click, or a command: ";
    EXPECT_TRUE(showsUntil(prompt, 1)) << screen;
    type("type txtPassword \"s3cret-Pa55\"\n");
    // The second prompt shows that the typed line was handled.
    EXPECT_TRUE(showsUntil(prompt, 2)) << screen;
    type("cmdOK\n");
    // The result is not checked, because the child may end without printing this.
    showsUntil("(the end)", 1);
    close(terminal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the password reached the box";
    EXPECT_EQ(screen.find("s3cret"), std::string::npos) << screen;
    // The terminal turns each "\n" into "\r\n". The masked line appears right after the prompt,
    // and the secret appears nowhere on the screen.
    EXPECT_NE(screen.find(prompt + "type txtPassword \"***********\"\r\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find(prompt + "cmdOK\r\n"), std::string::npos) << screen;
}

// A signal that ends the program while such a form waits at the terminal, its echo off, ends it as
// the signal does, and the terminal echoes again.
TEST(ConsoleUser, ASignalWhileAMaskedBoxWaitsAtATerminalPutsItsEchoBack) {
    // Each of the four signals runs in its own child and its own pseudo-terminal.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        int terminal = -1;
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_NE(child, -1);
        if (child == 0) {
            auto user = ui::ConsoleUser::ForTerminal();
            ui::UserScope scope(user);
            frmSecret form;
            form.Show(ui::vbModal);
            _exit(0);
        }
        std::string screen;
        std::array<char, 256> buffer{};
        // Waits until the form is waiting for input, so its echo is off before the state is
        // checked.
        while (screen.find("a command: ") == std::string::npos) {
            const ssize_t got = read(terminal, buffer.data(), buffer.size());
            ASSERT_GT(got, 0) << screen;
            screen.append(buffer.data(), static_cast<std::size_t>(got));
        }
        termios mode{};
        // The master side reports the terminal's modes, including the ECHO flag the child turned
        // off.
        ASSERT_EQ(tcgetattr(terminal, &mode), 0);
        EXPECT_EQ(mode.c_lflag & ECHO, 0U) << "the echo is off while the form waits";
        ASSERT_EQ(kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must end by this very signal, not by a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        ASSERT_EQ(tcgetattr(terminal, &mode), 0);
        // ECHO must be set again after the child has died.
        EXPECT_NE(mode.c_lflag & ECHO, 0U) << "the echo is back";
        close(terminal);
    }
}

} // namespace
