#pragma once
// The divider control: a caption followed, on the same line, by an etched rule to the right edge.
//
// Two builds share one implementation: Divider ("Pilvex.Divider", the add-in's, with Caption only) and
// YornDivider ("Plindor.YornDivider", the build manager's, with Caption and Font). Both persist
// "Caption" (default: the control's own name); YornDivider also "Font" (default: the ambient font).
// Run-time errors go to the standard error report under ": Divider." or ": YornDivider." and the
// procedure's name, with the layout step's number as the line (a control taller than 32767 twips
// overflows the whole-number position of step 3).
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/UserControl.h"

class DividerControl : public ui::UserControl {
public:
    ui::Line linShaddow{this, "linShaddow"};
    ui::Line linHiLight{this, "linHiLight"};
    ui::Label lblCaption{this, "lblCaption"};

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string value);

protected:
    DividerControl(ui::Host* host, std::string name, int index, const std::string& className, bool hasFont);

    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(ui::PropertyBag& PropBag) override;
    void UserControl_WriteProperties(ui::PropertyBag& PropBag) override;
    void UserControl_Resize() override;

    // The procedure literal of the report: ": Divider.UserControl_Resize".
    std::string Source(const char* procedure) const { return ": " + m_className + "." + procedure; }

    std::string m_caption;
    std::string m_className;
    bool m_hasFont;
};

// The add-in's build.
class Divider : public DividerControl {
public:
    static constexpr const char* ClassName = "Pilvex.Divider";
    explicit Divider(ui::Host* host, std::string name = "Divider1", int index = -1);
};

// The build manager's build, with a Font.
class YornDivider : public DividerControl {
public:
    static constexpr const char* ClassName = "Plindor.YornDivider";
    explicit YornDivider(ui::Host* host, std::string name = "YornDivider1", int index = -1);

    // "Returns a Font object."
    ui::Font Font() const { return lblCaption.GetFont(); }
    void SetFont(ui::Font font) override;
};
