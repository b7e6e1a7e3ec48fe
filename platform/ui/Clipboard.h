#pragma once
// ui::Clipboard: VB's Clipboard object, text only, shared by the whole process.
#include <string>

namespace ui {

class ClipboardObject {
public:
    void Clear() { m_text.clear(); }
    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& GetText() const noexcept { return m_text; }

private:
    std::string m_text;
};

ClipboardObject& Clipboard();

} // namespace ui
