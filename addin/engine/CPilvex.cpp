// CPilvex: construction, the option sets with behaviour of their own, and the auto-save timer.
#include "addin/engine/CPilvex.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/TamsikCommon.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vbide/VBE.h"
#include "platform/win/Files.h"
#include "platform/win/Timers.h"
#include "shared/ErrorReport.h"

#include <cstdint>
#include <limits>

CPilvex::CPilvex() = default;

CPilvex::~CPilvex() {
    KillAutoSaveTimer();
}

std::shared_ptr<PrefixTable> CPilvex::Prefixes() {
    if (!moPrefixes)
        moPrefixes = std::make_shared<PrefixTable>();
    return moPrefixes;
}

std::string CPilvex::BackupDir() {
    // errors are ignored: the field keeps what it has
    vb::ResumeNext([&] {
        if (mOptions.BackupDir.empty()) {
            if (goVBE)
                if (auto project = goVBE->ActiveVBProject())
                    mOptions.BackupDir = TamsikCommon::GetPath(project->FileName());
            if (mOptions.BackupDir.empty())
                mOptions.BackupDir = TamsikCommon::AppPath();
        }
        if (mOptions.BackupDir.back() != '\\')
            mOptions.BackupDir += '\\';
    });
    return mOptions.BackupDir;
}

void CPilvex::SetBackupDir(std::string value) {
    // a folder that cannot be created is not created; the value is stored all the same
    vb::ResumeNext([&] {
        if (!win::FileExists(value))
            win::MkDir(value);
    });
    mOptions.BackupDir = std::move(value);
}

void CPilvex::SetBackupExt(std::string value) {
    mOptions.BackupExt = value.empty() ? std::string("BAK") : std::move(value);
}

void CPilvex::SetCodeBodyEnd(std::string value) {
    mOptions.CodeBodyEnd = vb::Trim(value).empty() ? std::string(DefaultCodeBodyEnd) : std::move(value);
}

void CPilvex::SetCodeBodyStart(std::string value) {
    mOptions.CodeBodyStart = vb::Trim(value).empty() ? std::string(DefaultCodeBodyStart) : std::move(value);
}

void CPilvex::SetMinLines(long value) {
    if (value < 0) {
        mOptions.MinLines = 0;
        mOptions.IgnoreSmall = false;
        return;
    }
    mOptions.MinLines = value;
}

std::string CPilvex::TemplatePath() const {
    if (vb::Trim(mOptions.TemplatePath).empty())
        return TamsikCommon::AppPath() + "Templates\\";
    return mOptions.TemplatePath;
}

void CPilvex::SetTemplatePath(std::string value) {
    if (value.empty() || value.back() != '\\')
        value += '\\';
    mOptions.TemplatePath = std::move(value);
}

void CPilvex::KillAutoSaveTimer() {
    if (mlTimerID != 0)
        win::KillTimer(0, static_cast<win::UINT_PTR>(mlTimerID));
}

namespace {

// The timer calls whatever auto-save routine is installed when it fires.
void AutoSaveTick(win::HWND hwnd, win::UINT message, win::UINT_PTR id, std::uint32_t time) {
    if (const auto& routine = AutoSaveRoutine())
        routine(hwnd, message, id, time);
}

// SaveInterval minutes in milliseconds; error 6 when that does not fit a signed 32-bit number.
std::int32_t IntervalMilliseconds(long minutes) {
    const auto ms = static_cast<long long>(minutes) * 60 * 1000;
    if (ms > std::numeric_limits<std::int32_t>::max())
        vb::Raise(vb::err::Overflow);
    return static_cast<std::int32_t>(ms);
}

} // namespace

void CPilvex::SetAutoSave(bool value) {
    mOptions.AutoSave = value;
    ErrorReport::RunSteps(": CPilvex.AutoSave",
                          {
                              {10,
                               [&] {
                                   // Every branch stops the running timer first, so at most one ever runs.
                                   KillAutoSaveTimer();
                                   mlTimerID = 0;
                               }},
                              {20,
                               [&] {
                                   if (!mOptions.AutoSave || mOptions.SaveInterval <= 0)
                                       return;
                                   mlTimerID = static_cast<long>(win::SetTimer(
                                       0, 0, IntervalMilliseconds(mOptions.SaveInterval), AutoSaveTick));
                               }},
                          });
    // The option never claims a timer that is not running (an interval of 0 or less, an overflow,
    // or a timer that could not be started).
    if (mlTimerID == 0)
        mOptions.AutoSave = false;
}
