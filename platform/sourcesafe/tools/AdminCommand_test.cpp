/*
 * Runs RunAdminCommand as a shell would, with arguments as strings, standard input from a string
 * and both output streams captured. The fixture builds a scratch machine holding a working folder
 * with a project file, a form, a binding file and a Lib subfolder. CreateDatabase makes a database
 * with Admin and Anna, and AsAnna adds the ini path and Anna's login, taking her password from
 * ANNA_PW, which the fixture sets. The tests cover usage errors, the whole add-to-label workflow,
 * escaping of terminal text, comment indentation, failures that leak no password, prompting, and
 * the default database with automatic login.
 */
#include "platform/sourcesafe/tools/AdminCommand.h"

#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/TestDatabase.h"
#include "platform/win/Registry.h"

#include <sstream>
#include <vector>

namespace sourcesafe::test {
namespace {

struct Result {
    int code{0};
    std::string out;
    std::string err;
};

class AdminCommand : public ::testing::Test {
protected:
    // The binding file must never be added, and Lib makes a second project, so the add summary is
    // 3 files in 2 projects.
    AdminCommand() {
        db = machine.Path() / "vss";
        work = machine.Path() / "work" / "App";
        WriteNative(work / "App.vbp", "Type=Exe\r\nForm=Form1.frm\r\n");
        WriteNative(work / "Form1.frm", "form v1\r\n");
        WriteNative(work / "mssccprj.scc", "SCC = This is a Source Code Control file\r\n");
        WriteNative(work / "Lib" / "Util.bas", "util v1\r\n");
    }

    Result Run(std::vector<std::string> args, const std::string& input = {},
               const PasswordPrompt& prompt = {}) {
        // The program name fills argv[0], as a shell would supply it. The pointers stay valid
        // because args lives until RunAdminCommand returns.
        args.insert(args.begin(), "tamsik-ss");
        std::vector<const char*> argv;
        argv.reserve(args.size());
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        Result result;
        result.code = RunAdminCommand(static_cast<int>(argv.size()), argv.data(), in, out, err, prompt);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // Runs as Anna (password from the environment) on the test database.
    Result AsAnna(std::vector<std::string> args) {
        // Global options go before the subcommand, the usual command-line order.
        args.insert(args.begin(), {"--ini", db.string(), "-u", "Anna", "--password-env", "ANNA_PW"});
        return Run(std::move(args));
    }

    // A database with Admin ("admin") and Anna ("anna-pw").
    void CreateDatabase() {
        // Because create gets a login password source, "admin" becomes Admin's password. adduser
        // then reads two lines: the login password first, then Anna's new one.
        ASSERT_EQ(
            Run({"create", db.string(), "--kdf-iterations", "1000", "--password-stdin"}, "admin\n").code, 0);
        const Result added =
            Run({"--ini", db.string(), "adduser", "Anna", "--password-stdin", "--new-password-stdin"},
                "admin\nanna-pw\n");
        ASSERT_EQ(added.code, 0) << added.err;
    }

    win::TestMachine machine;
    std::filesystem::path db;
    std::filesystem::path work;
    // Set for the fixture's lifetime, so every AsAnna call finds Anna's password.
    ScopedEnv annaPassword{"ANNA_PW", std::string("anna-pw")};
};

// A word the program does not know before the command is named, as a usage error.
TEST_F(AdminCommand, AnUnknownCommandOrOptionIsNamed) {
    // An unknown command, an unknown option before the command, and unknown commands after options
    // that take values, both separate and attached as in "-uAnna". Each must answer 2.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"frob"}, "tamsik-ss: unknown command \"frob\"\n"},
        {{"--frob", "status"}, "tamsik-ss: unknown option \"--frob\"\n"},
        {{"-u", "Anna", "--ini", "x", "frob"}, "tamsik-ss: unknown command \"frob\"\n"},
        {{"-uAnna", "frob"}, "tamsik-ss: unknown command \"frob\"\n"},
    };
    for (const auto& [args, message] : cases) {
        const Result result = Run(args);
        EXPECT_EQ(result.code, 2) << message;
        // The message must open err, not merely appear somewhere in it.
        EXPECT_EQ(result.err.find(message), 0u) << result.err;
    }
}

TEST_F(AdminCommand, VersionsAFolderFromAddToLabel) {
    CreateDatabase();
    Result r = AsAnna({"add", work.string(), "-c", "initial"});
    ASSERT_EQ(r.code, 0) << r.err;
    // 3 files (App.vbp, Form1.frm, Lib/Util.bas) in 2 projects (App and Lib).
    EXPECT_NE(r.out.find("as $/App: 3 files in 2 projects"), std::string::npos) << r.out;
    EXPECT_FALSE(IsWritable(work / "Form1.frm"));
    EXPECT_FALSE(IsWritable(work / "Lib" / "Util.bas"));
    EXPECT_TRUE(IsWritable(work / "mssccprj.scc")); // never added

    r = AsAnna({"checkout", "$/App/Form1.frm", "-c", "edit"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(IsWritable(work / "Form1.frm"));
    r = AsAnna({"status", "$/App"});
    EXPECT_NE(r.out.find("$/App/Form1.frm  checked out by Anna"), std::string::npos) << r.out;

    WriteNative(work / "Form1.frm", "form v2\r\n");
    r = AsAnna({"checkin", "$/App/Form1.frm", "-c", "second"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The check-in makes version 2, and without --keep the file turns read-only again.
    EXPECT_NE(r.out.find("(version 2)"), std::string::npos);
    EXPECT_FALSE(IsWritable(work / "Form1.frm"));

    // The label is set on the project, yet the file's history shows it at the file's version 2.
    ASSERT_EQ(AsAnna({"label", "$/App", "Release 1", "-c", "first"}).code, 0);
    r = AsAnna({"history", "$/App/Form1.frm"});
    EXPECT_NE(r.out.find("\"Release 1\"  version 2  Anna"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  2  Anna  "), std::string::npos) << r.out;
    // The action of each version is followed, two blanks later, by its comment.
    EXPECT_NE(r.out.find("Checked in  second"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1  Anna  "), std::string::npos) << r.out;

    r = AsAnna({"status"});
    EXPECT_NE(r.out.find("Nothing is checked out at or below $/"), std::string::npos) << r.out;

    const auto elsewhere = machine.Path() / "export";
    // A recursive get into another folder writes the latest version of each file, the sub-project
    // included.
    ASSERT_EQ(AsAnna({"get", "$/App", "--local", elsewhere.string(), "-r"}).code, 0);
    EXPECT_EQ(ReadNative(elsewhere / "Form1.frm"), "form v2\r\n");
    EXPECT_EQ(ReadNative(elsewhere / "Lib" / "Util.bas"), "util v1\r\n");
}

// Comments, names and paths come from the disk and from a database others write to: what the
// commands print of them holds no control character a terminal would obey (C0, or C1 in UTF-8); the
// lines of a comment stay lines.
TEST_F(AdminCommand, TextFromTheDatabaseAndTheDiskReachesTheTerminalEscaped) {
    CreateDatabase();
    // A comment with control characters, C0 and UTF-8 C1, plus a line break. shownComment is what
    // must appear: escaped, with the second line indented six blanks.
    const std::string comment = "x\x1B]0;OWNED\x07y\xC2\x9B"
                                "2J\nsecond line";
    const std::string shownComment = "x\\x1B]0;OWNED\\x07y\\x9B2J\n      second line";
    // Control characters also reach the commands through file names read from disk.
    WriteNative(work / "Bad\x1B[2J.bas", "x");
    WriteNative(work / "Csi\xC2\x9B"
                       "2J.bas",
                "x");
    struct Case {
        std::vector<std::string> args;
        std::string shown; // in the output or the message
    };
    // The cases run in order and build on each other: add first, then a check-out that status
    // reports, then a label that history shows.
    const std::vector<Case> cases = {
        {{"add", work.string(), "-c", comment}, "Bad\\x1B[2J.bas"},
        {{"history", "$/App"}, "Created  " + shownComment + "\n"},
        {{"history", "$/App/Csi\xC2\x9B"
                     "2J.bas"},
         "History of $/App/Csi\\x9B2J.bas\n"},
        {{"checkout", "$/App/Form1.frm", "-c", comment}, "Checked out $/App/Form1.frm"},
        {{"status"}, "  " + shownComment + "\n"},
        {{"label", "$/App", "L1", "-c", comment}, "Labelled $/App \"L1\""},
        {{"history", "$/App/Form1.frm"}, "\"L1\"  version 1  Anna"},
        {{"history", "$/App/Form1.frm"}, shownComment},
        {{"checkout", "$/App/No\x1B]0;T\x07\xC2\x9D"
                      "0;T.frm"},
         "$/App/No\\x1B]0;T\\x07\\x9D0;T.frm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const Result r = AsAnna(c.args);
        const std::string all = r.out + r.err;
        EXPECT_NE(all.find(c.shown), std::string::npos) << all;
        // No raw control byte may reach either stream, in the output or in an error message.
        for (const char* raw : {"\x1B", "\x07", "\r", "\xC2\x9B", "\xC2\x9D"})
            EXPECT_EQ(all.find(raw), std::string::npos) << all;
    }
}

// A comment of several lines: its further lines are indented deeper than any entry, so that a line
// written to look like an entry of the history, the labels or the status never passes for one.
TEST_F(AdminCommand, ACommentsFurtherLinesNeverPassForEntries) {
    CreateDatabase();
    ASSERT_EQ(AsAnna({"add", work.string()}).code, 0);
    // Each forged line matches the shape of a real entry, so it would count as one if it were not
    // indented.
    const std::string forgedVersion = "  1  Admin  2026-01-01 09:00:00  Created";
    const std::string forgedLabel = "  \"Release\"  version 1  Admin  2026-01-01 09:00:00";
    const std::string forgedCheckout =
        "$/App/Lib/Util.bas  checked out by Admin to C:\\W  2026-01-01 09:00:00";
    ASSERT_EQ(AsAnna({"checkout", "$/App/Form1.frm", "-c", "edit\r\n" + forgedCheckout}).code, 0);
    const Result status = AsAnna({"status"});
    WriteNative(work / "Form1.frm", "form v2\r\n");
    ASSERT_EQ(AsAnna({"checkin", "$/App/Form1.frm", "-c", "typo fix\n" + forgedVersion + "\n"}).code, 0);
    ASSERT_EQ(AsAnna({"label", "$/App/Form1.frm", "L1", "-c", "ok\r" + forgedLabel}).code, 0);
    const Result history = AsAnna({"history", "$/App/Form1.frm"});
    struct Case {
        const char* what;
        std::string out;
        std::string entryStart; // how every entry's line begins
        int entries;
        std::string forged; // as it is shown
    };
    // Entries are counted as lines starting with the entry prefix. Exactly one per section shows
    // the forged line was pushed inward; for versions the prefix "  1" matches version 1 only, and
    // the forged line claims version 1 as well.
    const Case cases[] = {
        {"versions", history.out, "  1", 1, "typo fix\n      " + forgedVersion + "\n      \n"},
        {"labels", history.out, "  \"", 1, "ok\n      " + forgedLabel + "\n"},
        {"check-outs", status.out, "$/", 1, "edit\r\n      " + forgedCheckout + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream lines(c.out);
        int entries = 0;
        for (std::string line; std::getline(lines, line);)
            entries += line.rfind(c.entryStart, 0) == 0 ? 1 : 0;
        EXPECT_EQ(entries, c.entries) << c.out;
        EXPECT_NE(c.out.find(c.forged), std::string::npos) << c.out;
    }
}

TEST_F(AdminCommand, UndoAndWorkingFolders) {
    CreateDatabase();
    // --to places the project under a different name than the folder's.
    ASSERT_EQ(AsAnna({"add", work.string(), "--to", "$/Product"}).code, 0);
    const auto mine = machine.Path() / "mine";
    // Moving the working folder elsewhere sends the next check-out to the new folder, not the
    // added one.
    ASSERT_EQ(AsAnna({"workfold", "$/Product", mine.string()}).code, 0);
    ASSERT_EQ(AsAnna({"checkout", "$/Product/Lib/Util.bas"}).code, 0);
    EXPECT_TRUE(IsWritable(mine / "Lib" / "Util.bas"));
    WriteNative(mine / "Lib" / "Util.bas", "scratch");
    Result r = AsAnna({"undo", "$/Product/Lib/Util.bas"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Undo replaces the local edits with the stored version and makes the file read-only again.
    EXPECT_EQ(ReadNative(mine / "Lib" / "Util.bas"), "util v1\r\n");
    EXPECT_FALSE(IsWritable(mine / "Lib" / "Util.bas"));
}

TEST_F(AdminCommand, FailuresAreReportedWithoutSecrets) {
    CreateDatabase();
    ASSERT_EQ(AsAnna({"add", work.string()}).code, 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int code;
        std::string message;
    };
    const std::string ini = db.string();
    // Each case checks the exit code, a fragment of the message, a short err, and that no password
    // from the input or the environment appears in any output.
    const std::vector<Case> cases = {
        {"wrong password",
         {"--ini", ini, "-u", "Anna", "--password-stdin", "status"},
         "guess-pw\n",
         1,
         "Invalid user name or password"},
        {"unset password variable",
         {"--ini", ini, "-u", "Anna", "--password-env", "NO_SUCH_VAR", "status"},
         "",
         1,
         "NO_SUCH_VAR is not set"},
        {"no password line",
         {"--ini", ini, "-u", "Anna", "--password-stdin", "status"},
         "",
         1,
         "No password line"},
        {"adduser by another user",
         {"--ini", ini, "-u", "Anna", "--password-env", "ANNA_PW", "adduser", "Ben", "--new-password-stdin"},
         "ben-pw\n",
         1,
         "Only Admin can add users"},
        {"adduser without a new password",
         {"--ini", ini, "--password-stdin", "adduser", "Ben"},
         "admin\n",
         1,
         "No password for Ben"},
        {"user exists",
         {"--ini", ini, "--password-stdin", "adduser", "anna", "--new-password-stdin"},
         "admin\nx\n",
         1,
         "already exists"},
        {"unknown item",
         {"--ini", ini, "-u", "Anna", "--password-env", "ANNA_PW", "checkout", "$/App/Nope.frm"},
         "",
         1,
         "tamsik-ss checkout: No file or project"},
        {"project added twice",
         {"--ini", ini, "-u", "Anna", "--password-env", "ANNA_PW", "add", work.string()},
         "",
         1,
         "already exists"},
        {"no database",
         {"--ini", (machine.Path() / "none").string(), "status"},
         "",
         1,
         "Invalid SRCSAFE.INI"},
        {"database created twice", {"create", ini, "--password-stdin"}, "x\n", 1, "exists already"},
        {"password as an argument", {"--ini", ini, "--password", "admin", "status"}, "", 2, ""},
        {"no command", {"--ini", ini}, "", 2, ""},
        {"unknown command", {"--ini", ini, "frobnicate"}, "", 2, ""},
        {"over-long path, cut in the message",
         {"--ini", ini, "-u", "Anna", "--password-env", "ANNA_PW", "get", "$/" + std::string(5000, 'x')},
         "",
         1,
         "\"$/" + std::string(198, 'x') + "...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 1000u);
        for (const char* secret : {"guess-pw", "anna-pw", "ben-pw", "admin\n"})
            EXPECT_EQ((r.out + r.err).find(secret), std::string::npos) << secret;
    }
}

TEST_F(AdminCommand, PromptsForPasswordsWhenNoOtherSourceIsGiven) {
    // The fake prompt records each prompt text and hands out queued answers, answering nothing
    // once the queue is empty.
    std::vector<std::string> answers = {"admin", "admin"};
    std::vector<std::string> prompts;
    auto prompt = [&](const std::string& text) -> std::optional<std::string> {
        prompts.push_back(text);
        if (answers.empty())
            return std::nullopt;
        std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    // With no password source, create asks for Admin's new password twice.
    ASSERT_EQ(Run({"create", db.string(), "--kdf-iterations", "1000"}, "", prompt).code, 0);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], "New password for Admin: ");

    // The login prompt gets "admin", then the new password is typed as "one" and repeated as
    // "two", so adduser fails. prompts[2] is the first prompt of this second run.
    answers = {"admin", "one", "two"};
    const Result r = Run({"--ini", db.string(), "adduser", "Ben"}, "", prompt);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("The two passwords differ"), std::string::npos);
    EXPECT_EQ(prompts[2], "Password for Admin: ");
}

TEST_F(AdminCommand, DefaultDatabaseAndAutomaticLogin) {
    // SSDIR is removed so the default database must come from the registry.
    ScopedEnv ssdir("SSDIR", std::nullopt);
    ASSERT_EQ(Run({"create", db.string(), "--kdf-iterations", "1000", "--password-stdin", "--default",
                   "--automatic-login"},
                  "admin\n")
                  .code,
              0);
    EXPECT_EQ(win::Registry::GetString(win::HKEY_CURRENT_USER, kDefaultKey, kDefaultValue),
              WindowsPath(db / "srcsafe.ini"));
    // No --ini is given: the registry default names the database.
    ASSERT_EQ(
        Run({"adduser", MachineUserName(), "--password-stdin", "--new-password-stdin"}, "admin\nsecret\n")
            .code,
        0);
    // The machine's user gets in without a password; the default database needs no --ini.
    const Result r = Run({"add", work.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    VSSDatabase vss;
    // Opening without arguments also relies on the default database; the local spec proves the add
    // set the working folder.
    vss.Open();
    EXPECT_EQ(vss.VSSItem("$/App/Form1.frm")->LocalSpec(), WindowsPath(work / "Form1.frm"));
}

TEST_F(AdminCommand, HelpListsTheCommands) {
    // --help answers 0, and its text must list every command, the password options and SSDIR.
    const Result r = Run({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"create", "adduser", "add", "workfold", "checkout", "checkin", "undo", "label",
                             "get", "history", "status", "--password-env", "--password-stdin", "SSDIR"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

} // namespace
} // namespace sourcesafe::test
