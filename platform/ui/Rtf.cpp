/*
 * Converts between RichText (bytes with one CharFormat each) and RTF. WriteRtf collects the
 * distinct non-zero colours into a colour table. It then walks the text, writing \cf and \b only
 * where the format changes and passing each byte to WriteByte for escaping. ReadRtf runs Reader,
 * one forward pass over the input that keeps a stack of State copies for groups. Control words go
 * through ControlSymbol and Word, and text bytes through Emit, which appends a byte and its format
 * together so Text and Formats stay the same length. Later \cf indexes resolve against the colour
 * table read earlier in the document.
 */
#include "platform/ui/Rtf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"

namespace ui {

namespace {

// ---- Writing ----

std::string ColorEntry(long color) {
    // Colours hold red in the low byte, so 0x0080FF gives \red255\green128\blue0; the mask drops
    // every bit above the lowest 24.
    const auto value = static_cast<unsigned long>(color) & 0xFFFFFFu;
    char entry[48];
    std::snprintf(entry, sizeof entry, "\\red%lu\\green%lu\\blue%lu;", value & 0xFF, (value >> 8) & 0xFF,
                  (value >> 16) & 0xFF);
    return entry;
}

// Appends the RTF form of text[i]. i is passed by reference so a "\r\n" pair is consumed whole,
// and the caller's loop increment then steps past the "\n".
void WriteByte(std::string& out, const std::string& text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Only the pair becomes \par; a lone "\r" falls through to the \'0d case below.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        out += "\\par\r\n";
        ++i;
    } else if (c == '\n') {
        out += "\\line ";
    } else if (c == '\t') {
        out += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c < 32 || c >= 128) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", c);
        out += hex;
    } else {
        out += static_cast<char>(c);
    }
}

// ---- Reading ----

struct State {
    // The current character format, copied onto each emitted byte.
    CharFormat format;
    int skipFallback{1}; // \ucN
    bool skip{false};    // inside a destination that holds no text
    // Set inside the \colortbl group; while set, a ';' ends a table entry instead of being text.
    bool colorTable{false};
};

// Destinations whose content is discarded; \colortbl is handled in Word instead, because its
// entries are read.
bool IsSkippedDestination(std::string_view word) {
    static constexpr std::string_view skipped[] = {
        "fonttbl", "stylesheet", "info",     "pict",         "object",    "header",
        "headerl", "headerr",    "headerf",  "footer",       "footerl",   "footerr",
        "footerf", "footnote",   "fldinst",  "themedata",    "listtable", "listoverridetable",
        "rsidtbl", "generator",  "xmlnstbl", "latentstyles", "filetbl"};
    return std::find(std::begin(skipped), std::end(skipped), word) != std::end(skipped);
}

// Read consumes the input from m_at and moves the result out, so a Reader reads only once.
class Reader {
public:
    explicit Reader(std::string_view rtf) : m_rtf(rtf) {}

    RichText Read() {
        // Each '{' saves the enclosing State here and each '}' restores it, which is how
        // formatting and skipping end with their group.
        std::vector<State> stack;
        State state;
        bool started = false;
        while (m_at < m_rtf.size()) {
            const char c = m_rtf[m_at++];
            if (c == '{') {
                stack.push_back(state);
                // A group nested in the colour table does not inherit colour-table parsing, though
                // it keeps skip.
                state.colorTable = false;
                started = true;
            } else if (c == '}') {
                // A table whose last entry lacks its ';' still records that entry when the group
                // closes.
                if (state.colorTable && m_color)
                    EndColor();
                if (stack.empty())
                    break;
                state = stack.back();
                stack.pop_back();
                // Returning to depth zero after the first '{' is the document's end, and text
                // after it is ignored. Input with too few closing braces runs to its end.
                if (stack.empty() && started)
                    break; // the document's closing brace
            } else if (c == '\\') {
                ControlSymbol(state);
            } else if (c == '\r' || c == '\n') {
                // line breaks in the file are no text
            } else if (state.colorTable) {
                if (c == ';')
                    EndColor();
            } else {
                Emit(state, static_cast<unsigned char>(c));
            }
        }
        // A document ending in \par, as WriteRtf writes it, would otherwise gain a trailing
        // "\r\n". Formats is cut in step because both hold one entry per byte. Any text emitted
        // after the last \par clears the flag.
        if (m_lastWasPar && m_result.Text.size() >= 2) {
            m_result.Text.resize(m_result.Text.size() - 2);
            m_result.Formats.resize(m_result.Formats.size() - 2);
        }
        return std::move(m_result);
    }

private:
    void Emit(const State& state, unsigned char c) {
        if (state.skip)
            return;
        if (m_pendingFallback > 0) {
            --m_pendingFallback;
            return;
        }
        m_result.Text += static_cast<char>(c);
        m_result.Formats.push_back(state.format);
        m_lastWasPar = false;
    }

    void EmitText(const State& state, std::string_view text) {
        for (char c : text)
            Emit(state, static_cast<unsigned char>(c));
    }

    // An entry with no components, like the table's leading ";", is pushed as 0, keeping the list
    // aligned with \cf indexes.
    void EndColor() {
        m_colors.push_back(m_color.value_or(0));
        m_color.reset();
    }

    // Called just after a backslash. A non-letter is a one-character control symbol. Letters start
    // a control word, and its optional signed number and one trailing blank are consumed here.
    void ControlSymbol(State& state) {
        if (m_at >= m_rtf.size())
            return;
        const char c = m_rtf[m_at];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_at;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                Emit(state, static_cast<unsigned char>(c));
                break;
            case '~':
                // \~ is the non-breaking space, emitted as byte 0xA0.
                Emit(state, 0xA0);
                break;
            case '_':
                Emit(state, '-');
                break;
            case '-':
                break;
            // \* marks the group as a destination to skip; skip lasts until the group's '}'
            // restores the saved State.
            case '*':
                state.skip = true;
                break;
            case '\'': {
                // Both digits must be hex or the symbol is dropped and the characters after it are
                // read as text; "\'e9" gives 0xE9.
                const int high = m_at < m_rtf.size() ? vb::HexDigitValue(m_rtf[m_at]) : -1;
                const int low = m_at + 1 < m_rtf.size() ? vb::HexDigitValue(m_rtf[m_at + 1]) : -1;
                if (high >= 0 && low >= 0) {
                    m_at += 2;
                    Emit(state, static_cast<unsigned char>(high * 16 + low));
                }
                break;
            }
            // A backslash before a line end in the file counts as \par.
            case '\r':
            case '\n':
                Paragraph(state);
                break;
            default:
                break;
            }
            return;
        }
        const std::size_t start = m_at;
        // Words are cut at 32 letters; the rest of the letters are still consumed below.
        while (m_at < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_at])) &&
               m_at - start < 32)
            ++m_at;
        const std::string_view word = m_rtf.substr(start, m_at - start);
        while (m_at < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_at])))
            ++m_at; // an overlong word is cut, not misread
        std::optional<long> parameter;
        bool negative = false;
        // A '-' counts as a sign only when a digit follows it.
        if (m_at < m_rtf.size() && m_rtf[m_at] == '-' && m_at + 1 < m_rtf.size() &&
            std::isdigit(static_cast<unsigned char>(m_rtf[m_at + 1]))) {
            negative = true;
            ++m_at;
        }
        long value = 0;
        bool digits = false;
        while (m_at < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_at]))) {
            // Capped at 1000000000 so a long digit run cannot overflow a long; \fs99999999999
            // reads as 1000000000.
            value = std::min(value * 10 + (m_rtf[m_at] - '0'), 1000000000L);
            digits = true;
            ++m_at;
        }
        if (digits)
            parameter = negative ? -value : value;
        if (m_at < m_rtf.size() && m_rtf[m_at] == ' ')
            ++m_at; // the delimiting blank belongs to the word
        Word(state, word, parameter);
    }

    // In a skipped group the flag is left alone, so a \par there is not taken as the document's
    // end mark.
    void Paragraph(const State& state) {
        EmitText(state, "\r\n");
        if (!state.skip)
            m_lastWasPar = true;
    }

    void Word(State& state, std::string_view word, std::optional<long> parameter) {
        if (word == "par" || word == "sect") {
            Paragraph(state);
        } else if (word == "line") {
            EmitText(state, "\n");
        } else if (word == "tab") {
            Emit(state, '\t');
        } else if (word == "b") {
            // \b and \b1 turn bold on, \b0 turns it off.
            state.format.Bold = !parameter || *parameter != 0;
        } else if (word == "cf") {
            // An index outside the table read so far gives colour 0.
            const long index = parameter.value_or(0);
            // Entry 0 is the automatic colour (the table's leading ";"), written here as colour 0.
            state.format.Color = index >= 0 && index < static_cast<long>(m_colors.size())
                                     ? m_colors[static_cast<std::size_t>(index)]
                                     : 0;
        } else if (word == "plain") {
            state.format = CharFormat{};
        } else if (word == "uc") {
            state.skipFallback = static_cast<int>(std::clamp(parameter.value_or(1), 0L, 16L));
        } else if (word == "u" && parameter) {
            long code = *parameter;
            if (code < 0)
                code += 65536;
            const std::u16string wide(1, static_cast<char16_t>(std::clamp(code, 0L, 65535L)));
            EmitText(state, win::Utf16ToNarrow(wide));
            // Armed after the character is emitted, so only the bytes that follow are dropped;
            // inside a skipped group nothing is pending.
            m_pendingFallback = state.skip ? 0 : state.skipFallback;
        } else if (word == "colortbl") {
            // A new table discards any earlier one; its entries are gathered as the group is
            // parsed.
            state.colorTable = true;
            state.skip = true;
            m_colors.clear();
        } else if (state.colorTable && (word == "red" || word == "green" || word == "blue")) {
            const long part = std::clamp(parameter.value_or(0), 0L, 255L);
            // Red goes to the low byte: \red255\green128\blue0 builds 0x0080FF, matching what
            // ColorEntry writes.
            const int shift = word == "red" ? 0 : word == "green" ? 8 : 16;
            m_color = m_color.value_or(0) | (part << shift);
        } else if (IsSkippedDestination(word)) {
            state.skip = true;
        }
    }

    // A view of the caller's input, which must outlive Read.
    std::string_view m_rtf;
    std::size_t m_at{0};
    RichText m_result;
    // Colour table entries in \cf order, entry 0 included.
    std::vector<long> m_colors;
    // Components of the entry being read; empty until a \red, \green or \blue arrives.
    std::optional<long> m_color;
    int m_pendingFallback{0};
    // Whether the last output was a paragraph break; Read uses it to drop the final one.
    bool m_lastWasPar{false};
};

} // namespace

bool IsRtf(std::string_view bytes) {
    // substr copes with input shorter than five bytes, which simply fails to match.
    return bytes.substr(0, 5) == "{\\rtf";
}

std::string WriteRtf(const RichText& text, const std::string& fontName, double fontSize) {
    // Distinct non-zero colours in order of first use. Colour 0 gets no entry, because \cf0 refers
    // to the automatic colour.
    std::vector<long> colors;
    for (const CharFormat& format : text.Formats)
        if (format.Color != 0 && std::find(colors.begin(), colors.end(), format.Color) == colors.end())
            colors.push_back(format.Color);
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 ";
    // Characters that would end or break the font table entry are dropped from the name.
    for (char c : fontName)
        if (c != ';' && c != '{' && c != '}' && c != '\\')
            out += c;
    out += ";}}\r\n";
    if (!colors.empty()) {
        // The leading ';' makes entry 0 the automatic colour, so colours[k] is written as
        // \cf(k+1).
        out += "{\\colortbl ;";
        for (long color : colors)
            out += ColorEntry(color);
        out += "}\r\n";
    }
    // \fs takes half-points: the default 8.25 points gives 16.5, which lround rounds away from
    // zero to \fs17.
    out += "\\viewkind4\\uc1\\pard\\f0\\fs" + std::to_string(std::lround(fontSize * 2)) + " ";
    // Starts at the default format, so text beginning with colour 0 and not bold writes no leading
    // \cf or \b.
    CharFormat current;
    for (std::size_t i = 0; i < text.Text.size(); ++i) {
        // Bytes past the end of Formats are written with the default format.
        const CharFormat format = i < text.Formats.size() ? text.Formats[i] : CharFormat{};
        if (format.Color != current.Color) {
            const auto entry = std::find(colors.begin(), colors.end(), format.Color);
            out += "\\cf" + std::to_string(format.Color == 0 ? 0 : entry - colors.begin() + 1) + " ";
        }
        if (format.Bold != current.Bold)
            out += format.Bold ? "\\b " : "\\b0 ";
        current = format;
        // May advance i past the '\n' of a "\r\n" pair; that byte's format is then never compared.
        WriteByte(out, text.Text, i);
    }
    // This \par is the end mark that ReadRtf removes again.
    out += "\\par\r\n}\r\n";
    return out;
}

RichText ReadRtf(std::string_view rtf) {
    // Colours are stored the way VB's OLE_COLOR holds them (&HBBGGRR): red in the low byte.
    return Reader(rtf).Read();
}

} // namespace ui
