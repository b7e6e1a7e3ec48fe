/*
 * Splits a control's name from an optional control array index, and turns a caption into the text
 * it shows by removing its access key marks.
 */
#include "platform/ui/ControlNames.h"

#include <charconv>

#include "platform/win/Messages.h"

namespace ui {

ControlName ParseControlName(std::string_view word) {
    const auto open = word.find('(');
    // "cmdOK" has no '(' and returns the name alone; an empty word also stops here, before back()
    // is read.
    if (open == std::string_view::npos || word.back() != ')')
        return {std::string(word), std::nullopt};
    // For "optMode(2)", open is 7 and the digits are substr(8, 10 - 7 - 2 = 1), which is "2".
    const std::string_view digits = word.substr(open + 1, word.size() - open - 2);
    int index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // All the digits must be used, so "(2x)" and "()" are rejected; "(-1)" parses but fails the
    // range check.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || index < 0 ||
        index > 32767)
        throw std::invalid_argument("\"" + win::CutForMessage(word) + "\": the index \"" +
                                    win::CutForMessage(digits) + "\" is not a number from 0 to 32767");
    return {std::string(word.substr(0, open)), index};
}

std::string WithoutAccessKeys(std::string_view caption) {
    std::string shown;
    shown.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A lone "&" is dropped and "&&" gives one "&", so "Save && &Exit" shows as "Save & Exit".
        if (caption[i] != '&') {
            shown += caption[i];
            continue;
        }
        if (i + 1 < caption.size() && caption[i + 1] == '&') {
            shown += '&';
            ++i;
        }
    }
    return shown;
}

} // namespace ui
