#pragma once
// Makes the source-control database creatable by ProgID in this program.
//
// RegisterAutomation registers factories with the COM stand-in for the ProgIDs "SourceSafe.0" and
// "SourceSafe" (the version-independent name), each creating a new, closed VSSDatabase:
//
//   sourcesafe::RegisterAutomation();                       // once, at program start
//   vb::ObjectRef db = com::CreateObject("SourceSafe.0");
//   com::CallByName(db, "Open", com::vbMethod);             // default database, current user
//
// Calling it again is harmless.
#include "platform/com/Guid.h"

namespace sourcesafe {

// The class identifiers behind the two ProgIDs.
com::GUID DatabaseClassId();            // "SourceSafe.0"
com::GUID DatabaseIndependentClassId(); // "SourceSafe"

void RegisterAutomation();

} // namespace sourcesafe
