#pragma once
// The caret and selection of the text box and the rich text box, one set of rules for both:
//   - SelStart beyond the end of the text goes to the end and leaves nothing selected; SelLength is cut
//     at the end of the text; a negative value of either is error 380.
//   - A new text (from code) keeps the caret where it was, the end at most, and selects nothing.
//   - Replacing the selection (SelText, typing) puts the caret after the new text.
//   - Backspace with nothing selected takes the character before the caret, Delete the one after it.
#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/vb/Error.h"

namespace ui {

struct TextSelection {
    long start{0};
    long length{0};

    // `control` names the control in error 380.
    void SetStart(long value, std::size_t textLength, const std::string& control) {
        if (value < 0)
            vb::Raise(vb::err::InvalidPropertyValue, control);
        start = std::min<long>(value, static_cast<long>(textLength));
        length = 0;
    }
    void SetLength(long value, std::size_t textLength, const std::string& control) {
        if (value < 0)
            vb::Raise(vb::err::InvalidPropertyValue, control);
        length = std::min<long>(value, static_cast<long>(textLength) - start);
    }
    void TextSet(std::size_t textLength) {
        start = std::min<long>(start, static_cast<long>(textLength));
        length = 0;
    }
    std::string Of(const std::string& text) const {
        return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    }
    void Replaced(std::size_t insertedLength) {
        start += static_cast<long>(insertedLength);
        length = 0;
    }
    void TakeCharacterBefore() {
        if (length == 0 && start > 0) {
            --start;
            length = 1;
        }
    }
    void TakeCharacterAfter(std::size_t textLength) {
        if (length == 0 && start < static_cast<long>(textLength))
            length = 1;
    }
};

} // namespace ui
