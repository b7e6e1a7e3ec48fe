// TemplatePattern: recognising expanded template lines in the user's source.
#include "addin/engine/TemplatePattern.h"

#include "addin/engine/CPilvex_editing.h"
#include "platform/vbide/CodeModule.h"

#include <array>

namespace {

// These names compare exactly, so "%procname%" is not a placeholder and stays literal text; the
// "%[NAME]%" form is recognised separately in PlaceholderAt.
constexpr std::array<std::string_view, 14> kPlaceholders = {
    "%sProcName%",     "%sModule%",     "%ModuleName%", "%ProcName%", "%Scope%", "%ProcType%", "%FileName%",
    "%SourceProject%", "%ProjectName%", "%AppName%",    "%Date%",     "%Time%",  "%User%",     "%PrevLine%"};

// The length of the placeholder that begins at `at`, 0 when none does.
std::size_t PlaceholderAt(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    // "%[" opens a named placeholder that runs to the first "]%" after it. In "%[Ab]%x" the close
    // is at 4, so the length is 6; without a close, 0 leaves the "%" as literal text.
    if (rest.substr(0, 2) == "%[") {
        const std::size_t close = rest.find("]%", 2);
        return close == std::string_view::npos ? 0 : close + 2;
    }
    for (std::string_view placeholder : kPlaceholders)
        if (rest.substr(0, placeholder.size()) == placeholder)
            return placeholder.size();
    return 0;
}

// The literal pieces of a template line between its placeholders; `open_start` and `open_end` tell
// whether a placeholder stands at the line's start or end.
struct Pieces {
    std::vector<std::string_view> literals;
    bool openStart{false};
    bool openEnd{false};
};

// Split walks the line and cuts a literal at each placeholder. "Sub %ProcName%()" gives "Sub " and
// "()" with neither side open, and "%Date%" alone gives no literals with both sides open.
Pieces Split(std::string_view line) {
    Pieces pieces;
    std::size_t literalStart = 0;
    bool lastWasPlaceholder = false;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t length = line[at] == '%' ? PlaceholderAt(line, at) : 0;
        if (length == 0) {
            ++at;
            lastWasPlaceholder = false;
            continue;
        }
        if (at == 0)
            pieces.openStart = true;
        // Adjacent placeholders push no empty literal, as nothing lies between them.
        if (at > literalStart)
            pieces.literals.push_back(line.substr(literalStart, at - literalStart));
        at += length;
        literalStart = at;
        lastWasPlaceholder = true;
    }
    if (literalStart < line.size())
        pieces.literals.push_back(line.substr(literalStart));
    // True only when the line's last characters formed a placeholder.
    pieces.openEnd = lastWasPlaceholder;
    return pieces;
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && editing::IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

TemplatePattern::TemplatePattern(std::string_view TemplateText) {
    // When the trimmed text holds nothing but CR and LF, the template is blank. It keeps no lines,
    // and StandsAt always answers False for it.
    m_blank = editing::TrimBlanks(TemplateText).find_first_not_of("\r\n") == std::string_view::npos;
    if (!m_blank)
        for (const std::string_view line : vb::SplitLines(TemplateText))
            m_lines.emplace_back(line);
}

bool TemplatePattern::StandsAt(const vbide::CodeModule& Module, long At, long Limit) const {
    if (m_blank || At < 1 || At + LineCount() - 1 > Limit || At + LineCount() - 1 > Module.CountOfLines())
        return false;
    for (long i = 0; i < LineCount(); ++i)
        if (!LineMatches(Module.Line(At + i), m_lines[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

bool TemplatePattern::LineMatches(std::string_view Line, std::string_view TemplateLine) {
    const std::string_view line = TrimEnd(Line);
    const Pieces pieces = Split(TrimEnd(TemplateLine));
    // A line of placeholders alone matches anything, while an empty template line matches only a
    // line that is empty once its trailing blanks go.
    if (pieces.literals.empty())
        return pieces.openStart || line.empty();
    std::size_t from = 0;
    for (std::size_t i = 0; i < pieces.literals.size(); ++i) {
        const std::string_view literal = pieces.literals[i];
        const bool first = i == 0;
        const bool last = i + 1 == pieces.literals.size();
        // The first literal, with no placeholder before it, must begin the line, compared without
        // regard to case.
        if (first && !pieces.openStart) {
            if (!vb::EqualsNoCase(line.substr(0, literal.size()), literal))
                return false;
            from = literal.size();
        } else if (last && !pieces.openEnd) {
            // The last piece stands at the line's end, after everything matched so far.
            if (line.size() < from + literal.size() ||
                !vb::EqualsNoCase(line.substr(line.size() - literal.size()), literal))
                return false;
            return true;
        } else {
            // A literal after an open start, or between others, is searched for from the end of
            // the previous match. FindText's answer is read as a 1-based position, with 0 for
            // none.
            const long found = editing::FindText(line, literal, static_cast<long>(from) + 1);
            if (found == 0)
                return false;
            from = static_cast<std::size_t>(found - 1) + literal.size();
        }
        // A last literal reached here either has a placeholder after it or was also the anchored
        // first one. In the second case the line must end where the literal ends, so "End Sub"
        // does not match "End Sub x".
        if (last)
            return pieces.openEnd || from == line.size();
    }
    return true;
}
