#pragma once
// How a person names the controls and reads the captions of a window, in the words the hosts' actions
// and the user commands take.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ui {

struct ControlName {
    std::string name;
    std::optional<int> index; // an element of a control array
};

// "cmdOK", or "optMode(2)" for an element of a control array. An index that is not a whole number
// from 0 to 32767 (VB's range for Index) throws std::invalid_argument naming the word and the index.
ControlName ParseControlName(std::string_view word);

// The caption as the window shows it: an "&" that marks an access key is left out, "&&" shows one "&".
std::string WithoutAccessKeys(std::string_view caption);

} // namespace ui
