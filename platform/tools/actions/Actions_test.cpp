/*
 * Tests the action runner from both ends: SplitWords and ParseActions turn VB-quoted lines into
 * words with a "file:line" or "--do" place, and ReadActionsFile reads a script only when it is a
 * small regular file. The Host fixture builds a verb table, parses a script, and runs it through a
 * Runner whose user is installed with ui::UserScope, so the message box of "ask" is answered from
 * the script's "answer" lines. The expected messages show that every action is checked before any
 * runs, and that an unread answer is blamed on its action. They also show that a typed reply is
 * masked and how the help is laid out.
 */
#include "platform/tools/actions/Actions.h"

#include "platform/ui/ControlNames.h"
#include "platform/ui/User.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace actions {
namespace {

// Each pair is a line and its words: tabs and runs of blanks separate words, a doubled quote
// inside quotes is one quote, "" is an empty word, a trailing CR is dropped, and an empty line has
// no words.
TEST(Actions, WordsAreSplitAtBlanksWithVbQuotes) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases{
        {"save", {"save"}},
        {"  select   Module1\tApp  ", {"select", "Module1", "App"}},
        {R"(click "Project Window Module/Class Folder" "Insert Test Comment")",
         {"click", "Project Window Module/Class Folder", "Insert Test Comment"}},
        {R"(answer "He said ""yes""")", {"answer", "He said \"yes\""}},
        {R"(answer "")", {"answer", ""}},
        {"cursor 3 5\r", {"cursor", "3", "5"}},
        {"", {}},
    };
    for (const auto& [line, words] : cases)
        EXPECT_EQ(SplitWords(line), words) << line;
    // SplitWords throws std::invalid_argument, while ParseCommandLineAction turns the same failure
    // into an ActionError that starts with "--do".
    EXPECT_THROW(SplitWords(R"(click "Code Window)"), std::invalid_argument);
    try {
        ParseCommandLineAction("click \"x");
        FAIL();
    } catch (const ActionError& e) {
        EXPECT_STREQ(e.what(), "--do: a quote is not closed");
    }
}

// A script file is read only when it is a regular file of a bounded size: a pipe without a writer
// and a device without an end are refused at once, each with a message naming the file.
TEST(Actions, AScriptFileIsReadOnlyWhenARegularFile) {
    // mkdtemp writes the folder's name over the XXXXXX in place, so pattern must be a writable
    // array, not a string literal.
    char pattern[] = "/tmp/tamsik-actions-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const auto script = (folder / "script.txt").string();
    std::ofstream(script, std::ios::binary) << "# comment\nsave\n";
    const auto pipe = (folder / "pipe").string();
    // A FIFO with no writer: opening it to read would wait, so refusing it by its type keeps the
    // test from hanging.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto big = (folder / "big.txt").string();
    std::ofstream(big).close();
    // One byte over kMaxScriptBytes (16 << 20 bytes, the "16 MiB" of the message), so the size
    // limit is what refuses it.
    std::filesystem::resize_file(big, kMaxScriptBytes + 1); // sparse: nothing is written

    const auto read = ReadActionsFile(script);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].where, script + ":2");
    // The folder itself is a directory and is refused as not a regular file, as the pipe and
    // /dev/zero are; a missing file has its own message.
    const std::pair<std::string, std::string> refused[] = {
        {pipe, pipe + ": not a regular file"},
        {"/dev/zero", "/dev/zero: not a regular file"},
        {folder.string(), folder.string() + ": not a regular file"},
        {big, big + ": larger than 16 MiB"},
        {(folder / "missing.txt").string(), (folder / "missing.txt").string() + ": File not found"},
    };
    for (const auto& [file, message] : refused) {
        try {
            ReadActionsFile(file);
            ADD_FAILURE() << file << " was read";
        } catch (const ActionError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    std::filesystem::remove_all(folder);
}

// RestAfterWords(line, 2) skips the verb and the form name (a quoted name such as "frm Odd" counts
// as one word) and returns the rest as written, its quotes and doubled quotes kept; with nothing
// after, it is empty.
TEST(Actions, TheUseActionHandsOnTheRestOfItsLineAsWritten) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {R"(use frmOptions type txtAutoSave "15")", R"(type txtAutoSave "15")"},
        {R"(  use  "frm Odd"   click tvwTemplates node "A ""b""")", R"(click tvwTemplates node "A ""b""")"},
        {"use frmOptions", ""},
    };
    for (const auto& [line, rest] : cases)
        EXPECT_EQ(RestAfterWords(line, 2), rest) << line;
}

TEST(Actions, ScriptsSkipCommentsAndBlankLinesAndKnowTheirLines) {
    const auto actions =
        ParseActions("# a script\r\n\r\nselect Module1\r\n  # indented comment\nsave\n", "run.txt");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].words, (std::vector<std::string>{"select", "Module1"}));
    EXPECT_EQ(actions[0].where, "run.txt:3");
    EXPECT_EQ(actions[1].where, "run.txt:5");
    try {
        ParseActions("list\nclick \"Code Window\n", "bad.txt");
        FAIL();
    } catch (const ActionError& e) {
        EXPECT_STREQ(e.what(), "bad.txt:2: a quote is not closed");
    }
}

// An index must be a whole number from 0 to 32767; a word with "(" but no closing ")" is taken as
// a plain name, so "odd(" is no error.
TEST(Actions, ControlNamesTakeAWholeIndexOrSayWhatIsWrong) {
    struct Case {
        const char* word;
        const char* name;
        int index; // -1: none
        const char* error;
    };
    const Case cases[]{
        {"cmdOK", "cmdOK", -1, nullptr},
        {"optMode(2)", "optMode", 2, nullptr},
        {"optMode(0)", "optMode", 0, nullptr},
        {"odd(", "odd(", -1, nullptr},
        {"opt(x)", nullptr, 0, "\"opt(x)\": the index \"x\" is not a number from 0 to 32767"},
        {"opt()", nullptr, 0, "\"opt()\": the index \"\" is not a number from 0 to 32767"},
        {"opt(1x)", nullptr, 0, "\"opt(1x)\": the index \"1x\" is not a number from 0 to 32767"},
        {"opt(-1)", nullptr, 0, "\"opt(-1)\": the index \"-1\" is not a number from 0 to 32767"},
        {"opt(32768)", nullptr, 0, "\"opt(32768)\": the index \"32768\" is not a number from 0 to 32767"},
    };
    for (const auto& c : cases) {
        if (c.error) {
            try {
                ui::ParseControlName(c.word);
                ADD_FAILURE() << c.word;
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            continue;
        }
        const auto named = ui::ParseControlName(c.word);
        EXPECT_EQ(named.name, c.name) << c.word;
        EXPECT_EQ(named.index.value_or(-1), c.index) << c.word;
    }
}

// A single "&" is dropped, "&&" shows as one "&", so "&&&Both" keeps one "&" and drops the mark; a
// lone "&" at the end is dropped.
TEST(Actions, CaptionsLoseTheirAccessKeyMarksAsTheToolkitShowsThem) {
    const std::vector<std::pair<const char*, const char*>> cases{{"&File", "File"},
                                                                 {"Save && Close", "Save & Close"},
                                                                 {"&&&Both", "&Both"},
                                                                 {"End&", "End"},
                                                                 {"", ""}};
    for (const auto& [caption, shown] : cases)
        EXPECT_EQ(ui::WithoutAccessKeys(caption), shown) << caption;
}

// A host of two verbs: "ask" shows a Yes/No/Cancel message box and prints the reply, "say" prints.
class Host : public ::testing::Test {
protected:
    // Fields in order: name, least and most words after the verb, usage, help, handler, check. The
    // long verb has no handler and only tests the help layout; "turn" alone has a check, so bad
    // words are refused before anything runs.
    Verbs verbs{{
        {"ask", 0, 1, "ask [<title>]", "shows a question\nand prints the reply",
         [this](const Action& a) {
             // ui::CurrentUser() is the user installed by the UserScope in Run, so the box is
             // answered from the runner's "answer" lines; with no title word, "Host" is the title.
             const int reply = ui::CurrentUser().MessageBox(
                 {"Go on?", ui::vbYesNoCancel, a.words.size() > 1 ? a.words[1] : "Host"});
             out << "reply " << ui::AnswerName(reply) << '\n';
         }},
        {"a-very-long-verb <with> <many> <words>",
         0,
         0,
         "a-very-long-verb <with> <many> <words>",
         "help",
         {}},
        {"say", 1, 1, "say <text>", "", [this](const Action& a) { out << a.words[1] << '\n'; }},
        {"turn", 1, 2, "turn on|off [<times>]", "",
         [this](const Action& a) {
             // Choice returns the place of the word among the choices, so 0 means "on" whatever
             // its case.
             out << "turned " << (Choice(a.words[1], {"on", "off"}) == 0 ? "on" : "off") << '\n';
         },
         [](const Action& a) {
             Choice(a.words[1], {"on", "off"});
             if (a.words.size() > 2)
                 Number(a.words[2]);
         }},
        AnswerVerb("answers the next dialog"),
    }};
    std::ostringstream out;

    // The message of the ActionError the script ends with, "" when it ran through.
    std::string Run(const std::string& script) {
        // A fresh Runner per script leaves no answers over from an earlier one; out, a fixture
        // member, keeps what every call prints.
        Runner runner(verbs, out);
        // The scope makes the runner's user the current user for this script's run.
        ui::UserScope scope(runner.User());
        try {
            runner.Run(ParseActions(script, "s"));
        } catch (const ActionError& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(Host, TheTableChecksTheWordsAndRunsTheVerb) {
    // SAY runs as "say", since verbs are compared without case. A 300-letter verb is quoted cut to
    // 200 letters and "...". An unread answer is blamed on its action's line (s:1), not on the
    // answer's. Only an "if asked:" reply may stay unread, the case and blanks of that prefix
    // free. Typed text and a "key" letter are masked with one "*" each; a named key such as Tab
    // and a click are not.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"SAY hello\n", ""},
        {"say\n", "s:1: usage: say <text>"},
        {"say a b\n", "s:1: usage: say <text>"},
        {"fly away\n", "s:1: unknown action \"fly\""},
        {std::string(300, 'z') + "\n", "s:1: unknown action \"" + std::string(200, 'z') + "...\""},
        {"answer Yes\n", "s:1: an answer must follow an action"},
        {"say x\nanswer Yes No\n",
         "s:2: usage: answer <reply>; a reply with blanks goes in double quotes: answer \"Yes No\""},
        {"say x\nanswer Yes\n", "s:1: no dialog asked for the answer \"Yes\""},
        {"ask\nanswer Yes\nanswer No\n", "s:1: no dialog asked for the answer \"No\""},
        // A reply that stands only if its dialog is asked may be left over; the replies after it may not.
        {"say x\nanswer \"if asked: Go on=No\"\n", ""},
        {"say x\nanswer \"If Asked:Go on=No\"\nanswer \"if asked: Go on=No\"\n", ""},
        {"say x\nanswer \"if asked: Go on=No\"\nanswer Yes\n", "s:1: no dialog asked for the answer \"Yes\""},
        {"ask\nanswer Maybe\n", "s:1: \"Maybe\" is not one of the dialog's replies (Yes/No/Cancel)"},
        // What a reply types is masked where no form tells whether its box masks it.
        {"say x\nanswer \"type txtPassword \"\"s3cret-Pa55\"\"\"\n",
         "s:1: no dialog asked for the answer \"type txtPassword \"***********\"\""},
        {"say x\nanswer \"if asked: Login=type txtPassword \"\"s3cret\"\"\"\nanswer \"Login = TYPE x "
         "\"\"ab\"\"\"\n",
         "s:1: no dialog asked for the answer \"Login = TYPE x \"**\"\""},
        {"say x\nanswer \"key S\"\n", "s:1: no dialog asked for the answer \"key *\""},
        {"say x\nanswer \"key Tab\"\n", "s:1: no dialog asked for the answer \"key Tab\""},
        {"say x\nanswer \"click cmdOK\"\n", "s:1: no dialog asked for the answer \"click cmdOK\""},
        {"ask\nanswer \"type txtPassword \"\"s3cret\"\"\"\n",
         "s:1: \"type txtPassword \"******\"\" is not one of the dialog's replies (Yes/No/Cancel)"},
    };
    for (const auto& [script, message] : cases)
        EXPECT_EQ(Run(script), message) << script;
}

// Each script fails on a later line yet nothing may be printed: the "say one" before it must not
// run.
TEST_F(Host, EveryActionIsCheckedBeforeTheFirstRuns) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"say one\nfly away\n", "s:2: unknown action \"fly\""},
        {"say one\nsay\n", "s:2: usage: say <text>"},
        {"say one\nask\nanswer Yes No\n",
         "s:3: usage: answer <reply>; a reply with blanks goes in double quotes: answer \"Yes No\""},
        {"say one\nask\nanswer\n", "s:3: usage: answer <reply>"},
        {"say one\nask\nanswer Set \"\"\"A\"\"\" x.bpf\n",
         "s:3: usage: answer <reply>; a reply with blanks goes in double quotes: answer \"Set \"\"A\"\" "
         "x.bpf\""},
        // The words a verb checks itself: a word from a fixed set, a number.
        {"say one\nturn maybe\n", "s:2: \"maybe\" is not one of: on, off"},
        {"say one\nturn ON 2\nturn off twice\n", "s:3: \"twice\" is not a number"},
        {"say one\nturn \"" + std::string(300, 'x') + "\"\n",
         "s:2: \"" + std::string(200, 'x') + "...\" is not one of: on, off"},
    };
    for (const auto& [script, message] : cases) {
        // Cleared so that each case proves that its own script printed nothing.
        out.str("");
        EXPECT_EQ(Run(script), message) << script;
        EXPECT_EQ(out.str(), "") << script;
    }
}

// The table's check of the words also guards a verb run on its own (as a host's terminal runs one).
TEST_F(Host, AVerbRunOnItsOwnIsCheckedToo) {
    try {
        // Built directly as words, where and text. Verbs::Run throws std::invalid_argument without
        // a place; the Runner is what adds "<where>:".
        verbs.Run({{"turn", "maybe"}, "terminal", "turn maybe"});
        ADD_FAILURE() << "the check refuses the word";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "\"maybe\" is not one of: on, off");
    }
    EXPECT_EQ(out.str(), "") << "the handler did not run";
    // "Off" passes the check without regard to case and "3" is a number, so both actions run and
    // print.
    EXPECT_EQ(Run("turn Off\nturn on 3\n"), "");
    EXPECT_EQ(out.str(), "turned off\nturned on\n");
}

// A reply answers one dialog: one that holds a line break (from the command line, or a CR inside
// quotes in a script) is refused before any action runs, as it would answer two.
TEST_F(Host, AReplyWithALineBreakIsRefusedBeforeAnythingRuns) {
    // The runner is reused for both replies; each is refused before any action runs, so no answer
    // stays in its stream.
    Runner runner(verbs, out);
    ui::UserScope scope(runner.User());
    // The LF can only come from the command line; the CR sits inside quotes, where SplitWords
    // keeps it in the word.
    for (const char* reply : {"answer \"Yes\nNo\"", "answer \"Yes\rNo\""}) {
        try {
            runner.Run({ParseCommandLineAction("say one"), ParseCommandLineAction("ask"),
                        ParseCommandLineAction(reply), ParseCommandLineAction("ask")});
            ADD_FAILURE() << reply << " is refused";
        } catch (const ActionError& e) {
            EXPECT_STREQ(e.what(), "--do: a reply holds a line break (each reply answers one dialog)");
        }
    }
    // In a script a LF would end the line, so only a CR can reach a reply there.
    EXPECT_EQ(Run("say one\nask\nanswer \"Yes\rNo\"\n"),
              "s:3: a reply holds a line break (each reply answers one dialog)");
    EXPECT_EQ(out.str(), "") << "nothing ran";
}

// A refused reply stops the action at its dialog: what the action would do with a reply never runs.
TEST_F(Host, RepliesEndTheirPromptsLineAndARefusedReplyStopsTheAction) {
    // The first ask takes "no" and prints it as "No". The second has no answer and takes the
    // default, Yes. The third refuses "Maybe": its prompt ends "(refused)", no "reply" line is
    // printed, "say after" never runs, and the place is s:4, the third ask.
    EXPECT_EQ(Run("ask\nanswer no\nask\nask\nanswer Maybe\nsay after\n"),
              "s:4: \"Maybe\" is not one of the dialog's replies (Yes/No/Cancel)");
    EXPECT_EQ(out.str(), "[Host] Go on?\n  (Yes/No/Cancel, Enter = Yes) No\nreply No\n"
                         "[Host] Go on?\n  (Yes/No/Cancel, Enter = Yes) Yes\nreply Yes\n"
                         "[Host] Go on?\n  (Yes/No/Cancel, Enter = Yes) (refused)\n");
}

// Usages are padded to one column with help beside them. A usage too long for the column stands
// alone, with its help on the next line. A verb with empty help prints only its usage. AnswerVerb
// adds the rules for named replies after the host's help.
TEST_F(Host, HelpIsPrintedFromTheTable) {
    EXPECT_EQ(
        verbs.Help(),
        "  ask [<title>]                       shows a question\n"
        "                                      and prints the reply\n"
        "  a-very-long-verb <with> <many> <words>\n"
        "                                      help\n"
        "  say <text>\n"
        "  turn on|off [<times>]\n"
        "  answer <reply>                      answers the next dialog\n"
        "                                      \"<dialog>=<reply>\" names a dialog by the start of its "
        "title,\n"
        "                                      prompt or form name, in any case and in whole words: two\n"
        "                                      words or more (\"Error Building=Cancel\", \"You are\n"
        "                                      attempting=Yes\"), or one word that is all of it but for\n"
        "                                      punctuation (\"PLINDOR=No\" for the title Plindor). A part "
        "of\n"
        "                                      a word or one word of a longer text names no dialog:\n"
        "                                      \"e=mc2\" for \"Enter version...\" and \"x=1\" for \"X "
        "position\"\n"
        "                                      are typed as they are. Nor does a text before \"=\" with a\n"
        "                                      quote or a form command (type, click, key...). A dialog\n"
        "                                      that a named reply does not name: a message with only OK\n"
        "                                      takes OK and lets it pass; an input box or a file dialog\n"
        "                                      lets it pass (and is cancelled) when the text before \"=\"\n"
        "                                      reads as a name, words but not one of one or two letters\n"
        "                                      (\"PLINDOR=No\"), and takes it whole otherwise (\"x=1\",\n"
        "                                      \"C:\\a=b.txt\"); a menu takes it whole; other dialogs "
        "refuse\n"
        "                                      it. \"=a=b\" replies \"a=b\". \"if asked: <dialog>=<reply>\"\n"
        "                                      stands only if that dialog is asked: a dialog that would\n"
        "                                      refuse it drops it and takes the next reply\n");
    // UsageOf finds the verb without regard to case.
    EXPECT_EQ(verbs.UsageOf("SAY"), "say <text>");
}

} // namespace
} // namespace actions
