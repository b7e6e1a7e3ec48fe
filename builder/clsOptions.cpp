/*
 * Reads and writes the build options as text values under SettingsKey through the Read and Write
 * helpers over RegistryTools. LoadSettings turns each stored text into its field: booleans through
 * ReadBoolean, numbers through LeadingNumber, then clamped to the target type's range before the
 * cast and passed through the setters that keep Interval and MailSizeLimit in bounds. SaveSettings
 * writes the same sixteen values in the same order and gathers those the registry would not keep.
 * Sender matching works on AllowedSenders, and the version parts come from VersionComponents.
 */
#include "builder/clsOptions.h"

#include <algorithm>

#include "builder/Compiler.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "shared/RegistryTools.h"

namespace {

std::string Read(const char* name) {
    return RegistryTools::fnsGetRegistryValue(clsOptions::SettingsKey, name);
}
// Keeps the value's name and why when the registry does not store it.
void Write(const char* name, const std::string& value, std::vector<RegistryTools::Unstored>& unstored) {
    // An empty reason means the value was stored; any other reason is kept with the name so the
    // caller can report every failure of one save.
    if (auto why = RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, name, value); !why.empty())
        unstored.push_back({name, std::move(why)});
}

// "TRUE" and "True" both read as True; "-1", "1" and empty text read as False.
bool ReadBoolean(const char* name) {
    return vb::LCase(Read(name)) == "true";
}
void WriteBoolean(const char* name, bool value, std::vector<RegistryTools::Unstored>& unstored) {
    // Writes the "True"/"False" spelling that ReadBoolean reads back as the same value.
    Write(name, value ? "True" : "False", unstored);
}

// The number at the start of the text, rounded halves to even; 0 when it starts with none or the
// number does not fit.
double LeadingNumber(const std::string& text) {
    try {
        return vb::Round(vb::Val(text));
    } catch (const vb::Error&) {
        return 0;
    }
}

} // namespace

void clsOptions::SetInterval(std::int32_t value) noexcept {
    // For example, 0 becomes 1, 61 becomes 60 and -5 becomes 1.
    m_interval = std::clamp<std::int32_t>(value, 1, 60);
}

void clsOptions::SetMailSizeLimit(std::int32_t kilobytes) noexcept {
    // For example, 0 or -3 gives 4096, and 3000000 gives 2097151.
    m_mailSizeLimit = kilobytes > 0 ? std::min(kilobytes, MaxMailSizeLimit) : DefaultMailSizeLimit;
}

void clsOptions::LoadSettings() {
    // The double is clamped before the cast so that a huge stored number still fits in 32 bits:
    // "99999999999" becomes 61 and then 60. The bounds -1 and 61 lie just outside 1 to 60, so
    // SetInterval still moves them inside. "2.5" rounds to 2, "3.5" to 4, and "x" gives 0 and then
    // 1.
    SetInterval(static_cast<std::int32_t>(std::clamp(LeadingNumber(Read("Interval")), -1.0, 61.0)));
    m_autoStart = ReadBoolean("AutoStart");
    m_getLatest = ReadBoolean("GetLatest");
    m_compatible = ReadBoolean("Compatible");
    m_changeRefs = ReadBoolean("ChangeRefs");
    m_stopProcessing = ReadBoolean("StopProcessing");
    m_buildPath = Read("BuildPath");
    m_watchFolder = Read("WatchFolder");
    // Clamped to the 16-bit range before narrowing, so "40000" gives 32767.
    m_replyTo = static_cast<std::int16_t>(std::clamp(LeadingNumber(Read("ReplyTo")), -32768.0, 32767.0));
    m_replyUser = Read("ReplyUser");
    m_autoBuildDependant = ReadBoolean("AutoDependant");
    m_autoLaunchName = Read("AutoLaunch Name");
    m_autoLaunchVBP = ReadBoolean("AutoLaunch VBP");
    m_debugBuild = ReadBoolean("Debug Build");
    m_allowedSenders = Read("AllowedSenders");
    // A negative stored text becomes 0 here, which SetMailSizeLimit then turns into the default.
    SetMailSizeLimit(
        static_cast<std::int32_t>(std::clamp(LeadingNumber(Read("MailSizeLimit")), 0.0, 2147483647.0)));
}

std::vector<RegistryTools::Unstored> clsOptions::SaveSettings() const {
    std::vector<RegistryTools::Unstored> unstored;
    // Decimal text, which LeadingNumber reads back to the same number.
    Write("Interval", std::to_string(m_interval), unstored);
    WriteBoolean("AutoStart", m_autoStart, unstored);
    WriteBoolean("GetLatest", m_getLatest, unstored);
    WriteBoolean("Compatible", m_compatible, unstored);
    WriteBoolean("ChangeRefs", m_changeRefs, unstored);
    WriteBoolean("StopProcessing", m_stopProcessing, unstored);
    Write("BuildPath", m_buildPath, unstored);
    Write("WatchFolder", m_watchFolder, unstored);
    Write("ReplyTo", std::to_string(m_replyTo), unstored);
    Write("ReplyUser", m_replyUser, unstored);
    WriteBoolean("AutoDependant", m_autoBuildDependant, unstored);
    Write("AutoLaunch Name", m_autoLaunchName, unstored);
    WriteBoolean("AutoLaunch VBP", m_autoLaunchVBP, unstored);
    WriteBoolean("Debug Build", m_debugBuild, unstored);
    Write("AllowedSenders", m_allowedSenders, unstored);
    Write("MailSizeLimit", std::to_string(m_mailSizeLimit), unstored);
    return unstored;
}

bool clsOptions::IsAllowedSender(const std::string& address) const {
    // An empty or blank address is refused, so empty entries such as the one in "x;;y" can never
    // match.
    const std::string wanted = vb::LCase(vb::Trim(address));
    if (wanted.empty())
        return false;
    std::string names = m_allowedSenders;
    // Commas become semicolons so that a single Split handles both separators: "one,two;three"
    // gives three names.
    std::replace(names.begin(), names.end(), ',', ';');
    for (const auto& name : vb::Split(names, ";"))
        if (vb::LCase(vb::Trim(name)) == wanted)
            return true;
    return false;
}

std::int32_t clsOptions::VersionPart(std::size_t index) const {
    const auto parts = vb::Split(m_versionComponents, ".");
    // An index past the last part gives 0, so for "1.2" index 2 gives 0.
    if (index >= parts.size())
        return 0;
    return ProjectNumber(parts[index]);
}

std::int32_t clsOptions::Major() const {
    return VersionPart(0);
}
std::int32_t clsOptions::Minor() const {
    return VersionPart(1);
}
std::int32_t clsOptions::Revision() const {
    return VersionPart(2);
}
