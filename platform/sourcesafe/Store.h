#pragma once
// Store: one source-control database, kept in one SQLite file.
//
// Holds users (passwords only as salted PBKDF2-HMAC-SHA-256 hashes), the tree of projects and files
// below the root project "$/", every version of every file with its full content, check-outs (who,
// the local path, the comment), labels, and each user's working folder per project. Names compare
// without regard to ASCII case and keep their case. Several processes may use one file at once:
// every change runs in one immediate transaction, so it is all written or not at all.
//
// The store knows nothing of working folders' files; VSSItem applies the check-out rules and moves
// content between the store and the local files. Failures throw vb::Error (Errors.h).
//
//   Store::Create(dir / "srcsafe.db", {.adminPassword = pw});
//   Store store(dir / "srcsafe.db");
//   auto admin = store.Authenticate("Admin", pw);           // std::nullopt when refused
#include "platform/win/Sqlite.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sourcesafe {

namespace sql = win::sql;

enum class ItemType { Project = 0, File = 1 };

using Id = std::int64_t;

struct UserRecord {
    Id id{0};
    std::string name;
};

struct ItemRecord {
    Id id{0};
    Id parent{0}; // 0 for the root project
    std::string name;
    ItemType type{ItemType::Project};
};

struct VersionRecord {
    int version{0};
    std::string user;
    std::string date; // "YYYY-MM-DD HH:MM:SS", UTC
    std::string action;
    std::string comment;
};

struct CheckoutRecord {
    Id user{0};
    std::string userName;
    std::string local; // Windows path of the checked-out copy
    std::string comment;
    std::string date;
    int version{0}; // the version that was checked out
};

struct LabelRecord {
    std::string label;
    int version{0};
    std::string user;
    std::string date;
    std::string comment;
};

struct CreateOptions {
    std::string adminPassword;
    // Cost of the password hash; the default suits interactive logins.
    std::uint32_t kdfIterations{kDefaultKdfIterations};
    static constexpr std::uint32_t kDefaultKdfIterations = 100000;
    static constexpr std::uint32_t kMinimumKdfIterations = 1000;
};

inline constexpr const char* kAdminUser = "Admin";
inline constexpr std::size_t kMaxLabelLength = 31;

class Store {
public:
    // Creates a new database file with the root project and the user "Admin"; fails when it exists.
    static void Create(const std::filesystem::path& dataFile, const CreateOptions& options);

    // Opens an existing database; a file that is not one of ours throws err::Database.
    explicit Store(const std::filesystem::path& dataFile);

    sql::Connection& Db() { return m_db; }

    // ---- users
    void AddUser(std::string_view name, std::string_view password);
    void SetPassword(std::string_view name, std::string_view password);
    std::optional<UserRecord> FindUser(std::string_view name);
    // The user when name and password match; std::nullopt otherwise (same cost either way).
    std::optional<UserRecord> Authenticate(std::string_view name, std::string_view password);
    std::vector<std::string> UserNames();

    // ---- items
    ItemRecord Root();
    ItemRecord Item(Id id);
    std::optional<ItemRecord> Find(std::string_view absoluteSpec);
    std::optional<ItemRecord> Child(Id project, std::string_view name);
    std::vector<ItemRecord> Children(Id project); // projects first, then files, by name
    std::string SpecOf(Id id);
    // Add below a project; the name must be a valid file name not yet used there (err::ItemExists).
    ItemRecord AddProject(Id parent, std::string_view name, const UserRecord& user, std::string_view comment);
    ItemRecord AddFile(Id parent, std::string_view name, std::string_view content, const UserRecord& user,
                       std::string_view comment);

    // ---- versions
    int LatestVersion(Id item);
    std::string Content(Id file, int version = 0); // 0: the latest
    std::vector<VersionRecord> History(Id item);   // newest first
    // Stores content as the file's next version; answers its number.
    int AddVersion(Id file, std::string_view content, const UserRecord& user, std::string_view comment);

    // ---- check-outs
    std::optional<CheckoutRecord> Checkout(Id file);
    void SetCheckout(Id file, const UserRecord& user, std::string_view local, std::string_view comment);
    void RemoveCheckout(Id file);
    // Every check-out at or below an item: (spec, record).
    std::vector<std::pair<std::string, CheckoutRecord>> CheckoutsBelow(Id item);

    // ---- labels
    void AddLabel(Id item, std::string_view label, std::string_view comment, const UserRecord& user);
    std::vector<LabelRecord> Labels(Id item); // newest first

    // ---- working folders
    std::optional<std::string> WorkingFolder(Id user, Id project);
    void SetWorkingFolder(Id user, Id project, std::string_view folder);

    // Splits an absolute spec ("$/A/b.frm", "$", "$/") into its names; throws err::InvalidSpec.
    static std::vector<std::string> SplitSpec(std::string_view absoluteSpec);
    // Whether a name may be used for a file or project.
    static bool IsValidName(std::string_view name);

private:
    int NextVersion(Id item);
    void AddHistory(Id item, int version, const UserRecord& user, std::string_view action,
                    std::string_view comment, const std::string* content);
    sql::Error m_lastFailure{0, {}}; // to tell a damaged file from a foreign database
    sql::Connection m_db;
};

// The current time as the store writes it.
std::string NowText();

} // namespace sourcesafe
