/*
 * Builds the com::BuiltFile description of a project's compiled output from its project-file
 * settings and its code modules. ValueOf reads unquoted settings with defaults. A standard EXE
 * stops after name, type and version; other project types also get a type library identifier and
 * one entry per exposed class module or user control. CompatibleFile is read only in modes "1" and
 * "2", and its identifiers replace new ones: the type library in both modes, class and interface
 * identifiers only in mode "2".
 */
#include "platform/vbide/BuiltComponent.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/FileAccess.h"
#include "platform/vbide/Members.h"
#include "platform/vbide/ProjectFile.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBProject.h"

#include <optional>

namespace vbide {
namespace {

std::string ValueOf(const VBProject& project, std::string_view key, const std::string& fallback = {}) {
    auto value = project.File().Value(key);
    // An absent key gives the fallback, but a key that is present with an empty value gives the
    // empty string.
    return value ? Unquote(*value) : fallback;
}

bool IsExposed(CodeModule& module) {
    for (const auto& line : module.AllLinesForSave()) {
        std::string text(vb::TrimBlanks(line));
        // Only spaces are removed here, after the ends are trimmed, so "Attribute VB_Exposed =
        // True" compares equal, with case folded.
        std::erase(text, ' ');
        if (vb::EqualsNoCase(text, "AttributeVB_Exposed=True"))
            return true;
    }
    return false;
}

std::vector<std::string> PublicProperties(CodeModule& module) {
    std::vector<std::string> names;
    for (const auto& member : module.Members())
        if ((member.Type == vbext_mt_Property || member.Type == vbext_mt_Variable) &&
            member.Scope != vbext_Private)
            names.push_back(member.Name);
    return names;
}

// The file the project keeps compatibility with, when it has one that reads.
std::optional<com::BuiltFile> CompatibleFile(const VBProject& project) {
    const std::string path = ValueOf(project, "CompatibleEXE32");
    if (path.empty())
        return std::nullopt;
    try {
        return com::BuiltFile::Read(files::Combine(project.Folder(), path));
    } catch (const vb::Error&) {
        return std::nullopt;
    }
}

} // namespace

com::BuiltFile BuiltFileOf(VBProject& project) {
    com::BuiltFile file;
    file.project = project.Name();
    file.type = ValueOf(project, "Type", "Exe");
    const std::string major = ValueOf(project, "MajorVer", "1");
    const std::string minor = ValueOf(project, "MinorVer", "0");
    // With MajorVer 2, MinorVer 1 and no RevisionVer this gives "2.1.0"; the type library version
    // takes only "2.1".
    file.version = major + "." + minor + "." + ValueOf(project, "RevisionVer", "0");
    if (project.Type() == vbext_pt_StandardExe)
        return file;

    const std::string mode = ValueOf(project, "CompatibleMode", "0");
    const auto compatible = mode == "1" || mode == "2" ? CompatibleFile(project) : std::nullopt;
    // The old type library identifier is kept only when the compatible file read and recorded one;
    // otherwise a fresh GUID is used.
    file.typeLib = compatible && compatible->typeLib ? *compatible->typeLib : com::GUID::New();
    file.typeLibVersion = major + "." + minor;
    auto components = project.VBComponents();
    for (long i = 1; i <= components->Count(); ++i) {
        auto component = components->Item(i);
        if (component->Type() != vbext_ct_ClassModule && component->Type() != vbext_ct_UserControl)
            continue;
        auto* module = component->CodeModule();
        if (!module || !IsExposed(*module))
            continue;
        com::BuiltClass built{component->Name(),         com::GUID::New(),
                              com::GUID::New(),          file.project + "." + component->Name(),
                              PublicProperties(*module), component->Type() == vbext_ct_UserControl};
        // Identifiers are carried over only in binary mode and only for a class the old file lists
        // by the same name; any other class keeps its new pair.
        if (const auto* kept = mode == "2" && compatible ? compatible->FindClass(built.name) : nullptr) {
            built.clsid = kept->clsid;
            built.iid = kept->iid;
        }
        file.classes.push_back(std::move(built));
    }
    return file;
}

} // namespace vbide
