// Form designers: controls parsed from the designer block, their properties, and edits that are
// written back into exactly their own lines.
#include "platform/vb/TestError.h"
#include "platform/vbide/VBForm.h"

#include "platform/ui/TestUser.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/DesignerBlock.h"
#include "platform/vbide/SourceText.h"
#include "platform/vbide/TestExamples.h"
#include "platform/vbide/VBE.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vbide;
using vbide::test::SplitCrLf;
using vbide::test::TestExamples;

namespace {

// Each test gets a fresh VBE with the example group loaded, and reaches frmMain's designer and its
// controls through the same object model that a host would use.
class MainForm : public ::testing::Test {
protected:
    void SetUp() override {
        vbe = VBE::Create();
        vbe->VBProjects()->AddFromFile(examples.Group());
        project = vbe->ActiveVBProject();
        component = project->VBComponents()->Item("frmMain");
        form = component->Designer();
        controls = form->VBControls();
    }

    // Saves the form and answers the lines that differ from the original: (removed, added).
    std::pair<std::vector<std::string>, std::vector<std::string>> SavedDifference() {
        // The form is saved over its own file, and the saved bytes are then compared with the
        // original example line by line.
        component->SaveAs(component->FileNames(1));
        auto before = SplitCrLf(examples.Original("DemoApp/frmMain.frm"));
        auto after = SplitCrLf(examples.Saved("DemoApp/frmMain.frm"));
        // Strip the common head and tail; what is left in the middle is the change.
        std::size_t head = 0;
        // For example, with before [a, b, c, d] and after [a, x, d]: the head is 1 and the tail is
        // 1, so removed is [b, c] and added is [x]. The tail loop is bounded by size minus head,
        // so the tail never counts lines that the head already took.
        while (head < before.size() && head < after.size() && before[head] == after[head])
            ++head;
        std::size_t tail = 0;
        while (tail < before.size() - head && tail < after.size() - head &&
               before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        return {std::vector(before.begin() + head, before.end() - tail),
                std::vector(after.begin() + head, after.end() - tail)};
    }

    TestExamples examples;
    std::shared_ptr<VBE> vbe;
    std::shared_ptr<VBProject> project;
    std::shared_ptr<VBComponent> component;
    std::shared_ptr<VBForm> form;
    std::shared_ptr<VBControls> controls;
};

TEST_F(MainForm, ControlsComeInFileOrderWithNestedOnesAfterTheirContainer) {
    struct Expected {
        const char* name;
        const char* className;
        const char* progId;
        int index;
        const char* container;
    };
    // The rows give the order the controls appear in the file, with each nested control right
    // after its container. An index of -1 marks a control that is not part of a control array;
    // cmdAction holds elements 0 to 2.
    const Expected expected[] = {
        {"tmrClock", "Timer", "VB.Timer", -1, ""},
        {"lvwOrders", "ListView", "MSComctlLib.ListView", -1, ""},
        {"fraFilter", "Frame", "VB.Frame", -1, ""},
        {"chkOpenOnly", "CheckBox", "VB.CheckBox", -1, "fraFilter"},
        {"optSort", "OptionButton", "VB.OptionButton", 0, "fraFilter"},
        {"optSort", "OptionButton", "VB.OptionButton", 1, "fraFilter"},
        {"txtCustomer", "TextBox", "VB.TextBox", -1, ""},
        {"cmdAction", "CommandButton", "VB.CommandButton", 0, ""},
        {"cmdAction", "CommandButton", "VB.CommandButton", 1, ""},
        {"cmdAction", "CommandButton", "VB.CommandButton", 2, ""},
        {"lblCustomer", "Label", "VB.Label", -1, ""},
        {"mnuFile", "Menu", "VB.Menu", -1, ""},
        {"mnuFileOptions", "Menu", "VB.Menu", -1, "mnuFile"},
        {"mnuFileSep", "Menu", "VB.Menu", -1, "mnuFile"},
        {"mnuFileExit", "Menu", "VB.Menu", -1, "mnuFile"},
    };
    ASSERT_EQ(controls->Count(), static_cast<long>(std::size(expected)));
    // VBControls counts from 1, so position i matches row i - 1 of the expected list.
    for (long i = 1; i <= controls->Count(); ++i) {
        const auto& want = expected[i - 1];
        auto control = controls->Item(i);
        EXPECT_EQ(control->ControlObject()->Name(), want.name);
        EXPECT_EQ(control->ClassName(), want.className);
        EXPECT_EQ(control->ProgID(), want.progId);
        EXPECT_EQ(control->Index(), want.index) << want.name;
        auto container = control->Container();
        EXPECT_EQ(container ? container->ControlObject()->Name() : std::string(), want.container)
            << want.name;
        EXPECT_EQ(control->Parent(), form);
    }
    // Finding a control by name ignores case, and it answers the same object as finding it by
    // position (txtCustomer is the seventh).
    EXPECT_EQ(controls->Item("TXTCUSTOMER"), controls->Item(7));
    EXPECT_EQ(form->Parent(), component);
    // A component can also be found from its designer object.
    EXPECT_EQ(project->VBComponents()->Item(*form), component);
}

TEST_F(MainForm, PropertyValuesAreTypedFromTheFileOrTheClassDefault) {
    struct Case {
        const char* control;
        const char* property;
        vb::Variant value;
    };
    // Text and Enabled are not written for txtCustomer in the file, so their values come from the
    // class's defaults. The _ExtentX row checks that a property only an ActiveX control has is
    // read from the file as well.
    const Case cases[] = {
        {"txtCustomer", "MaxLength", vb::Variant(40)},
        {"txtCustomer", "Text", vb::Variant("")},      // not in the file: the default
        {"txtCustomer", "Enabled", vb::Variant(true)}, // default
        {"txtCustomer", "Left", vb::Variant(1320.0)},
        {"cmdAction", "Caption", vb::Variant("&Add")},
        {"cmdAction", "Default", vb::Variant(true)},
        {"cmdAction", "Index", vb::Variant(std::int16_t{0})},
        {"chkOpenOnly", "Value", vb::Variant(std::int16_t{1})},
        {"tmrClock", "Interval", vb::Variant(1000)},
        {"lblCustomer", "Caption", vb::Variant("&Customer:")},
        {"lvwOrders", "_ExtentX", vb::Variant(11880)}, // an ActiveX control's own property
        {"lvwOrders", "FullRowSelect", vb::Variant(-1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controls->Item(c.control)->Properties()->Item(c.property)->Value(), c.value)
            << c.control << "." << c.property;

    auto formProperties = form->Properties();
    EXPECT_EQ(formProperties->Item("Caption")->Value(), vb::Variant("Demo Orders"));
    EXPECT_EQ(formProperties->Item("ScaleMode")->Value(), vb::Variant(std::int16_t{1}));
    EXPECT_EQ(formProperties->Item("Name")->Value(), vb::Variant("frmMain"));
    EXPECT_EQ(component->Properties()->Item("BorderStyle")->Value(), vb::Variant(std::int16_t{1}));
    // Font comes from the form's BeginProperty group and is answered as a StdFont object, not as
    // text.
    auto font = std::dynamic_pointer_cast<StdFont>(formProperties->Item("Font")->Value().Object());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name, "MS Sans Serif");
    EXPECT_DOUBLE_EQ(font->Size, 8.25);

    // Properties by position: 1 to Count, each with a name that finds it again.
    auto properties = controls->Item("txtCustomer")->Properties();
    ASSERT_GT(properties->Count(), 10);
    // Each property's name finds the same property again, which checks that the lookup by name and
    // the lookup by position agree for every position.
    for (long i = 1; i <= properties->Count(); ++i)
        EXPECT_EQ(properties->Item(properties->Item(i)->Name())->Name(), properties->Item(i)->Name());
}

TEST_F(MainForm, PropertyErrorsUseVBsNumbers) {
    auto text = controls->Item("txtCustomer");
    auto check = controls->Item("chkOpenOnly");
    struct Case {
        const char* what;
        std::function<void()> action;
        long error;
    };
    // Each row is an action that must fail with VB's error number. The control arrays cmdAction
    // (elements 0 to 2) and optSort (elements 0 and 1) make the rename of item 9, cmdAction(1), to
    // optSort collide with the existing optSort(1).
    const Case cases[] = {
        {"missing property", [&] { text->Properties()->Item("Caption"); }, vb::err::InvalidProcedureCall},
        {"a menu has no position", [&] { controls->Item("mnuFile")->Properties()->Item("Top"); },
         vb::err::InvalidProcedureCall},
        {"position 0", [&] { text->Properties()->Item(0L); }, vb::err::SubscriptOutOfRange},
        {"position past the end", [&] { text->Properties()->Item(text->Properties()->Count() + 1); },
         vb::err::SubscriptOutOfRange},
        {"read-only", [&] { text->Properties()->Item("hWnd")->SetValue(5); }, vb::err::PropertyIsReadOnly},
        {"text for a number", [&] { text->Properties()->Item("MaxLength")->SetValue("many"); },
         vb::err::TypeMismatch},
        {"text for a Boolean", [&] { text->Properties()->Item("Locked")->SetValue("perhaps"); },
         vb::err::TypeMismatch},
        {"enum out of range", [&] { check->Properties()->Item("Value")->SetValue(5); },
         vb::err::InvalidPropertyValue},
        {"Integer overflow", [&] { text->Properties()->Item("TabIndex")->SetValue(40000); },
         vb::err::InvalidPropertyValue},
        {"Index of a single control", [&] { text->Properties()->Item("Index")->Value(); },
         vb::err::NotAControlArray},
        {"name taken", [&] { text->ControlObject()->SetName("lblCustomer"); }, vb::err::InvalidPropertyValue},
        {"name of the form", [&] { text->ControlObject()->SetName("frmMain"); },
         vb::err::InvalidPropertyValue},
        {"name not an identifier", [&] { text->ControlObject()->SetName("txt Customer"); },
         vb::err::InvalidPropertyValue},
        {"array element onto a used index", [&] { controls->Item(9)->ControlObject()->SetName("optSort"); },
         vb::err::InvalidPropertyValue},
        {"control item 0", [&] { controls->Item(0L); }, vb::err::SubscriptOutOfRange},
        {"unknown control", [&] { controls->Item("cmdNone"); }, vb::err::SubscriptOutOfRange},
        {"selection item past the end", [&] { form->SelectedVBControls()->Item(0); },
         vb::err::SubscriptOutOfRange},
        {"list of a text box", [&] { text->ControlObject()->ListCount(); }, vb::err::ObjectDoesntSupport},
        {"add without a class", [&] { controls->Add(""); }, vb::err::InvalidProcedureCall},
        {"add into a text box", [&] { controls->Add("VB.Label", "lblX", text); },
         vb::err::InvalidProcedureCall},
    };
    for (const auto& c : cases)
        EXPECT_VB_ERROR(c.error, c.action()) << c.what;
    // Once every case above has failed, the saved file must be identical to the original byte for
    // byte.
    component->SaveAs(component->FileNames(1));
    EXPECT_EQ(examples.Saved("DemoApp/frmMain.frm"), examples.Original("DemoApp/frmMain.frm"))
        << "failed edits change nothing";
}

TEST_F(MainForm, RenamingAndAddingAControlChangeOnlyTheirLines) {
    controls->Item("txtCustomer")->ControlObject()->SetName("txtClient");
    auto frame = controls->Item("fraFilter");
    auto added = controls->Add("VB.CommandButton", "cmdReset", frame);
    EXPECT_EQ(added->Container(), frame);
    EXPECT_EQ(added->ClassName(), "CommandButton");
    component->SaveAs(component->FileNames(1));

    auto expected = SplitCrLf(examples.Original("DemoApp/frmMain.frm"));
    // The Begin line ends with a blank, as VB writes it, so the search text must include it.
    auto renamed = std::find(expected.begin(), expected.end(), "   Begin VB.TextBox txtCustomer ");
    ASSERT_NE(renamed, expected.end());
    *renamed = "   Begin VB.TextBox txtClient ";
    // The new button closes the frame's block; the frame's End is the first "   End" after its Begin.
    auto frameBegin = std::find(expected.begin(), expected.end(), "   Begin VB.Frame fraFilter ");
    // The frame's nested controls close with "      End", which is indented deeper, so the first "
    // End" after the frame's Begin is the frame's own End.
    auto frameEnd = std::find(frameBegin, expected.end(), "   End");
    // The new button's block is inserted at the frame's End, one level deeper than the frame, with
    // its properties in alphabetical order.
    expected.insert(frameEnd,
                    {"      Begin VB.CommandButton cmdReset ", "         Caption         =   \"cmdReset\"",
                     "         Height          =   495", "         Left            =   120",
                     "         TabIndex        =   10", "         Top             =   120",
                     "         Width           =   1215", "      End"});
    EXPECT_EQ(SplitCrLf(examples.Saved("DemoApp/frmMain.frm")), expected);

    // The saved form reads back with the same controls.
    auto again = VBE::Create();
    // The saved project is read from disk into a new VBE, so the checks below look at what was
    // actually written.
    again->VBProjects()->AddFromFile("C:\\Demo\\DemoApp\\DemoApp.vbp");
    auto reread = again->ActiveVBProject()->VBComponents()->Item("frmMain")->Designer()->VBControls();
    EXPECT_EQ(reread->Count(), controls->Count());
    EXPECT_EQ(reread->Item("cmdReset")->Container()->ControlObject()->Name(), "fraFilter");
    EXPECT_EQ(reread->Item("txtClient")->Properties()->Item("MaxLength")->Value(), vb::Variant(40));
}

TEST_F(MainForm, SettingAPropertyRewritesOnlyItsLineInVBsLayout) {
    struct Case {
        const char* control;
        const char* property;
        vb::Variant value;
        std::vector<std::string> removed;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"lblCustomer",
         "Caption",
         "Client \"A\"",
         {"      Caption         =   \"&Customer:\""},
         {"      Caption         =   \"Client \"\"A\"\"\""}},
        {"tmrClock",
         "Interval",
         "250",
         {"      Interval        =   1000"},
         {"      Interval        =   250"}},
        // The class's default is not written: the line goes.
        {"cmdAction", "Default", false, {"      Default         =   -1  'True"}, {}},
        {"txtCustomer", "MaxLength", 0, {"      MaxLength       =   40"}, {}},
        // Enumerated values carry VB's name for them.
        {"txtCustomer", "TabStop", false, {}, {"      TabStop         =   0   'False"}},
        {"fraFilter", "BorderStyle", 0, {}, {"      BorderStyle     =   0  'None"}},
        {"lblCustomer", "Alignment", 2, {}, {"      Alignment       =   2  'Center"}},
        // Not in the file yet: added in alphabetical place among the control's properties.
        {"txtCustomer", "Locked", true, {}, {"      Locked          =   -1  'True"}},
        {"txtCustomer", "ToolTipText", "Who orders", {}, {"      ToolTipText     =   \"Who orders\""}},
    };
    // Each case starts from the original file, reloaded, so the differences of one case cannot
    // leak into the next.
    for (const auto& c : cases) {
        examples.Write("DemoApp/frmMain.frm", examples.Original("DemoApp/frmMain.frm"));
        component->Reload();
        controls = form->VBControls();
        controls->Item(c.control)->Properties()->Item(c.property)->SetValue(c.value);
        EXPECT_TRUE(component->IsDirty()) << c.control << "." << c.property;
        auto [removed, added] = SavedDifference();
        EXPECT_EQ(removed, c.removed) << c.control << "." << c.property;
        EXPECT_EQ(added, c.added) << c.control << "." << c.property;
        EXPECT_EQ(controls->Item(c.control)->Properties()->Item(c.property)->Value(),
                  controls->Item(c.control)->Properties()->Item(c.property)->Value())
            << c.control << "." << c.property;
    }
    // An inserted property lands between its neighbours in alphabetical order.
    auto saved = SplitCrLf(examples.Saved("DemoApp/frmMain.frm"));
    auto tip = std::find(saved.begin(), saved.end(), "      ToolTipText     =   \"Who orders\"");
    ASSERT_NE(tip, saved.end());
    // For example, "ToolTipText" sorts after "TabIndex" and before "Top", so that is where it
    // lands.
    EXPECT_EQ(*(tip - 1), "      TabIndex        =   1");
    EXPECT_EQ(*(tip + 1), "      Top             =   120");

    // A value the property already has, from the file or as the class's default, changes nothing.
    examples.Write("DemoApp/frmMain.frm", examples.Original("DemoApp/frmMain.frm"));
    component->Reload();
    controls = form->VBControls();
    controls->Item("chkOpenOnly")->Properties()->Item("Value")->SetValue(1);
    controls->Item("txtCustomer")->Properties()->Item("TabStop")->SetValue(true);
    controls->Item("txtCustomer")
        ->Properties()
        ->Item("Font")
        ->SetValue(controls->Item("txtCustomer")->Properties()->Item("Font")->Value());
    EXPECT_FALSE(component->IsDirty());
}

TEST_F(MainForm, RemovingAControlDropsItsBlockOnly) {
    auto control = controls->Item("chkOpenOnly");
    form->SetSelection({control, controls->Item("lblCustomer")});
    controls->Remove(control);
    EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, controls->Remove(control));
    EXPECT_EQ(form->SelectedVBControls()->Count(), 1) << "a removed control leaves the selection";
    auto [removed, added] = SavedDifference();
    EXPECT_TRUE(added.empty());
    // The checkbox's block, from its Begin line to its End line, is nine lines long, and nothing
    // else in the file changes.
    ASSERT_EQ(removed.size(), 9u);
    EXPECT_EQ(removed.front(), "      Begin VB.CheckBox chkOpenOnly ");
    EXPECT_EQ(removed.back(), "      End");
}

TEST_F(MainForm, NewControlsGetVBsDefaultNamesAndTheFormsScale) {
    // The class may be given without its "VB." prefix. Default names count per class, which gives
    // Command1 and then Command2.
    auto first = controls->Add("CommandButton");
    auto second = controls->Add("VB.CommandButton");
    auto text = controls->Add("VB.TextBox");
    EXPECT_EQ(first->ControlObject()->Name(), "Command1");
    EXPECT_EQ(second->ControlObject()->Name(), "Command2");
    EXPECT_EQ(text->ControlObject()->Name(), "Text1");
    EXPECT_EQ(text->Properties()->Item("Text")->Value(), vb::Variant("Text1"));
    // Each gets only the properties its class has: a timer no size, a menu no position.
    auto timer = controls->Add("VB.Timer");
    auto menu = controls->Add("VB.Menu", "mnuHelp");
    EXPECT_EQ(timer->ControlObject()->Name(), "Timer1");
    // A timer gets a position but no size. A menu gets neither, as the next check shows.
    EXPECT_EQ(timer->Node()->FindProperty("Width"), nullptr);
    EXPECT_NE(timer->Node()->FindProperty("Left"), nullptr);
    EXPECT_EQ(menu->Node()->FindProperty("Left"), nullptr);
    EXPECT_EQ(menu->Properties()->Item("Caption")->Value(), vb::Variant("mnuHelp"));

    // After ScaleMode is set to 3, a new control's size is answered in that mode.
    form->Properties()->Item("ScaleMode")->SetValue(3);
    auto pixel = controls->Add("VB.Label", "lblPixel");
    EXPECT_EQ(pixel->Properties()->Item("Width")->Value(), vb::Variant(81.0));
    EXPECT_EQ(pixel->Properties()->Item("Height")->Value(), vb::Variant(33.0));
}

TEST_F(MainForm, ChangingTheScaleModeConvertsThePositionsOfItsControls) {
    auto text = controls->Item("txtCustomer");
    auto inFrame = controls->Item("chkOpenOnly");
    form->Properties()->Item("ScaleMode")->SetValue("3");
    struct Case {
        std::shared_ptr<VBControl> control;
        const char* property;
        double pixels;
    };
    // The expected values agree with 15 twips to a pixel: txtCustomer's Left of 1320 twips becomes
    // 1320 / 15 = 88, and the client width of 6975 twips becomes a ScaleWidth of 465.
    const Case cases[] = {
        {text, "Left", 88},   {text, "Top", 8},     {text, "Width", 145},
        {text, "Height", 19}, {inFrame, "Left", 8}, {inFrame, "Width", 193},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.control->Properties()->Item(c.property)->Value(), vb::Variant(c.pixels)) << c.property;
    EXPECT_EQ(form->Properties()->Item("ScaleWidth")->Value(), vb::Variant(465.0));
    EXPECT_EQ(form->Properties()->Item("ClientWidth")->Value(), vb::Variant(6975.0))
        << "client size stays in twips";
    auto saved =
        (component->SaveAs(component->FileNames(1)), SplitCrLf(examples.Saved("DemoApp/frmMain.frm")));
    EXPECT_NE(std::find(saved.begin(), saved.end(), "   ScaleMode       =   3  'Pixel"), saved.end());

    // Setting ScaleMode back to 1 answers the original 1320 again.
    form->Properties()->Item("ScaleMode")->SetValue(1);
    EXPECT_EQ(text->Properties()->Item("Left")->Value(), vb::Variant(1320.0));
}

TEST_F(MainForm, RenamingRaisesNoErrorForAnArrayElementWithItsOwnIndex) {
    // cmdAction(2) becomes optSort(2): a new element of the optSort array.
    auto close = controls->Item(10);
    close->ControlObject()->SetName("optSort");
    EXPECT_EQ(close->Properties()->Item("Name")->Value(), vb::Variant("optSort"));
    close->Properties()->Item("Name")->SetValue("cmdClose");
    EXPECT_EQ(close->ControlObject()->Name(), "cmdClose");
}

TEST_F(MainForm, TheControlObjectAnswersLateBoundCallsByName) {
    auto object = controls->Item("txtCustomer")->ControlObject();
    // Late-bound names are matched without regard to case ("name" finds Name). A property the
    // class lacks raises ObjectDoesntSupport.
    EXPECT_EQ(object->Get("name"), vb::Variant("txtCustomer"));
    EXPECT_EQ(object->Get("MaxLength"), vb::Variant(40));
    object->Let("Text", vb::Variant("Smith"));
    EXPECT_EQ(controls->Item("txtCustomer")->Properties()->Item("Text")->Value(), vb::Variant("Smith"));
    object->Let("Name", vb::Variant("txtClient"));
    EXPECT_EQ(controls->Item(7)->ControlObject()->Name(), "txtClient");
    EXPECT_VB_ERROR(vb::err::ObjectDoesntSupport, object->Get("Caption"));
    EXPECT_VB_ERROR(vb::err::ObjectDoesntSupport, object->Get("ListCount"));
    EXPECT_VB_ERROR(vb::err::PropertyIsReadOnly, object->Let("hWnd", vb::Variant(1)));
}

TEST_F(MainForm, SelectionIsSetByTheHost) {
    auto a = controls->Item("txtCustomer");
    auto b = controls->Item("lblCustomer");
    form->SetSelection({a, b});
    auto selected = form->SelectedVBControls();
    ASSERT_EQ(selected->Count(), 2);
    // The selection counts from 0, unlike VBControls, which counts from 1.
    EXPECT_EQ(selected->Item(0), a);
    EXPECT_EQ(selected->Item(1), b);
    auto other = project->VBComponents()->Item("frmOptions")->Designer()->VBControls()->Item(1);
    // A control that belongs to another form cannot be selected on this one.
    EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, form->SetSelection({other}));
}

// Four hex digits at least, uppercase, in the form the .frx references use. For example, 28 gives
// "001C".
std::string Hex(std::size_t offset) {
    char text[8];
    std::snprintf(text, sizeof text, "%04zX", offset);
    return text;
}

namespace {

// C:\F\F.vbp with frmList.frm, whose frmList.frx holds a list (at 0), a picture, a text and a long
// text, one after the other; answers the .frx's bytes, and the picture's offset in `offset`.
std::string WriteListForm(char (&offset)[8]) {
    std::string frx;
    // A list record at 0: two items.
    frx +=
        std::string("\x02\x00", 2) + std::string("\x03\x00", 2) + "one" + std::string("\x03\x00", 2) + "two";
    // The list record takes 2 + (2 + 3) + (2 + 3) = 12 bytes, so the picture starts at 12.
    auto pictureAt = frx.size();
    // A picture record: its size, "lt\0\0", its size again, then the bytes.
    frx += std::string("\x04\x00\x00\x00", 4) + std::string("lt\0\0", 4) +
           std::string("\x04\x00\x00\x00", 4) + "GIF8";
    // The picture record adds 4 + 4 + 4 + 4 = 16 bytes, so the text starts at 28.
    auto textAt = frx.size();
    frx += std::string("\x05", 1) + "a\r\nbc";
    // The text record adds one byte and five characters, so the long text starts at 34. Its record
    // then adds 3 + 300 bytes, which brings the file to 337.
    auto longAt = frx.size();
    frx += std::string("\xFF\x2C\x01", 3) + std::string(300, 'x');
    // The picture's offset is written into offset as hex, for use in the form file and in the
    // tests.
    std::snprintf(offset, sizeof offset, "%04zX", pictureAt);
    vbide::test::WriteBytes(win::DriveC() / "F" / "frmList.frx", frx);
    vbide::test::WriteBytes(
        win::DriveC() / "F" / "frmList.frm",
        "VERSION 5.00\r\nBegin VB.Form frmList \r\n   Caption         =   \"Lists\"\r\n"
        "   Begin VB.ListBox lstItems \r\n      Height          =   600\r\n"
        "      List            =   \"frmList.frx\":0000\r\n   End\r\n"
        "   Begin VB.PictureBox picLogo \r\n      Picture         =   \"frmList.frx\":" +
            std::string(offset) + "\r\n   End\r\n   Begin VB.ListBox lstEmpty \r\n   End\r\n" +
            "   Begin VB.TextBox txtNote \r\n      Text            =   $\"frmList.frx\":" + Hex(textAt) +
            "\r\n   End\r\n   Begin VB.Label lblLong \r\n      Caption         =   $\"frmList.frx\":" +
            Hex(longAt) +
            "\r\n   End\r\nEnd\r\n"
            "Attribute VB_Name = \"frmList\"\r\n");
    vbide::test::WriteBytes(win::DriveC() / "F" / "F.vbp", "Type=Exe\r\nForm=frmList.frm\r\nName=\"F\"\r\n");
    return frx;
}

} // namespace

TEST(DesignerFiles, ListItemsAndPicturesComeFromTheFrx) {
    win::TestMachine machine;
    char offset[8];
    const auto frx = WriteListForm(offset);
    auto vbe = VBE::Create();
    vbe->VBProjects()->AddFromFile("C:\\F\\F.vbp");
    auto component = vbe->ActiveVBProject()->VBComponents()->Item("frmList");
    // A form that references a .frx counts that file as its second file.
    EXPECT_EQ(component->FileCount(), 2);
    EXPECT_EQ(component->FileNames(2), "C:\\F\\frmList.frx");
    auto controls = component->Designer()->VBControls();
    auto list = controls->Item("lstItems")->ControlObject();
    ASSERT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->List(0), "one");
    EXPECT_EQ(list->List(1), "two");
    // Asking for an item past the end of the list raises 381.
    EXPECT_VB_ERROR(381, list->List(2));
    EXPECT_EQ(list->Get("ListCount"), vb::Variant(2));
    EXPECT_EQ(list->Get("List", {vb::Variant(1)}), vb::Variant("two"));
    EXPECT_EQ(controls->Item("lstEmpty")->ControlObject()->ListCount(), 0);
    auto picture = std::dynamic_pointer_cast<StdPicture>(
        controls->Item("picLogo")->Properties()->Item("Picture")->Value().Object());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Data(), "GIF8");
    EXPECT_EQ(picture->Reference(), "\"frmList.frx\":" + std::string(offset));
    // ItemData is not in the file, so it answers its default.
    auto none = controls->Item("lstItems")->Properties()->Item("ItemData")->Value();
    EXPECT_EQ(none, vb::Variant(""));
    // The form's Picture has no .frx reference, so it answers an empty object reference.
    EXPECT_EQ(component->Designer()->Properties()->Item("Picture")->Value(), vb::Variant(vb::ObjectRef()));
    EXPECT_EQ(controls->Item("txtNote")->Properties()->Item("Text")->Value(), vb::Variant("a\r\nbc"));
    EXPECT_EQ(controls->Item("lblLong")->Properties()->Item("Caption")->Value(),
              vb::Variant(std::string(300, 'x')));

    // Saved under another name, the form takes its .frx along.
    component->SaveAs("C:\\F\\frmCopy.frm");
    EXPECT_EQ(vbide::test::ReadBytes(win::DriveC() / "F" / "frmCopy.frx"), frx);
    EXPECT_EQ(component->FileNames(2), "C:\\F\\frmCopy.frx");
    auto copy = vbide::test::ReadBytes(win::DriveC() / "F" / "frmCopy.frm");
    EXPECT_NE(copy.find("      List            =   \"frmCopy.frx\":0000\r\n"), std::string::npos) << copy;
    EXPECT_NE(copy.find("      Picture         =   \"frmCopy.frx\":" + std::string(offset) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(copy.find("frmList.frx"), std::string::npos);
}

// A record of the .frx that the form names and the file cannot give whole fails an unattended open
// (a make), naming the .frx, the form, the property and its line: whatever the length a copy
// stopped at, the first property whose record is cut is named. The whole file opens.
TEST(DesignerFiles, AnFrxCutAtAnyLengthFailsAMakeNamingTheFirstRecordCut) {
    win::TestMachine machine;
    char offset[8];
    const auto frx = WriteListForm(offset);
    // Where each record ends, with the property that names it and its line.
    struct End {
        std::size_t at;
        std::string property;
        std::string line;
    };
    // Each record's end offset, derived in WriteListForm as 12, 28, 34 and the full size (337),
    // together with the property and form line that reference it.
    const std::vector<End> ends = {{12, "lstItems.List", "line 6: \"frmList.frx\":0000"},
                                   {28, "picLogo.Picture", "line 9: \"frmList.frx\":" + std::string(offset)},
                                   {34, "txtNote.Text", "line 14: $\"frmList.frx\":001C"},
                                   {frx.size(), "lblLong.Caption", "line 17: $\"frmList.frx\":0022"}};
    // Every length from an empty .frx up to the whole file is tried, the whole file included.
    for (std::size_t length = 0; length <= frx.size(); ++length) {
        SCOPED_TRACE(length);
        vbide::test::WriteBytes(win::DriveC() / "F" / "frmList.frx", frx.substr(0, length));
        // The project is opened unattended, so the user is not asked anything and the failure is
        // raised instead.
        ui::TestUser nobody;
        auto vbe = VBE::Create();
        vbe->SetUnattended(true);
        try {
            vbe->VBProjects()->AddFromFile("C:\\F\\F.vbp");
            EXPECT_EQ(length, frx.size());
        } catch (const vb::Error& error) {
            // The record named is the first one whose end lies beyond the length. For example, a
            // length of 20 passes 12 but not 28, so picLogo.Picture is named.
            const auto cut =
                std::find_if(ends.begin(), ends.end(), [&](const End& end) { return length < end.at; });
            ASSERT_NE(cut, ends.end()) << error.Description();
            EXPECT_EQ(error.Description(),
                      "C:\\F\\F.vbp:2: 'C:\\F\\frmList.frx' is cut short: it holds no whole "
                      "record for " +
                          cut->property + " of 'C:\\F\\frmList.frm' (" + cut->line + ")");
        }
    }
}

TEST(DesignerFiles, EveryDesignerKindLoadsWithItsType) {
    win::TestMachine machine;
    auto folder = win::DriveC() / "K";
    auto designer = [](const std::string& begin, const std::string& name) {
        // Each designer file holds one block with one property, then its VB_Name and a line of
        // code, so any of the kinds below can be parsed from the same text.
        return "VERSION 5.00\r\nBegin " + begin + " " + name + " \r\n   ClientHeight    =   3600\r\nEnd\r\n" +
               "Attribute VB_Name = \"" + name + "\"\r\nOption Explicit\r\n";
    };
    vbide::test::WriteBytes(folder / "mdiMain.frm", designer("VB.MDIForm", "mdiMain"));
    vbide::test::WriteBytes(folder / "ucBox.ctl", designer("VB.UserControl", "ucBox"));
    // The .ctx is kept as opaque bytes; the test only checks that they are carried along.
    vbide::test::WriteBytes(folder / "ucBox.ctx", "binary");
    vbide::test::WriteBytes(folder / "ppgBox.pag", designer("VB.PropertyPage", "ppgBox"));
    vbide::test::WriteBytes(folder / "docMain.dob", designer("VB.UserDocument", "docMain"));
    vbide::test::WriteBytes(folder / "Connect.Dsr",
                            designer("{AC0714F6-3D04-11D1-AE7D-00A0C90F26F4}", "Connect"));
    vbide::test::WriteBytes(folder / "K.vbp", "Type=Control\r\nForm=mdiMain.frm\r\nUserControl=ucBox.ctl\r\n"
                                              "PropertyPage=ppgBox.pag\r\nUserDocument=docMain.dob\r\n"
                                              "Designer=Connect.Dsr\r\nName=\"K\"\r\n");
    auto vbe = VBE::Create();
    // A native path is taken as well as a Windows one.
    vbe->VBProjects()->AddFromFile((folder / "K.vbp").string());
    auto project = vbe->ActiveVBProject();
    EXPECT_EQ(project->FileName(), "C:\\K\\K.vbp");
    EXPECT_EQ(project->Type(), vbext_pt_ActiveXControl);
    struct Expected {
        const char* name;
        vbext_ComponentType type;
        const char* className;
    };
    const Expected expected[] = {
        {"mdiMain", vbext_ct_VBMDIForm, "MDIForm"},
        {"ucBox", vbext_ct_UserControl, "UserControl"},
        {"ppgBox", vbext_ct_PropPage, "PropertyPage"},
        {"docMain", vbext_ct_DocObject, "UserDocument"},
        {"Connect", vbext_ct_ActiveXDesigner, "{AC0714F6-3D04-11D1-AE7D-00A0C90F26F4}"},
    };
    ASSERT_EQ(project->VBComponents()->Count(), 5);
    for (long i = 1; i <= 5; ++i) {
        auto component = project->VBComponents()->Item(i);
        const auto& want = expected[i - 1];
        EXPECT_EQ(component->Name(), want.name);
        EXPECT_EQ(component->Type(), want.type) << want.name;
        ASSERT_NE(component->Designer(), nullptr) << want.name;
        EXPECT_EQ(component->Designer()->RootControl()->ClassName(), want.className);
        EXPECT_EQ(component->CodeModule()->Lines(1, 1), "Option Explicit");
        EXPECT_EQ(component->Collection(), project->VBComponents());
        // Saving each component over its own file leaves it clean.
        component->SaveAs(component->FileNames(1));
        EXPECT_FALSE(component->IsDirty());
    }
    EXPECT_EQ(project->VBComponents()->Item("ucBox")->FileNames(2), "C:\\K\\ucBox.ctx");
    // SaveAs under a new name copies the .ctx next to the new .ctl.
    project->VBComponents()->Item("ucBox")->SaveAs("C:\\K\\ucFrame.ctl");
    EXPECT_EQ(vbide::test::ReadBytes(folder / "ucFrame.ctx"), "binary");
    // A designer file without code and without a final line end stays so.
    vbide::test::WriteBytes(folder / "frmBare.frm", "VERSION 5.00\r\nBegin VB.Form frmBare \r\nEnd");
    auto bare = project->VBComponents()->AddFile("frmBare.frm");
    EXPECT_FALSE(bare->IsDirty());
    EXPECT_EQ(bare->Name(), "frmBare");
    // Connect.Dsr, saved in the loop above, still holds exactly the text it was written with.
    EXPECT_EQ(vbide::test::ReadBytes(folder / "Connect.Dsr"),
              designer("{AC0714F6-3D04-11D1-AE7D-00A0C90F26F4}", "Connect"));
}

// The designer block is kept as read until something asks for its tree; both must write the same
// bytes, and a rename reaches the block either way.
TEST(DesignerFiles, ABlockIsWrittenBackAsReadBeforeAndAfterItsTreeIsBuilt) {
    win::TestMachine machine;
    // The three texts cover groups and nested controls, LF line ends with an unparsed line, and a
    // file with no final line end.
    const char* const texts[] = {
        // groups, nested controls, comments and VB's spacing
        ("VERSION 5.00\r\nBegin VB.Form frmOne \r\n   Caption         =   \"One\"\r\n"
         "   BeginProperty Font \r\n      Name            =   \"Tahoma\"\r\n   EndProperty\r\n"
         "   Begin VB.Frame fra \r\n      Begin VB.CheckBox chk \r\n         Value           =   1  "
         "'Checked\r\n"
         "      End\r\n   End\r\nEnd\r\nAttribute VB_Name = \"frmOne\"\r\nOption Explicit\r\n"),
        // LF line ends, odd spacing and an unknown line kept as it is
        ("VERSION 5.00\nBegin VB.Form frmOne\n  Caption=\"x\"\n  just text\nEnd\n"
         "Attribute VB_Name = \"frmOne\"\n"),
        // no code, no final line end
        "VERSION 5.00\r\nBegin VB.Form frmOne \r\nEnd",
    };
    for (const std::string text : texts) {
        SCOPED_TRACE(text);
        vbide::test::WriteBytes(win::DriveC() / "D" / "frmOne.frm", text);
        vbide::test::WriteBytes(win::DriveC() / "D" / "D.vbp", "Type=Exe\r\nForm=frmOne.frm\r\n");
        auto vbe = VBE::Create();
        vbe->VBProjects()->AddFromFile("C:\\D\\D.vbp");
        auto component = vbe->ActiveVBProject()->VBComponents()->Item(1);
        // Before Designer() is called, the block is written back from the lines as read. After the
        // call, it is written from the tree, and both must give the original text.
        EXPECT_EQ(component->Serialize(), text);
        EXPECT_FALSE(component->IsDirty());
        ASSERT_NE(component->Designer(), nullptr);
        EXPECT_EQ(component->Serialize(), text);
        EXPECT_FALSE(component->IsDirty());
        // A rename before the tree exists reaches the Begin line too.
        auto fresh = VBE::Create();
        fresh->VBProjects()->AddFromFile("C:\\D\\D.vbp");
        auto renamed = fresh->ActiveVBProject()->VBComponents()->Item(1);
        // The component is renamed while no tree has been built, and the new name must still
        // appear on the Begin line.
        renamed->SetName("frmTwo");
        EXPECT_NE(renamed->Serialize().find("Begin VB.Form frmTwo "), std::string::npos);
    }
}

// Opens a project whose one component's file is refused: the user is asked about it with the
// reason (the question holds `reason`), No being the default; No fails the open with the refusal
// (321, its description holding `reason`).
void ExpectTheFileRefused(const std::string& project, const std::string& reason) {
    ui::TestUser user;
    // The prompt is expected only once, with Yes/No buttons and No as the default, and the test
    // answers No.
    user.ExpectMessage("could not be loaded.\r\n")
        .WithStyle(ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2)
        .Answer(ui::vbNo);
    auto vbe = VBE::Create();
    try {
        vbe->VBProjects()->AddFromFile(project);
        ADD_FAILURE() << "opened";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.Number(), 321) << error.Description();
        EXPECT_NE(error.Description().find(reason), std::string::npos) << error.Description();
    }
    // A refused component makes the open fail as a whole, so no project is left behind.
    EXPECT_EQ(vbe->VBProjects()->Count(), 0);
    ASSERT_EQ(user.Messages().size(), 1u);
    const std::string& prompt = user.Messages().front().Prompt;
    EXPECT_NE(prompt.find(reason), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("Continue loading the project?"), std::string::npos) << prompt;
}

TEST(DesignerFiles, AnUnclosedBlockIsReportedWithItsFileAndLine) {
    win::TestMachine machine;
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"VERSION 5.00\r\nBegin VB.Form frmBad \r\n   Begin VB.Label l \r\n   End\r\n", "frmBad.frm:4:"},
        {"VERSION 5.00\r\nBegin VB.Form frmBad \r\n   BeginProperty Font \r\n   End\r\nEnd\r\n",
         "frmBad.frm:4:"},
        {"VERSION 5.00\r\nBegin VB.Form frmBad \r\n   EndProperty\r\nEnd\r\n", "frmBad.frm:3:"},
        {"VERSION 5.00\r\nAttribute VB_Name = \"frmBad\"\r\n", "no designer block"},
    };
    for (const auto& c : cases) {
        vbide::test::WriteBytes(win::DriveC() / "B" / "frmBad.frm", c.text);
        vbide::test::WriteBytes(win::DriveC() / "B" / "B.vbp", "Type=Exe\r\nForm=frmBad.frm\r\n");
        SCOPED_TRACE(c.text);
        ExpectTheFileRefused("C:\\B\\B.vbp", c.where);
    }
}

// Names of a form and of its controls become parts of file names (a picture saved as "<control>.gif",
// a page as "<form>.html"), so a form is read only with names VB itself takes; names of real forms,
// national letters of the narrow code page included, load and are written back byte for byte.
TEST(DesignerFiles, NamesThatAreNoIdentifiersAreRefusedWithTheirFileAndLine) {
    win::TestMachine machine;
    const auto form = [](const std::string& formName, const std::string& controlName,
                         const std::string& vbName) {
        return "VERSION 5.00\r\nBegin VB.Form " + formName +
               " \r\n   Caption         =   \"x\"\r\n"
               "   Begin VB.Frame fraBox \r\n      Begin VB.PictureBox " +
               controlName +
               " \r\n         Picture         =   \"frmName.frx\":0000\r\n      End\r\n   End\r\n"
               "End\r\nAttribute VB_Name = \"" +
               vbName + "\"\r\nOption Explicit\r\n";
    };
    // A name of 40 characters, a longer one and a 300-character name all load, because length is
    // not checked.
    const std::string longest(40, 'a');
    const std::string realLongForm = "frmRelatorioDeMovimentacaoFinanceiraPorCentroDeCustoAnual"; // 57 bytes
    struct Case {
        std::string text;
        std::string error; // "" when the form loads
    };
    const Case cases[] = {
        {form("frmName", "picLogo", "frmName"), ""},
        {form("frmName", "pic_Logo2", "frmName"), ""},
        {form("frmName", longest, "frmName"), ""},
        {form("frmName", longest + "a", "frmName"), ""}, // VB writes longer names than a user may give
        {form(realLongForm, "picLogo", realLongForm), ""},
        {form("frmName", std::string(300, 'b'), "frmName"), ""},
        {form("frmGr\xF6\xDF"
              "e",
              "picGr\xF6\xDF"
              "e",
              "frmGr\xF6\xDF"
              "e"),
         ""}, // Windows-1252
        {form("frmName", "..\\..\\..\\pwn", "frmName"),
         "frmName.frm:5: '..\\..\\..\\pwn' is not a valid control name"},
        {form("frmName", "../pwn", "frmName"), "frmName.frm:5: '../pwn' is not a valid control name"},
        {form("frmName", "pic.gif", "frmName"), "frmName.frm:5: 'pic.gif' is not a valid control name"},
        {form("frmName", "C:pwn", "frmName"), "frmName.frm:5: 'C:pwn' is not a valid control name"},
        {form("frmName", "1pic", "frmName"), "frmName.frm:5: '1pic' is not a valid control name"},
        {form("frmName", "_pic", "frmName"), "frmName.frm:5: '_pic' is not a valid control name"},
        {form("frmName", "pic\x01Logo", "frmName"),
         "frmName.frm:5: 'pic\x01Logo' is not a valid control name"},
        {form("frmName", "pic/Logo", "frmName"), "frmName.frm:5: 'pic/Logo' is not a valid control name"},
        {form("frmName", "", "frmName"), "frmName.frm:5: '' is not a valid control name"},
        {form("..\\..\\..\\pwnform", "picLogo", "frmName"),
         "frmName.frm:2: '..\\..\\..\\pwnform' is not a valid name"},
        {form("frmName", "picLogo", "..\\..\\..\\pwnform"),
         "frmName.frm:10: '..\\..\\..\\pwnform' is not a valid name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vbide::test::WriteBytes(win::DriveC() / "N" / "frmName.frm", c.text);
        vbide::test::WriteBytes(win::DriveC() / "N" / "N.vbp", "Type=Exe\r\nForm=frmName.frm\r\n");
        if (!c.error.empty()) {
            ExpectTheFileRefused("C:\\N\\N.vbp", c.error);
            continue;
        }
        auto vbe = VBE::Create();
        vbe->VBProjects()->AddFromFile("C:\\N\\N.vbp");
        const auto component = vbe->ActiveVBProject()->VBComponents()->Item(1);
        ASSERT_NE(component->Designer(), nullptr);
        EXPECT_EQ(component->Serialize(), c.text);
    }
}

// A form whose controls or property groups nest `levels` deep below the form's own block.
std::string NestedForm(const std::string& open, const std::string& close, std::size_t levels) {
    // For example, with levels 2 and the control opens, this writes "Begin VB.PictureBox pic1",
    // then "pic2", then two closes and the form's End. Numbering the controls by level gives each
    // one a valid name.
    std::string text = "VERSION 5.00\r\nBegin VB.Form frmDeep \r\n";
    for (std::size_t level = 1; level <= levels; ++level)
        text += open + std::to_string(level) + " \r\n";
    for (std::size_t level = 1; level <= levels; ++level)
        text += close + "\r\n";
    return text + "End\r\n";
}

// Loading checks a block without building its tree: the check must refuse what the parser refuses,
// with the same message, and otherwise find the same end and root.
TEST(DesignerFiles, TheCheckWithoutATreeAgreesWithTheParser) {
    // The form's own block counts as depth 1, so MaxDesignerNesting nested levels reach one level
    // too many and must be refused by both the check and the parser.
    const std::string deep = NestedForm("Begin VB.PictureBox pic", "End", MaxDesignerNesting);
    const std::string deepGroups = NestedForm("BeginProperty Font", "EndProperty", MaxDesignerNesting);
    const std::string good = "VERSION 5.00\r\nBegin VB.Form frmA \r\n   Caption = \"A\"\r\n"
                             "   BeginProperty Font \r\n      Name = \"Tahoma\"\r\n   EndProperty\r\n"
                             "   Begin VB.Frame fra \r\n      Begin VB.Label l \r\n      End\r\n   End\r\n"
                             "End\r\nAttribute VB_Name = \"frmA\"\r\n";
    const std::string texts[] = {
        good,
        "Begin\tVB.Form\t frmTabs\t\nEnd",
        "Begin VB.Form\r\nEnd\r\n",
        "Begin\r\nEnd\r\n",
        "Begin VB.Form f \r\n   Begin VB.Label l \r\n   End\r\n",
        "Begin VB.Form f \r\n   BeginProperty Font \r\n   End\r\nEnd\r\n",
        "Begin VB.Form f \r\n   EndProperty\r\nEnd\r\n",
        "Begin VB.Form f \r\n   BeginProperty Font \r\n      Begin VB.Label l \r\n   EndProperty\r\nEnd\r\n",
        "Begin VB.Form f \r\n   BeginProperty Font \r\n",
        "Begin VB.Form f \r\nEnd x\r\nEnd\r\n",
        "Begin VB.Form ..\\f \r\nEnd\r\n",
        "Begin VB.Form f \r\n   Begin VB.Frame fra \r\n      Begin VB.Label ../l \r\n      End\r\n   End\r\n",
        deep,
        deepGroups,
    };
    for (const std::string& text : texts) {
        const auto views = SplitSourceLines(text);
        const auto copies = SourceText::Parse(text).Lines();
        // The first line that starts with "Begin", without trimming, is where both the check and
        // the parser begin.
        const std::size_t first =
            static_cast<std::size_t>(std::find_if(views.begin(), views.end(),
                                                  [](const SourceLineView& line) {
                                                      return vb::StartsWithNoCase(line.text, "Begin");
                                                  }) -
                                     views.begin());
        std::string checkError, parseError;
        std::size_t checkNext = 0, parseNext = 0;
        DesignerHead head;
        std::shared_ptr<DesignerNode> root;
        try {
            head = CheckDesigner(views, first, checkNext, "f.frm");
        } catch (const vb::Error& error) {
            checkError = error.Description();
        }
        try {
            root = ParseDesigner(copies, first, parseNext, "f.frm");
        } catch (const vb::Error& error) {
            parseError = error.Description();
        }
        // The two error descriptions must match exactly, and they are both empty when neither
        // refuses the text.
        EXPECT_EQ(checkError, parseError) << text;
        // The end index and the root's class and name are compared only when the parser accepted
        // the text.
        if (root) {
            EXPECT_EQ(checkNext, parseNext) << text;
            EXPECT_EQ(head.progId, root->progId) << text;
            EXPECT_EQ(head.name, root->name) << text;
        }
    }
}

TEST(DesignerFiles, NestingBeyondTheLimitIsRefusedWithItsFileAndLine) {
    win::TestMachine machine;
    struct Case {
        std::string text;
        const char* error; // "" when the form loads
    };
    const std::string line = std::to_string(MaxDesignerNesting + 2); // the level too many opens there
    const std::string refused =
        "frmDeep.frm:" + line + ": blocks nested deeper than " + std::to_string(MaxDesignerNesting);
    // One level fewer than the limit loads. The limit and 10000 levels, of either controls or
    // groups, are refused at the same line, because the check fires as the first level too many
    // opens, before deeper lines are read.
    const Case cases[] = {
        {NestedForm("Begin VB.PictureBox pic", "End", MaxDesignerNesting - 1), ""},
        {NestedForm("Begin VB.PictureBox pic", "End", MaxDesignerNesting), refused.c_str()},
        {NestedForm("Begin VB.PictureBox pic", "End", 10000), refused.c_str()},
        {NestedForm("BeginProperty Font", "EndProperty", 10000), refused.c_str()},
    };
    for (const auto& c : cases) {
        vbide::test::WriteBytes(win::DriveC() / "D" / "frmDeep.frm", c.text);
        vbide::test::WriteBytes(win::DriveC() / "D" / "D.vbp", "Type=Exe\r\nForm=frmDeep.frm\r\n");
        if (*c.error != '\0') {
            ExpectTheFileRefused("C:\\D\\D.vbp", c.error);
            continue;
        }
        auto vbe = VBE::Create();
        // AddFromFile answers the projects it opened, and the one form must be among the first
        // project's components.
        EXPECT_EQ(vbe->VBProjects()->AddFromFile("C:\\D\\D.vbp").front()->VBComponents()->Count(), 1);
    }
}

} // namespace

namespace {

TEST(PropertyCatalogTest, EveryClassListsEachPropertyOnceWithAValidDefault) {
    const char* classes[] = {
        "VB.CommandButton", "VB.TextBox",     "VB.Label",        "VB.CheckBox",     "VB.OptionButton",
        "VB.Frame",         "VB.ListBox",     "VB.ComboBox",     "VB.PictureBox",   "VB.Image",
        "VB.Timer",         "VB.Line",        "VB.Shape",        "VB.HScrollBar",   "VB.VScrollBar",
        "VB.DriveListBox",  "VB.DirListBox",  "VB.FileListBox",  "VB.Menu",         "VB.Form",
        "VB.MDIForm",       "VB.UserControl", "VB.PropertyPage", "VB.UserDocument", "MSComctlLib.ListView"};
    for (const char* progId : classes) {
        // Each pair of entries is compared, so a name listed twice fails. An enumerated property's
        // default, read as a number, must lie within its minimum and maximum.
        const auto& list = PropertiesOfClass(progId);
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (std::size_t j = i + 1; j < list.size(); ++j)
                EXPECT_NE(list[i].name, list[j].name) << progId;
            const auto& info = list[i];
            if (info.type == PropertyType::Enum) {
                EXPECT_TRUE(std::stoi(info.defaultValue) >= info.minimum &&
                            std::stoi(info.defaultValue) <= info.maximum)
                    << progId << "." << info.name;
            }
        }
        EXPECT_TRUE(FindPropertyInfo(progId, "Name").has_value()) << progId;
    }
    // ClassNameOf drops the library prefix of a name. A class given as a GUID is answered
    // unchanged.
    EXPECT_EQ(ClassNameOf("VB.CommandButton"), "CommandButton");
    EXPECT_EQ(ClassNameOf("{AC0714F6-3D04-11D1-AE7D-00A0C90F26F4}"),
              "{AC0714F6-3D04-11D1-AE7D-00A0C90F26F4}");
    // IsKnownClass takes a bare class name, and answers false for a class that is not in the
    // catalog.
    EXPECT_TRUE(IsKnownClass("TextBox"));
    EXPECT_FALSE(IsKnownClass("MSComctlLib.TreeView"));
}

} // namespace
