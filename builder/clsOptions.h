#pragma once
// clsOptions: the build manager's options, stored as text values under
// "HKEY_CURRENT_USER\Software\Harvel\Plindor" (the one instance is the main window's moOptions).
//
// A new instance holds 0, False and empty texts until LoadSettings runs. Booleans are stored as
// "True"/"False" and read as True only when their lower-cased text is "true"; numbers are stored as
// decimal text and read as the number at the start of the text, rounded halves to even. Interval is
// kept within 1 to 60 seconds both when it is set and when it is loaded (a fresh install would
// otherwise check its mail folder never). VersionComponents lives in build project files only.
// AllowedSenders ("AllowedSenders") lists the mail addresses whose build requests are served,
// separated by ";" or ","; empty (the default) serves nobody. MailSizeLimit ("MailSizeLimit", in
// kilobytes) is the largest mail the request folder's watcher reads; a bigger one is refused unread.
// It holds its default from the start (a new instance refuses no ordinary mail), and a stored value
// that is not a number above 0 gives the default; it is kept at most MaxMailSizeLimit.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/RegistryTools.h"

class clsOptions {
public:
    static constexpr const char* SettingsKey = "HKEY_CURRENT_USER\\Software\\Harvel\\Plindor";

    const std::string& VersionComponents() const noexcept { return m_versionComponents; }
    void SetVersionComponents(std::string value) { m_versionComponents = std::move(value); }
    bool DebugBuild() const noexcept { return m_debugBuild; }
    void SetDebugBuild(bool value) noexcept { m_debugBuild = value; }
    const std::string& AutoLaunchName() const noexcept { return m_autoLaunchName; }
    void SetAutoLaunchName(std::string value) { m_autoLaunchName = std::move(value); }
    bool AutoLaunchVBP() const noexcept { return m_autoLaunchVBP; }
    void SetAutoLaunchVBP(bool value) noexcept { m_autoLaunchVBP = value; }
    const std::string& WatchFolder() const noexcept { return m_watchFolder; }
    void SetWatchFolder(std::string value) { m_watchFolder = std::move(value); }
    bool AutoBuildDependant() const noexcept { return m_autoBuildDependant; }
    void SetAutoBuildDependant(bool value) noexcept { m_autoBuildDependant = value; }
    const std::string& ReplyUser() const noexcept { return m_replyUser; }
    void SetReplyUser(std::string value) { m_replyUser = std::move(value); }
    std::int16_t ReplyTo() const noexcept { return m_replyTo; }
    void SetReplyTo(std::int16_t value) noexcept { m_replyTo = value; }
    const std::string& BuildPath() const noexcept { return m_buildPath; }
    void SetBuildPath(std::string value) { m_buildPath = std::move(value); }
    bool StopProcessing() const noexcept { return m_stopProcessing; }
    void SetStopProcessing(bool value) noexcept { m_stopProcessing = value; }
    bool ChangeRefs() const noexcept { return m_changeRefs; }
    void SetChangeRefs(bool value) noexcept { m_changeRefs = value; }
    bool Compatible() const noexcept { return m_compatible; }
    void SetCompatible(bool value) noexcept { m_compatible = value; }
    bool GetLatest() const noexcept { return m_getLatest; }
    void SetGetLatest(bool value) noexcept { m_getLatest = value; }
    bool AutoStart() const noexcept { return m_autoStart; }
    void SetAutoStart(bool value) noexcept { m_autoStart = value; }
    const std::string& AllowedSenders() const noexcept { return m_allowedSenders; }
    void SetAllowedSenders(std::string value) { m_allowedSenders = std::move(value); }
    // True when the address is one of AllowedSenders (compared without regard to case).
    bool IsAllowedSender(const std::string& address) const;
    static constexpr std::int32_t DefaultMailSizeLimit = 4096; // kilobytes
    // The largest limit: a mail item tells its size up to 2 GiB - 1 bytes (a larger one tells that),
    // so a limit of 2 GiB or more would let a mail of any size through.
    static constexpr std::int32_t MaxMailSizeLimit = 2097151; // kilobytes, below 2 GiB - 1 bytes
    std::int32_t MailSizeLimit() const noexcept { return m_mailSizeLimit; }
    // Kilobytes; values below 1 give the default, values above MaxMailSizeLimit give that.
    void SetMailSizeLimit(std::int32_t kilobytes) noexcept;
    std::int32_t Interval() const noexcept { return m_interval; }
    // Seconds, kept within 1 to 60.
    void SetInterval(std::int32_t value) noexcept;

    // The registry values (the fourteen of the build options, then AllowedSenders and MailSizeLimit),
    // read and written
    // in one fixed order.
    void LoadSettings();
    // Answers the values the registry did not store, with why.
    std::vector<RegistryTools::Unstored> SaveSettings() const;

    // The parts of VersionComponents: the number at the start of the first, second and third part
    // ("1.2" is 1, 2, 0; "7" is 7, 0, 0; "a.b.c" is 0, 0, 0); missing parts give 0. A number that does
    // not fit in 32 bits raises error 6, as a project's version number does (ProjectNumber).
    std::int32_t Major() const;
    std::int32_t Minor() const;
    std::int32_t Revision() const;

private:
    std::int32_t VersionPart(std::size_t index) const;

    std::string m_versionComponents;
    bool m_debugBuild{false};
    std::string m_autoLaunchName;
    bool m_autoLaunchVBP{false};
    std::string m_watchFolder;
    bool m_autoBuildDependant{false};
    std::string m_replyUser;
    std::int16_t m_replyTo{0};
    std::string m_buildPath;
    bool m_stopProcessing{false};
    bool m_changeRefs{false};
    bool m_compatible{false};
    bool m_getLatest{false};
    bool m_autoStart{false};
    std::int32_t m_interval{0};
    std::string m_allowedSenders;
    std::int32_t m_mailSizeLimit{DefaultMailSizeLimit};
};
