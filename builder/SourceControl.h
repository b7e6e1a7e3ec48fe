#pragma once
// The source-control database as the build manager reaches it: through its automation objects,
// created by the ProgID "SourceSafe" and called late-bound. Every call raises a vb::Error when the
// operation fails (an empty object raises 91).
#include <string>
#include <vector>

#include "platform/vb/Variant.h"

namespace vss {

// Getting a project: recursively, into the working folder, replacing what is there.
inline constexpr long GetFlags = 0x4022000;
// VSSItem.Type of a file.
inline constexpr long FileItem = 1;

vb::ObjectRef CreateDatabase();
void Open(const vb::ObjectRef& database, const std::string& iniPath, const std::string& user,
          const std::string& password);
// "" while no database is open.
std::string UserName(const vb::ObjectRef& database);
// The item of a spec ("$/Demo/DemoLib"), deleted items left out; raises for a spec that names nothing.
vb::ObjectRef Item(const vb::ObjectRef& database, const std::string& spec);
std::string LocalSpec(const vb::ObjectRef& item);
void Get(const vb::ObjectRef& item, const std::string& local, long flags);
// The direct children of a project.
std::vector<vb::ObjectRef> Children(const vb::ObjectRef& item);
long Type(const vb::ObjectRef& item);
// Whether the working copy differs from the stored version.
bool IsDifferent(const vb::ObjectRef& item);
void Label(const vb::ObjectRef& item, const std::string& label, const std::string& comment);
void Checkout(const vb::ObjectRef& item, const std::string& comment);
void Checkin(const vb::ObjectRef& item, const std::string& comment);

} // namespace vss
