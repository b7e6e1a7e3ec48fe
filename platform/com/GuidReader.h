#pragma once
// GuidReader: the type-library reader component the build manager creates by class identifier
// {934CC629-0503-4675-BB4D-6DCC8F57C357}. Its one method, ReadGuid(path, unused), answers the
// identifier, in braces, of the first interface that the built file at `path` defines
// (BuiltFile.h), or "{00000000-0000-0000-0000-000000000000}" when it defines none. A file that
// cannot be read or is no built file raises the reading's error.
#include "platform/com/Guid.h"

namespace com {

GUID GuidReaderClassId();
// Makes GuidReader creatable by its class identifier (and "GuidReader.GuidReader") in this program.
void RegisterGuidReader();

} // namespace com
