#pragma once
// ui::Shape: VB's Shape control, a rectangle, square, oval, circle or rounded figure drawn on its
// container. It has a position but no window, takes no focus and raises no events.
//
// Rules kept from VB: Shape (0 rectangle .. 5 rounded square), BorderStyle (0 transparent .. 6 inside
// solid) and FillStyle (0 solid .. 7 diagonal cross, 1 transparent by default) outside their ranges
// raise error 380.
#include <string>

#include "platform/ui/Control.h"

namespace ui {

// Shape
inline constexpr int vbShapeRectangle = 0;
inline constexpr int vbShapeRoundedSquare = 5;
// BorderStyle of a Shape or Line
inline constexpr int vbTransparent = 0;
inline constexpr int vbBSSolid = 1;
inline constexpr int vbBSDash = 2;
inline constexpr int vbBSDot = 3;
inline constexpr int vbBSInsideSolid = 6;
// FillStyle
inline constexpr int vbFSSolid = 0;
inline constexpr int vbFSTransparent = 1;
inline constexpr int vbDiagonalCross = 7;

class Shape : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr int ShapeKind = vbShapeRectangle;
        static constexpr int BorderStyle = vbBSSolid;
        static constexpr long BorderColor = color::WindowText;
        static constexpr int FillStyle = vbFSTransparent;
        static constexpr long FillColor = color::Black;
    };

    Shape(Host* host, std::string name, int index = -1);
    int ShapeKind() const; // VB's Shape property
    void SetShapeKind(int value);
    int BorderStyle() const;
    void SetBorderStyle(int value);
    long BorderColor() const;
    void SetBorderColor(long value);
    int FillStyle() const;
    void SetFillStyle(int value);
    long FillColor() const;
    void SetFillColor(long value);

protected:
    void Describe(PropertyList& list) const override;

private:
    int m_shape{Defaults::ShapeKind};
    int m_borderStyle{Defaults::BorderStyle};
    long m_borderColor{Defaults::BorderColor};
    int m_fillStyle{Defaults::FillStyle};
    long m_fillColor{Defaults::FillColor};
};

} // namespace ui
