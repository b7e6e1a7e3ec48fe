#pragma once
// tqvSplitter2: a container control that lays out the (up to two) controls placed inside it as panes on
// either side of a bar the user drags, or one pane beside a bar pinned to an edge of the control.
//
// All lengths are twips. The bar is the strip SplitterLeft..SplitterLeft + SplitterWidth over the full
// height (SplitterOrientation non-zero: vertical) or SplitterTop..SplitterTop + SplitterHeight over the
// full width (0: horizontal). Pane 0 ends half a bar thickness before the bar, pane 1 starts right after
// it. The grab area imgSplitter, the ghost bar picSplitter and the design marker shpSplitter cover the
// bar widened by 20 twips on each side across it.
//
// Property rules:
//   - Every setter stores, notifies the host (PropertyChanged) and re-lays out (ArrangePanes); none
//     clamps but Style, which forces the orientation of the single-pane styles and clamps SplitterLeft
//     with MinVerticalSize and SplitterTop with MinHorizontalSize (the drag pairs them the other way).
//   - SplitterOrientation refuses, with a message box titled "tqvSplitter", a horizontal value in the
//     vertical single-pane styles and any vertical (non-zero) value in the horizontal ones; a value
//     outside the Integer range raises error 6 and changes nothing.
//   - Loading (ReadProperties) stores values without these rules and lays nothing out; the resize the
//     container raises after loading lays the panes out.
//   - Positions computed in Integers raise VB's overflow (error 6). The layout and the drag run as VB's
//     "On Error Resume Next" does: a statement that fails is skipped and the next one runs, so a pane
//     that refuses a negative size keeps that dimension and the rest of the layout still happens.
//   - The drag commits only while one is in progress: a stray button release changes nothing.
//
// Events raised to the host: Click, DblClick, MouseDown, MouseMove, MouseUp (the surface's own, through
// the Control events) and Resize, raised when the control is resized (before the layout) and at the end
// of every layout, so a resize runs the host's handler twice.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Form.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Event.h"
#include "platform/ui/Shape.h"
#include "platform/ui/UserControl.h"
#include "splitter/SplitterTypes.h"

namespace TamsikSplitter {

class tqvSplitter2 : public ui::UserControl {
public:
    // The designed surface, without border.
    static constexpr double DesignWidth = 2835;
    static constexpr double DesignHeight = 2220;

    ui::Image imgSplitter{this, "imgSplitter"};
    ui::PictureBox picSplitter{this, "picSplitter"};
    ui::Shape shpSplitter{this, "shpSplitter"};

    explicit tqvSplitter2(ui::Host* host, std::string name = "tqvSplitter21", int index = -1);

    // Properties of the surface, read and written through.
    long BackColor() const { return UserControl::BackColor(); }
    void SetBackColor(long value);
    void SetEnabled(bool enabled) override;
    long BorderStyle() const { return UserControl::BorderStyle(); }
    void SetBorderStyle(long value);

    void Refresh();
    void Size(double Width, double Height);

    long Style() const noexcept { return m_style; }
    void SetStyle(long value);
    std::int16_t MinHorizontalSize() const noexcept { return m_minHorizontalSize; }
    void SetMinHorizontalSize(std::int16_t value);
    std::int16_t MinVerticalSize() const noexcept { return m_minVerticalSize; }
    void SetMinVerticalSize(std::int16_t value);
    std::int16_t SplitterHeight() const noexcept { return m_splitterHeight; }
    void SetSplitterHeight(std::int16_t value);
    std::int16_t SplitterWidth() const noexcept { return m_splitterWidth; }
    void SetSplitterWidth(std::int16_t value);
    std::int16_t SplitterTop() const noexcept { return m_splitterTop; }
    void SetSplitterTop(std::int16_t value);
    std::int16_t SplitterLeft() const noexcept { return m_splitterLeft; }
    void SetSplitterLeft(std::int16_t value);
    std::int16_t SplitterOrientation() const noexcept { return m_splitterOrientation; }
    // A Long as hosts pass it; error 6 outside the Integer range.
    void SetSplitterOrientation(long value);

    // Places the panes and the bar's constituents and raises Resize.
    void ArrangePanes();

    // The control's own Resize event (DISPID 6).
    ui::Event<> Resize;

    // Half the surface's size when the instance was created (the defaults of SplitterTop and SplitterLeft).
    std::int16_t InitTop() const noexcept { return mnInitTop; }
    std::int16_t InitLeft() const noexcept { return mnInitLeft; }
    bool Dragging() const noexcept { return mbDragging; }
    // Whether the ghost bar's window sits in the host window (during a single-pane drag).
    bool GhostInHostWindow() const;

    // Late-bound calls of the methods Refresh and Size; the rest as every control has them.
    vb::Variant CallMethod(const std::string& name, std::vector<vb::Variant>& args) override;

protected:
    void Describe(ui::PropertyList& list) const override;

    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(ui::PropertyBag& PropBag) override;
    void UserControl_WriteProperties(ui::PropertyBag& PropBag) override;
    void UserControl_Paint() override;
    void UserControl_Resize() override;

private:
    bool Vertical() const noexcept { return m_splitterOrientation != 0; }
    bool SinglePane() const noexcept { return m_style != tqvDoublePane; }
    // The grab area's cursor follows the orientation: left-right for a vertical bar, else up-down.
    void SetGrabCursor();
    void RaiseResize();

    // Layout steps.
    void PinBar();
    void ChoosePanes(ui::Control*& pane0, ui::Control*& pane1) const;
    void PlacePane0(ui::Control& pane);
    void PlacePane1(ui::Control& pane);
    void PlaceBar();

    // The drag. The ghost's leading edge G = Origin + the grab area's edge + the pointer's move,
    // clamped to Lower..Upper, in the control's coordinates (two panes) or the host window's (one).
    struct GhostTrack {
        bool Vertical;
        double Origin;
        double Lower;
        double Upper;
    };
    GhostTrack TrackGhost() const;
    // The form the control sits on; error 91 when there is none.
    ui::Form& HostWindow() const;
    void ReparentGhost(bool intoHost);
    void imgSplitter_MouseDown(int Button, int Shift, double X, double Y);
    void imgSplitter_MouseMove(int Button, int Shift, double X, double Y);
    void imgSplitter_MouseUp(int Button, int Shift, double X, double Y);
    void CommitDrag();

    // The Integer properties kept in the splitter's own fields, in the order they are read and
    // written, each with the value a new splitter starts with: InitProperties sets it,
    // ReadProperties takes it for a missing value and WriteProperties leaves a value equal to it out.
    struct StoredProperty {
        const char* Name;
        std::int16_t tqvSplitter2::*Field;
        std::int16_t (*Initial)(const tqvSplitter2&);
    };
    static const std::array<StoredProperty, 7>& StoredProperties();

    static constexpr long kDefaultStyle = tqvDoublePane;
    long m_style{kDefaultStyle};
    std::int16_t m_minHorizontalSize{0};
    std::int16_t m_minVerticalSize{0};
    std::int16_t m_splitterHeight{0};
    std::int16_t m_splitterWidth{0};
    std::int16_t m_splitterTop{0};
    std::int16_t m_splitterLeft{0};
    std::int16_t m_splitterOrientation{tqvHorizontal};
    std::int16_t mnInitTop{0};
    std::int16_t mnInitLeft{0};
    // Contained controls at the last paint; the Variant's initial Empty compares equal to 0.
    long mvContainedCount{0};
    std::int16_t mnDragStartX{0};
    std::int16_t mnDragStartY{0};
    bool mbDragging{false};
};

} // namespace TamsikSplitter
