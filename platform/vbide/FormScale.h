#pragma once

// The scale arithmetic of a form's designer: positions are written in the scale mode of the
// nearest container that has one (twips, points, pixels, characters, inches, millimetres,
// centimetres), and changing a container's ScaleMode converts what it holds.

#include "platform/vbide/DesignerBlock.h"

namespace vbide {

// Twips per unit of a scale mode, across (horizontal) or down; 0 for the user-defined scale.
double TwipsPerUnit(int mode, bool horizontal);
// Whether a node's class has a ScaleMode (forms, picture boxes, user controls...).
bool HasScaleMode(const DesignerNode& node);
// The node's ScaleMode as written (1, twips, when the line is absent); 0 for a class without one.
int ScaleModeOf(const DesignerNode& node);
// The scale mode in which a node's own position is written: its nearest container with a ScaleMode.
int ScaleModeAround(const DesignerNode& node);
// Converts the positions held in a container's scale after its ScaleMode changed from one to another.
void RescaleContents(DesignerNode& container, int from, int to);

} // namespace vbide
