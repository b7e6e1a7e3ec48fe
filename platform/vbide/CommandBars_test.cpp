/*
 * Exercises the command bar model through its public members: finding built-in bars by name or
 * index, adding and deleting bars and controls, lookups that ignore case and accelerator
 * ampersands, FindControl across every bar and nested popup, and clicks delivered through
 * CommandBarEvents sources. It also covers late-bound calls through com::CallByName and saving to
 * and loading from a text file. Each test builds its own collection with CommandBars::Create, so
 * no state passes between tests. NestedMenus builds the shared fixture, and the file tests work
 * inside a TempFolder that is removed with its contents when the test ends.
 */
#include "platform/vb/TestError.h"
#include "platform/vbide/CommandBars.h"

#include "platform/vb/Error.h"
#include "platform/vbide/CommandBarEvents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace vbide {
namespace {

// Gives one test a fresh, uniquely named directory under the system temp directory and removes it
// recursively on destruction, so files written by Save or by the test do not outlive it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cmdbars-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer in place, which is why the pattern is
        // held in a writable std::string and not in a literal.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Every built-in name must resolve, including two spellings in a different case, and Item by the
// bar's own Index must return the same object, which ties the name and index lookups together.
TEST(CommandBars, BuiltInBarsAreFoundByNameWithoutRegardToCase) {
    const auto bars = CommandBars::Create();
    for (const char* name :
         {"Menu Bar", "Standard", "Edit", "Debug", "Form Editor", "Code Window", "Code Window (Break)",
          "Project Window", "Project Window (Break)", "Project Window Insert", "Project Window Project",
          "Project Window Form Folder", "Project Window Module/Class Folder",
          "Project Window Related Documents Folder", "Object Browser", "Toolbox", "Controls", "code window",
          "PROJECT WINDOW MODULE/CLASS FOLDER"}) {
        const auto bar = bars->Item(name);
        ASSERT_TRUE(bar) << name;
        EXPECT_TRUE(bar->BuiltIn()) << name;
        EXPECT_EQ(bars->Item(bar->Index()), bar) << name;
    }
    // A context menu such as Code Window sits at msoBarPopup, while the Menu Bar reports the
    // menu-bar type and is visible from the start.
    EXPECT_EQ(bars->Item("Code Window")->Position(), msoBarPopup);
    EXPECT_EQ(bars->Item("Menu Bar")->Type(), msoBarTypeMenuBar);
    EXPECT_TRUE(bars->Item("Menu Bar")->Visible());
}

// Each case is a single call that must fail with Invalid procedure call: unknown names or
// captions, index 0 or one past Count (indices are 1-based), control type 2, changes to a built-in
// bar, an out-of-range position or button style, and a name already taken under another case.
TEST(CommandBars, MissingItemsRaiseInvalidProcedureCall) {
    const auto bars = CommandBars::Create();
    const auto& code = bars->Item("Code Window");
    // Before may equal Count + 1, which appends, as d shows in AddAppendsOrInsertsBefore, so Count
    // + 2 is the first value that raises.
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"bar by name", [&] { bars->Item("Pilvex"); }},
        {"bar 0", [&] { bars->Item(0L); }},
        {"bar past the end", [&] { bars->Item(bars->Count() + 1); }},
        {"control by caption", [&] { code->Controls()->Item("Nothing here"); }},
        {"control 0", [&] { code->Controls()->Item(0L); }},
        {"control past the end", [&] { code->Controls()->Item(code->Controls()->Count() + 1); }},
        {"control type 2", [&] { code->Controls()->Add(2); }},
        {"before past the end", [&] { code->Controls()->Add(1, 1, {}, code->Controls()->Count() + 2); }},
        {"delete a built-in bar", [&] { code->Delete(); }},
        {"rename a built-in bar", [&] { code->SetName("Mine"); }},
        {"move a context menu", [&] { code->SetPosition(msoBarFloating); }},
        {"add with position 6", [&] { bars->Add("Bad", 6); }},
        {"add a name taken", [&] { bars->Add("standard"); }},
        {"button style 4", [&] { code->Controls()->Add(1)->SetStyle(4); }},
    };
    for (const auto& [what, action] : cases) {
        const auto& call = action; // a structured binding cannot be captured by the check's lambda
        EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, call()) << what;
    }
    // Find is the lookup that does not raise: an unknown name gives nullptr.
    EXPECT_EQ(bars->Find("Pilvex"), nullptr);
}

// A bar added by name raises Count by one, is found again in any case, is not built in, and keeps
// the position and visibility given to Add.
TEST(CommandBars, AddedBarIsFloatingHiddenAndNotBuiltIn) {
    const auto bars = CommandBars::Create();
    const long before = bars->Count();
    const auto bar = bars->Add("Pilvex", msoBarFloating, false);
    EXPECT_EQ(bars->Count(), before + 1);
    EXPECT_EQ(bars->Item("pilvex"), bar);
    EXPECT_FALSE(bar->BuiltIn());
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(bar->Position(), msoBarFloating);

    // Every docked position and floating can be set on a custom bar, while 5 and -1 are rejected.
    for (long position : {msoBarLeft, msoBarTop, msoBarRight, msoBarBottom, msoBarFloating}) {
        bar->SetPosition(position);
        EXPECT_EQ(bar->Position(), position);
    }
    EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, bar->SetPosition(5));
    EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, bar->SetPosition(-1));

    // Add with no name numbers its bars in order: Custom 1, then Custom 2.
    EXPECT_EQ(bars->Add()->Name(), "Custom 1");
    EXPECT_EQ(bars->Add()->Name(), "Custom 2");

    // After Delete the bar drops out of lookups and its Index reads 0. Count is before + 2 because
    // the two Custom bars were added after Pilvex.
    bar->Delete();
    EXPECT_EQ(bars->Find("Pilvex"), nullptr);
    EXPECT_EQ(bar->Index(), 0);
    EXPECT_EQ(bars->Count(), before + 2);
}

// Trace: a and b append at 1 and 2. c, with Before 1, goes first and pushes them to 2 and 3. d,
// with Before 4 = Count + 1, appends, giving c, a, b, d.
TEST(CommandBarControls, AddAppendsOrInsertsBefore) {
    const auto bars = CommandBars::Create();
    const auto controls = bars->Add("Mine")->Controls();
    const auto a = controls->Add(msoControlButton);
    const auto b = controls->Add(msoControlPopup);
    const auto c = controls->Add(msoControlButton, 1, "p", 1);
    const auto d = controls->Add(msoControlButton, 1, {}, 4);
    ASSERT_EQ(controls->Count(), 4);
    EXPECT_EQ(controls->Item(1L), c);
    EXPECT_EQ(controls->Item(2L), a);
    EXPECT_EQ(controls->Item(3L), b);
    EXPECT_EQ(controls->Item(4L), d);
    EXPECT_EQ(b->Index(), 3);
    EXPECT_EQ(c->Parameter(), "p");
    // A top-level control's Parent is its bar. Under a popup, Parent is the popup, while Bar still
    // reaches the bar that holds the tree.
    EXPECT_EQ(a->Parent(), bars->Item("Mine"));
    EXPECT_EQ(b->Controls()->Add()->Parent(), b);
    EXPECT_EQ(b->Controls()->Item(1L)->Bar(), bars->Item("Mine"));
    // New controls start enabled, visible and not built in.
    EXPECT_TRUE(a->Enabled());
    EXPECT_TRUE(a->Visible());
    EXPECT_FALSE(a->BuiltIn());
}

// Both the stored caption and the key are compared with accelerator ampersands stripped and
// without regard to case; a single & is dropped and && stands for a literal &.
TEST(CommandBarControls, ItemByCaptionIgnoresCaseAndAccelerators) {
    const auto bars = CommandBars::Create();
    const auto controls = bars->Add("Mine")->Controls();
    for (const char* caption : {"Pilvex insert", "&Close Windows", "Save && Close", "&Edit"})
        controls->Add()->SetCaption(caption);
    const std::vector<std::pair<const char*, long>> cases{
        {"Pilvex Insert", 1}, {"PILVEX INSERT", 1}, {"Close Windows", 2}, {"&close windows", 2},
        {"Save & Close", 3},  {"save && close", 3}, {"edit", 4},          {"E&dit", 4},
    };
    for (const auto& [key, index] : cases)
        EXPECT_EQ(controls->Item(key)->Index(), index) << key;
    // Only a whole caption matches, so "Pilvex" does not find "Pilvex insert".
    EXPECT_EQ(controls->Find("Pilvex"), nullptr);
    // Trace: &File gives File, && gives &, &Print gives Print, and the trailing lone & is dropped,
    // so the result is "File & Print".
    EXPECT_EQ(StripAccelerators("&File && &Print&"), "File & Print");
}

// Buttons and popups are both CommandBarControl; a member of the other kind (Controls on a button,
// FaceId on a popup) raises Object doesn't support this property or method.
TEST(CommandBarControls, MembersOfTheOtherKindRaise438) {
    const auto bars = CommandBars::Create();
    const auto controls = bars->Add("Mine")->Controls();
    const auto button = controls->Add(msoControlButton);
    const auto popup = controls->Add(msoControlPopup);
    button->SetFaceId(231);
    button->SetStyle(msoButtonIcon);
    EXPECT_EQ(button->FaceId(), 231);
    EXPECT_EQ(button->Style(), msoButtonIcon);
    EXPECT_VB_ERROR(vb::err::ObjectDoesntSupport, button->Controls());
    EXPECT_VB_ERROR(vb::err::ObjectDoesntSupport, popup->FaceId());
    EXPECT_VB_ERROR(vb::err::ObjectDoesntSupport, popup->SetFaceId(1));
}

// A code window with the add-in's nested popups, as an add-in builds it.
struct NestedMenus {
    // The pointers are kept so tests can still reach each control after it has been deleted or
    // detached.
    std::shared_ptr<CommandBars> bars = CommandBars::Create();
    std::shared_ptr<CommandBarControl> insert, defaultTemplate, intoModule, finder, module;

    // Each popup is looked up again by caption in a different case before a child is added under
    // it. The result is Code Window > Pilvex insert > Default template > Into this module, with
    // all three tagged Pilvex_Insert.
    NestedMenus() {
        const auto code = bars->Item("Code Window")->Controls();
        insert = code->Add(msoControlPopup);
        insert->SetCaption("Pilvex insert");
        insert->SetTag("Pilvex_Insert");
        defaultTemplate = code->Item("Pilvex Insert")->Controls()->Add(msoControlPopup);
        defaultTemplate->SetCaption("Default template");
        defaultTemplate->SetTag("Pilvex_Insert");
        intoModule = insert->Controls()->Item("Default Template")->Controls()->Add(msoControlButton);
        intoModule->SetCaption("Into this module");
        intoModule->SetTag("Pilvex_Insert");
        // finder has no caption, so tag or pointer are the only ways to reach it.
        finder = code->Add(msoControlButton);
        finder->SetTag("Pilvex_Options");
        // module sits on another bar, so only a search across all bars reaches it.
        module = bars->Item("Project Window Module/Class Folder")->Controls()->Add(msoControlButton);
        module->SetTag("Pilvex_Number");
    }
};

// FindControl on the collection searches every bar and goes down into popups, trying a popup
// before the popups inside it. Type, id and tag are optional filters where an empty one matches
// anything, and tags must match exactly, including case.
TEST(CommandBars, FindControlSearchesEveryBarAndNestedPopups) {
    NestedMenus menus;
    const auto& bars = menus.bars;
    struct Case {
        const char* what;
        std::optional<long> type;
        std::optional<long> id;
        std::optional<std::string> tag;
        std::shared_ptr<CommandBarControl> expected;
    };
    const std::vector<Case> cases{
        {"button two popups down", msoControlButton, {}, "Pilvex_Insert", menus.intoModule},
        {"first popup with the tag", msoControlPopup, {}, "Pilvex_Insert", menus.insert},
        {"another bar", msoControlButton, {}, "Pilvex_Number", menus.module},
        {"any kind", {}, {}, "Pilvex_Options", menus.finder},
        {"no such tag", msoControlButton, {}, "Pilvex_Info", nullptr},
        {"tags are exact", msoControlButton, {}, "pilvex_insert", nullptr},
        {"popup of a button tag", msoControlPopup, {}, "Pilvex_Options", nullptr},
        {"built-in menu by id", {}, 30038L, {}, bars->Item("Menu Bar")->Controls()->Item("Add-Ins")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bars->FindControl(c.type, c.id, c.tag), c.expected) << c.what;

    // On one bar the search stays at the top level unless the fifth argument is true; the fourth
    // argument limits the search to visible controls. On the collection, recursion is on by
    // default.
    const auto bar = bars->Item("Code Window");
    EXPECT_EQ(bar->FindControl(msoControlButton, {}, std::string("Pilvex_Insert")), nullptr)
        << "not recursive";
    EXPECT_EQ(bar->FindControl(msoControlButton, {}, std::string("Pilvex_Insert"), false, true),
              menus.intoModule);

    // Hiding the middle popup hides everything below it from a visible-only search, even though
    // intoModule itself is still visible.
    menus.defaultTemplate->SetVisible(false);
    EXPECT_EQ(bars->FindControl(msoControlButton, {}, std::string("Pilvex_Insert"), true), nullptr);
    EXPECT_EQ(bars->FindControl(msoControlButton, {}, std::string("Pilvex_Insert"), false), menus.intoModule);
    EXPECT_EQ(bars->FindControl(msoControlButton, {}, std::string("Pilvex_Insert"), false, false), nullptr);
    EXPECT_EQ(bars->FindControl(msoControlPopup, {}, std::string("Pilvex_Insert"), false, false),
              menus.insert);
}

// Delete one match, then search again until FindControl gives nullptr; deleting a popup takes its
// children with it.
TEST(CommandBars, DeletingByTagUntilNoneLeftRemovesPopupsWithTheirContent) {
    NestedMenus menus;
    const auto& bars = menus.bars;
    // The fixture added two controls, insert and finder, to Code Window, so subtracting 2 leaves
    // the built-in count.
    const long builtIns = bars->Item("Code Window")->Controls()->Count() - 2;
    for (const char* tag : {"Pilvex_Insert", "Pilvex_Options", "Pilvex_Number"}) {
        for (long type : {msoControlButton, msoControlPopup}) {
            while (auto control = bars->FindControl(type, {}, std::string(tag)))
                control->Delete();
        }
    }
    EXPECT_EQ(bars->Item("Code Window")->Controls()->Count(), builtIns);
    EXPECT_EQ(bars->FindControl({}, {}, std::string("Pilvex_Insert")), nullptr);
    // A control inside a deleted popup is detached as well. A deleted top-level popup loses its
    // Parent and reads Index 0.
    EXPECT_EQ(menus.intoModule->Bar(), nullptr) << "inside a deleted popup";
    EXPECT_FALSE(menus.intoModule->IsAttached());
    EXPECT_EQ(menus.insert->Parent(), nullptr);
    EXPECT_EQ(menus.insert->Index(), 0);
}

// Every source made by CommandBarEvents::For for a control gets its clicks, in the order the
// sources were made. The sinks share the handled and cancelDefault flags, and Execute reports the
// number of sinks that ran and the final flags.
TEST(CommandBarEvents, ClickReachesHeldSourcesOnly) {
    NestedMenus menus;
    int first = 0, second = 0;
    auto source1 = CommandBarEvents::For(menus.intoModule);
    source1->OnClick([&](const auto& control, bool& handled, bool&) {
        EXPECT_EQ(control, menus.intoModule);
        EXPECT_FALSE(handled);
        handled = true;
        ++first;
    });
    auto source2 = CommandBarEvents::For(menus.intoModule);
    source2->OnClick([&](const auto&, bool& handled, bool& cancelDefault) {
        // On the first Execute, first is 1 and second is 0, so the flag set by source1 is visible.
        // On the second, both are 1 and handled arrives false.
        EXPECT_EQ(handled, first > second) << "sees what the first sink left";
        cancelDefault = true;
        ++second;
    });

    auto outcome = menus.intoModule->Execute();
    EXPECT_EQ(outcome.sinks, 2);
    EXPECT_TRUE(outcome.handled);
    EXPECT_TRUE(outcome.cancelDefault);

    source1.reset(); // the sink lets go: no more clicks for it
    // Only source2 runs now, so first stays 1 and second reaches 2.
    outcome = menus.intoModule->Execute();
    EXPECT_EQ(outcome.sinks, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    source2 = CommandBarEvents::For(menus.finder); // a new source in the same member drops the old one
    // The reassignment released the only remaining source on intoModule, so Execute succeeds with
    // no sinks.
    EXPECT_EQ(menus.intoModule->Execute().sinks, 0);
    EXPECT_EQ(second, 2);
}

// Execute raises Invalid procedure call when the control or anything above it is disabled, when
// the control is hidden, or when deleting a popup above cuts it off from its bar.
TEST(CommandBarEvents, ControlsThatCannotBeClickedRaise) {
    NestedMenus menus;
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"disabled button", [&] { menus.intoModule->SetEnabled(false); }},
        {"hidden button", [&] { menus.intoModule->SetVisible(false); }},
        {"disabled popup above", [&] { menus.defaultTemplate->SetEnabled(false); }},
        {"disabled bar", [&] { menus.bars->Item("Code Window")->SetEnabled(false); }},
        {"deleted popup above", [&] { menus.insert->Delete(); }},
    };
    for (const auto& [what, spoil] : cases) {
        // Assigning copies the shared pointers, so menus shares fresh's objects, which stay alive
        // after fresh leaves scope. The lambdas capture menus by reference and so spoil the new
        // objects.
        NestedMenus fresh;
        menus = fresh;
        // The unspoiled control executes with no sinks, so the error afterwards comes from the
        // spoil alone.
        EXPECT_EQ(menus.intoModule->Execute().sinks, 0) << what;
        spoil();
        EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, menus.intoModule->Execute()) << what;
    }
}

// A handler may delete the control it was called for and release the source that holds it; Execute
// still finishes and counts that sink.
TEST(CommandBarEvents, HandlerMayDeleteItsOwnControlAndDropItsSource) {
    NestedMenus menus;
    std::shared_ptr<CommandBarEvents> source = CommandBarEvents::For(menus.finder);
    source->OnClick([&](const auto& control, bool&, bool&) {
        control->Delete();
        source.reset();
    });
    EXPECT_EQ(menus.finder->Execute().sinks, 1);
    EXPECT_EQ(menus.finder->Index(), 0);
    // A deleted control, with Index 0, cannot be executed again.
    EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, menus.finder->Execute());
}

// com::CallByName reaches the same members by name through vbMethod, vbGet or vbLet and raises the
// same errors; using vbLet on a read-only property raises Property is read-only.
TEST(CommandBars, LateBoundCallsReachTheSameMembers) {
    const auto bars = CommandBars::Create();
    using com::CallByName;
    const vb::ObjectRef barsObject = bars;
    const auto bar = CallByName(barsObject, "Add", com::vbMethod, {"Pilvex", 4L, false}).Object();
    CallByName(bar, "Visible", com::vbLet, {true});
    EXPECT_TRUE(bars->Item("Pilvex")->Visible());
    const auto controls = CallByName(bar, "Controls", com::vbGet).Object();
    const auto button = CallByName(controls, "Add", com::vbMethod, {1L}).Object();
    CallByName(button, "FaceId", com::vbLet, {231L});
    CallByName(button, "TooltipText", com::vbLet, {"Insert Pilvex Handler"});
    CallByName(button, "Tag", com::vbLet, {"Pilvex_Toolbar"});
    const auto found = bars->FindControl(msoControlButton, {}, std::string("Pilvex_Toolbar"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->FaceId(), 231);
    EXPECT_EQ(
        CallByName(barsObject, "FindControl", com::vbMethod, {1L, vb::Variant(), "Pilvex_Toolbar"}).Object(),
        found);
    EXPECT_EQ(CallByName(controls, "Item", com::vbGet, {1L}).Object(), found);
    EXPECT_EQ(CallByName(barsObject, "Item", com::vbGet, {"pilvex"}).Object(), bar);

    // Type 1 made a button above and 10 makes a popup, which is why setting FaceId on this one
    // raises 438.
    const auto popup = CallByName(controls, "Add", com::vbMethod, {10L}).Object();
    EXPECT_VB_ERROR(vb::err::ObjectDoesntSupport, CallByName(popup, "FaceId", com::vbLet, {1L}));
    EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, CallByName(bar, "Position", com::vbLet, {9L}));
    EXPECT_VB_ERROR(vb::err::PropertyIsReadOnly, CallByName(button, "Id", com::vbLet, {2L}));
    CallByName(button, "Delete", com::vbMethod);
    EXPECT_EQ(bars->FindControl({}, {}, std::string("Pilvex_Toolbar")), nullptr);
}

// Saves a changed collection and loads it into a fresh one. Custom bars and controls return with
// their properties, while temporary bars and controls (fourth Add argument for a bar, fifth for a
// control) are left out. A deleted built-in control stays deleted, and a built-in bar keeps its
// new position.
TEST(CommandBarsFile, BarsAndControlsSurviveSaveAndLoad) {
    TempFolder folder;
    // The ide subfolder does not exist yet, so Save has to create it.
    const auto file = folder.Path() / "ide" / "CommandBars.txt";
    {
        NestedMenus menus;
        menus.intoModule->SetBeginGroup(true);
        menus.intoModule->SetHelpContextId(6);
        // Tab, newline and backslash must survive a format whose fields are separated by tabs and
        // whose records are lines.
        menus.intoModule->SetTooltipText("Tab\there\nnewline \\ back");
        menus.intoModule->SetFaceId(231);
        menus.intoModule->SetEnabled(false);
        menus.module->SetCaption("Insert Line-Numbers into Class/Module");
        const auto bar = menus.bars->Add("Pilvex", msoBarFloating);
        bar->SetVisible(true);
        bar->SetLeft(120);
        bar->SetTop(-5);
        bar->Controls()->Add()->SetTooltipText("Insert Pilvex Handler");
        menus.bars->Add("Scratch", msoBarFloating, false, true);
        menus.bars->Item("Code Window")->Controls()->Add(msoControlButton, 1, {}, 0, true)->SetTag("Temp");
        menus.bars->Item("Code Window")->Controls()->Item("Cut")->Delete();
        menus.bars->Item("Standard")->SetPosition(msoBarBottom);
        menus.bars->Save(file);
    }
    // Only the saved file remains in the folder: nothing else Save wrote is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1)
        << "no temporary left";

    const auto bars = CommandBars::Create();
    // Load returns the list of problems; an empty list means every line was accepted.
    EXPECT_TRUE(bars->Load(file).empty());
    const auto into = bars->FindControl(msoControlButton, {}, std::string("Pilvex_Insert"));
    ASSERT_TRUE(into);
    EXPECT_EQ(into->Caption(), "Into this module");
    EXPECT_TRUE(into->BeginGroup());
    EXPECT_EQ(into->HelpContextId(), 6);
    EXPECT_EQ(into->TooltipText(), "Tab\there\nnewline \\ back");
    EXPECT_EQ(into->FaceId(), 231);
    EXPECT_FALSE(into->Enabled());
    EXPECT_EQ(bars->Item("Code Window")
                  ->Controls()
                  ->Item("Pilvex Insert")
                  ->Controls()
                  ->Item("Default Template")
                  ->Controls()
                  ->Count(),
              1);
    EXPECT_EQ(bars->FindControl({}, {}, std::string("Pilvex_Number"))->Caption(),
              "Insert Line-Numbers into Class/Module");

    const auto bar = bars->Item("Pilvex");
    EXPECT_FALSE(bar->BuiltIn());
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->Position(), msoBarFloating);
    EXPECT_EQ(bar->Left(), 120);
    EXPECT_EQ(bar->Top(), -5);
    EXPECT_EQ(bar->Controls()->Item(1L)->TooltipText(), "Insert Pilvex Handler");

    EXPECT_EQ(bars->Find("Scratch"), nullptr) << "temporary bar";
    EXPECT_EQ(bars->FindControl({}, {}, std::string("Temp")), nullptr) << "temporary control";
    EXPECT_EQ(bars->Item("Code Window")->Controls()->Find("Cut"), nullptr) << "deleted built-in control";
    EXPECT_EQ(bars->Item("Standard")->Position(), msoBarBottom);
    // Built-in controls that were not deleted keep their Id and BuiltIn flag across the round
    // trip.
    EXPECT_EQ(bars->Item("Code Window")->Controls()->Item("Copy")->Id(), 19);
    EXPECT_TRUE(bars->Item("Code Window")->Controls()->Item("Copy")->BuiltIn());
}

// A missing file is not a problem. The collection resets to the built-in bars, dropping Leftover,
// and ends with the same Count as a fresh one.
TEST(CommandBarsFile, MissingFileGivesTheBuiltInBars) {
    TempFolder folder;
    const auto bars = CommandBars::Create();
    bars->Add("Leftover");
    EXPECT_TRUE(bars->Load(folder.Path() / "none.txt").empty());
    EXPECT_EQ(bars->Find("Leftover"), nullptr);
    EXPECT_EQ(bars->Count(), CommandBars::Create()->Count());
}

// Each bad line gives a message of the form path:line: text and is skipped, and the rest of the
// file is still read.
TEST(CommandBarsFile, BadLinesAreReportedWithTheirLineAndSkipped) {
    TempFolder folder;
    const auto file = folder.Path() / "bars.txt";
    // Orphan skips depth 2, so it has no popup. Inside then goes under Menu with face 12. Broken
    // is refused, and Lost goes with it without a message. Ghost names no built-in bar, the blank
    // line is ignored, and Code Window's position=4 is not applied.
    std::ofstream(file) << "VB6IDE CommandBars 1\n"
                           "bar\tname=Good\tposition=3\tvisible=1\n"
                           "control\tdepth=1\ttype=10\tcaption=Menu\n"
                           "control\tdepth=3\ttype=1\tcaption=Orphan\n"
                           "control\tdepth=2\ttype=1\tcaption=Inside\tface=12\n"
                           "control\tdepth=1\ttype=1\tcaption=Bad\thelp=six\n"
                           "control\tdepth=1\ttype=4\tcaption=Combo\n"
                           "bar\tname=Broken\tposition=9\n"
                           "control\tdepth=1\ttype=1\tcaption=Lost\n"
                           "bar\tname=Ghost\tbuiltin=1\n"
                           "bar\tname=Good\n"
                           "what\tever\n"
                           "\n"
                           "bar\tname=Code Window\tposition=4\n"
                           "control\tdepth=1\ttype=1\tcaption=Mine\ttag=T\n";
    const auto bars = CommandBars::Create();
    const auto problems = bars->Load(file);
    const std::string prefix = file.string() + ":";
    const std::vector<std::string> expected{
        prefix + "4: a control at depth 3 without its popup",
        prefix + "6: \"help\" is not a number: \"six\"",
        prefix + "7: unknown control type 4",
        prefix + "8: bad position 9",
        prefix + "10: no built-in bar \"Ghost\"",
        prefix + "11: the bar \"Good\" appears twice",
        prefix + "12: unknown line \"what\"",
    };
    EXPECT_EQ(problems, expected);

    // Of Good's controls only Menu survives, since Orphan, Bad and Combo were skipped; its
    // position=3 reads back as msoBarBottom.
    const auto good = bars->Item("Good");
    EXPECT_EQ(good->Position(), msoBarBottom);
    ASSERT_EQ(good->Controls()->Count(), 1);
    EXPECT_EQ(good->Controls()->Item("Menu")->Controls()->Item(1L)->FaceId(), 12);
    EXPECT_EQ(bars->Find("Broken"), nullptr);
    EXPECT_EQ(bars->FindControl({}, {}, std::string("T"))->Caption(), "Mine");
    // The file's controls replace a built-in bar's own, but its position stays msoBarPopup.
    EXPECT_EQ(bars->Item("Code Window")->Controls()->Count(), 1)
        << "the file's controls replace the built-in ones";
    EXPECT_EQ(bars->Item("Code Window")->Position(), msoBarPopup);
}

// A first line that is not the header gives exactly one problem, and the later bar line is not
// used.
TEST(CommandBarsFile, AFileOfAnotherKindLeavesTheBuiltInBars) {
    TempFolder folder;
    const auto file = folder.Path() / "bars.txt";
    std::ofstream(file) << "[Add-Ins32]\nbar\tname=X\n";
    const auto bars = CommandBars::Create();
    const auto problems = bars->Load(file);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], file.string() + ":1: not a command bar file; the built-in bars are used");
    EXPECT_EQ(bars->Find("X"), nullptr);
}

// A regular file sits where Save needs a folder, so writing fails with Path/File access error, 75.
TEST(CommandBarsFile, SaveToAnUnwritablePlaceRaises75) {
    TempFolder folder;
    const auto blocker = folder.Path() / "file";
    std::ofstream(blocker) << "x";
    const auto bars = CommandBars::Create();
    EXPECT_VB_ERROR(vb::err::PathFileAccessError, bars->Save(blocker / "bars.txt"));
}

} // namespace
} // namespace vbide
