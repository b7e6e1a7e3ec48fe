#pragma once
// TemplatePattern: a code template's text read back as a pattern, to recognise in the user's source
// what the insertion put there without knowing the values its placeholders took.
//
// The template is taken line by line. In a template line every placeholder that the expansion knows
// (%sProcName% %sModule% %ModuleName% %ProcName% %Scope% %ProcType% %FileName% %SourceProject%
// %ProjectName% %AppName% %Date% %Time% %User% %PrevLine% and %[NAME]%) stands for any text within
// that one line, the empty text included; the rest of the line compares without regard to case
// (ASCII letters), and trailing blanks on either side are ignored. A value that brought a line break
// into the source splits one template line into two and is not recognised.
#include <string>
#include <string_view>
#include <vector>

namespace vbide {
class CodeModule;
}

class TemplatePattern {
public:
    explicit TemplatePattern(std::string_view TemplateText);

    // True for a template that trims to nothing: the insertion puts no lines of it.
    bool Blank() const { return m_blank; }
    long LineCount() const { return static_cast<long>(m_lines.size()); }

    // The template's lines stand at the module's lines from At on, none past Limit.
    bool StandsAt(const vbide::CodeModule& Module, long At, long Limit) const;

    // One source line against one template line.
    static bool LineMatches(std::string_view Line, std::string_view TemplateLine);

private:
    std::vector<std::string> m_lines;
    bool m_blank{true};
};
