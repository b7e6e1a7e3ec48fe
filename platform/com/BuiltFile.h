#pragma once
// com::BuiltFile: the file the compiler stand-in builds from a project (the ".exe", ".dll" or ".ocx"
// that VB would make), and its registration.
//
// The file is text, one "key=value" line each, CR LF line ends:
//
//   TAMSIK-BUILT 1
//   Project=DemoLib                          the project's Name
//   Type=OleDll                              the project's Type (Exe, OleDll, OleExe, Control)
//   Version=1.0.3                            MajorVer.MinorVer.RevisionVer
//   TypeLib={A0...} 1.0                      the type library and its version (none for Type=Exe)
//   Class=COrder {clsid} {iid} DemoLib.COrder
//   Property=COrder Total                    a public property (or public variable) of a class
//   UserControl=ctlGauge                     the class is a user control (hosted on forms)
//
// A class is a public class module (VB_Exposed) or a public user control; its interface is the
// class's default interface "_<class>". Lines the reader does not know are skipped, so later
// versions can add lines.
//
// Registration writes, under HKEY_CLASSES_ROOT, the type library (TypeLib\{libid}\<version>, with
// the file as its path), each interface (Interface\{iid} with its TypeLib) and each class
// (CLSID\{clsid} with InprocServer32, or LocalServer32 for an ActiveX EXE, and <ProgID>\Clsid), so
// that reference checks and object creation see built components. Unregistering removes them.
#include "platform/com/Guid.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com {

struct BuiltClass {
    std::string name;
    GUID clsid;
    GUID iid;
    std::string progId;
    std::vector<std::string> properties;
    bool userControl{false};
};

struct BuiltFile {
    std::string project;
    std::string type;
    std::string version;
    std::optional<GUID> typeLib;
    std::string typeLibVersion{"1.0"};
    std::vector<BuiltClass> classes;

    std::string Write() const;
    // Raises 321 "Invalid file format" for text that is not a built file.
    static BuiltFile Parse(std::string_view text);
    // Reads a file by its Windows path: 53 when missing, 75 when unreadable or not a regular file (a
    // pipe, a device), 7 when larger than kMaxBytes, 321 when not a built file.
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
    static BuiltFile Read(std::string_view windowsPath);

    const BuiltClass* FindClass(std::string_view name) const;
    const BuiltClass* FindClass(const GUID& clsid) const;
};

// Registers the file's type library, interfaces and classes, the file being at `windowsPath`.
void RegisterBuiltFile(const BuiltFile& file, const std::string& windowsPath);
void UnregisterBuiltFile(const BuiltFile& file);

} // namespace com
