#include "platform/win/Temporaries.h"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>

#include "platform/win/FileRead.h"
#include "platform/win/Process.h"
#include "platform/win/WriteTarget.h"

namespace win {
namespace fs = std::filesystem;
using namespace files; // the file layer's own helpers

namespace {

constexpr std::size_t kHostDigits = 12;

} // namespace

namespace files {

std::uint64_t Hash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

} // namespace files

namespace {

std::string HostIdentity() {
    std::string identity = BootId();
    char ns[256] = {};
    if (const auto n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1); n > 0)
        identity += "/" + std::string(ns, static_cast<std::size_t>(n));
    if (identity.empty()) {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        identity = host;
    }
    return fmt::format("{:012x}", Hash(identity) & ((std::uint64_t{1} << (4 * kHostDigits)) - 1));
}

} // namespace

const std::string& ThisHost() {
    static const std::string host = HostIdentity();
    return host;
}

namespace files {

// The longest a name may be in the folder.
std::size_t NameLimit(const fs::path& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 && limit <= 4096 ? static_cast<std::size_t>(limit) : 255;
}

// The name cut to at most `size` bytes, never inside a character of UTF-8.
std::string CutName(std::string name, std::size_t size) {
    if (name.size() <= size)
        return name;
    std::size_t start = size; // where the character the cut falls into begins
    while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80)
        --start;
    name.resize(start);
    return name;
}

} // namespace files

namespace {

// Room kept in a temporary's name for what SQLite appends to it ("-journal").
constexpr std::size_t kAppendedRoom = 8;

} // namespace

fs::path TemporaryBeside(const fs::path& file, std::string_view purpose) {
    static std::atomic<unsigned> counter{0};
    const auto folder = FolderPathOf(file);
    const auto marker = fmt::format(".{}-by-pid{}-on-{}-{}.tmp", purpose, ::getpid(), ThisHost(), counter++);
    // A long name is shortened, never the marker, so that any file that can be named can be written.
    const auto limit = NameLimit(folder);
    const auto room =
        limit > 1 + marker.size() + kAppendedRoom ? limit - 1 - marker.size() - kAppendedRoom : 0;
    return folder / ("." + CutName(file.filename().string(), room) + marker);
}

namespace {

// The decimal number at the start of the text, with what follows it; nullopt when none.
std::optional<std::pair<long, std::string_view>> LeadingNumber(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0)
        return std::nullopt;
    return std::pair{std::stol(std::string(text.substr(0, digits))), text.substr(digits)};
}

bool IsHostIdentity(std::string_view text) {
    return text.size() == kHostDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// "<pid>-on-<host>-<counter>.tmp" or "<pid>-<counter>.tmp": who made it; pid 0 when neither.
TemporaryMaker MakerOf(std::string_view text) {
    const auto pid = LeadingNumber(text);
    if (!pid || pid->first <= 0 || !pid->second.starts_with('-'))
        return {};
    auto rest = pid->second.substr(1);
    std::string host;
    if (rest.starts_with("on-")) {
        if (rest.size() < 3 + kHostDigits + 1 || !IsHostIdentity(rest.substr(3, kHostDigits)) ||
            rest[3 + kHostDigits] != '-')
            return {};
        host = rest.substr(3, kHostDigits);
        rest.remove_prefix(3 + kHostDigits + 1);
    }
    const auto count = LeadingNumber(rest);
    if (!count || count->second != ".tmp")
        return {};
    return {pid->first, std::move(host)};
}

} // namespace

TemporaryMaker MakerOfTemporary(std::string_view name) {
    if (!name.starts_with('.'))
        return {};
    for (std::string_view sqlite : {"-journal", "-wal", "-shm"})
        if (name.ends_with(sqlite)) {
            name.remove_suffix(sqlite.size());
            break;
        }
    // ".<file>.<purpose>-by-pid<pid>-on-<host>-<n>.tmp", of a purpose this program writes.
    const auto by = name.rfind("-by-pid");
    if (by == std::string_view::npos || by < 2)
        return {};
    const auto before = name.substr(0, by);
    if (!before.ends_with(".being-written") && !before.ends_with(".being-created"))
        return {};
    return MakerOf(name.substr(by + 7));
}

long TemporaryOwner(std::string_view name) {
    return MakerOfTemporary(name).pid;
}

namespace {

// Whether the temporary's writer is gone for sure. A process number is asked after only on its own
// host (signal 0 only asks whether the process exists; ESRCH: it is gone); elsewhere the file must
// not have changed for a day.
bool WriterIsGone(const TemporaryMaker& maker, const fs::path& file) {
    if (maker.host == ThisHost())
        return maker.pid != ::getpid() && ::kill(static_cast<pid_t>(maker.pid), 0) != 0 && errno == ESRCH;
    std::error_code ec;
    const auto changed = fs::last_write_time(file, ec);
    return !ec && fs::file_time_type::clock::now() - changed > std::chrono::hours(24);
}

} // namespace

std::size_t RemoveStaleTemporaries(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        const auto maker = MakerOfTemporary(entry->path().filename().string());
        if (maker.pid <= 0)
            continue;
        std::error_code kind;
        if (entry->is_regular_file(kind) && WriterIsGone(maker, entry->path()) &&
            ::unlink(entry->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace win
