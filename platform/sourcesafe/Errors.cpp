/*
 * Raises this component's errors as vb::Error with kErrorSource as their source.
 */
#include "platform/sourcesafe/Errors.h"

#include "platform/vb/Error.h"

namespace sourcesafe {

void Fail(long number, const std::string& description) {
    throw vb::Error(number, description, kErrorSource);
}

} // namespace sourcesafe
