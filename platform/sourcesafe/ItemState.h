#pragma once
// What the development environment's source-control provider shows of a working file: whether the
// database controls it, and who has it checked out. It reads the database without a login, for the
// machine's current user (MachineUserName), as a provider does for the logged-on Windows user.
//
// The database is the one that auxPath names (the binding file's SCC_Aux_Path: the folder holding
// srcsafe.ini, or the ini file; a Windows or native path); an empty auxPath, or one that names no
// ini file, means the default database (SrcSafeIni.h), which the add-ins' check-outs use too. A
// database that cannot be read, or that has no file at the item's path, controls nothing.
#include <string>

namespace sourcesafe {

enum class ItemState { NotControlled, CheckedIn, CheckedOutToMe, CheckedOutToOther };

ItemState ItemStateOf(const std::string& auxPath, const std::string& spec);

} // namespace sourcesafe
