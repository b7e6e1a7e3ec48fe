/*
 * Splits bytes into lines that each keep their own line end, so joining text and end in order
 * reproduces the input. SourceText holds that list together with any byte order mark found ahead
 * of it: Parse sets the mark aside and copies the views from SplitSourceLines into owning lines,
 * and Serialize writes the mark followed by JoinLines. Insert and Erase edit the list in place,
 * and UseLineEnds rewrites the ends of a whole buffer.
 */
#include "platform/vbide/SourceText.h"

#include "platform/vb/Text.h"

#include <algorithm>

namespace vbide {

std::vector<SourceLineView> SplitSourceLines(std::string_view bytes) {
    std::vector<SourceLineView> lines;
    // An entry a line: counting the LFs (one vectorised pass) sizes the list once for most files.
    lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    std::size_t start = 0;
    // Empty input yields no lines, and a final line end creates no trailing empty line: "a\r\nb"
    // gives ("a","\r\n") and ("b",""), while "a\n" gives only ("a","\n").
    while (start < bytes.size()) {
        const vb::LineBreak br = vb::FindLineBreak(bytes, start);
        // A zero-length break means none remains, so the rest of the bytes becomes a last line
        // with an empty end.
        if (br.length == 0) {
            lines.push_back({bytes.substr(start), {}});
            break;
        }
        lines.push_back({bytes.substr(start, br.at - start), bytes.substr(br.at, br.length)});
        start = br.at + br.length;
    }
    return lines;
}

SourceLine CopyOf(const SourceLineView& line) {
    return {std::string(line.text), std::string(line.eol)};
}

// Any text other than the three ends, including the empty end, maps to None.
LineEnd LineEndOf(std::string_view eol) {
    if (eol == "\r\n")
        return LineEnd::CrLf;
    if (eol == "\n")
        return LineEnd::Lf;
    if (eol == "\r")
        return LineEnd::Cr;
    return LineEnd::None;
}

std::string_view TextOf(LineEnd end) {
    switch (end) {
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::Lf:
        return "\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::None:
        break;
    }
    return {};
}

SourceText SourceText::Parse(std::string_view bytes) {
    SourceText result;
    const auto mark = vb::ByteOrderMarkLength(bytes);
    result.m_byteOrderMark = bytes.substr(0, mark);
    const auto views = SplitSourceLines(bytes.substr(mark));
    result.m_lines.reserve(views.size());
    for (const auto& line : views)
        result.m_lines.push_back(CopyOf(line));
    return result;
}

void UseLineEnds(std::string& bytes, std::string_view eol) {
    const std::string_view text(bytes);
    // First pass: skips breaks that already equal eol; if none differs, the function returns
    // without building a copy.
    vb::LineBreak br = vb::FindLineBreak(text);
    while (br.length != 0 && text.substr(br.at, br.length) == eol)
        br = vb::FindLineBreak(text, br.at + br.length);
    if (br.length == 0)
        return;
    std::string out;
    // The extra sixteenth leaves room for ends that grow, such as LF turning into CR LF.
    out.reserve(bytes.size() + bytes.size() / 16);
    std::size_t start = 0;
    // Second pass: copies each line's text followed by eol, then appends the part after the last
    // break unchanged.
    for (br = vb::FindLineBreak(text); br.length != 0; br = vb::FindLineBreak(text, start)) {
        out.append(text.substr(start, br.at - start)).append(eol);
        start = br.at + br.length;
    }
    out.append(text.substr(start));
    bytes = std::move(out);
}

std::string JoinLines(const std::vector<SourceLine>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line.text;
        out += line.eol;
    }
    return out;
}

std::string SourceText::Serialize() const {
    return m_byteOrderMark + JoinLines(m_lines);
}

void SourceText::Insert(std::size_t index, std::string text) {
    if (index > m_lines.size())
        index = m_lines.size();
    // Index is clamped to Count(). When appending after a last line that has no end, that line
    // first gets CR LF so the new text starts on its own line; inserts in the middle need no such
    // step.
    if (index == m_lines.size() && !m_lines.empty() && m_lines.back().eol.empty())
        m_lines.back().eol = "\r\n";
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(index), SourceLine{std::move(text), "\r\n"});
}

// An out-of-range index does nothing. The remaining lines keep their ends, so erasing the last
// line leaves the text ending with the new last line's end.
void SourceText::Erase(std::size_t index) {
    if (index < m_lines.size())
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace vbide
