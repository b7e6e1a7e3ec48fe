/*
 * Keeps a Shape control's figure kind, border and fill settings, with no window of its own since
 * the constructor makes it windowless. The three style setters accept only their inclusive ranges
 * and raise the invalid property value error with the control's name, while the colours are stored
 * as given. Describe lists the five properties after the base control's properties, each with its
 * design default.
 */
#include "platform/ui/Shape.h"

#include "platform/vb/Error.h"

namespace ui {

namespace {

// Both bounds are inclusive, so SetFillStyle accepts 0 through 7 and raises on 8. On a raise the
// setter never assigns, so the field keeps its old value. Returning the value lets each setter
// check and store in one statement.
int InRange(int value, int first, int last, const std::string& name) {
    if (value < first || value > last)
        vb::Raise(vb::err::InvalidPropertyValue, name);
    return value;
}

} // namespace

Shape::Shape(Host* host, std::string name, int index) : Control(host, std::move(name), "Shape", index) {
    SetWindowless();
}

int Shape::ShapeKind() const {
    Touch();
    return m_shape;
}
void Shape::SetShapeKind(int value) {
    Touch();
    m_shape = InRange(value, vbShapeRectangle, vbShapeRoundedSquare, Name());
}
int Shape::BorderStyle() const {
    Touch();
    return m_borderStyle;
}
void Shape::SetBorderStyle(int value) {
    Touch();
    m_borderStyle = InRange(value, vbTransparent, vbBSInsideSolid, Name());
}
long Shape::BorderColor() const {
    Touch();
    return m_borderColor;
}
void Shape::SetBorderColor(long value) {
    Touch();
    m_borderColor = value;
}
int Shape::FillStyle() const {
    Touch();
    return m_fillStyle;
}
void Shape::SetFillStyle(int value) {
    Touch();
    m_fillStyle = InRange(value, vbFSSolid, vbDiagonalCross, Name());
}
long Shape::FillColor() const {
    Touch();
    return m_fillColor;
}
void Shape::SetFillColor(long value) {
    Touch();
    m_fillColor = value;
}

void Shape::Describe(PropertyList& list) const {
    Control::Describe(list);
    list.Add("Shape", &Shape::ShapeKind, &Shape::SetShapeKind, Defaults::ShapeKind);
    list.Add("BorderStyle", &Shape::BorderStyle, &Shape::SetBorderStyle, Defaults::BorderStyle);
    list.Add("BorderColor", &Shape::BorderColor, &Shape::SetBorderColor, Defaults::BorderColor);
    list.Add("FillStyle", &Shape::FillStyle, &Shape::SetFillStyle, Defaults::FillStyle);
    list.Add("FillColor", &Shape::FillColor, &Shape::SetFillColor, Defaults::FillColor);
}

} // namespace ui
