/*
 * Implements the tqvSplitter2 control. Every splitter setter stores its value, notifies the host
 * and calls ArrangePanes. ArrangePanes pins the bar for the single-pane styles, picks up to two
 * contained controls as panes, places them and the bar's three parts, brings the ghost bar to the
 * front and raises Resize. The three persistence handlers share one table of Integer fields and
 * their initial values. A drag runs through the grab area's mouse events in order: MouseDown shows
 * the ghost (moving it into the host window for one pane), MouseMove clamps it, and MouseUp
 * commits its position and lays out again. Most layout and drag statements run under
 * vb::ResumeNext, so a failing statement is skipped and the next one still runs.
 */
#include "splitter/tqvSplitter2.h"

#include <optional>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WindowServices.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Integer.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Text.h"
#include "splitter/SplitterCursors.h"

namespace TamsikSplitter {

namespace {

// The initial value of both MinHorizontalSize and MinVerticalSize; WriteProperties leaves out a
// value equal to it.
constexpr std::int16_t kDefaultMinSize = 300;
// The initial thickness shared by SplitterHeight and SplitterWidth.
constexpr std::int16_t kDefaultThickness = 60;
// BackColor, Enabled and BorderStyle are read and written with these defaults, so a value equal to
// one is left out of the bag.
constexpr long kDefaultBackColor = ui::color::ButtonFace;
constexpr bool kDefaultEnabled = true;
constexpr std::int16_t kDefaultBorderStyle = None;

// The title of both messages SetSplitterOrientation shows when it refuses a value.
constexpr const char* kMessageTitle = "tqvSplitter";
constexpr const char* kCannotBeHorizontal =
    "Cannot Set Orientation to Horizontal while the Style property is set "
    "to tqSinglePaneLeft or tqvSinglePaneRight";
constexpr const char* kCannotBeVertical =
    "Cannot Set Orientation to Vertical while the Style property is set to "
    "tqSinglePaneTop or tqvSinglePaneBottom";

// VB's CInt of a Single or Double: halves to the even neighbour, error 6 outside the Integer range.
std::int16_t Rounded(double value) {
    // Going through a Variant gives VB's rounding: 1417.5 becomes 1418 and 2.5 becomes 2, while
    // 40000.0 raises error 6 instead of wrapping.
    return vb::CInt(vb::Variant(value));
}

// A member clamped to [minimum, extent - minimum]; the difference is taken in single precision.
std::int16_t Clamped(std::int16_t value, std::int16_t minimum, double extent) {
    // The lower bound is tested first, so minimum wins when the range is empty. For example, value
    // 100 with minimum 300 returns 300 whatever the extent.
    if (value < minimum)
        return minimum;
    const float room = static_cast<float>(extent) - static_cast<float>(minimum);
    // Worked example: with extent 3000 and minimum 300, room is 2700, so a value of 5000 becomes
    // 2700 and 2000 stays 2000.
    if (room < value)
        return Rounded(room);
    return value;
}

} // namespace

// mnInitTop and mnInitLeft are computed last, after Move has given the surface its designed size.
// This makes them 1110 and 1418, half of 2220 and of 2835.
tqvSplitter2::tqvSplitter2(ui::Host* host, std::string name, int index)
    : UserControl(host, std::move(name), std::string(ClassName), index) {
    // The designed surface and its constituents.
    Move(0, 0, DesignWidth, DesignHeight);
    // The surface's MouseIcon holds the left-right cursor and picSplitter's holds the up-down one;
    // SetGrabCursor copies one of the two to the grab area.
    SetMouseIcon(LeftRightCursor());
    // With vbCustom the grab area shows the MouseIcon that SetGrabCursor gives it.
    imgSplitter.SetMousePointer(ui::vbCustom);
    picSplitter.SetBorderStyle(0);
    picSplitter.SetBackColor(ui::color::ButtonShadow);
    // The ghost bar stays hidden until a drag starts at imgSplitter_MouseDown.
    picSplitter.SetVisible(false);
    picSplitter.SetMouseIcon(UpDownCursor());
    // This dotted marker is only seen at design time, because ReadProperties hides it in user
    // mode.
    shpSplitter.SetBorderStyle(ui::vbBSDot);

    // Only the grab area carries the drag; these three handlers must run in the order down, move,
    // up.
    imgSplitter.MouseDown.Handle(this, &tqvSplitter2::imgSplitter_MouseDown);
    imgSplitter.MouseMove.Handle(this, &tqvSplitter2::imgSplitter_MouseMove);
    imgSplitter.MouseUp.Handle(this, &tqvSplitter2::imgSplitter_MouseUp);

    // Initialize: the surface has its designed size now.
    mnInitTop = Rounded(ScaleHeight() / 2);
    mnInitLeft = Rounded(ScaleWidth() / 2);
}

// ---- Surface properties ----

void tqvSplitter2::SetBackColor(long value) {
    // The value goes to the surface before the notification, so the host reads the new value when
    // it is notified.
    UserControl::SetBackColor(value);
    PropertyChanged("BackColor");
}

void tqvSplitter2::SetEnabled(bool enabled) {
    UserControl::SetEnabled(enabled);
    PropertyChanged("Enabled");
}

// Unlike BackColor and Enabled, a border change also re-lays out the panes.
void tqvSplitter2::SetBorderStyle(long value) {
    UserControl::SetBorderStyle(value);
    PropertyChanged("BorderStyle");
    ArrangePanes();
}

// ArrangePanes runs even when the paint finds the contained controls unchanged, so a Refresh
// always raises Resize at least once.
void tqvSplitter2::Refresh() {
    Paint();
    ArrangePanes();
}

void tqvSplitter2::Size(double Width, double Height) {
    // A change of size reaches UserControl_Resize, which raises Resize twice.
    Move(Left(), Top(), Width, Height);
}

vb::Variant tqvSplitter2::CallMethod(const std::string& name, std::vector<vb::Variant>& args) {
    // Method names are matched without regard to case; any other name goes to the base control.
    if (vb::EqualsNoCase(name, "Refresh")) {
        com::CheckArgCount(args, 0);
        Refresh();
        return {};
    }
    if (vb::EqualsNoCase(name, "Size")) {
        com::CheckArgCount(args, 2);
        // Converted left to right, as VB does: the first bad argument names the error.
        const double width = vb::CDbl(com::Arg(args, 0));
        const double height = vb::CDbl(com::Arg(args, 1));
        Size(width, height);
        return {};
    }
    return UserControl::CallMethod(name, args);
}

// ---- The splitter's own properties ----

void tqvSplitter2::SetStyle(long value) {
    // The style is stored without validation. A value that is none of the known styles leaves the
    // orientation as it is, and later calls treat it as a double pane in some places and as no
    // style in others.
    m_style = value;
    PropertyChanged("Style");

    // The single-pane styles fix the orientation, without the orientation setter's checks.
    switch (m_style) {
    case tqvSinglePaneLeft:
    case tqvSinglePaneRight:
        m_splitterOrientation = tqvVertical;
        break;
    case tqvSinglePaneTop:
    case tqvSinglePaneBottom:
        m_splitterOrientation = tqvHorizontal;
        break;
    default:
        break;
    }
    // The cursor is set again here because the switch above may have changed the orientation
    // without going through SetSplitterOrientation.
    SetGrabCursor();

    // Worked example on a 4000 x 3000 surface with both minimums at 300: a SplitterLeft of 3800
    // becomes 3700 and a SplitterTop of 5000 becomes 2700. In a single-pane style, ArrangePanes
    // then pins one of them anyway.
    m_splitterLeft = Clamped(m_splitterLeft, m_minVerticalSize, ScaleWidth());
    m_splitterTop = Clamped(m_splitterTop, m_minHorizontalSize, ScaleHeight());
    ArrangePanes();
}

void tqvSplitter2::SetMinHorizontalSize(std::int16_t value) {
    m_minHorizontalSize = value;
    PropertyChanged("MinHorizontalSize");
    ArrangePanes();
}

void tqvSplitter2::SetMinVerticalSize(std::int16_t value) {
    m_minVerticalSize = value;
    PropertyChanged("MinVerticalSize");
    ArrangePanes();
}

void tqvSplitter2::SetSplitterHeight(std::int16_t value) {
    m_splitterHeight = value;
    PropertyChanged("SplitterHeight");
    ArrangePanes();
}

void tqvSplitter2::SetSplitterWidth(std::int16_t value) {
    m_splitterWidth = value;
    PropertyChanged("SplitterWidth");
    ArrangePanes();
}

// No clamping here or in the other Integer setters: any Integer is stored, and a layout step it
// makes overflow or go negative is skipped.
void tqvSplitter2::SetSplitterTop(std::int16_t value) {
    m_splitterTop = value;
    PropertyChanged("SplitterTop");
    ArrangePanes();
}

void tqvSplitter2::SetSplitterLeft(std::int16_t value) {
    m_splitterLeft = value;
    PropertyChanged("SplitterLeft");
    ArrangePanes();
}

void tqvSplitter2::SetSplitterOrientation(long value) {
    // Only the four single-pane styles restrict the orientation. tqvDoublePane, and any unknown
    // style value, accept every value.
    if (m_style != tqvDoublePane) {
        const bool verticalStyle = m_style == tqvSinglePaneLeft || m_style == tqvSinglePaneRight;
        const bool horizontalStyle = m_style == tqvSinglePaneTop || m_style == tqvSinglePaneBottom;
        // Every non-zero value counts as vertical, so every one is refused in a horizontal style.
        if (value == tqvHorizontal && verticalStyle) {
            // A refused value stores, notifies and lays out nothing. The checks come before the
            // Integer conversion, so in a horizontal style 40000 shows the message rather than
            // raising error 6.
            ui::MsgBox(kCannotBeHorizontal, ui::vbOKOnly, kMessageTitle);
            return;
        }
        if (value != tqvHorizontal && horizontalStyle) {
            ui::MsgBox(kCannotBeVertical, ui::vbOKOnly, kMessageTitle);
            return;
        }
    }
    // The conversion raises error 6 before PropertyChanged, so an out-of-range value leaves the
    // orientation and the host's notifications unchanged.
    m_splitterOrientation = vb::ToInteger(value);
    PropertyChanged("SplitterOrientation");
    SetGrabCursor();
    ArrangePanes();
}

void tqvSplitter2::SetGrabCursor() {
    // Vertical() is true for any non-zero orientation, so values such as 2 or -1 also get the
    // left-right cursor.
    imgSplitter.SetMouseIcon(Vertical() ? MouseIcon() : picSplitter.MouseIcon());
}

void tqvSplitter2::Describe(ui::PropertyList& list) const {
    UserControl::Describe(list);
    // Reachable by name; the property bag gets them from WriteProperties.
    list.AddRunTime("BackColor", &tqvSplitter2::BackColor, &tqvSplitter2::SetBackColor);
    list.AddRunTime("BorderStyle", &tqvSplitter2::BorderStyle, &tqvSplitter2::SetBorderStyle);
    list.AddRunTime("Style", &tqvSplitter2::Style, &tqvSplitter2::SetStyle);
    list.AddRunTime("MinHorizontalSize", &tqvSplitter2::MinHorizontalSize,
                    &tqvSplitter2::SetMinHorizontalSize);
    list.AddRunTime("MinVerticalSize", &tqvSplitter2::MinVerticalSize, &tqvSplitter2::SetMinVerticalSize);
    list.AddRunTime("SplitterHeight", &tqvSplitter2::SplitterHeight, &tqvSplitter2::SetSplitterHeight);
    list.AddRunTime("SplitterWidth", &tqvSplitter2::SplitterWidth, &tqvSplitter2::SetSplitterWidth);
    list.AddRunTime("SplitterTop", &tqvSplitter2::SplitterTop, &tqvSplitter2::SetSplitterTop);
    list.AddRunTime("SplitterLeft", &tqvSplitter2::SplitterLeft, &tqvSplitter2::SetSplitterLeft);
    list.AddRunTime("SplitterOrientation", &tqvSplitter2::SplitterOrientation,
                    &tqvSplitter2::SetSplitterOrientation);
}

// ---- Persistence ----

const std::array<tqvSplitter2::StoredProperty, 7>& tqvSplitter2::StoredProperties() {
    // Initial is a function rather than a value because the defaults of SplitterTop and
    // SplitterLeft differ per instance (half the designed size); the others are constants. The
    // entries' order is the order of reading and writing.
    static constexpr std::array<StoredProperty, 7> properties{{
        {"MinHorizontalSize", &tqvSplitter2::m_minHorizontalSize,
         [](const tqvSplitter2&) { return kDefaultMinSize; }},
        {"MinVerticalSize", &tqvSplitter2::m_minVerticalSize,
         [](const tqvSplitter2&) { return kDefaultMinSize; }},
        {"SplitterHeight", &tqvSplitter2::m_splitterHeight,
         [](const tqvSplitter2&) { return kDefaultThickness; }},
        {"SplitterWidth", &tqvSplitter2::m_splitterWidth,
         [](const tqvSplitter2&) { return kDefaultThickness; }},
        // Half the surface's designed size.
        {"SplitterTop", &tqvSplitter2::m_splitterTop, [](const tqvSplitter2& s) { return s.mnInitTop; }},
        {"SplitterLeft", &tqvSplitter2::m_splitterLeft, [](const tqvSplitter2& s) { return s.mnInitLeft; }},
        {"SplitterOrientation", &tqvSplitter2::m_splitterOrientation,
         [](const tqvSplitter2&) { return std::int16_t{tqvHorizontal}; }},
    }};
    return properties;
}

void tqvSplitter2::UserControl_InitProperties() {
    // Style is not in the table; it keeps its member initializer, kDefaultStyle.
    for (const auto& property : StoredProperties())
        this->*property.Field = property.Initial(*this);
}

void tqvSplitter2::UserControl_ReadProperties(ui::PropertyBag& PropBag) {
    // The surface's own properties go straight to it; the others are stored without the setters' rules.
    UserControl::SetBackColor(PropBag.ReadProperty<long>("BackColor", kDefaultBackColor));
    UserControl::SetEnabled(PropBag.ReadProperty<bool>("Enabled", kDefaultEnabled));
    UserControl::SetBorderStyle(PropBag.ReadProperty<std::int16_t>("BorderStyle", kDefaultBorderStyle));
    // Like the table's fields, Style is stored as read, so a single-pane style can be loaded next
    // to an orientation it would otherwise force.
    m_style = PropBag.ReadProperty<long>("Style", kDefaultStyle);
    for (const auto& property : StoredProperties())
        this->*property.Field = PropBag.ReadProperty<std::int16_t>(property.Name, property.Initial(*this));
    // The design marker stays visible only at design time.
    if (Ambient().UserMode)
        shpSplitter.SetVisible(false);
    // The loaded orientation never passes through SetSplitterOrientation, so the grab cursor must
    // be set here.
    SetGrabCursor();
}

void tqvSplitter2::UserControl_WriteProperties(ui::PropertyBag& PropBag) {
    PropBag.WriteProperty<long>("BackColor", BackColor(), kDefaultBackColor);
    PropBag.WriteProperty<bool>("Enabled", Enabled(), kDefaultEnabled);
    // BorderStyle is kept as a Long but written as an Integer.
    PropBag.WriteProperty<std::int16_t>("BorderStyle", static_cast<std::int16_t>(BorderStyle()),
                                        kDefaultBorderStyle);
    PropBag.WriteProperty<long>("Style", m_style); // always, whatever its value
    for (const auto& property : StoredProperties())
        PropBag.WriteProperty<std::int16_t>(property.Name, this->*property.Field, property.Initial(*this));
}

// ---- Surface events ----

void tqvSplitter2::UserControl_Paint() {
    // A control placed into the splitter or taken out of it is laid out at the next paint.
    const long count = static_cast<long>(ContainedControls().size());
    // mvContainedCount starts at 0, so a first paint with nothing contained lays out nothing. A
    // first paint with one control stores 1 and lays out; later paints with one control return
    // here.
    if (count == mvContainedCount)
        return;
    mvContainedCount = count;
    ArrangePanes();
}

void tqvSplitter2::UserControl_Resize() {
    // Resize is raised before the panes move, so the host's first handler still sees the old
    // layout. ArrangePanes raises it a second time.
    RaiseResize();
    ArrangePanes();
}

void tqvSplitter2::RaiseResize() {
    if (Live())
        Resize.Raise();
}

// ---- Layout ----

void tqvSplitter2::ArrangePanes() {
    // PinBar can fail, for instance when the pinned position overflows an Integer; the panes are
    // then placed with the bar where it was.
    vb::ResumeNext([&] { PinBar(); });
    ui::Control* pane0 = nullptr;
    ui::Control* pane1 = nullptr;
    vb::ResumeNext([&] { ChoosePanes(pane0, pane1); });
    // PlacePane0 and PlacePane1 guard each of their statements themselves, so they are not wrapped
    // as a whole.
    if (pane0)
        PlacePane0(*pane0);
    // In the single-pane styles a second contained control is never moved.
    if (pane1 && m_style == tqvDoublePane)
        PlacePane1(*pane1);
    PlaceBar();
    // Z-order 0 puts the ghost bar in front of the grab area and the marker, which occupy the same
    // rectangle.
    vb::ResumeNext([&] { picSplitter.ZOrder(0); });
    // Reached even when every step above failed, so each layout raises Resize exactly once.
    RaiseResize();
}

void tqvSplitter2::PinBar() {
    // The pinned position is stored, so it is also what the host saves.
    switch (m_style) {
    case tqvSinglePaneLeft:
        m_splitterLeft = 0;
        break;
    case tqvSinglePaneTop:
        m_splitterTop = 0;
        break;
    case tqvSinglePaneRight:
        // The bar is placed against the right edge of the control's outer size. For example, with
        // a width of 3000 and a bar of 60, SplitterLeft becomes 2940.
        m_splitterLeft = Rounded(Extender().Width() - m_splitterWidth);
        break;
    case tqvSinglePaneBottom:
        // For example, with an outer height of 2000 and a bar of 60, SplitterTop becomes 1940.
        m_splitterTop = Rounded(Extender().Height() - m_splitterHeight);
        break;
    default:
        break;
    }
}

void tqvSplitter2::ChoosePanes(ui::Control*& pane0, ui::Control*& pane1) const {
    const std::vector<ui::Control*> contained = ContainedControls();
    // Tags first ("Pane0" before "Pane1", a later match replacing an earlier one), exact in case.
    for (ui::Control* control : contained) {
        if (control->Tag() == "Pane0")
            pane0 = control;
        else if (control->Tag() == "Pane1")
            pane1 = control;
    }
    // Then order: pane 0 is the first control not tagged "Pane1", pane 1 the first other one not
    // tagged "Pane0".
    std::optional<std::size_t> chosen;
    if (!pane0) {
        for (std::size_t i = 0; i < contained.size() && !pane0; ++i) {
            if (contained[i]->Tag() != "Pane1") {
                pane0 = contained[i];
                chosen = i;
            }
        }
    }
    // A lone contained control becomes pane 1 only through its tag. Two controls both tagged
    // "Pane0" leave no pane 1, because the later one is pane 0 and the earlier one is excluded by
    // its tag.
    if (!pane1 && contained.size() > 1) {
        for (std::size_t i = 0; i < contained.size() && !pane1; ++i) {
            if (contained[i]->Tag() != "Pane0" && chosen != i)
                pane1 = contained[i];
        }
    }
}

// Worked example for two vertical panes with SplitterLeft 2000 and SplitterWidth 60: pane 0 gets
// 0, 0, width 1970 and the full height. In tqvSinglePaneLeft the pane starts after the bar at 60
// and fills the rest of the width, for example 3000 - 60 = 2940.
void tqvSplitter2::PlacePane0(ui::Control& pane) {
    const double width = ScaleWidth();
    const double height = ScaleHeight();
    vb::ResumeNext([&] { pane.SetTop(m_style == tqvSinglePaneTop ? m_splitterHeight : 0); });
    vb::ResumeNext([&] { pane.SetLeft(m_style == tqvSinglePaneLeft ? m_splitterWidth : 0); });
    if (Vertical()) {
        vb::ResumeNext([&] {
            // A bar closer to the edge than half its thickness gives a negative size. The pane
            // refuses it, so it keeps its old width or height.
            pane.SetWidth(m_style == tqvSinglePaneLeft ? width - m_splitterWidth
                                                       : m_splitterLeft - m_splitterWidth / 2.0);
        });
        vb::ResumeNext([&] { pane.SetHeight(height); });
    } else {
        vb::ResumeNext([&] { pane.SetWidth(width); });
        vb::ResumeNext([&] {
            pane.SetHeight(m_style == tqvSinglePaneTop ? height - m_splitterHeight
                                                       : m_splitterTop - m_splitterHeight / 2.0);
        });
    }
}

// Worked example with SplitterTop 6110, SplitterHeight 60 and a height of 9000: the pane gets top
// 6170 and height 2830. The start is an Integer sum, so 30000 + 3000 overflows and the pane keeps
// its old left.
void tqvSplitter2::PlacePane1(ui::Control& pane) {
    const double width = ScaleWidth();
    const double height = ScaleHeight();
    if (Vertical()) {
        vb::ResumeNext([&] { pane.SetTop(0); });
        vb::ResumeNext([&] { pane.SetLeft(vb::IntAdd(m_splitterLeft, m_splitterWidth)); });
        // The size is computed in doubles and cannot overflow, but it can be negative; the pane
        // then keeps its old width.
        vb::ResumeNext([&] { pane.SetWidth(width - m_splitterLeft - m_splitterWidth); });
        vb::ResumeNext([&] { pane.SetHeight(height); });
    } else {
        vb::ResumeNext([&] { pane.SetTop(vb::IntAdd(m_splitterTop, m_splitterHeight)); });
        vb::ResumeNext([&] { pane.SetLeft(0); });
        vb::ResumeNext([&] { pane.SetWidth(width); });
        vb::ResumeNext([&] { pane.SetHeight(height - m_splitterTop - m_splitterHeight); });
    }
}

void tqvSplitter2::PlaceBar() {
    // The three parts get the same rectangle: the bar widened by 20 on each side. For example,
    // SplitterLeft 1418 and width 60 give 1398, 0, 100 and the full height. An overflow in IntSub
    // or IntAdd skips all three parts alike.
    for (ui::Control* part :
         {static_cast<ui::Control*>(&imgSplitter), static_cast<ui::Control*>(&picSplitter),
          static_cast<ui::Control*>(&shpSplitter)}) {
        vb::ResumeNext([&] {
            if (Vertical())
                part->Move(vb::IntSub(m_splitterLeft, 20), 0, vb::IntAdd(m_splitterWidth, 40), ScaleHeight());
            else
                part->Move(0, vb::IntSub(m_splitterTop, 20), ScaleWidth(), vb::IntAdd(m_splitterHeight, 40));
        });
    }
}

// ---- The drag ----

void tqvSplitter2::imgSplitter_MouseDown(int, int, double X, double Y) {
    // mbDragging is set outside ResumeNext, so a drag is in progress even if showing the ghost or
    // rounding the start failed.
    vb::ResumeNext([&] { picSplitter.SetVisible(true); });
    vb::ResumeNext([&] { mnDragStartX = Rounded(X); });
    vb::ResumeNext([&] { mnDragStartY = Rounded(Y); });
    mbDragging = true;
    // For two panes the ghost stays a child of the control, already over the bar where PlaceBar
    // left it.
    if (!SinglePane())
        return;
    // The ghost follows the pointer outside the control: it moves into the host window, over the bar.
    vb::ResumeNext([&] { ReparentGhost(true); });
    if (Vertical()) {
        // After reparenting, the ghost's position counts in the host window, so the control's
        // outer position is added to the grab area's offset.
        vb::ResumeNext([&] { picSplitter.SetTop(Extender().Top()); });
        vb::ResumeNext([&] { picSplitter.SetLeft(Extender().Left() + imgSplitter.Left()); });
    } else {
        vb::ResumeNext([&] { picSplitter.SetLeft(Extender().Left()); });
        vb::ResumeNext([&] { picSplitter.SetTop(Extender().Top() + imgSplitter.Top()); });
    }
}

void tqvSplitter2::imgSplitter_MouseMove(int, int, double X, double Y) {
    if (!mbDragging)
        return;
    vb::ResumeNext([&] {
        const GhostTrack track = TrackGhost();
        // X and Y are relative to the grab area, so X - mnDragStartX is the pointer's move.
        // Example for two vertical panes: Origin 0, grab area left 1398, X 50 and a start of 30
        // give G = 1418, which is then clamped to 300 .. ScaleWidth - 300.
        const double G = Rounded(track.Vertical ? track.Origin + imgSplitter.Left() + X - mnDragStartX
                                                : track.Origin + imgSplitter.Top() + Y - mnDragStartY);
        // The lower limit is tested first; both tests are strict.
        const double ghost = G < track.Lower ? track.Lower : G > track.Upper ? track.Upper : G;
        if (track.Vertical)
            picSplitter.SetLeft(ghost);
        else
            picSplitter.SetTop(ghost);
    });
}

tqvSplitter2::GhostTrack tqvSplitter2::TrackGhost() const {
    const ui::Control& outer = Extender();
    switch (m_style) {
    case tqvSinglePaneLeft:
        // In the single-pane styles, Origin and the limits are in the host window's coordinates,
        // matching where MouseDown put the ghost. A vertical bar is limited by MinHorizontalSize
        // and a horizontal one by MinVerticalSize.
        return {true, outer.Left(), 0, outer.Left() + outer.Width() - m_minHorizontalSize};
    case tqvSinglePaneRight:
        // A left-edge bar may move down to 0 in the host window, and a right-edge bar only up to
        // MinHorizontalSize past the control's left edge.
        return {true, outer.Left(), outer.Left() + m_minHorizontalSize, HostWindow().Width() - 240};
    case tqvSinglePaneTop:
        return {false, outer.Top(), 0, outer.Top() + outer.Height() - m_minVerticalSize};
    case tqvSinglePaneBottom:
        return {false, outer.Top(), outer.Top() + m_minVerticalSize, HostWindow().Height() - 480};
    default:
        // Two panes: the control's own coordinates.
        if (Vertical())
            return {true, 0, double(m_minHorizontalSize), ScaleWidth() - m_minHorizontalSize};
        return {false, 0, double(m_minVerticalSize), ScaleHeight() - m_minVerticalSize};
    }
}

void tqvSplitter2::imgSplitter_MouseUp(int, int, double, double) {
    // Only a drag in progress is committed: a stray release would mix the control's and the host's
    // coordinates in the single-pane styles and resize the control.
    if (!mbDragging)
        return;
    // The steps run in order: the commit reads the ghost's position while it is still in the host
    // window's coordinates, before ReparentGhost moves it back into the control.
    vb::ResumeNext([&] { picSplitter.SetVisible(false); });
    mbDragging = false;
    CommitDrag();
    vb::ResumeNext([&] { ReparentGhost(false); });
    ArrangePanes();
}

ui::Form& tqvSplitter2::HostWindow() const {
    ui::Form* form = const_cast<tqvSplitter2*>(this)->ParentForm();
    if (!form)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return *form;
}

void tqvSplitter2::ReparentGhost(bool intoHost) {
    // A position set on the ghost after this call counts in its new parent's coordinates.
    ui::SetParent(picSplitter.hWnd(), intoHost ? HostWindow().hWnd() : hWnd());
}

bool tqvSplitter2::GhostInHostWindow() const {
    const ui::Form* form = const_cast<tqvSplitter2*>(this)->ParentForm();
    // Unlike HostWindow, this returns false rather than raising error 91 when there is no form.
    return form && ui::GetParent(picSplitter.hWnd()) == form->hWnd();
}

void tqvSplitter2::CommitDrag() {
    // The outer position is read once, before the tqvSinglePaneLeft and tqvSinglePaneTop branches
    // move the control.
    const double outerLeft = Extender().Left();
    const double outerTop = Extender().Top();
    switch (m_style) {
    case tqvDoublePane:
        if (Vertical()) {
            // The ghost is the bar widened by 20 on each side, so its left edge + 20 is the bar's
            // new left; a ghost at 1398 commits 1418.
            vb::ResumeNext([&] { m_splitterLeft = vb::IntAdd(Rounded(picSplitter.Left()), 20); });
            vb::ResumeNext([&] {
                if (m_splitterLeft < m_minHorizontalSize)
                    m_splitterLeft = m_minHorizontalSize;
            });
            // The upper test runs last and wins when the surface is too narrow for both minimums.
            // For example, with a width of 2835 and a minimum of 300, a left of 2600 becomes 2535.
            vb::ResumeNext([&] {
                if (ScaleWidth() - m_splitterLeft < m_minHorizontalSize)
                    m_splitterLeft = Rounded(ScaleWidth() - m_minHorizontalSize);
            });
        } else {
            vb::ResumeNext([&] { m_splitterTop = vb::IntAdd(Rounded(picSplitter.Top()), 20); });
            vb::ResumeNext([&] {
                if (m_splitterTop < m_minVerticalSize)
                    m_splitterTop = m_minVerticalSize;
            });
            vb::ResumeNext([&] {
                if (ScaleHeight() - m_splitterTop < m_minVerticalSize)
                    m_splitterTop = Rounded(ScaleHeight() - m_minVerticalSize);
            });
        }
        break;
    case tqvSinglePaneLeft:
    case tqvSinglePaneRight:
        // The ghost's host-window position minus the control's outer left gives SplitterLeft in
        // the control's own coordinates.
        vb::ResumeNext([&] { m_splitterLeft = vb::IntAdd(Rounded(picSplitter.Left() - outerLeft), 20); });
        if (m_style == tqvSinglePaneRight) {
            // The control shrinks or grows so that its right edge is the bar's right edge; the
            // following layout pins the bar there again.
            vb::ResumeNext([&] { SetWidth(vb::IntAdd(m_splitterLeft, m_splitterWidth)); });
        } else {
            // The left edge follows the bar; the right edge stays.
            vb::ResumeNext([&] {
                // Example: with an outer left of 1000, a width of 3000 and the ghost at 1480, the
                // control moves to 1500 and its width becomes 2500. The layout then pins
                // SplitterLeft back to 0.
                const double newLeft = picSplitter.Left() + 20;
                const double right = outerLeft + Width();
                Extender().SetLeft(newLeft);
                SetWidth(right - newLeft);
            });
        }
        break;
    case tqvSinglePaneTop:
    case tqvSinglePaneBottom:
        vb::ResumeNext([&] { m_splitterTop = vb::IntAdd(Rounded(picSplitter.Top() - outerTop), 20); });
        if (m_style == tqvSinglePaneBottom) {
            vb::ResumeNext([&] { SetHeight(vb::IntAdd(m_splitterTop, m_splitterHeight)); });
        } else {
            vb::ResumeNext([&] {
                const double newTop = picSplitter.Top() + 20;
                const double bottom = outerTop + Height();
                Extender().SetTop(newTop);
                SetHeight(bottom - newTop);
            });
        }
        break;
    // An unknown style value commits nothing, but the layout after it still runs.
    default:
        break;
    }
}

} // namespace TamsikSplitter
