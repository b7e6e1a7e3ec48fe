// .reg text: import into and export from the hive (see Registry.h for the accepted syntax).
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Hive.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"

namespace win::Registry {
namespace {

using detail::Hive;
using detail::KeyId;

// The two header lines accepted on the first non-blank line; the version 5 header also sets how
// string hex data and file text are encoded.
constexpr std::string_view Header4 = "REGEDIT4";
constexpr std::string_view Header5 = "Windows Registry Editor Version 5.00";

// ---- reading ----------------------------------------------------------------------------------

// The file's text as narrow text, and the numbers of the lines whose characters the narrow code
// page lacks (stored as "?").
struct Decoded {
    std::string text;
    // Line numbers count from 1 and are the numbers of the physical lines.
    std::vector<int> lossyLines;
};

// Converts line by line, so that a lost character can be pinned to its line.
template <typename Char, typename ToNarrow, typename Lossy>
Decoded DecodeLines(std::basic_string_view<Char> text, ToNarrow toNarrow, Lossy lossy) {
    Decoded decoded;
    int number = 1;
    // The test start <= size also handles the piece after the last '\n', so "a\n" converts "a" and
    // "" and the text stays "a\n".
    for (std::size_t start = 0; start <= text.size(); ++number) {
        auto end = std::min(text.find(Char('\n'), start), text.size());
        auto line = text.substr(start, end - start);
        auto narrow = toNarrow(line);
        if (lossy(line, narrow))
            decoded.lossyLines.push_back(number);
        decoded.text += narrow;
        if (end < text.size())
            decoded.text += '\n';
        start = end + 1;
    }
    return decoded;
}

Decoded DecodeUtf8(std::string_view utf8) {
    // Text that is not UTF-8 comes back unchanged (Utf8ToNarrow) and so loses nothing.
    return DecodeLines(utf8, Utf8ToNarrow, [](std::string_view line, const std::string& narrow) {
        // A line counts as lossy only when the narrow text differs and converting it back does not
        // give the line again; a plain ASCII line is never lossy.
        return narrow != line && NarrowToUtf8(narrow) != line;
    });
}

Decoded DecodeFile(std::string_view bytes) {
    // The FF FE mark starts UTF-16 little-endian text; an odd final byte is dropped by the test i
    // + 1 < size.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return DecodeLines(std::u16string_view(wide), Utf16ToNarrow,
                           [](std::u16string_view line, const std::string& narrow) {
                               return NarrowToUtf16(narrow) != line;
                           });
    }
    if (const auto mark = vb::ByteOrderMarkLength(bytes); mark > 0)
        return DecodeUtf8(bytes.substr(mark));
    // Version 5 text without a mark is read as UTF-8; any other text, such as REGEDIT4, is kept
    // byte for byte.
    if (bytes.substr(0, Header5.size()) == Header5)
        return DecodeUtf8(bytes);
    return Decoded{std::string(bytes), {}};
}

struct Line {
    int number;
    std::string text;
};

// Physical lines joined where one ends in "\" (hex data continued on the next line).
std::vector<Line> LogicalLines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool continuing = false;
    while (std::getline(in, raw)) {
        ++number;
        // Hex data may continue over several lines. For example, "\"a\"=hex:01,\" followed by "
        // 02" is joined into "\"a\"=hex:01,02". The joined line keeps the number of its first
        // physical line.
        auto body = vb::TrimRightSpace(raw);
        auto piece = continuing ? vb::TrimLeftBlanks(body) : body;
        // Hex data ending in "\" goes on in the next line; quoted strings and key lines never end so.
        bool hexData = continuing || piece.find("=hex") != std::string_view::npos;
        bool continues = hexData && !piece.empty() && piece.back() == '\\';
        if (continues)
            piece.remove_suffix(1);
        if (continuing)
            lines.back().text += std::string(piece);
        else
            lines.push_back(Line{number, std::string(piece)});
        continuing = continues;
    }
    return lines;
}

// Applies the logical lines of one .reg file to the hive. The current key is m_key, or m_denied
// when a read-only mark refuses it. Problems are gathered in result with their line numbers, and
// nothing is thrown for a bad line.
class Importer {
public:
    Importer(Hive& hive, std::string_view source, bool version5)
        : m_hive(hive), m_source(source), m_v5(version5) {}

    void Run(const std::vector<Line>& lines) {
        // Index 0 is the header, because ImportRegText removes the lines before it.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            m_line = lines[i].number;
            auto text = vb::TrimLeftBlanks(lines[i].text);
            if (text.empty() || text.front() == ';')
                continue;
            if (text.front() == '[')
                KeyLine(vb::TrimRightSpace(text));
            else
                ValueLine(text);
        }
    }

    ImportResult result;

private:
    void Problem(const std::string& message) {
        result.problems.push_back(fmt::format("{}:{}: {}", m_source, m_line, message));
    }

    void KeyLine(std::string_view text) {
        // Both are cleared first, so the value lines after a bad key line are reported as being
        // outside a valid key, not written to the previous key.
        m_key.reset();
        m_denied.reset();
        if (text.back() != ']')
            return Problem("a key line must end with ']'");
        text = text.substr(1, text.size() - 2);
        // A key line written as [-path] deletes that key and its subtree.
        bool remove = !text.empty() && text.front() == '-';
        if (remove)
            text.remove_prefix(1);
        auto slash = text.find('\\');
        // Without a backslash, the whole text is the root name, for a key line that names a root
        // alone.
        HKEY root = RootFromName(text.substr(0, slash));
        if (!root)
            return Problem(fmt::format("unknown root key in [{}]", text));
        auto names = detail::SplitKeyPath(slash == std::string_view::npos ? "" : text.substr(slash + 1));
        if (!names)
            return Problem(fmt::format("bad key path [{}]", text));
        if (auto problem = detail::NewKeyProblem(0, *names); !problem.empty())
            return Problem(fmt::format("{}: [{}]", problem, win::CutForMessage(text)));
        if (remove) {
            // Deleting a key that does not exist is not reported.
            if (names->empty())
                return Problem("a root key cannot be deleted");
            if (auto id = detail::Walk(m_hive, Hive::RootId(root), *names))
                RemoveTree(*id, text);
            return;
        }
        KeyId id = Hive::RootId(root);
        // Existing keys are walked and missing ones are created in turn; result.keys counts only
        // the keys created.
        for (const auto& name : *names) {
            if (auto child = m_hive.Child(id, name)) {
                id = *child;
                continue;
            }
            // Asked once, above the first new key, as a key made by the user is: a read-only mark
            // there refuses the key and every value the file gives it.
            if (m_hive.ReadOnly(id))
                return Deny(text);
            id = m_hive.AddChild(id, name, {});
            ++result.keys;
        }
        m_key = id;
        // A read-only key that already exists gives no problem here; each of its value lines is
        // reported when it is put.
        if (m_hive.ReadOnly(id))
            m_denied = win::CutForMessage(text);
    }

    // The key's values are refused, as a write of the user's is in a read-only key: each is named.
    void Deny(std::string_view key) {
        // Sets m_denied without m_key, so the value lines that follow pass ValueLine's first check
        // and are each refused by name, never written.
        m_denied = win::CutForMessage(key);
        Problem(Denied());
    }

    std::string Denied() const { return "access denied: " + *m_denied + " is read-only"; }

    void RemoveTree(KeyId id, std::string_view key) {
        // When any key in the subtree is read-only, nothing is removed and one problem is
        // reported.
        if (!m_hive.SubtreeReadOnly(id)) {
            m_hive.RemoveTree(id);
            return;
        }
        const auto shown = win::CutForMessage(key);
        Problem(fmt::format("access denied: {} {}", shown,
                            m_hive.ReadOnly(id) ? "is read-only" : "holds read-only keys"));
    }

    // A quoted string with \\ and \" escapes; answers the rest of the line after the closing quote.
    static bool ParseQuoted(std::string_view& text, std::string& out) {
        // Other backslashes are kept as they are, so "C:\dir" reads C:\dir. The function answers
        // false when there is no closing quote.
        if (text.empty() || text.front() != '"')
            return false;
        for (std::size_t i = 1; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
                out += text[++i];
                continue;
            }
            if (c == '"') {
                text.remove_prefix(i + 1);
                return true;
            }
            out += c;
        }
        return false;
    }

    // An empty list gives no bytes. Each byte has one or two hex digits, and one trailing comma is
    // allowed: "01, a,ff," gives 01, 0A and FF, while "123" fails.
    static bool ParseHexList(std::string_view text, std::vector<BYTE>& out) {
        std::size_t i = 0;
        auto skip = [&] {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                ++i;
        };
        skip();
        if (i == text.size())
            return true;
        for (;;) {
            skip();
            std::size_t start = i;
            while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])))
                ++i;
            if (i == start || i - start > 2)
                return false;
            out.push_back(
                static_cast<BYTE>(std::stoul(std::string(text.substr(start, i - start)), nullptr, 16)));
            skip();
            if (i == text.size())
                return true;
            if (text[i] != ',')
                return false;
            ++i;
            skip();
            if (i == text.size())
                return true; // a trailing comma
        }
    }

    std::vector<BYTE> FromUtf16(const std::vector<BYTE>& bytes) {
        std::u16string wide;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        auto narrow = Utf16ToNarrow(wide);
        return std::vector<BYTE>(narrow.begin(), narrow.end());
    }

    void ValueLine(std::string_view text) {
        if (!m_key && !m_denied)
            return Problem("a value outside a valid key");
        std::string name;
        // '@' stands for the default value, whose name is empty.
        if (text.front() == '@') {
            text.remove_prefix(1);
        } else if (!ParseQuoted(text, name)) {
            return Problem("a value name must be @ or a quoted name");
        }
        text = vb::TrimLeftBlanks(text);
        if (text.empty() || text.front() != '=')
            return Problem("'=' expected after the value name");
        text = vb::TrimLeftBlanks(text.substr(1));
        auto data = vb::TrimRightSpace(text);

        if (data == "-") {
            if (m_denied)
                return Problem(Denied());
            m_hive.RemoveValue(*m_key, name);
            return;
        }
        if (!data.empty() && data.front() == '"') {
            std::string value;
            std::string_view rest = data;
            if (!ParseQuoted(rest, value) || !vb::TrimLeftBlanks(rest).empty())
                return Problem("bad string value");
            // REG_SZ is stored with its terminating zero: "ab" gives 61, 62, 00.
            value += '\0';
            return Put(name, REG_SZ, std::vector<BYTE>(value.begin(), value.end()));
        }
        if (data.substr(0, 6) == "dword:") {
            auto digits = data.substr(6);
            if (digits.empty() || digits.size() > 8 ||
                digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
                return Problem("dword: takes 1 to 8 hexadecimal digits");
            // Eight hex digits at most fit in a DWORD; it is stored little-endian, so
            // dword:00000102 gives 02 01 00 00.
            auto v = static_cast<DWORD>(std::stoul(std::string(digits), nullptr, 16));
            return Put(name, REG_DWORD,
                       {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                        static_cast<BYTE>(v >> 24)});
        }
        DWORD type = REG_BINARY;
        std::string_view list;
        if (data.substr(0, 4) == "hex:") {
            list = data.substr(4);
        } else if (data.substr(0, 4) == "hex(") {
            // hex(7):61,00 gives type 7. Without "):" the digits are empty and the line is
            // refused, so close + 2 is never used with npos.
            auto close = data.find("):");
            auto digits = data.substr(4, close == std::string_view::npos ? 0 : close - 4);
            if (digits.empty() || digits.size() > 8 ||
                digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
                return Problem("hex(n): needs a hexadecimal type number");
            type = static_cast<DWORD>(std::stoul(std::string(digits), nullptr, 16));
            list = data.substr(close + 2);
        } else {
            return Problem("unknown value data");
        }
        std::vector<BYTE> bytes;
        if (!ParseHexList(list, bytes))
            return Problem("bad hexadecimal byte list");
        // In version 5 files, the hex bytes of string types are UTF-16 and are turned into narrow
        // text; in REGEDIT4 they are stored as given.
        if (m_v5 && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ))
            bytes = FromUtf16(bytes);
        Put(name, type, bytes);
    }

    void Put(const std::string& name, DWORD type, const std::vector<BYTE>& bytes) {
        if (m_denied)
            return Problem(Denied());
        m_hive.PutValue(*m_key, name, type, bytes.data(), bytes.size());
        ++result.values;
    }

    Hive& m_hive;
    std::string m_source;
    bool m_v5;
    int m_line{0};
    std::optional<KeyId> m_key;
    std::optional<std::string> m_denied; // the key of the value lines, when a read-only mark holds it
};

// ---- writing ----------------------------------------------------------------------------------

std::string Escaped(std::string_view text) {
    // Uses the same two escapes that ParseQuoted reads back.
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// A string value that a quoted .reg string can carry: one final zero, no other zero, one line.
bool PlainString(const RegValue& value) {
    // A value that fails this check is written as a hex list instead, so that every byte survives
    // the round trip.
    const auto& d = value.data;
    if (value.type != REG_SZ || d.empty() || d.back() != 0)
        return false;
    for (std::size_t i = 0; i + 1 < d.size(); ++i)
        if (d[i] == 0 || d[i] == '\r' || d[i] == '\n')
            return false;
    return true;
}

std::string HexList(const std::string& prefix, const std::vector<BYTE>& bytes) {
    std::string out = prefix;
    std::size_t column = prefix.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto piece = fmt::format("{:02x}", bytes[i]);
        if (i + 1 < bytes.size())
            piece += ',';
        // A line is wrapped before it would pass 77 columns; the continuation lines are indented
        // by two spaces, and the comma stays before the backslash. A wrap never comes before the
        // first byte, so the prefix line holds at least one byte.
        if (column + piece.size() > 77 && i > 0) {
            out += "\\\r\n  ";
            column = 2;
        }
        out += piece;
        column += piece.size();
    }
    return out;
}

std::string ValueText(const RegValue& value, bool v5) {
    std::string line = value.name.empty() ? std::string("@=") : fmt::format("\"{}\"=", Escaped(value.name));
    // The final zero is left out, because import adds it back.
    if (PlainString(value))
        return line + "\"" + Escaped(std::string(value.data.begin(), value.data.end() - 1)) + "\"";
    if (value.type == REG_DWORD && value.data.size() == 4) {
        // The last byte is made a DWORD before the shift, since shifting a promoted int by 24
        // would overflow for bytes of 0x80 and above.
        DWORD v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                  (static_cast<DWORD>(value.data[3]) << 24);
        return line + fmt::format("dword:{:08x}", v);
    }
    auto bytes = value.data;
    // In version 5, strings in hex form are written as UTF-16 little-endian, which FromUtf16 turns
    // back into narrow text on import.
    if (v5 && (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ)) {
        auto wide = NarrowToUtf16(std::string(bytes.begin(), bytes.end()));
        bytes.clear();
        for (char16_t c : wide) {
            bytes.push_back(static_cast<BYTE>(c));
            bytes.push_back(static_cast<BYTE>(c >> 8));
        }
    }
    // REG_EXPAND_SZ, type 2, is written as "hex(2):".
    auto prefix = value.type == REG_BINARY ? std::string("hex:") : fmt::format("hex({:x}):", value.type);
    return HexList(line + prefix, bytes);
}

// The key and its subtree, each key before its subkeys, without recursion: a key may lie deeper
// than any call stack reaches.
void ExportKey(Hive& hive, KeyId id, const std::string& fullName, bool v5, std::string& out) {
    struct Pending {
        KeyId id;
        std::string fullName;
    };
    // A stack is used in place of recursion. The children are pushed in reverse, so they come out
    // in stored order, and each key's block ends with a blank line.
    std::vector<Pending> pending{{id, fullName}};
    while (!pending.empty()) {
        const Pending key = std::move(pending.back());
        pending.pop_back();
        out += "[" + key.fullName + "]\r\n";
        for (const auto& value : hive.Values(key.id))
            out += ValueText(value, v5) + "\r\n";
        out += "\r\n";
        const auto children = hive.Children(key.id);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back({child->id, key.fullName + "\\" + child->name});
    }
}

} // namespace

ImportResult ImportRegText(std::string_view text, std::string_view sourceName) {
    auto decoded = DecodeFile(text);
    auto lines = LogicalLines(decoded.text);
    std::size_t first = 0;
    while (first < lines.size() && vb::TrimLeftBlanks(lines[first].text).empty())
        ++first;
    if (first == lines.size())
        throw RegistryError(ERROR_INVALID_PARAMETER,
                            fmt::format("{}:1: empty file, not a .reg file", sourceName));
    auto header = vb::TrimRightSpace(vb::TrimLeftBlanks(lines[first].text));
    if (header != Header4 && header != Header5)
        throw RegistryError(ERROR_INVALID_PARAMETER,
                            fmt::format("{}:{}: not a .reg file (expected \"{}\" or \"{}\")", sourceName,
                                        lines[first].number, Header4, Header5));
    // The lines before the header are removed, so that Run can skip index 0 as the header.
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    auto& hive = detail::CurrentHive();
    Importer importer(hive, sourceName, header == Header5);
    // Run collects problems instead of throwing them, so the commit follows even when some lines
    // were refused.
    Hive::Transaction transaction(hive);
    importer.Run(lines);
    transaction.Commit();
    // The warnings are added after the commit: one for each physical line whose characters were
    // replaced by "?".
    for (int number : decoded.lossyLines)
        importer.result.warnings.push_back(fmt::format(
            "{}:{}: characters outside the Windows-1252 code page were stored as \"?\"", sourceName, number));
    return importer.result;
}

ImportResult ImportRegFile(const std::filesystem::path& file) {
    // Only a regular file, read up to the bound: a pipe would wait for a writer, a device never end.
    BoundedRead read;
    try {
        // Any read failure is reported as file not found, with the reader's own description, so
        // the reason is kept.
        read = ReadBoundedFile(file, kMaxRegFileBytes);
    } catch (const vb::Error& error) {
        // Why, too: a save of it that did not finish names the backup that holds its former content.
        throw RegistryError(ERROR_FILE_NOT_FOUND,
                            fmt::format("{}: cannot read the file: {}", file.string(), error.Description()));
    }
    std::string bytes;
    try {
        // A file that is not regular, or is over the bound, is refused as a bad parameter, naming
        // the file.
        bytes = TakeBytes(std::move(read),
                          {"not a regular file", "larger than " + SizeInWords(kMaxRegFileBytes)});
    } catch (const vb::Error& refused) {
        throw RegistryError(ERROR_INVALID_PARAMETER,
                            fmt::format("{}: {}, not imported", file.string(), refused.Description()));
    }
    return ImportRegText(bytes, file.string());
}

std::string ExportRegText(HKEY root, std::string_view path, RegFormat format) {
    auto& hive = detail::CurrentHive();
    auto names = detail::SplitKeyPath(path);
    if (!Hive::IsRoot(root) || !names)
        throw RegistryError(ERROR_BAD_PATHNAME, fmt::format("bad registry key {}\\{}", RootName(root), path));
    auto id = detail::Walk(hive, Hive::RootId(root), *names);
    if (!id)
        throw RegistryError(ERROR_FILE_NOT_FOUND, fmt::format("no such key: {}\\{}", RootName(root), path));
    // The key's own spelling, as stored.
    std::string fullName = RootName(root);
    KeyId walk = Hive::RootId(root);
    // Rebuilds the name with each key's stored spelling, so the header lines of the export do not
    // depend on how the path was typed.
    for (const auto& name : *names) {
        walk = *hive.Child(walk, name);
        fullName += '\\';
        fullName += hive.KeyName(walk);
    }
    bool v5 = format == RegFormat::Version5;
    // The header is followed by a blank line, and each key block adds its own blank line after it.
    std::string out = std::string(v5 ? Header5 : Header4) + "\r\n\r\n";
    ExportKey(hive, *id, fullName, v5, out);
    return out;
}

void ExportRegFile(const std::filesystem::path& file, HKEY root, std::string_view path, RegFormat format) {
    auto text = ExportRegText(root, path, format);
    std::string bytes;
    if (format == RegFormat::Version5) {
        // A version 5 file is UTF-16 little-endian behind an FF FE mark, which is the form
        // DecodeFile recognizes first.
        bytes = "\xFF\xFE";
        for (char16_t c : NarrowToUtf16(text)) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
    } else {
        bytes = std::move(text);
    }
    try {
        WriteFileAtomic(file, bytes);
    } catch (const vb::Error& error) {
        // VB's bare text for the number ("Path not found") names neither the action nor the file.
        if (error.Description() != vb::ErrorText(error.Number()))
            throw;
        // The description is replaced only when it is the bare text for the number; a description
        // that already says more is thrown unchanged by the line above.
        throw vb::Error(error.Number(), "cannot write " + ToWindows(file) + ": " + error.Description());
    }
}

} // namespace win::Registry
