#pragma once
// frmAbout: the build manager's About box, shown modeless from Help > About. It shows the program's
// title and version and offers "&System Info...", which starts the System Information tool found
// through the registry (HKLM "SOFTWARE\Microsoft\Shared Tools\MSINFO" "PATH", else the folder in
// "SOFTWARE\Microsoft\Shared Tools Location" "MSINFO" holding "MSINFO32.EXE").
//
// Choices of this implementation:
//   - The registry keys are opened for reading only; the box never writes them.
//   - GetKeyValue answers True only for text values (REG_SZ and REG_EXPAND_SZ); any other type, like a
//     missing value, answers False with an empty text. An empty text value is read as the empty text.
//   - The tool's path is started quoted, so a folder with blanks works.
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/win/Registry.h"

class frmAbout : public ui::Form {
public:
    static constexpr const char* MsInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    static constexpr const char* MsInfoLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";

    ui::Image Image1{this, "Image1"};
    ui::Label lblTitle{this, "lblTitle"};
    ui::Label lblVersion{this, "lblVersion"};
    ui::Label lblDescription{this, "lblDescription"};
    ui::Label lblDisclaimer{this, "lblDisclaimer"};
    ui::CommandButton cmdOK{this, "cmdOK"};
    ui::CommandButton cmdSysInfo{this, "cmdSysInfo"};

    frmAbout();

    // Starts the System Information tool, or says that it is unavailable.
    void StartSysInfo();
    // Reads a text value of a key opened for reading; false (and an empty value) when it cannot.
    static bool GetKeyValue(win::HKEY root, const std::string& keyPath, const std::string& valueName,
                            std::string& value);
    // The process id of the tool this box started last; 0 when none was started.
    long SysInfoProcess() const noexcept { return m_sysInfoProcess; }

protected:
    void Form_Load() override;

private:
    void cmdOK_Click();
    void cmdSysInfo_Click();
    // The tool's program path from the registry; empty when neither entry leads to one.
    static std::string SysInfoPath();

    long m_sysInfoProcess{0};
};
