// Routine markers: where they go on continued declarations, how they are read, replaced and removed.
#include "addin/options/frmAdvancedTemplate.h"

#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/TestEngine.h"
#include "platform/ui/TestUser.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBE.h"

namespace {

class RoutineTemplates : public engine_test::EngineTest {
protected:
    RoutineTemplates() {
        goVBE = vbide::VBE::Create();
        project = goVBE->VBProjects()->Add(vbide::vbext_pt_StandardExe);
        goVBE->SetActiveVBProject(project);
        component = project->VBComponents()->Add(vbide::vbext_ct_StdModule);
        component->SetName("modMain");
        module().Load({
            "Option Explicit",
            "Private mCount As Long",
            "Public Sub Short()",
            "End Sub",
            "Public Function Long(ByVal a As Long, _",
            "                     ByVal b As Long, _",
            "                     ByVal c As Long) As Long",
            "End Function",
            "Public Property Get Count() As Long ' ZKW/other",
            "End Property",
        });
        EnsureEngine().SetDefaultTemplate("Std");
    }

    vbide::CodeModule& module() { return *component->CodeModule(); }

    // Displays the shared default window and clicks a component node as a user would, which lists
    // that component's members.
    frmAdvancedTemplate& OpenOn(const char* componentName) {
        auto& window = ui::Default<frmAdvancedTemplate>();
        window.Display();
        window.tvwVBProjects.UserClickNode(window.tvwVBProjects.GetNodes().Item(componentName));
        return window;
    }

    // Returns the list item's 1-based index, which is the numbering the TamsikCommon check helpers
    // take.
    long Row(frmAdvancedTemplate& window, const char* name) {
        return window.lvwMembers.GetListItems().Item(name).Index();
    }

    std::shared_ptr<vbide::VBProject> project;
    std::shared_ptr<vbide::VBComponent> component;
};

TEST_F(RoutineTemplates, TheMarkerGoesOnTheLastLineOfAContinuedDeclaration) {
    EXPECT_EQ(frmAdvancedTemplate::DeclarationEnd(module(), 5), 7);
    EXPECT_EQ(frmAdvancedTemplate::DeclarationEnd(module(), 3), 3);

    auto& window = OpenOn("modMain");
    auto& items = window.lvwMembers.GetListItems();
    ASSERT_EQ(items.Count(), 3) << "variables get no row";
    EXPECT_EQ(items.Item("Count").SubItems(1), "Property");
    EXPECT_EQ(items.Item("Count").SubItems(2), "other");
    EXPECT_TRUE(TamsikCommon::CheckedItem(window.lvwMembers, Row(window, "Count")));

    TamsikCommon::SetCheck(window.lvwMembers, Row(window, "Long"), true);
    window.cmdApply.SetEnabled(true);
    window.cmdApply.UserClick();
    EXPECT_EQ(module().Line(7), "                     ByVal c As Long) As Long ' ZKW/Std");
    EXPECT_EQ(module().Line(5), "Public Function Long(ByVal a As Long, _");
    EXPECT_EQ(module().Line(9), "Public Property Get Count() As Long ' ZKW/Std") << "one marker, replaced";

    window.cmdApply.SetEnabled(true);
    window.cmdApply.UserClick();
    EXPECT_EQ(module().Line(7), "                     ByVal c As Long) As Long ' ZKW/Std")
        << "applying again";

    TamsikCommon::SetCheck(window.lvwMembers, Row(window, "Long"), false);
    window.cmdApply.SetEnabled(true);
    window.cmdApply.UserClick();
    EXPECT_EQ(module().Line(7), "                     ByVal c As Long) As Long ")
        << "the blank before it stays";
}

TEST_F(RoutineTemplates, MarkersAreReadWithoutRegardToCase) {
    struct Case {
        const char* line;
        bool found;
        const char* name;
    };
    // A lowercase marker is found. A marker without the blank after the quote is not found, and
    // the name then stays empty.
    for (const Case& c : {Case{"Sub A() ' zkw/Mine", true, "Mine"}, Case{"Sub A() 'ZKW/x", false, ""},
                          Case{"Sub A()", false, ""}}) {
        std::string name;
        EXPECT_EQ(frmAdvancedTemplate::FindMarker(c.line, name), c.found) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

// Ticking a row enables Apply through the ItemCheck handler. Auto-apply is ticked by default, so
// clicking another component writes the marker first. The window then lists that component and
// leaves Apply disabled.
TEST_F(RoutineTemplates, PendingChoicesAreAppliedBeforeAnotherComponentIsListed) {
    auto other = project->VBComponents()->Add(vbide::vbext_ct_ClassModule);
    other->SetName("clsOther");
    other->CodeModule()->Load({"Public Sub Go()", "End Sub"});
    auto& window = OpenOn("modMain");
    window.lvwMembers.UserCheckItem(window.lvwMembers.GetListItems().Item("Short"), true);
    EXPECT_TRUE(window.cmdApply.Enabled());
    window.tvwVBProjects.UserClickNode(window.tvwVBProjects.GetNodes().Item("clsOther"));
    EXPECT_EQ(module().Line(3), "Public Sub Short() ' ZKW/Std");
    EXPECT_TRUE(window.lvwMembers.GetListItems().Exists("Go"));
    EXPECT_FALSE(window.cmdApply.Enabled());

    // The tree still holds only the root and the two components.
    window.Display(); // the open window comes to the front, filled once
    EXPECT_EQ(window.tvwVBProjects.GetNodes().Count(), 3);
}

} // namespace
