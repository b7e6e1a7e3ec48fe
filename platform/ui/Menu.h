#pragma once
// ui::Menu: a menu entry (a top-level menu, an entry, a separator "-", or a sub-menu with entries).
//
// Entries name their parent menu; top-level menus have none. The elements of a menu control array stand
// together in index order, also those loaded at run time (Load mnuFileMRU(n)). A menu has no place or size
// (error 438). A form's visible top-level menus make its menu bar, which takes 20 pixels off the form's
// ScaleHeight. An entry's Click runs when the user chooses it (UserClick), only while it and its parents are
// enabled. Form::PopupMenu hands a menu to the user, who chooses one of its entries or none.
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class Menu : public Control {
public:
    // The design defaults of the properties it adds (see Control::Defaults).
    struct Defaults {
        static constexpr const char* Caption = "";
        static constexpr bool Checked = false;
        static constexpr const char* Shortcut = "";
    };

    Menu(Host* host, std::string name, int index = -1, Menu* parent = nullptr);
    Menu(Host* host, std::string name, Menu* parent) : Menu(host, std::move(name), -1, parent) {}
    ~Menu() override;

    const std::string& Caption() const;
    void SetCaption(std::string caption);
    bool Checked() const;
    void SetChecked(bool value);
    const std::string& Shortcut() const;
    void SetShortcut(std::string value); // "Ctrl+O": a key name of Keys.h
    const std::string& ShortcutRaw() const noexcept { return m_shortcut; }
    bool IsSeparator() const { return Caption() == "-"; }

    Menu* ParentMenu() const noexcept { return m_parent; }
    // The entries of this menu, in menu order.
    const std::vector<Menu*>& Entries() const noexcept { return m_entries; }
    // The entry with that caption, "&" ignored; nullptr if none.
    Menu* FindEntry(const std::string& caption) const;

    void UserClick() override;

    // Without loading the form (used by the toolkit).
    bool IsVisibleRaw() const noexcept;
    bool IsEnabledRaw() const noexcept;

protected:
    void Describe(PropertyList& list) const override;

private:
    Menu* m_parent;
    std::vector<Menu*> m_entries;
    std::string m_caption{Defaults::Caption};
    bool m_checked{Defaults::Checked};
    std::string m_shortcut{Defaults::Shortcut};
};

} // namespace ui
