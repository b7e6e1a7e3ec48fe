#include "platform/vbide/SourceText.h"

namespace vbide {

SourceText SourceText::Parse(std::string_view bytes) {
    SourceText result;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            result.m_lines.push_back({std::string(bytes.substr(start)), ""});
            break;
        }
        std::size_t eolLength =
            (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
        result.m_lines.push_back(
            {std::string(bytes.substr(start, end - start)), std::string(bytes.substr(end, eolLength))});
        start = end + eolLength;
    }
    return result;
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
    return JoinLines(m_lines);
}

void SourceText::Insert(std::size_t index, std::string text) {
    if (index > m_lines.size())
        index = m_lines.size();
    if (index == m_lines.size() && !m_lines.empty() && m_lines.back().eol.empty())
        m_lines.back().eol = "\r\n";
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(index), SourceLine{std::move(text), "\r\n"});
}

void SourceText::Erase(std::size_t index) {
    if (index < m_lines.size())
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace vbide
