// CPilvex: the control-prefix table and its file pfx.dat beside the add-in.
#include "addin/engine/CPilvex.h"

#include "addin/engine/TamsikCommon.h"
#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

#include <optional>

namespace {

std::string PrefixFile() {
    return TamsikCommon::AppPath() + "pfx.dat";
}

bool PrefixFileExists() {
    try {
        return !win::ListDir(PrefixFile(), win::vbReadOnly | win::vbHidden | win::vbSystem).empty();
    } catch (const vb::Error&) {
        return false;
    }
}

} // namespace

bool CPilvex::LoadPrefixes() {
    constexpr const char* source = ": CPilvex.LoadPrefixes";
    moPrefixes = std::make_shared<PrefixTable>();
    if (!PrefixFileExists())
        return false;

    std::optional<win::TextFile> file;
    if (TamsikCommon::RunReported(source, 30, [&] { file.emplace(PrefixFile(), win::OpenMode::Input); }) !=
        TamsikCommon::StepOutcome::Done)
        return false;
    while (!file->Eof()) {
        const std::string line = file->LineInput();
        // A class name met twice cannot be added: Ignore leaves that line out, Abort stops reading.
        const auto outcome = TamsikCommon::RunReported(
            source, 40, [&] { moPrefixes->Add(line, TamsikCommon::GetField(line, "=", 1)); });
        if (outcome == TamsikCommon::StepOutcome::Aborted)
            return false;
    }
    return true;
}

bool CPilvex::SavePrefixes() {
    // The file is created when missing, so that edited prefixes are not lost with the add-in's end.
    std::string bytes;
    for (const std::string& item : *Prefixes())
        bytes += item + "\r\n";
    return TamsikCommon::RunReported(": CPilvex.SavePrefixes", 30, [&] {
               win::WriteFileAtomic(win::ToNative(PrefixFile()), bytes);
           }) == TamsikCommon::StepOutcome::Done;
}
