#pragma once
// AddIn: the add-in module's free procedures, grouped by concern. Each group's procedures live in
// their own AddIn_<concern>.cpp file. The read-only check and the template procedures, which the
// dialogs and tools use too, are in the library below them all (addin/module/AddInModule.h).
//
// Procedures with the standard error report (ErrorReport.h) show it under ": AddIn.<name>" and, after
// Abort, answer what they had decided until then.
#include "addin/module/AddInModule.h"
#include "platform/win/Timers.h"

#include <cstdint>
#include <string>

namespace AddIn {

// ---- Entry, start-up and end (AddIn_startup.cpp) ----

// The add-in's entry, run once whenever the add-in starts (by hand, as the "pilvex" program, or
// loaded into the environment): makes the classes the add-in creates by name creatable (the script
// control, the source-control automation) and enters the add-in in the environment's add-in list.
void Main();
// The entry when the add-in is loaded into the environment's process: the add-in's App values
// (title "Pilvex", its own folder as Path) replace the environment's until EndAddIn puts them back;
// then Main. Does nothing when the add-in has started and not ended since.
void StartInHost(const std::string& folder);
// Whether the add-in has started in the environment's process (StartInHost) and not ended since.
bool IsRunningInHost();
// Makes sure "Pilvex.Connect" is listed in section "Add-Ins32" of "vbaddin.ini": a missing or empty
// value is written as "0" and the user told "<title> has been added to your VB AddIns List."; any
// other value is left alone.
void AddToINI();
// The connection's start-up: shared instances, templates, help file, settings, splash window,
// template folder, progress window and default template. Raises what goes wrong, for the connection
// to report, except once a missing template folder had to be created: from then on errors are
// ignored.
void InitialiseAddIn();
// Ends the add-in as the end of its process would: stops its timers, unloads and releases its
// windows, releases every shared instance and takes back the classes Main made creatable, so that
// nothing of the add-in is left in the environment and its library can be unloaded; the next
// connection starts afresh.
void EndAddIn();

// ---- Auto-save (AddIn_autosave.cpp) ----

// The auto-save timer's routine (the engine's timer calls it every SaveInterval minutes; the four
// values of a timer callback are not used). One tick:
//   1. stops the timer; not connected (no goVBE): auto-saving ends there;
//   2. a command running (the progress window busy) or the environment not in design mode (its
//      main window's caption lacks " [design]"): nothing is saved, the timer starts again;
//   3. with ConfirmSave on, asks "Pilvex is about to autosave your project, do you wish to
//      continue?" (Yes/No/Cancel): No waits for the next tick, Cancel ends auto-saving until the
//      option is set again (the stored option stays);
//   4. shows the progress window "Saving Project" and saves the active project when dirty, then
//      each dirty component, in collection order, each under its own file; an item never saved asks
//      for a file name (Save As titled "Pilvex AutoSave", filtered by its kind, proposing its name),
//      and cancelling that dialog skips only that item. An item that cannot be saved adds the status
//      line "AutoSave could not save <name>: <reason>" and the others go on;
//   5. something saved: the status line "AutoSave Finished hh:nn dd/mmm/yyyy" and the window stays;
//      nothing saved and nothing failed: the window is hidden;
//   6. starts the timer again (one timer: the engine's AutoSave set stops the old one first).
void DoAutoSave(win::HWND hWnd, win::UINT Msg, win::UINT_PTR TimerId, std::uint32_t Time);

} // namespace AddIn
