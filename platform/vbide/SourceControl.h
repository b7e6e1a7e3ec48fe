#pragma once
// The source-control state that the environment shows on a component's icon (VBComponent::IconState).
//
// A project is bound to a project of a source-control database by the binding file "mssccprj.scc"
// beside its .vbp: the section named after the .vbp's file name holds SCC_Project_Name (the path
// of the database's project before the first comma, quotes dropped: "$/Demo/DemoApp") and
// SCC_Aux_Path (where the database is: its folder or its srcsafe.ini; may be empty). A component's
// file in the project's folder or below it is the item of that project under its path relative to
// the folder ("$/Demo/DemoApp/frmMain.frm", "$/Demo/DemoApp/Forms/frmA.frm").
//
// The state itself comes from the source-control program, which the host installs as the provider
// (the environment's own source-control add-in): it answers a vbextSCCStatus number for an item.
// The state is asked afresh at every read, so it follows check-outs made by anyone, the add-ins
// included. Not controlled (0) without a provider, for a project never saved or without a binding,
// and for a file never saved or outside the project's folder.
#include <functional>
#include <optional>
#include <string>

namespace vbide {

// One file as its database knows it.
struct SccItem {
    std::string auxPath; // SCC_Aux_Path as written ("" when none)
    std::string spec;    // "$/Demo/DemoApp/frmMain.frm"
};

// The item of a file (Windows path) of the project whose .vbp is projectFile; nothing when the
// project is not bound or the file is not below its folder.
std::optional<SccItem> SccItemOf(const std::string& projectFile, const std::string& file);

// Answers the state of an item (vbextSCCStatus).
using SccProvider = std::function<long(const SccItem&)>;

// Installs the provider for the whole process (an empty one removes it); answers the one before.
SccProvider SetSccProvider(SccProvider provider);

// The state of a file of a project, as the icon shows it.
long SccStatusOf(const std::string& projectFile, const std::string& file);

} // namespace vbide
