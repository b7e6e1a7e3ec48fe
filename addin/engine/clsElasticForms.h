#pragma once
// clsElasticForms: scales every control of a form in proportion to the form's size, from the places
// recorded when the form was handed over (so rounding never accumulates), and keeps the form at a
// minimum size. Only frmMessage uses it.
//
//   moElastic = std::make_unique<clsElasticForms>();
//   moElastic->Form(*this);            // records the form's size and every control's place
//   moElastic->MinHeight(4000);
//   ... in Form_Resize: moElastic->FormResize();
//
// Horizontal positions scale by W / recorded width; vertical ones by (H - A) / (recorded height - A),
// A being 28 pixels in twips for the caption bar and borders. A control without a position property
// is skipped for that property.
#include <array>
#include <vector>

namespace ui {
class Form;
}

class clsElasticForms {
public:
    void Form(ui::Form& form);
    void FormResize();
    void MinWidth(long value);
    void MinHeight(long value);

private:
    ui::Form* mfrmForm{nullptr};
    long mlRecordedWidth{0};
    long mlRecordedHeight{0};
    long mlMinWidth{0};
    long mlMinHeight{0};
    std::vector<std::array<long, 4>> maControls; // Left, Top, Width, Height (X1, Y1, X2, Y2 for lines)
    bool mbInResize{false};
    long mlLastWidth{0};
    long mlLastHeight{0};
};
