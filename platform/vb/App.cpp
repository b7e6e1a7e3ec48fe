/*
 * Fills the single App object from the executable that /proc/self/exe links to, and turns that
 * executable's Linux folder into a Z: path.
 */
#include "platform/vb/App.h"

#include <filesystem>
#include <system_error>

namespace vb {

std::string WindowsFolderOf(const std::string& linuxFolder) {
    std::string folder = linuxFolder;
    // Strips trailing slashes but keeps a lone "/", so "/opt/bin/" becomes "/opt/bin".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder == "/")
        return "Z:\\";
    for (auto& c : folder)
        if (c == '/')
            c = '\\';
    return "Z:" + folder;
}

AppObject::AppObject() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, every property stays empty.
    if (error)
        return;
    m_exeName = exe.stem().string();
    m_title = m_exeName;
    m_path = WindowsFolderOf(exe.parent_path().string());
}

AppObject& App() {
    static AppObject app;
    return app;
}

} // namespace vb
