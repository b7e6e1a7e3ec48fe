#pragma once
// ui::RichTextBox: a text box whose characters carry a colour and a weight, saved and loaded as plain text
// or as RTF (Rtf.h: the subset the box writes; anything readable in other RTF is taken as text).
//
// Rules kept from the rich text box:
//   - Change is raised on every change of the text, from code (Text, SelText, TextRTF, LoadFile) and from
//     the user's typing; formatting alone (SelColor, SelBold) is no change of the text.
//   - The caret and selection follow TextSelection.h: SelStart beyond the end goes to the end; SelLength is
//     cut at the end; negative values are error 380.
//   - SelColor and SelBold answer the selection's format when all of it has one, and nothing (VB's Null)
//     when it is mixed; with nothing selected they answer the format that typing at the caret gets (the
//     format of the character before the caret, or what SelColor and SelBold set there since). Setting
//     them formats the selection, or with nothing selected what is typed next at the caret.
//   - SelText replaces the selection with text in the caret's format and puts the caret after it.
//   - Find(text, start, end, options) searches start .. end (0-based; end -1 or omitted: the end of the
//     text; start omitted: the caret) without regard to case (Windows-1252) unless rtfMatchCase, for a
//     whole word with rtfWholeWord; answers the 0-based position or -1, and selects the text found
//     unless rtfNoHighlight. A start outside the text is error 380.
//   - LoadFile(path, rtfRTF) reads RTF (error 321 "Invalid file format" when the file is not RTF),
//     LoadFile(path, rtfText) the bytes as text; errors 53 and 75 from the file (75 also for one that
//     is not a regular file, never waited on), 7 for a file larger than kMaxRichTextFileSize, both
//     naming the file and read no further than the bound. Both set FileName.
//     SaveFile(path, type) writes the file whole (a temporary file renamed over it), as RTF or as text.
//     Setting FileName loads the file: as RTF when it is RTF, else as text.
//   - Locked stops the user's typing, not changes from code. Colours in RTF are RGB: a system colour
//     (&H800000nn) is saved as its low bytes.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Rtf.h"
#include "platform/ui/TextSelection.h"

namespace ui {

// The largest file LoadFile reads.
inline constexpr std::size_t kMaxRichTextFileSize = 64 * 1024 * 1024;
// LoadFile / SaveFile types
inline constexpr int rtfRTF = 0;
inline constexpr int rtfText = 1;
// Find options
inline constexpr int rtfWholeWord = 2;
inline constexpr int rtfMatchCase = 4;
inline constexpr int rtfNoHighlight = 8;

class RichTextBox : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr bool MultiLine = true;
        static constexpr bool Locked = false;
        static constexpr int ScrollBars = 0;
    };

    RichTextBox(Host* host, std::string name, int index = -1);

    const std::string& Text() const;
    void SetText(std::string text);
    std::string TextRTF() const;
    void SetTextRTF(const std::string& rtf);
    // The text with its formats.
    const RichText& Content() const;

    long SelStart() const;
    void SetSelStart(long value);
    long SelLength() const;
    void SetSelLength(long value);
    std::string SelText() const;
    void SetSelText(const std::string& text);
    std::optional<long> SelColor() const;
    void SetSelColor(long color);
    std::optional<bool> SelBold() const;
    void SetSelBold(bool bold);

    long Find(const std::string& text, std::optional<long> start = {}, long end = -1, int options = 0);

    void LoadFile(const std::string& path, int type = rtfRTF);
    void SaveFile(const std::string& path, int type = rtfRTF) const;
    const std::string& FileName() const;
    void SetFileName(const std::string& path);

    bool Locked() const;
    void SetLocked(bool value);
    bool MultiLine() const;
    void SetMultiLine(bool value);
    int ScrollBars() const;
    void SetScrollBars(int value);

    // The user types at the caret (KeyPress for each character, KeyAscii 0 swallows it; Backspace deletes).
    void UserType(const std::string& text);

    Event<> Change;

    bool CanHaveFocus() const override { return true; }
    void CaptureDesign() override;
    void RestoreDesign() override;

protected:
    void Describe(PropertyList& list) const override;
    void KeyReached(int keyCode, int shift) override;

private:
    void Replace(const std::string& text);
    void SetContent(RichText content);
    void Changed();
    CharFormat CaretFormat() const;

    RichText m_content;
    TextSelection m_sel;
    std::optional<CharFormat> m_caretFormat; // set by SelColor / SelBold with nothing selected
    std::string m_fileName;
    bool m_locked{Defaults::Locked};
    bool m_multiLine{Defaults::MultiLine};
    int m_scrollBars{Defaults::ScrollBars};
    RichText m_design;
};

} // namespace ui
