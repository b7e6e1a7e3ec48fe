#pragma once
// srcsafe.ini: the small text file that names a source-control database.
//
// Format (one "key = value" per line, keys without regard to case, blanks around "=" optional,
// a value may be quoted; lines starting with ";" or "#" and "[section]" lines are ignored):
//
//   ; Tamsik source-control database
//   Data_Path = srcsafe.db
//   Automatic_Login = No
//
// Data_Path (required) is the SQLite database file: relative to the ini file's folder, or absolute
// as a Windows path ("C:\VSS\srcsafe.db") or a native one ("/srv/vss/srcsafe.db").
// Automatic_Login (optional, default No): when Yes, VSSDatabase.Open without a user name logs the
// machine's current user in without asking for a password (the user must still exist in the
// database); when No, that user gets in only with their password (an empty one for Open()).
// Automatic login trusts the operating system's account of the process (MachineUserName), never an
// environment variable: each local account gets in as itself only.
//
// The default database, for Open without arguments, is found in this order:
//   1. the environment variable SSDIR: a folder holding "srcsafe.ini", or the ini file itself;
//   2. the registry value "SrcSafeIni" under HKEY_CURRENT_USER\Software\Tamsik\SourceSafe (a path).
// Read and DefaultIniPath throw vb::Error err::InvalidIni with the reason.
#include <filesystem>
#include <string>

namespace sourcesafe {

inline constexpr const char* kIniFileName = "srcsafe.ini";
inline constexpr const char* kDefaultDataFile = "srcsafe.db";
inline constexpr const char* kDefaultKey = "Software\\Tamsik\\SourceSafe";
inline constexpr const char* kDefaultValue = "SrcSafeIni";

struct SrcSafeIni {
    std::filesystem::path iniFile;
    std::filesystem::path dataFile; // resolved, native
    bool automaticLogin{false};

    static SrcSafeIni Read(const std::filesystem::path& iniFile);

    // Writes a new ini file (atomically) naming dataPathText as written.
    static void Write(const std::filesystem::path& iniFile, const std::string& dataPathText,
                      bool automaticLogin);
};

// The ini file of the default database (see above).
std::filesystem::path DefaultIniPath();

} // namespace sourcesafe
