// The "Controls" entries: the property copier and the control templates, working on the controls
// selected on the current form's designer.
#include "addin/ide/Connect.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/clsMessages.h"
#include "addin/options/frmControlTemplate.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Text.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBForm.h"
#include "shared/ErrorReport.h"

#include <optional>

namespace {

// Shared by the property copier and the template view when no component is current.
constexpr const char* kSelectForm = "Please select a form from the project window first";

// The designer of the component when it is a form whose designer is open, else nullptr.
std::shared_ptr<vbide::VBForm> OpenFormDesigner(const std::shared_ptr<vbide::VBComponent>& component) {
    // A non-form, or a form whose designer is closed, answers nullptr. Callers then stop without a
    // message.
    if (component->Type() != vbide::vbext_ct_VBForm || !component->HasOpenDesigner())
        return nullptr;
    return component->Designer();
}

// Whether a property is skipped by the copier's options.
bool SkippedByOptions(const std::string& name, bool position, bool dimensions, short discard) {
    // Height and Width go only with the dimensions option, and Top and Left only with position.
    // Name is skipped unless discard is 0 or 1. Example: with the default discard of 2, names are
    // never transferred.
    if (Connect::PositionProperty(name, true) && !dimensions)
        return true;
    if (Connect::PositionProperty(name, false) && !position)
        return true;
    return name == "Name" && discard != 0 && discard != 1;
}

// Hands the source's name to the target: the source first takes the target's name followed by "old",
// so that its own name is free. Answers whether both renames went through.
bool TransferName(vbide::VBControl& source, vbide::VBControl& target) {
    // Example: source "cmdA" and target "cmdB" end as "cmdBold" and "cmdA". If a name cannot be
    // read, nothing is renamed. If only the target's rename fails, the source keeps its "old"
    // name.
    std::string sourceName, targetName;
    // ResumeNextReporting answers true when the call raised, so a true answer here means the name
    // could not be read.
    if (vb::ResumeNextReporting([&] { sourceName = vb::CStr(source.Properties()->Item("Name")->Value()); }))
        return false;
    if (vb::ResumeNextReporting([&] { targetName = vb::CStr(target.Properties()->Item("Name")->Value()); }))
        return false;
    const bool sourceRenamed =
        !vb::ResumeNextReporting([&] { source.Properties()->Item("Name")->SetValue(targetName + "old"); });
    const bool targetRenamed =
        !vb::ResumeNextReporting([&] { target.Properties()->Item("Name")->SetValue(sourceName); });
    return sourceRenamed && targetRenamed;
}

} // namespace

// The flag picks the group: true answers for Height and Width, and false for Top and Left.
// Example: "Top" with true is false, "Top" with false is true, and "Caption" is false either way.
bool Connect::PositionProperty(std::string_view PropertyName, bool flag) {
    if (PropertyName == "Top" || PropertyName == "Left")
        return !flag;
    if (PropertyName == "Height" || PropertyName == "Width")
        return flag;
    return false;
}

void Connect::hWndControlCopy_Click(const ControlRef&, bool&, bool&) {
    bool position = false, dimensions = false;
    // With discard 2, names are kept and the source stays, unless the engine's option in step 10
    // says otherwise.
    short discard = 2;
    std::shared_ptr<vbide::SelectedVBControls> selection;
    ErrorReport::RunSteps(
        ": Connect.hWndControlCopy_Click",
        {
            {10,
             [&] {
                 auto& engine = EnsureEngine();
                 position = engine.CopierPosition();
                 dimensions = engine.CopierDimensions();
                 discard = engine.CopierDiscard();
             }},
            {20,
             [&] {
                 // The copier needs a current component. A closed designer or a non-form returns
                 // below without a message.
                 if (!moCurrentComponent) {
                     ui::MsgBox(kSelectForm, ui::vbOKOnly, vb::App().Title());
                     return false;
                 }
                 const auto designer = OpenFormDesigner(moCurrentComponent);
                 if (!designer)
                     return false;
                 selection = designer->SelectedVBControls();
                 // The first selected control is the source and every other is a target, so fewer
                 // than two leaves nothing to copy to.
                 if (selection->Count() < 2) {
                     ui::MsgBox("Please select at least 2 controls to use this option.", ui::vbOKOnly,
                                vb::App().Title());
                     return false;
                 }
                 return true;
             }},
            {30,
             [&] {
                 // With the silent option there is no confirmation, and otherwise only Yes goes
                 // on.
                 if (goEngine->CopierSilent())
                     return true;
                 // Selected controls are indexed from 0 here, while properties are indexed from 1
                 // in step 40.
                 const auto sourceName = vb::CStr(selection->Item(0)->Properties()->Item("Name")->Value());
                 return ui::MsgBox("Proceed to copy properties FROM " + sourceName + "?",
                                   ui::vbYesNo + ui::vbQuestion, "Property Copy") == ui::vbYes;
             }},
            {40,
             [&] {
                 const auto source = selection->Item(0);
                 bool namesMoved = true;
                 for (long target = 1; target < selection->Count(); ++target) {
                     const auto control = selection->Item(target);
                     const long count = source->Properties()->Count();
                     // The source's property count is read per target, and each property is looked
                     // up on the target by its name.
                     for (long index = 1; index <= count; ++index) {
                         std::string name;
                         // A property whose name cannot be read is skipped, and the others are
                         // still copied.
                         if (vb::ResumeNextReporting(
                                 [&] { name = source->Properties()->Item(index)->Name(); }))
                             continue;
                         if (SkippedByOptions(name, position, dimensions, discard))
                             continue;
                         if (name == "Name") {
                             // TransferName runs before the &&, so every target's name transfer is
                             // attempted even after one fails. Example: source "A" with targets
                             // "B" and "C" leaves B as "A", C as "Bold" and the source as "Cold",
                             // because the source's name is read again for each target.
                             namesMoved = TransferName(*source, *control) && namesMoved;
                             continue;
                         }
                         // Errors are ignored per property, so a property the target lacks or
                         // refuses does not stop the rest.
                         vb::ResumeNext([&] {
                             control->Properties()->Item(name)->SetValue(
                                 source->Properties()->Item(index)->Value());
                         });
                     }
                 }
                 // The source goes only when its name went to the targets: removing it otherwise would
                 // lose the control the user meant to replace.
                 if (discard == 0 && namesMoved)
                     vb::ResumeNext([&] { source->Parent()->VBControls()->Remove(source); });
             }},
        });
}

void Connect::hWndCTemplateEdit_Click(const ControlRef&, bool&, bool&) {
    // Opens the control template form for editing. Any error goes through the error report.
    ErrorReport::RunSteps(": Connect.hWndCTemplateEdit_Click",
                          {{10, [] { ui::Default<frmControlTemplate>().ShowEdit(); }}});
}

void Connect::hWndCTemplateView_Click(const ControlRef&, bool&, bool&) {
    // This guard runs before RunSteps, so the busy state is never set when no component is
    // current.
    if (!moCurrentComponent) {
        ui::MsgBox(kSelectForm, ui::vbOKOnly, vb::App().Title());
        return;
    }
    ErrorReport::RunSteps(
        ": Connect.hWndCTemplateView_Click",
        {
            {10, [] { EnsureMessages().SetButtonState(0); }},
            {20,
             [&] {
                 const auto designer = OpenFormDesigner(moCurrentComponent);
                 if (!designer)
                     return false;
                 const auto selection = designer->SelectedVBControls();
                 // A template needs at least one target, unlike the copier, which needs two.
                 if (selection->Count() == 0) {
                     ui::MsgBox("You must have selected at least one control for template to apply to",
                                ui::vbOKOnly, vb::App().Title());
                     return false;
                 }
                 const auto lines = ui::Default<frmControlTemplate>().ShowSelect();
                 // No answer or an empty list applies nothing, and the step answers false.
                 if (!lines || lines->empty())
                     return false;
                 ApplyTemplate(*selection, *lines);
                 return true;
             }},
        });
    // Finished on every way out, so that the toolbar's buttons do not stay disabled.
    vb::ResumeNext([] { EnsureMessages().SetButtonState(1); });
}

// Each property of each selected control takes its value from the first line whose entry names it.
// Lines naming no property of a control are ignored for it, and a later line with the same name
// never wins because of the break.
void Connect::ApplyTemplate(const vbide::SelectedVBControls& selection,
                            const std::vector<std::string>& lines) {
    for (long item = 0; item < selection.Count(); ++item) {
        const auto control = selection.Item(item);
        long count = 0;
        // A control whose properties cannot be counted is skipped whole, and the rest of the
        // selection still gets the template.
        if (vb::ResumeNextReporting([&] { count = control->Properties()->Count(); }))
            continue;
        for (long index = 1; index <= count; ++index) {
            // An error on one property, in reading its name or setting its value, skips only that
            // property.
            vb::ResumeNext([&] {
                const auto property = control->Properties()->Item(index);
                for (const auto& line : lines) {
                    const auto entry = frmControlTemplate::SplitEntry(line);
                    // SplitEntry is called again for each property, and its first part must equal
                    // the property's name exactly.
                    if (entry.first != property->Name())
                        continue;
                    property->SetValue(entry.second);
                    break;
                }
            });
        }
    }
}
