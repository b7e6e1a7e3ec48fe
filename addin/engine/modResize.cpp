/*
 * Keeps module-level tables of each window's size and inner size, and of each control's geometry,
 * as they were when the window was first seen. Windows are keyed by name, and controls by window
 * name, control name and array index. ResizeForm is the entry point. It registers a new window,
 * optionally first fitting it to its controls, and then scales every control from its recorded
 * geometry by the percentage the window's inner width and height have changed. Controls moved far
 * to the left ("parked") are recorded at their real position and parked again when laid out.
 * g_busy blocks nested ResizeForm calls.
 */
#include "addin/engine/modResize.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/ResumeNext.h"
#include "shared/ErrorReport.h"

namespace modResize {

namespace {

// A parked control sits this far left of its real place; ActualPos adds it back, so -74000 is
// recorded as 1000.
constexpr long ParkOffset = 75000;
constexpr long ParkedAt = -37500; // at or left of this a control is parked
// ResizeForm leaves any window whose Top is at or beyond this untouched.
constexpr double ParkedWindowTop = 30000;

// Snapshot taken once by AddForm; nothing in this module updates it afterwards.
struct FormRecord {
    std::string Name;
    long Top{0}, Left{0}, Height{0}, Width{0};
    long ScaleHeight{0}, ScaleWidth{0};
};

struct ControlRecord {
    std::string Name;
    long Index{0};
    std::string FormName;
    long Top{0}, Left{0}, Height{0}, Width{0}; // a line: Y1, X1, Y2, X2
};

std::vector<FormRecord> g_forms;
std::vector<ControlRecord> g_controls;
// True while ResizeForm runs, so a nested call returns at once.
bool g_busy = false;

// Rounds through VB's CLng, which rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
long Whole(double value) {
    return vb::CLng(vb::Variant(value));
}

bool IsLine(const ui::Control& control) {
    return control.TypeName() == "Line";
}
bool IsCommandButton(const ui::Control& control) {
    return control.TypeName() == "CommandButton";
}
bool IsParked(double position) {
    return position <= ParkedAt;
}

// a * p \ 100, VB's whole-number division (toward zero).
long Scaled(long value, long percent) {
    // The product is taken in 64 bits to avoid overflow. For example, Scaled(1000, 150) = 1500,
    // and Scaled(-5, 30) = -1.
    return static_cast<long>(static_cast<long long>(value) * percent / 100);
}

// Registers the window on first use, so callers never see an unknown window.
const FormRecord& RecordOf(ui::Form& Form) {
    int index = FindForm(Form);
    if (index < 0)
        index = AddForm(Form);
    return g_forms[static_cast<std::size_t>(index)];
}

// Step 5 of ResizeForm: the window takes its controls' bounding box plus the margins.
void FitToControls(ui::Form& Form) {
    // Bounding box of all controls plus a margin of 200 twips to the right and 500 below. Each
    // read is wrapped in ResumeNext, so a control lacking a property is skipped for that edge.
    double right = 0;
    double bottom = 0;
    for (ui::Control* control : Form.Controls()) {
        vb::ResumeNext([&] { right = std::max(right, control->Left() + control->Width() + 200); });
        vb::ResumeNext([&] { bottom = std::max(bottom, control->Top() + control->Height() + 500); });
        if (!IsLine(*control))
            continue;
        vb::ResumeNext([&] { right = std::max({right, control->X1() + 200, control->X2() + 200}); });
        vb::ResumeNext([&] { bottom = std::max({bottom, control->Y1() + 500, control->Y2() + 500}); });
    }
    Form.SetHeight(bottom);
    Form.SetWidth(right);
}

void LayOutControls(ui::Form& Form, bool MoveOnly, const std::string& Tag) {
    const std::vector<ui::Control*> controls = Form.Controls();
    for (ui::Control* control : controls) {
        // A fresh copy for each control, because ResizeControl can set it to true on a Tag match,
        // and that must not carry over to later controls. Command buttons keep their size.
        bool moveOnly = MoveOnly || IsCommandButton(*control);
        ResizeControl(*control, Form, moveOnly, Tag);
    }
}

} // namespace

long ActualPos(long Pos) {
    return IsParked(Pos) ? Pos + ParkOffset : Pos;
}

// Matches by name only and returns the first hit.
int FindForm(const ui::Form& Form) {
    for (std::size_t i = 0; i < g_forms.size(); ++i)
        if (g_forms[i].Name == Form.Name())
            return static_cast<int>(i);
    return -1;
}

// Returns -1 if step 10 fails. Step 20 skips controls that are already recorded, so registering
// again adds no duplicates.
int AddForm(ui::Form& Form) {
    int added = -1;
    ErrorReport::RunSteps(": modResize.AddForm", {
                                                     {10,
                                                      [&] {
                                                          FormRecord record;
                                                          record.Name = Form.Name();
                                                          record.Top = Whole(Form.Top());
                                                          record.Left = Whole(Form.Left());
                                                          record.Height = Whole(Form.Height());
                                                          record.Width = Whole(Form.Width());
                                                          record.ScaleHeight = Whole(Form.ScaleHeight());
                                                          record.ScaleWidth = Whole(Form.ScaleWidth());
                                                          g_forms.push_back(std::move(record));
                                                          added = static_cast<int>(g_forms.size()) - 1;
                                                      }},
                                                     {20,
                                                      [&] {
                                                          for (ui::Control* control : Form.Controls())
                                                              if (FindControl(*control, Form.Name()) == -1)
                                                                  AddControl(*control, Form.Name());
                                                      }},
                                                 });
    return added;
}

int FindControl(const ui::Control& Control, const std::string& FormName) {
    for (std::size_t i = 0; i < g_controls.size(); ++i) {
        const ControlRecord& record = g_controls[i];
        if (record.FormName != FormName || record.Name != Control.Name())
            continue;
        // A control outside an array matches on names alone; an array element must also match the
        // recorded Index.
        if (!Control.IsArrayElement() || Control.Index() == record.Index)
            return static_cast<int>(i);
    }
    return -1;
}

int AddControl(ui::Control& Control, const std::string& FormName) {
    ControlRecord record;
    record.Name = Control.Name();
    record.FormName = FormName;
    // Index may be unavailable for a non-array control; the record then keeps 0.
    vb::ResumeNext([&] { record.Index = Control.Index(); });
    if (IsLine(Control)) {
        vb::ResumeNext([&] { record.Top = Whole(Control.Y1()); });
        // Only horizontal positions are unparked, since parking moves controls left only.
        vb::ResumeNext([&] { record.Left = ActualPos(Whole(Control.X1())); });
        vb::ResumeNext([&] { record.Height = Whole(Control.Y2()); });
        vb::ResumeNext([&] { record.Width = ActualPos(Whole(Control.X2())); });
    } else {
        vb::ResumeNext([&] { record.Top = Whole(Control.Top()); });
        vb::ResumeNext([&] { record.Left = ActualPos(Whole(Control.Left())); });
        vb::ResumeNext([&] { record.Height = Whole(Control.Height()); });
        vb::ResumeNext([&] { record.Width = Whole(Control.Width()); });
    }
    // Turning off integral height lets scaled list boxes take any height; controls without the
    // property are passed over.
    vb::ResumeNext([&] { Control.SetIntegralHeight(false); });
    g_controls.push_back(std::move(record));
    return static_cast<int>(g_controls.size()) - 1;
}

// Current inner width as a whole percent of the recorded one. For example, 7000 recorded and 10500
// now gives 150, and a recorded 0 gives 100.
long PerWidth(ui::Form& Form) {
    const FormRecord& record = RecordOf(Form);
    if (record.ScaleWidth == 0)
        return 100;
    return Whole(Form.ScaleWidth() * 100) / record.ScaleWidth;
}

double PerHeight(ui::Form& Form) {
    const FormRecord& record = RecordOf(Form);
    if (record.ScaleHeight == 0)
        return 100;
    const long percent = Whole(Form.ScaleHeight() * 100) / record.ScaleHeight; // whole, as PerWidth
    return static_cast<double>(percent);
}

// MoveOnly is by reference, so a Tag match also reaches the caller. An empty Tag never matches.
void ResizeControl(ui::Control& Control, ui::Form& Form, bool& MoveOnly, const std::string& Tag) {
    vb::ResumeNext([&] {
        if (!Tag.empty() && Control.Tag() == Tag)
            MoveOnly = true;
    });
    const long h = static_cast<long>(PerHeight(Form));
    const long w = PerWidth(Form);
    const int found = FindControl(Control, Form.Name());
    if (found < 0)
        return; // created after its window was registered
    const ControlRecord record = g_controls[static_cast<std::size_t>(found)];

    if (IsLine(Control)) {
        vb::ResumeNext(
            [&] { Control.SetX1(Scaled(record.Left, w) - (IsParked(Control.X1()) ? ParkOffset : 0)); });
        vb::ResumeNext([&] { Control.SetY1(Scaled(record.Top, h)); });
        vb::ResumeNext(
            [&] { Control.SetX2(Scaled(record.Width, w) - (IsParked(Control.X2()) ? ParkOffset : 0)); });
        vb::ResumeNext([&] { Control.SetY2(Scaled(record.Height, h)); });
        return;
    }

    long L = Scaled(record.Left, w);
    vb::ResumeNext([&] {
        if (IsParked(Control.Left()))
            L -= ParkOffset;
    });
    const long T = Scaled(record.Top, h);
    const long W = Scaled(record.Width, w);
    const long H = Scaled(record.Height, h);
    // Tries a full move first, then one without height, then position only. This lets controls
    // that reject a size still be placed. Move-only skips the first two attempts.
    if (!MoveOnly) {
        vb::ResumeNext([&] { Control.Move(L, T, W, H); });
        vb::ResumeNext([&] { Control.Move(L, T, W); });
    }
    vb::ResumeNext([&] { Control.Move(L, T); });
}

void ResizeForm(ui::Form& Form, bool MoveOnly, const std::string& Tag) {
    if (g_busy)
        return;
    g_busy = true;
    struct ClearBusy {
        // The destructor clears the flag on every return path.
        ~ClearBusy() { g_busy = false; }
    } clearBusy;

    // Tested before RecordOf registers the window.
    const bool isNew = FindForm(Form) == -1;
    if (Form.Top() >= ParkedWindowTop)
        return;
    // A window without controls has nothing to fit to (it would shrink to nothing).
    const bool fitting = Form.BorderStyle() != ui::vbBSNone && !Form.Controls().empty();
    double height = 0;
    double width = 0;
    // The original size is saved, and the window is shrunk to its controls before registration, so
    // the recorded inner size is the fitted one.
    if (fitting && isNew) {
        height = Form.Height();
        width = Form.Width();
        vb::ResumeNext([&] { FitToControls(Form); });
    }
    const FormRecord record = RecordOf(Form);
    if (record.ScaleWidth == 0 || record.ScaleHeight == 0) {
        // Registered with no inner size: nothing to scale from; a fitted window gets its size back.
        if (fitting && isNew)
            vb::ResumeNext([&] {
                Form.SetHeight(height);
                Form.SetWidth(width);
            });
        return;
    }
    LayOutControls(Form, MoveOnly, Tag);
    // Restores the saved size and lays the controls out again, now scaled from the fitted size up
    // to the restored one.
    if (fitting && isNew) {
        vb::ResumeNext([&] {
            Form.SetHeight(height);
            Form.SetWidth(width);
        });
        LayOutControls(Form, MoveOnly, Tag);
    }
}

} // namespace modResize
