/*
 * Records the form's size and the place of each of its controls when Form is called, then lets
 * FormResize rebuild every control's place from those recorded values. Each rebuild scales by the
 * ratio of the current size to the recorded one. FormResize first holds the form at its minimum
 * size and skips sizes it has already handled. Form must be called first: until it is, mfrmForm is
 * null and FormResize does nothing. Controls are matched to their records by their index in
 * form.Controls(), so the records only fit the list as it stood when Form was called.
 */
#include "addin/engine/clsElasticForms.h"

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "shared/ErrorReport.h"

#include <cmath>
#include <functional>

namespace {

// Lines are told apart by their type name because they have end points (X1, Y1, X2, Y2) rather
// than Left, Top, Width and Height.
bool IsLine(const ui::Control& control) {
    return control.TypeName() == "Line";
}

long Rounded(double value) {
    return vb::CLng(value);
}

} // namespace

void clsElasticForms::Form(ui::Form& form) {
    mfrmForm = &form;
    mlRecordedWidth = Rounded(form.Width());
    mlRecordedHeight = Rounded(form.Height());
    const auto& controls = form.Controls();
    // Every record is reset to zeros before it is filled, so a property that cannot be read stays
    // 0 and a control recorded earlier leaves no old values behind.
    maControls.assign(controls.size(), {0, 0, 0, 0});
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ui::Control& control = *controls[i];
        auto& record = maControls[i];
        // Errors are ignored property by property: a control that lacks one keeps 0 in its record.
        if (IsLine(control)) {
            vb::ResumeNext([&] { record[0] = Rounded(control.X1()); });
            vb::ResumeNext([&] { record[1] = Rounded(control.Y1()); });
            vb::ResumeNext([&] { record[2] = Rounded(control.X2()); });
            vb::ResumeNext([&] { record[3] = Rounded(control.Y2()); });
        } else {
            vb::ResumeNext([&] { record[0] = Rounded(control.Left()); });
            vb::ResumeNext([&] { record[1] = Rounded(control.Top()); });
            vb::ResumeNext([&] { record[2] = Rounded(control.Width()); });
            vb::ResumeNext([&] { record[3] = Rounded(control.Height()); });
        }
    }
}

void clsElasticForms::FormResize() {
    // Nothing happens before Form is called, while this method's own size changes are raising
    // resize events, or while the window is minimised.
    if (!mfrmForm || mbInResize || mfrmForm->WindowState() == ui::vbMinimized)
        return;
    ui::Form& form = *mfrmForm;
    // The resize events that these assignments raise find the flag set and do nothing.
    mbInResize = true;
    if (form.Width() < mlMinWidth)
        form.SetWidth(mlMinWidth);
    if (form.Height() < mlMinHeight)
        form.SetHeight(mlMinHeight);
    mbInResize = false;

    const double width = form.Width();
    const double height = form.Height();
    // The size is compared after the clamping above, so a resize that the minimum turns back into
    // the last handled size does no work.
    if (Rounded(width) == mlLastWidth && Rounded(height) == mlLastHeight)
        return;
    mlLastWidth = Rounded(width);
    mlLastHeight = Rounded(height);

    // The allowance is 28 pixels in twips, rounded to a whole twip. At 15 twips per pixel it is
    // 420.
    const double allowance = std::nearbyint(28.0 * ui::Screen().TwipsPerPixelY());
    // A window squeezed to nothing (no minimum set) is left as it is rather than divided by zero.
    if (width <= 0 || height <= allowance)
        return;
    // rx is recorded over current, so dividing a recorded value by it multiplies by current over
    // recorded. With a recorded width of 6000 and a current width of 12000, rx is 0.5 and a Left
    // of 300 becomes 600.
    const double rx = mlRecordedWidth / width;
    const double ry = (mlRecordedHeight - allowance) / (height - allowance);
    // A recorded size of zero, or a recorded height at or below the allowance, gives a ratio of
    // zero or less; the controls are then left where they are.
    if (rx <= 0 || ry <= 0)
        return;

    const auto& controls = form.Controls();
    // Both sizes bound the loop, so a control added after Form has no record and is not moved.
    for (std::size_t i = 0; i < controls.size() && i < maControls.size(); ++i) {
        ui::Control& control = *controls[i];
        const auto& record = maControls[i];
        // Errors are ignored property by property: a control that refuses one keeps it.
        if (IsLine(control)) {
            // Each scaled value is rounded down to a whole twip, and it always comes from the
            // recorded value, never from the control's current place.
            vb::ResumeNext([&] { control.SetX1(std::floor(record[0] / rx)); });
            vb::ResumeNext([&] { control.SetY1(std::floor(record[1] / ry)); });
            vb::ResumeNext([&] { control.SetX2(std::floor(record[2] / rx)); });
            vb::ResumeNext([&] { control.SetY2(std::floor(record[3] / ry)); });
        } else {
            vb::ResumeNext([&] { control.SetLeft(std::floor(record[0] / rx)); });
            vb::ResumeNext([&] { control.SetTop(std::floor(record[1] / ry)); });
            vb::ResumeNext([&] { control.SetWidth(std::floor(record[2] / rx)); });
            vb::ResumeNext([&] { control.SetHeight(std::floor(record[3] / ry)); });
        }
    }
}

// The minimum is only stored here; it takes effect at the next FormResize, and a failure shows the
// standard error report under this member's name.
void clsElasticForms::MinWidth(long value) {
    ErrorReport::RunSteps(": clsElasticForms.MinWidth", {{10, [&] { mlMinWidth = value; }}});
}

void clsElasticForms::MinHeight(long value) {
    ErrorReport::RunSteps(": clsElasticForms.MinHeight", {{10, [&] { mlMinHeight = value; }}});
}
