// CPilvex: line numbering and un-numbering.
#include "addin/engine/CPilvex_editing.h"

#include "addin/engine/clsMessages.h"
#include "platform/vb/Error.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/CodePane.h"
#include "shared/ErrorReport.h"

#include <cctype>

using editing::TrimBlanks;

namespace {

// The lines a numbering run covers: the selection, or everything below the declarations.
void NumberingRange(vbide::CodeModule& module, bool SelectionOnly, long& first, long& last) {
    if (!SelectionOnly) {
        first = module.CountOfDeclarationLines() + 1;
        last = module.CountOfLines();
        return;
    }
    long firstColumn = 0, lastColumn = 0;
    module.CodePane().GetSelection(first, firstColumn, last, lastColumn);
}

// Digits, optionally with a sign and one decimal point.
bool IsNumericText(std::string_view text) {
    text = TrimBlanks(text);
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// An identifier directly followed by ":" (not ":="): VB reads it as a label.
bool BeginsWithLabel(std::string_view trimmed) {
    if (trimmed.empty() || !std::isalpha(static_cast<unsigned char>(trimmed[0])))
        return false;
    std::size_t at = 1;
    while (at < trimmed.size() &&
           (std::isalnum(static_cast<unsigned char>(trimmed[at])) || trimmed[at] == '_'))
        ++at;
    return at < trimmed.size() && trimmed[at] == ':' && (at + 1 == trimmed.size() || trimmed[at + 1] != '=');
}

bool IsCommentOrBlank(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    return trimmed.empty() || trimmed[0] == '\'';
}

// Whether a line lies between a Select Case and its first Case: the nearest line above that is not
// blank or a comment opens the Select Case.
bool SelectCaseOpenAbove(vbide::CodeModule& module, long line) {
    for (long above = line - 1; above >= 1; --above) {
        const std::string& text = module.Line(above);
        if (IsCommentOrBlank(text))
            continue;
        return editing::OpensSelectCase(text);
    }
    return false;
}

} // namespace

std::string CPilvex::RemoveLineNumber(const std::string& Line) const {
    if (Line.empty() || editing::IsBlank(Line[0]))
        return Line;
    const std::string delimiter = LineDelimiter().empty() ? std::string(" ") : LineDelimiter();
    for (const std::string& separator : {delimiter, std::string(":"), std::string(" ")}) {
        const std::size_t at = Line.find(separator);
        if (at == std::string::npos)
            continue;
        if (!IsNumericText(std::string_view(Line).substr(0, at)))
            return Line;
        return Line.substr(at + separator.size());
    }
    return Line;
}

bool CPilvex::ValidLineForNumbering(const std::string& PrevCodeLine, const std::string& Line) const {
    const std::string_view trimmed = TrimBlanks(Line);
    if (trimmed.empty() && !NumberBlankLines())
        return false;
    if (!trimmed.empty() && trimmed[0] == '\'' && !NumberCommentLines())
        return false;
    if (editing::Continues(PrevCodeLine))
        return false;
    if (editing::Continues(Line) && !MatchFirstToken(Line, "If"))
        return false;
    if (!trimmed.empty() && trimmed.back() == ':')
        return false;
    if (editing::BeginsWithAny(trimmed, {"Dim"}))
        return NumberDims();
    if (editing::BeginsWithAny(trimmed, {"Sub", "Function"}))
        return false;
    // The first line inside a Select Case: only a Case may stand there. The previous statement
    // decides, not a comment or string that mentions the words.
    if (editing::OpensSelectCase(PrevCodeLine))
        return false;
    if (editing::BeginsWithAny(trimmed,
                               {"Private", "Public", "Friend", "Global", "Option", "Const", "Declare",
                                "Property", "Type", "End Type", "End Function", "End Sub", "End Property",
                                "#", "Static Sub", "Static Function", "Static Property"}))
        return false;
    if (!trimmed.empty() && trimmed[0] == '#')
        return false;
    // The first field of the statement (indentation does not hide a label).
    // GetField(trimmed, " ", 1) without copies: up to the first space after the first character.
    const auto space = trimmed.find(' ', 1);
    const std::string_view field = space == std::string_view::npos ? trimmed : trimmed.substr(0, space);
    if (TrimBlanks(field).empty())
        return true;
    if (field.back() == ':' || BeginsWithLabel(trimmed))
        return false;
    if (IsNumericText(field))
        return false;
    return true;
}

void CPilvex::NumberModule(vbide::CodeModule* CodeModule, bool SelectionOnly) {
    clsMessages& messages = editing::Messages();
    try {
        if (!CodeModule)
            vb::Raise(vb::err::ObjectVariableNotSet);
        vbide::CodeModule& module = *CodeModule;
        SetCancel(false);
        long first = 0, last = 0;
        NumberingRange(module, SelectionOnly, first, last);
        messages.SetProgressBar(true);
        messages.SetMax(last);

        const long increment = LineIncrement();
        const long base = StartLine() > 0 ? StartLine() : 0;
        const std::string delimiter = LineDelimiter().empty() ? std::string(" ") : LineDelimiter();
        long number = base - increment;

        std::string previousName;
        long previousKind = -1;
        bool started = false;
        bool fails = false;
        std::string previousText;
        std::string previousCode;
        // Where the procedure's body begins and whether its End line has passed.
        long declarationEnd = 0;
        bool afterEnd = false;
        // A selection may begin on a continuation line or inside a Select Case before its first Case.
        std::string previousPhysical =
            first > 1 && first <= module.CountOfLines() + 1 ? module.Line(first - 1) : "";
        editing::FirstCaseTracker firstCase(first > 1 && SelectCaseOpenAbove(module, first));

        for (long line = first; line <= last; ++line) {
            long kind = 0;
            const std::string name = module.ProcOfLine(line, kind);
            const bool nameChanged = !started || name != previousName;
            const bool procedureChanged = nameChanged || kind != previousKind;
            if (nameChanged) {
                fails = false;
                if (!name.empty()) {
                    std::string kindWord;
                    GetNextProc(module, line, kindWord);
                    const long declaration = module.ProcBodyLine(name, kind);
                    std::string declarationText = module.Line(declaration);
                    for (long l = declaration;
                         l < module.CountOfLines() && editing::Continues(module.Line(l)); ++l)
                        declarationText += "\r\n" + module.Line(l + 1);
                    fails = FailRestrictions(kindWord, name, declarationText);
                }
                previousName = name;
                if (ResetLines()) {
                    number = base - increment;
                    previousText.clear();
                }
            }
            // A new procedure (or property accessor, or another procedure of the same name in an #If
            // branch): its body starts after the declaration and its #If alternatives.
            const bool declares =
                !name.empty() && line > declarationEnd && editing::DeclaresProcedure(module.Line(line));
            if (procedureChanged || declares) {
                declarationEnd = 0;
                afterEnd = false;
                if (!name.empty()) {
                    const long declaration = declares ? line : module.ProcBodyLine(name, kind);
                    declarationEnd =
                        editing::AfterDeclaration(module, declaration, module.CountOfLines()) - 1;
                    // A procedure on one line has no body.
                    afterEnd = editing::EndsOnItsDeclaration(module, declaration);
                }
                if (started)
                    firstCase = editing::FirstCaseTracker();
                previousKind = kind;
            }
            started = true;
            if (line % 20 == 0)
                messages.SetValue(line);

            const std::string original = module.Line(line);
            const bool inBody = !name.empty() && line > declarationEnd && !afterEnd;
            const std::string text = RemoveLineNumber(original);
            if (!name.empty() && !fails) {
                if (!TrimBlanks(previousText).empty() && previousText[0] != '\'')
                    previousCode = previousText;
                if (MatchFirstToken(text, "'")) {
                    editing::Pump(); // comment lines are passed over unnumbered
                } else {
                    if (inBody && !editing::Continues(previousPhysical) && !firstCase.Awaiting() &&
                        ValidLineForNumbering(previousCode, text)) {
                        number += increment;
                        module.ReplaceLine(line, std::to_string(number) + delimiter + text);
                    }
                    previousText = text;
                }
            }
            if (inBody) {
                firstCase.See(text);
                if (IsEndProc(text))
                    afterEnd = true;
            }
            previousPhysical = original;
            if (Cancel())
                break;
        }
        messages.SetProgressBar(false);
    } catch (const vb::Error& error) {
        messages.AddStatus(error.Description() + " in NumberModule");
        messages.SetProgressBar(false);
    }
}

void CPilvex::UnNumberModule(vbide::CodeModule* CodeModule, bool SelectionOnly) {
    ErrorReport::RunSteps(": CPilvex.UnNumberModule",
                          {
                              {10,
                               [&] {
                                   if (!CodeModule)
                                       vb::Raise(vb::err::ObjectVariableNotSet);
                                   vbide::CodeModule& module = *CodeModule;
                                   long first = 0, last = 0;
                                   NumberingRange(module, SelectionOnly, first, last);
                                   for (long line = first; line <= last; ++line) {
                                       const std::string& text = module.Line(line);
                                       std::string plain = RemoveLineNumber(text);
                                       if (plain != text)
                                           module.ReplaceLine(line, plain);
                                   }
                               }},
                          });
}
