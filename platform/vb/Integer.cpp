/*
 * Converts a long to a 16-bit Integer, raising the Overflow error when it falls outside
 * -32768..32767.
 */
#include "platform/vb/Integer.h"

#include <limits>

#include "platform/vb/Error.h"

namespace vb {

std::int16_t ToInteger(long value) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        Raise(err::Overflow);
    return static_cast<std::int16_t>(value);
}

} // namespace vb
