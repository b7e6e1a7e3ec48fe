#pragma once
// modResize: proportional re-layout of a resizable window's controls.
//
// A window's resize handler calls ResizeForm with the window. The first call for a window registers it
// (its outer place and size, its inner size) and every control's place and size; every call places each
// control at its registered place and size scaled by the whole percentages of the window's inner size
// to its registered inner size. Registrations are kept for the life of the process, shared by all
// windows, recognised by the window's name (and the control's name and index); they only grow.
//
// Conventions kept: command buttons are only moved, never resized; a control whose Tag equals the tag
// argument is only moved; with MoveOnly every control is only moved; lines keep their end points in
// proportion whatever MoveOnly says. A control parked by a tab strip (moved 75000 twips to the left) is
// registered at its real place and stays parked. A window whose top edge is at 30000 twips or more is
// not laid out, and a call made while a layout runs does nothing (the window's own resize event).
//
// Choices of this implementation:
//   - The fitting attribute is the window's BorderStyle: a borderless window (0) is registered at its
//     size; any other is first fitted to its controls' bounding box (plus 200 twips right, 500 below),
//     registered there, and given its size back, which spreads the controls over the margin.
//   - An empty tag argument matches no control: an empty Tag does not make a control move-only.
//   - A control counts as parked only at -37500 twips or further left; a slightly negative left edge is
//     an ordinary place.
//   - A window registered while its inner width or height was 0 is left as it is at every layout,
//     instead of failing on the division.
#include <string>

#include "platform/ui/Form.h"

namespace modResize {

void ResizeForm(ui::Form& Form, bool MoveOnly, const std::string& Tag);

long ActualPos(long Pos);
int FindForm(const ui::Form& Form);
int AddForm(ui::Form& Form);
int FindControl(const ui::Control& Control, const std::string& FormName);
int AddControl(ui::Control& Control, const std::string& FormName);
long PerWidth(ui::Form& Form);
double PerHeight(ui::Form& Form);
// MoveOnly may be set to True (a control whose Tag equals Tag).
void ResizeControl(ui::Control& Control, ui::Form& Form, bool& MoveOnly, const std::string& Tag);

} // namespace modResize
