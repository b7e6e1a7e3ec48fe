/*
 * Keeps the box's text together with a parallel vector holding one CharFormat per byte, a
 * selection and an optional pending caret format, and serves them as VB-style properties. Text
 * changes from code and typing pass through SetContent (the whole content) or Replace (the
 * selection). Both keep Text and Formats the same length, clear the pending caret format and call
 * Changed only when the text really changes. The formatting setters edit Formats in place and
 * raise nothing. CaptureDesign and RestoreDesign keep their own copy of the content, because the
 * property list does not persist Text.
 */
#include "platform/ui/RichTextBox.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Form.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace ui {

namespace {
// Marked noreturn so the range checks below need nothing after it. The error names the control and
// is the 380 that the Find test expects.
[[noreturn]] void BadValue(const std::string& name) {
    vb::Raise(vb::err::InvalidPropertyValue, name);
}

// The cast to unsigned char keeps isalnum defined for bytes above 0x7F. Bytes from 0xC0 up count
// as word characters whatever the locale says.
bool IsWordCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0xC0;
}
} // namespace

RichTextBox::RichTextBox(Host* host, std::string name, int index)
    : Control(host, std::move(name), "RichTextBox", index) {}

const std::string& RichTextBox::Text() const {
    Touch();
    return m_content.Text;
}

// Formats is sized from text before text is moved away, so every byte gets a default format. Any
// formats set earlier are dropped.
void RichTextBox::SetText(std::string text) {
    Touch();
    RichText content;
    content.Formats.assign(text.size(), CharFormat{});
    content.Text = std::move(text);
    SetContent(std::move(content));
}

// The RTF carries the control's current font name and size.
std::string RichTextBox::TextRTF() const {
    Touch();
    const Font font = GetFont();
    return WriteRtf(m_content, font.Name, font.Size);
}

// Input that IsRtf rejects is taken as plain text rather than raising an error.
void RichTextBox::SetTextRTF(const std::string& rtf) {
    Touch();
    if (IsRtf(rtf))
        SetContent(ReadRtf(rtf));
    else
        SetText(rtf);
}

const RichText& RichTextBox::Content() const {
    Touch();
    return m_content;
}

// The comparison is made before the move. Content with the same text and new formats, such as a
// reload of the same file, therefore raises no Change. The pending caret format is cleared so it
// does not carry over to unrelated text.
void RichTextBox::SetContent(RichText content) {
    const bool changed = content.Text != m_content.Text;
    m_content = std::move(content);
    m_sel.TextSet(m_content.Text.size());
    m_caretFormat.reset();
    if (changed)
        Changed();
}

void RichTextBox::Changed() {
    if (Live())
        Change.Raise();
}

long RichTextBox::SelStart() const {
    Touch();
    return m_sel.start;
}
// The range rules and their errors belong to TextSelection. The pending caret format belonged to
// the old caret, so it is dropped.
void RichTextBox::SetSelStart(long value) {
    Touch();
    m_sel.SetStart(value, m_content.Text.size(), Name());
    m_caretFormat.reset();
}
long RichTextBox::SelLength() const {
    Touch();
    return m_sel.length;
}
void RichTextBox::SetSelLength(long value) {
    Touch();
    m_sel.SetLength(value, m_content.Text.size(), Name());
    m_caretFormat.reset();
}
std::string RichTextBox::SelText() const {
    Touch();
    return m_sel.Of(m_content.Text);
}
void RichTextBox::SetSelText(const std::string& text) {
    Touch();
    Replace(text);
}

// Order of precedence: the pending format first, then the character before the caret, then the
// first character when the caret is at 0, and a default format for empty text. With "Dim x" and
// the caret at 3, this answers Formats[2], the format of "m".
CharFormat RichTextBox::CaretFormat() const {
    if (m_caretFormat)
        return *m_caretFormat;
    if (m_sel.start > 0)
        return m_content.Formats[static_cast<std::size_t>(m_sel.start - 1)];
    return m_content.Formats.empty() ? CharFormat{} : m_content.Formats.front();
}

// The format is taken before Formats is erased: the first selected character's when something is
// selected, otherwise the caret's. Text and Formats are edited at the same start and length so
// they stay parallel. Replacing "Dim" (start 0, length 3) by "+" erases Formats[0..2] and inserts
// one copy of the old Formats[0]. Replacing nothing with nothing raises no Change.
void RichTextBox::Replace(const std::string& text) {
    const auto start = static_cast<std::size_t>(m_sel.start);
    const auto length = static_cast<std::size_t>(m_sel.length);
    const CharFormat format = length > 0 ? m_content.Formats[start] : CaretFormat();
    const bool changed = length > 0 || !text.empty();
    m_content.Text.replace(start, length, text);
    m_content.Formats.erase(m_content.Formats.begin() + static_cast<long>(start),
                            m_content.Formats.begin() + static_cast<long>(start + length));
    m_content.Formats.insert(m_content.Formats.begin() + static_cast<long>(start), text.size(), format);
    m_sel.Replaced(text.size());
    m_caretFormat.reset();
    if (changed)
        Changed();
}

// Every selected format is compared with the first one; any difference answers nullopt, which is
// VB's Null.
std::optional<long> RichTextBox::SelColor() const {
    Touch();
    if (m_sel.length == 0)
        return CaretFormat().Color;
    const auto first = m_content.Formats.begin() + m_sel.start;
    const auto last = first + m_sel.length;
    const long color = first->Color;
    if (std::all_of(first, last, [&](const CharFormat& f) { return f.Color == color; }))
        return color;
    return std::nullopt;
}

// With nothing selected, only the pending caret format changes, so the next typed text gets the
// colour. Otherwise each selected character is recoloured, and no Change is raised.
void RichTextBox::SetSelColor(long color) {
    Touch();
    if (m_sel.length == 0) {
        CharFormat format = CaretFormat();
        format.Color = color;
        m_caretFormat = format;
        return;
    }
    for (long i = m_sel.start; i < m_sel.start + m_sel.length; ++i)
        m_content.Formats[static_cast<std::size_t>(i)].Color = color;
}

// Same rule as SelColor, applied to Bold.
std::optional<bool> RichTextBox::SelBold() const {
    Touch();
    if (m_sel.length == 0)
        return CaretFormat().Bold;
    const auto first = m_content.Formats.begin() + m_sel.start;
    const auto last = first + m_sel.length;
    const bool bold = first->Bold;
    if (std::all_of(first, last, [&](const CharFormat& f) { return f.Bold == bold; }))
        return bold;
    return std::nullopt;
}

// Same as SetSelColor, applied to Bold.
void RichTextBox::SetSelBold(bool bold) {
    Touch();
    if (m_sel.length == 0) {
        CharFormat format = CaretFormat();
        format.Bold = bold;
        m_caretFormat = format;
        return;
    }
    for (long i = m_sel.start; i < m_sel.start + m_sel.length; ++i)
        m_content.Formats[static_cast<std::size_t>(i)].Bold = bold;
}

// InStr is 1-based and answers 0 for no match, hence from + 1 and at - 1. The view ends at to, so
// a match must lie wholly before end. The whole-word test reads the full text, so the character
// just past end still counts. A rejected match resumes one byte later. Example: in "Dim x As
// String", "Str" is found at 9, but "i" at 12 is a word character, so the answer is -1.
long RichTextBox::Find(const std::string& text, std::optional<long> start, long end, int options) {
    Touch();
    const auto size = static_cast<long>(m_content.Text.size());
    const long from = start.value_or(m_sel.start);
    if (from < 0 || from > size)
        BadValue(Name());
    const long to = end < 0 || end > size ? size : end;
    // An empty search text, or a range shorter than it (which includes an end before the start),
    // answers -1 without searching.
    if (text.empty() || to - from < static_cast<long>(text.size()))
        return -1;
    const auto compare = (options & rtfMatchCase) ? vb::vbBinaryCompare : vb::vbTextCompare;
    const std::string_view area(m_content.Text.data(), static_cast<std::size_t>(to));
    for (long at = vb::InStr(from + 1, area, text, compare); at > 0;
         at = vb::InStr(at + 1, area, text, compare)) {
        const auto found = static_cast<std::size_t>(at - 1);
        const std::size_t after = found + text.size();
        const bool whole = !(options & rtfWholeWord) ||
                           ((found == 0 || !IsWordCharacter(m_content.Text[found - 1])) &&
                            (after >= m_content.Text.size() || !IsWordCharacter(m_content.Text[after])));
        if (!whole)
            continue;
        // The selection is set directly, bypassing TextSelection's checks. This holds because
        // found and its length lie inside the text.
        if (!(options & rtfNoHighlight)) {
            m_sel.start = static_cast<long>(found);
            m_sel.length = static_cast<long>(text.size());
            m_caretFormat.reset();
        }
        return static_cast<long>(found);
    }
    return -1;
}

// The type is checked before the file is touched. A missing path or a folder raises FileNotFound
// (53 in the tests). FileName is set last, so a failed load keeps the old one. In the text branch,
// Formats is sized before bytes is moved, as in SetText.
void RichTextBox::LoadFile(const std::string& path, int type) {
    Touch();
    if (type != rtfRTF && type != rtfText)
        BadValue(Name());
    if (!win::FileExists(path) || win::FolderExists(path))
        vb::Raise(vb::err::FileNotFound, Name());
    std::string bytes = win::ReadFileBytes(win::ToNative(path), kMaxRichTextFileSize);
    if (type == rtfRTF && !IsRtf(bytes))
        vb::Raise(321, Name());
    if (type == rtfRTF) {
        SetContent(ReadRtf(bytes));
    } else {
        RichText content;
        content.Formats.assign(bytes.size(), CharFormat{});
        content.Text = std::move(bytes);
        SetContent(std::move(content));
    }
    m_fileName = path;
}

// RTF goes through TextRTF and so carries the font; text is written as the raw bytes.
void RichTextBox::SaveFile(const std::string& path, int type) const {
    Touch();
    if (type != rtfRTF && type != rtfText)
        BadValue(Name());
    win::WriteFileAtomic(win::ToNative(path), type == rtfRTF ? TextRTF() : m_content.Text);
}

const std::string& RichTextBox::FileName() const {
    Touch();
    return m_fileName;
}

// An empty path forgets the name and leaves the content alone. Otherwise the file is read once to
// see whether it is RTF, and read again by LoadFile, which sets FileName.
void RichTextBox::SetFileName(const std::string& path) {
    Touch();
    if (path.empty()) {
        m_fileName.clear();
        return;
    }
    if (!win::FileExists(path) || win::FolderExists(path))
        vb::Raise(vb::err::FileNotFound, Name());
    LoadFile(path, IsRtf(win::ReadFileBytes(win::ToNative(path), kMaxRichTextFileSize)) ? rtfRTF : rtfText);
}

bool RichTextBox::Locked() const {
    Touch();
    return m_locked;
}
void RichTextBox::SetLocked(bool value) {
    Touch();
    m_locked = value;
}
bool RichTextBox::MultiLine() const {
    Touch();
    return m_multiLine;
}
void RichTextBox::SetMultiLine(bool value) {
    Touch();
    m_multiLine = value;
}
int RichTextBox::ScrollBars() const {
    Touch();
    return m_scrollBars;
}
// Only values from 0 to 3 are accepted.
void RichTextBox::SetScrollBars(int value) {
    Touch();
    if (value < 0 || value > 3)
        BadValue(Name());
    m_scrollBars = value;
}

// Locked is checked per key inside the callback, so it stops only typing. Backspace widens the
// selection back by one character and replaces it with nothing, through the same Replace that
// raises Change.
void RichTextBox::UserType(const std::string& text) {
    TypeKeys(text, [this](int keyAscii) {
        if (m_locked)
            return;
        if (keyAscii == vbKeyBack) {
            m_sel.TakeCharacterBefore();
            Replace({});
            return;
        }
        Replace(std::string(1, static_cast<char>(keyAscii)));
    });
}

// Return inserts CRLF only in a multi-line box. Delete takes the character after the caret,
// bounded by the text length.
void RichTextBox::KeyReached(int keyCode, int) {
    if (m_locked)
        return;
    if (keyCode == vbKeyReturn && m_multiLine)
        Replace("\r\n");
    if (keyCode == vbKeyDelete) {
        m_sel.TakeCharacterAfter(m_content.Text.size());
        Replace({});
    }
}

// The content and its formats are copied here because Text is a run-time property, which the
// property list neither saves nor restores.
void RichTextBox::CaptureDesign() {
    m_design = m_content;
    Control::CaptureDesign();
}

// The content is assigned directly rather than through SetContent, so restoring raises no Change.
// The selection, caret format and file name go back to empty.
void RichTextBox::RestoreDesign() {
    m_content = m_design;
    m_sel = {};
    m_caretFormat.reset();
    m_fileName.clear();
    Control::RestoreDesign();
}

// Entries are restored in this order, after the base class's entries. Text, SelStart and SelLength
// are added as run-time properties and are not persisted.
void RichTextBox::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Font", &RichTextBox::GetFont, &RichTextBox::SetFont, Font{});
    list.Add("MultiLine", &RichTextBox::MultiLine, &RichTextBox::SetMultiLine, Defaults::MultiLine);
    list.Add("Locked", &RichTextBox::Locked, &RichTextBox::SetLocked, Defaults::Locked);
    list.Add("ScrollBars", &RichTextBox::ScrollBars, &RichTextBox::SetScrollBars, Defaults::ScrollBars);
    list.AddRunTime("Text", &RichTextBox::Text, &RichTextBox::SetText);
    list.AddRunTime("SelStart", &RichTextBox::SelStart, &RichTextBox::SetSelStart);
    list.AddRunTime("SelLength", &RichTextBox::SelLength, &RichTextBox::SetSelLength);
}

} // namespace ui
