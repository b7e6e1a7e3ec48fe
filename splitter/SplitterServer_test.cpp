// The control library as hosts find it: registered by its own entry points, created by ProgID.
#include <gtest/gtest.h>

#include "platform/com/CreateObject.h"
#include "platform/com/Registration.h"
#include "platform/com/Server.h"
#include "platform/ui/Form.h"
#include "platform/ui/LateBound.h"
#include "platform/vb/TestError.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/TestMachine.h"
#include "splitter/SplitterTestForm.h"
#include "splitter/SplitterTypes.h"

namespace TamsikSplitter::test {
namespace {

using win::HKEY_CLASSES_ROOT;
namespace Registry = win::Registry;

// Default value of a key under HKEY_CLASSES_ROOT; an absent key reads as "<missing>", so an
// expected empty value still proves the key exists.
std::string Default(const std::string& path) {
    return Registry::GetString(HKEY_CLASSES_ROOT, path, "").value_or("<missing>");
}

class SplitterServer : public win::MachineTest {
protected:
    // The built control library; each test registers it through its own exported entry points.
    const std::filesystem::path library = TAMSIK_SPLITTER_OCX;
};

TEST_F(SplitterServer, RegistersItselfWithItsFixedIdentifiers) {
    ASSERT_EQ(com::CallServerRegistration(library), com::S_OK);
    // Registered file paths are in Windows form, so the expected values are converted the same
    // way.
    const std::string path = win::ToWindows(library);
    const std::string clsid = "CLSID\\" + std::string(ids::Class);
    const std::string typelib = "TypeLib\\" + std::string(ids::TypeLibrary) + "\\1.0";
    // Pairs of key and expected default value; the Control key's value is empty, so only its
    // existence is checked.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"TamsikSplitter.tqvSplitter2\\CLSID", std::string(ids::Class)},
        {clsid + "\\ProgID", "TamsikSplitter.tqvSplitter2"},
        {clsid + "\\InprocServer32", path},
        {clsid + "\\TypeLib", std::string(ids::TypeLibrary)},
        {clsid + "\\VERSION", "1.0"},
        {clsid + "\\Control", ""},
        {typelib, "Tamsik Splitter Control"},
        {typelib + "\\0\\win32", path},
        {"Interface\\" + std::string(ids::DefaultInterface), "_tqvSplitter2"},
        {"Interface\\" + std::string(ids::EventInterface), "__tqvSplitter2"},
        {"Interface\\" + std::string(ids::DefaultInterface) + "\\TypeLib", std::string(ids::TypeLibrary)},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Default(key), value) << key;
    // The FileVersion named value sits beside the path on InprocServer32.
    EXPECT_EQ(Registry::GetString(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32", "FileVersion"), "1.0.0.8");

    // Passing false unregisters; every tree written above must then be gone, not just emptied.
    ASSERT_EQ(com::CallServerRegistration(library, false), com::S_OK);
    for (const std::string& key :
         {std::string("TamsikSplitter.tqvSplitter2"), clsid, "TypeLib\\" + std::string(ids::TypeLibrary),
          "Interface\\" + std::string(ids::DefaultInterface),
          "Interface\\" + std::string(ids::EventInterface)})
        EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, key)) << key;
}

TEST_F(SplitterServer, CreatesTheControlByProgId) {
    ASSERT_EQ(com::CallServerRegistration(library), com::S_OK);
    // Creation by ProgID goes through the registry to the library's class factory, which builds a
    // control not yet placed on any form.
    const auto control = std::dynamic_pointer_cast<ui::Control>(com::CreateObject(ProgId));
    ASSERT_TRUE(control) << "a control of this program's toolkit";
    EXPECT_EQ(control->TypeName(), "tqvSplitter2");
    EXPECT_EQ(control->Parent(), nullptr) << "not sited yet";
    auto* splitter = dynamic_cast<tqvSplitter2*>(control.get());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->InitTop(), 1110);
}

// A host that knows the control only by its ProgID, as the build manager's main window does.
class frmMain : public ui::Form {
public:
    ui::TextBox txtUpper{this, "txtUpper"};
    ui::TextBox txtLower{this, "txtLower"};
    // Placed at the origin, 12000 x 10000 twips, before any control is added.
    frmMain() : Form("frmMain") { Move(0, 0, 12000, 10000); }
};

TEST_F(SplitterServer, AFormAddsTheControlByProgIdAndUsesItLateBound) {
    ASSERT_EQ(com::CallServerRegistration(library), com::S_OK);
    auto form = ui::New<frmMain>();
    form->Load();
    // Added by ProgID, the control gets the form as parent but stays hidden until made visible.
    ui::Control& splitter = form->AddControl(std::string(ProgId), "splSplitter");
    EXPECT_EQ(splitter.TypeName(), "tqvSplitter2");
    EXPECT_EQ(splitter.Parent(), form.get());
    EXPECT_FALSE(splitter.Visible()) << "added at run time: hidden until shown";

    // Style 0 is tqvDoublePane; both settings go by name, as a late-bound host sets them.
    ui::CallByName(splitter, "Style", com::vbLet, {vb::Variant(0)});
    ui::CallByName(splitter, "SplitterTop", com::vbLet, {vb::Variant(6110)});
    form->txtUpper.SetContainer(&splitter);
    form->txtLower.SetContainer(&splitter);
    splitter.SetVisible(true);
    splitter.Move(0, 0, 10000, 9000);
    // Worked layout: the upper box stops 30 twips above SplitterTop at 6080, the lower one starts
    // 60 below it at 6170 and fills the rest, 9000 - 6170 = 2830.
    EXPECT_EQ(RectOf(form->txtUpper), (Rect{0, 0, 10000, 6080}));
    EXPECT_EQ(RectOf(form->txtLower), (Rect{0, 6170, 10000, 2830}));
    // Member names are matched without regard to case, and the bar position comes back as an
    // Integer.
    EXPECT_EQ(ui::CallByName(splitter, "splittertop", com::vbGet), vb::Variant(std::int16_t{6110}));

    ui::CallByName(splitter, "Size", com::vbMethod, {vb::Variant(8000.0), vb::Variant(7000.0)});
    // Only the lower box changes with the new size: height 7000 - 6170 = 830, width 8000.
    EXPECT_EQ(RectOf(form->txtLower), (Rect{0, 6170, 8000, 830}));
    // The arguments are converted left to right: the first bad one decides the error.
    const struct {
        const char* width;
        const char* height;
        long error;
    } badSizes[] = {{"abc", "1e999", vb::err::TypeMismatch},
                    {"1e999", "abc", vb::err::Overflow},
                    {"1", "abc", vb::err::TypeMismatch}};
    for (const auto& c : badSizes)
        EXPECT_VB_ERROR(c.error, ui::CallByName(splitter, "Size", com::vbMethod,
                                                {vb::Variant(c.width), vb::Variant(c.height)}))
            << c.width << ", " << c.height;
    EXPECT_EQ(RectOf(form->txtLower), (Rect{0, 6170, 8000, 830})) << "a failed call changes nothing";
    try {
        // 40000 exceeds the Integer maximum of 32767, so the call must fail with Overflow.
        ui::CallByName(splitter, "SplitterOrientation", com::vbLet, {vb::Variant(40000L)});
        ADD_FAILURE() << "an orientation beyond the Integer range";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::Overflow);
    }

    // The host saves it with its other controls.
    const auto bags = form->SaveControls();
    const ui::PropertyBag& saved = bags.at("splSplitter");
    EXPECT_EQ(saved.ReadProperty<long>("SplitterTop", 0), 6110);
    EXPECT_TRUE(saved.Contains("Style"));
    // SplitterLeft was never set in this test, and the saved bag holds no line for it.
    EXPECT_FALSE(saved.Contains("SplitterLeft"));
}

} // namespace
} // namespace TamsikSplitter::test
