// Commands that do not edit source: closing the environment's code and designer windows, the options
// dialog, component information, the function finder, the form converter and the toolbar's three
// forwarders.
#include "addin/ide/Connect.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/clsMessages.h"
#include "addin/options/frmOptions.h"
#include "addin/tools/clsASPGenerator.h"
#include "addin/tools/frmASPConverter.h"
#include "addin/tools/frmFNFinder.h"
#include "addin/tools/frmInfo.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Error.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBForm.h"
#include "shared/ErrorReport.h"

namespace {

vbide::VBE& Environment() {
    if (!goVBE)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return *goVBE;
}

} // namespace

void Connect::CloseWindows(long windowType, std::string_view source) {
    ErrorReport::RunSteps(source, {
                                      {10,
                                       [&] {
                                           const auto windows = Environment().Windows();
                                           // A closed window leaves the collection and the next one moves up
                                           // into its place.
                                           long index = 1;
                                           while (index <= windows->Count()) {
                                               const auto window = windows->Item(index);
                                               const bool sought =
                                                   windowType < 0
                                                       ? window->Type() == vbide::vbext_wt_CodeWindow ||
                                                             window->Type() == vbide::vbext_wt_Designer
                                                       : window->Type() == windowType;
                                               if (sought)
                                                   window->Close();
                                               else
                                                   ++index;
                                           }
                                       }},
                                  });
}

void Connect::hWndWindowCloseCode_Click(const ControlRef&, bool&, bool&) {
    CloseWindows(vbide::vbext_wt_CodeWindow, ": Connect.hWndWindowCloseCode_Click");
}

void Connect::hWndWindowCloseForms_Click(const ControlRef&, bool&, bool&) {
    CloseWindows(vbide::vbext_wt_Designer, ": Connect.hWndWindowCloseForms_Click");
}

void Connect::hWndWindowCloseAll_Click(const ControlRef&, bool&, bool&) {
    // Code and designer windows alike; tool windows stay.
    CloseWindows(-1, ": Connect.hWndWindowCloseAll_Click");
}

void Connect::ShowOptions(std::string_view source) {
    ErrorReport::RunSteps(source, {{10, [] {
                                        bool flag = false;
                                        ui::Default<frmOptions>().Display(flag);
                                    }}});
}

void Connect::hWndCodeOptions_Click(const ControlRef&, bool&, bool&) {
    ShowOptions(": Connect.hWndCodeOptions_Click");
}
void Connect::hWndFormOptions_Click(const ControlRef&, bool&, bool&) {
    ShowOptions(": Connect.hWndFormOptions_Click");
}
void Connect::hWndModuleOptions_Click(const ControlRef&, bool&, bool&) {
    ShowOptions(": Connect.hWndModuleOptions_Click");
}
void Connect::hWndProjectOptions_Click(const ControlRef&, bool&, bool&) {
    ShowOptions(": Connect.hWndProjectOptions_Click");
}

void Connect::ShowInfo(std::string_view source) {
    ErrorReport::RunSteps(
        source, {{10, [] { ui::New<frmInfo>()->Display(Environment().SelectedVBComponent().get()); }}});
}

void Connect::hWndFormInfo_Click(const ControlRef&, bool&, bool&) {
    ShowInfo(": Connect.hWndFormInfo_Click");
}
void Connect::hWndModuleInfo_Click(const ControlRef&, bool&, bool&) {
    ShowInfo(": Connect.hWndModuleInfo_Click");
}

void Connect::hWndCodeFinder_Click(const ControlRef&, bool&, bool&) {
    ErrorReport::RunSteps(": Connect.hWndCodeFinder_Click",
                          {{10, [] { ui::Default<frmFNFinder>().Show(ui::vbModeless); }}});
}

void Connect::hWndFormToASP_Click(const ControlRef&, bool&, bool&) {
    ErrorReport::RunSteps(
        ": Connect.hWndFormToASP_Click",
        {
            {10, [] { EnsureMessages().SetButtonState(0); }},
            {20,
             [&] {
                 const auto component = moCurrentComponent;
                 if (!component)
                     vb::Raise(vb::err::ObjectVariableNotSet);
                 if (component->Type() != vbide::vbext_ct_VBForm || !component->HasOpenDesigner())
                     return;
                 if (!goASPGenerator)
                     vb::Raise(vb::err::ObjectVariableNotSet);
                 ui::Default<frmASPConverter>().ShowConverter(*component->Designer(), *goASPGenerator);
             }},
        });
    // Finished on every way out, so that the toolbar's buttons do not stay disabled.
    EnsureMessages().SetButtonState(1);
}

void Connect::hWndToolbarInsert_Click(const ControlRef& CommandBarControl, bool& handled,
                                      bool& CancelDefault) {
    hWndProjectInsert_Click(CommandBarControl, handled, CancelDefault);
}

void Connect::hWndToolbarRemove_Click(const ControlRef& CommandBarControl, bool& handled,
                                      bool& CancelDefault) {
    hWndProjectDelete_Click(CommandBarControl, handled, CancelDefault);
}

void Connect::hWndToolbarOptions_Click(const ControlRef& CommandBarControl, bool& handled,
                                       bool& CancelDefault) {
    hWndProjectOptions_Click(CommandBarControl, handled, CancelDefault);
}
