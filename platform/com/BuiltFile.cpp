/*
 * Reads, writes and registers a line-based text description of a built component: a signature
 * line, then key=value lines for project, type, version, an optional type library, and each class
 * with its properties and user-control flag. Write emits this format and Parse reads it back,
 * raising error 321 on a wrong signature, empty input or a bad class identifier. RegisterBuiltFile
 * registers the type library before each class's interface and class entry, while
 * UnregisterBuiltFile removes classes and interfaces before the type library.
 */
#include "platform/com/BuiltFile.h"

#include "platform/com/Registration.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

#include <sstream>

namespace com {
namespace {

constexpr std::string_view Signature = "TAMSIK-BUILT 1";
constexpr long ErrInvalidFileFormat = 321;

// Splits on any whitespace, so runs of spaces or tabs collapse and empty text yields no words.
std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Every parse failure goes through here with error number 321 and never returns.
[[noreturn]] void Invalid(const std::string& why) {
    vb::Raise(ErrInvalidFileFormat, {}, "Invalid file format: " + why);
}

GUID GuidOf(const std::string& text) {
    auto guid = GUID::TryParse(text);
    if (!guid)
        Invalid("'" + text + "' is not a class identifier");
    return *guid;
}

} // namespace

std::string BuiltFile::Write() const {
    std::string text = std::string(Signature) + "\r\n";
    text += "Project=" + project + "\r\nType=" + type + "\r\nVersion=" + version + "\r\n";
    if (typeLib)
        text += "TypeLib=" + typeLib->ToString() + " " + typeLibVersion + "\r\n";
    for (const auto& c : classes) {
        text +=
            "Class=" + c.name + " " + c.clsid.ToString() + " " + c.iid.ToString() + " " + c.progId + "\r\n";
        for (const auto& property : c.properties)
            text += "Property=" + c.name + " " + property + "\r\n";
        if (c.userControl)
            text += "UserControl=" + c.name + "\r\n";
    }
    return text;
}

BuiltFile BuiltFile::Parse(std::string_view text) {
    BuiltFile file;
    std::istringstream in{std::string(text)};
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // Drops the carriage return that Write adds, so both CRLF and bare LF line endings parse.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The first line must match the signature exactly, or nothing else is read.
        if (first) {
            if (line != Signature)
                Invalid("not a built component");
            first = false;
            continue;
        }
        const auto equals = line.find('=');
        // Lines without '=' are skipped silently, as are unknown keys and known keys with the
        // wrong word count below.
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        const auto words = Words(value);
        if (key == "Project") {
            // Project, Type and Version keep the whole text after '=', spaces included, unlike the
            // word-split keys.
            file.project = value;
        } else if (key == "Type") {
            file.type = value;
        } else if (key == "Version") {
            file.version = value;
        } else if (key == "TypeLib" && !words.empty()) {
            file.typeLib = GuidOf(words[0]);
            if (words.size() > 1)
                file.typeLibVersion = words[1];
        } else if (key == "Class" && words.size() == 4) {
            // Needs exactly four words (name, class id, interface id, progid), so a name
            // containing spaces drops the whole line.
            file.classes.push_back({words[0], GuidOf(words[1]), GuidOf(words[2]), words[3], {}});
        } else if (key == "Property" && words.size() == 2) {
            // Attaches to every class already read with this exact, case-sensitive name; a
            // Property or UserControl line before its Class line is lost.
            for (auto& c : file.classes)
                if (c.name == words[0])
                    c.properties.push_back(words[1]);
        } else if (key == "UserControl" && words.size() == 1) {
            for (auto& c : file.classes)
                if (c.name == words[0])
                    c.userControl = true;
        }
    }
    // first stays true only when no line at all was read.
    if (first)
        Invalid("empty file");
    return file;
}

BuiltFile BuiltFile::Read(std::string_view windowsPath) {
    return Parse(win::ReadFileBytes(win::ToNative(windowsPath), kMaxBytes));
}

const BuiltClass* BuiltFile::FindClass(const GUID& clsid) const {
    for (const auto& c : classes)
        if (c.clsid == clsid)
            return &c;
    return nullptr;
}

// Unlike Parse, this lookup ignores case and returns the first match.
const BuiltClass* BuiltFile::FindClass(std::string_view name) const {
    for (const auto& c : classes)
        if (vb::EqualsNoCase(c.name, name))
            return &c;
    return nullptr;
}

void RegisterBuiltFile(const BuiltFile& file, const std::string& windowsPath) {
    if (file.typeLib)
        RegisterTypeLib({*file.typeLib, file.typeLibVersion, file.project, windowsPath});
    for (const auto& c : file.classes) {
        // Interfaces are registered only with a type library, under the class name prefixed by an
        // underscore.
        if (file.typeLib)
            RegisterInterface({c.iid, "_" + c.name, *file.typeLib, file.typeLibVersion});
        ClassRegistration registration{c.clsid, c.progId, c.name, windowsPath};
        // Only the type "OleExe" registers the class as a local server.
        registration.localServer = file.type == "OleExe";
        registration.typeLib = file.typeLib;
        registration.version = file.typeLibVersion;
        RegisterClass(registration);
    }
}

void UnregisterBuiltFile(const BuiltFile& file) {
    for (const auto& c : file.classes) {
        UnregisterClass(c.clsid);
        UnregisterInterface(c.iid);
    }
    if (file.typeLib)
        UnregisterTypeLib(*file.typeLib, file.typeLibVersion);
}

} // namespace com
