/*
 * Keeps a code window's selection, top line and window height over a CodeModule, raising error 5
 * (invalid procedure call) when a setter gets bad arguments. Reads clamp the stored lines to the
 * module's current line count, and an empty module counts as one line. So a selection or top line
 * set before lines were removed still reports a position inside the module.
 */
#include "platform/vbide/CodePane.h"

#include "platform/vb/Error.h"
#include "platform/vbide/CodeModule.h"

#include <algorithm>

namespace vbide {

namespace {
[[noreturn]] void RaiseInvalid() {
    vb::Raise(vb::err::InvalidProcedureCall, "VBIDE.CodePane");
}
} // namespace

void CodePane::GetSelection(long& startLine, long& startColumn, long& endLine, long& endColumn) const {
    const long last = std::max(1L, m_module->CountOfLines());
    startLine = std::min(m_startLine, last);
    endLine = std::min(m_endLine, last);
    startColumn = m_startColumn;
    endColumn = m_endColumn;
}

void CodePane::SetSelection(long startLine, long startColumn, long endLine, long endColumn) {
    if (startLine < 1 || endLine < startLine || startColumn < 1 || endColumn < 1)
        RaiseInvalid();
    if (startLine == endLine && endColumn < startColumn)
        RaiseInvalid();
    // Positions below the last line (the line after the last procedure) mean the module's end.
    const long last = std::max(1L, m_module->CountOfLines());
    // A last line of 12 characters gives column 13, just past its end. An empty module gives
    // column 1.
    const long endOfModule =
        m_module->CountOfLines() == 0 ? 1 : static_cast<long>(m_module->Line(last).size()) + 1;
    if (startLine > last) {
        startLine = last;
        startColumn = endOfModule;
    }
    if (endLine > last) {
        endLine = last;
        endColumn = endOfModule;
    }
    m_startLine = startLine;
    m_startColumn = startColumn;
    m_endLine = endLine;
    m_endColumn = endColumn;
    if (startLine < m_topLine || startLine >= m_topLine + m_visibleLines)
        m_topLine = startLine;
}

long CodePane::TopLine() const {
    return std::min(m_topLine, std::max(1L, m_module->CountOfLines()));
}

void CodePane::SetTopLine(long line) {
    // Unlike the reads, this does not clamp: a line past the end raises instead of being stored.
    if (line < 1 || line > std::max(1L, m_module->CountOfLines()))
        RaiseInvalid();
    m_topLine = line;
}

void CodePane::SetCountOfVisibleLines(long lines) {
    if (lines < 1)
        RaiseInvalid();
    m_visibleLines = lines;
}

} // namespace vbide
