/*
 * Lays out the divider's caption label and its two rules, and loads and saves Caption and, for
 * YornDivider, Font. Every procedure runs as numbered steps through ErrorReport::RunSteps. A
 * failing step shows the standard Abort/Retry/Ignore report with its number as the line, and an
 * abort skips the steps after it. SetCaption, SetFont and ReadProperties of the build without a
 * font each end in UserControl_Resize. That procedure centres the label vertically and draws the
 * highlight and shadow rules 15 and 30 twips above its bottom, from past the caption to the right
 * edge.
 */
#include "shared/Divider.h"

#include "platform/vb/Conversion.h"
#include "shared/ErrorReport.h"

// The report name and the type name both drop everything up to the first '.', so "Pilvex.Divider"
// gives "Divider". A name without a dot stays whole, since npos + 1 is 0.
DividerControl::DividerControl(ui::Host* host, std::string name, int index, const std::string& className,
                               bool hasFont)
    : UserControl(host, std::move(name), className.substr(className.find('.') + 1), index),
      m_className(className.substr(className.find('.') + 1)), m_hasFont(hasFont) {
    linShaddow.SetBorderColor(ui::color::ButtonShadow);
    linHiLight.SetBorderColor(ui::color::Highlight3D);
    // UserControl_Resize reads the label's height and width, which AutoSize makes follow this font
    // and the caption.
    lblCaption.SetFont({"Tahoma", 8.25});
    lblCaption.SetAutoSize(true);
    lblCaption.Move(60, 60);
}

// Step 3 lays out again because the caption's width moves the rule's start. If step 1 or 2 is
// aborted, the rule keeps its old place. Unlike SetFont, no property change is signalled.
void DividerControl::SetCaption(std::string value) {
    ErrorReport::RunSteps(Source("Caption"), {
                                                 {1, [&] { m_caption = std::move(value); }},
                                                 {2, [&] { lblCaption.SetCaption(m_caption); }},
                                                 {3, [&] { UserControl_Resize(); }},
                                             });
}

// A new instance takes its own name as caption and the label shows it, but the rules wait for the
// next resize.
void DividerControl::UserControl_InitProperties() {
    ErrorReport::RunSteps(Source("UserControl_InitProperties"),
                          {
                              {1, [&] { m_caption = Name(); }},
                              {2, [&] { lblCaption.SetCaption(m_caption); }},
                          });
}

void DividerControl::UserControl_ReadProperties(ui::PropertyBag& PropBag) {
    ErrorReport::RunSteps(Source("UserControl_ReadProperties"),
                          {
                              {1, [&] { m_caption = PropBag.ReadProperty<std::string>("Caption", Name()); }},
                              {2,
                               [&] {
                                   // The build manager's layout follows with the resize the container raises
                                   // after reading; the add-in's is made at once.
                                   if (m_hasFont)
                                       lblCaption.SetFont(
                                           PropBag.ReadProperty<ui::Font>("Font", Ambient().Font));
                                   else
                                       UserControl_Resize();
                               }},
                          });
}

// Each property is written against its default: the name for Caption, the ambient font for Font.
// The tests show that a value equal to its default is left out of the bag, and ReadProperties
// reads it back as that same default.
void DividerControl::UserControl_WriteProperties(ui::PropertyBag& PropBag) {
    ErrorReport::RunSteps(Source("UserControl_WriteProperties"),
                          {
                              {1, [&] { PropBag.WriteProperty<std::string>("Caption", m_caption, Name()); }},
                              {2,
                               [&] {
                                   if (m_hasFont)
                                       PropBag.WriteProperty<ui::Font>("Font", lblCaption.GetFont(),
                                                                       Ambient().Font);
                               }},
                          });
}

// Worked example: height 255 with a 195-twip label gives top 30 and Y 225, so the highlight lies
// at 210 and the shadow at 195.
void DividerControl::UserControl_Resize() {
    const double H = ScaleHeight();
    const double W = ScaleWidth();
    std::int16_t Y = 0;
    double Start = 0;
    ErrorReport::RunSteps(
        Source("UserControl_Resize"),
        {
            {1, [&] { lblCaption.SetCaption(m_caption); }},
            {2, [&] { lblCaption.SetTop((H - lblCaption.Height()) / 2); }},
            {3, [&] { Y = vb::CInt(vb::Variant(lblCaption.Top() + lblCaption.Height())); }},
            {4,
             [&] {
                 // A control no taller than the label plus 30 pins Y to its own height, which
                 // keeps both rules inside it: height 195 gives Y 195 and rules at 180 and 165.
                 if (Y + 30 > H)
                     Y = vb::CInt(vb::Variant(H));
             }},
            {5, [&] { Start = lblCaption.Caption().empty() ? 0 : lblCaption.Width() + 60; }},
            {6,
             [&] {
                 // Start is 0 for an empty caption, else 60 twips past the label: "Insert Options"
                 // at 90 twips a character starts at 14 * 90 + 60 = 1320.
                 linHiLight.SetX1(Start);
                 linHiLight.SetX2(W);
                 linHiLight.SetY1(Y - 15);
                 linHiLight.SetY2(Y - 15);
             }},
            {7,
             [&] {
                 // The shadow copies the highlight's ends instead of recomputing them, so the two
                 // rules always line up, even when step 6 was ignored.
                 linShaddow.SetX1(linHiLight.X1());
                 linShaddow.SetX2(linHiLight.X2());
                 linShaddow.SetY1(Y - 30);
                 linShaddow.SetY2(Y - 30);
             }},
        });
}

Divider::Divider(ui::Host* host, std::string name, int index)
    : DividerControl(host, std::move(name), index, ClassName, false) {}

YornDivider::YornDivider(ui::Host* host, std::string name, int index)
    : DividerControl(host, std::move(name), index, ClassName, true) {}

// A new font changes the label's size, so the layout follows. PropertyChanged signals the Font
// change to the container.
void YornDivider::SetFont(ui::Font font) {
    ErrorReport::RunSteps(Source("Font"), {
                                              {1, [&] { lblCaption.SetFont(font); }},
                                              {2, [&] { PropertyChanged("Font"); }},
                                              {3, [&] { UserControl_Resize(); }},
                                          });
}
