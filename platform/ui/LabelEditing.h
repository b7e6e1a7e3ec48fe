#pragma once
// The label editing of the list view's items and the tree view's nodes, one set of rules for both:
//   - An edit starts from code (StartLabelEdit, on the selected item) or by the user; BeforeLabelEdit
//     is raised first, and its Cancel <> 0 stops it.
//   - The edit ends when the user types the new text, raising AfterLabelEdit(Cancel, NewString):
//     Cancel 0 keeps the new text, unless a handler removed the item meanwhile. Typing while no edit
//     is going on is error 5. Esc ends the edit without AfterLabelEdit and keeps the old text.
//   - An item that goes while it is edited takes the edit with it.
// Events are raised only while the control's events are live (the `live` arguments).
#include <string>

#include "platform/ui/Event.h"
#include "platform/vb/Error.h"

namespace ui {

template <typename Item> class LabelEditing {
public:
    LabelEditing(Event<int&>& before, Event<int&, const std::string&>& after)
        : m_before(before), m_after(after) {}
    LabelEditing(const LabelEditing&) = delete;
    LabelEditing& operator=(const LabelEditing&) = delete;

    // The item whose label is being edited, nullptr when none.
    Item* Editing() const noexcept { return m_editing; }

    // Starts an edit of the item (nullptr: nothing happens) unless BeforeLabelEdit cancels it.
    void Start(Item* item, bool live) {
        if (!item)
            return;
        int cancel = 0;
        if (live)
            m_before.Raise(cancel);
        if (cancel == 0)
            m_editing = item;
    }

    // Ends the edit with the text the user typed; `control` names the control in the error.
    void Type(const std::string& text, bool live, const std::string& control) {
        if (!m_editing)
            vb::Raise(vb::err::InvalidProcedureCall, control, "No label is being edited in " + control);
        Item* item = m_editing;
        int cancel = 0;
        if (live)
            m_after.Raise(cancel, text);
        const bool stillThere = m_editing == item; // a handler may remove the item
        m_editing = nullptr;
        if (cancel == 0 && stillThere)
            item->SetText(text);
    }

    void Cancel() noexcept { m_editing = nullptr; }

    // The item goes (nullptr: every item goes).
    void Forget(const Item* item) noexcept {
        if (!item || m_editing == item)
            m_editing = nullptr;
    }

private:
    Event<int&>& m_before;
    Event<int&, const std::string&>& m_after;
    Item* m_editing{nullptr};
};

} // namespace ui
