/*
 * Implements the store on one SQLite file: a fixed schema plus a meta table holding the format
 * mark, the schema version and the password-hash cost. Create builds the whole database under a
 * temporary name and only then moves it into place exclusively. The constructor rejects any file
 * whose meta table does not carry this format. Methods that check and then change (users, items,
 * versions) wrap both steps in one sql::Transaction so they commit together. Items point to their
 * parent, and paths are resolved or built by walking that chain from the root, id 1. Every SQLite
 * failure reaches callers as err::Database through StoreFailure.
 */
#include "platform/sourcesafe/Store.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/PasswordHash.h"
#include "platform/sourcesafe/StepHook.h"
#include "platform/vb/Error.h"
#include "platform/win/Messages.h"
#include "platform/win/Temporaries.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace fs = std::filesystem;

namespace sourcesafe {
namespace {

// Both values are written into meta at creation and checked on open: the first tells these files
// from other SQLite databases, the second refuses another layout.
constexpr const char* kFormat = "tamsik-sourcesafe";
constexpr const char* kSchemaVersion = "1";

// COLLATE NOCASE makes lookups, UNIQUE constraints and ordering ignore ASCII case while keeping
// the stored spelling. items.parent is NULL only for the root. versions.content is NULL for
// entries without a file body. checkouts is keyed by item, so a file has at most one check-out.
constexpr const char* kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE users(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    salt BLOB NOT NULL,
    hash BLOB NOT NULL,
    iterations INTEGER NOT NULL);
CREATE TABLE items(
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES items(id),
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    UNIQUE(parent, name));
CREATE TABLE versions(
    item INTEGER NOT NULL REFERENCES items(id),
    version INTEGER NOT NULL,
    user TEXT NOT NULL,
    date TEXT NOT NULL,
    action TEXT NOT NULL,
    comment TEXT NOT NULL,
    content BLOB,
    PRIMARY KEY(item, version));
CREATE TABLE checkouts(
    item INTEGER PRIMARY KEY REFERENCES items(id),
    user INTEGER NOT NULL REFERENCES users(id),
    local TEXT NOT NULL,
    comment TEXT NOT NULL,
    date TEXT NOT NULL,
    version INTEGER NOT NULL);
CREATE TABLE labels(
    id INTEGER PRIMARY KEY,
    item INTEGER NOT NULL REFERENCES items(id),
    label TEXT NOT NULL COLLATE NOCASE,
    version INTEGER NOT NULL,
    user TEXT NOT NULL,
    date TEXT NOT NULL,
    comment TEXT NOT NULL,
    UNIQUE(item, label));
CREATE TABLE workfolds(
    user INTEGER NOT NULL REFERENCES users(id),
    project INTEGER NOT NULL REFERENCES items(id),
    folder TEXT NOT NULL,
    PRIMARY KEY(user, project));
)sql";

// A missing key yields an empty string, which matches neither kFormat nor kSchemaVersion, so an
// absent entry fails those checks.
std::string MetaValue(sql::Connection& db, std::string_view key) {
    sql::Statement st(db, "SELECT value FROM meta WHERE key = ?");
    st.Bind(1, key);
    return st.Step() ? st.Text(0) : std::string();
}

// Iterations are stored per user so that Authenticate recomputes with the count each hash was made
// with.
void InsertUser(sql::Connection& db, std::string_view name, const std::string& salt, const std::string& hash,
                std::uint32_t iterations) {
    sql::Statement st(db, "INSERT INTO users(name, salt, hash, iterations) VALUES(?, ?, ?, ?)");
    st.Bind(1, name).BindBlob(2, salt).BindBlob(3, hash).Bind(4, std::int64_t{iterations});
    st.Run();
}

// A user name may be at most 31 bytes, with no edge spaces, control characters, quotes or slashes
// of either kind.
bool IsValidUserName(std::string_view name) {
    if (name.empty() || name.size() > 31 || name.front() == ' ' || name.back() == ' ')
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\' || c == '/')
            return false;
    return true;
}

// Expects the columns in the order id, parent, name, type, as every item query selects them.
ItemRecord ReadItem(const sql::Statement& st) {
    ItemRecord item;
    item.id = st.Int(0);
    // The root's NULL parent becomes 0. Any type other than 1 reads as a project, and only the
    // root, with parent 0, skips the name check below.
    item.parent = st.IsNull(1) ? 0 : st.Int(1);
    item.name = st.Text(2);
    item.type = st.Int(3) == 1 ? ItemType::File : ItemType::Project;
    // Names become parts of local paths: a name that a tampered file smuggled in ("..", "a\b")
    // must never lead a get outside the working folder.
    if (item.parent != 0 && !Store::IsValidName(item.name))
        Fail(err::Database, "The source-control database holds an invalid item name; it may be damaged");
    return item;
}

} // namespace

// The time is UTC to the second in fixed-width fields, so comparing the text compares the times.
std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // 32 bytes holds the 19 characters of the format plus the terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// ---------------------------------------------------------------- creation and opening

namespace {

// Failures of the store's connection: err::Database with SQLite's words; the code is kept for the
// caller that must tell a damaged file from a foreign one.
sql::FailureHandler StoreFailure(const fs::path& file, sql::Error* last) {
    // file is captured by value so the handler outlives the caller's path. last is null when no
    // caller needs the code, as in Create, and it is filled before Fail throws so a catch can
    // inspect it.
    return [file, last](const sql::Error& error) {
        if (last)
            *last = error;
        Fail(err::Database, "Source-control database " + file.string() + ": " + error.what());
    };
}

// A name for building a new database beside its final place, unique to this process and call
// (".srcsafe.db.being-created-by-pid<pid>-<n>.tmp"), which the next create in the folder removes
// when its process is gone.
fs::path BuildingName(const fs::path& dataFile) {
    return win::TemporaryBeside(dataFile, "being-created");
}

// Gives the finished file its final name only when no file has that name: of two creates at once,
// exactly one succeeds.
void PlaceExclusively(const fs::path& built, const fs::path& dataFile) {
    // RENAME_NOREPLACE fails with EEXIST instead of replacing, so a create that got there first is
    // never overwritten.
    int rc = ::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, dataFile.c_str(), RENAME_NOREPLACE);
    // EINVAL or ENOSYS means the flag is unsupported. link also fails with EEXIST on an existing
    // target, and the temporary name is unlinked only once the final name is in place.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without RENAME_NOREPLACE: a hard link is as exclusive.
        rc = ::link(built.c_str(), dataFile.c_str());
        if (rc == 0)
            ::unlink(built.c_str());
    }
    if (rc == 0)
        return;
    // errno here comes from whichever call ran last, rename or link.
    if (errno == EEXIST)
        Fail(err::Database, "Cannot create the database " + dataFile.string() + ": the file exists");
    Fail(err::Database, "Cannot create the database " + dataFile.string() + ": " + std::strerror(errno));
}

// SQLite may leave journal, WAL or shared-memory files beside the database; each possible name is
// removed, and an error for a name that does not exist is ignored.
void RemoveBuilding(const fs::path& built) {
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(built.string() + suffix, ignored);
}

} // namespace

// The exists check below only gives an early clear message; the guard against a concurrent create
// is PlaceExclusively.
void Store::Create(const fs::path& dataFile, const CreateOptions& options) {
    if (options.kdfIterations < CreateOptions::kMinimumKdfIterations)
        Fail(err::Database, "The password hash needs at least " +
                                std::to_string(CreateOptions::kMinimumKdfIterations) + " iterations");
    std::error_code ec;
    if (fs::exists(dataFile, ec))
        Fail(err::Database, "Cannot create the database " + dataFile.string() + ": the file exists");

    // Built under a name of its own, so that a failure leaves nothing behind and no other process
    // ever sees a half-made database. What a killed create left (its process gone) goes first.
    win::RemoveStaleTemporaries(dataFile.parent_path().empty() ? fs::path(".") : dataFile.parent_path());
    const fs::path built = BuildingName(dataFile);
    try {
        {
            // The inner block closes the transaction and the connection before the rename, so no
            // open handle follows the file to its final name.
            sql::Connection db(built, sql::Connection::Mode::Create, StoreFailure(dataFile, nullptr));
            sql::Transaction tx(db);
            db.Execute(kSchema);
            sql::Statement meta(db, "INSERT INTO meta(key, value) VALUES(?, ?)");
            // One prepared statement serves all four rows; Reset after each Run lets the next pair
            // be bound.
            for (const auto& [key, value] : {std::pair<std::string, std::string>{"format", kFormat},
                                             {"schema", kSchemaVersion},
                                             {"kdf_iterations", std::to_string(options.kdfIterations)},
                                             {"created", NowText()}}) {
                meta.Bind(1, key).Bind(2, value);
                meta.Run();
                meta.Reset();
            }
            // The root gets the fixed id 1, which Root, SpecOf and the "parent == 1" checks rely
            // on; type 0 is a project.
            db.Execute("INSERT INTO items(id, parent, name, type) VALUES(1, NULL, '$', 0)");
            // The root's first history entry is attributed to Admin, with NULL content.
            sql::Statement root(db, "INSERT INTO versions(item, version, user, date, action, comment) "
                                    "VALUES(1, 1, ?, ?, 'Created', '')");
            root.Bind(1, kAdminUser).Bind(2, NowText());
            root.Run();
            // Admin's hash uses the requested cost, which meta also keeps for users added later.
            const std::string salt = NewSalt();
            InsertUser(db, kAdminUser, salt, HashPassword(options.adminPassword, salt, options.kdfIterations),
                       options.kdfIterations);
            // Reached with every row written but nothing committed, so an interrupted create
            // leaves only the temporary file.
            ReachedStep("create: tables written");
            tx.Commit();
        }
        // If the final name was taken meanwhile, this throws and the catch removes the built file.
        PlaceExclusively(built, dataFile);
    } catch (...) {
        // Every failure, the step hook's included, cleans up and is rethrown unchanged.
        RemoveBuilding(built);
        throw;
    }
}

// m_lastFailure is declared before m_db, so it exists before the connection whose failure handler
// writes to it.
Store::Store(const fs::path& dataFile)
    : m_db(dataFile, sql::Connection::Mode::ReadWrite, StoreFailure(dataFile, &m_lastFailure)) {
    std::string format;
    try {
        // The first query on the file, so this is where a damaged or foreign file shows up.
        format = MetaValue(m_db, "format");
    } catch (const vb::Error&) {
        // SQLite cannot read the file: it is damaged, and SQLite's own words say how. Nothing was
        // written to it. Only a readable database without our table is someone else's.
        if (m_lastFailure.sqliteCode != SQLITE_ERROR)
            Fail(err::Database, "Cannot read the source-control database " + dataFile.string() +
                                    ": it is damaged (" + m_lastFailure.what() +
                                    "); the file was left as it is");
        format.clear();
    }
    if (format != kFormat)
        Fail(err::Database, dataFile.string() + " is not a source-control database");
    if (MetaValue(m_db, "schema") != kSchemaVersion)
        Fail(err::Database, dataFile.string() + " was written by another version of this program");
    // SQLite enforces foreign keys per connection and leaves them off by default, so each open
    // turns them on.
    m_db.Execute("PRAGMA foreign_keys = ON");
}

// ---------------------------------------------------------------- users

void Store::AddUser(std::string_view name, std::string_view password) {
    // The name is validated before the transaction, so a bad name fails without touching the
    // database.
    if (!IsValidUserName(name))
        Fail(err::InvalidSpec, "Invalid user name \"" + win::CutForMessage(name) + "\"");
    // The existence check and the insert share one transaction, so two processes cannot both pass
    // the check; the UNIQUE NOCASE column also refuses a duplicate.
    sql::Transaction tx(m_db);
    if (FindUser(name))
        Fail(err::UserExists, "The user " + std::string(name) + " already exists");
    const auto iterations = static_cast<std::uint32_t>(std::stoul(MetaValue(m_db, "kdf_iterations")));
    const std::string salt = NewSalt();
    InsertUser(m_db, name, salt, HashPassword(password, salt, iterations), iterations);
    tx.Commit();
}

// A fresh salt is drawn each time, and the iterations are reset to the database's current cost.
void Store::SetPassword(std::string_view name, std::string_view password) {
    sql::Transaction tx(m_db);
    if (!FindUser(name))
        Fail(err::InvalidUser, "No user " + std::string(name));
    const auto iterations = static_cast<std::uint32_t>(std::stoul(MetaValue(m_db, "kdf_iterations")));
    const std::string salt = NewSalt();
    sql::Statement st(m_db, "UPDATE users SET salt = ?, hash = ?, iterations = ? WHERE name = ?");
    st.BindBlob(1, salt)
        .BindBlob(2, HashPassword(password, salt, iterations))
        .Bind(3, std::int64_t{iterations});
    // name = ? uses the column's NOCASE collation, so "admin" updates Admin.
    st.Bind(4, name);
    st.Run();
    tx.Commit();
}

std::optional<UserRecord> Store::FindUser(std::string_view name) {
    // The match ignores case, and the record carries the stored spelling.
    sql::Statement st(m_db, "SELECT id, name FROM users WHERE name = ?");
    st.Bind(1, name);
    if (!st.Step())
        return std::nullopt;
    return UserRecord{st.Int(0), st.Text(1)};
}

std::optional<UserRecord> Store::Authenticate(std::string_view name, std::string_view password) {
    sql::Statement st(m_db, "SELECT id, name, salt, hash, iterations FROM users WHERE name = ?");
    st.Bind(1, name);
    if (!st.Step()) {
        // Spend the same time as for a known user, so that timing does not tell names apart.
        const auto iterations = static_cast<std::uint32_t>(std::stoul(MetaValue(m_db, "kdf_iterations")));
        // The dummy salt only spends the hashing time; the result is thrown away.
        HashPassword(password, std::string(kSaltBytes, '\0'), iterations);
        return std::nullopt;
    }
    // Recomputes with the user's own salt and stored iteration count, then compares with the
    // stored hash.
    const std::string hash = HashPassword(password, st.Blob(2), static_cast<std::uint32_t>(st.Int(4)));
    if (!SameHash(hash, st.Blob(3)))
        return std::nullopt;
    return UserRecord{st.Int(0), st.Text(1)};
}

std::vector<std::string> Store::UserNames() {
    std::vector<std::string> names;
    sql::Statement st(m_db, "SELECT name FROM users ORDER BY name");
    while (st.Step())
        names.push_back(st.Text(0));
    return names;
}

// ---------------------------------------------------------------- items

bool Store::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    if (name.front() == ' ' || name.back() == ' ' || name.back() == '.')
        return false;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

// For "$/A/b.frm" the rest "/A/b.frm" loses its leading slash and splits into A and b.frm. "$",
// "$/" and "$/A/" parse, while "$A" fails the prefix check.
std::vector<std::string> Store::SplitSpec(std::string_view spec) {
    auto invalid = [&]() {
        Fail(err::InvalidSpec, "Invalid source-control path \"" + win::CutForMessage(spec) + "\"");
    };
    if (spec.empty() || spec.front() != '$')
        invalid();
    std::string_view rest = spec.substr(1);
    if (!rest.empty() && rest.front() != '/')
        invalid();
    // Edge slashes are dropped, but an empty name inside, as in "$/A//b", fails IsValidName.
    while (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    std::vector<std::string> names;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        if (!IsValidName(name))
            invalid();
        names.emplace_back(name);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return names;
}

ItemRecord Store::Root() {
    // The root always has id 1, the id Create gives it.
    return Item(1);
}

ItemRecord Store::Item(Id id) {
    sql::Statement st(m_db, "SELECT id, parent, name, type FROM items WHERE id = ?");
    st.Bind(1, id);
    if (!st.Step())
        Fail(err::ItemNotFound, "The item no longer exists in the database");
    return ReadItem(st);
}

std::optional<ItemRecord> Store::Child(Id project, std::string_view name) {
    // parent = ? never matches the root's NULL parent, so the root is never anyone's child.
    sql::Statement st(m_db, "SELECT id, parent, name, type FROM items WHERE parent = ? AND name = ?");
    st.Bind(1, project).Bind(2, name);
    if (!st.Step())
        return std::nullopt;
    return ReadItem(st);
}

// Resolves one name at a time from the root. A file in the middle of the path or a missing name
// gives nullopt, while a malformed spec throws from SplitSpec.
std::optional<ItemRecord> Store::Find(std::string_view absoluteSpec) {
    ItemRecord item = Root();
    for (const std::string& name : SplitSpec(absoluteSpec)) {
        if (item.type != ItemType::Project)
            return std::nullopt;
        auto child = Child(item.id, name);
        if (!child)
            return std::nullopt;
        item = *child;
    }
    return item;
}

std::vector<ItemRecord> Store::Children(Id project) {
    std::vector<ItemRecord> items;
    // Type 0 sorts before 1, so projects come before files.
    sql::Statement st(m_db, "SELECT id, parent, name, type FROM items WHERE parent = ? ORDER BY type, name");
    st.Bind(1, project);
    while (st.Step())
        items.push_back(ReadItem(st));
    return items;
}

std::string Store::SpecOf(Id id) {
    std::string spec;
    // Walks the parent links upward, prepending each name, and stops at the root without adding
    // its name. A file b.frm under project A gives "$/A/b.frm", and the root alone gives "$/".
    for (ItemRecord item = Item(id); item.parent != 0; item = Item(item.parent))
        spec = "/" + item.name + spec;
    return spec.empty() ? "$/" : "$" + spec;
}

ItemRecord Store::AddProject(Id parent, std::string_view name, const UserRecord& user,
                             std::string_view comment) {
    if (!IsValidName(name))
        Fail(err::InvalidSpec, "Invalid project name \"" + win::CutForMessage(name) + "\"");
    // The type and name checks sit in the same transaction as the insert, so a concurrent add
    // cannot come between them.
    sql::Transaction tx(m_db);
    if (Item(parent).type != ItemType::Project)
        Fail(err::WrongItemType, "Items can only be added to a project");
    // The message adds a "/" only below the root, because "$/" already ends in one.
    if (Child(parent, name))
        Fail(err::ItemExists,
             SpecOf(parent) + (parent == 1 ? "" : "/") + std::string(name) + " already exists");
    sql::Statement st(m_db, "INSERT INTO items(parent, name, type) VALUES(?, ?, 0)");
    st.Bind(1, parent).Bind(2, name);
    st.Run();
    // Read at once, before the history inserts change the last insert id.
    const Id id = m_db.LastInsertId();
    AddHistory(id, 1, user, "Created", comment, nullptr);
    // The new item starts at version 1, and its parent project gains a version recording the
    // addition; neither entry has content.
    AddHistory(parent, NextVersion(parent), user, "Added " + std::string(name), comment, nullptr);
    tx.Commit();
    return Item(id);
}

ItemRecord Store::AddFile(Id parent, std::string_view name, std::string_view content, const UserRecord& user,
                          std::string_view comment) {
    if (!IsValidName(name))
        Fail(err::InvalidSpec, "Invalid file name \"" + win::CutForMessage(name) + "\"");
    sql::Transaction tx(m_db);
    if (Item(parent).type != ItemType::Project)
        Fail(err::WrongItemType, "Items can only be added to a project");
    if (Child(parent, name))
        Fail(err::ItemExists,
             SpecOf(parent) + (parent == 1 ? "" : "/") + std::string(name) + " already exists");
    sql::Statement st(m_db, "INSERT INTO items(parent, name, type) VALUES(?, ?, 1)");
    st.Bind(1, parent).Bind(2, name);
    st.Run();
    const Id id = m_db.LastInsertId();
    // Copied because AddHistory takes content by pointer, where null means no content.
    const std::string bytes(content);
    AddHistory(id, 1, user, "Created", comment, &bytes);
    AddHistory(parent, NextVersion(parent), user, "Added " + std::string(name), comment, nullptr);
    tx.Commit();
    return Item(id);
}

// ---------------------------------------------------------------- versions

int Store::NextVersion(Id item) {
    return LatestVersion(item) + 1;
}

int Store::LatestVersion(Id item) {
    sql::Statement st(m_db, "SELECT MAX(version) FROM versions WHERE item = ?");
    st.Bind(1, item);
    st.Step();
    return static_cast<int>(st.Int(0));
}

// A null content pointer stores SQL NULL, which Content skips when looking for the latest body.
void Store::AddHistory(Id item, int version, const UserRecord& user, std::string_view action,
                       std::string_view comment, const std::string* content) {
    sql::Statement st(m_db, "INSERT INTO versions(item, version, user, date, action, comment, content) "
                            "VALUES(?, ?, ?, ?, ?, ?, ?)");
    st.Bind(1, item).Bind(2, std::int64_t{version}).Bind(3, user.name).Bind(4, NowText()).Bind(5, action);
    st.Bind(6, comment);
    if (content)
        st.BindBlob(7, *content);
    else
        st.BindNull(7);
    st.Run();
}

std::string Store::Content(Id file, int version) {
    // Version 0 picks the newest row that has content. A given version must exist and hold
    // content, or the call throws ItemNotFound.
    sql::Statement st(m_db, version == 0
                                ? "SELECT content FROM versions WHERE item = ? AND content IS NOT NULL "
                                  "ORDER BY version DESC LIMIT 1"
                                : "SELECT content FROM versions WHERE item = ? AND version = ?");
    st.Bind(1, file);
    if (version != 0)
        st.Bind(2, std::int64_t{version});
    if (!st.Step() || st.IsNull(0))
        Fail(err::ItemNotFound, "No such version of " + SpecOf(file));
    return st.Blob(0);
}

std::vector<VersionRecord> Store::History(Id item) {
    std::vector<VersionRecord> out;
    sql::Statement st(m_db, "SELECT version, user, date, action, comment FROM versions WHERE item = ? "
                            "ORDER BY version DESC");
    st.Bind(1, item);
    while (st.Step())
        out.push_back({static_cast<int>(st.Int(0)), st.Text(1), st.Text(2), st.Text(3), st.Text(4)});
    return out;
}

int Store::AddVersion(Id file, std::string_view content, const UserRecord& user, std::string_view comment) {
    sql::Transaction tx(m_db);
    // Computed inside the transaction, so two check-ins cannot take the same number; the (item,
    // version) key would also refuse it.
    const int version = NextVersion(file);
    const std::string bytes(content);
    AddHistory(file, version, user, "Checked in", comment, &bytes);
    tx.Commit();
    return version;
}

// ---------------------------------------------------------------- check-outs

std::optional<CheckoutRecord> Store::Checkout(Id file) {
    // The join supplies the user's name; a check-out whose user row is missing is not returned.
    sql::Statement st(m_db, "SELECT c.user, u.name, c.local, c.comment, c.date, c.version FROM checkouts c "
                            "JOIN users u ON u.id = c.user WHERE c.item = ?");
    st.Bind(1, file);
    if (!st.Step())
        return std::nullopt;
    return CheckoutRecord{st.Int(0),  st.Text(1), st.Text(2),
                          st.Text(3), st.Text(4), static_cast<int>(st.Int(5))};
}

void Store::SetCheckout(Id file, const UserRecord& user, std::string_view local, std::string_view comment) {
    // INSERT OR REPLACE on the item key overwrites any existing check-out; whether that is allowed
    // is decided by the caller.
    sql::Statement st(m_db, "INSERT OR REPLACE INTO checkouts(item, user, local, comment, date, version) "
                            "VALUES(?, ?, ?, ?, ?, ?)");
    st.Bind(1, file).Bind(2, user.id).Bind(3, local).Bind(4, comment).Bind(5, NowText());
    // Records the version current at check-out time, the one the local copy came from.
    st.Bind(6, std::int64_t{LatestVersion(file)});
    st.Run();
}

void Store::RemoveCheckout(Id file) {
    sql::Statement st(m_db, "DELETE FROM checkouts WHERE item = ?");
    st.Bind(1, file);
    st.Run();
}

// Recurses depth-first through Children, so the order follows Children's projects-then-files,
// by-name sorting. A file contributes at most one pair.
std::vector<std::pair<std::string, CheckoutRecord>> Store::CheckoutsBelow(Id item) {
    std::vector<std::pair<std::string, CheckoutRecord>> out;
    const ItemRecord record = Item(item);
    if (record.type == ItemType::File) {
        if (auto checkout = Checkout(item))
            out.emplace_back(SpecOf(item), *checkout);
        return out;
    }
    for (const ItemRecord& child : Children(item)) {
        auto below = CheckoutsBelow(child.id);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// ---------------------------------------------------------------- labels

void Store::AddLabel(Id item, std::string_view label, std::string_view comment, const UserRecord& user) {
    // With UNIQUE(item, label), OR REPLACE moves an existing label to the latest version. The
    // replacing row gets a new id, so Labels lists it as the newest.
    sql::Statement st(m_db, "INSERT OR REPLACE INTO labels(item, label, version, user, date, comment) "
                            "VALUES(?, ?, ?, ?, ?, ?)");
    st.Bind(1, item).Bind(2, label).Bind(3, std::int64_t{LatestVersion(item)}).Bind(4, user.name);
    st.Bind(5, NowText()).Bind(6, comment);
    st.Run();
}

std::vector<LabelRecord> Store::Labels(Id item) {
    std::vector<LabelRecord> out;
    sql::Statement st(
        m_db, "SELECT label, version, user, date, comment FROM labels WHERE item = ? ORDER BY id DESC");
    st.Bind(1, item);
    while (st.Step())
        out.push_back({st.Text(0), static_cast<int>(st.Int(1)), st.Text(2), st.Text(3), st.Text(4)});
    return out;
}

// ---------------------------------------------------------------- working folders

std::optional<std::string> Store::WorkingFolder(Id user, Id project) {
    sql::Statement st(m_db, "SELECT folder FROM workfolds WHERE user = ? AND project = ?");
    st.Bind(1, user).Bind(2, project);
    if (!st.Step())
        return std::nullopt;
    return st.Text(0);
}

void Store::SetWorkingFolder(Id user, Id project, std::string_view folder) {
    // Item throws ItemNotFound for an unknown project id before the type check applies.
    if (Item(project).type != ItemType::Project)
        Fail(err::WrongItemType, "A working folder belongs to a project, not to a file");
    // An empty folder deletes the setting instead of storing an empty path.
    sql::Statement st(m_db, folder.empty()
                                ? "DELETE FROM workfolds WHERE user = ? AND project = ?"
                                : "INSERT OR REPLACE INTO workfolds(user, project, folder) VALUES(?, ?, ?)");
    st.Bind(1, user).Bind(2, project);
    if (!folder.empty())
        st.Bind(3, folder);
    st.Run();
}

} // namespace sourcesafe
