#pragma once
// Rich text as the rich text box keeps it (text with a colour and a weight per character), and the subset
// of RTF that the box writes and reads back.
//
// WriteRtf writes:
//     {\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 <font>;}}
//     {\colortbl ;\red255\green0\blue0;...}                       (only when a colour other than 0 is used)
//     \viewkind4\uc1\pard\f0\fs<2 x points> <text>\par
//     }
// with \cfN (N: 1-based entry of the colour table, 0 for colour 0) and \b / \b0 where the format changes.
// In the text "\r\n" is written as \par and a line break, a lone "\n" as \line, a tab as \tab, "\", "{"
// and "}" escaped with "\", other bytes below 32 and every byte from 128 on as \'hh (Windows-1252).
//
// ReadRtf reads that and what other writers add around it, and never fails on the content: groups nest
// (formats are restored at "}"); \par and \sect give "\r\n", \line "\n", \tab a tab, \'hh the byte, \uN
// the character in Windows-1252 ("?" when it has none) and skips the \ucN fallback characters that
// follow; \b, \b0, \bN, \cfN, \plain and \pard act on the format; destinations that hold no text
// (\fonttbl, \colortbl, \stylesheet, \info, \pict, \object, headers and footers, and every {\* ...}
// group) are skipped, the colour table being read; any other control word is skipped. A final \par of
// the document is its end mark and gives no line break, so WriteRtf then ReadRtf gives the same text and
// runs. Text after the closing "}" of the document is ignored; missing closing braces are tolerated.
// IsRtf tells whether bytes begin as an RTF document does ("{\rtf").
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct CharFormat {
    long Color{0};
    bool Bold{false};
    friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct RichText {
    std::string Text;
    std::vector<CharFormat> Formats; // one per byte of Text
    friend bool operator==(const RichText&, const RichText&) = default;
};

bool IsRtf(std::string_view bytes);
RichText ReadRtf(std::string_view rtf);
std::string WriteRtf(const RichText& text, const std::string& fontName = "MS Sans Serif",
                     double fontSize = 8.25);

} // namespace ui
