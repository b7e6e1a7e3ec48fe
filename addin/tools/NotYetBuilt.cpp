/*
 * A window captioned with the tool's name that, on load, shows Message() in an information box and
 * then unloads itself.
 */
#include "addin/tools/NotYetBuilt.h"

#include "platform/ui/MsgBox.h"

NotYetBuilt::NotYetBuilt(std::string name, std::string tool)
    : Form(std::move(name)), msTool(std::move(tool)) {
    SetCaption(msTool);
}

void NotYetBuilt::Form_Load() {
    ui::MsgBox(Message(), ui::vbInformation);
    Unload();
}
