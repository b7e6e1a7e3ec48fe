#pragma once
// ui::Control: what every control of a form has in common, and ui::Host, what owns controls.
//
// A control belongs to a host (a form, or the surface of a user control) and registers itself there in
// construction order, which is its design order and the order of the host's Controls collection.
// Optionally it sits inside a container control (a Frame or PictureBox): its Left and Top are then
// relative to the container, and option buttons form one group per container.
//
// Rules kept from VB:
//   - Touching a control (reading or setting any property, calling a method) loads its form when the
//     form is not loaded, running Form_Load, without showing it.
//   - Events are raised only while the form is loaded (or loading); design code in a form's constructor
//     raises nothing. A control made without a host (nullptr, as tests do) always raises its events.
//   - A control that is not part of a control array raises error 343 when asked for its Index.
//   - A property that a kind of control lacks raises error 438 (Left of a Timer, X1 of a TextBox...).
//   - SetFocus on a control that cannot take the focus (form hidden, control disabled or invisible)
//     raises error 5. A change of focus raises LostFocus on the old control before GotFocus on the new.
//   - The user's click on a control moves the focus to it first (when it can take the focus), then
//     raises its Click: a text box's LostFocus runs before the button's Click.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Property.h"
#include "platform/vb/Variant.h"

namespace ui {

class Control;
class Form;
class ControlArrayBase;
class DataObject;

// Drag: DragMode, the Drag method's action, DragOver's State.
inline constexpr int vbManual = 0;
inline constexpr int vbAutomatic = 1;
inline constexpr int vbCancelDrag = 0; // VB's vbCancel of the drag constants (vbCancel is the answer 2)
inline constexpr int vbBeginDrag = 1;
inline constexpr int vbEndDrag = 2;
inline constexpr int vbEnter = 0;
inline constexpr int vbLeave = 1;
inline constexpr int vbOver = 2;

class Host {
public:
    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    virtual ~Host();

    // The controls in design order; elements of control arrays and controls added at run time come last.
    const std::vector<Control*>& Controls() const noexcept { return m_controls; }
    // By name (without regard to case) and, for an element of a control array, index; nullptr if none.
    Control* FindControl(std::string_view name, std::optional<int> index = std::nullopt) const;

    // The persisted properties of every control, one bag per control keyed by its name, and
    // "name(index)" for an element of a control array; LoadControls gives them back to the controls
    // of those names (bags of controls it does not have are passed over).
    std::map<std::string, PropertyBag, vb::NoCaseLess> SaveControls() const;
    void LoadControls(const std::map<std::string, PropertyBag, vb::NoCaseLess>& bags);

    // Loads the host's form when it is not loaded (load on touch).
    virtual void EnsureLoaded() = 0;
    // Whether events are raised now.
    virtual bool EventsLive() const = 0;
    // The form the host belongs to; nullptr for a user control that sits on no form.
    virtual Form* ParentForm() = 0;
    // The font a new control takes, and the ambient font a user control sees.
    virtual Font HostFont() const { return Font{}; }
    // The host's window (a form's, a user control's), and where its top left corner lies on the form.
    virtual long WindowHandle() const = 0;
    virtual std::pair<double, double> HostOriginOnForm() const { return {0.0, 0.0}; }

    // VB's Controls.Add: a control of the class the ProgID names (ControlClasses.h), made at run time with
    // that name on this host, inside the container when one is given. It starts invisible, as in VB; a
    // user control starts as a new instance (InitNew). It lives until Controls.Remove or until the form
    // unloads. Error 727 "There is already a control with the name '<name>'" when the name is taken;
    // the class errors of CreateControl.
    Control& AddControl(const std::string& progId, const std::string& name, Control* container = nullptr);
    // VB's Controls.Remove of a control added at run time. Error 730 "Control '<name>' not found" when
    // there is none of that name; error 365 "Unable to unload within this context" for a control that is
    // part of the design (the number VB gives for a design control; its text is VB's text for 365).
    void RemoveControl(const std::string& name);

protected:
    // Design snapshot and restore of all controls, used when a form loads and unloads.
    void CaptureControls();
    void RestoreControls();
    void NotifyLoaded();
    void NotifyUnloaded();
    // Destroys the controls added at run time; the most derived host calls it in its destructor, while
    // the controls can still reach it.
    void RemoveRunTimeControls();

private:
    friend class Control;
    friend class ControlArrayBase;
    void Register(Control* control) { m_controls.push_back(control); }
    void Unregister(Control* control);

    std::vector<Control*> m_controls;
    std::vector<ControlArrayBase*> m_arrays;
    std::vector<std::shared_ptr<Control>> m_runTimeControls;
};

class Control : public vb::Object {
public:
    // index < 0: not part of a control array.
    Control(Host* host, std::string name, std::string typeName, int index = -1);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The design defaults of the properties every control describes. A new control starts with them (on a
    // host its TabIndex is then its place there), a property bag leaves out a value equal to one and
    // answers one for a missing name. A class that adds properties has a Defaults of its own for them.
    // The Font's default is the standard font (Font{}); a control on a host starts with the host's.
    struct Defaults {
        static constexpr const char* Tag = "";
        static constexpr bool Visible = true;
        static constexpr bool Enabled = true;
        static constexpr double Left = 0;
        static constexpr double Top = 0;
        static constexpr double Width = 0;
        static constexpr double Height = 0;
        static constexpr int TabIndex = 0;
        static constexpr bool TabStop = true;
        static constexpr const char* ToolTipText = "";
    };

    const std::string& Name() const noexcept { return m_name; }
    // VB's TypeName: "CommandButton", "TextBox", "Line"...
    const std::string& TypeName() const noexcept { return m_typeName; }
    int Index() const; // error 343 when the control is not part of a control array
    bool IsArrayElement() const noexcept { return m_index >= 0; }
    Host* Parent() const noexcept { return m_host; }
    Control* Container() const noexcept { return m_container; }
    void SetContainer(Control* container);
    // The control's window handle (WindowServices.h); error 438 on a windowless control.
    long hWnd() const;
    bool IsWindowed() const noexcept { return m_hwnd != 0; }
    // Where the control's top left corner lies in its form's inner area, in twips: its Left and Top
    // added up through its window parents (after SetParent), containers and user controls.
    std::pair<double, double> OriginOnForm() const;

    // Common properties.
    const std::string& Tag() const;
    void SetTag(std::string tag);
    bool Visible() const;
    virtual void SetVisible(bool visible);
    bool Enabled() const;
    virtual void SetEnabled(bool enabled);
    int TabIndex() const;
    void SetTabIndex(int index);
    bool TabStop() const;
    void SetTabStop(bool tabStop);
    const std::string& ToolTipText() const;
    void SetToolTipText(std::string text);
    int MousePointer() const;
    void SetMousePointer(int pointer);
    // The custom cursor shown while MousePointer is 99 (vbCustom).
    const Picture& MouseIcon() const;
    void SetMouseIcon(Picture icon);
    Font GetFont() const;
    virtual void SetFont(Font font);

    // Position and size in twips (relative to the container). Error 438 on controls without them.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    virtual void SetLeft(double value);
    virtual void SetTop(double value);
    virtual void SetWidth(double value);
    virtual void SetHeight(double value);
    // VB's Move: the size is changed only when given; left and top are set first. A new width and
    // height together are one size change (a container's Resize runs once).
    void Move(double left, std::optional<double> top = {}, std::optional<double> width = {},
              std::optional<double> height = {});
    // The end points of a Line; error 438 on every other control.
    virtual double X1() const;
    virtual double Y1() const;
    virtual double X2() const;
    virtual double Y2() const;
    virtual void SetX1(double value);
    virtual void SetY1(double value);
    virtual void SetX2(double value);
    virtual void SetY2(double value);
    // A list's IntegralHeight; error 438 on other controls.
    virtual bool IntegralHeight() const;
    virtual void SetIntegralHeight(bool value);

    void SetFocus();
    // Brings the control to the front (0) or sends it to the back (1) of its container.
    void ZOrder(int position = 0);
    int ZOrderPosition() const noexcept { return m_zorder; }
    bool HasFocus() const;

    // The user's actions.
    virtual void UserClick();
    void UserDoubleClick();
    // The mouse, at a point in this control's coordinates (twips; it may lie outside the control). A press
    // moves the focus here (when the control can take it), captures the mouse and raises MouseDown. A move
    // or release goes to the control that has the capture, with the point converted to its coordinates,
    // else to this control; the release ends the capture. Presses and releases raise no Click: the user's
    // click is UserClick. Nothing happens on a hidden or disabled control.
    void UserMouseDown(int button, int shift, double x, double y);
    void UserMouseMove(int button, int shift, double x, double y);
    void UserMouseUp(int button, int shift, double x, double y);

    // Manual drag and drop, as in VB. Drag(vbBeginDrag) (usually in MouseDown), or a press of the left
    // button on a control whose DragMode is vbAutomatic (which then raises no MouseDown), starts a drag
    // of this control. While it lasts, the user's moves raise DragOver(Source, X, Y, State) on the
    // control under the pointer instead of MouseMove (State vbEnter when the pointer comes onto a
    // control, vbOver while it stays, vbLeave on the control it left), and the release raises
    // DragDrop(Source, X, Y) on the control under the pointer instead of MouseUp, ending the drag.
    // Drag(vbEndDrag) drops at the last place the pointer was over; Drag(vbCancelDrag) ends the drag without
    // a drop. Points are in the receiving control's coordinates. DragIcon is kept for a renderer.
    int DragMode() const;
    void SetDragMode(int mode);
    const Picture& DragIcon() const;
    void SetDragIcon(Picture icon);
    void Drag(int action = vbBeginDrag);
    // The control being dragged, nullptr when no drag is going on.
    static Control* DragSource();

    // OLE drops from the shell: with OLEDropMode vbOLEDropManual (1), files dropped by the user raise
    // OLEDragOver and then OLEDragDrop(Data, Effect, Button, Shift, X, Y) with Data.Files; with
    // vbOLEDropNone (0, the default) nothing happens, as the shell refuses the drop.
    int OLEDropMode() const;
    void SetOLEDropMode(int mode);
    void UserDropFiles(const std::vector<std::string>& files, double x, double y, int button = vbLeftButton,
                       int shift = 0);

    // Properties by name (error 438 for a name the control does not have, 383 for a read-only one).
    // Late-bound access from outside goes through ui::CallByName (LateBound.h).
    PropertyList Properties() const;
    PropertyValue GetProperty(const std::string& name) const;
    void SetProperty(const std::string& name, const PropertyValue& value);
    // The persisted properties that differ from their defaults, and back.
    virtual void SaveProperties(PropertyBag& bag) const;
    virtual void LoadProperties(const PropertyBag& bag);

    // Events common to most controls.
    Event<> Click;
    Event<> DblClick;
    Event<> GotFocus;
    Event<> LostFocus;
    Event<int&, int> KeyDown; // KeyCode, Shift
    Event<int&, int> KeyUp;
    Event<int&> KeyPress;                      // KeyAscii
    Event<int, int, double, double> MouseDown; // Button, Shift, X, Y
    Event<int, int, double, double> MouseMove;
    Event<int, int, double, double> MouseUp;
    Event<Control&, double, double> DragDrop;                             // Source, X, Y
    Event<Control&, double, double, int> DragOver;                        // Source, X, Y, State
    Event<DataObject&, long&, int, int, double, double> OLEDragDrop;      // Data, Effect, Button, Shift, X, Y
    Event<DataObject&, long&, int, int, double, double, int> OLEDragOver; // ..., State

    // Called by the toolkit.
    virtual bool CanHaveFocus() const { return false; }
    virtual void FormLoaded() {}   // as the form starts loading
    virtual void FormUnloaded() {} // as the form unloads
    virtual void CaptureDesign();
    virtual void RestoreDesign();
    // A method called by name (ui::CallByName): Move, ZOrder, SetFocus and Refresh here; controls with
    // methods of their own override it and call their base for the rest. Error 438 for another name.
    virtual vb::Variant CallMethod(const std::string& name, std::vector<vb::Variant>& args);

protected:
    // Declares the control's properties; overrides call their base first.
    virtual void Describe(PropertyList& list) const;
    // The toolkit calls these on a control kind that has a position.
    void SetHasPosition(bool value) noexcept { m_hasPosition = value; }
    bool HasPosition() const noexcept { return m_hasPosition; }
    // A control kind without a window of its own (a Label, an Image...) calls this in its constructor.
    void SetWindowless();
    // The stored values, without loading the form.
    int IndexRaw() const noexcept { return m_index; }
    long HandleRaw() const noexcept { return m_hwnd; }
    bool VisibleRaw() const noexcept { return m_visible; }
    bool EnabledRaw() const noexcept { return m_enabled; }
    // Loads the form when the control is touched.
    void Touch() const;
    // Whether events are raised now.
    bool Live() const;
    [[noreturn]] void NotSupported() const;
    // A size change; containers raise their Resize here.
    virtual void SizeChanged() {}
    // Gives this control the focus as the user's action does (LostFocus of the previous one first).
    void TakeFocus();
    // The user types the text into this control, when it is visible and enabled: it takes the focus,
    // and each character raises KeyDown, KeyPress, then (through `typed`) the change it makes, then
    // KeyUp, each through the form first when KeyPreview is on. KeyPress may change the key or swallow
    // it (KeyAscii 0); `typed` gets each key left.
    void TypeKeys(const std::string& text, const std::function<void(int keyAscii)>& typed);
    // Called when a key reaches the focused control (after KeyDown).
    virtual void KeyReached(int keyCode, int shift);

private:
    friend class Host;
    friend class Form;
    friend class ControlArrayBase;

    Host* m_host;
    std::string m_name;
    std::string m_typeName;
    int m_index;
    Control* m_container{nullptr};
    std::string m_tag{Defaults::Tag};
    bool m_visible{Defaults::Visible};
    bool m_enabled{Defaults::Enabled};
    int m_tabIndex{Defaults::TabIndex};
    bool m_tabStop{Defaults::TabStop};
    std::string m_toolTipText{Defaults::ToolTipText};
    int m_mousePointer{0};
    Picture m_mouseIcon;
    Font m_font;
    bool m_hasPosition{true};
    double m_left{Defaults::Left}, m_top{Defaults::Top}, m_width{Defaults::Width}, m_height{Defaults::Height};
    bool m_sizeDeferred{false}; // Move sets width and height as one change
    int m_zorder{0};
    int m_dragMode{vbManual};
    Picture m_dragIcon;
    int m_oleDropMode{0};
    long m_hwnd;
    long m_parentWindow{0}; // set by SetParent; 0: the container or the host
    std::vector<std::pair<std::string, PropertyValue>> m_design;

    friend long SetParent(long, long);
    friend long GetParent(long);
    long DefaultParentWindow() const;
    bool Contains(const Control* other) const;
};

} // namespace ui
