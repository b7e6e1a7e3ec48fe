/*
 * Builds vb::Error values and throws them for Err.Raise; an empty description falls back to VB's
 * standard text for the number.
 */
#include "platform/vb/Error.h"

namespace vb {

Error::Error(long number, std::string description, std::string source, long line)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)), m_line(line) {
    if (m_description.empty())
        m_description = ErrorText(number);
}

void Raise(long number, std::string source, std::string description) {
    throw Error(number, std::move(description), std::move(source));
}

} // namespace vb
