/*
 * Implements the administration command. RunAdminCommand declares the global login options and
 * eleven subcommands with the CLI library, parses argv into one Options record, and calls the
 * Command method that belongs to the parsed subcommand. Each method opens the database through
 * Login the first time it needs it, and later calls reuse that session; the password comes from an
 * environment variable, a standard-input line or the prompt function. Anything read from the
 * database or the disk is escaped before it is printed. A command-line mistake answers 2, a thrown
 * failure answers 1 with the command's name in the message, and success answers 0.
 */
#include "platform/sourcesafe/tools/AdminCommand.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/Flags.h"
#include "platform/sourcesafe/LocalFiles.h"
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/Store.h"
#include "platform/sourcesafe/VSSDatabase.h"
#include "platform/sourcesafe/VSSItem.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/tools/UnknownWord.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace sourcesafe {
namespace {

// What the commands print comes from the database and the disk, anyone's text: names, paths and
// users go out as one line each, comments keep their lines (CommentForTerminal), and control
// characters are escaped.
using win::LinesForTerminal;
using win::TextForTerminal;

// A comment after its entry: its further lines indented deeper than any entry (entries start at the
// margin or two blanks in), so that no line of it can pass for an entry of its own.
std::string CommentForTerminal(std::string_view comment) {
    // With no comment the entry line ends right after its last field, with no trailing blanks.
    if (comment.empty())
        return {};
    // The loop below walks the converted text, so it sees the line breaks that LinesForTerminal
    // leaves in place.
    const std::string lines = LinesForTerminal(comment);
    // The first line of the comment follows the entry on the same line, two blanks after its last
    // field.
    std::string shown = "  ";
    // This reserves only the leading blanks; each further line adds six more, and the string grows
    // past the reservation as needed.
    shown.reserve(lines.size() + 2);
    for (const char c : lines) {
        shown += c;
        // Each line break is followed by six blanks. For example, "a\nb" becomes "  a\n      b",
        // so the second line is deeper than entries, which start at the margin or two blanks in.
        if (c == '\n')
            shown += "      ";
    }
    return shown;
}

// A password taken from the environment variable the user named.
std::string PasswordFromEnvironment(const std::string& variable) {
    // An unset variable fails with InvalidUser, and the message names the variable, not any value.
    // A variable that is set but empty yields an empty password.
    const char* value = std::getenv(variable.c_str());
    if (!value)
        Fail(err::InvalidUser, "The environment variable " + variable + " is not set");
    return value;
}

// Shown by --help. The tests check that it mentions SSDIR.
constexpr const char* kDescription = R"(Administration of a Tamsik source-control database.

The database is the one that --ini names (a srcsafe.ini file or its folder); without --ini, the
folder or file in the environment variable SSDIR, else the registry value
HKEY_CURRENT_USER\Software\Tamsik\SourceSafe\SrcSafeIni.

Commands other than create log in: as --user (default: the machine's user; "Admin" for adduser),
with the password taken from the environment variable named by --password-env, or from the first
line of the standard input with --password-stdin, or asked for on the terminal; without any of
these the password is empty. A new password (create, adduser) comes the same way from
--new-password-env / --new-password-stdin (the line after the login password) or the terminal.
Passwords are never accepted as plain arguments, where other users could see them.

Paths may be native ("/home/a/App") or Windows paths ("C:\Work\App").)";

// One record for every subcommand's options. Only the fields of the parsed subcommand get values;
// the rest keep these defaults. folder serves create, add and workfold, and spec serves the
// commands that name an item.
struct Options {
    std::string ini;
    std::string user;
    std::string passwordEnv;
    bool passwordStdin{false};
    std::string newPasswordEnv;
    bool newPasswordStdin{false};
    // Commands' own arguments.
    std::string folder;
    std::string spec;
    std::string target;
    std::string name;
    std::string label;
    std::string local;
    std::string comment;
    bool replace{false};
    bool keep{false};
    bool recursive{false};
    bool automaticLogin{false};
    bool makeDefault{false};
    // Range-checked during parsing, so Create never sees a count below
    // CreateOptions::kMinimumKdfIterations.
    std::uint32_t kdfIterations{CreateOptions::kDefaultKdfIterations};
};

// One Command serves one run. It keeps references to the options, the streams and the prompt, so
// it must not outlive the RunAdminCommand call that builds it.
class Command {
public:
    Command(const Options& options, std::istream& in, std::ostream& out, const PasswordPrompt& prompt)
        : m_options(options), m_in(in), m_out(out), m_prompt(prompt) {}

    void Create();
    void AddUser();
    void AddFolder();
    void WorkFolder();
    void Checkout();
    void Checkin();
    void Undo();
    void Label();
    void Get();
    void History();
    void Status();

private:
    std::string IniArgument() const;
    std::string ReadPasswordLine();
    std::string LoginPassword(const std::string& user);
    std::string NewPassword(const std::string& user);
    VSSDatabase& Login(const std::string& defaultUser = {});
    // Logs in without a default user, so such commands use -u, automatic login or the machine's
    // user name.
    std::shared_ptr<VSSItem> Item(const std::string& spec) { return Login().VSSItem(spec); }
    // An empty argument stays empty so callers can tell "no path given" (use the working or
    // checked-out path) apart from a converted path.
    static std::string PathArgument(const std::string& argument) {
        return argument.empty() ? std::string() : win::FromCommandLine(argument);
    }
    void AddTree(Store& store, Id parent, const std::string& name, const fs::path& folder,
                 std::vector<fs::path>& added, int& projects);

    const Options& m_options;
    std::istream& m_in;
    std::ostream& m_out;
    const PasswordPrompt& m_prompt;
    // Opened by the first Login call; every later call returns this same session.
    VSSDatabase m_db;
    int m_stdinLines{0};
};

// ---------------------------------------------------------------- login and passwords

std::string Command::IniArgument() const {
    // Without --ini the path comes from DefaultIniPath, which per the help text means SSDIR or the
    // registry value.
    if (m_options.ini.empty())
        return DefaultIniPath().string();
    const std::string windows = win::FromCommandLine(m_options.ini);
    const fs::path native = NativePath(windows);
    std::error_code ec;
    // A folder gets kIniFileName appended. The error_code keeps is_directory from throwing on a
    // missing path; such a path is used as a file, and opening it later reports the failure, for
    // example "Invalid SRCSAFE.INI".
    return (fs::is_directory(native, ec) ? native / kIniFileName : native).string();
}

std::string Command::ReadPasswordLine() {
    std::string line;
    // Reaching end of input fails with InvalidUser, so --password-stdin with empty input reports
    // "No password line" instead of logging in with an empty password.
    if (!std::getline(m_in, line))
        Fail(err::InvalidUser, "No password line on the standard input");
    // Each call consumes the next line. The login password is read first and a new password after
    // it, which is why adduser's input is "admin\nanna-pw\n".
    ++m_stdinLines;
    // Drops a trailing carriage return so CRLF input gives the same password as LF input.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string Command::LoginPassword(const std::string& user) {
    // Sources are tried in order: environment, standard input, then prompt. If there is no prompt,
    // or the prompt answers nothing, the login is tried with an empty password.
    if (!m_options.passwordEnv.empty())
        return PasswordFromEnvironment(m_options.passwordEnv);
    if (m_options.passwordStdin)
        return ReadPasswordLine();
    // The user name is escaped before it goes into the prompt text.
    if (m_prompt)
        if (auto typed = m_prompt("Password for " + TextForTerminal(user) + ": "))
            return *typed;
    return {};
}

// Same order of sources as LoginPassword, but there is no empty fallback: a new password must come
// from somewhere or the command fails.
std::string Command::NewPassword(const std::string& user) {
    if (!m_options.newPasswordEnv.empty())
        return PasswordFromEnvironment(m_options.newPasswordEnv);
    if (m_options.newPasswordStdin)
        return ReadPasswordLine();
    if (m_prompt) {
        // The second prompt is only asked if the first got an answer. Either one answering nothing
        // falls through to the failure below.
        auto first = m_prompt("New password for " + TextForTerminal(user) + ": ");
        auto second = first ? m_prompt("Type it again: ") : std::nullopt;
        if (first && second) {
            // A mismatch fails instead of storing either answer.
            if (*first != *second)
                Fail(err::InvalidUser, "The two passwords differ");
            return *first;
        }
    }
    Fail(err::InvalidUser,
         "No password for " + user +
             " given: use --new-password-env or --new-password-stdin, or run on a terminal");
}

// Returns at once when already open, so a command may call Login more than once. defaultUser
// applies only when -u is absent; adduser passes Admin.
VSSDatabase& Command::Login(const std::string& defaultUser) {
    if (m_db.IsOpen())
        return m_db;
    const std::string ini = IniArgument();
    std::string user = m_options.user.empty() ? defaultUser : m_options.user;
    const bool noPasswordSource = m_options.passwordEnv.empty() && !m_options.passwordStdin;
    // Automatic login needs three things: no user at all (neither -u nor a default), no password
    // source, and automaticLogin set in the ini. Because adduser always supplies Admin, it never
    // logs in this way. A path starting with '/' is read as native; anything else goes through
    // NativePath.
    if (user.empty() && noPasswordSource &&
        SrcSafeIni::Read(ini.front() == '/' ? fs::path(ini) : NativePath(ini)).automaticLogin) {
        // Empty user and password let the database apply the ini's automatic login.
        m_db.Open(ini, "", "");
        return m_db;
    }
    // Otherwise the machine's user name stands in for a missing user, and the password is then
    // asked for that name.
    if (user.empty())
        user = MachineUserName();
    m_db.Open(ini, user, LoginPassword(user));
    return m_db;
}

// ---------------------------------------------------------------- commands

void Command::Create() {
    // Create does not log in. create_directories accepts a folder that already exists.
    const fs::path folder = NativePath(win::FromCommandLine(m_options.folder));
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        Fail(err::LocalFile, "Cannot create the folder " + folder.string() + ": " + ec.message());
    const fs::path ini = folder / kIniFileName;
    // The existing ini is the check: creating into a folder that already holds one fails with
    // ItemExists and writes nothing.
    if (fs::exists(ini, ec))
        Fail(err::ItemExists, ini.string() + " exists already");
    std::string password;
    // When a login password source is given, it supplies Admin's password directly, as the help
    // text promises. Otherwise NewPassword asks, and on a terminal it asks twice.
    if (!m_options.passwordEnv.empty() || m_options.passwordStdin)
        password = LoginPassword(kAdminUser);
    else
        password = NewPassword(kAdminUser);
    // The data file is created before the ini, so if Store::Create throws, no ini is written to
    // name a missing file.
    Store::Create(folder / kDefaultDataFile,
                  {.adminPassword = password, .kdfIterations = m_options.kdfIterations});
    SrcSafeIni::Write(ini, kDefaultDataFile, m_options.automaticLogin);
    m_out << "Created the database " << TextForTerminal((folder / kDefaultDataFile).string()) << " and "
          << TextForTerminal(ini.string()) << "\n";
    if (m_options.makeDefault) {
        // --default stores the ini's Windows path under the current user's registry key;
        // DefaultIniPath can then find it.
        win::Registry::SetString(win::HKEY_CURRENT_USER, kDefaultKey, kDefaultValue, WindowsPath(ini));
        m_out << "It is now the default database.\n";
    }
}

void Command::AddUser() {
    // -u may still name another user; that login succeeds, but the check below refuses the
    // command.
    VSSDatabase& db = Login(kAdminUser);
    if (db.UserName() != kAdminUser)
        Fail(err::InvalidUser, "Only Admin can add users");
    // Read after the login password, so on standard input it is the second line.
    const std::string password = NewPassword(m_options.name);
    // Per the tests, a name that differs from an existing one only in case fails with "already
    // exists".
    db.Session()->store->AddUser(m_options.name, password);
    m_out << "Added the user " << TextForTerminal(m_options.name) << "\n";
}

// Depth-first: creates the project, then handles the folder's entries in name order, recursing
// into subfolders. It appends each stored file's path to added and counts every project created.
// For the test folder App holding App.vbp, Form1.frm, mssccprj.scc and Lib/Util.bas, the result is
// 3 files in 2 projects.
void Command::AddTree(Store& store, Id parent, const std::string& name, const fs::path& folder,
                      std::vector<fs::path>& added, int& projects) {
    const Session& session = *m_db.Session();
    const ItemRecord project = store.AddProject(parent, name, session.user, m_options.comment);
    ++projects;
    // directory_iterator throws on a folder it cannot read; RunAdminCommand reports that as a
    // failure.
    std::vector<fs::directory_entry> entries(begin(fs::directory_iterator(folder)),
                                             end(fs::directory_iterator()));
    // Sorting by file name makes the order of additions independent of the order the file system
    // lists entries in.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const fs::directory_entry& entry : entries) {
        const std::string child = entry.path().filename().string();
        // Symbolic links are skipped, so no link is followed into or out of the tree.
        if (entry.is_symlink())
            continue;
        // The binding file belongs to the working folder, never to the database.
        if (vb::EqualsNoCase(child, "mssccprj.scc"))
            continue;
        // An invalid name is reported and skipped; the rest of the folder is still added.
        if (!Store::IsValidName(child)) {
            m_out << "Skipped " << TextForTerminal(entry.path().string()) << ": not a valid name\n";
            continue;
        }
        if (entry.is_directory()) {
            AddTree(store, project.id, child, entry.path(), added, projects);
        } else if (entry.is_regular_file()) {
            // Read as a working copy is (bounded, never waiting on what replaced the file since).
            const auto bytes = ReadLocalFile(WindowsPath(entry.path()));
            // A file that cannot be read as a working copy is skipped without a message.
            if (!bytes)
                continue; // gone since the folder was listed
            store.AddFile(project.id, child, *bytes, session.user, m_options.comment);
            // Only files actually stored are recorded, so only they are made read-only afterwards.
            added.push_back(entry.path());
        }
    }
}

void Command::AddFolder() {
    VSSDatabase& db = Login();
    // Made absolute and normalized so the folder has a real last name. A trailing separator leaves
    // an empty filename, and the parent_path step below turns "C:\Work\App\" into App.
    fs::path folder = fs::absolute(NativePath(win::FromCommandLine(m_options.folder))).lexically_normal();
    if (folder.filename().empty())
        folder = folder.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        Fail(err::LocalFile, "No folder " + folder.string());
    // Without --to the project goes directly under the root and takes the folder's name. An empty
    // split means the target is the root itself.
    std::vector<std::string> names =
        Store::SplitSpec(m_options.target.empty() ? "$/" + folder.filename().string() : m_options.target);
    if (names.empty())
        Fail(err::InvalidSpec, "The root project exists already");
    const std::string name = names.back();
    names.pop_back();
    // Rebuilds the parent's spec from the remaining parts. For example, "$/Product/Sub" gives the
    // name Sub and the parent "$/Product", while "$/App" gives the parent "$".
    std::string parentSpec = "$";
    for (const std::string& part : names)
        parentSpec += "/" + part;

    Store& store = *db.Session()->store;
    const auto parent = store.Find(parentSpec);
    // The parent must already exist and must be a project; add never creates intermediate
    // projects.
    if (!parent || parent->type != ItemType::Project)
        Fail(err::ItemNotFound, "No project " + parentSpec);
    std::vector<fs::path> added;
    int projects = 0;
    {
        // Every project, file and the working-folder setting go into one transaction, committed
        // only after the whole tree is added.
        sql::Transaction tx(store.Db());
        AddTree(store, parent->id, name, folder, added, projects);
        const auto project = store.Child(parent->id, name);
        // The added folder becomes the logged-in user's working folder of the new project.
        store.SetWorkingFolder(db.Session()->user.id, project->id, WindowsPath(folder));
        tx.Commit();
    }
    // What is in the database is read-only in the working folder until it is checked out.
    for (const fs::path& file : added)
        SetLocalReadOnly(WindowsPath(file), true);
    // The spec is read back from the store, so the output shows the project as the database names
    // it.
    m_out << "Added " << TextForTerminal(folder.string()) << " as "
          << TextForTerminal(store.SpecOf(store.Child(parent->id, name)->id)) << ": " << added.size()
          << " files in " << projects << " projects\n";
}

void Command::WorkFolder() {
    VSSDatabase& db = Login();
    auto item = db.VSSItem(m_options.spec);
    // An empty folder argument passes an empty string, which removes the working folder; the
    // output then shows "(none)".
    const std::string folder = PathArgument(m_options.folder);
    db.Session()->store->SetWorkingFolder(db.Session()->user.id, item->ItemId(), folder);
    m_out << "Working folder of " << TextForTerminal(item->Spec()) << " for "
          << TextForTerminal(db.UserName()) << ": "
          << (folder.empty() ? std::string("(none)") : TextForTerminal(item->LocalSpec())) << "\n";
}

void Command::Checkout() {
    auto item = Item(m_options.spec);
    // An empty --local leaves the destination to the item, which uses the working folder.
    // --replace maps to VSSFLAG_REPREPLACE.
    item->Checkout(m_options.comment, PathArgument(m_options.local),
                   m_options.replace ? VSSFLAG_REPREPLACE : 0);
    // The check-out record is read back to print the local path the file actually went to.
    const auto checkout = m_db.Session()->store->Checkout(item->ItemId());
    m_out << "Checked out " << TextForTerminal(item->Spec()) << " to " << TextForTerminal(checkout->local)
          << "\n";
}

void Command::Checkin() {
    auto item = Item(m_options.spec);
    // --keep maps to VSSFLAG_KEEPYES; without it the file is checked in and no longer checked out.
    item->Checkin(m_options.comment, PathArgument(m_options.local), m_options.keep ? VSSFLAG_KEEPYES : 0);
    m_out << "Checked in " << TextForTerminal(item->Spec()) << " (version " << item->VersionNumber() << ")\n";
}

void Command::Undo() {
    auto item = Item(m_options.spec);
    item->UndoCheckout(PathArgument(m_options.local));
    m_out << "Undid the check-out of " << TextForTerminal(item->Spec()) << "\n";
}

void Command::Label() {
    auto item = Item(m_options.spec);
    item->Label(m_options.label, m_options.comment);
    m_out << "Labelled " << TextForTerminal(item->Spec()) << " \"" << TextForTerminal(m_options.label)
          << "\"\n";
}

void Command::Get() {
    auto item = Item(m_options.spec);
    // VSSFLAG_GETYES is always set; --recursive and --replace each add their flag bit.
    long flags = VSSFLAG_GETYES;
    if (m_options.recursive)
        flags |= VSSFLAG_RECURSYES;
    if (m_options.replace)
        flags |= VSSFLAG_REPREPLACE;
    const std::string local = PathArgument(m_options.local);
    item->Get(local, flags);
    // When no --local is given, the item's own local spec tells where the files went.
    m_out << "Got " << TextForTerminal(item->Spec()) << " into "
          << TextForTerminal(local.empty() ? item->LocalSpec() : local) << "\n";
}

void Command::History() {
    auto item = Item(m_options.spec);
    Store& store = *m_db.Session()->store;
    m_out << "History of " << TextForTerminal(item->Spec()) << "\n";
    // The Labels heading is printed only when there are labels. Versions is always printed, even
    // when empty.
    const auto labels = store.Labels(item->ItemId());
    if (!labels.empty())
        m_out << "Labels:\n";
    for (const LabelRecord& label : labels)
        m_out << "  \"" << TextForTerminal(label.label) << "\"  version " << label.version << "  "
              << TextForTerminal(label.user) << "  " << TextForTerminal(label.date)
              << CommentForTerminal(label.comment) << "\n";
    m_out << "Versions:\n";
    for (const VersionRecord& version : store.History(item->ItemId()))
        m_out << "  " << version.version << "  " << TextForTerminal(version.user) << "  "
              << TextForTerminal(version.date) << "  " << TextForTerminal(version.action)
              << CommentForTerminal(version.comment) << "\n";
}

void Command::Status() {
    // With no item given, the whole tree from the root is searched.
    auto item = Item(m_options.spec.empty() ? std::string("$/") : m_options.spec);
    // The check-outs returned include the item itself when it is a checked-out file, as well as
    // everything below it.
    const auto checkouts = m_db.Session()->store->CheckoutsBelow(item->ItemId());
    if (checkouts.empty())
        m_out << "Nothing is checked out at or below " << TextForTerminal(item->Spec()) << "\n";
    // Status entries start at the margin with the spec. Their comments follow the same indentation
    // rule as the history entries.
    for (const auto& [spec, checkout] : checkouts)
        m_out << TextForTerminal(spec) << "  checked out by " << TextForTerminal(checkout.userName) << " to "
              << TextForTerminal(checkout.local) << "  " << TextForTerminal(checkout.date)
              << CommentForTerminal(checkout.comment) << "\n";
}

} // namespace

int RunAdminCommand(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
                    const PasswordPrompt& prompt) {
    Options o;
    CLI::App app(kDescription, "tamsik-ss");
    // fallthrough lets global options follow the subcommand, as in "create <folder>
    // --password-stdin"; the subcommand passes them up to the main parser.
    app.fallthrough();
    // Exactly one subcommand: none at all is a parse error and answers 2.
    app.require_subcommand(1);
    app.add_option("--ini", o.ini, "srcsafe.ini of the database, or its folder");
    app.add_option("-u,--user", o.user, "user to log in as");
    app.add_option("--password-env", o.passwordEnv, "name of the environment variable holding the password");
    app.add_flag("--password-stdin", o.passwordStdin,
                 "read the password from the first line of the standard input");
    // Only create and adduser take a new password, so only they receive these two options.
    auto newPasswordOptions = [&](CLI::App* sub) {
        sub->add_option("--new-password-env", o.newPasswordEnv,
                        "environment variable holding the new password");
        sub->add_flag("--new-password-stdin", o.newPasswordStdin,
                      "read the new password from the standard input");
    };

    auto* create = app.add_subcommand("create", "create a database (srcsafe.ini and srcsafe.db) in a folder; "
                                                "the login password options give Admin's password");
    create->add_option("folder", o.folder, "folder for the new database")->required();
    create->add_flag("--automatic-login", o.automaticLogin, "let the machine's user in without a password");
    create->add_flag("--default", o.makeDefault, "make it the default database (registry)");
    // Values outside the range are a usage error caught during parsing, not a failure inside
    // Create.
    create->add_option("--kdf-iterations", o.kdfIterations, "cost of the password hash")
        ->check(CLI::Range(CreateOptions::kMinimumKdfIterations, 100000000u));
    newPasswordOptions(create);

    auto* adduser = app.add_subcommand("adduser", "add a user (logs in as Admin)");
    adduser->add_option("name", o.name, "the new user's name")->required();
    newPasswordOptions(adduser);

    auto* add =
        app.add_subcommand("add", "add a folder with everything below it as a new project; the folder "
                                  "becomes your working folder of it and its files read-only");
    add->add_option("folder", o.folder, "the folder to add")->required();
    add->add_option("--to", o.target, "the new project's path (default: $/ and the folder's name)");
    add->add_option("-c,--comment", o.comment, "comment");

    auto* workfold =
        app.add_subcommand("workfold", "set your working folder of a project (empty: remove it)");
    workfold->add_option("project", o.spec, "project, e.g. $/App")->required();
    workfold->add_option("folder", o.folder, "working folder")->required();

    auto* checkout = app.add_subcommand("checkout", "check a file out into your working folder");
    checkout->add_option("file", o.spec, "file, e.g. $/App/Form1.frm")->required();
    checkout->add_option("--local", o.local, "local path instead of the working folder");
    checkout->add_option("-c,--comment", o.comment, "comment");
    checkout->add_flag("--replace", o.replace, "replace a writable local copy");

    auto* checkin = app.add_subcommand("checkin", "store your checked-out file as a new version");
    checkin->add_option("file", o.spec, "file")->required();
    checkin->add_option("--local", o.local, "local path instead of the checked-out one");
    checkin->add_option("-c,--comment", o.comment, "comment");
    checkin->add_flag("--keep", o.keep, "keep the file checked out");

    auto* undo =
        app.add_subcommand("undo", "undo your check-out; the local copy gets the stored version back");
    undo->add_option("file", o.spec, "file")->required();
    undo->add_option("--local", o.local, "local path instead of the checked-out one");

    auto* label = app.add_subcommand("label", "label a file or a project with everything below it");
    label->add_option("item", o.spec, "file or project")->required();
    label->add_option("label", o.label, "label, at most 31 characters")->required();
    label->add_option("-c,--comment", o.comment, "comment");

    auto* get = app.add_subcommand("get", "write the latest versions, read-only, into your working folder");
    get->add_option("item", o.spec, "file or project")->required();
    get->add_option("--local", o.local, "folder or file instead of the working folder");
    get->add_flag("-r,--recursive", o.recursive, "include sub-projects");
    get->add_flag("--replace", o.replace, "replace writable local copies");

    auto* history = app.add_subcommand("history", "versions and labels of a file or project");
    history->add_option("item", o.spec, "file or project")->required();

    auto* status = app.add_subcommand("status", "check-outs at or below an item");
    status->add_option("item", o.spec, "file or project (default: $/)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help answers 0; every mistake in the command line answers 2.
        if (const auto word = win::UnknownWordBeforeSubcommand(app, argc, argv); !word.empty()) {
            err << "tamsik-ss: " << win::UnknownWordMessage(win::CutForMessage(word))
                << "\nRun with --help for more information.\n";
            return 2;
        }
        // app.exit prints help or the parse error. Help answers 0, and any other parse error is
        // normalized to 2.
        return app.exit(e, out, err) == 0 ? 0 : 2;
    }

    // Built only after a successful parse, so the Options it references hold the final values.
    Command command(o, in, out, prompt);
    // Messages name the command that failed: "tamsik-ss checkout: ...".
    std::string action = "tamsik-ss";
    try {
        // Pairs each subcommand with its method. Since require_subcommand(1) lets only one be
        // parsed, at most one method runs.
        const std::vector<std::pair<CLI::App*, void (Command::*)()>> handlers = {
            {create, &Command::Create},       {adduser, &Command::AddUser},   {add, &Command::AddFolder},
            {workfold, &Command::WorkFolder}, {checkout, &Command::Checkout}, {checkin, &Command::Checkin},
            {undo, &Command::Undo},           {label, &Command::Label},       {get, &Command::Get},
            {history, &Command::History},     {status, &Command::Status}};
        for (const auto& [sub, handler] : handlers)
            if (sub->parsed()) {
                // action is set before the call so a failure message names the command, for
                // example "tamsik-ss checkout: No file or project".
                action = "tamsik-ss " + sub->get_name();
                (command.*handler)();
            }
        return 0;
    } catch (const vb::Error& e) {
        // Error texts may carry names or paths from the database, so they are escaped like normal
        // output before reaching err.
        err << action << ": " << LinesForTerminal(e.Description()) << "\n";
    } catch (const std::exception& e) {
        err << action << ": " << LinesForTerminal(e.what()) << "\n";
    }
    return 1;
}

} // namespace sourcesafe
