// The reference view's pop-up commands that act on a reference's component: registering and
// unregistering it with RegSvr32.
#include "builder/VBProjectFile.h"
#include "builder/frmBuilder.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Error.h"
#include "platform/win/Process.h"
#include "shared/ErrorReport.h"

namespace {

// A path with a drive or starting at a root; anything else is relative.
bool IsRootedPath(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

} // namespace

std::string frmBuilder::ReferenceComponentPath(const ui::ListItem& row) const {
    const std::string path = row.SubItems(2);
    if (path.empty() || IsRootedPath(path))
        return path;
    // The project file wrote it relative to its own folder.
    const std::string folder = StripPath(m_referencesPath);
    return folder.empty() ? path : folder + "\\" + path;
}

void frmBuilder::RunRegSvr32(bool unregister) {
    ui::ListItem* row = nullptr;
    std::string path;
    std::uint32_t exitCode = 0;
    ErrorReport::RunSteps(
        unregister ? ": frmBuilder.mnuDataPopupUnReg_Click" : ": frmBuilder.mnuDataPopupReg_Click",
        {
            {10,
             [&] {
                 row = lvwData.SelectedItem();
                 if (!row)
                     vb::Raise(91);
                 path = ReferenceComponentPath(*row);
             }},
            {20,
             [&] {
                 const std::string command =
                     std::string(unregister ? "RegSvr32 -u /s " : "RegSvr32 /s ") + "\"" + path + "\"";
                 exitCode = win::WaitForExit(win::Shell(command, win::vbNormalFocus));
             }},
            {30,
             [&] {
                 if (exitCode != 0)
                     ui::MsgBox((unregister ? "Failed to Unregister " : "Failed to Register ") + path,
                                ui::vbOKOnly);
                 else
                     lvwData_ItemClick(*row);
             }},
        });
}

void frmBuilder::mnuDataPopupReg_Click() {
    RunRegSvr32(false);
}

void frmBuilder::mnuDataPopupUnReg_Click() {
    RunRegSvr32(true);
}
