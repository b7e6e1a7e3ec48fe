// CPilvex: LoadSettings and SaveSettings, value by value, with errors ignored per value.
#include "addin/engine/CPilvex.h"

#include "addin/engine/TamsikCommon.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "shared/RegistryTools.h"

#include <functional>
#include <new>

namespace {

// One value's step: a value that cannot be read, converted or written leaves the option as it was.
void Ignoring(const std::function<void()>& step) {
    try {
        step();
    } catch (const vb::Error&) {
    } catch (const std::bad_alloc&) {
    }
}

std::string ReadText(const std::string& key, const char* name) {
    return RegistryTools::fnsGetRegistryValue(key, name);
}

bool ReadBool(const std::string& key, const char* name) {
    return TamsikCommon::StringToBoolean(RegistryTools::fnsGetRegistryValue(key, name, "BOOL"));
}

// The text's leading number rounded to the type; error 6 outside its range.
short ReadInteger(const std::string& key, const char* name) {
    return vb::CInt(vb::Val(ReadText(key, name)));
}
long ReadLong(const std::string& key, const char* name) {
    return vb::CLng(vb::Val(ReadText(key, name)));
}

void Write(const std::string& key, const char* name, const std::string& value) {
    Ignoring([&] { RegistryTools::subSetRegistryValue(key, name, value); });
}
void Write(const std::string& key, const char* name, bool value) {
    Write(key, name, std::string(value ? "True" : "False"));
}
void Write(const std::string& key, const char* name, long value) {
    Write(key, name, std::to_string(value));
}
void Write(const std::string& key, const char* name, short value) {
    Write(key, name, std::to_string(value));
}

} // namespace

void CPilvex::LoadSettings() {
    const std::string key = std::string(SettingsKey) + "\\Options";
    LoadOptions(key);
    LoadCopierOptions(key + "\\Property Copier");
    Ignoring([&] { mlSaveInterval = ReadLong(key, "Save Interval"); });
    Ignoring([&] { SetAutoSave(ReadBool(key, "AutoSave")); });
    Ignoring([&] { mbIgnoreExisting = ReadBool(key, "Ignore Existing"); });
    Ignoring([&] { mbFullLogging = ReadBool(key, "Full Logging"); });
    Ignoring([&] { msLoggingCode = ReadText(key, "Full Logging Code"); });
    Ignoring([&] { mbSourceControl = ReadBool(key, "Source Control"); });
    Ignoring([&] { msVSSComment = ReadText(key, "VSS Comment"); });
    Ignoring([&] { mbSkipReadOnly = ReadBool(key, "Skip ReadOnly"); });
    Ignoring([&] { msDefaultTemplate = ReadText(key, "Default Template"); });
    Ignoring([&] { msTemplatePath = ReadText(key, "Template Path"); });
    Ignoring([&] { SetCodeBodyStart(ReadText(key, "CodeBody Start")); });
    Ignoring([&] { SetCodeBodyEnd(ReadText(key, "CodeBody End")); });
    Ignoring([&] { mbNumberCommentLines = ReadBool(key, "Number Comment Lines"); });
    Ignoring([&] { mbNumberBlankLines = ReadBool(key, "Number Blank Lines"); });
    LoadPrefixes();
}

void CPilvex::LoadOptions(const std::string& key) {
    Ignoring([&] { mbBodyCode = ReadBool(key, "BodyCode"); });
    Ignoring([&] { mbSkipNumbering = ReadBool(key, "Numbering"); });
    Ignoring([&] { mbIgnoreSmall = ReadBool(key, "Ignore Small Functions"); });
    Ignoring([&] { mlMinLines = ReadLong(key, "Minimum Lines"); });
    Ignoring([&] { mbBuildProject = ReadBool(key, "Build Project"); });
    Ignoring([&] { mbReplaceBodyHandlers = ReadBool(key, "Replace Body Handlers"); });
    Ignoring([&] { mbHeaderAfterComments = ReadBool(key, "Header After Comments"); });
    Ignoring([&] { msInsertInto = ReadText(key, "Insert Into"); });
    Ignoring([&] { miLineIncrement = ReadInteger(key, "Line Incrementor"); });
    Ignoring([&] { msLineDelimiter = ReadText(key, "Line Delimiter"); });
    Ignoring([&] { mbShowBuilderDialog = ReadBool(key, "Show Builder Dialog"); });
    // A delimiter of one blank reads back as missing; it is the default anyway.
    if (msLineDelimiter.empty())
        msLineDelimiter = " ";
    Ignoring([&] { mbNumberDims = ReadBool(key, "Number DIMs"); });
    Ignoring([&] { mbConfirmSave = ReadBool(key, "Confirm Save"); });
    Ignoring([&] { mbAutoExit = ReadBool(key, "Auto Exit"); });
    Ignoring([&] { mbResetLines = ReadBool(key, "Reset Lines"); });
    Ignoring([&] { mlStartLine = ReadLong(key, "Start Line"); });
    Ignoring([&] { msCommentTemplate = ReadText(key, "Comment Template"); });
    Ignoring([&] { mbBackupFiles = ReadBool(key, "Backup Files"); });
    Ignoring([&] { msBackupExt = ReadText(key, "Backup Extension"); });
    Ignoring([&] { mbAutoRename = ReadBool(key, "Auto Rename"); });
    Ignoring([&] { mbAutoPrefix = ReadBool(key, "Auto Prefix"); });
    Ignoring([&] { mbDeleteEvents = ReadBool(key, "Delete Events"); });
    Ignoring([&] { msBackupDir = ReadText(key, "Backup Directory"); });
}

void CPilvex::LoadCopierOptions(const std::string& key) {
    Ignoring([&] { SetPropertyCopy(ReadBool(key, "Enabled")); });
    Ignoring([&] { SetCopierSilent(ReadBool(key, "Silent")); });
    Ignoring([&] { SetCopierDimensions(ReadBool(key, "Dimensions")); });
    Ignoring([&] { SetCopierPosition(ReadBool(key, "Position")); });
    Ignoring([&] { SetCopierDiscard(ReadInteger(key, "Discard")); });
}

void CPilvex::SaveSettings() {
    const std::string key = std::string(SettingsKey) + "\\Options";
    SaveOptions(key);
    const std::string copier = key + "\\Property Copier";
    Write(copier, "Enabled", mbPropertyCopy);
    Write(copier, "Silent", mbCopierSilent);
    Write(copier, "Dimensions", mbCopierDimensions);
    Write(copier, "Position", mbCopierPosition);
    Write(copier, "Discard", miCopierDiscard);
    Write(key, "Skip ReadOnly", mbSkipReadOnly);
    Write(key, "Source Control", mbSourceControl);
    Write(key, "VSS Comment", msVSSComment);
    Write(key, "Default Template", msDefaultTemplate);
    Write(key, "Template Path", msTemplatePath);
    Write(key, "CodeBody Start", CodeBodyStart());
    Write(key, "CodeBody End", CodeBodyEnd());
    Write(key, "Number Comment Lines", mbNumberCommentLines);
    Write(key, "Number Blank Lines", mbNumberBlankLines);
}

// The fields as they stand: an empty TemplatePath is written empty, a LineIncrement of 0 as "0".
void CPilvex::SaveOptions(const std::string& key) {
    Write(key, "BodyCode", mbBodyCode);
    Write(key, "Numbering", mbSkipNumbering);
    Write(key, "Ignore Small Functions", mbIgnoreSmall);
    Write(key, "Minimum Lines", mlMinLines);
    Write(key, "AutoSave", mbAutoSave);
    Write(key, "Save Interval", mlSaveInterval);
    Write(key, "Ignore Existing", mbIgnoreExisting);
    Write(key, "Build Project", mbBuildProject);
    Write(key, "Replace Body Handlers", mbReplaceBodyHandlers);
    Write(key, "Header After Comments", mbHeaderAfterComments);
    Write(key, "Insert Into", msInsertInto);
    Write(key, "Full Logging", mbFullLogging);
    Write(key, "Full Logging Code", msLoggingCode);
    Write(key, "Line Incrementor", miLineIncrement);
    Write(key, "Line Delimiter", msLineDelimiter);
    Write(key, "Number DIMs", mbNumberDims);
    Write(key, "Confirm Save", mbConfirmSave);
    Write(key, "Auto Exit", mbAutoExit);
    Write(key, "Reset Lines", mbResetLines);
    Write(key, "Start Line", mlStartLine);
    Write(key, "Show Builder Dialog", mbShowBuilderDialog);
    Write(key, "Backup Files", mbBackupFiles);
    Write(key, "Backup Extension", msBackupExt);
    Write(key, "Auto Rename", mbAutoRename);
    Write(key, "Auto Prefix", mbAutoPrefix);
    Write(key, "Delete Events", mbDeleteEvents);
    Write(key, "Backup Directory", msBackupDir);
    Write(key, "Comment Template", msCommentTemplate);
}
