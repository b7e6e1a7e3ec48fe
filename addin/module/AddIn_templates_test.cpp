// The template tree, the event list and the re-templating of every open project.
#include "addin/engine/CPilvex.h"
#include "addin/engine/Templates.h"
#include "addin/engine/TestEngine.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/frmMessage.h"
#include "addin/module/AddInModule.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Lists.h"
#include "platform/ui/TestUser.h"
#include "platform/ui/TreeView.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBE.h"
#include "platform/win/Files.h"
#include "platform/win/Timers.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

namespace {

// A dialog with the template tree and the event list, under the name the test gives it.
class frmTemplates : public ui::Form {
public:
    // These are the four image keys PopulateTree asks for; the tree finds them through
    // SetImageList.
    ui::ImageList imlTemplates{this, "imlTemplates"};
    ui::TreeView tvwTemplates{this, "tvwTemplates"};
    ui::ComboBox cboEventType{this, "cboEventType"};

    // The name decides OnOptionsDialog: frmOptions gets the comment header node, and any other
    // name does not.
    explicit frmTemplates(std::string name) : Form(std::move(name)) {
        for (const char* key : {"templates", "template", "default", "header"})
            imlTemplates.GetListImages().Add({}, key, ui::Picture{"BM..", "bmp"});
        tvwTemplates.SetImageList(&imlTemplates);
    }
};

class TemplatesTest : public engine_test::EngineTest {
protected:
    TemplatesTest() {
        // Two templates, Plain and Resume, each with a header and a footer; Plain is made the
        // default below.
        for (const char* name : {"Plain", "Resume"}) {
            engine_test::Write(AddInFolder() / "Templates" / (std::string(name) + ".hdr"),
                               "On Error GoTo %ProcName%_ErrorHandler\r\n");
            engine_test::Write(AddInFolder() / "Templates" / (std::string(name) + ".ftr"),
                               "Exit %ProcType%\r\n%ProcName%_ErrorHandler:\r\n    Resume Next\r\n");
        }
        // The passed-over messages name files under this folder, as
        // C:\Pilvex\Templates\<name>.hdr.
        EnsureEngine().SetTemplatePath("C:\\Pilvex\\Templates");
        goEngine->SetDefaultTemplate("Plain");
        EnsureMessages();
    }
    // gsDefaultTemplate is a global, so it is cleared to keep one test's default from carrying
    // into the next.
    ~TemplatesTest() override { AddIn::gsDefaultTemplate.clear(); }
};

// Each node as "parent > key = text [image]", sorted (the folder listing's order is the system's).
std::vector<std::string> Describe(ui::TreeView& tree) {
    // Top-level nodes show "-" as their parent. Sorting makes the folder order irrelevant: "- >
    // CommentHeader@" sorts before "- > root" because "C" comes before "r".
    std::vector<std::string> nodes;
    for (ui::Node* node : tree.GetNodes().Items())
        nodes.push_back((node->Parent() ? node->Parent()->Key() : std::string("-")) + " > " + node->Key() +
                        " = " + node->Text() + " [" + node->Image() + "]");
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

TEST_F(TemplatesTest, TheTreeListsTheTemplatesAndMarksOnlyAnExactlyNamedDefault) {
    struct Case {
        const char* form;
        const char* defaultTemplate;
        bool marked;
    };
    // The exact name Resume is marked on either form; the lowercase resume and a name with no file
    // mark nothing.
    for (const Case& c : {Case{"frmOptions", "Resume", true}, Case{"frmWizard", "Resume", true},
                          Case{"frmOptions", "resume", false}, Case{"frmWizard", "Missing", false}}) {
        frmTemplates form(c.form);
        goEngine->SetDefaultTemplate(c.defaultTemplate);
        for (int fill = 0; fill < 2; ++fill) // a second fill starts from an empty tree
            AddIn::PopulateTree(form.tvwTemplates);
        std::vector<std::string> expected{
            "- > root = Templates [templates]", "root > Plain = Plain [template]",
            std::string("root > Resume = Resume [") + (c.marked ? "default" : "template") + "]"};
        // Inserted at the front so the expected list stays sorted the way Describe's is.
        if (std::string(c.form) == "frmOptions")
            expected.insert(expected.begin(), "- > CommentHeader@ = Comment Header [header]");
        EXPECT_EQ(Describe(form.tvwTemplates), expected) << c.form << " " << c.defaultTemplate;
        EXPECT_TRUE(form.tvwTemplates.GetNodes().Item("root").Expanded());
        const ui::Node* selected = form.tvwTemplates.SelectedItem();
        EXPECT_EQ(selected ? selected->Key() : "", c.marked ? "Resume" : "") << c.defaultTemplate;
        // gsDefaultTemplate follows the mark: the key Resume, or empty when nothing matched.
        EXPECT_EQ(AddIn::gsDefaultTemplate, c.marked ? "Resume" : "") << c.defaultTemplate;
        form.Unload();
    }
}

// A header file named as one of the tree's own keys would take that node's place: it is passed over,
// and a message names it.
TEST_F(TemplatesTest, ATemplateNamedAsANodeOfTheTreeItselfIsPassedOverWithAMessage) {
    // Adds files named root and CommentHeader@ beside Plain and Resume.
    for (const char* name : {"root", "CommentHeader@"})
        engine_test::Write(AddInFolder() / "Templates" / (std::string(name) + ".hdr"), "x\r\n");
    struct Case {
        const char* form;
        std::vector<std::string> passedOver;
    };
    // On frmOptions both files are passed over, on frmWizard only root. Only part of each text is
    // expected: the whole first sentence when there is one message, and a piece both share when
    // the order is the system's.
    for (const Case& c : {Case{"frmOptions", {"root", "CommentHeader@"}}, Case{"frmWizard", {"root"}}}) {
        SCOPED_TRACE(c.form);
        frmTemplates form(c.form);
        ui::TestUser user; // an error report would fail the test
        // one message each, in the folder listing's order
        for (const std::string& name : c.passedOver)
            user.ExpectMessage(c.passedOver.size() == 1
                                   ? "The template file 'C:\\Pilvex\\Templates\\" + name +
                                         ".hdr' is not listed: its name is kept for a node "
                                         "of the template tree itself."
                                   : std::string(".hdr' is not listed"))
                .WithStyle(48);
        // Style 48 is vbExclamation with vbOKOnly, as TellPassedOver asks.
        AddIn::PopulateTree(form.tvwTemplates);
        auto& nodes = form.tvwTemplates.GetNodes();
        EXPECT_EQ(nodes.Item("root").Text(), "Templates");
        // Plain and Resume are root's children on both forms; on frmWizard, CommentHeader@ is a
        // third child.
        EXPECT_EQ(nodes.Item("root").Children(), c.passedOver.size() == 2 ? 2 : 3);
        EXPECT_EQ(nodes.Exists("CommentHeader@"), true);
        // The CommentHeader@ key exists either way: as the comment header's own node on
        // frmOptions, and as a listed template on frmWizard.
        EXPECT_EQ(nodes.Item("CommentHeader@").Text(),
                  std::string(c.form) == "frmOptions" ? "Comment Header" : "CommentHeader@");
        // Plain is still the fixture's default, so it is selected despite the messages.
        EXPECT_EQ(form.tvwTemplates.SelectedItem()->Key(), "Plain");
        form.Unload();
    }
}

TEST_F(TemplatesTest, TheEventListAddsItsSuffixesAfterWhatTheListHolds) {
    frmTemplates form("frmWizard");
    AddIn::BuildEventList(form.cboEventType);
    // The second call appends, so 2 × 25 = 50 entries and index 25 starts the suffixes again.
    AddIn::BuildEventList(form.cboEventType);
    ASSERT_EQ(form.cboEventType.ListCount(), 50);
    EXPECT_EQ(form.cboEventType.List(0), "_Activate");
    // Index 14 is the fifteenth suffix.
    EXPECT_EQ(form.cboEventType.List(14), "_OLECompleteDrag");
    EXPECT_EQ(form.cboEventType.List(24), "_Unload");
    EXPECT_EQ(form.cboEventType.List(25), "_Activate");
    form.Unload();
}

// Two open projects whose modules carry the tagged template "Plain"; the template is then changed, and
// the second project's last module made read-only.
class ReTemplatingTest : public TemplatesTest {
protected:
    // Project One holds modA, and Two holds modB and modC; each module has the same two
    // procedures.
    ReTemplatingTest() {
        const std::string procedures = "Public Sub First()\r\n    x = 1\r\nEnd Sub\r\n"
                                       "Public Sub Second()\r\n    x = 2\r\nEnd Sub\r\n";
        engine_test::Write(machine.DriveC() / "One" / "One.vbp",
                           "Type=Exe\r\nModule=modA; modA.bas\r\nName=\"One\"\r\n");
        engine_test::Write(machine.DriveC() / "One" / "modA.bas",
                           "Attribute VB_Name = \"modA\"\r\n" + procedures);
        engine_test::Write(machine.DriveC() / "Two" / "Two.vbp",
                           "Type=Exe\r\nModule=modB; modB.bas\r\nModule=modC; modC.bas\r\nName=\"Two\"\r\n");
        engine_test::Write(machine.DriveC() / "Two" / "modB.bas",
                           "Attribute VB_Name = \"modB\"\r\n" + procedures);
        engine_test::Write(machine.DriveC() / "Two" / "modC.bas",
                           "Attribute VB_Name = \"modC\"\r\n" + procedures);
        vbe->VBProjects()->AddFromFile("C:\\One\\One.vbp");
        vbe->VBProjects()->AddFromFile("C:\\Two\\Two.vbp");
        // UpdateProjectTemplates walks goVBE, so the test's environment is made the global one.
        goVBE = vbe;

        // Every procedure gets the v1 header, so each module starts at (2, 0) in Versions. v2 is
        // then written as the template to put in.
        WriteTemplate("' handled v1");
        goEngine->SetBodyCode(true);
        for (const auto& project : *vbe->VBProjects())
            for (const auto& component : *project->VBComponents())
                goEngine->InsertModuleErrorCode(component->CodeModule(), component->Name(), project.get(),
                                                false, false);
        WriteTemplate("' handled v2");
        // Made read-only so the read-only check refuses modC and it keeps (2, 0).
        win::SetAttr("C:\\Two\\modC.bas", win::vbReadOnly);
    }

    void WriteTemplate(const std::string& header) const {
        engine_test::Write(AddInFolder() / "Templates" / "Plain.hdr", header + "\r\n");
        engine_test::Write(AddInFolder() / "Templates" / "Plain.ftr", "' end of %ProcName%\r\n");
        // ApplyTemplate("") loads the files just written as the current template.
        ApplyTemplate("");
    }
    // How many procedures of the module carry each version of the template.
    std::pair<int, int> Versions(const char* project, const char* module) const {
        auto* code = vbe->VBProjects()->Item(project)->VBComponents()->Item(module)->CodeModule();
        const std::string text = code->Lines(1, code->CountOfLines());
        auto count = [&](const std::string& what) {
            int n = 0;
            // Each search starts one character past the last find, so every occurrence is counted
            // once.
            for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
                ++n;
            return n;
        };
        return {count("handled v1"), count("handled v2")};
    }

    win::VirtualClock clock;
    std::shared_ptr<vbide::VBE> vbe = vbide::VBE::Create();
};

TEST_F(ReTemplatingTest, EveryWritableComponentOfEveryProjectGetsTheChangedTemplate) {
    ASSERT_EQ(Versions("One", "modA"), std::make_pair(2, 0));
    // Set to false beforehand, to show the run changes it only for its own time.
    goEngine->SetIgnoreExisting(false);
    AddIn::UpdateProjectTemplates();
    // (0, 2) means v1 was replaced by v2 in both procedures, not added beside it.
    EXPECT_EQ(Versions("One", "modA"), std::make_pair(0, 2));
    EXPECT_EQ(Versions("Two", "modB"), std::make_pair(0, 2));
    EXPECT_EQ(Versions("Two", "modC"), std::make_pair(2, 0)) << "read-only";
    EXPECT_FALSE(goEngine->BatchMode());
    EXPECT_FALSE(goEngine->IgnoreExisting());
    EXPECT_EQ(goMessages->MessageText(), "All project templates have been updated.");
    // Busy is false because BatchScope finished the progress window.
    EXPECT_FALSE(goMessages->Busy());
}

TEST_F(ReTemplatingTest, ADefaultTemplateFileThatCannotBeReadChangesNothing) {
    const auto footer = AddInFolder() / "Templates" / "Plain.ftr";
    std::filesystem::remove(footer);
    // The footer becomes a named pipe: the file exists but is not a regular file, which
    // TemplateReadable refuses.
    ASSERT_EQ(::mkfifo(footer.c_str(), 0644), 0);
    goEngine->SetIgnoreExisting(false);
    {
        ui::TestUser user;
        user.ExpectMessage("The template Plain cannot be read: 'C:\\Pilvex\\Templates\\Plain.ftr' is not a "
                           "regular file\r\n\r\nNothing was changed.");
        // False: the refused template ends the run before any component is touched.
        EXPECT_FALSE(AddIn::UpdateProjectTemplates());
    }
    EXPECT_EQ(Versions("One", "modA"), std::make_pair(2, 0));
    EXPECT_EQ(Versions("Two", "modB"), std::make_pair(2, 0));
    EXPECT_EQ(goMessages->MessageText(), "No template was updated.");
    EXPECT_FALSE(goMessages->Busy());
}

TEST_F(ReTemplatingTest, ACancelStopsAfterTheComponentBeingUpdated) {
    goEngine->SetIgnoreExisting(false);
    // The user's Cancel, arriving while the first module is being updated.
    win::Post([] { goEngine->SetCancel(true); });
    AddIn::UpdateProjectTemplates();
    // modB, in the second project, keeps v1, because the run stopped after modA in the first
    // project.
    EXPECT_EQ(Versions("Two", "modB"), std::make_pair(2, 0));
    EXPECT_EQ(goMessages->MessageText(), "Operation was cancelled by user.");
    // The batch settings and the window are restored on the cancel path as well.
    EXPECT_FALSE(goEngine->BatchMode());
    EXPECT_FALSE(goEngine->IgnoreExisting());
    EXPECT_FALSE(goMessages->Busy());
}

} // namespace
