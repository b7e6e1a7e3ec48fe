#pragma once
// The build manager's event log: one plain-text file per day, "ddmmyyyy.log", in the folder "Logs"
// beside the program (App.Path). Each line ends in CR LF; a stamped line is
// "[dd/mm/yyyy hh:nn:ss] text", in local time. Lines are only ever appended.
#include <string>

#include "platform/vb/Variant.h"

// The log folder for the program folder, without a closing "\" ("C:\Tools" gives "C:\Tools\Logs",
// a drive's root "C:\" gives "C:\Logs").
std::string LogFolder(const std::string& programFolder);

// One line as WriteLog writes it (without its line end).
std::string LogLine(const std::string& text, bool stamp, vb::Date now);

// The day's file name ("03022001.log").
std::string LogFileName(vb::Date now);

// Appends the line to the day's file, creating the folder when missing; answers the log folder.
// A failure is shown as "Failed to write to log-file :" and the error's description; the caller
// goes on.
std::string WriteLog(const std::string& text, bool stamp = true);
