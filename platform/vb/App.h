#pragma once
// vb::App(): VB's App object, the running program's description.
//
// One instance per process. Defaults, taken from the running executable (/proc/self/exe):
//   EXEName  the executable's file name without its extension ("Plindor")
//   Title    the same as EXEName until the program sets it
//   Path     the executable's folder in Windows form, without a trailing backslash except for a
//            drive's root: the Linux folder behind "Z:" with "\" for "/" ("/opt/tamsik/bin" is
//            "Z:\opt\tamsik\bin"). A program installed under the machine folder's drive_c sets Path
//            itself (with platform/win's path mapping), since this library knows no drive table.
//   HelpFile ""; Major, Minor, Revision 0; ProductName, FileDescription, CompanyName, Comments "".
// Every property has a setter; tests set what they rely on.
#include <string>

namespace vb {

class AppObject {
public:
    AppObject();

    const std::string& Title() const noexcept { return m_title; }
    void SetTitle(std::string value) { m_title = std::move(value); }
    const std::string& Path() const noexcept { return m_path; }
    void SetPath(std::string value) { m_path = std::move(value); }
    const std::string& EXEName() const noexcept { return m_exeName; }
    void SetEXEName(std::string value) { m_exeName = std::move(value); }
    const std::string& HelpFile() const noexcept { return m_helpFile; }
    void SetHelpFile(std::string value) { m_helpFile = std::move(value); }

    int Major() const noexcept { return m_major; }
    void SetMajor(int value) noexcept { m_major = value; }
    int Minor() const noexcept { return m_minor; }
    void SetMinor(int value) noexcept { m_minor = value; }
    int Revision() const noexcept { return m_revision; }
    void SetRevision(int value) noexcept { m_revision = value; }

    const std::string& ProductName() const noexcept { return m_productName; }
    void SetProductName(std::string value) { m_productName = std::move(value); }
    const std::string& FileDescription() const noexcept { return m_fileDescription; }
    void SetFileDescription(std::string value) { m_fileDescription = std::move(value); }
    const std::string& CompanyName() const noexcept { return m_companyName; }
    void SetCompanyName(std::string value) { m_companyName = std::move(value); }
    const std::string& Comments() const noexcept { return m_comments; }
    void SetComments(std::string value) { m_comments = std::move(value); }

private:
    std::string m_title;
    std::string m_path;
    std::string m_exeName;
    std::string m_helpFile;
    int m_major{0};
    int m_minor{0};
    int m_revision{0};
    std::string m_productName;
    std::string m_fileDescription;
    std::string m_companyName;
    std::string m_comments;
};

AppObject& App();

// The Windows form of a Linux folder as App.Path gives it by default ("/a/b" is "Z:\a\b", "/" is
// "Z:\").
std::string WindowsFolderOf(const std::string& linuxFolder);

} // namespace vb
