#include "platform/sourcesafe/ItemState.h"

#include "platform/sourcesafe/LocalFiles.h"
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/Store.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Text.h"

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace sourcesafe {
namespace {

// The ini file that auxPath names, when there is one.
std::optional<fs::path> IniNamedBy(const std::string& auxPath) {
    if (auxPath.empty())
        return std::nullopt;
    fs::path path;
    if (vb::ResumeNextReporting(
            [&] { path = auxPath.front() == '/' ? fs::path(auxPath) : NativePath(auxPath); }))
        return std::nullopt; // not a path of this machine
    std::error_code ec;
    if (fs::is_directory(path, ec))
        path /= kIniFileName;
    if (fs::is_regular_file(path, ec))
        return path;
    return std::nullopt;
}

} // namespace

ItemState ItemStateOf(const std::string& auxPath, const std::string& spec) {
    try {
        const auto named = IniNamedBy(auxPath); // the default is looked for only when needed
        const SrcSafeIni ini = SrcSafeIni::Read(named ? *named : DefaultIniPath());
        Store store(ini.dataFile);
        const auto item = store.Find(spec);
        if (!item || item->type != ItemType::File)
            return ItemState::NotControlled;
        const auto checkout = store.Checkout(item->id);
        if (!checkout)
            return ItemState::CheckedIn;
        return vb::EqualsAsciiNoCase(checkout->userName, MachineUserName()) ? ItemState::CheckedOutToMe
                                                                            : ItemState::CheckedOutToOther;
    } catch (const std::exception&) {
        return ItemState::NotControlled; // no database to ask, or a damaged one
    }
}

} // namespace sourcesafe
