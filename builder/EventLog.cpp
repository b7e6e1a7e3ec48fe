#include "builder/EventLog.h"

#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/ResumeNext.h"
#include "platform/win/Files.h"

std::string LogFolder(const std::string& programFolder) {
    if (!programFolder.empty() && programFolder.back() == '\\')
        return programFolder + "Logs";
    return programFolder + "\\Logs";
}

std::string LogLine(const std::string& text, bool stamp, vb::Date now) {
    if (!stamp)
        return text;
    return "[" + vb::Format(vb::Variant(now), "dd/mm/yyyy hh:nn:ss") + "] " + text;
}

std::string LogFileName(vb::Date now) {
    return vb::Format(vb::Variant(now), "ddmmyyyy") + ".log";
}

std::string WriteLog(const std::string& text, bool stamp) {
    std::string folder = LogFolder(vb::App().Path());
    try {
        // Another build manager started at the same moment may create the folder between the test
        // and MkDir; opening the file below says whether the folder is there.
        if (!win::FileExists(folder))
            vb::ResumeNext([&] { win::MkDir(folder); });
        win::TextFile file(folder + "\\" + LogFileName(vb::Now()), win::OpenMode::Append);
        file.Print(LogLine(text, stamp, vb::Now()));
        file.Close();
    } catch (const vb::Error& error) {
        ui::MsgBox("Failed to write to log-file :" + error.Description(), ui::vbOKOnly);
    }
    return folder;
}
