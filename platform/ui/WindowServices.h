#pragma once
// Window handles and the window functions that programs call by their Windows names.
//
// Every form and every windowed control has a handle (hWnd), unique in the process and never 0. The
// windowless controls (Label, Line, Image, Timer, Menu) have none: their hWnd is error 438, as in VB.
//
// SetParent(child, parent) moves a control's window into another window: a form, a user control or any
// other windowed control. As on Windows, the control keeps its Left and Top, which from then on count
// from the new parent's top left corner, so its place on the form follows the new parent. Nothing else
// changes: the control stays in its form's (or user control's) Controls, raises its events as before and
// keeps its Container. SetParent answers the previous parent's handle, or 0 (changing nothing) when a
// handle is unknown, the child is a form, or the new parent is the child itself or lies inside it.
// SetParent(child, 0) is refused too: the desktop is not modelled.
//
// LockWindowUpdate(hWnd) stops the drawing of one window, LockWindowUpdate(0) resumes it. As on Windows
// there is one lock at a time and it does not count: locking while any window is locked (the same one
// too) answers False and changes nothing, and the first LockWindowUpdate(0) unlocks. A locked window
// that goes away releases the lock. Nothing is drawn here; the lock is state for tests and renderers.
//
// SetCapture(hWnd) sends the mouse to that window until ReleaseCapture (see Control.h for the mouse):
// moves and the button's release go to the capturing control, in its own coordinates, also when the
// pointer is outside it. Pressing a button on a control captures the mouse for it (windowless ones too)
// until the button is released, as VB does.
#include <vector>

namespace ui {

class Control;
class Form;

long SetParent(long hWndChild, long hWndNewParent);
long GetParent(long hWnd);

bool LockWindowUpdate(long hWnd);
// The locked window's handle, 0 when none.
long LockedWindow();

long SetCapture(long hWnd); // answers the previous capture's handle (0 when none or windowless)
bool ReleaseCapture();
long GetCapture();
// The control that has the mouse, windowless ones included; nullptr when none.
Control* CaptureControl();
void SetCaptureControl(Control* control);

// Handles, for the toolkit. A form or control registers its handle when it is made and removes it when
// it goes, so a handle of a form or control that is gone is unknown (0 and nullptr answers above).
namespace detail {
long NewWindowHandle();
void RegisterWindow(long hWnd, Form* form);
void RegisterWindow(long hWnd, Control* control);
void UnregisterWindow(long hWnd);
Form* FormOfHandle(long hWnd);
// Every form that exists now, loaded or not, in the order of their handles.
std::vector<Form*> LiveForms();
Control* ControlOfHandle(long hWnd);
} // namespace detail

} // namespace ui
