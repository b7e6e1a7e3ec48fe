/*
 * Builds the log viewer's controls in code and wires its two handlers. It then lists the folder's
 * ".log" files by name, without the extension, in a drop-down, and loads the chosen one into the
 * multi-line box. SetLogFilePath has to come before ShowLogs, since both the listing and each load
 * join msLogFilePath with a file name. Every handler runs its work as numbered steps through
 * ErrorReport::RunSteps under a ": frmLogs." tag.
 */
#include "builder/frmLogs.h"

#include "builder/FileNames.h"
#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "shared/ErrorReport.h"

frmLogs::frmLogs() : Form("frmLogs", {"Tahoma", 8.25}) {
    SetCaption("Plindor Event Log");
    SetClientSize(10050, 5115);
    auto& pick = lblHeader.Add(0);
    pick.SetCaption("Please select a day to view logs");
    pick.Move(120, 120, 4000, 255);
    cboLogDate.SetStyle(2);
    cboLogDate.Move(120, 400, 3000);
    auto& info = lblHeader.Add(1);
    info.SetCaption("Log Information for that day");
    info.Move(120, 840, 4000, 255);
    txtLog.SetMultiLine(true);
    txtLog.SetScrollBars(3);
    txtLog.Move(120, 1120, 9810, 3255);
    YornDivider1.InitNew();
    YornDivider1.SetCaption("");
    YornDivider1.SetFont({"Tahoma", 8.25});
    YornDivider1.Move(120, 4455, 9810, 195);
    cmdClose.SetCaption("Close");
    cmdClose.Move(8610, 4695, 1320, 330);
    cmdClose.SetCancel(true);
    cboLogDate.Click.Handle(this, &frmLogs::cboLogDate_Click);
    cmdClose.Click.Handle(this, &frmLogs::cmdClose_Click);
}

void frmLogs::SetLogFilePath(const std::string& value) {
    ErrorReport::RunSteps(": frmLogs.LogFilePath",
                          {
                              {10,
                               [&] {
                                   msLogFilePath = value;
                                   // Ensures a trailing backslash so file names can be appended:
                                   // "C:\Logs" becomes "C:\Logs\", "C:\Logs\" stays as it is, and
                                   // an empty value becomes "\".
                                   if (msLogFilePath.empty() || msLogFilePath.back() != '\\')
                                       msLogFilePath += '\\';
                               }},
                          });
}

void frmLogs::ShowLogs() {
    ErrorReport::RunSteps(": frmLogs.ShowLogs",
                          {
                              {10, [&] { cboLogDate.Clear(); }},
                              {20,
                               [&] {
                                   // Strips the four characters of ".log", so "monday.log" is
                                   // listed as "monday"; cboLogDate_Click adds the extension back
                                   // when loading.
                                   for (const auto& name : win::ListDir(msLogFilePath + "*.log"))
                                       cboLogDate.AddItem(name.substr(0, name.size() - 4));
                               }},
                              {30,
                               [&] {
                                   // ZOrder(0) also brings an already open viewer to the front.
                                   Show(ui::vbModeless);
                                   ZOrder(0);
                               }},
                          });
}

void frmLogs::LoadLogFile(const std::string& path) {
    try {
        // A vb::Error from reading is shown in the box instead of reaching the caller, so a
        // missing or unreadable file never escapes this method.
        txtLog.SetText(win::ReadFileBytes(win::ToNative(path), kMaxModuleFileSize));
    } catch (const vb::Error& error) {
        txtLog.SetText("Error loading logfile :" + error.Description());
    }
}

void frmLogs::cboLogDate_Click() {
    ErrorReport::RunSteps(": frmLogs.cboLogDate_Click",
                          {
                              {10, [&] { LoadLogFile(msLogFilePath + cboLogDate.Text() + ".log"); }},
                          });
}

void frmLogs::cmdClose_Click() {
    ErrorReport::RunSteps(": frmLogs.cmdClose_Click", {
                                                          {10, [&] { Unload(); }},
                                                      });
}
