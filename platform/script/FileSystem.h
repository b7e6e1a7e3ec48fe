#pragma once
// Scripting.FileSystemObject for text files and folders, on the machine folder's drive mapping
// (Windows paths through win::ToNative; see platform/win/Paths.h).
//
// FileSystemObject: FileExists, FolderExists, OpenTextFile(path [, mode 1 read | 2 write | 8 append
// [, create [, format]]]), CreateTextFile(path [, overwrite = True]), GetFile, GetFolder, BuildPath,
// GetFileName, GetBaseName, GetExtensionName, GetParentFolderName, GetAbsolutePathName, CreateFolder,
// DeleteFile(path [, force]). A call with fewer or more arguments than its member takes raises 450
// (the rule of every run-time object, ObjectHelpers.h).
// TextStream: ReadAll, ReadLine, Read(n), Skip(n), SkipLine, Write, WriteLine, WriteBlankLines,
// AtEndOfStream, AtEndOfLine, Line, Close. File: Name, Path, Size, DateLastModified, ParentFolder.
// Folder: Name, Path, Files and SubFolders (collections with Count and For Each), ParentFolder.
//
// A text stream opened for writing keeps what is written and writes the file on Close (or when the
// script lets it go) in one step, to a temporary name and then renamed: a script that fails halfway
// leaves the old file whole. Lines end at CR LF, LF or a lone CR when read; WriteLine writes CR LF.
// Errors: 53 File not found, 76 Path not found, 58 File already exists, 54 Bad file mode (reading
// a stream opened for writing or the other way), 62 Input past end of file, 5 for a bad mode.
//
// Limits: only regular files are read (75 for a folder, a pipe or a device, which are never waited
// on), and with the script's meter a stream's text counts against its memory limit: a file larger
// than the room left is refused with error 7, and so are writes past it. Without a meter, a file is
// read up to win::kMaxTextFileSize (64 MiB), as VB's Open ... For Input reads. A folder's Files and
// SubFolders count against the memory limit too, and read the run's clock as they are listed.
#include "platform/script/Value.h"

namespace script {

namespace objects {
template <typename T> class MemberTable;
}

class FileSystemObject final : public Object {
public:
    std::string TypeName() const override { return "FileSystemObject"; }
    Value Invoke(const std::string& member, std::vector<Value>& args) override;
    void Assign(const std::string& member, std::vector<Value>& args, const Value& value, bool isSet) override;
    bool HasMember(const std::string& member) const override;
    void AttachMeter(const MeterRef& meter) override {
        if (!m_meter)
            m_meter = meter;
    }

private:
    static const objects::MemberTable<FileSystemObject>& Members();
    MeterRef m_meter;
};

} // namespace script
