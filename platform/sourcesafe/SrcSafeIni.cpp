/*
 * Reads and writes the small key = value file that points to a source-control database, and finds
 * that file when no path is given. Read loads the file within a size bound and turns every read
 * failure into err::InvalidIni with a reason. It then takes Data_Path and Automatic_Login from the
 * lines, resolves Data_Path against the ini's folder and requires the database file to exist.
 * Write produces the same format. DefaultIniPath tries SSDIR first and the per-user registry value
 * second.
 */
#include "platform/sourcesafe/SrcSafeIni.h"

#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/LocalFiles.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"

#include <cstdlib>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace sourcesafe {
namespace {

// Every reason shares one error code and starts with the ini path; it never returns.
[[noreturn]] void Invalid(const fs::path& ini, const std::string& reason) {
    Fail(err::InvalidIni, "Invalid SRCSAFE.INI file " + ini.string() + ": " + reason);
}

// A drive-letter path such as "C:\VSS\db" goes through NativePath, and one starting with "/" is
// native. Anything else is relative to the ini's folder with backslashes turned into slashes, so
// "data\srcsafe.db" beside /home/u/srcsafe.ini becomes /home/u/data/srcsafe.db.
fs::path ResolveDataPath(const fs::path& ini, const std::string& text) {
    const bool windowsAbsolute = text.size() >= 2 && text[1] == ':';
    if (windowsAbsolute)
        return NativePath(text);
    if (!text.empty() && text.front() == '/')
        return fs::path(text);
    std::string relative = text;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    // lexically_normal folds "." and ".." without touching the disk; existence is checked by Read
    // afterwards.
    return (ini.parent_path() / relative).lexically_normal();
}

} // namespace

SrcSafeIni SrcSafeIni::Read(const fs::path& iniFile) {
    // Checked on the opened file, which is never waited on (a pipe) nor read past the bound.
    std::string bytes;
    try {
        bytes = win::TakeBytes(win::ReadBoundedFile(iniFile, win::kMaxProfileFileSize),
                               {"the file is not a regular file",
                                "the file is larger than " + win::SizeInWords(win::kMaxProfileFileSize),
                                err::InvalidIni,
                                {}});
    } catch (const vb::Error& e) {
        const bool missing = e.Number() == vb::err::FileNotFound || e.Number() == vb::err::PathNotFound;
        // A read that says why it failed (a save that did not finish, and its backup; a lock another
        // program holds) is told as it says; a bare access error has nothing more to tell.
        const bool told = !e.Description().empty() && e.Description() != vb::ErrorText(e.Number());
        // Order matters: an err::InvalidIni error already carries its reason from the size and
        // type checks and is passed through, then a missing file, then any descriptive text, else
        // a generic reason.
        Invalid(iniFile, e.Number() == err::InvalidIni ? e.Description()
                         : missing                     ? std::string("the file does not exist")
                         : told                        ? e.Description()
                                                       : std::string("the file cannot be read"));
    }
    std::istringstream in(std::move(bytes));
    std::error_code ec;

    SrcSafeIni ini;
    // Made absolute so that a bare name like "srcsafe.ini", whose parent_path is empty, still
    // resolves Data_Path against a real folder.
    ini.iniFile = fs::absolute(iniFile, ec);
    std::string dataPath;
    std::string line;
    while (std::getline(in, line)) {
        line = std::string(vb::TrimSpace(line));
        // Section headers are skipped, not tracked, so keys count wherever they appear.
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[')
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key(vb::TrimSpace(line.substr(0, eq)));
        std::string value(vb::TrimSpace(line.substr(eq + 1)));
        // Quotes are removed only when they enclose the value: "\"C:\\db\"" gives C:\db, and a
        // lone '"' stays.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // When a key repeats, the last line wins. Any Automatic_Login value other than Yes, True
        // or 1 gives false.
        if (vb::EqualsNoCase(key, "Data_Path"))
            dataPath = value;
        else if (vb::EqualsNoCase(key, "Automatic_Login"))
            ini.automaticLogin =
                vb::EqualsNoCase(value, "Yes") || vb::EqualsNoCase(value, "True") || value == "1";
    }
    // A value of "" counts as missing, because the quotes are stripped to nothing.
    if (dataPath.empty())
        Invalid(iniFile, "no Data_Path names the database");
    ini.dataFile = ResolveDataPath(ini.iniFile, dataPath);
    if (!fs::is_regular_file(ini.dataFile, ec))
        Invalid(iniFile, "the database " + ini.dataFile.string() + " does not exist");
    return ini;
}

void SrcSafeIni::Write(const fs::path& iniFile, const std::string& dataPathText, bool automaticLogin) {
    std::ostringstream text;
    text << "; Tamsik source-control database\n"
         << "Data_Path = " << dataPathText << "\n"
         << "Automatic_Login = " << (automaticLogin ? "Yes" : "No") << "\n";
    try {
        win::WriteFileAtomic(iniFile, text.str());
    } catch (const vb::Error& e) {
        // The failure is reported as err::LocalFile, because writing failed, not the file's
        // contents.
        Fail(err::LocalFile, "Cannot write " + iniFile.string() + ": " + e.Description());
    }
}

namespace {

// Requires a non-empty setting, since front() is read; both callers check. A folder gets
// kIniFileName appended, and any other path, even a missing one, is taken as the ini itself.
fs::path IniFromSetting(const std::string& setting) {
    fs::path path = setting.front() == '/' ? fs::path(setting) : NativePath(setting);
    std::error_code ec;
    if (fs::is_directory(path, ec))
        path /= kIniFileName;
    return path;
}

} // namespace

fs::path DefaultIniPath() {
    // An empty SSDIR counts as unset, so the registry is consulted.
    if (const char* dir = std::getenv("SSDIR"); dir && *dir)
        return IniFromSetting(dir);
    std::optional<std::string> setting;
    try {
        setting = win::Registry::GetString(win::HKEY_CURRENT_USER, kDefaultKey, kDefaultValue);
    } catch (const std::exception& e) {
        Fail(err::InvalidIni,
             std::string("Invalid SRCSAFE.INI file: the registry cannot be read: ") + e.what());
    }
    if (setting && !setting->empty())
        return IniFromSetting(*setting);
    Fail(err::InvalidIni,
         "Invalid SRCSAFE.INI file: no default database is set (set SSDIR, or the registry value "
         "HKEY_CURRENT_USER\\" +
             std::string(kDefaultKey) + "\\" + kDefaultValue + ")");
}

} // namespace sourcesafe
