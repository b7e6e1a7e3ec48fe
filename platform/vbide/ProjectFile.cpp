/*
 * Keeps a project file as a SourceText of lines, with each line's end held apart from its text.
 * Every query rebuilds Entries by scanning the lines up to the first section header and splitting
 * each one at its first '='. Lines without '=' are skipped there but stay in the text, so
 * Serialize gives them back. Each edit rewrites, inserts or erases one line and leaves the others
 * untouched. The line index in an entry is valid only until an insert or erase above it shifts the
 * lines.
 */
#include "platform/vbide/ProjectFile.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/vb/Text.h"

namespace vbide {

namespace {

// A trimmed line of at least two characters in brackets counts as a header: "[]" does, a lone "["
// does not.
bool IsSectionLine(std::string_view text) {
    auto trimmed = vb::TrimBlanks(text);
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

// The component and reference keys that AddEntry groups together when it places a new line of one
// of these kinds.
bool IsComponentKey(std::string_view key) {
    static constexpr std::array keys{"Reference", "Object",      "Module",       "Class",
                                     "Form",      "UserControl", "UserDocument", "PropertyPage",
                                     "Designer",  "RelatedDoc",  "ResFile32"};
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return vb::EqualsNoCase(key, k); });
}

} // namespace

// Trims first, then strips one outer pair: a quoted name with blanks around it gives the bare
// name, and a single quote character stays, since two characters are needed.
std::string Unquote(std::string_view value) {
    auto trimmed = std::string(vb::TrimBlanks(value));
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
        return trimmed.substr(1, trimmed.size() - 2);
    return trimmed;
}

ProjectFile ProjectFile::Parse(std::string_view bytes) {
    ProjectFile file;
    file.m_text = SourceText::Parse(bytes);
    return file;
}

// Returns the index of the first section header, or Count when there is none.
std::size_t ProjectFile::MainPartEnd() const {
    for (std::size_t i = 0; i < m_text.Count(); ++i)
        if (IsSectionLine(m_text[i].text))
            return i;
    return m_text.Count();
}

std::vector<ProjectEntry> ProjectFile::Entries() const {
    std::vector<ProjectEntry> entries;
    auto end = MainPartEnd();
    for (std::size_t i = 0; i < end; ++i) {
        const auto& text = m_text[i].text;
        // Splits at the first '=', so the value may itself hold '='. The key is trimmed, but the
        // value keeps its blanks and quotes.
        auto equals = text.find('=');
        if (equals == std::string::npos)
            continue;
        entries.push_back({std::string(vb::TrimBlanks(std::string_view(text).substr(0, equals))),
                           text.substr(equals + 1), i});
    }
    return entries;
}

// Returns the first match; each call rescans the main part.
std::optional<std::string> ProjectFile::Value(std::string_view key) const {
    for (auto& entry : Entries())
        if (vb::EqualsNoCase(entry.key, key))
            return entry.value;
    return std::nullopt;
}

std::vector<std::string> ProjectFile::Values(std::string_view key) const {
    std::vector<std::string> values;
    for (auto& entry : Entries())
        if (vb::EqualsNoCase(entry.key, key))
            values.push_back(entry.value);
    return values;
}

// Only the first entry of the key changes; any later duplicates keep their values.
void ProjectFile::SetValue(std::string_view key, std::string_view value) {
    for (auto& entry : Entries()) {
        if (vb::EqualsNoCase(entry.key, key)) {
            ReplaceEntry(entry.line, value);
            return;
        }
    }
    AddEntry(key, value);
}

void ProjectFile::ReplaceEntry(std::size_t line, std::string_view value) {
    auto& text = m_text[line].text;
    auto equals = text.find('=');
    // The key part keeps its exact bytes, blanks before '=' included. A line with no '=' gets one
    // appended, and the line's end is held apart, so it stays.
    text = text.substr(0, equals == std::string::npos ? text.size() : equals) + "=" + std::string(value);
}

void ProjectFile::AddEntry(std::string_view key, std::string_view value) {
    auto entries = Entries();
    std::optional<std::size_t> after;
    // The last line with the same key is the anchor, so a second Module line follows the last
    // Module line.
    for (auto& entry : entries)
        if (vb::EqualsNoCase(entry.key, key))
            after = entry.line;
    // ResFile32 lines are skipped as anchors, so a new component goes after the last other
    // component or reference line.
    if (!after && IsComponentKey(key))
        for (auto& entry : entries)
            if (IsComponentKey(entry.key) && !vb::EqualsNoCase(entry.key, "ResFile32"))
                after = entry.line;
    // With no component line yet, a component goes after the "Type=" line.
    if (!after && IsComponentKey(key))
        for (auto& entry : entries)
            if (vb::EqualsNoCase(entry.key, "Type"))
                after = entry.line;
    std::size_t at = after ? *after + 1 : MainPartEnd();
    // Keep sections apart from the main part by the blank line VB writes before them.
    if (!after && at > 0 && at == MainPartEnd() && at < m_text.Count() &&
        vb::TrimBlanks(m_text[at - 1].text).empty())
        --at;
    m_text.Insert(at, std::string(key) + "=" + std::string(value));
}

// Every line below shifts up one, so line indices taken from earlier Entries calls are stale.
void ProjectFile::RemoveLine(std::size_t line) {
    m_text.Erase(line);
}

} // namespace vbide
