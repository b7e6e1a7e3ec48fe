/*
 * Gives scripts the Scripting.FileSystemObject. A table of named members maps each call to a
 * helper that checks paths, opens text streams or makes File and Folder items. A TextStream holds
 * a file's whole text in memory and reads it by moving a cursor. In write or append mode it
 * collects everything and writes the file once, on Close or when the stream is destroyed. File and
 * Folder items keep only a path and read the disk each time a property is asked; a folder's
 * listing builds a collection of new items. When a meter is attached, stream text and listings are
 * charged against it and released when the objects go.
 */
#include "platform/script/FileSystem.h"

#include "platform/script/Errors.h"
#include "platform/script/ObjectHelpers.h"
#include "platform/script/Operators.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

#include <filesystem>

namespace script {

namespace {

using objects::Arg;
using objects::NoMember;
using objects::Raise;

namespace fs = std::filesystem;

// True when argument i was passed and is not Empty, so an omitted optional argument and an
// explicit Empty both count as not given.
bool Given(const std::vector<Value>& args, std::size_t i) {
    return args.size() > i && !args[i].IsEmpty();
}

std::string PathArg(const std::vector<Value>& args, std::size_t i) {
    return ToText(Arg(args, i));
}

Value Text(std::string s) {
    return Value::Text(std::move(s));
}

// "C:\a\b.txt" -> "b.txt"; the last component of a path without trailing separators.
std::string LastComponent(std::string path) {
    // Trailing separators are dropped, but never below three characters, so a root like "C:\"
    // keeps its backslash; "C:\a\b\" becomes "C:\a\b" and yields "b".
    while (!path.empty() && win::IsPathSeparator(path.back()) && path.size() > 3)
        path.pop_back();
    return std::string(win::FileNameOf(path));
}

// "C:\a\b\" -> "C:\a"; a root ("C:\", "C:", "\") has no parent folder.
std::string ParentOf(std::string path) {
    // Unlike LastComponent, every trailing separator goes, so "C:\" becomes "C:". A path with no
    // name left after that is a root and gets an empty parent; "C:\a\b\" gives "C:\a".
    while (!path.empty() && win::IsPathSeparator(path.back()))
        path.pop_back();
    if (win::FileNameOf(path).empty())
        return {};
    return win::ParentFolderOf(path);
}

// Relative paths are resolved on the native form by std::filesystem::absolute, against the
// process's current directory, and turned back into a Windows path.
std::string FullPath(const std::string& path) {
    return win::ToWindows(fs::absolute(win::ToNative(path)));
}

// An open text file held whole in m_text, with a read cursor m_at and a line counter. The mode
// fixed at opening decides whether it may be read or written, and Close writes the text back for
// modes 2 and 8.
class TextStream final : public Object {
public:
    enum class Mode { Read = 1, Write = 2, Append = 8 };

    TextStream(fs::path file, Mode mode, std::string content, MeterRef meter)
        : m_file(std::move(file)), m_mode(mode), m_meter(std::move(meter)) {
        // The text is charged before it is kept. If the meter refuses it, the constructor throws
        // and nothing stays charged.
        Charge(content.size());
        m_text = std::move(content);
    }
    // Closing here writes a pending write or append stream. The m_charged bytes are released even
    // when that write fails.
    ~TextStream() override {
        try {
            Close();
        } catch (...) {
            // A stream the script let go without closing: the file stays as it was.
        }
        if (m_meter)
            m_meter->Release(m_charged);
    }
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    std::string TypeName() const override { return "TextStream"; }

    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        if (member == "readall")
            return Value::Text(Take(Reading(), m_text.size() - m_at), m_meter);
        if (member == "read")
            return Value::Text(
                Take(Reading(), static_cast<std::size_t>(std::max<long>(0, ToLong(Arg(args, 0))))), m_meter);
        if (member == "readline" || member == "skipline") {
            // Reading is called first, so a stream in the wrong mode raises 54 before the
            // end-of-file check can raise 62.
            Reading();
            if (m_at >= m_text.size())
                Raise(62);
            // The line runs to the first CR or LF. For "a\r\nb" at 0, end is 1, the line is "a"
            // and the cursor moves past both CR and LF to 3. A lone CR or LF is skipped as one
            // byte, and the last line may have no end at all.
            const std::size_t end = m_text.find_first_of("\r\n", m_at);
            std::string line = Take(m_at, (end == std::string::npos ? m_text.size() : end) - m_at);
            if (m_at < m_text.size())
                m_at += (m_text.compare(m_at, 2, "\r\n") == 0) ? 2 : 1;
            // Take counted no LF here, since the line stops before it, so the counter moves on
            // once per line read or skipped.
            ++m_line;
            return member == "readline" ? Value::Text(std::move(line), m_meter) : Value();
        }
        if (member == "skip") {
            Take(Reading(), static_cast<std::size_t>(std::max<long>(0, ToLong(Arg(args, 0)))));
            return Value();
        }
        if (member == "atendofstream")
            return Value(Reading() >= m_text.size());
        // Reading's check comes first; at the end of the text the character test is never reached.
        if (member == "atendofline")
            return Value(Reading() >= m_text.size() || m_text[m_at] == '\r' || m_text[m_at] == '\n');
        if (member == "line")
            return Value(static_cast<std::int32_t>(m_line));
        if (member == "write" || member == "writeline") {
            Writing();
            // WriteLine with no argument writes only the line end.
            std::string text = !args.empty() || member == "write" ? ToText(Arg(args, 0)) : std::string();
            if (member == "writeline")
                text += "\r\n";
            Append(text);
            return Value();
        }
        if (member == "writeblanklines") {
            Writing();
            const long count = ToLong(Arg(args, 0));
            if (count > 0) {
                // The whole CR LF run is charged before anything is added, so a refused charge
                // leaves the text unchanged; a count of zero or less writes nothing.
                Charge(2 * static_cast<std::size_t>(count));
                for (long i = 0; i < count; ++i)
                    m_text += "\r\n";
            }
            return Value();
        }
        if (member == "close") {
            Close();
            return Value();
        }
        NoMember(member);
    }

    void Assign(const std::string& member, std::vector<Value>&, const Value&, bool) override {
        NoMember(member);
    }

private:
    std::size_t Reading() const {
        // A closed stream and a stream in the wrong mode both raise 54. The cursor is returned so
        // callers can pass it straight to Take.
        if (m_closed || m_mode != Mode::Read)
            Raise(54);
        return m_at;
    }
    void Writing() const {
        if (m_closed || m_mode == Mode::Read)
            Raise(54);
    }
    // Moves the cursor to from and cuts at most count bytes. Each LF in them counts toward Line,
    // so Read and Skip across LF or CR LF ends keep the count; a lone CR is not counted.
    std::string Take(std::size_t from, std::size_t count) {
        m_at = from;
        std::string out = m_text.substr(m_at, count);
        m_at += out.size();
        for (char c : out)
            m_line += c == '\n' ? 1 : 0;
        return out;
    }
    // Counts bytes more of the stream's text against the meter (Abort with error 7 past its limit).
    void Charge(std::size_t bytes) {
        if (!m_meter)
            return;
        m_meter->Charge(bytes);
        m_charged += bytes;
    }
    void Append(const std::string& text) {
        Charge(text.size());
        m_text += text;
    }
    void Close() {
        if (m_closed)
            return;
        // The stream is marked closed before writing. A failed write is therefore not tried again
        // by the destructor, and any later read or write raises 54.
        m_closed = true;
        if (m_mode != Mode::Read)
            win::WriteFileAtomic(m_file, m_text);
    }

    fs::path m_file;
    Mode m_mode;
    MeterRef m_meter;
    std::size_t m_charged{0};
    std::string m_text; // what is read, or everything the file will hold
    std::size_t m_at{0};
    // Line numbers start at 1.
    long m_line{1};
    bool m_closed{false};
};

// A folder's Files or SubFolders. With a meter, the bytes given stay charged to it while the list
// lives.
class ItemsObject final : public Object {
public:
    ItemsObject(std::vector<Value> items, MeterRef meter, std::size_t bytes)
        : m_items(std::move(items)), m_charge(std::move(meter), bytes) {}
    ItemsObject(const ItemsObject&) = delete;
    ItemsObject& operator=(const ItemsObject&) = delete;
    std::string TypeName() const override { return "Collection"; }
    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        if (member == "count")
            return Value(static_cast<std::int32_t>(m_items.size()));
        // Item, or the default member, compares each entry's Name without regard to case, in
        // listing order; no match raises File not found.
        if (member.empty() || member == "item") {
            const std::string name = ToText(Arg(args, 0));
            for (const Value& v : m_items) {
                std::vector<Value> none;
                if (vb::LCase(ToText(v.Obj()->Invoke("name", none))) == vb::LCase(name))
                    return v;
            }
            Raise(vb::err::FileNotFound);
        }
        NoMember(member);
    }
    void Assign(const std::string& member, std::vector<Value>&, const Value&, bool) override {
        NoMember(member);
    }
    // For Each walks a copy of the list.
    std::vector<Value> Elements() override { return m_items; }

private:
    std::vector<Value> m_items;
    objects::MeterCharge m_charge;
};

// A file or folder known only by its path and kind; each property reads the disk when asked.
class FileItem final : public Object {
public:
    FileItem(std::string path, bool folder, MeterRef meter)
        : m_path(std::move(path)), m_folder(folder), m_meter(std::move(meter)) {}
    std::string TypeName() const override { return m_folder ? "Folder" : "File"; }
    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        return Members().Invoke(*this, member, args);
    }
    void Assign(const std::string& member, std::vector<Value>&, const Value&, bool) override {
        NoMember(member);
    }

private:
    // The members, all properties without arguments: Path is the default; Size is a file's only,
    // Files and SubFolders a folder's.
    static const objects::MemberTable<FileItem>& Members() {
        using Args = std::vector<Value>;
        // Each row gives a member's name, its least and most argument counts and its getter. The
        // null setter makes every member read-only, and the trailing true marks Path as the
        // default.
        static constexpr objects::Member<FileItem> rows[] = {
            {"path", 0, 0, [](FileItem& f, Args&) { return Text(f.m_path); }, nullptr, true},
            {"name", 0, 0, [](FileItem& f, Args&) { return Text(LastComponent(f.m_path)); }, nullptr},
            {"parentfolder", 0, 0,
             [](FileItem& f, Args&) {
                 // ParentFolder makes a new folder item on each call; for a root its path is
                 // empty.
                 return Value(ObjectPtr(std::make_shared<FileItem>(ParentOf(f.m_path), true, f.m_meter)));
             },
             nullptr},
            {"datelastmodified", 0, 0, [](FileItem& f, Args&) { return Value(win::FileDateTime(f.m_path)); },
             nullptr},
            {"size", 0, 0,
             [](FileItem& f, Args&) {
                 // On a folder, Size is refused as if the member did not exist.
                 if (f.m_folder)
                     NoMember("size");
                 return Value(static_cast<double>(win::FileLen(f.m_path)));
             },
             nullptr},
            {"files", 0, 0, [](FileItem& f, Args&) { return f.Listing(true, "files"); }, nullptr},
            {"subfolders", 0, 0, [](FileItem& f, Args&) { return f.Listing(false, "subfolders"); }, nullptr},
        };
        static constexpr objects::MemberTable<FileItem> table{rows};
        return table;
    }

    // The folder's files or subfolders. With a meter, each entry read is work (the clock is read
    // in a folder of very many entries) and what the list holds counts against the memory limit
    // as it grows.
    Value Listing(bool files, const std::string& member) const {
        // Files and SubFolders on a file raise as unknown members.
        if (!m_folder)
            NoMember(member);
        std::vector<Value> items;
        std::size_t bytes = 0;
        std::error_code ec;
        // With the error_code form, a folder that can't be read yields no entries instead of
        // throwing.
        for (const auto& entry : fs::directory_iterator(win::ToNative(m_path), ec)) {
            const std::string name = entry.path().filename().string();
            // Every entry is charged as work, kept or not, so listing a huge folder reaches the
            // run's time check even when few entries match.
            if (m_meter)
                m_meter->ChargeWork(name.size() + sizeof(Value));
            // When files is true, directories are skipped; otherwise everything that is not a
            // directory is skipped.
            if (entry.is_directory(ec) == files)
                continue;
            // A backslash joins the name unless the folder path already ends with a separator, as
            // "C:\" does.
            std::string child = m_path + (win::IsPathSeparator(m_path.back()) ? "" : "\\") + name;
            // "C:\d\a.txt" costs 10 bytes plus one FileItem and one Value. The running total is
            // checked against the room left before the item is added, and the collection keeps the
            // final total charged while it lives.
            const std::size_t cost = child.size() + sizeof(FileItem) + sizeof(Value);
            if (m_meter)
                m_meter->CheckRoom(bytes + cost);
            bytes += cost;
            items.push_back(Value(ObjectPtr(std::make_shared<FileItem>(std::move(child), !files, m_meter))));
        }
        return Value(ObjectPtr(std::make_shared<ItemsObject>(std::move(items), m_meter, bytes)));
    }

    std::string m_path;
    bool m_folder;
    MeterRef m_meter;
};

// Text streams hold the code page's bytes; a Unicode one is refused rather than written narrow.
[[noreturn]] void RefuseUnicode() {
    throw vb::Error(vb::err::InvalidProcedureCall,
                    ScriptErrorText(vb::err::InvalidProcedureCall) + ": 'Unicode text stream'");
}

Value OpenStream(const std::string& path, long mode, bool create, bool mustBeNew, const MeterRef& meter) {
    // Only 1 (read), 2 (write) and 8 (append) are modes; anything else raises Invalid procedure
    // call.
    if (mode != 1 && mode != 2 && mode != 8)
        Raise(vb::err::InvalidProcedureCall);
    const fs::path file = win::ToNative(path);
    const bool exists = win::FileExists(path);
    // The checks run in this order: 58 for a file that must be new, 53 for a missing file that may
    // not be created, then 76 when the parent folder is missing.
    if (exists && mustBeNew)
        Raise(vb::err::FileAlreadyExists);
    if (!exists && !create)
        Raise(vb::err::FileNotFound);
    std::error_code ec;
    if (!fs::is_directory(file.parent_path(), ec))
        Raise(vb::err::PathNotFound);
    std::string content;
    // Read and append start from the file's bytes, while write starts empty. Reading stops at the
    // meter's room, so a larger file is refused when the stream charges it.
    if (exists && mode != 2) // what the meter has room for, when there is one
        content = win::ReadFileBytes(file, meter ? meter->Room() : win::kMaxTextFileSize);
    // The stream is built, and charged, before the file is touched, so a refused charge leaves the
    // disk as it was.
    auto stream =
        std::make_shared<TextStream>(file, static_cast<TextStream::Mode>(mode), std::move(content), meter);
    // From here, a write-mode open leaves an existing file empty on disk and a newly created file
    // exists, before any Close.
    if (mode == 2 || (!exists && create))
        win::WriteFileAtomic(file, mode == 8 ? std::string() : std::string()); // the file exists from now on
    return Value(ObjectPtr(std::move(stream)));
}

using Args = std::vector<Value>;

Value OpenTextFile(Args& a, const MeterRef& meter) {
    // Format -1 (TristateTrue) asks for Unicode and is refused. Mode defaults to read and create
    // to False.
    if (Given(a, 3) && ToLong(a[3]) == -1) // TristateTrue
        RefuseUnicode();
    const long mode = Given(a, 1) ? ToLong(a[1]) : 1;
    return OpenStream(PathArg(a, 0), mode, Given(a, 2) && ToBool(a[2]), false, meter);
}

Value CreateTextFile(Args& a, const MeterRef& meter) {
    // A third argument of True asks for Unicode and is refused. Overwrite defaults to True; False
    // makes an existing file raise 58.
    if (Given(a, 2) && ToBool(a[2]))
        RefuseUnicode();
    const bool overwrite = !Given(a, 1) || ToBool(a[1]);
    return OpenStream(PathArg(a, 0), 2, true, !overwrite, meter);
}

Value GetItem(const std::string& path, bool folder, const MeterRef& meter) {
    // A missing item raises 53 for a file and 76 for a folder. The item keeps the absolute path,
    // so later changes of the current directory don't move it.
    if (folder ? !win::FolderExists(path) : !win::FileExists(path))
        Raise(folder ? vb::err::PathNotFound : vb::err::FileNotFound);
    return Value(ObjectPtr(std::make_shared<FileItem>(FullPath(path), folder, meter)));
}

Value BuildPath(Args& a) {
    std::string base = PathArg(a, 0);
    const std::string name = PathArg(a, 1);
    // A backslash is inserted only when both parts are non-empty and neither already supplies a
    // separator. "C:" + "x" gives "C:x"; "C:\a" + "b" gives "C:\a\b".
    if (!base.empty() && !win::IsPathSeparator(base.back()) && base.back() != ':' && !name.empty() &&
        !win::IsPathSeparator(name.front()))
        base += '\\';
    return Text(base + name);
}

// The name without its extension (base) or the extension alone.
Value NamePart(const std::string& path, bool base) {
    const std::string name = LastComponent(path);
    // The last dot splits the name: "a.tar.gz" has base "a.tar" and extension "gz". With no dot,
    // the base is the whole name and the extension is empty.
    const std::size_t dot = name.rfind('.');
    if (base)
        return Text(dot == std::string::npos ? name : name.substr(0, dot));
    return Text(dot == std::string::npos ? std::string() : name.substr(dot + 1));
}

Value CreateFolder(const std::string& path, const MeterRef& meter) {
    // An existing folder raises 58.
    if (win::FolderExists(path))
        Raise(vb::err::FileAlreadyExists);
    win::MkDir(path);
    return Value(ObjectPtr(std::make_shared<FileItem>(FullPath(path), true, meter)));
}

} // namespace

// The members: one row each, walked by HasMember, Invoke and Assign (the object has no properties
// to assign).
const objects::MemberTable<FileSystemObject>& FileSystemObject::Members() {
    using Self = FileSystemObject;
    // The two numbers are each member's least and most argument counts, which the table holds
    // calls to (450 otherwise). The lambdas can therefore read their required arguments directly.
    static constexpr objects::Member<Self> rows[] = {
        {"fileexists", 1, 1, [](Self&, Args& a) { return Value(win::FileExists(PathArg(a, 0))); }, nullptr},
        {"folderexists", 1, 1, [](Self&, Args& a) { return Value(win::FolderExists(PathArg(a, 0))); },
         nullptr},
        {"opentextfile", 1, 4, [](Self& s, Args& a) { return OpenTextFile(a, s.m_meter); }, nullptr},
        {"createtextfile", 1, 3, [](Self& s, Args& a) { return CreateTextFile(a, s.m_meter); }, nullptr},
        {"getfile", 1, 1, [](Self& s, Args& a) { return GetItem(PathArg(a, 0), false, s.m_meter); }, nullptr},
        {"getfolder", 1, 1, [](Self& s, Args& a) { return GetItem(PathArg(a, 0), true, s.m_meter); },
         nullptr},
        {"buildpath", 2, 2, [](Self&, Args& a) { return BuildPath(a); }, nullptr},
        {"getfilename", 1, 1, [](Self&, Args& a) { return Text(LastComponent(PathArg(a, 0))); }, nullptr},
        {"getbasename", 1, 1, [](Self&, Args& a) { return NamePart(PathArg(a, 0), true); }, nullptr},
        {"getextensionname", 1, 1, [](Self&, Args& a) { return NamePart(PathArg(a, 0), false); }, nullptr},
        {"getparentfoldername", 1, 1, [](Self&, Args& a) { return Text(ParentOf(PathArg(a, 0))); }, nullptr},
        {"getabsolutepathname", 1, 1, [](Self&, Args& a) { return Text(FullPath(PathArg(a, 0))); }, nullptr},
        {"createfolder", 1, 1, [](Self& s, Args& a) { return CreateFolder(PathArg(a, 0), s.m_meter); },
         nullptr},
        {"deletefile", 1, 2, // DeleteFile(path [, force])
         [](Self&, Args& a) {
             // Only the path argument is read; win::Kill removes the file.
             win::Kill(PathArg(a, 0));
             return Value();
         },
         nullptr},
    };
    static constexpr objects::MemberTable<Self> table{rows};
    return table;
}

// The host's member questions are answered by name from the same table that Invoke uses.
bool FileSystemObject::HasMember(const std::string& member) const {
    return Members().Has(member);
}

Value FileSystemObject::Invoke(const std::string& member, std::vector<Value>& args) {
    return Members().Invoke(*this, member, args);
}

void FileSystemObject::Assign(const std::string& member, std::vector<Value>& args, const Value& value, bool) {
    Members().Assign(*this, member, args, value);
}

} // namespace script
