// The main window over the example build project: start-up, the tree, the references, the queue, saving
// and closing, driven through the program's actions and a scripted user.
#include "builder/frmBuilder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "builder/FileNames.h"
#include "builder/PlindorHost.h"
#include "builder/TestWindow.h"
#include "builder/frmLogs.h"
#include "platform/ui/TestUser.h"
#include "platform/ui/UserCommand.h"
#include "platform/vb/DateTime.h"
#include "shared/RegistryTools.h"

namespace {

using actions::Action;
using builder_test::WindowTest;

// The registry key the window reads its recent files from, with a WindowPos subkey for the
// window's place and size.
const std::string kSettings = clsOptions::SettingsKey;

// Each word list becomes one Action tagged "test", kept in the order given, for PlindorHost::Run.
std::vector<Action> Actions(const std::vector<std::vector<std::string>>& lines) {
    std::vector<Action> actions;
    actions.reserve(lines.size());
    for (const auto& words : lines)
        actions.push_back({words, "test"});
    return actions;
}

// Each test drives the program through a PlindorHost that writes every message and listing into
// out. Run empties out first, so it returns only what that one batch of actions wrote, while Start
// leaves earlier output in place.
class BuilderWindowTest : public WindowTest {
protected:
    std::string Run(const std::vector<std::vector<std::string>>& lines) {
        out.str("");
        host->Run(Actions(lines));
        return out.str();
    }
    void Start(const std::string& command = "", const std::vector<std::string>& answers = {}) {
        // Resetting first destroys the old host before the new one is built; assigning alone would
        // build the new host while the old one still existed.
        host.reset(); // one program user at a time
        host = std::make_unique<PlindorHost>(out);
        host->Start(command, answers);
    }
    std::ostringstream out;
    std::unique_ptr<PlindorHost> host;
};

// The recent entries come from MRU1 to MRU4. {A, A, B, ""} shows A, B, but {A, B, A} keeps all
// three, so only an entry equal to the one just before it is dropped; empty entries are never
// shown, and the separator is hidden when nothing is.
TEST_F(BuilderWindowTest, StartUpReadsRecentFilesWindowAndVBPath) {
    struct Case {
        std::vector<std::string> recent;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{"A", "A", "B", ""}, {"A", "B"}},
        {{"A", "B", "A", ""}, {"A", "B", "A"}},
        {{"", "", "", ""}, {}},
    };
    ui::TestUser user;
    for (const auto& c : cases) {
        for (int n = 1; n <= 4; ++n)
            RegistryTools::subSetRegistryValue(kSettings, "MRU" + std::to_string(n), c.recent[n - 1]);
        // The expectations below read this value as top, left, height, width: Top 1200, Left 900,
        // Height 7500, Width 12000.
        RegistryTools::subSetRegistryValue(kSettings + "\\WindowPos", "Window", "1200,900,7500,12000");
        // A fresh window for each case, so recent files and position are read anew from the values
        // just written.
        frmBuilder window;
        window.EndDesign();
        window.Load();
        std::vector<std::string> shown;
        for (auto* entry : window.mnuFileMRU.Elements())
            if (entry->Visible())
                shown.push_back(entry->Caption());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(window.mnuFileSepMRU.Visible(), !c.shown.empty());
        EXPECT_EQ(window.Left(), 900);
        EXPECT_EQ(window.Top(), 1200);
        EXPECT_EQ(window.Width(), 12000);
        EXPECT_EQ(window.Height(), 7500);
        EXPECT_EQ(window.msVBPath, "C:\\VB\\vb6ide.exe");
        // The splitters nest: Splitters[0] holds the queue, Splitters[1] holds the tree and
        // Splitters[2], and Splitters[2] holds the information panel.
        ASSERT_EQ(window.Splitters.size(), 3u);
        EXPECT_EQ(window.lvwQueue.Container(), window.Splitters[0]);
        EXPECT_EQ(window.tvwProjects.Container(), window.Splitters[1]);
        EXPECT_EQ(window.Splitters[2]->Container(), window.Splitters[1]);
        EXPECT_EQ(window.picProjInfo.Container(), window.Splitters[2]);
        EXPECT_FALSE(window.mnuQueue.Visible());
        window.Unload();
    }
}

TEST_F(BuilderWindowTest, TreeReferencesAndInformationStandAboveTheQueue) {
    ui::TestUser user;
    frmBuilder window;
    window.EndDesign();
    window.Load();
    ASSERT_EQ(window.Splitters.size(), 3u);
    struct Box {
        double left, top, right, bottom;
    };
    // A control's rectangle in form coordinates, from its origin on the form plus its width and
    // height, so that controls in different splitters can be compared.
    const auto box = [](const ui::Control& control) {
        const auto [x, y] = control.OriginOnForm();
        return Box{x, y, x + control.Width(), y + control.Height()};
    };
    const Box queue = box(window.lvwQueue);
    const Box tree = box(window.tvwProjects);
    const Box data = box(window.lvwData);
    const Box info = box(window.picProjInfo);
    const Box upper = box(*window.Splitters[1]);
    EXPECT_GE(queue.top, 120 + 6110) << "below the main bar";
    EXPECT_EQ(upper.top, 120);
    EXPECT_LE(upper.bottom, queue.top);
    // The tree, the references and the information panel must each lie wholly inside the upper
    // pane. Below that, the tree sits left of the references, and the references sit above the
    // information panel on the same left edge.
    for (const auto& [name, view] : {std::pair{"tree", tree}, {"references", data}, {"information", info}}) {
        SCOPED_TRACE(name);
        EXPECT_GE(view.top, upper.top);
        EXPECT_LE(view.bottom, upper.bottom) << "inside the upper pane";
        EXPECT_GE(view.left, upper.left);
        EXPECT_LE(view.right, upper.right);
    }
    EXPECT_LT(tree.right, data.left) << "the tree on the left";
    EXPECT_EQ(data.left, info.left);
    EXPECT_LT(data.bottom, info.top) << "the references above the information panel";
    EXPECT_GT(info.bottom - info.top, 0);
    window.Unload();
}

TEST_F(BuilderWindowTest, CommandLineShowTellsTheVBPathAndOpensNothing) {
    // The "show" command only reports; the one answer, OK, closes the message that shows the
    // command key and its value, the quoted VB path followed by "%1".
    Start("show", {"OK"});
    EXPECT_EQ(host->Window().Caption(), "Plindor");
    EXPECT_NE(out.str().find("Registry VB Path details \r\n" + std::string(frmBuilder::VBCommandKey) +
                             "\r\n\"C:\\VB\\vb6ide.exe\" \"%1\""),
              std::string::npos)
        << out.str();
}

TEST_F(BuilderWindowTest, OpeningTheExampleShowsTreeReferencesAndQueue) {
    Start("\"Demo.bpf\"", {"No"}); // No: the build after opening stops at its compatibility warning
    EXPECT_NE(out.str().find("DO NOT have compatability set"), std::string::npos);
    auto& window = host->Window();
    EXPECT_EQ(window.Caption(), "Plindor [Demo.bpf]");
    EXPECT_FALSE(window.mbDirty);
    EXPECT_EQ(window.msBuildPath, "..\\vb6\\bin\\");
    // The tree listing indents two spaces per level and ends each line with its node kind in
    // brackets.
    const std::string tree = Run({{"list", "tree"}});
    EXPECT_NE(
        tree.find(
            "Plindor Projects  [vbgroup]\n  ..\\vb6\\demolib\\demolib.vbp  [vbproject]\n    References"),
        std::string::npos)
        << tree;
    EXPECT_NE(tree.find("..\\..\\vb6\\bin\\DemoLib.dll#DemoLib  [dependancy]"), std::string::npos) << tree;
    // A class appears by its file name, not as the raw "Class=" line of the project file.
    EXPECT_EQ(tree.find("Class=CReport"), std::string::npos) << "not a property item\n" << tree;
    EXPECT_NE(tree.find("      CReport.cls  [vbclass]\n"), std::string::npos) << tree;
    // Each queue row is its number, a check box, then columns split by " | ". Only DemoReport
    // fills the second column, with the DemoLib project it references.
    EXPECT_EQ(Run({{"list", "queue"}}),
              "1. [x] demoreport\\demoreport.vbp | ..\\vb6\\demolib\\demolib.vbp | Compatible "
              "| Not Found  [vbproject]\n"
              "2. [x] ..\\vb6\\demoapp\\demoapp.vbp |  | NOT Compatible! | Not Found  [vbproject]\n"
              "3. [x] ..\\vb6\\demolib\\demolib.vbp |  | NOT Compatible! | Not Found  [vbproject]\n");
    // Selecting a project by file name fills the references view that "list references" reads.
    const std::string references = Run({{"select", "DemoReport.vbp"}, {"list", "references"}});
    EXPECT_NE(references.find("Dependant on other project in group  [dependancy]"), std::string::npos)
        << references;
    EXPECT_NE(references.find("Invalid GUID  [invalidreference]"), std::string::npos) << references;
    EXPECT_EQ(Run({{"list", "info"}}), "Project Name : DemoReport\nFilename : demoreport\\demoreport.vbp\n"
                                       "Version : 1.0.3\nCompatable with : ..\\..\\vb6\\bin\\DemoReport.dll\n"
                                       "Binary File : ..\\..\\vb6\\bin\\DemoReport.dll\n");
    EXPECT_EQ(Run({{"list", "status"}}),
              "Status: Dependancy scan now complete.\nFolder: Building to ..\\vb6\\bin\\\n");
}

// Arrange puts DemoLib first because both other projects depend on it, and the reorder alone marks
// the build project changed.
TEST_F(BuilderWindowTest, ArrangeAndMovesMarkTheProjectChanged) {
    Start("Demo.bpf", {"No"});
    Run({{"queue", "Arrange Queued Items", "1"}});
    // DemoApp references DemoLib's project ("*\\A"), DemoReport its built file.
    EXPECT_EQ(
        Run({{"list", "queue"}}),
        "1. [x] ..\\vb6\\demolib\\demolib.vbp |  | NOT Compatible! | Not Found  [vbproject]\n"
        "2. [x] ..\\vb6\\demoapp\\demoapp.vbp |  | NOT Compatible! | Not Found  [vbproject]\n"
        "3. [x] demoreport\\demoreport.vbp | ..\\vb6\\demolib\\demolib.vbp | Compatible |   [vbproject]\n");
    EXPECT_TRUE(host->Window().mbDirty);
    // After Move Down on row 1 the order is app, lib, report. Move Up on row 2 then swaps the
    // first two rows, giving lib, app, report, with the selection left on row 2.
    Run({{"queue", "Move Down", "1"}}); // the order the moves below start from: app, lib, report
    host->Window().mbDirty = false;
    Run({{"queue", "Move Up", "2"}});
    EXPECT_EQ(host->Window().lvwQueue.SelectedItem()->Index(), 2) << "the row that changed places";
    EXPECT_EQ(host->Window().lvwQueue.GetListItems().Item(1).SubItems(1), "..\\vb6\\demolib\\demolib.vbp");
    EXPECT_TRUE(host->Window().mbDirty);
    host->Window().mbDirty = false;
    // Moving the top row up and the bottom row down are no-ops, so mbDirty, cleared just before,
    // stays false.
    Run({{"queue", "Move Up", "1"}, {"queue", "Move Down", "3"}});
    EXPECT_FALSE(host->Window().mbDirty) << "nothing moved";
    auto& queue = host->Window().lvwQueue;
    queue.UserClickItem(queue.GetListItems().Item(1));
    Run({{"key", "queue", "Down"}});
    EXPECT_EQ(queue.GetListItems().Item(1).SubItems(1), "..\\vb6\\demolib\\demolib.vbp")
        << "a plain arrow moves nothing";
    // Only Ctrl+Down moves the selected row, here DemoLib from row 1 to row 2; a plain Down just
    // moves the cursor.
    Run({{"key", "queue", "Ctrl+Down"}});
    EXPECT_EQ(queue.GetListItems().Item(2).SubItems(1), "..\\vb6\\demolib\\demolib.vbp");
    Run({{"check", "1", "off"}});
    EXPECT_FALSE(host->Window().lvwQueue.GetListItems().Item(1).Checked());
    // Removal asks first: the "No" answer keeps the row, and the "Yes" answer removes it, leaving
    // two rows.
    Run({{"queue", "Remove from Queue", "2"},
         {"answer", "No"},
         {"queue", "Remove from Queue", "2"},
         {"answer", "Yes"}});
    EXPECT_NE(out.str().find("Remove item from queue???"), std::string::npos);
    EXPECT_EQ(host->Window().lvwQueue.GetListItems().Count(), 2);
    // The second add differs only in case and is not added again, so project names are matched
    // without regard to case.
    Run({{"queue", "Empty Queue", "1"}, {"queue-add", "demoreport.vbp"}, {"queue-add", "DEMOREPORT.VBP"}});
    EXPECT_EQ(Run({{"list", "queue"}}),
              "1. [x] demoreport\\demoreport.vbp | ..\\vb6\\demolib\\demolib.vbp | Compatible "
              "| Not Found  [vbproject]\n");
}

// Arrange must follow project-file references ("*\\A") resolved against each project's folder,
// including App's "..\\CORE\\core.vbp", whose case differs from the group's entry.
TEST_F(BuilderWindowTest, ArrangeOrdersByProjectsOfTheGroup) {
    // A group whose projects reference each other by project file, queued the wrong way round.
    WriteFile("C:\\Work\\Group\\Core\\Core.vbp", "Type=OleDll\r\nName=\"Core\"\r\n");
    WriteFile("C:\\Work\\Group\\Lib\\Lib.vbp",
              "Type=OleDll\r\nReference=*\\A..\\Core\\Core.vbp\r\nName=\"Lib\"\r\n");
    WriteFile("C:\\Work\\Group\\App\\App.vbp", "Type=Exe\r\nReference=*\\A..\\Lib\\Lib.vbp\r\n"
                                               "Reference=*\\A..\\CORE\\core.vbp\r\nName=\"App\"\r\n");
    WriteFile("C:\\Work\\builder\\Group.bpf",
              "project=..\\group\\app\\app.vbp\r\nproject=..\\group\\lib\\lib.vbp\r\n"
              "project=..\\group\\core\\core.vbp\r\nqueue=*..\\group\\app\\app.vbp,\r\n"
              "queue=*..\\group\\lib\\lib.vbp,\r\nqueue=*..\\group\\core\\core.vbp,\r\n"
              "breakonerror=False\r\nchangerefs=False\r\nbuilddir=..\\bin\\\r\n");
    // No command line, so the build project is opened from the File menu and the dialog is
    // answered with the file name.
    Start();
    Run({{"click", "File", "Open Build Project"},
         {"answer", "Group.bpf"},
         {"queue", "Arrange Queued Items", "1"}});
    const std::string queue = Run({{"list", "queue"}});
    // Everything before the first " |" of the listing must be Core's row, so Core is first; Lib
    // and App follow in the order of their references.
    EXPECT_EQ(queue.substr(0, queue.find(" |")), "1. [x] ..\\group\\core\\core.vbp") << queue;
    EXPECT_NE(queue.find("2. [x] ..\\group\\lib\\lib.vbp"), std::string::npos) << queue;
    EXPECT_NE(queue.find("3. [x] ..\\group\\app\\app.vbp"), std::string::npos) << queue;
    // A project dragged to the queue shows the project it references.
    Run({{"queue", "Empty Queue", "1"}, {"queue-add", "lib.vbp"}});
    EXPECT_NE(Run({{"list", "queue"}}).find("lib.vbp | ..\\group\\core\\core.vbp |"), std::string::npos);
}

TEST_F(BuilderWindowTest, BadLinesAreToldByNumberAndTheRestLoads) {
    // A file that is not a project but is readable; the build project below lists it as a project.
    WriteFile("C:\\etc\\passwd", "root:x:0:0:root:/root:/bin/bash\n");
    WriteFile("C:\\Work\\builder\\Bad.bpf",
              "project=..\\vb6\\demolib\\demolib.vbp\r\nproject=c:\\work\\builder\\bad.bpf\r\n"
              "project=c:\\etc\\passwd\r\nqueue=garbage\r\nqueue=*..\\vb6\\demolib\\demolib.vbp,\r\n"
              "breakonerror=False\r\n");
    Start();
    const std::string told = Run({{"click", "File", "Open Build Project"}, {"answer", "Bad.bpf"}});
    EXPECT_NE(
        told.find(
            "Bad.bpf has lines that were not read:\r\n"
            "Line 2: project=c:\\work\\builder\\bad.bpf: 'c:\\work\\builder\\bad.bpf' is not a project or "
            "project group file\r\n"
            "Line 3: project=c:\\etc\\passwd: 'c:\\etc\\passwd' is not a project or project group file\r\n"
            "Line 4: queue=garbage: not a queue row"),
        std::string::npos)
        << told;
    // The bad lines are reported by number and skipped, and the good queue row still loads.
    EXPECT_EQ(Run({{"list", "queue"}}),
              "1. [x] ..\\vb6\\demolib\\demolib.vbp |  | NOT Compatible! | Not Found  [vbproject]\n");
    const std::string tree = Run({{"list", "tree"}});
    EXPECT_NE(tree.find("demolib.vbp"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("passwd"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("bad.bpf"), std::string::npos) << tree;
    // The file counts as open even though some of its lines were refused.
    EXPECT_EQ(host->Window().CurrentProjectFile(), "Bad.bpf");
}

TEST_F(BuilderWindowTest, AFileThatIsNoBuildProjectIsRefusedAndChangesNothing) {
    WriteFile("C:\\Work\\builder\\Empty.bpf", "");
    WriteFile("C:\\Work\\builder\\Noise.bpf", std::string("\x89PNG\r\n\x1a\n\0\0=\x7f", 12));
    WriteFile("C:\\Work\\builder\\Passwd.bpf", "root:x:0:0:root:/root:/bin/bash\n");
    // Sized to one byte past kMaxProjectFileSize so that only the size rule refuses it; its text
    // is otherwise a valid line.
    WriteFile("C:\\Work\\builder\\Huge.bpf", "version=\r\n");
    std::filesystem::resize_file(win::ToNative("C:\\Work\\builder\\Huge.bpf"), kMaxProjectFileSize + 1);
    // A named pipe is not a regular file, and the expected reason for it says exactly that.
    ASSERT_EQ(::mkfifo(win::ToNative("C:\\Work\\builder\\Pipe.bpf").c_str(), 0600), 0);
    Start("Demo.bpf", {"No"});
    // Each refusal leaves Demo.bpf open: its caption and its three queue rows stay, and the
    // status's first line names the file and why it was refused.
    for (const char* file : {"Empty.bpf", "Noise.bpf", "Passwd.bpf", "Huge.bpf", "Pipe.bpf"}) {
        SCOPED_TRACE(file);
        Run({{"click", "File", "Open Build Project"}, {"answer", file}});
        const std::string name = file;
        const std::string why = name == "Huge.bpf" ? "' is not a build project file: it is larger than 4 MB"
                                : name == "Pipe.bpf"
                                    ? "' is not a build project file: it is not a regular file"
                                    : "' is not a build project file";
        EXPECT_EQ(Run({{"list", "status"}}).substr(0, Run({{"list", "status"}}).find('\n')),
                  "Status: Could not read " + std::string(file) + ": '" + file + why);
        EXPECT_EQ(host->Window().Caption(), "Plindor [Demo.bpf]");
        EXPECT_EQ(host->Window().lvwQueue.GetListItems().Count(), 3);
    }
}

// A bad build project on the command line gets a message and no build: the "No projects checked
// for build" line is absent, and no project file is current.
TEST_F(BuilderWindowTest, AFileThatIsNoBuildProjectOnTheCommandLineIsSaidAndNothingIsBuilt) {
    WriteFile("C:\\Work\\builder\\Noise.bpf", std::string("\x89PNG\r\n\x1a\n\0\0=\x7f", 12));
    Start("Noise.bpf");
    EXPECT_NE(out.str().find("Could not open Noise.bpf project\r\n'Noise.bpf' is not a build project file"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("No projects checked for build"), std::string::npos) << out.str();
    EXPECT_EQ(host->Window().CurrentProjectFile(), "");
}

// Each case starts a new host, and forms and output are cleared after it, so a message from one
// case cannot satisfy the next.
TEST_F(BuilderWindowTest, ABuildProjectOnTheCommandLineThatCannotBeOpenedIsSaidWhy) {
    std::filesystem::create_directories(win::ToNative("C:\\Work\\builder\\dir.bpf"));
    const std::pair<const char*, const char*> cases[] = {
        {"dir.bpf", "Could not open dir.bpf project\r\nIt is a folder, not a file."},
        {"Missing.bpf", "Could not open Missing.bpf project\r\nNo such file exists."},
    };
    for (const auto& [file, said] : cases) {
        Start(file);
        EXPECT_NE(out.str().find(said), std::string::npos) << out.str();
        host.reset();
        ui::ReleaseDefaultForms();
        out.str("");
    }
}

TEST_F(BuilderWindowTest, ControlCharactersOfFileNamesAreEscapedInListings) {
    // The file name carries an ESC character followed by "[2J".
    WriteFile("C:\\Work\\builder\\ev\x1b[2Jil.vbp", "Type=Exe\r\nName=\"Evil\"\r\n");
    WriteFile("C:\\Work\\builder\\Evil.bpf", "project=ev\x1b[2Jil.vbp\r\nqueue=*ev\x1b[2Jil.vbp,\r\n"
                                             "breakonerror=True\r\nbuilddir=..\\vb6\\bin\\\r\n");
    Start("");
    Run({{"click", "File", "Open Build Project"}, {"answer", "Evil.bpf"}});
    // No listing may pass the raw ESC through; the queue shows it as "\x1B", with upper-case hex,
    // while the rest of the name is lower-cased.
    for (const char* what : {"tree", "queue", "title", "status"}) {
        const std::string listed = Run({{"list", what}});
        EXPECT_EQ(listed.find('\x1b'), std::string::npos) << what << ": " << listed;
    }
    EXPECT_NE(Run({{"list", "queue"}}).find("ev\\x1B[2jil.vbp"), std::string::npos)
        << Run({{"list", "queue"}});
}

TEST_F(BuilderWindowTest, ArrangeNamesAReferenceCycle) {
    // Each project references the other's built DLL by GUID, and the GUID chosen depends on the
    // fourth character of the project name: "CycA" gets ...1 and "CycB" gets ...2. Neither can
    // come first.
    const auto project = [](const char* name, const char* other) {
        return std::string("Type=OleDll\r\nReference=*\\G{11111111-0000-0000-0000-00000000000") +
               (name[3] == 'A' ? "1" : "2") + "}#1.0#0#..\\bin\\" + other + ".dll#" + other + "\r\nName=\"" +
               name + "\"\r\nExeName32=\"" + name + ".dll\"\r\n";
    };
    WriteFile("C:\\Work\\Cyc\\CycA\\CycA.vbp", project("CycA", "CycB"));
    WriteFile("C:\\Work\\Cyc\\CycB\\CycB.vbp", project("CycB", "CycA"));
    WriteFile("C:\\Work\\Cyc\\Cyc.bpf", "project=cyca\\cyca.vbp\r\nproject=cycb\\cycb.vbp\r\n"
                                        "queue=*cyca\\cyca.vbp,\r\nqueue=*cycb\\cycb.vbp,\r\n"
                                        "breakonerror=True\r\nbuilddir=bin\\\r\n");
    // The open dialog is answered with a bare "Cyc.bpf", so the process's current folder is set to
    // the folder that holds it.
    std::filesystem::current_path(win::ToNative("C:\\Work\\Cyc"));
    Start("");
    Run({{"click", "File", "Open Build Project"}, {"answer", "Cyc.bpf"}});
    // The cycle message may appear either in what Arrange says or in the status, so both are
    // searched.
    const std::string said = Run({{"queue", "Arrange Queued Items", "1"}}) + Run({{"list", "status"}});
    EXPECT_NE(said.find("Dependancy cycle between cyca\\cyca.vbp, cycb\\cycb.vbp"), std::string::npos)
        << said;
}

TEST_F(BuilderWindowTest, APersonDragsAProjectFromTheTreeToTheQueue) {
    Start("Demo.bpf", {"No"});
    auto& window = host->Window();
    Run({{"queue", "Empty Queue", "1"}});
    window.mbDirty = false;
    // Tree nodes are named by key: "root" for the group, and "x)" followed by the path for a
    // project.
    const auto drag = [&](const std::string& from) {
        ui::RunUserCommand(window, "drag tvwProjects node " + from + " to lvwQueue");
    };
    drag("\"root\"");
    // Dropping the group node adds nothing and leaves the project unchanged.
    EXPECT_EQ(window.lvwQueue.GetListItems().Count(), 0) << "only a project node is dragged";
    EXPECT_FALSE(window.mbDirty);
    drag("\"x)..\\vb6\\demoapp\\demoapp.vbp\"");
    // A dragged project joins the queue already showing the project it references, marks the
    // project changed, and ends the drag.
    EXPECT_EQ(Run({{"list", "queue"}}),
              "1. [x] ..\\vb6\\demoapp\\demoapp.vbp | "
              "..\\vb6\\demolib\\demolib.vbp | NOT Compatible! | Not Found  [vbproject]\n");
    EXPECT_TRUE(window.mbDirty);
    EXPECT_EQ(ui::Control::DragSource(), nullptr) << "the drop ended the drag";
    // A drag that ends back on the tree drops nothing.
    ui::RunUserCommand(window,
                       "drag tvwProjects node \"x)demoreport\\demoreport.vbp\" to tvwProjects node \"root\"");
    EXPECT_EQ(window.lvwQueue.GetListItems().Count(), 1);
    // The program's action is the same drag.
    Run({{"queue-add", "demoreport.vbp"}});
    EXPECT_EQ(window.lvwQueue.GetListItems().Count(), 2);
}

TEST_F(BuilderWindowTest, DroppedProjectFilesJoinTheTree) {
    // Of the three files dropped, only the .VBP one exists and is a project; the upper-case
    // extension is accepted.
    WriteFile("C:\\Work\\Extra\\Extra.VBP", "Type=Exe\r\nName=\"Extra\"\r\n");
    WriteFile("C:\\Work\\Extra\\notes.txt", "x");
    Start();
    const std::string said = Run(
        {{"drop", "C:\\Work\\Extra\\Extra.VBP", "C:\\Work\\Extra\\notes.txt", "C:\\Work\\Extra\\Gone.vbp"}});
    // Each refused file gets its own line with its reason, and the one good file is still added.
    EXPECT_NE(said.find("Could not add C:\\Work\\Extra\\notes.txt: It is not a project file (.vbp).\r\n"
                        "Could not add C:\\Work\\Extra\\Gone.vbp: No such file exists."),
              std::string::npos)
        << said;
    auto& window = host->Window();
    EXPECT_TRUE(window.mbDirty);
    ASSERT_TRUE(window.colMembers);
    EXPECT_EQ(window.colMembers->Count(), 1);
    EXPECT_EQ(Run({{"list", "info"}}).substr(0, 21), "Project Name : Extra\n");
    EXPECT_EQ(Run({{"list", "status"}}).substr(0, 38), "Status: Dependancy scan now complete.\n");
    // Cleared so that the refusals below can be checked for leaving it unset.
    window.mbDirty = false;
    for (const auto& [file, why] : std::vector<std::pair<std::string, std::string>>{
             {"Z:\\dev\\zero", "It is not a project file (.vbp)."},
             {"C:\\Work\\Extra\\Gone.vbp", "No such file exists."}}) {
        const std::string text = Run({{"drop", file}});
        EXPECT_NE(text.find("Could not add " + file + ": " + why), std::string::npos) << text;
        EXPECT_FALSE(window.mbDirty) << file << ": nothing was added, so there is nothing to save";
    }
    // A link named like a project to an endless device: the extension passes, so refusing it rests
    // on a check of what the file holds.
    std::filesystem::create_symlink("/dev/zero", win::ToNative("C:\\Work\\Extra\\Zero.vbp"));
    const std::string zero = Run({{"drop", "C:\\Work\\Extra\\Zero.vbp"}});
    EXPECT_NE(
        zero.find("Could not add C:\\Work\\Extra\\Zero.vbp: 'C:\\Work\\Extra\\Zero.vbp' is not a project or "
                  "project group file"),
        std::string::npos)
        << zero;
    EXPECT_FALSE(window.mbDirty);
}

// Save As must write Demo.bpf back byte for byte, take the new full path as the caption, and push
// the older recent file down from MRU1 to MRU2.
TEST_F(BuilderWindowTest, SaveWritesWhatWasReadAndShiftsTheRecentFiles) {
    RegistryTools::subSetRegistryValue(kSettings, "MRU1", "C:\\Old\\a.bpf");
    Start("Demo.bpf", {"No"});
    const std::string original = ReadFile("C:\\Work\\builder\\Demo.bpf");
    Run({{"click", "File", "Save Project As..."}, {"answer", "C:\\Work\\builder\\Copy.bpf"}});
    EXPECT_EQ(ReadFile("C:\\Work\\builder\\Copy.bpf"), original);
    EXPECT_EQ(host->Window().Caption(), "Plindor [C:\\Work\\builder\\Copy.bpf]");
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(kSettings, "MRU1"), "C:\\Work\\builder\\Copy.bpf");
    EXPECT_EQ(RegistryTools::fnsGetRegistryValue(kSettings, "MRU2"), "C:\\Old\\a.bpf");
    // Save As onto an existing file asks first.
    const std::string said = Run({{"click", "File", "Save Project As..."},
                                  {"answer", "C:\\Work\\builder\\Demo.bpf"},
                                  {"answer", "No"}});
    EXPECT_NE(said.find("already exists"), std::string::npos) << said;
    EXPECT_EQ(host->Window().Caption(), "Plindor [C:\\Work\\builder\\Copy.bpf]");
    EXPECT_EQ(Run({{"list", "status"}}).substr(0, 17), "Status: Not Saved");
}

// A build project that begins with a UTF-8 byte order mark (as some editors save it) loads its
// first project, and Save As writes the file as it was read, mark and all.
TEST_F(BuilderWindowTest, AByteOrderMarkBeforeTheFirstProjectIsReadPastAndSaved) {
    const std::string marked = "\xEF\xBB\xBF" + ReadFile("C:\\Work\\builder\\Demo.bpf");
    WriteFile("C:\\Work\\builder\\Demo.bpf", marked);
    Start("Demo.bpf", {"No"});
    EXPECT_EQ(out.str().find("not read"), std::string::npos) << out.str();
    const std::string tree = Run({{"list", "tree"}});
    EXPECT_NE(tree.find("..\\vb6\\demolib\\demolib.vbp  [vbproject]"), std::string::npos) << tree;
    Run({{"click", "File", "Save Project As..."}, {"answer", "C:\\Work\\builder\\Copy.bpf"}});
    EXPECT_EQ(ReadFile("C:\\Work\\builder\\Copy.bpf"), marked);
}

// The answer is a folder, so nothing opens and the caption and the current file stay empty.
TEST_F(BuilderWindowTest, OpeningAnUnreadableFileNamesNothing) {
    Start();
    Run({{"click", "File", "Open Build Project"}, {"answer", "C:\\Work\\builder"}});
    EXPECT_EQ(host->Window().Caption(), "Plindor");
    EXPECT_EQ(host->Window().CurrentProjectFile(), "");
}

// Unchecking row 1 changes the project. Yes saves and closes, No closes without writing, and
// Cancel keeps the window open.
TEST_F(BuilderWindowTest, ClosingAsksToSaveAChangedProject) {
    const std::string original = ReadFile("C:\\Work\\builder\\Demo.bpf");
    struct Case {
        const char* answer;
        bool closes;
        bool saved;
    };
    for (const auto& c :
         std::vector<Case>{{"Yes", true, true}, {"No", true, false}, {"Cancel", false, false}}) {
        WriteFile("C:\\Work\\builder\\Demo.bpf", original);
        Start("Demo.bpf", {"No", c.answer}); // No: the build after opening is declined
        Run({{"check", "1", "off"}});
        EXPECT_EQ(host->Close(), c.closes) << c.answer;
        EXPECT_NE(out.str().find("Save your Builder project?"), std::string::npos) << c.answer;
        const std::string written = ReadFile("C:\\Work\\builder\\Demo.bpf");
        EXPECT_EQ(written != original, c.saved) << c.answer;
        if (c.saved) {
            // Checked rows are saved as "queue=*path,". Row 1 is demoreport, so once it is
            // unchecked its line starts "queue=d" with no star.
            EXPECT_EQ(written.substr(written.find("queue=")).substr(0, 7), "queue=d")
                << "the first row unchecked";
        }
        ui::ReleaseDefaultForms();
    }
}

TEST_F(BuilderWindowTest, CloseWithoutChangesAsksNothingAndLogs) {
    // The clock is fixed at 3 Feb 2001, 23:59:59, so both start and quit are logged to
    // 03022001.log, whose name runs day, month, year.
    vb::ScopedClock clock(vb::DateSerial(2001, 2, 3) + vb::TimeSerial(23, 59, 59));
    Start();
    EXPECT_TRUE(host->Close());
    EXPECT_EQ(out.str(), "") << "nothing asked";
    const std::string log = ReadFile("C:\\Tools\\Logs\\03022001.log");
    EXPECT_NE(log.find("] Application Started\r\n"), std::string::npos);
    EXPECT_NE(log.find("] Quitting Application\r\n"), std::string::npos);
}

TEST_F(BuilderWindowTest, ViewLogListsTheDaysAndShowsOne) {
    WriteFile("C:\\Tools\\Logs\\01012001.log", "[01/01/2001 10:00:00] Application Started\r\n");
    Start();
    // The viewer lists one entry per day's log file, with the older written day first, and
    // selecting a day shows that file's text.
    Run({{"click", "Window", "View Log"}});
    auto& viewer = ui::Default<frmLogs>();
    EXPECT_TRUE(viewer.Visible());
    EXPECT_EQ(viewer.LogFilePath(), "C:\\Tools\\Logs\\");
    ASSERT_GE(viewer.cboLogDate.ListCount(), 2) << "that day and today";
    EXPECT_EQ(viewer.cboLogDate.List(0), "01012001");
    viewer.cboLogDate.UserSelect("01012001");
    EXPECT_EQ(viewer.txtLog.Text(), "[01/01/2001 10:00:00] Application Started\r\n");
    // Once the file is gone, loading it puts an "Error loading logfile :" line at the start of the
    // text box instead of the old text.
    std::filesystem::remove(win::ToNative("C:\\Tools\\Logs\\01012001.log"));
    viewer.LoadLogFile("C:\\Tools\\Logs\\01012001.log");
    EXPECT_EQ(viewer.txtLog.Text().rfind("Error loading logfile :", 0), 0u) << viewer.txtLog.Text();
    viewer.SetLogFilePath("C:\\Elsewhere\\");
    EXPECT_EQ(viewer.LogFilePath(), "C:\\Elsewhere\\");
}

// Windows built by this fixture are given no splitter control to create.
class MissingSplitterTest : public WindowTest {
protected:
    bool WithSplitter() const override { return false; }
};

// Without the splitter the window shows an exclamation message naming the control, still loads,
// and has no splitters.
TEST_F(MissingSplitterTest, MissingClassIsAClearMessage) {
    ui::TestUser user;
    user.ExpectMessage("The splitter control \"TamsikSplitter.tqvSplitter2\" could not be created:")
        .WithStyle(ui::vbOKOnly + ui::vbExclamation)
        .Answer(ui::vbOK);
    auto& window = ui::Default<frmBuilder>();
    window.Load();
    EXPECT_TRUE(window.Splitters.empty());
    EXPECT_TRUE(window.IsLoaded());
}

} // namespace
