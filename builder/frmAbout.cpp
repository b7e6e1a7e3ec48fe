/*
 * Provides the About dialog. The constructor lays out its controls and connects the two button
 * handlers. Form_Load then fills the caption, title and version from vb::App. The System Info
 * button looks up the path of the system information program with GetKeyValue, first as a full
 * path and then as a folder, and starts that program; when no path is found, a message is shown
 * instead.
 */
#include "builder/frmAbout.h"

#include <vector>

#include "builder/Icons.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/win/Files.h"
#include "platform/win/Process.h"
#include "shared/ErrorReport.h"

frmAbout::frmAbout() : Form("frmAbout", {"Tahoma", 8.25}) {
    SetBorderStyle(ui::vbFixedDialog);
    SetClientSize(5730, 3495);
    Image1.SetPicture(IconPicture(11));
    Image1.Move(240, 240, 480, 480);
    lblTitle.SetCaption("Application Title");
    lblTitle.SetFont({"Tahoma", 12, true});
    lblTitle.Move(1050, 240, 4440, 480);
    lblVersion.SetCaption("Version");
    lblVersion.Move(1050, 780, 4440, 225);
    lblDescription.SetCaption(
        "Plindor makes the task of managing multiple builds an absolute breeze. See the "
        "Pilvex help for more information");
    lblDescription.SetWordWrap(true);
    lblDescription.Move(1050, 1125, 4440, 1170);
    lblDisclaimer.SetCaption("");
    lblDisclaimer.Move(255, 2625, 3870, 705);
    cmdOK.SetCaption("OK");
    cmdOK.SetDefault(true);
    // Making OK both Default and Cancel lets either Enter or Esc close the dialog.
    cmdOK.SetCancel(true);
    cmdOK.Move(4245, 2625, 1260, 345);
    cmdSysInfo.SetCaption("&System Info...");
    cmdSysInfo.Move(4260, 3075, 1245, 345);
    cmdOK.Click.Handle(this, &frmAbout::cmdOK_Click);
    cmdSysInfo.Click.Handle(this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::Form_Load() {
    // The dialog caption becomes "About " plus the title, and the version label is built from
    // three numbers: Major 1, Minor 2 and Revision 3 give "Version 1.2.3".
    ErrorReport::RunSteps(": frmAbout.Form_Load",
                          {
                              {10, [&] { SetCaption("About " + vb::App().Title()); }},
                              {20,
                               [&] {
                                   const auto& app = vb::App();
                                   lblVersion.SetCaption("Version " + std::to_string(app.Major()) + "." +
                                                         std::to_string(app.Minor()) + "." +
                                                         std::to_string(app.Revision()));
                               }},
                              {30, [&] { lblTitle.SetCaption(vb::App().Title()); }},
                          });
}

void frmAbout::cmdOK_Click() {
    ErrorReport::RunSteps(": frmAbout.cmdOK_Click", {
                                                        {10, [&] { Unload(); }},
                                                    });
}

void frmAbout::cmdSysInfo_Click() {
    ErrorReport::RunSteps(": frmAbout.cmdSysInfo_Click", {
                                                             {10, [&] { StartSysInfo(); }},
                                                         });
}

std::string frmAbout::SysInfoPath() {
    std::string path;
    // The PATH value is used as a full program path without checking that the file exists; the
    // MSINFO value is a folder, and the program in it is used only if the file is there.
    if (GetKeyValue(win::HKEY_LOCAL_MACHINE, MsInfoKey, "PATH", path))
        return path;
    if (GetKeyValue(win::HKEY_LOCAL_MACHINE, MsInfoLocationKey, "MSINFO", path)) {
        std::string program = path + "\\MSINFO32.EXE";
        if (win::FileExists(program))
            return program;
    }
    return {};
}

void frmAbout::StartSysInfo() {
    bool started = false;
    // started turns true only after Shell has been called with a found path, so an empty path
    // leaves it false and brings up the message below.
    vb::ResumeNext([&] {
        const std::string program = SysInfoPath();
        if (!program.empty()) {
            // The path is quoted so that spaces in folder names do not break the command line.
            m_sysInfoProcess = win::Shell("\"" + program + "\"", win::vbNormalFocus);
            started = true;
        }
    });
    if (!started)
        ui::MsgBox("System Information Is Unavailable At This Time", ui::vbOKOnly);
}

bool frmAbout::GetKeyValue(win::HKEY root, const std::string& keyPath, const std::string& valueName,
                           std::string& value) {
    // Cleared first, so every false return leaves value empty.
    value.clear();
    win::HKEY key{};
    if (win::RegOpenKeyEx(root, keyPath, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return false;
    // Holds up to 1024 bytes; a longer value makes the query fail, and the method then returns
    // false.
    std::vector<win::BYTE> buffer(1024, 0);
    win::DWORD size = static_cast<win::DWORD>(buffer.size());
    win::DWORD type = 0;
    const auto status = win::RegQueryValueEx(key, valueName, nullptr, &type, buffer.data(), &size);
    // The key is closed before the status is checked, so it is closed on every path once it has
    // been opened.
    win::RegCloseKey(key);
    // Only string types are accepted; an expandable string is returned unexpanded.
    if (status != win::ERROR_SUCCESS || (type != win::REG_SZ && type != win::REG_EXPAND_SZ))
        return false;
    // size counts the bytes written, usually including the terminator: "abc" arrives as 4 bytes
    // and becomes 3 characters after the final NUL is dropped.
    std::string text(reinterpret_cast<const char*>(buffer.data()), size);
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    value = text;
    return true;
}
