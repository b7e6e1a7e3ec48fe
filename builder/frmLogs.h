#pragma once
// frmLogs: the event log viewer. It lists the days for which a log file exists in its folder and
// shows the chosen day's file whole. Modeless; it stays open until closed, also after the main window.
#include <string>

#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "shared/Divider.h"

class frmLogs : public ui::Form {
public:
    ui::ControlArray<ui::Label> lblHeader{this, "lblHeader"};
    ui::ComboBox cboLogDate{this, "cboLogDate"};
    ui::TextBox txtLog{this, "txtLog"};
    YornDivider YornDivider1{this, "YornDivider1"};
    ui::CommandButton cmdClose{this, "cmdClose"};

    frmLogs();

    // The folder whose log files are listed; always read back with a closing "\".
    const std::string& LogFilePath() const noexcept { return msLogFilePath; }
    void SetLogFilePath(const std::string& value);

    // Fills the day list (folder listing order) and shows the viewer.
    void ShowLogs();
    // Puts a file's whole text into txtLog, or "Error loading logfile :" and the reason.
    void LoadLogFile(const std::string& path);

private:
    void cboLogDate_Click();
    void cmdClose_Click();

    std::string msLogFilePath;
};
