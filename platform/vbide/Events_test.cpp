// Event sources of the development environment: what each raises, to whom, and only while held.
#include "platform/vbide/Events.h"

#include "platform/vbide/CommandBars.h"
#include "platform/vbide/TestExamples.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBForm.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vbide;
using vbide::test::TestExamples;

namespace {

// Fixture that loads the example group with a projects source logging every project event, so each
// test sees the group's DemoApp and DemoLib projects.
class GroupEvents : public ::testing::Test {
protected:
    void SetUp() override {
        vbe = VBE::Create();
        projects = vbe->Events()->VBProjectsEvents();
        // Each handler appends one line to `log`. Tests compare the whole log, so both order and
        // count of events matter.
        projects->ItemAdded = [this](const VBProjectRef& p) { log.push_back("project added " + p->Name()); };
        projects->ItemActivated = [this](const VBProjectRef& p) {
            log.push_back("project activated " + p->Name());
        };
        projects->ItemRemoved = [this](const VBProjectRef& p) {
            log.push_back("project removed " + p->Name());
        };
        projects->ItemRenamed = [this](const VBProjectRef& p, const std::string& old) {
            log.push_back("project renamed " + old + " to " + p->Name());
        };
        // Loading the group raises the projects' ItemAdded and the first project's ItemActivated.
        // ProjectEventsFollowTheProjects expects these entries; tests that want a clean log call
        // log.clear() first.
        vbe->VBProjects()->AddFromFile(examples.Group());
        app = vbe->VBProjects()->Item("DemoApp");
        lib = vbe->VBProjects()->Item("DemoLib");
    }

    void HookComponents(const VBProjectRef& project) {
        components = vbe->Events()->VBComponentsEvents(project);
        // Builds one handler per event name. `what` points to a string literal, so capturing the
        // pointer stays valid for the fixture's life.
        auto record = [this](const char* what) {
            return
                [this, what](const VBComponentRef& c) { log.push_back(std::string(what) + " " + c->Name()); };
        };
        components->ItemAdded = record("added");
        components->ItemRemoved = record("removed");
        components->ItemSelected = record("selected");
        components->ItemActivated = record("activated");
        components->ItemReloaded = record("reloaded");
        components->ItemRenamed = [this](const VBComponentRef& c, const std::string& old) {
            log.push_back("renamed " + old + " to " + c->Name());
        };
    }

    TestExamples examples;
    std::shared_ptr<VBE> vbe;
    std::shared_ptr<VBProjectsEvents> projects;
    // Kept as a member so the components source stays held, and so keeps delivering, after
    // HookComponents returns.
    std::shared_ptr<VBComponentsEvents> components;
    std::shared_ptr<VBProject> app;
    std::shared_ptr<VBProject> lib;
    std::vector<std::string> log;
};

TEST_F(GroupEvents, ProjectEventsFollowTheProjects) {
    app->SetName("Orders");
    vbe->SetActiveVBProject(lib);
    vbe->VBProjects()->Remove(lib);
    // The log was not cleared, so it starts with the three entries raised while SetUp loaded the
    // group.
    EXPECT_EQ(log, (std::vector<std::string>{"project added DemoApp", "project added DemoLib",
                                             "project activated DemoApp", "project renamed DemoApp to Orders",
                                             "project activated DemoLib", "project removed DemoLib"}));
    // Removing the active project makes DemoApp active again, and that raises no ItemActivated
    // event.
    EXPECT_EQ(vbe->ActiveVBProject(), app);
}

TEST_F(GroupEvents, ADroppedOrReplacedSourceDeliversNothing) {
    log.clear();
    // `replaced` keeps the old source alive for now, so only the reset below can silence it.
    auto replaced = projects;
    projects = vbe->Events()->VBProjectsEvents(); // a new source in the same member
    projects->ItemActivated = [this](const VBProjectRef& p) { log.push_back("new source " + p->Name()); };
    replaced->ItemActivated = [this](const VBProjectRef&) { log.push_back("replaced source"); };
    // Its last owner is gone; Live prunes the expired entry and its handler is never called.
    replaced.reset();
    vbe->SetActiveVBProject(lib);
    EXPECT_EQ(log, std::vector<std::string>{"new source DemoLib"});

    log.clear();
    // With no owner left, nothing logs the next activation.
    projects.reset();
    vbe->SetActiveVBProject(app);
    EXPECT_TRUE(log.empty());
}

TEST_F(GroupEvents, ASourceDroppedByAnEarlierHandlerGetsNothingMore) {
    log.clear();
    // Created in this order, so `first` comes before `second` in the list and is delivered to
    // first.
    auto first = vbe->Events()->VBProjectsEvents();
    auto second = vbe->Events()->VBProjectsEvents();
    first->ItemActivated = [&](const VBProjectRef&) {
        log.push_back("first");
        second.reset();
    };
    second->ItemActivated = [&](const VBProjectRef&) { log.push_back("second"); };
    // Drops the fixture's source so its logging does not mix with the two sources under test.
    projects.reset();
    vbe->SetActiveVBProject(lib);
    // The second source was still in Live's copy, but the lock just before its delivery failed
    // after `first` reset it.
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(GroupEvents, ComponentEventsComeOnlyFromTheHookedProject) {
    HookComponents(app);
    // Discards the group-loading entries so only the component events below are compared.
    log.clear();
    // Puts the module file on disk so AddFile has something to read.
    examples.Write("DemoApp/modExtra.bas", "Attribute VB_Name = \"modExtra\"\r\n");
    auto appComponents = app->VBComponents();
    auto extra = appComponents->AddFile("C:\\Demo\\DemoApp\\modExtra.bas");
    vbe->SetSelectedVBComponent(appComponents->Item("modUtil"));
    appComponents->Item("frmMain")->Activate();
    appComponents->Item("modMain")->Reload();
    extra->SetName("modMore");
    appComponents->Remove(extra);
    // The library's components are not the hooked project's.
    vbe->SetSelectedVBComponent(lib->VBComponents()->Item("COrder"));
    lib->VBComponents()->Item("COrder")->Activate();
    EXPECT_EQ(log, (std::vector<std::string>{"added modExtra", "selected modUtil", "activated frmMain",
                                             "reloaded modMain", "renamed modExtra to modMore",
                                             "removed modMore"}));
    // The selection changes even though the hooked source is not told about it.
    EXPECT_EQ(vbe->SelectedVBComponent(), lib->VBComponents()->Item("COrder"));

    // A source for no project hears them all.
    auto all = vbe->Events()->VBComponentsEvents(nullptr);
    std::vector<std::string> heard;
    all->ItemSelected = [&](const VBComponentRef& c) { heard.push_back(c->Name()); };
    vbe->SetSelectedVBComponent(lib->VBComponents()->Item("COrderLine"));
    vbe->SetSelectedVBComponent(appComponents->Item("CCustomer"));
    EXPECT_EQ(heard, (std::vector<std::string>{"COrderLine", "CCustomer"}));
}

TEST_F(GroupEvents, ControlEventsComeFromTheHookedDesigner) {
    auto main = app->VBComponents()->Item("frmMain")->Designer();
    auto options = app->VBComponents()->Item("frmOptions")->Designer();
    // Covers the app project and only the frmMain designer.
    auto sink = vbe->Events()->VBControlsEvents(app, main);
    sink->ItemAdded = [this](const VBControlRef& c) { log.push_back("added " + c->ControlObject()->Name()); };
    sink->ItemRemoved = [this](const VBControlRef& c) {
        log.push_back("removed " + c->ControlObject()->Name());
    };
    sink->ItemRenamed = [this](const VBControlRef& c, const std::string& old, int oldIndex) {
        log.push_back("renamed " + old + "(" + std::to_string(oldIndex) + ") to " +
                      c->ControlObject()->Name());
    };
    log.clear();
    // Adding, renaming through ControlObject, renaming through the Name property and removing each
    // raise one event, in the order shown below.
    auto button = main->VBControls()->Add("VB.CommandButton", "cmdNew");
    button->ControlObject()->SetName("cmdFresh");
    // Per the expected log, this control is cmdAction, element 0 of a control array, so
    // ItemRenamed reports oldIndex 0; the new command button, not part of an array, reports -1.
    main->VBControls()->Item(8)->Properties()->Item("Name")->SetValue("cmdDo");
    main->VBControls()->Remove(button);
    // Both frmOptions changes are filtered out by Covers, because the designer differs.
    options->VBControls()->Add("VB.Label", "lblOther");
    options->VBControls()->Item("cmdOK")->ControlObject()->SetName("cmdAccept");
    EXPECT_EQ(log, (std::vector<std::string>{"added cmdNew", "renamed cmdNew(-1) to cmdFresh",
                                             "renamed cmdAction(0) to cmdDo", "removed cmdFresh"}));

    // Without a designer the source hears every designer of the project, and no other project's.
    auto every = vbe->Events()->VBControlsEvents(app, nullptr);
    std::vector<std::string> heard;
    every->ItemAdded = [&](const VBControlRef& c) { heard.push_back(c->ControlObject()->Name()); };
    main->VBControls()->Add("VB.Label", "lblOne");
    options->VBControls()->Add("VB.Label", "lblTwo");
    // A designer in the library project is not heard, since the project test fails first.
    auto added = lib->VBComponents()->Add(vbext_ct_UserControl);
    added->Designer()->VBControls()->Add("VB.Label", "lblThree");
    EXPECT_EQ(heard, (std::vector<std::string>{"lblOne", "lblTwo"}));
}

TEST_F(GroupEvents, AHandlerMayRenameTheControlItWasToldAbout) {
    // As an add-in gives every new control the prefix of its class.
    auto main = app->VBComponents()->Item("frmMain");
    auto sink = vbe->Events()->VBControlsEvents(app, main->Designer());
    // Renames from inside ItemAdded. The rename raises ItemRenamed while the add is still being
    // delivered, and the log below shows it.
    sink->ItemAdded = [](const VBControlRef& c) {
        if (c->ClassName() == "TextBox")
            c->Properties()->Item("Name")->SetValue("txt" + c->ControlObject()->Name());
    };
    sink->ItemRenamed = [this](const VBControlRef& c, const std::string& old, int) {
        log.push_back(old + " -> " + c->ControlObject()->Name());
    };
    log.clear();
    auto text = main->Designer()->VBControls()->Add("VB.TextBox");
    EXPECT_EQ(text->ControlObject()->Name(), "txtText1");
    EXPECT_EQ(log, std::vector<std::string>{"Text1 -> txtText1"});
    // Saving to the form's own file name shows that the name set by the handler is the one written
    // to the file.
    main->SaveAs(main->FileNames(1));
    EXPECT_NE(examples.Saved("DemoApp/frmMain.frm")
                  .find("   Begin VB.TextBox txtText1 \r\n      Height          =   495\r\n"),
              std::string::npos);
}

TEST_F(GroupEvents, RequestWriteFileComesBeforeEveryWriteAndCanCancelIt) {
    // Covers only the app project, so the library save below asks nothing.
    auto files = vbe->Events()->FileControlEvents(app);
    std::vector<std::string> requested;
    std::vector<std::pair<std::string, vbextFileWriteResult>> written;
    files->RequestWriteFile = [&](const VBProjectRef& project, const std::string& file, bool& cancel) {
        EXPECT_EQ(project, app);
        requested.push_back(file);
        // Cancels the utility module and the compiled file; the other writes go ahead.
        cancel = file.ends_with("modUtil.bas") || file.ends_with(".exe");
    };
    files->AfterWriteFile = [&](const VBProjectRef&, vbext_FileType, const std::string& file,
                                vbextFileWriteResult result) { written.emplace_back(file, result); };
    auto util = app->VBComponents()->Item("modUtil");
    auto main = app->VBComponents()->Item("modMain");
    util->CodeModule()->InsertLines(1, "' changed");
    main->CodeModule()->InsertLines(1, "' changed");
    app->SetName("Orders");
    app->Save();
    lib->VBComponents()->Item("COrder")->SaveAs(lib->VBComponents()->Item("COrder")->FileNames(1));
    // Creates the folder the compiled file is written to, so the only thing that can stop that
    // write is the cancel.
    std::filesystem::create_directories(examples.Native("bin"));
    app->MakeCompiledFile();

    // Four requests in this order: the two modules, the project file, then the executable. The
    // library's COrder is absent because the source covers only app.
    EXPECT_EQ(requested,
              (std::vector<std::string>{"C:\\Demo\\DemoApp\\modMain.bas", "C:\\Demo\\DemoApp\\modUtil.bas",
                                        "C:\\Demo\\DemoApp\\DemoApp.vbp", "C:\\Demo\\bin\\DemoApp.exe"}));
    // AfterWriteFile reports every requested file, with vbext_fwr_Cancelled for the two whose
    // handler set cancel.
    EXPECT_EQ(written, (std::vector<std::pair<std::string, vbextFileWriteResult>>{
                           {"C:\\Demo\\DemoApp\\modMain.bas", vbext_fwr_Success},
                           {"C:\\Demo\\DemoApp\\modUtil.bas", vbext_fwr_Cancelled},
                           {"C:\\Demo\\DemoApp\\DemoApp.vbp", vbext_fwr_Success},
                           {"C:\\Demo\\bin\\DemoApp.exe", vbext_fwr_Cancelled}}));
    // The cancelled module's file on disk still holds the original text.
    EXPECT_EQ(examples.Saved("DemoApp/modUtil.bas"), examples.Original("DemoApp/modUtil.bas"));
    EXPECT_TRUE(util->IsDirty()) << "a cancelled write leaves the component unsaved";
    EXPECT_FALSE(main->IsDirty());
    EXPECT_FALSE(std::filesystem::exists(examples.Native("bin/DemoApp.exe")));

    // With the source dropped, nothing sets cancel and the compile writes its file.
    files.reset();
    app->MakeCompiledFile();
    EXPECT_TRUE(std::filesystem::exists(examples.Native("bin/DemoApp.exe"))) << "no source, no cancel";
}

TEST_F(GroupEvents, AnEditMadeWhileTheSaveRunsIsLeftUnsaved) {
    // Each file's bytes are made when its turn comes: an edit made after that (here by the handler
    // asked about the file) is not in the file, and the component stays dirty; an edit of a file
    // whose turn has not come yet is saved with it.
    auto files = vbe->Events()->FileControlEvents(app);
    auto main = app->VBComponents()->Item("modMain");
    auto util = app->VBComponents()->Item("modUtil");
    // Only the request for modMain edits; requests for the other files return at once.
    files->RequestWriteFile = [&](const VBProjectRef&, const std::string& file, bool&) {
        if (!file.ends_with("modMain.bas"))
            return;
        main->CodeModule()->InsertLines(1, "' while saving");
        util->CodeModule()->InsertLines(1, "' while saving");
    };
    main->CodeModule()->InsertLines(1, "' before saving");
    util->CodeModule()->InsertLines(1, "' before saving");
    app->Save();
    files.reset();

    EXPECT_EQ(examples.Saved("DemoApp/modMain.bas").find("while saving"), std::string::npos);
    EXPECT_NE(examples.Saved("DemoApp/modMain.bas").find("before saving"), std::string::npos);
    EXPECT_TRUE(main->IsDirty());
    // modUtil's turn came after the edit in the handler, so its file holds both edits and matches
    // the component exactly.
    EXPECT_EQ(examples.Saved("DemoApp/modUtil.bas"), util->Serialize());
    EXPECT_FALSE(util->IsDirty());
    // A second save writes the edit that the first one missed.
    app->Save();
    EXPECT_FALSE(main->IsDirty());
    EXPECT_EQ(examples.Saved("DemoApp/modMain.bas"), main->Serialize());
}

TEST_F(GroupEvents, FileEventsReportAddedRemovedAndRenamedFiles) {
    auto files = vbe->Events()->FileControlEvents(app);
    // std::to_string prints the vbext_FileType number; 2 is vbext_ft_Class, which a .cls file
    // reports.
    files->AfterAddFile = [this](const VBProjectRef&, vbext_FileType type, const std::string& file) {
        log.push_back("add " + std::to_string(type) + " " + file);
    };
    files->AfterRemoveFile = [this](const VBProjectRef&, vbext_FileType type, const std::string& file) {
        log.push_back("remove " + std::to_string(type) + " " + file);
    };
    files->AfterChangeFileName = [this](const VBProjectRef&, vbext_FileType, const std::string& now,
                                        const std::string& old) {
        log.push_back("move " + old + " -> " + now);
    };
    log.clear();
    examples.Write("DemoApp/CExtra.cls", "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n"
                                         "Attribute VB_Name = \"CExtra\"\r\nOption Explicit\r\n");
    // A relative name; the expected log shows it resolved to the project's folder.
    auto extra = app->VBComponents()->AddFile("CExtra.cls");
    EXPECT_EQ(extra->CodeModule()->Lines(1, 1), "Option Explicit");
    // Saving under a new name reports AfterChangeFileName with the old and the new full path.
    extra->SaveAs("CMore.cls");
    app->VBComponents()->Remove(extra);
    EXPECT_EQ(log,
              (std::vector<std::string>{"add 2 C:\\Demo\\DemoApp\\CExtra.cls",
                                        "move C:\\Demo\\DemoApp\\CExtra.cls -> C:\\Demo\\DemoApp\\CMore.cls",
                                        "remove 2 C:\\Demo\\DemoApp\\CMore.cls"}));
}

TEST_F(GroupEvents, CommandBarClicksArriveThroughTheirSource) {
    auto bar = vbe->CommandBars()->Item("Code Window");
    auto button = bar->Controls()->Add(1);
    button->SetCaption("Insert Header");
    // Unlike the other sources, this one comes from CommandBarEvents::For and is bound to one
    // control.
    auto source = vbe->Events()->CommandBarEvents(button);
    int clicks = 0;
    source->OnClick([&](const std::shared_ptr<CommandBarControl>& control, bool&, bool&) {
        EXPECT_EQ(control, button);
        ++clicks;
    });
    button->Execute();
    // After the reset, the second Execute reaches no handler, so only one click is counted.
    source.reset();
    button->Execute();
    EXPECT_EQ(clicks, 1);
}

} // namespace
