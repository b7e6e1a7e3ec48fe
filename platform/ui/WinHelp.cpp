#include "platform/ui/WinHelp.h"

#include "platform/ui/User.h"

namespace ui {

bool WinHelp(long hwndOwner, const std::string& helpFile, unsigned command, unsigned long data) {
    (void)hwndOwner; // the help window has no owner to follow here
    if (helpFile.empty() && command != HELP_QUIT)
        return false;
    CurrentUser().ShowHelp({helpFile, command, data});
    return true;
}

} // namespace ui
