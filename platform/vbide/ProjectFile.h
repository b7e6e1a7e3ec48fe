#pragma once
// vbide::ProjectFile: a VB project file (.vbp) kept line for line.
//
// The file is "Key=Value" lines, optionally followed by "[Section]" blocks. Every line, key order,
// unknown key and section is kept; Serialize gives back the parsed bytes until a value is changed,
// and a change touches only its own line. Keys compare without regard to case; values are kept as
// written (quotes included); Unquote strips one pair of surrounding double quotes.
//
//   auto vbp = ProjectFile::Parse(bytes);
//   vbp.Value("Name")                 -> "\"DemoApp\""
//   vbp.Values("Module")              -> {"modMain; modMain.bas", ...}
//   vbp.SetValue("ExeName32", "\"x.exe\"");
#include "platform/vbide/SourceText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

struct ProjectEntry {
    std::string key;
    std::string value;
    std::size_t line{0}; // index into the file's lines
};

class ProjectFile {
public:
    static ProjectFile Parse(std::string_view bytes);
    std::string Serialize() const { return m_text.Serialize(); }

    // The entries of the main part (before the first "[Section]"), in file order.
    std::vector<ProjectEntry> Entries() const;
    std::optional<std::string> Value(std::string_view key) const;
    std::vector<std::string> Values(std::string_view key) const;

    // Replaces the first entry of that key, or adds one (see AddEntry).
    void SetValue(std::string_view key, std::string_view value);
    // Adds "key=value" after the last entry of the same key; else a component or reference after
    // the last such line (or after "Type="), any other key at the end of the main part.
    void AddEntry(std::string_view key, std::string_view value);
    // Replaces the value of the entry on that line.
    void ReplaceEntry(std::size_t line, std::string_view value);
    void RemoveLine(std::size_t line);

private:
    std::size_t MainPartEnd() const;
    SourceText m_text;
};

std::string Unquote(std::string_view value);

} // namespace vbide
