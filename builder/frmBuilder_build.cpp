// Compiling: one project with the VB program's command line (MakeProject), the build run over the
// queue, the single builds of the queue and the tree, the registration script, and bringing a
// project's references up to date before it is compiled.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "builder/Compiler.h"
#include "builder/FileNames.h"
#include "builder/ReferenceUpdate.h"
#include "builder/RegistrationScript.h"
#include "builder/VBProjectFile.h"
#include "builder/frmBuilder.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/GuidReader.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StateScopes.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/Timers.h"
#include "shared/ErrorReport.h"
#include "shared/RegistryTools.h"

// Disables, while a build waits, the commands that would change the queue, the open build project
// or the shared build log, and puts each back as it was. Scopes nest.
class BusyScope {
public:
    explicit BusyScope(frmBuilder& window) : m_window(window) {
        for (ui::Menu* entry :
             {&window.mnuFileNew, &window.mnuFileOpen, &window.mnuFileBuild, &window.mnuQueueBuild,
              &window.mnuQueueRemove, &window.mnuQueueEmpty, &window.mnuQueueMoveUp, &window.mnuQueueMoveDown,
              &window.mnuQueueArrange, &window.mnuTreePopupRemoveProject, &window.mnuTreePopupBuildNow})
            Disable(*entry);
        for (ui::Menu* recent : window.mnuFileMRU.Elements())
            Disable(*recent);
        ++window.m_busy;
    }
    ~BusyScope() { --m_window.m_busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    void Disable(ui::Menu& entry) { m_disabled.emplace_back(entry, false); }

    frmBuilder& m_window;
    std::vector<ui::EnabledScope> m_disabled;
};

namespace {

constexpr const char* kRunSource = ": frmBuilder.mnuFileBuild_Click";

constexpr const char* kNoVBProgram =
    "No VB program is set, so nothing was built. Register the development environment under "
    "HKEY_CLASSES_ROOT\\VisualBasic.Project\\shell\\open\\command, or choose its program when asked for it.";

// Nothing was built because the registry, where the VB program is set, cannot be read: `why` names
// its file and the reason.
std::string NoRegistryMessage(const std::string& why) {
    return "The registry cannot be read, so no VB program was found and nothing was built: " + why;
}

void Message(const std::string& prompt, int style = ui::vbOKOnly) {
    ui::MsgBox(prompt, style);
}

// A project's debug settings as they were before the run switched them.
struct KeptDebugSettings {
    std::string Path;
    std::int32_t Optimization{0};
    std::int32_t DebugInfo{0};
};

// The keys a debug build switches, with the value it writes into each for its compile.
struct DebugKey {
    const char* Name;
    const char* DebugValue;
    std::int32_t KeptDebugSettings::*Kept;
};
constexpr DebugKey kDebugKeys[] = {{"OptimizationType", "2", &KeptDebugSettings::Optimization},
                                   {"CodeViewDebugInfo", "-1", &KeptDebugSettings::DebugInfo}};

// Where a debug build records the project's own settings while its own are in the file: a value
// named by the project file's full path, "<process id> <OptimizationType> <CodeViewDebugInfo> <start>
// <boot id>" (the recording process as win::ProcessIdentity knows it; a record of an earlier version
// has no start and no boot, and its process is known by its id alone); an empty value is no record.
constexpr const char* kDebugBuildsKey = "HKEY_CURRENT_USER\\Software\\Harvel\\Plindor\\Debug Builds";

// The record's name: the project file's full path as this machine finds it, whatever folder the
// build project was opened from.
std::string DebugRecordName(const std::string& path) {
    std::error_code ec;
    const auto native = std::filesystem::weakly_canonical(win::ToNative(path), ec);
    return ec ? path : win::ToWindows(native);
}

void ForgetDebugSettings(const std::string& path) {
    RegistryTools::subSetRegistryValue(kDebugBuildsKey, DebugRecordName(path), "");
}

struct DebugRecord {
    win::ProcessIdentity Recorder;
    KeptDebugSettings Kept;
};

// The project's record; nullopt when there is none (or it cannot be read as one).
std::optional<DebugRecord> ReadDebugRecord(const std::string& path) {
    std::istringstream text(RegistryTools::fnsGetRegistryValue(kDebugBuildsKey, DebugRecordName(path)));
    DebugRecord record{{}, {path}};
    if (!(text >> record.Recorder.pid >> record.Kept.Optimization >> record.Kept.DebugInfo))
        return std::nullopt;
    if (text >> record.Recorder.started)
        text >> record.Recorder.boot;
    return record;
}

bool RecordedByThisProcess(const win::ProcessIdentity& recorder) {
    const auto self = win::ThisProcess();
    return recorder.started == 0 ? recorder.pid == self.pid : recorder == self;
}

// Records the settings before they are switched; false when the record could not be written (read
// back to be sure: the registry's writes report nothing).
bool RecordDebugSettings(const KeptDebugSettings& kept) {
    const auto self = win::ThisProcess();
    std::string record = std::to_string(self.pid) + " " + std::to_string(kept.Optimization) + " " +
                         std::to_string(kept.DebugInfo) + " " + std::to_string(self.started);
    if (!self.boot.empty())
        record += " " + self.boot;
    const std::string name = DebugRecordName(kept.Path);
    RegistryTools::subSetRegistryValue(kDebugBuildsKey, name, record);
    return RegistryTools::fnsGetRegistryValue(kDebugBuildsKey, name) == record;
}

// Answers 0 or the run-time error number of the first write that failed. A key that the project
// does not have was never switched.
long RestoreDebugSettings(const KeptDebugSettings& kept) {
    long first = 0;
    for (const auto& key : kDebugKeys)
        if (const long error = SetVBPValue(kept.Path, key.Name, std::to_string(kept.*key.Kept));
            error != 0 && error != vbpKeyNotFound && first == 0)
            first = error;
    if (first == 0)
        ForgetDebugSettings(kept.Path);
    return first;
}

// "OptimizationType=0 and CodeViewDebugInfo=0".
std::string Joined(const std::vector<std::string>& settings) {
    std::string text;
    for (const auto& setting : settings)
        text += (text.empty() ? "" : " and ") + setting;
    return text;
}

// A record that a build of another process left, when that process has ended: the build was
// interrupted between switching the settings and putting them back. Each key that still holds what
// the debug build wrote gets the project's own back; one that holds another value was changed by
// the user since and stays, and one that holds the project's own (or is missing) was never switched
// or is back already. What was done goes to the log.
void PutBackLeftDebugSettings(const std::string& path, const std::function<void(const std::string&)>& log) {
    const auto record = ReadDebugRecord(path);
    if (!record || RecordedByThisProcess(record->Recorder) || win::IsRunning(record->Recorder))
        return;
    std::vector<std::string> changedKeys, changedOwn, putBack, notPutBack;
    long error = 0;
    for (const auto& key : kDebugKeys) {
        const std::string own = std::to_string(record->Kept.*key.Kept);
        const VBPValue now = GetVBPValue(path, key.Name);
        if (now.Error != 0)
            return; // the record stays for a build that can read the file
        if (!now.Found || now.Value == own)
            continue;
        const std::string setting = std::string(key.Name) + "=" + own;
        if (now.Value != key.DebugValue) {
            changedKeys.emplace_back(key.Name);
            changedOwn.push_back(setting);
        } else if (const long failed = SetVBPValue(path, key.Name, own);
                   failed != 0 && failed != vbpKeyNotFound) {
            error = error != 0 ? error : failed;
            notPutBack.push_back(setting);
        } else {
            putBack.push_back(setting);
        }
    }
    if (!changedKeys.empty())
        log("An interrupted debug build of " + path + " had switched its debug settings; " +
            Joined(changedKeys) +
            (changedKeys.size() == 1 ? " has changed since and stays as it is (its own was "
                                     : " have changed since and stay as they are (its own were ") +
            Joined(changedOwn) + ")");
    if (!putBack.empty())
        log("Put back " + Joined(putBack) + " in " + path + ", which an interrupted debug build left");
    if (error != 0) {
        log("Could not put back " + Joined(notPutBack) + " in " + path +
            ", which an interrupted debug build left: " + vb::Error(error).Description());
        return; // the record stays for the next build
    }
    ForgetDebugSettings(path);
}

// Whether two Windows paths name one file of this machine: a result line names the built file as the
// compiler found it (a full path), the build project may name the output folder relative to here.
bool SameFile(std::string_view named, const std::string& file) {
    if (SamePath(named, file))
        return true;
    bool same = false;
    vb::ResumeNext([&] {
        std::error_code namedError, fileError;
        const auto a = std::filesystem::weakly_canonical(win::ToNative(named), namedError);
        const auto b = std::filesystem::weakly_canonical(win::ToNative(file), fileError);
        same = !namedError && !fileError && a == b;
    });
    return same;
}

// A failed compile's log lines as the question about going on shows them, after a blank line; each
// line cut to a message's length, and no more than kReasonLines of them.
constexpr std::size_t kReasonLines = 20;
std::string ReasonLines(const std::string& block) {
    std::string shown;
    std::size_t count = 0;
    for (const auto& line : vb::SplitLines(block)) {
        if (line.empty())
            continue;
        if (++count > kReasonLines) {
            shown += vb::vbCrLf + "...";
            break;
        }
        shown += vb::vbCrLf + win::CutForMessage(line);
    }
    return shown.empty() ? shown : vb::vbCrLf + shown;
}

// A failure's reason as it follows a fixed text: ". Reason : " and the reason; "" when none is known.
std::string BesideReason(const std::string& reason) {
    return reason.empty() ? std::string() : ". Reason : " + reason;
}

std::int32_t ProjectValue(const std::string& path, const char* key) {
    return ProjectNumber(GetVBPValue(path, key).Value);
}

// What one build run holds, and what it puts back however it ends: the Build entry and the other
// commands a wait disables, the pointer, the mail timer, and a project's debug settings.
struct BuildRun {
    explicit BuildRun(frmBuilder& window) : Window(window) {}
    ~BuildRun() {
        if (Debug)
            RestoreDebugSettings(*Debug);
        Busy.reset();
        Hourglass.reset();
        Window.tmrOutlook.SetEnabled(Window.mnuToolsInBox.Checked());
    }
    BuildRun(const BuildRun&) = delete;
    BuildRun& operator=(const BuildRun&) = delete;

    enum class Row { Next, Stop, Abort };
    Row BuildRow(int position);
    // False, refusing the row, when a number of the version the options ask for does not fit; the
    // row is refused before anything is written.
    bool RequestedVersionFits();
    // Before the row's first change: clears what killed writers left beside the project file, and
    // asks for the compatibility change (Pending) unless the row is refused.
    void PrepareChanges(const std::string& path);
    void SetRequestedVersion(const std::string& path);
    // Writes the changes asked of the project file (compatibility, version) in one write, so that a
    // run cut short leaves the file with all of them or none; the row is refused when it fails.
    void WriteChanges(const std::string& path);
    // A change that the build project asks of the project file; when it cannot be written, the row
    // is refused. False then.
    bool Change(const std::string& path, std::string_view key, std::string_view value);
    // Fails the row before its compile: the project file is not compiled as it stands.
    void Refuse(const std::string& reason);
    void SwitchToDebugSettings(const std::string& path);
    // The report ended the run: the row that was building failed.
    void FailAbandonedRow(int position);
    // Fails each checked row, which nothing compiled, for the reason.
    void FailCheckedRows(const std::string& reason);

    frmBuilder& Window;
    std::optional<BusyScope> Busy;
    std::optional<ui::MousePointerScope> Hourglass;
    std::optional<KeptDebugSettings> Debug;
    std::shared_ptr<clsMember> Member;
    std::vector<VBPChange> Pending; // the row's changes that WriteChanges writes
    bool Refused{false};            // the row's project file could not be prepared: it is not compiled
    bool NotCompatible{false};
    bool NothingToBuild{false};
    long Built{0};
    long Errors{0};
};

bool BuildRun::Change(const std::string& path, std::string_view key, std::string_view value) {
    std::string why;
    const long error = SetVBPValue(path, key, value, &why);
    if (error == 0 || error == vbpKeyNotFound)
        return true;
    Refuse(std::string(key) + " could not be written to " + path + ": " + why);
    return false;
}

void BuildRun::WriteChanges(const std::string& path) {
    std::vector<VBPChange> changes;
    changes.swap(Pending);
    std::string why;
    if (!changes.empty() && SetVBPValues(path, changes, &why) != 0)
        Refuse(changes.front().Key + " could not be written to " + path + ": " + why);
}

void BuildRun::Refuse(const std::string& reason) {
    Refused = true;
    Window.msBuildFailure = reason;
}

void BuildRun::SwitchToDebugSettings(const std::string& path) {
    // While another run's debug build of the project is under way, the file holds its debug values,
    // not the project's own. A record of an earlier version, which knows its process by the id alone,
    // is replaced as before: that id may long since name another process.
    if (const auto other = ReadDebugRecord(path); other && other->Recorder.started != 0 &&
                                                  !RecordedByThisProcess(other->Recorder) &&
                                                  win::IsRunning(other->Recorder)) {
        Refuse("a debug build of " + path + " is under way in another run (process " +
               std::to_string(other->Recorder.pid) + ")");
        return;
    }
    const KeptDebugSettings kept{path, ProjectValue(path, "OptimizationType"),
                                 ProjectValue(path, "CodeViewDebugInfo")};
    if (!RecordDebugSettings(kept)) {
        Refuse("the debug settings of " + path + " could not be recorded under " + kDebugBuildsKey);
        return;
    }
    Debug = kept;
    for (const auto& key : kDebugKeys)
        if (!Change(path, key.Name, key.DebugValue))
            return;
}

void BuildRun::FailAbandonedRow(int position) {
    auto& row = Window.lvwQueue.GetListItems().Item(position);
    vb::ResumeNext([&] { row.SetSmallIcon("builderror"); });
    Window.mBuildFailures[row.SubItems(1)] = "the build was abandoned at an error report";
}

void BuildRun::FailCheckedRows(const std::string& reason) {
    for (auto* row : Window.lvwQueue.GetListItems().Items()) {
        if (!row->Checked())
            continue;
        row->SetSmallIcon("builderror");
        Window.mBuildFailures[row->SubItems(1)] = reason;
        ++Errors;
    }
}

void BuildRun::PrepareChanges(const std::string& path) {
    for (const auto& removed : RemoveLeftTemporaries(path))
        Window.WriteLog("Removed " + removed + ", which an interrupted write left");
    if (Refused || !RequestedVersionFits() || Window.moOptions->Compatible())
        return;
    Window.WriteLog("Breaking compatability on " + path);
    Pending.push_back({"CompatibleMode", "\"0\""});
}

bool BuildRun::RequestedVersionFits() {
    const auto& options = *Window.moOptions;
    try {
        (void)ProjectVersion{options.Major(), options.Minor(), options.Revision()};
        return true;
    } catch (const vb::Error&) {
        const std::string& buildProject = Window.CurrentProjectFile();
        Refuse("the version number version=" + options.VersionComponents() + " of " +
               (buildProject.empty() ? std::string("the build project") : buildProject) + " does not fit");
        return false;
    }
}

// Asks for the version the options ask for (Pending), unless that is older than the project's own and
// the user keeps the project's. A version number of the build project or of the project that does
// not fit refuses the row.
void BuildRun::SetRequestedVersion(const std::string& path) {
    const auto& options = *Window.moOptions;
    if (options.VersionComponents().empty())
        return;
    if (!RequestedVersionFits())
        return;
    const ProjectVersion requested{options.Major(), options.Minor(), options.Revision()};
    ProjectVersion current;
    for (const auto& [key, part] :
         {std::pair{"MajorVer", &current.Major}, std::pair{"MinorVer", &current.Minor},
          std::pair{"RevisionVer", &current.Revision}}) {
        const std::string value = GetVBPValue(path, key).Value;
        try {
            *part = ProjectNumber(value);
        } catch (const vb::Error&) {
            Refuse("the version number " + std::string(key) + "=" + value + " of " + path + " does not fit");
            return;
        }
    }
    if (IsOlderVersion(requested, current) &&
        ui::MsgBox("The new build number requested, is older than the existing version number "
                   "for this component." +
                       vb::vbCrLf + "Do you wish to change it's version to your new value?",
                   ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
        return;
    Pending.push_back({"MajorVer", std::to_string(requested.Major)});
    Pending.push_back({"MinorVer", std::to_string(requested.Minor)});
    Pending.push_back({"RevisionVer", std::to_string(requested.Revision)});
}

BuildRun::Row BuildRun::BuildRow(int position) {
    auto& w = Window;
    auto& row = w.lvwQueue.GetListItems().Item(position);
    if (!row.Checked())
        return Row::Next;
    const std::string path = row.SubItems(1);
    Refused = false;
    Pending.clear();
    bool built = false;
    bool cancelled = false;
    std::string reason; // what the compile added to the log box
    const bool finished = ErrorReport::RunSteps(
        kRunSource,
        {
            {1010,
             [&] {
                 row.SetSmallIcon("building");
                 row.EnsureVisible();
                 w.Refresh();
             }},
            {1020, [&] { w.SetStatus("Building " + path); }},
            {1030,
             [&] {
                 // A row whose project file was not read when the build project was opened (it is
                 // missing, say) is not compiled: it fails as a failed compile does.
                 Member = w.colMembers && w.colMembers->Exists(path) ? w.colMembers->Item(path) : nullptr;
                 if (!Member)
                     w.msBuildFailure = "the project file could not be read";
                 else
                     PutBackLeftDebugSettings(path, [&](const std::string& text) { w.WriteLog(text); });
                 ++Built;
             }},
            {1040,
             [&] {
                 if (!Member || !w.moOptions->GetLatest())
                     return;
                 w.WriteLog("Getting latest " + path + " code");
                 w.GetLatestVersion(path);
                 w.SetStatus("Building " + path);
             }},
            {1050,
             [&] {
                 if (Member)
                     PrepareChanges(path);
             }},
            {1060,
             [&] {
                 if (Member && !Refused && w.moOptions->DebugBuild())
                     SwitchToDebugSettings(path);
             }},
            {1070,
             [&] {
                 if (!Member || Refused || !w.moOptions->ChangeRefs())
                     return;
                 const std::string notWritten = w.UpdateProjectReferences(path);
                 w.WriteLog("Updating References on " + path);
                 if (!notWritten.empty())
                     Refuse(notWritten);
             }},
            {1080,
             [&] {
                 if (Member && !Refused)
                     SetRequestedVersion(path);
                 if (Member && !Refused)
                     WriteChanges(path);
             }},
            {1090,
             [&] {
                 if (!Member || Refused)
                     return;
                 const std::size_t logged = w.txtLogFile.Text().size();
                 built = w.MakeProject(path, "");
                 reason = w.txtLogFile.Text().substr(std::min(logged, w.txtLogFile.Text().size()));
             }},
            {1100,
             [&] {
                 if (built)
                     w.mBuildFailures.erase(path);
                 else
                     w.mBuildFailures[path] = w.msBuildFailure;
                 w.WriteLog(std::string("Build was ") +
                            (built ? "Succesfull" : "Unsuccesfull" + BesideReason(w.msBuildFailure)));
             }},
            {1110, [&] { win::DoEvents(); }},
            {1120,
             [&] {
                 if (!built) {
                     row.SetSmallIcon("builderror");
                     --Built;
                     ++Errors;
                     return;
                 }
                 row.SetSmallIcon("buildok");
                 w.msScript += ScriptLine(CompiledFile(*Member, w.msBuildPath));
             }},
            {1130,
             [&] {
                 if (!Debug)
                     return;
                 const KeptDebugSettings kept = *Debug;
                 Debug.reset();
                 // Read again here: the setting may have changed while the compiler ran.
                 if (w.moOptions->DebugBuild())
                     RestoreDebugSettings(kept);
                 else
                     ForgetDebugSettings(kept.Path);
             }},
            {1140,
             [&] {
                 if (w.moOptions->StopProcessing() && !built &&
                     ui::MsgBox("Error Building " + path + " Continue?" + ReasonLines(reason),
                                ui::vbOKCancel + ui::vbCritical) == ui::vbCancel)
                     cancelled = true;
             }},
        });
    if (!finished)
        return Row::Abort;
    return cancelled ? Row::Stop : Row::Next;
}

} // namespace

void frmBuilder::mnuFileBuild_Click() {
    BuildRun run(*this);
    const bool prepared = ErrorReport::RunSteps(
        kRunSource,
        {
            {10, [&] { tmrOutlook.SetEnabled(false); }},
            {20, [&] { WriteLog("Build Started"); }},
            {30,
             [&] {
                 if (!msVBPath.empty())
                     return;
                 Message("You need to specify a VB path");
                 SearchVBPath();
             }},
            {40,
             [&] {
                 run.NotCompatible = false;
                 for (auto* row : lvwQueue.GetListItems().Items()) {
                     row->SetSmallIcon("vbproject");
                     if (row->Checked() && row->SubItems(3).rfind("NOT", 0) == 0)
                         run.NotCompatible = true;
                 }
             }},
            {50,
             [&] {
                 if (moOptions->ChangeRefs() || !run.NotCompatible)
                     return true;
                 return ui::MsgBox("You are attempting to build files which DO NOT have compatability set." +
                                       vb::vbCrLf +
                                       "If you have other components referencing these then they WILL NOT "
                                       "work." +
                                       vb::vbCrLf + "Do you wish to continue with your build?",
                                   ui::vbYesNo + ui::vbCritical) == ui::vbYes;
             }},
            {60,
             [&] {
                 run.Busy.emplace(*this);
                 run.Built = 0;
                 run.Errors = 0;
             }},
            {70, [&] { run.Hourglass.emplace(*this, ui::vbHourglass); }},
            {80, [&] { run.NothingToBuild = msVBPath.empty(); }},
            {90,
             [&] {
                 if (run.NothingToBuild)
                     return;
                 txtLogFile.SetText("");
                 msScript = ScriptOpening();
             }},
        });
    if (!prepared)
        return;

    if (!run.NothingToBuild) {
        const int rows = lvwQueue.GetListItems().Count();
        for (int position = 1; position <= rows; ++position) {
            const auto outcome = run.BuildRow(position);
            if (outcome == BuildRun::Row::Abort) {
                run.FailAbandonedRow(position);
                return;
            }
            if (outcome == BuildRun::Row::Stop)
                break;
        }
    }

    ErrorReport::RunSteps(
        kRunSource,
        {
            {110,
             [&] {
                 if (run.NothingToBuild)
                     return;
                 msScript += ScriptClosing();
                 mnuFileGenScript.SetEnabled(true);
             }},
            {120,
             [&] {
                 // The VB program is read from the registry: one that cannot be read is said as such,
                 // not as a program left unset, which registering one would not mend.
                 const std::string unreadable = run.NothingToBuild ? RegistryTools::UnreadableRegistry() : "";
                 if (run.NothingToBuild)
                     run.FailCheckedRows(unreadable.empty() ? "no VB program is set"
                                                            : "the registry cannot be read");
                 if (run.NothingToBuild && run.Errors > 0) {
                     Message(unreadable.empty() ? kNoVBProgram : NoRegistryMessage(unreadable));
                 } else if (run.Errors > 0) {
                     txtLogFile.SetVisible(true);
                     if (!moOptions->StopProcessing())
                         Message("Errors during the build process");
                 } else if (run.Built == 0) {
                     Message("No projects checked for build");
                 } else if (moOptions->AutoLaunchVBP()) {
                     if (ui::MsgBox("Built " + std::to_string(run.Built) +
                                        " components. Do you want to auto-launch your VBP test project?",
                                    ui::vbYesNo + ui::vbQuestion) == ui::vbYes)
                         ShellAndWait({msVBPath, moOptions->AutoLaunchName(), "/run"});
                 } else {
                     Message("Built " + std::to_string(run.Built) + " components.");
                 }
             }},
            {130,
             [&] {
                 run.Member.reset();
                 SetStatus("Build Process finished");
                 run.Busy.reset();
                 run.Hourglass.reset();
             }},
            {140,
             [&] {
                 WriteLog(std::string("Build Finished") +
                          (run.Errors > 0 ? " with errors." : " succesfully."));
             }},
            {150, [&] { tmrOutlook.SetEnabled(mnuToolsInBox.Checked()); }},
        });
}

// ---- One compile ----

bool frmBuilder::MakeProject(const std::string& path, const std::string& folder) {
    msBuildFailure = "the compile did not run";
    try {
        if (msVBPath.empty()) {
            Message("You need to specify a VB path");
            SearchVBPath();
        }
        const std::string outputFolder = folder.empty() ? msBuildPath : folder;
        if (!m_buildLog)
            m_buildLog = std::make_unique<BuildLog>(vb::App().Path());
        const std::string log = m_buildLog->Path();
        msLogFile = log;
        bool stale = false;
        if (win::FileExists(log)) {
            vb::ResumeNext([&] { win::SetAttr(log, win::vbNormal); });
            vb::ResumeNext([&] { win::Kill(log); });
            stale = win::FileExists(log);
        }
        msLogFile = "\"" + log + "\"";
        if (msVBPath.empty()) {
            msBuildFailure = "no VB program is set";
            return false;
        }
        if (!colMembers && !AddProject(path))
            return false;
        if (!colMembers || !colMembers->Exists(path)) {
            msBuildFailure = "the project is not part of the build project";
            return false;
        }
        PutBackLeftDebugSettings(path, [&](const std::string& text) { WriteLog(text); });
        if (stale) {
            msBuildFailure = "the build log of an earlier build could not be deleted";
            // What the compiler writes could not be told from what an earlier build left.
            txtLogFile.SetText(
                txtLogFile.Text() +
                FailedLogBlock(path, "The build log " + log + " of an earlier build could not be deleted."));
            return false;
        }
        {
            BusyScope busy(*this);
            ShellAndWait(CompileArguments(msVBPath, path, log, outputFolder));
        }
        return CheckLogFile(msLogFile, path, outputFolder);
    } catch (const vb::Error& error) {
        msBuildFailure = error.Description();
        return false;
    }
}

bool frmBuilder::CheckLogFile(const std::string& logFile, const std::string& path,
                              const std::string& folder) {
    bool answer = false;
    std::string text;
    // Only a result line that names the file this compile writes is its verdict: a line of another
    // compile (of another project, into another folder) says nothing about this one. A project whose
    // built file cannot be named (CompiledFile answers "") is judged by every result line.
    std::string builtFile;
    vb::ResumeNext([&] { builtFile = CompiledFile(path, folder.empty() ? msBuildPath : folder); });
    // The compiler names the project file instead when it fails before it knows what it builds.
    const NamesBuiltFile ours = builtFile.empty() ? NamesBuiltFile() : [&](std::string_view named) {
        return SameFile(named, builtFile) || SameFile(named, path);
    };
    ErrorReport::RunSteps(": frmBuilder.CheckLogFile",
                          {
                              {10,
                               [&] {
                                   std::string unquoted = logFile;
                                   std::erase(unquoted, '"');
                                   msBuildFailure = "the compiler wrote no build log";
                                   text = win::ReadFileBytes(win::ToNative(unquoted), kMaxProjectFileSize);
                               }},
                              {20,
                               [&] {
                                   if (!LogReportsBuild(text, ours)) {
                                       msBuildFailure = "the build log reports no build";
                                       return false;
                                   }
                                   answer = LogReportsSuccess(text, ours);
                                   msBuildFailure = answer ? "" : FailureReason(text);
                                   if (!answer)
                                       txtLogFile.SetText(txtLogFile.Text() + FailedLogBlock(path, text));
                                   return true;
                               }},
                          });
    return answer;
}

// ---- Single builds ----

void frmBuilder::mnuQueueBuild_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuQueueBuild_Click",
                          {
                              {10,
                               [&] {
                                   ui::ListItem* row = lvwQueue.SelectedItem();
                                   if (!row)
                                       return false;
                                   const bool built = MakeProject(row->SubItems(1), "");
                                   win::DoEvents();
                                   if (built) {
                                       row->SetSmallIcon("buildok");
                                       Message("Component built succesfully");
                                   } else {
                                       row->SetSmallIcon("builderror");
                                       txtLogFile.SetVisible(true);
                                       Message("Failed to build component");
                                   }
                                   return true;
                               }},
                          });
}

void frmBuilder::mnuTreePopupBuildNowDefault_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuTreePopupBuildNowDefault_Click", {
                                                                                {10, [&] { BuildNow(""); }},
                                                                            });
}

void frmBuilder::mnuTreePopupBuildNowNewLocation_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuTreePopupBuildNowNewLocation_Click",
                          {
                              {10, [&] { BuildNow("?"); }},
                          });
}

// The tree's build: into the current output folder, or ("?") into a folder the user chooses.
void frmBuilder::BuildNow(const std::string& folder) {
    if (msVBPath.empty()) {
        Message("You need to specify a VB path");
        SearchVBPath();
    }
    ui::Node* node = tvwProjects.SelectedItem();
    if (!node)
        return;
    const std::string path = node->Text();
    if (msVBPath.empty())
        return;
    txtLogFile.SetText("");
    std::string outputFolder;
    if (!folder.empty()) {
        outputFolder = BrowseForDir(this, "Please specify a destination path");
        if (outputFolder.empty() || outputFolder.back() == '\\') {
            SetStatus("Build Cancelled");
            return;
        }
        outputFolder += '\\';
    }
    msScript = ScriptOpening();
    SetStatus("Building " + path);
    const auto member = colMembers ? colMembers->Item(path) : nullptr;
    if (!member)
        vb::Raise(vb::err::ObjectVariableNotSet);
    if (!MakeProject(path, outputFolder)) {
        txtLogFile.SetVisible(true);
        Message("Errors during the build process");
        return;
    }
    msScript += ScriptLine(CompiledFile(*member, folder.empty() ? msBuildPath : outputFolder));
    msScript += ScriptClosing();
    mnuFileGenScript.SetEnabled(true);
    Message("Built " + member->EXEName() + " successfully.");
}

// ---- The registration script ----

void frmBuilder::mnuFileGenScript_Click() {
    const auto cancelled = [&] {
        vb::ResumeNext([&] { stbStatus.GetPanels().Item(1).SetText("Cancelled"); });
    };
    try {
        cdlBrowse.SetDefaultExt("*.svb");
        cdlBrowse.SetDialogTitle("Save VBScript File");
        cdlBrowse.SetFilter("VBScript Files (*.svb)|*.svb");
        cdlBrowse.SetCancelError(true);
        // The dialog's last file can be the open build project: the script gets a name of its own.
        cdlBrowse.SetFileName("");
        cdlBrowse.ShowSave();
    } catch (const vb::Error&) {
        cancelled();
        return;
    }
    const std::string path = cdlBrowse.FileName();
    if (win::FileExists(path) &&
        ui::MsgBox(path + " already exists." + vb::vbCrLf + "Do you want to replace it?",
                   ui::vbYesNo + ui::vbExclamation) != ui::vbYes) {
        cancelled();
        return;
    }
    try {
        win::WriteFileAtomic(win::ToNative(path), msScript + vb::vbCrLf);
    } catch (const std::exception& error) {
        vb::ResumeNext(
            [&] { stbStatus.GetPanels().Item(1).SetText("Script not saved: " + std::string(error.what())); });
        return;
    }
    // Saved: the script is on disk and the entry waits for the next build's script.
    mnuFileGenScript.SetEnabled(false);
    vb::ResumeNext([&] { stbStatus.GetPanels().Item(1).SetText("Script Saved"); });
}

// ---- References brought up to date ----

std::string frmBuilder::UpdateProjectReferences(const std::string& path) {
    std::string notWritten;
    ErrorReport::RunSteps(
        ": frmBuilder.UpdateProjectReferences",
        {
            {10,
             [&] {
                 if (!colMembers)
                     vb::Raise(vb::err::ObjectVariableNotSet);
                 std::vector<std::string> queue;
                 for (auto* row : lvwQueue.GetListItems().Items())
                     queue.push_back(row->SubItems(1));
                 vb::ObjectRef reader;
                 const ReferenceSources sources{
                     [&](const std::string& builtFile) {
                         if (!reader)
                             reader = com::CreateObject(com::GuidReaderClassId());
                         return vb::CStr(com::CallByName(reader, "ReadGuid", com::vbMethod,
                                                         {vb::Variant(builtFile), vb::Variant(" ")}));
                     },
                     [](const std::string& iid) {
                         return RegistryTools::fnsGetRegistryValue(
                             "HKEY_CLASSES_ROOT\\Interface\\" + iid + "\\TypeLib", "");
                     },
                     [&](const std::string& message) { WriteLog(message); },
                 };
                 notWritten =
                     ::UpdateProjectReferences(*colMembers, queue, path, msBuildPath, sources).NotWritten;
             }},
        });
    return notWritten;
}
