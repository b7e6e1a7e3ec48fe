#pragma once
// VB's Integer arithmetic. An expression whose operands are all Integers is computed as an Integer, so
// its result must fit -32768..32767 or VB raises error 6 (overflow), even when the result is assigned
// to a wider variable or property: SplitterLeft + SplitterWidth overflows at 32768 although a Single
// could hold it. A Double or Single operand (or "/", which always gives a Double) widens the whole
// expression and never overflows this way.
//
//     pane.SetLeft(vb::IntAdd(splitterLeft, splitterWidth)); // error 6 above 32767
#include <cstdint>

namespace vb {

// The value as an Integer; error 6 outside the Integer range.
std::int16_t ToInteger(long value);

inline std::int16_t IntAdd(std::int16_t a, std::int16_t b) {
    return ToInteger(long{a} + long{b});
}
inline std::int16_t IntSub(std::int16_t a, std::int16_t b) {
    return ToInteger(long{a} - long{b});
}

} // namespace vb
