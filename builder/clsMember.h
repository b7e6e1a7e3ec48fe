#pragma once
// clsMember: one Visual Basic project of the open build project, as AddProject read it from its
// project file; colMembers: the main window's keyed collection of them.
//
// A plain record: every accessor only stores or returns its value. A new member has empty texts,
// False and empty collections (never missing ones). Members are filled once by ReadVBProject
// (VBProjectFile.h) and not changed afterwards; reloading a project means a new member.
//
// colMembers is keyed by the project file path; keys compare without regard to case, so one project
// file is one member whatever the case of its path. Its order is the order of loading.
#include <memory>
#include <string>
#include <vector>

#include "platform/vb/Collection.h"

class clsMember {
public:
    bool BinaryCompat() const noexcept { return m_binaryCompat; }
    void SetBinaryCompat(bool value) noexcept { m_binaryCompat = value; }
    // File names (without folder) of the project's user controls and classes.
    const std::vector<std::string>& UserControls() const noexcept { return m_userControls; }
    void SetUserControls(std::vector<std::string> value) { m_userControls = std::move(value); }
    const std::string& VSSProject() const noexcept { return m_vssProject; }
    void SetVSSProject(std::string value) { m_vssProject = std::move(value); }
    const std::string& Compatibility() const noexcept { return m_compatibility; }
    void SetCompatibility(std::string value) { m_compatibility = std::move(value); }
    const std::string& Version() const noexcept { return m_version; }
    void SetVersion(std::string value) { m_version = std::move(value); }
    const std::string& MemberType() const noexcept { return m_memberType; }
    void SetMemberType(std::string value) { m_memberType = std::move(value); }
    const std::string& EXEName() const noexcept { return m_exeName; }
    void SetEXEName(std::string value) { m_exeName = std::move(value); }
    const std::string& BuildName() const noexcept { return m_buildName; }
    void SetBuildName(std::string value) { m_buildName = std::move(value); }
    const std::string& Name() const noexcept { return m_name; }
    void SetName(std::string value) { m_name = std::move(value); }
    const std::string& path() const noexcept { return m_path; }
    void Setpath(std::string value) { m_path = std::move(value); }
    // Absolute paths of the project's modules and forms.
    const std::vector<std::string>& Members() const noexcept { return m_members; }
    void SetMembers(std::vector<std::string> value) { m_members = std::move(value); }
    // "Reference" and "Object" values as written, less double quotes, in file order.
    const std::vector<std::string>& Refs() const noexcept { return m_refs; }
    void SetRefs(std::vector<std::string> value) { m_refs = std::move(value); }
    const std::vector<std::string>& Objects() const noexcept { return m_objects; }
    void SetObjects(std::vector<std::string> value) { m_objects = std::move(value); }

private:
    bool m_binaryCompat{false};
    std::vector<std::string> m_userControls;
    std::string m_vssProject;
    std::string m_compatibility;
    std::string m_version;
    std::string m_memberType;
    std::string m_exeName;
    std::string m_buildName;
    std::string m_name;
    std::string m_path;
    std::vector<std::string> m_members;
    std::vector<std::string> m_refs;
    std::vector<std::string> m_objects;
};

using MemberCollection = vb::KeyedCollection<std::shared_ptr<clsMember>>;
