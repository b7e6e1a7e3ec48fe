#pragma once
// vbide::SourceText: a text file as a list of lines that keep their own line ends.
//
// Parsing splits the bytes at CR LF, LF or a lone CR and remembers which end each line had, and
// whether the last line had one at all; Serialize gives back exactly the bytes that were parsed.
// Lines added later end in CR LF, VB's own line end. The text is the narrow code page, kept as bytes.
// A UTF-8 byte order mark in front of the first line (a file saved by another editor) is not part of
// that line: Parse reads past it and Serialize writes it back in front. The bytes after it are kept
// as they are, not decoded.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

struct SourceLine {
    std::string text;
    std::string eol{"\r\n"}; // "\r\n", "\n", "\r" or "" (last line without an end)
};

// A line as views into the bytes it was read from.
struct SourceLineView {
    std::string_view text;
    std::string_view eol;
};

// The line with its own copy of the bytes.
SourceLine CopyOf(const SourceLineView& line);

// Splits bytes into lines as SourceText::Parse does, without copying them.
std::vector<SourceLineView> SplitSourceLines(std::string_view bytes);

// A line's end in one byte, for files of many lines.
enum class LineEnd : unsigned char { CrLf, Lf, Cr, None };
LineEnd LineEndOf(std::string_view eol);
std::string_view TextOf(LineEnd end);

class SourceText {
public:
    SourceText() = default;
    static SourceText Parse(std::string_view bytes);

    std::string Serialize() const;

    std::size_t Count() const noexcept { return m_lines.size(); }
    const SourceLine& operator[](std::size_t index) const { return m_lines.at(index); }
    SourceLine& operator[](std::size_t index) { return m_lines.at(index); }
    const std::vector<SourceLine>& Lines() const noexcept { return m_lines; }
    std::vector<SourceLine>& Lines() noexcept { return m_lines; }

    // Inserts a line ending in CR LF before `index` (Count() appends; an appended line after a
    // last line without an end gives that line a CR LF first).
    void Insert(std::size_t index, std::string text);
    void Erase(std::size_t index);

private:
    std::string m_byteOrderMark; // the mark read in front of the first line, or empty
    std::vector<SourceLine> m_lines;
};

// Rewrites every line end of the bytes (CR LF, LF or a lone CR) as `eol`; bytes that have only
// that end are left as they are, without a copy.
void UseLineEnds(std::string& bytes, std::string_view eol);

// Joins lines with their own ends.
std::string JoinLines(const std::vector<SourceLine>& lines);

} // namespace vbide
