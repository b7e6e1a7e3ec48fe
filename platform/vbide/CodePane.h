#pragma once
// vbide::CodePane: the code window of one code module: the selection and the visible window.
//
// Rules of the stand-in:
//   - Positions are lines and columns from 1; the end column is the column after the last selected
//     character, so equal start and end positions are a bare cursor.
//   - SetSelection needs 1 <= startLine <= endLine, columns of at least 1, and on one line
//     endColumn >= startColumn; otherwise error 5. A position below the last line stands for the
//     end of the module (the last line, after its last character), so selecting a last procedure
//     "up to the line after it" selects through the end.
//   - The selection does not follow later edits; GetSelection gives it clamped to the module as it
//     is then (lines beyond the end become the last line).
//   - SetSelection scrolls the window so that the selection's first line is visible.
//   - TopLine is from 1; CountOfVisibleLines is the window's height in lines (40 unless set).
namespace vbide {

class CodeModule;

class CodePane {
public:
    explicit CodePane(vbide::CodeModule& module) : m_module(&module) {}

    vbide::CodeModule& CodeModule() const { return *m_module; }

    void GetSelection(long& startLine, long& startColumn, long& endLine, long& endColumn) const;
    void SetSelection(long startLine, long startColumn, long endLine, long endColumn);

    long TopLine() const;
    void SetTopLine(long line);
    long CountOfVisibleLines() const { return m_visibleLines; }
    void SetCountOfVisibleLines(long lines);

    // Used by the module when it moves.
    void Rebind(vbide::CodeModule& module) { m_module = &module; }

private:
    vbide::CodeModule* m_module;
    long m_startLine{1};
    long m_startColumn{1};
    long m_endLine{1};
    long m_endColumn{1};
    long m_topLine{1};
    long m_visibleLines{40};
};

} // namespace vbide
