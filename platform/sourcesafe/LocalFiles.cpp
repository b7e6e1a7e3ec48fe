/*
 * Gives source control access to working files named by Windows paths. Paths are mapped to native
 * ones through win::ToNative, and files are read with a size bound and written atomically. The
 * read-only attribute is carried by write-permission bits. Text helpers compare and join Windows
 * paths. Every failure is rethrown through FailLocal as err::LocalFile, with the Windows path in
 * the message.
 */
#include "platform/sourcesafe/LocalFiles.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace fs = std::filesystem;

namespace sourcesafe {
namespace {

// Builds messages like "Cannot write C:\x: <reason>".
[[noreturn]] void FailLocal(std::string_view what, std::string_view path, const std::string& reason) {
    Fail(err::LocalFile, std::string(what) + " " + std::string(path) + ": " + reason);
}

// Making a file read-only clears all three write bits. Making it writable adds back only the
// owner's bit, which is the only bit IsLocalReadOnly tests.
constexpr auto kWriteBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

} // namespace

// A mapping failure keeps its description but changes its number to err::LocalFile.
fs::path NativePath(std::string_view windowsPath) {
    try {
        return win::ToNative(windowsPath);
    } catch (const vb::Error& e) {
        FailLocal("Cannot map the path", windowsPath, e.Description());
    }
}

std::string WindowsPath(const fs::path& nativePath) {
    return win::ToWindows(nativePath);
}

std::optional<std::string> ReadLocalFile(std::string_view windowsPath) {
    const fs::path path = NativePath(windowsPath);
    win::BoundedRead read;
    try {
        read = win::ReadBoundedFile(path, kMaxLocalFileSize);
    } catch (const vb::Error& e) {
        // A missing file or folder means "no local copy", not an error.
        if (e.Number() == vb::err::FileNotFound || e.Number() == vb::err::PathNotFound)
            return std::nullopt;
        FailLocal("Cannot read", windowsPath, e.Description());
    }
    // The two texts are the reasons given when the file is not regular or is too large.
    try {
        return win::TakeBytes(std::move(read), {"it is not a regular file",
                                                "it is larger than " + win::SizeInWords(kMaxLocalFileSize)});
    } catch (const vb::Error& refused) {
        FailLocal("Cannot read", windowsPath, refused.Description());
    }
}

void WriteLocalFile(std::string_view windowsPath, std::string_view bytes, bool readOnly) {
    const fs::path path = NativePath(windowsPath);
    std::error_code ec;
    // Checked before any folders are created, so a folder standing where the file belongs is
    // reported by name.
    if (fs::is_directory(path, ec))
        FailLocal("Cannot write", windowsPath, "a folder of that name exists");
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        FailLocal("Cannot create the folder of", windowsPath, ec.message());

    try {
        win::WriteFileAtomic(path, bytes, readOnly ? win::WriteMode::ReadOnly : win::WriteMode::Writable);
    } catch (const vb::Error& e) {
        FailLocal("Cannot write", windowsPath, e.Description());
    }
}

bool LocalFileExists(std::string_view windowsPath) {
    std::error_code ec;
    return fs::is_regular_file(NativePath(windowsPath), ec);
}

// Any status error, such as a missing file, answers false.
bool IsLocalReadOnly(std::string_view windowsPath) {
    std::error_code ec;
    const auto status = fs::status(NativePath(windowsPath), ec);
    if (ec)
        return false;
    return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

void SetLocalReadOnly(std::string_view windowsPath, bool readOnly) {
    std::error_code ec;
    if (readOnly)
        fs::permissions(NativePath(windowsPath), kWriteBits, fs::perm_options::remove, ec);
    else
        fs::permissions(NativePath(windowsPath), fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec)
        FailLocal("Cannot change the read-only attribute of", windowsPath, ec.message());
}

// "C:\Work\\" becomes "C:\Work". "C:\" first trims to "C:", then gets its backslash back.
std::string TrimFolder(std::string_view folder) {
    std::string out(folder);
    while (!out.empty() && win::IsPathSeparator(out.back()))
        out.pop_back();
    if (out.size() == 2 && out[1] == ':')
        out += '\\';
    return out;
}

// An empty folder yields the bare name. For "C:\" + "x", the trimmed folder already ends in a
// backslash, so the result is "C:\x".
std::string JoinWindows(std::string_view folder, std::string_view name) {
    std::string out = TrimFolder(folder);
    if (out.empty())
        return std::string(name);
    if (out.back() != '\\')
        out += '\\';
    return out + std::string(name);
}

// "C:\Work\" and "c:/work" both normalise to "c:\work".
bool SameWindowsPath(std::string_view a, std::string_view b) {
    auto normal = [](std::string_view p) {
        std::string s = vb::LowerAscii(TrimFolder(p));
        for (char& c : s)
            if (c == '/')
                c = '\\';
        return s;
    };
    return normal(a) == normal(b);
}

namespace {

// Off unless TrustUserVariableForTests turns it on.
bool g_trustUserVariable = false;

} // namespace

// Uses the variable only when trusted and non-empty. Otherwise it uses the account of the
// effective user ID, or returns an empty string when the lookup fails.
std::string MachineUserName() {
    if (g_trustUserVariable)
        if (const char* user = std::getenv("TAMSIK_USER"); user && *user)
            return user;
    // The account the operating system runs this process as; nothing the process's caller can set.
    if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_name)
        return account->pw_name;
    return {};
}

void TrustUserVariableForTests(bool trust) {
    g_trustUserVariable = trust;
}

} // namespace sourcesafe
