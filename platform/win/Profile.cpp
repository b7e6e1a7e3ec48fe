/*
 * Reads and writes private profile files by working on the file as a list of lines. ProfilePath
 * turns the name into a native path, and ReadLines loads the lines, with none for a missing file.
 * SectionName and KeyName classify each line, and Find gives the first matching section, where it
 * ends and its first matching key. GetPrivateProfileString reads the value at that location.
 * WritePrivateProfileString edits the list and writes the whole file back through WriteFileAtomic.
 * Nothing is cached between calls: each call reads the file again.
 */
#include "platform/win/Profile.h"

#include <fmt/format.h>

#include <vector>

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"

namespace win {
namespace {

std::filesystem::path ProfilePath(std::string_view file) {
    // A name is full when its second character is ':' (a drive) or its first is a separator; for
    // example "vbaddin.ini" becomes C:\Windows\vbaddin.ini, while "C:\WINDOWS\VBADDIN.INI" is
    // mapped as it is.
    bool full = (file.size() >= 2 && file[1] == ':') || (!file.empty() && IsPathSeparator(file[0]));
    if (full)
        return ToNative(file);
    return ToNative("C:\\Windows\\" + std::string(file));
}

// The file's lines; none when it is missing. Throws vb::Error when it is there and is refused (not a
// regular file, larger than kMaxProfileFileSize) or cannot be read, so that a write never replaces it.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::string text;
    try {
        text = ReadFileBytes(path, kMaxProfileFileSize);
    } catch (const vb::Error& error) {
        if (error.Number() == vb::err::FileNotFound || error.Number() == vb::err::PathNotFound)
            return lines;
        throw;
    }
    // CR, LF and CR LF each end a line, and a CR directly followed by LF counts as one break:
    // "a\r\n\r\nb" gives "a", "" and "b". A final line end adds no empty last line.
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

// "[name]" (blanks allowed around) gives name.
std::optional<std::string_view> SectionName(std::string_view line) {
    auto t = vb::TrimBlanks(line);
    // A line that has '[' but no ']' is not a section. Text after the first ']' is ignored, so
    // "[a] ;note" names section "a".
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    auto close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return vb::TrimBlanks(t.substr(1, close - 1));
}

// "key=value" gives key; lines without "=" and comments give nothing.
std::optional<std::string_view> KeyName(std::string_view line) {
    auto t = vb::TrimBlanks(line);
    // A line starting with ';' is a comment even when it contains '='.
    if (t.empty() || t.front() == ';')
        return std::nullopt;
    auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return vb::TrimBlanks(t.substr(0, eq));
}

struct Location {
    std::size_t sectionLine{0};
    std::size_t end{0}; // one past the section's last line
    std::optional<std::size_t> keyLine;
};

// Only the first section with a matching name is searched, so a later section with the same name
// is never read or changed. The section's span ends at the next section line, or at the end of the
// file.
std::optional<Location> Find(const std::vector<std::string>& lines, std::string_view section,
                             std::optional<std::string_view> key) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto name = SectionName(lines[i]);
        if (!name || !vb::EqualsNoCase(*name, vb::TrimBlanks(section)))
            continue;
        Location at{i, lines.size(), std::nullopt};
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (SectionName(lines[j])) {
                at.end = j;
                break;
            }
            auto k = KeyName(lines[j]);
            // The first matching key wins; a repeated key further down the section is left alone.
            if (key && !at.keyLine && k && vb::EqualsNoCase(*k, vb::TrimBlanks(*key)))
                at.keyLine = j;
        }
        return at;
    }
    return std::nullopt;
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::uint32_t size,
                                    std::string_view file) {
    std::string result;
    const auto path = ProfilePath(file);
    std::vector<std::string> lines;
    try {
        lines = ReadLines(path);
    } catch (const vb::Error&) {
        // Read as a missing file reads: the default. Not a file that a save did not finish or that
        // another program keeps locked, though: it may hold entries, so its read fails, naming the
        // file, and is never taken for none.
        if (!FailedReadFindsNoFile(path, kMaxProfileFileSize))
            throw;
    }
    auto at = Find(lines, section, key);
    if (at && at->keyLine) {
        auto line = std::string_view(lines[*at->keyLine]);
        // The value begins after the first '=', so "k=a=b" reads "a=b". The key line always has an
        // '=', because KeyName accepted it.
        auto value = vb::TrimBlanks(line.substr(line.find('=') + 1));
        // The quotes are removed only when both ends have the same kind: "'x\"" keeps its quotes.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        result = value;
    } else {
        // Only spaces are removed from the default, not tabs.
        auto d = defaultValue;
        while (!d.empty() && d.back() == ' ')
            d.remove_suffix(1);
        result = d;
    }
    // The size works like a buffer that needs room for a terminating zero: size 5 on "  padded  "
    // keeps 4 characters, "  pa", and size 0 keeps nothing.
    if (size == 0)
        return {};
    if (result.size() > size - 1)
        result.resize(size - 1);
    return result;
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file) {
    try {
        auto path = ProfilePath(file);
        auto lines = ReadLines(path);
        auto at = Find(lines, section, key);
        auto entry = [&] { return std::string(vb::TrimBlanks(*key)) + "=" + std::string(*value); };
        // Deleting a section or key that is not there answers true without writing, so no file is
        // created for it.
        bool nothingToDelete = (!key && !at) || (key && !value && !(at && at->keyLine));
        if (nothingToDelete)
            return true;
        if (!key) {
            if (at)
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at->sectionLine),
                            lines.begin() + static_cast<std::ptrdiff_t>(at->end));
        } else if (!value) {
            if (at && at->keyLine)
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at->keyLine));
        } else if (at && at->keyLine) {
            auto old = std::string_view(lines[*at->keyLine]);
            // The key keeps the spelling it has in the file: writing "other" over "Other=1" gives
            // "Other=2".
            lines[*at->keyLine] =
                std::string(vb::TrimBlanks(old.substr(0, old.find('=')))) + "=" + std::string(*value);
        } else if (at) {
            // After the section's last line that is not blank.
            auto insert = at->end;
            // The new key goes before the blank lines at the end of the section, so a blank line
            // that separates sections stays just above the next section.
            while (insert > at->sectionLine + 1 && vb::TrimBlanks(lines[insert - 1]).empty())
                --insert;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), entry());
        } else {
            // A new section is appended at the end of the file, without a blank line before it.
            lines.push_back(fmt::format("[{}]", vb::TrimBlanks(section)));
            lines.push_back(entry());
        }
        std::string text;
        // Every line, including the last, ends in CR LF, whatever line ends the file had before.
        for (const auto& line : lines)
            text += line + "\r\n";
        WriteFileAtomic(path, text);
        return true;
    } catch (const vb::Error&) {
        // Any vb::Error, including a refused read in ReadLines, gives false; when the read fails,
        // the file has not been written.
        return false;
    }
}

} // namespace win
