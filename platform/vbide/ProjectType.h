#pragma once
// A project's type, and the name VB gives its compiled file when the project file names none (no
// "ExeName32" line): the project's name with the extension of its type, ".exe" for a standard or
// ActiveX EXE, ".dll" for an ActiveX DLL, ".ocx" for an ActiveX control. A project file without a
// "Name" line is named "Project1".
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/vb/Text.h"

namespace vbide {

enum vbext_ProjectType : int {
    vbext_pt_StandardExe = 0,
    vbext_pt_ActiveXExe = 1,
    vbext_pt_ActiveXDll = 2,
    vbext_pt_ActiveXControl = 3,
};

inline constexpr const char* kDefaultProjectName = "Project1";

// The type a project file's "Type" value names (without quotes, any case); a standard EXE for any
// other value.
inline vbext_ProjectType ProjectTypeNamed(std::string_view type) {
    if (vb::EqualsNoCase(type, "OleExe"))
        return vbext_pt_ActiveXExe;
    if (vb::EqualsNoCase(type, "OleDll"))
        return vbext_pt_ActiveXDll;
    if (vb::EqualsNoCase(type, "Control"))
        return vbext_pt_ActiveXControl;
    return vbext_pt_StandardExe;
}

// The compiled file's name for a project that names none; an empty name counts as "Project1".
inline std::string DefaultBuildFileName(std::string_view name, vbext_ProjectType type) {
    static constexpr std::array extensions{".exe", ".exe", ".dll", ".ocx"};
    return std::string(name.empty() ? std::string_view(kDefaultProjectName) : name) +
           extensions.at(static_cast<std::size_t>(type));
}

} // namespace vbide
