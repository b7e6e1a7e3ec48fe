// Projects and components over the example group: loading, byte-faithful saving, code edits,
// adding and removing files, renaming, building.
#include "platform/vb/TestError.h"
#include "platform/vbide/VBProject.h"

#include "platform/com/BuiltFile.h"

#include "platform/ui/MsgBox.h"
#include "platform/ui/ScriptedUser.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/Error.h"
#include "platform/vbide/FileAccess.h"
#include "platform/vbide/SourceControl.h"
#include "platform/vbide/TestAllocations.h"
#include "platform/vbide/TestExamples.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBForm.h"
#include "platform/win/Files.h"
#include "platform/win/TestPermissions.h"
#include "platform/win/TestReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace vbide;
using vbide::test::ReadBytes;
using vbide::test::SplitCrLf;
using vbide::test::TestExamples;
using vbide::test::WriteBytes;

namespace {

// Fixture for the tests that work on the example group. Google Test builds a new fixture object
// for every test, so each test gets its own TestExamples and a VBE that has just opened the group.
// Edits, renames and writes made in one test are therefore never seen by another.
class ExampleGroup : public ::testing::Test {
protected:
    // SetUp opens the group file once, and that brings in both projects. It then looks them up by
    // project name, so every test below assumes the group holds projects named DemoApp and
    // DemoLib.
    void SetUp() override {
        vbe = VBE::Create();
        vbe->VBProjects()->AddFromFile(examples.Group());
        app = vbe->VBProjects()->Item("DemoApp");
        lib = vbe->VBProjects()->Item("DemoLib");
    }

    // Declared before vbe, app and lib, so it is constructed first and destroyed last. The editor
    // objects go away before the example files they were opened from.
    TestExamples examples;
    std::shared_ptr<VBE> vbe;
    std::shared_ptr<VBProject> app;
    std::shared_ptr<VBProject> lib;
};

// Checks the state straight after opening. There are two projects, DemoApp is the active one, both
// have the expected project types, and every component comes in the project file's order with its
// type, absolute file, code module and a clean flag.
TEST_F(ExampleGroup, LoadsBothProjectsWithTheirComponentsInOrder) {
    ASSERT_EQ(vbe->VBProjects()->Count(), 2);
    EXPECT_EQ(vbe->ActiveVBProject(), app);
    EXPECT_EQ(app->FileName(), "C:\\Demo\\DemoApp\\DemoApp.vbp");
    EXPECT_EQ(app->Type(), vbext_pt_StandardExe);
    EXPECT_EQ(lib->Type(), vbext_pt_ActiveXDll);

    // One row per component of DemoApp, in collection order. hasCode says whether CodeModule
    // returns a pointer: forms, modules and classes have one, while the related document and the
    // resource file have none.
    struct Expected {
        const char* name;
        vbext_ComponentType type;
        const char* file;
        bool hasCode;
    };
    const Expected expected[] = {
        {"frmMain", vbext_ct_VBForm, "C:\\Demo\\DemoApp\\frmMain.frm", true},
        {"frmOptions", vbext_ct_VBForm, "C:\\Demo\\DemoApp\\frmOptions.frm", true},
        {"modMain", vbext_ct_StdModule, "C:\\Demo\\DemoApp\\modMain.bas", true},
        {"modUtil", vbext_ct_StdModule, "C:\\Demo\\DemoApp\\modUtil.bas", true},
        {"CCustomer", vbext_ct_ClassModule, "C:\\Demo\\DemoApp\\CCustomer.cls", true},
        {"ReadMe.txt", vbext_ct_RelatedDocument, "C:\\Demo\\DemoApp\\ReadMe.txt", false},
        {"DemoApp", vbext_ct_ResFile, "C:\\Demo\\DemoApp\\DemoApp.res", false},
    };
    auto components = app->VBComponents();
    ASSERT_EQ(components->Count(), static_cast<long>(std::size(expected)));
    // Collection indexes start at 1 while the table starts at 0, so Item(i) is checked against row
    // i - 1. For example, Item(7), the resource file, is matched with expected[6].
    for (long i = 1; i <= components->Count(); ++i) {
        const auto& want = expected[i - 1];
        auto component = components->Item(i);
        EXPECT_EQ(component->Name(), want.name);
        EXPECT_EQ(component->Type(), want.type) << want.name;
        // FileNames(1) gives the primary file as an absolute path, even though entries in the
        // project file name files relative to its folder.
        EXPECT_EQ(component->FileNames(1), want.file);
        EXPECT_EQ(component->CodeModule() != nullptr, want.hasCode) << want.name;
        EXPECT_EQ(component->Project(), app);
        // Freshly loaded components and the project report clean. Several tests below use this as
        // the starting point before they edit.
        EXPECT_FALSE(component->IsDirty()) << want.name;
    }
    EXPECT_FALSE(app->IsDirty());
    // DemoLib's two classes come back by index in this order, COrder at 1 and COrderLine at 2.
    EXPECT_EQ(lib->VBComponents()->Item(1)->Name(), "COrder");
    EXPECT_EQ(lib->VBComponents()->Item(2)->Name(), "COrderLine");
}

// Lines(1, 1) is the first line after the file's header. For a form that means after VERSION, the
// designer block and the Attribute lines; for a module or class, after its Attribute lines. All
// three kinds start their code with Option Explicit.
TEST_F(ExampleGroup, CodeModulesShowTheCodeWithoutTheFileHeader) {
    struct Case {
        const char* component;
        const char* firstLine;
    };
    // The structured binding copies both pointers out of each Case. The loop covers one form, one
    // module and one class, so each header layout is stripped at least once.
    for (auto [name, firstLine] : {Case{"frmMain", "Option Explicit"}, Case{"modUtil", "Option Explicit"},
                                   Case{"CCustomer", "Option Explicit"}}) {
        auto* code = app->VBComponents()->Item(name)->CodeModule();
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->Lines(1, 1), firstLine) << name;
        EXPECT_EQ(code->Name(), name);
    }
}

// Round-trip check: every file of both projects, saved under its own name, must come back byte for
// byte as the example shipped it. This covers line ends, attribute order and the binary resource
// file.
TEST_F(ExampleGroup, SavingUnchangedFilesWritesIdenticalBytes) {
    const char* files[] = {"DemoApp/frmMain.frm", "DemoApp/frmOptions.frm", "DemoApp/modMain.bas",
                           "DemoApp/modUtil.bas", "DemoApp/CCustomer.cls",  "DemoApp/ReadMe.txt",
                           "DemoApp/DemoApp.res", "DemoLib/COrder.cls",     "DemoLib/COrderLine.cls"};
    // Remove the copies first, so that what is compared was really written.
    for (auto* file : files)
        std::filesystem::remove(examples.Native(file));
    // The two project files are deleted as well, so the comparisons at the end read bytes that
    // this test's SaveAs calls produced.
    std::filesystem::remove(examples.Native("DemoApp/DemoApp.vbp"));
    std::filesystem::remove(examples.Native("DemoLib/DemoLib.vbp"));
    // Each project's components are saved first, each to its own FileNames(1), and then the
    // project to its own FileName.
    for (const auto& project : {app, lib}) {
        for (const auto& component : *project->VBComponents())
            component->SaveAs(component->FileNames(1));
        project->SaveAs(project->FileName());
    }
    for (auto* file : files)
        EXPECT_EQ(examples.Saved(file), examples.Original(file)) << file;
    EXPECT_EQ(examples.Saved("DemoApp/DemoApp.vbp"), examples.Original("DemoApp/DemoApp.vbp"));
    EXPECT_EQ(examples.Saved("DemoLib/DemoLib.vbp"), examples.Original("DemoLib/DemoLib.vbp"));
}

// Edits one line and inserts one after it, saves, then compares the saved file line by line with
// the original. Only the two touched lines may differ, and the project file must stay as it was.
TEST_F(ExampleGroup, ACodeEditChangesExactlyThatLineInTheSavedFile) {
    auto component = app->VBComponents()->Item("modUtil");
    auto* code = component->CodeModule();
    // Before Find, line and column give where the search starts. On success Find leaves the
    // match's line in line, and ReplaceLine and InsertLines below then work on that line.
    long line = 0, column = 1, endLine = -1, endColumn = -1;
    line = 1;
    ASSERT_TRUE(code->Find("Public Sub Retry", line, column, endLine, endColumn));
    // The Sub line is replaced in place, and the new Debug.Print line is inserted directly below
    // it. The file therefore grows by exactly one line.
    code->ReplaceLine(line, "Public Sub Retry(ByVal iTimes As Integer) ' edited");
    code->InsertLines(line + 1, "    Debug.Print \"retrying\"");
    // One code edit marks both the component and its project dirty. Saving the project then clears
    // the component's flag.
    EXPECT_TRUE(component->IsDirty());
    EXPECT_TRUE(app->IsDirty());
    app->Save();
    EXPECT_FALSE(component->IsDirty());

    auto before = SplitCrLf(examples.Original("DemoApp/modUtil.bas"));
    auto after = SplitCrLf(examples.Saved("DemoApp/modUtil.bas"));
    // The code module's line numbers skip the hidden attribute line at the top of the file.
    auto fileLine = static_cast<std::size_t>(line);
    ASSERT_EQ(after.size(), before.size() + 1);
    // Lines before fileLine must match at the same index. At fileLine the edited line and the
    // inserted one appear. Every later original line sits one place further down: before[7] is
    // compared with after[8] once i passes fileLine.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i == fileLine) {
            EXPECT_EQ(after[i], "Public Sub Retry(ByVal iTimes As Integer) ' edited");
            EXPECT_EQ(after[i + 1], "    Debug.Print \"retrying\"");
            continue;
        }
        EXPECT_EQ(after[i < fileLine ? i : i + 1], before[i]) << "file line " << i + 1;
    }
    // Nothing else was written: the other files are untouched.
    EXPECT_EQ(examples.Saved("DemoApp/DemoApp.vbp"), examples.Original("DemoApp/DemoApp.vbp"));
}

// Shows that dirty means the serialized bytes differ from the file, not that some edit happened.
// Text edited back by hand, an insert undone by a delete, a rename undone, or a designer property
// restored all count as clean again whenever the bytes match.
TEST_F(ExampleGroup, DirtyMeansTheFileWouldBeWrittenDifferently) {
    auto main = app->VBComponents()->Item("modMain");
    auto* code = main->CodeModule();
    // The original first line is kept here so the edit below can be reverted by hand with the
    // exact same text.
    const auto first = code->Lines(1, 1);
    EXPECT_FALSE(main->IsDirty()) << "as loaded";
    code->ReplaceLine(1, "' edited");
    EXPECT_TRUE(main->IsDirty());
    EXPECT_TRUE(app->IsDirty());
    // After restoring the exact line, both the component and the project report clean again. No
    // edit counter is involved.
    code->ReplaceLine(1, first);
    EXPECT_FALSE(main->IsDirty()) << "edited back by hand";
    EXPECT_FALSE(app->IsDirty());
    code->InsertLines(1, "' more");
    EXPECT_TRUE(main->IsDirty()) << "and edited again after the test above";
    // With a single argument DeleteLines removes one line, which undoes the InsertLines just
    // above.
    code->DeleteLines(1);
    EXPECT_FALSE(main->IsDirty());

    // A rename changes the name attribute; renaming back may leave it in another layout.
    main->SetName("modRenamed");
    EXPECT_TRUE(main->IsDirty());
    main->SetName("modMain");
    // The rename back may write the name attribute in a different layout. The test accepts either
    // outcome, as long as dirty is exactly the same as the serialization differing from the
    // original bytes.
    EXPECT_EQ(main->IsDirty(), main->Serialize() != examples.Original("DemoApp/modMain.bas"));

    // The designer's changes count as well, without a revision of their own.
    auto form = app->VBComponents()->Item("frmMain");
    // Caption is a property of the form's designer. Its value is read, changed to another string
    // and later written back with SetValue(before).
    auto caption = form->Properties()->Item("Caption");
    const auto before = caption->Value();
    EXPECT_FALSE(form->IsDirty());
    caption->SetValue(std::string("Another caption"));
    EXPECT_TRUE(form->IsDirty());
    caption->SetValue(before);
    // The same rule as for the rename applies: after the caption is restored, dirty matches
    // whether the form still serializes to the original bytes.
    EXPECT_EQ(form->IsDirty(), form->Serialize() != examples.Original("DemoApp/frmMain.frm"));

    // Saved, nothing is dirty, and a component saved under its own name is clean too.
    app->Save();
    EXPECT_FALSE(app->IsDirty());
    // After the project save, a new edit followed by a SaveAs to the component's own file must
    // leave it clean, and the file must hold exactly what Serialize now returns.
    code->InsertLines(1, "' after the save");
    main->SaveAs(main->FileNames(1));
    EXPECT_FALSE(main->IsDirty());
    EXPECT_EQ(examples.Saved("DemoApp/modMain.bas"), main->Serialize());
}

// Reload reads the component's file again and throws away edits in memory. It also picks up
// changes made on disk by other programs.
TEST_F(ExampleGroup, ReloadReadsTheFileAgainAndDropsUnsavedEdits) {
    auto component = app->VBComponents()->Item("modMain");
    component->CodeModule()->DeleteLines(1, 3);
    ASSERT_TRUE(component->IsDirty());
    component->Reload();
    EXPECT_FALSE(component->IsDirty());
    EXPECT_EQ(component->CodeModule()->Lines(1, 1), "Option Explicit");

    // A change made on disk by someone else shows after the reload.
    examples.Write("DemoApp/modMain.bas", "Attribute VB_Name = \"modMain\"\r\n' changed outside\r\n");
    component->Reload();
    // The new file has one attribute line and one code line. The attribute line belongs to the
    // header, so the code module counts exactly 1 line.
    EXPECT_EQ(component->CodeModule()->CountOfLines(), 1);
    EXPECT_EQ(component->CodeModule()->Lines(1, 1), "' changed outside");
}

// The action as ForEachFailingAllocation runs it: true when it ran through; running out of memory,
// as std::bad_alloc or as VB's error 7, is false.
template <typename Action> auto RanThrough(Action action) {
    // The action is copied into the returned lambda so the wrapper can be called after RanThrough
    // returns. A vb::Error with any number other than OutOfMemory is recorded as a failed
    // expectation, but the lambda still returns false. Exceptions of any other type pass through.
    return [action] {
        try {
            action();
            return true;
        } catch (const std::bad_alloc&) {
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::err::OutOfMemory) << e.Description();
        }
        return false;
    };
}

// A reload that fails (the file broken meanwhile, its companion file gone bad, memory running out)
// leaves the component as it was: its header, designer, name and code are still what it showed.
TEST_F(ExampleGroup, AFailedReloadLeavesTheComponentAsItWas) {
    // The first two cases write a broken form file: one with no designer block, and one whose
    // Begin line carries a name with path separators. The third case has an empty broken string
    // and runs only the out-of-memory part.
    struct Case {
        const char* component;
        const char* file;
        std::string broken;
    } cases[] = {
        {"frmMain", "DemoApp/frmMain.frm", "VERSION 5.00\r\nAttribute VB_Name = \"frmMain\"\r\n"},
        {"frmMain", "DemoApp/frmMain.frm",
         "VERSION 5.00\r\nBegin VB.Form ..\\pwn\r\nEnd\r\nAttribute VB_Name = \"frmMain\"\r\n"},
        {"CCustomer", "DemoApp/CCustomer.cls", ""},
    };
    for (const auto& c : cases) {
        auto component = app->VBComponents()->Item(c.component);
        // An unsaved line is inserted first, so before differs from the file on disk. A reload
        // that failed half-way would lose that line, and the Serialize comparison would catch it.
        component->CodeModule()->InsertLines(1, "' unsaved");
        const auto before = component->Serialize();
        // An empty broken string means this case skips the broken-file half.
        if (!c.broken.empty()) {
            examples.Write(c.file, c.broken);
            // Reload must raise error 321 and leave both the component's serialization and its
            // name as they were before the attempt.
            EXPECT_VB_ERROR(321, component->Reload()) << c.file;
            EXPECT_EQ(component->Serialize(), before) << c.file;
            EXPECT_EQ(component->Name(), c.component);
        }
        // Out of memory at each allocation of the reload in turn.
        examples.Write(c.file, examples.Original(c.file));
        // The first callable is the guarded Reload. The second is called with the allowance of
        // each failed attempt and asserts that nothing changed. The returned count is the number
        // of failed attempts.
        const auto failures = test::ForEachFailingAllocation(
            RanThrough([&] { component->Reload(); }), [&](std::size_t allowed) {
                ASSERT_EQ(component->Serialize(), before) << c.file << " after " << allowed << " allocations";
                ASSERT_EQ(component->Name(), c.component);
            });
        // A positive count shows the injected failures actually hit the reload. The final
        // successful reload must match the original file, so the unsaved line is gone.
        EXPECT_GT(failures, 0u);
        EXPECT_EQ(component->Serialize(), examples.Original(c.file)) << c.file;
    }
}

// A rename that runs out of memory at any of its allocations leaves the component as it was: its
// name, its code's name attribute, its designer's name and the project file (the start-up and icon
// forms included) still say the old name, and a retry renames it.
TEST_F(ExampleGroup, ARenameThatRunsOutOfMemoryLeavesTheComponentAsItWas) {
    // Cases cover a module, the form that the project file names as IconForm, and a class. The
    // project file therefore has a line that mentions the old name in at least one case.
    struct Case {
        const char* component;
        const char* file;
        const char* newName;
    } cases[] = {
        {"modUtil", "DemoApp/modUtil.bas", "modHelpers"},
        {"frmMain", "DemoApp/frmMain.frm", "frmFront"}, // the icon form
        {"CCustomer", "DemoApp/CCustomer.cls", "CClient"},
    };
    // The project file's original text. Every failed rename must leave app->File().Serialize()
    // equal to it.
    const std::string project = examples.Original("DemoApp/DemoApp.vbp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        auto component = app->VBComponents()->Item(c.component);
        const auto before = component->Serialize();
        // After each failed SetName, the component's name, its code module's name, its
        // serialization, its clean flag and the project file must all still show the old state.
        const auto failures = test::ForEachFailingAllocation(
            RanThrough([&] { component->SetName(c.newName); }), [&](std::size_t allowed) {
                ASSERT_EQ(component->Name(), c.component) << "after " << allowed << " allocations";
                ASSERT_EQ(component->CodeModule()->Name(), c.component) << "after " << allowed;
                ASSERT_EQ(component->Serialize(), before) << "after " << allowed;
                ASSERT_FALSE(component->IsDirty()) << "after " << allowed;
                ASSERT_EQ(app->File().Serialize(), project) << "after " << allowed;
            });
        EXPECT_GT(failures, 0u);
        // Once a rename has succeeded, saving writes the new VB_Name attribute into the
        // component's file.
        app->Save();
        EXPECT_EQ(component->Name(), c.newName);
        EXPECT_NE(examples.Saved(c.file).find(std::string("Attribute VB_Name = \"") + c.newName + "\""),
                  std::string::npos);
        // Renamed back for the next case's project file.
        component->SetName(c.component);
        // After the rename back and a save, the project file must be byte-identical to the
        // original. The next case then starts from the same project text.
        app->Save();
        EXPECT_EQ(examples.Saved("DemoApp/DemoApp.vbp"), project);
    }
}

// AddFile refuses a file that is already in the project, whether it is named in another case or by
// a name relative to the project folder. It also refuses a file whose VB_Name clashes with an
// existing component, a missing file, and a non-module file that is not added as a related
// document.
TEST_F(ExampleGroup, AddFileRefusesFilesAlreadyInTheProjectAndNameConflicts) {
    // Copy.bas carries modUtil's text and so declares VB_Name modUtil. It clashes by name, even
    // though its path is new.
    examples.Write("DemoApp/Copy.bas", examples.Original("DemoApp/modUtil.bas"));
    examples.Write("DemoApp/Notes.txt", "notes\r\n");
    struct Case {
        const char* path;
        bool relatedDoc;
        long error;
    };
    // The second row differs from the first only in letter case. The third gives a bare name,
    // which is resolved against the project's folder C:\Demo\DemoApp. The last row adds a text
    // file without the related-document flag.
    const Case cases[] = {
        {"C:\\Demo\\DemoApp\\modUtil.bas", false, kErrFileAlreadyInProject},
        {"c:\\demo\\DEMOAPP\\MODUTIL.BAS", false, kErrFileAlreadyInProject},
        {"modUtil.bas", false, kErrFileAlreadyInProject},
        {"C:\\Demo\\DemoApp\\Copy.bas", false, kErrNameConflict},
        {"C:\\Demo\\DemoApp\\Missing.bas", false, vb::err::FileNotFound},
        {"C:\\Demo\\DemoApp\\Notes.txt", false, vb::err::InvalidProcedureCall},
    };
    auto components = app->VBComponents();
    for (const auto& c : cases) {
        EXPECT_VB_ERROR(c.error, components->AddFile(c.path, c.relatedDoc)) << c.path;
        // After every refusal the collection still holds its 7 components, and the project file
        // text is unchanged.
        EXPECT_EQ(components->Count(), 7) << c.path;
    }
    EXPECT_EQ(app->File().Serialize(), examples.Original("DemoApp/DemoApp.vbp"));
}

// Adds a module and a related document, removes modMain, saves, and checks the project file. Each
// new entry appears right after the existing entry of its kind, the removed entry is gone, and
// every other line is unchanged.
TEST_F(ExampleGroup, AddedAndRemovedFilesAreWrittenIntoTheProjectFile) {
    examples.Write("DemoApp/modExtra.bas", "Attribute VB_Name = \"modExtra\"\r\nOption Explicit\r\n");
    examples.Write("DemoApp/Notes.txt", "notes\r\n");
    auto components = app->VBComponents();
    auto extra = components->AddFile("C:\\Demo\\DemoApp\\modExtra.bas");
    auto notes = components->AddFile("C:\\Demo\\DemoApp\\Notes.txt", true);
    EXPECT_EQ(extra->Type(), vbext_ct_StdModule);
    EXPECT_EQ(notes->Type(), vbext_ct_RelatedDocument);
    // The resource file stays the last item even after two files have been added.
    EXPECT_EQ(components->Item(components->Count())->Type(), vbext_ct_ResFile)
        << "the resource file stays last";
    // After Remove, looking up the name raises SubscriptOutOfRange.
    components->Remove(components->Item("modMain"));
    EXPECT_VB_ERROR(vb::err::SubscriptOutOfRange, components->Item("modMain"));
    app->Save();

    // The expected project file is built from the original lines: modMain's line is dropped,
    // modExtra follows modUtil's line, and Notes.txt follows ReadMe.txt's line.
    auto before = SplitCrLf(examples.Original("DemoApp/DemoApp.vbp"));
    auto after = SplitCrLf(examples.Saved("DemoApp/DemoApp.vbp"));
    std::vector<std::string> expected;
    for (const auto& line : before) {
        if (line == "Module=modMain; modMain.bas")
            continue;
        expected.push_back(line);
        if (line == "Module=modUtil; modUtil.bas")
            expected.push_back("Module=modExtra; modExtra.bas");
        if (line == "RelatedDoc=ReadMe.txt")
            expected.push_back("RelatedDoc=Notes.txt");
    }
    EXPECT_EQ(after, expected);
    // The removed component's file stays on disk.
    EXPECT_TRUE(std::filesystem::exists(examples.Native("DemoApp/modMain.bas")));
}

// A rename rewrites the VB_Name attribute and the name part of the project entry. The entry keeps
// its file name, and every other line of the file stays unchanged.
TEST_F(ExampleGroup, RenamingAComponentRewritesItsNameAttributeAndProjectEntry) {
    auto module = app->VBComponents()->Item("modUtil");
    module->SetName("modHelpers");
    EXPECT_EQ(module->CodeModule()->Name(), "modHelpers");
    // A name already used by modMain is refused with kErrNameConflict. A name starting with a
    // digit, such as 2bad, is refused as an invalid property value, and the earlier rename stays
    // in effect.
    EXPECT_VB_ERROR(kErrNameConflict, module->SetName("modMain"));
    EXPECT_VB_ERROR(vb::err::InvalidPropertyValue, module->SetName("2bad"));
    app->Save();
    auto saved = SplitCrLf(examples.Saved("DemoApp/modUtil.bas"));
    // saved[0] is the attribute line, which now carries the new name. Every later line must equal
    // the original's.
    EXPECT_EQ(saved[0], "Attribute VB_Name = \"modHelpers\"");
    auto original = SplitCrLf(examples.Original("DemoApp/modUtil.bas"));
    EXPECT_EQ(std::vector(saved.begin() + 1, saved.end()), std::vector(original.begin() + 1, original.end()));
    // The project entry takes the new name but keeps the file name, modUtil.bas.
    EXPECT_NE(examples.Saved("DemoApp/DemoApp.vbp").find("Module=modHelpers; modUtil.bas\r\n"),
              std::string::npos);

    auto main = app->VBComponents()->Item("frmMain");
    // Renaming a form through its designer's Name property renames the component too. The IconForm
    // value follows the new name, while Startup, which names Sub Main, is left alone.
    main->Designer()->Properties()->Item("Name")->SetValue("frmFront");
    EXPECT_EQ(main->Name(), "frmFront");
    EXPECT_EQ(app->File().Value("IconForm"), "\"frmFront\"");
    EXPECT_EQ(app->File().Value("Startup"), "\"Sub Main\"");

    auto form = app->VBComponents()->Item("frmOptions");
    // For a form, the rename also rewrites the Begin VB.Form line, which is index 1 right after
    // VERSION and keeps its trailing space, as well as the VB_Name attribute further down.
    form->SetName("frmSettings");
    form->SaveAs(form->FileNames(1));
    auto lines = SplitCrLf(examples.Saved("DemoApp/frmOptions.frm"));
    EXPECT_EQ(lines[1], "Begin VB.Form frmSettings ");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Attribute VB_Name = \"frmSettings\""), lines.end());
}

// Saving the project to another folder rewrites every component path relative to that folder. From
// C:\Demo\Other\Sub, the folder C:\Demo\DemoApp becomes ..\..\DemoApp for forms, modules and the
// quoted ResFile32 value.
TEST_F(ExampleGroup, ProjectSaveAsElsewhereRewritesComponentPathsRelativeToTheNewFolder) {
    std::filesystem::create_directories(examples.Native("Other/Sub"));
    app->SaveAs("C:\\Demo\\Other\\Sub\\DemoApp.vbp");
    EXPECT_EQ(app->FileName(), "C:\\Demo\\Other\\Sub\\DemoApp.vbp");
    auto saved = examples.Saved("Other/Sub/DemoApp.vbp");
    EXPECT_NE(saved.find("Form=..\\..\\DemoApp\\frmMain.frm\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Module=modUtil; ..\\..\\DemoApp\\modUtil.bas\r\n"), std::string::npos);
    EXPECT_NE(saved.find("ResFile32=\"..\\..\\DemoApp\\DemoApp.res\"\r\n"), std::string::npos);
    // The bracketed add-in section with its LastTemplate key is written out unchanged.
    EXPECT_NE(saved.find("[Tamsik Add-In]\r\nLastTemplate=\"Standard\"\r\n"), std::string::npos);

    // The project still finds its components when opened from there.
    auto other = VBE::Create();
    other->VBProjects()->AddFromFile("C:\\Demo\\Other\\Sub\\DemoApp.vbp");
    EXPECT_EQ(other->ActiveVBProject()->VBComponents()->Count(), 7);
}

// SaveAs under a new name moves the component to that file. The bytes equal the original
// modUtil.bas because the component keeps its name. The project turns dirty because its entry must
// now name Helpers.bas.
TEST_F(ExampleGroup, ComponentSaveAsMovesTheComponentToTheNewFile) {
    auto module = app->VBComponents()->Item("modUtil");
    module->SaveAs("C:\\Demo\\DemoApp\\Helpers.bas");
    EXPECT_EQ(module->FileNames(1), "C:\\Demo\\DemoApp\\Helpers.bas");
    EXPECT_EQ(examples.Saved("DemoApp/Helpers.bas"), examples.Original("DemoApp/modUtil.bas"));
    EXPECT_TRUE(app->IsDirty());
    app->Save();
    EXPECT_NE(examples.Saved("DemoApp/DemoApp.vbp").find("Module=modUtil; Helpers.bas\r\n"),
              std::string::npos);
}

// The build file is Path32 joined with ExeName32, relative to the project's folder. Setting
// C:\Demo\out\Orders.exe for a project in C:\Demo\DemoApp stores the quoted values "Orders.exe"
// and "..\out".
TEST_F(ExampleGroup, BuildFileNameFollowsPathAndExeName) {
    EXPECT_EQ(app->BuildFileName(), "C:\\Demo\\bin\\DemoApp.exe");
    EXPECT_EQ(lib->BuildFileName(), "C:\\Demo\\bin\\DemoLib.dll");
    app->SetBuildFileName("C:\\Demo\\out\\Orders.exe");
    EXPECT_EQ(app->BuildFileName(), "C:\\Demo\\out\\Orders.exe");
    EXPECT_EQ(app->File().Value("ExeName32"), "\"Orders.exe\"");
    EXPECT_EQ(app->File().Value("Path32"), "\"..\\out\"");

    // A project that was added but never saved has an empty build file name and starts dirty.
    auto fresh = vbe->VBProjects()->Add(vbext_pt_ActiveXDll);
    EXPECT_EQ(fresh->BuildFileName(), "") << "a project never saved has no build file";
    EXPECT_TRUE(fresh->IsDirty());
}

// A read-only file is not overwritten. SaveAs raises PermissionDenied, the bytes on disk stay as
// shipped, and the component stays dirty. The attribute is set back to normal at the end.
TEST_F(ExampleGroup, ReadOnlyFilesAreNotOverwritten) {
    win::SetAttr("C:\\Demo\\DemoApp\\modUtil.bas", win::vbReadOnly);
    auto module = app->VBComponents()->Item("modUtil");
    module->CodeModule()->InsertLines(1, "' new");
    EXPECT_VB_ERROR(vb::err::PermissionDenied, module->SaveAs(module->FileNames(1)));
    EXPECT_EQ(examples.Saved("DemoApp/modUtil.bas"), examples.Original("DemoApp/modUtil.bas"));
    EXPECT_TRUE(module->IsDirty());
    win::SetAttr("C:\\Demo\\DemoApp\\modUtil.bas", win::vbNormal);
}

// Save writes components in turn and stops at the first one that cannot be written. modMain, which
// comes before modUtil, is saved and clean. modUtil and CCustomer keep their old files and stay
// dirty. A second save, after the attribute is cleared, writes the rest.
TEST_F(ExampleGroup, SavingStopsAtAReadOnlyFileWithTheFilesBeforeItSaved) {
    auto main = app->VBComponents()->Item("modMain");
    auto util = app->VBComponents()->Item("modUtil");
    auto customer = app->VBComponents()->Item("CCustomer");
    for (const auto& component : {main, util, customer})
        component->CodeModule()->InsertLines(1, "' changed");
    win::SetAttr("C:\\Demo\\DemoApp\\modUtil.bas", win::vbReadOnly);
    EXPECT_VB_ERROR(vb::err::PermissionDenied, app->Save());
    win::SetAttr("C:\\Demo\\DemoApp\\modUtil.bas", win::vbNormal);
    EXPECT_EQ(examples.Saved("DemoApp/modMain.bas"), main->Serialize());
    EXPECT_FALSE(main->IsDirty());
    for (const auto& [component, file] :
         {std::pair{util, "DemoApp/modUtil.bas"}, {customer, "DemoApp/CCustomer.cls"}}) {
        EXPECT_EQ(examples.Saved(file), examples.Original(file)) << file;
        EXPECT_TRUE(component->IsDirty()) << file;
    }
    app->Save();
    EXPECT_EQ(examples.Saved("DemoApp/CCustomer.cls"), customer->Serialize());
    EXPECT_FALSE(app->IsDirty());
}

// A save whose files cannot all be made ready (a handler asked about a later file fails, or making
// its bytes runs out of memory) is all or nothing: every file stays as it was and unsaved.
TEST_F(ExampleGroup, AFailureBeforeTheFilesAreReadyWritesNoneOfThem) {
    // Three components, each with its file relative to the examples folder. The checks below
    // compare each file with the original and with the component's current serialization.
    const std::vector<std::pair<std::shared_ptr<VBComponent>, std::string>> edited = {
        {app->VBComponents()->Item("modMain"), "DemoApp/modMain.bas"},
        {app->VBComponents()->Item("modUtil"), "DemoApp/modUtil.bas"},
        {app->VBComponents()->Item("CCustomer"), "DemoApp/CCustomer.cls"},
    };
    // Besides the code edits, edit toggles the project's name between two values. Each call
    // therefore also leaves a change that the project file must get.
    auto edit = [&] {
        for (const auto& [component, file] : edited)
            component->CodeModule()->InsertLines(1, "' changed");
        app->SetName(app->Name() == "Orders" ? "Sales" : "Orders");
    };
    // True when every edited file still holds its original bytes, every component is still dirty,
    // and the project file is untouched. In other words, the save wrote nothing.
    auto noneWritten = [&] {
        for (const auto& [component, file] : edited)
            if (examples.Saved(file) != examples.Original(file) || !component->IsDirty())
                return false;
        return examples.Saved("DemoApp/DemoApp.vbp") == examples.Original("DemoApp/DemoApp.vbp");
    };
    // True when every file holds exactly what its component now serializes to, and nothing is
    // dirty.
    auto allWritten = [&] {
        for (const auto& [component, file] : edited)
            if (examples.Saved(file) != component->Serialize() || component->IsDirty())
                return false;
        return !app->IsDirty();
    };
    edit();
    // These hooks belong to app. RequestWriteFile is called for a file before it is written and
    // may raise to stop the save. AfterWriteFile is called with the result for each file that was
    // asked about.
    auto events = vbe->Events()->FileControlEvents(app);
    std::vector<std::pair<std::string, vbextFileWriteResult>> after;
    // The handler raises for CCustomer.cls only. The two files asked about before it must still be
    // left unwritten.
    events->RequestWriteFile = [](const VBProjectRef&, const std::string& file, bool&) {
        if (file.ends_with("CCustomer.cls"))
            vb::Raise(vb::err::InvalidProcedureCall, "Handler");
    };
    events->AfterWriteFile = [&](const VBProjectRef&, vbext_FileType, const std::string& file,
                                 vbextFileWriteResult result) { after.emplace_back(file, result); };
    EXPECT_VB_ERROR(vb::err::InvalidProcedureCall, app->Save());
    EXPECT_TRUE(noneWritten());
    // Only the files asked about before the refusal get an AfterWriteFile, and each gets
    // vbext_fwr_Failed. CCustomer.cls and the project file get none.
    EXPECT_EQ(after, (std::vector<std::pair<std::string, vbextFileWriteResult>>{
                         {"C:\\Demo\\DemoApp\\modMain.bas", vbext_fwr_Failed},
                         {"C:\\Demo\\DemoApp\\modUtil.bas", vbext_fwr_Failed}}));

    // Out of memory at each allocation in turn from the start of the save until the last file (the
    // project file) is asked about: every file's bytes are made and every temporary but the last
    // written by then.
    std::optional<test::FailingAllocations> failing;
    // When the project file, the last file, is asked about, failing is reset and the limit is
    // lifted. The loop below therefore tests failures only up to that point, as the comment above
    // says.
    events->RequestWriteFile = [&](const VBProjectRef&, const std::string& file, bool&) {
        if (file.ends_with(".vbp"))
            failing.reset();
    };
    // AfterWriteFile is cleared, so the recording handler from the first half is no longer called.
    events->AfterWriteFile = nullptr;
    // The allowance grows until a save goes through. Each failing attempt must have written
    // nothing. Because the first attempt succeeds only when allowed is above 0, the save must
    // allocate before the project file is asked about.
    for (std::size_t allowed = 0;; ++allowed) {
        bool saved = false;
        try {
            // Each attempt gets a new FailingAllocations with this attempt's allowance. It is
            // reset before the checks, so the checks run without the limit.
            failing.emplace(allowed);
            app->Save();
            saved = true;
        } catch (const std::bad_alloc&) {
        }
        failing.reset();
        if (saved) {
            EXPECT_GT(allowed, 0u);
            break;
        }
        ASSERT_TRUE(noneWritten()) << "after " << allowed << " allocations";
    }
    EXPECT_TRUE(allWritten());
}

// Out of memory anywhere in a save, its flushes and renames included, is an error the save reports:
// the program goes on, and each file holds either its old text or its new one. Files with a second
// name are written in place, after a backup of their old text: a save that fails before it changed
// a file leaves no backup behind, so every later read of the file goes on working.
TEST_F(ExampleGroup, ASaveThatRunsOutOfMemoryAnywhereLeavesEachFileWholeAndTheProgramRunning) {
    // Unlike the test above, failures here may also hit the flushes and renames. Each file must
    // then hold either its old text or its new one, and must stay readable by the program's
    // reader.
    const std::vector<std::pair<std::shared_ptr<VBComponent>, std::string>> edited = {
        {app->VBComponents()->Item("modMain"), "DemoApp/modMain.bas"},
        {app->VBComponents()->Item("modUtil"), "DemoApp/modUtil.bas"},
        {app->VBComponents()->Item("CCustomer"), "DemoApp/CCustomer.cls"},
    };
    // What the program's own reader finds in the file.
    const auto read = [](const std::filesystem::path& file) {
        try {
            return win::ReadFileBytes(file, win::kMaxModuleFileSize);
        } catch (const vb::Error& error) {
            return "error: " + error.Description();
        }
    };
    // In the first round every file has one name. In the second round each file also gets a hard
    // link at file + ".link", which the existing comment says makes the save write in place after
    // a backup.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "files with a second name" : "files of one name");
        std::map<std::string, std::string> before;
        for (const auto& [component, file] : edited) {
            // In the second round, before[file] is read after the first round's successful save,
            // so that text is the baseline. The insert adds one more line on top of it.
            component->CodeModule()->InsertLines(1, "' changed");
            before[file] = examples.Saved(file);
            if (linked)
                std::filesystem::create_hard_link(examples.Native(file), examples.Native(file + ".link"));
        }
        std::size_t failures = 0;
        for (std::size_t allowed = 0;; ++allowed) {
            bool saved = false;
            try {
                // failing is local to the try block. It is destroyed during unwinding before
                // either handler runs, so the checks below run without the limit.
                test::FailingAllocations failing(allowed);
                app->Save();
                saved = true;
            } catch (const std::bad_alloc&) {
            } catch (const vb::Error&) {
            }
            if (saved)
                break;
            ++failures;
            for (const auto& [component, file] : edited) {
                const auto text = examples.Saved(file);
                // A file that is partly old and partly new would match neither alternative. The
                // program's own reader must return the same text, so a backup left behind by a
                // failed attempt cannot change what is read.
                ASSERT_TRUE(text == before[file] || text == component->Serialize())
                    << file << " after " << allowed << " allocations";
                ASSERT_EQ(read(examples.Native(file)), text)
                    << file << " after " << allowed << " allocations";
            }
        }
        // A positive count shows the injected failures really interrupted some saves.
        EXPECT_GT(failures, 0u);
        for (const auto& [component, file] : edited) {
            // After the save succeeds, every file holds its new text. In the linked round the
            // second name shows it too, so the file was written in place and the hard link still
            // refers to it.
            EXPECT_EQ(examples.Saved(file), component->Serialize()) << file;
            if (linked) {
                EXPECT_EQ(examples.Saved(file + ".link"), component->Serialize()) << file;
            }
        }
    }
}

// New components get the default names Module1 and Form1, have no file, are dirty, and start with
// Option Explicit. The new form has no controls. SaveAs with a bare name resolves it against the
// project folder and adds the project entry right away.
TEST_F(ExampleGroup, NewComponentsHaveNoFileUntilSaved) {
    auto module = app->VBComponents()->Add(vbext_ct_StdModule);
    auto form = app->VBComponents()->Add(vbext_ct_VBForm);
    EXPECT_EQ(module->Name(), "Module1");
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(module->FileNames(1), "");
    EXPECT_TRUE(module->IsDirty());
    EXPECT_EQ(module->CodeModule()->Lines(1, 1), "Option Explicit");
    EXPECT_EQ(form->Designer()->VBControls()->Count(), 0);
    module->SaveAs("Module1.bas");
    EXPECT_EQ(module->FileNames(1), "C:\\Demo\\DemoApp\\Module1.bas");
    EXPECT_EQ(examples.Saved("DemoApp/Module1.bas"),
              "Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n");
    // The entry is already in the project file's text in memory before the project itself is
    // saved.
    EXPECT_NE(app->File().Serialize().find("Module=Module1; Module1.bas\r\n"), std::string::npos);
}

// The bin folder is created first, because without it the build raises PathNotFound, as a test
// below shows. BuiltFile::Parse reads back the project name, the version and whether a type
// library was written.
TEST_F(ExampleGroup, MakeCompiledFileWritesTheBuildFile) {
    std::filesystem::create_directories(examples.Native("bin"));
    app->MakeCompiledFile();
    auto built = com::BuiltFile::Parse(examples.Saved("bin/DemoApp.exe"));
    EXPECT_EQ(built.project, "DemoApp");
    EXPECT_EQ(built.version, "2.0.14");
    EXPECT_FALSE(built.typeLib) << "a standard EXE has no type library";
}

// Each case appends a broken procedure, expects kErrCompile naming the component's file and the
// fault, and checks that no EXE was written. It then removes the appended lines, so the clean
// project builds at the end.
TEST_F(ExampleGroup, MakeCompiledFileReportsTheFirstStructureFaultAndWritesNothing) {
    std::filesystem::create_directories(examples.Native("bin"));
    struct Case {
        const char* component;
        // The inserted text may hold CR LF pairs, so one InsertLines call can add several code
        // lines.
        const char* inserted; // appended as the last line of the module
        const char* fault;
    };
    const Case cases[] = {
        {"modUtil", "End Sub", "End Sub without Sub"},
        {"CCustomer", "Private Sub Broken()\r\n    GoTo Nowhere\r\nEnd Sub", "Label not defined"},
        {"frmMain", "Private Sub Broken()\r\n    If True Then\r\nEnd Sub", "Block If without End If"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        auto* code = app->VBComponents()->Item(c.component)->CodeModule();
        auto lines = code->CountOfLines();
        // lines is the count before the insert. Inserting at lines + 1 appends after the last
        // line.
        code->InsertLines(lines + 1, c.inserted);
        try {
            app->MakeCompiledFile();
            ADD_FAILURE() << c.component << ": no compile error";
        } catch (const vb::Error& error) {
            EXPECT_EQ(error.Number(), kErrCompile);
            auto file = app->VBComponents()->Item(c.component)->FileNames(1);
            EXPECT_EQ(error.Description().rfind("Compile Error in File '" + file + "', Line ", 0), 0u)
                << error.Description();
            EXPECT_NE(error.Description().find(c.fault), std::string::npos) << error.Description();
            // The fault is in the appended text, so the reported line is greater than the old line
            // count.
            EXPECT_GT(error.Line(), lines);
        }
        EXPECT_FALSE(std::filesystem::exists(examples.Native("bin/DemoApp.exe"))) << c.component;
        // This removes exactly what was appended. For example, a three-line insert into a 20-line
        // module gives CountOfLines() of 23, and DeleteLines(21, 3).
        code->DeleteLines(lines + 1, code->CountOfLines() - lines);
    }
    app->MakeCompiledFile();
    EXPECT_TRUE(std::filesystem::exists(examples.Native("bin/DemoApp.exe")));
}

// The ActiveX DLL project builds into the same bin folder under its own build file name.
TEST_F(ExampleGroup, TheLibraryCompilesToo) {
    std::filesystem::create_directories(examples.Native("bin"));
    lib->MakeCompiledFile();
    EXPECT_TRUE(std::filesystem::exists(examples.Native("bin/DemoLib.dll")));
}

TEST_F(ExampleGroup, MakeCompiledFileWithoutItsFolderRaisesPathNotFound) {
    std::filesystem::remove_all(examples.Native("bin")); // the examples ship their output folder
    EXPECT_VB_ERROR(vb::err::PathNotFound, app->MakeCompiledFile());
}

// The main window's caption shows the active project and the mode. Activating a form opens its
// designer, and activating a module opens a code pane. Each adds one window, and closing them
// brings the count back. Closing the main window only hides it, so the count does not change.
TEST_F(ExampleGroup, MainWindowCaptionAndWindows) {
    EXPECT_EQ(vbe->MainWindow()->Caption(), "DemoApp - Visual Basic [design]");
    vbe->SetMode(VBEMode::Run);
    EXPECT_EQ(vbe->MainWindow()->Caption(), "DemoApp - Visual Basic [run]");
    vbe->SetMode(VBEMode::Design);

    auto windowsBefore = vbe->Windows()->Count();
    auto form = app->VBComponents()->Item("frmMain");
    EXPECT_FALSE(form->HasOpenDesigner());
    form->Activate();
    EXPECT_TRUE(form->HasOpenDesigner());
    auto module = app->VBComponents()->Item("modUtil");
    module->Activate();
    ASSERT_NE(vbe->ActiveCodePane(), nullptr);
    // The active code pane is checked by address against the module's CodeModule pointer, so the
    // pane shows that same object.
    EXPECT_EQ(&vbe->ActiveCodePane()->CodeModule(), module->CodeModule());
    ASSERT_EQ(vbe->Windows()->Count(), windowsBefore + 2);

    // The windows to close are collected first and closed afterwards, so the Windows collection is
    // not changed while it is being iterated.
    std::vector<std::shared_ptr<Window>> toClose;
    for (const auto& window : *vbe->Windows())
        if (window->Type() == vbext_wt_CodeWindow || window->Type() == vbext_wt_Designer)
            toClose.push_back(window);
    ASSERT_EQ(toClose.size(), 2u);
    // The designer window comes first and the code window second, the order in which they were
    // opened.
    EXPECT_EQ(toClose[0]->Caption(), "DemoApp - frmMain (Form)");
    EXPECT_EQ(toClose[1]->Caption(), "DemoApp - modUtil (Code)");
    for (const auto& window : toClose)
        window->Close();
    EXPECT_EQ(vbe->Windows()->Count(), windowsBefore);
    EXPECT_FALSE(form->HasOpenDesigner());
    EXPECT_EQ(vbe->ActiveCodePane(), nullptr);
    vbe->MainWindow()->Close();
    EXPECT_EQ(vbe->Windows()->Count(), windowsBefore) << "the main window is only hidden";
}

// Removing the active project makes the remaining project active. Removing that one too leaves no
// active project, and the caption drops the project's name.
TEST_F(ExampleGroup, ClosingAProjectMovesTheActiveProject) {
    vbe->VBProjects()->Remove(app);
    EXPECT_EQ(vbe->VBProjects()->Count(), 1);
    EXPECT_EQ(vbe->ActiveVBProject(), lib);
    vbe->VBProjects()->Remove(lib);
    EXPECT_EQ(vbe->ActiveVBProject(), nullptr);
    EXPECT_EQ(vbe->MainWindow()->Caption(), "Visual Basic [design]");
}

// A collection that outlives its owner keeps working as an empty collection. Count is 0, begin
// equals end, and adding raises ObjectVariableNotSet instead of touching freed state.
TEST_F(ExampleGroup, CollectionsOutlivingTheirOwnerAreEmptyAndRaise91) {
    auto components = lib->VBComponents();
    auto projects = vbe->VBProjects();
    vbe->VBProjects()->Remove(lib);
    // The fixture's own references are released, so the collections obtained above are the only
    // things still held.
    lib.reset();
    EXPECT_EQ(components->Count(), 0);
    EXPECT_EQ(components->begin(), components->end());
    EXPECT_VB_ERROR(vb::err::ObjectVariableNotSet, components->Add(vbext_ct_StdModule));
    app.reset();
    vbe.reset();
    EXPECT_EQ(projects->Count(), 0);
    EXPECT_EQ(projects->begin(), projects->end());
    EXPECT_VB_ERROR(vb::err::ObjectVariableNotSet, projects->AddFromFile(examples.Group()));
}

// The project file names a module whose file does not exist. The user is asked and answers No,
// AddFromFile throws a vb::Error, and no project is left open.
TEST(ProjectLoading, AMissingComponentFileIsNamedAndNoAbandonsTheOpen) {
    win::TestMachine machine;
    vbide::test::WriteBytes(win::DriveC() / "P" / "P.vbp",
                            "Type=Exe\r\nModule=modGone; modGone.bas\r\nName=\"P\"\r\n");
    ui::TestUser user;
    user.ExpectMessage("'C:\\P\\modGone.bas' could not be loaded").Answer(ui::vbNo);
    auto vbe = VBE::Create();
    EXPECT_THROW(vbe->VBProjects()->AddFromFile("C:\\P\\P.vbp"), vb::Error);
    EXPECT_EQ(vbe->VBProjects()->Count(), 0);
}

// Components are read several at once: the project still takes them in its file's order, asks about
// missing files in that order, and reports the first faulty entry.
TEST(ProjectLoading, ManyComponentsKeepTheProjectFilesOrder) {
    win::TestMachine machine;
    const auto folder = win::DriveC() / "M";
    std::string vbp = "Type=Exe\r\n";
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "mod" + std::to_string(39 - i);
        if (i == 7 || i == 21) {
            vbp += "Module=" + name + "; " + name + ".bas\r\n"; // missing
            continue;
        }
        vbide::test::WriteBytes(folder / (name + ".bas"), "Attribute VB_Name = \"" + name + "\"\r\n");
        vbp += "Module=" + name + "; " + name + ".bas\r\n";
        expected.push_back(name);
    }
    vbide::test::WriteBytes(folder / "M.vbp", vbp + "Name=\"M\"\r\n");
    {
        ui::TestUser user;
        // The questions are expected in the project file's order, mod32 first, although both reads
        // may be running at once.
        user.ExpectMessage("'C:\\M\\mod32.bas' could not be loaded").Answer(ui::vbYes);
        user.ExpectMessage("'C:\\M\\mod18.bas' could not be loaded").Answer(ui::vbYes);
        auto vbe = VBE::Create();
        // AddFromFile returns the opened projects. A single project file yields one, taken with
        // front().
        auto project = vbe->VBProjects()->AddFromFile("C:\\M\\M.vbp").front();
        std::vector<std::string> names;
        for (const auto& component : *project->VBComponents())
            names.push_back(component->Name());
        // The components come in the file's order, with the two missing entries left out.
        EXPECT_EQ(names, expected);
    }
    // Two faulty forms are asked about as missing files are, in the project file's order, each with
    // the reason it was refused: Yes opens the rest; No, the default, opens nothing and reports the
    // refusal with the project file's line.
    vbide::test::WriteBytes(folder / "frmA.frm", "VERSION 5.00\r\nAttribute VB_Name = \"frmA\"\r\n");
    vbide::test::WriteBytes(folder / "frmB.frm",
                            "VERSION 5.00\r\nBegin VB.Form frmB \r\n   Begin VB.Label ..\\pwn \r\n   End\r\n"
                            "End\r\nAttribute VB_Name = \"frmB\"\r\n");
    // F.vbp lists frmB before frmA, so frmB's question must come first. Form=frmB.frm is on the
    // project file's third line.
    vbide::test::WriteBytes(
        folder / "F.vbp",
        "Type=Exe\r\nModule=mod0; mod0.bas\r\nForm=frmB.frm\r\nForm=frmA.frm\r\nName=\"F\"\r\n");
    {
        ui::TestUser user;
        user.ExpectMessage("'C:\\M\\frmB.frm' could not be loaded.\r\nC:\\M\\frmB.frm:3: '..\\pwn' is not a "
                           "valid control name\r\nContinue loading the project?")
            .WithStyle(ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2)
            .Answer(ui::vbYes);
        user.ExpectMessage("'C:\\M\\frmA.frm' could not be loaded.\r\nC:\\M\\frmA.frm: no designer block")
            .Answer(ui::vbYes);
        auto vbe = VBE::Create();
        auto project = vbe->VBProjects()->AddFromFile("C:\\M\\F.vbp").front();
        ASSERT_EQ(project->VBComponents()->Count(), 1);
        EXPECT_EQ(project->VBComponents()->Item(1)->Name(), "mod0");
        // An edit and a rename give the save something to write to both the module and the project
        // file. The two Form entries must survive that rewrite.
        project->VBComponents()->Item(1)->CodeModule()->InsertLines(1, "' changed");
        project->SetName("F2");
        project->Save();
        EXPECT_NE(ReadBytes(folder / "F.vbp").find("Form=frmB.frm\r\nForm=frmA.frm\r\n"), std::string::npos)
            << "the entries stay for the files' mending";
    }
    // Answering No to the first refused form fails the open with error 321. The description
    // carries ":3: ", the line of frmB's entry in F.vbp, and names frmB.frm.
    ui::TestUser user;
    user.ExpectMessage("'C:\\M\\frmB.frm' could not be loaded").Answer(ui::vbNo);
    auto vbe = VBE::Create();
    try {
        vbe->VBProjects()->AddFromFile("C:\\M\\F.vbp");
        ADD_FAILURE() << "a refused form was passed over";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.Number(), 321);
        EXPECT_NE(error.Description().find(":3: "), std::string::npos) << error.Description();
        EXPECT_NE(error.Description().find("frmB.frm"), std::string::npos) << error.Description();
    }
    EXPECT_EQ(vbe->VBProjects()->Count(), 0);
}

// VB writes names longer than the 40 bytes it lets a user give (real projects hold forms of 57
// bytes and controls of 41): such a project opens, is written back byte for byte and compiles.
// Renaming keeps the limit.
TEST(ProjectLoading, NamesLongerThanAUserMayGiveOpenSaveAndCompile) {
    // Names longer than a user may give: the form name is 57 bytes and the text box name is 41.
    // The files are opened, written back byte for byte after the originals are deleted, and built
    // into bin\L.exe from Path32 "bin". Renaming to a longer name is refused, and the old name
    // stays.
    win::TestMachine machine;
    const auto folder = win::DriveC() / "L";
    const std::string formName = "frmRelatorioDeMovimentacaoFinanceiraPorCentroDeCustoAnual"; // 57 bytes
    const std::string boxName = "txtObservacoesDoMovimentoFinanceiroMensal";                  // 41 bytes
    const std::string form =
        "VERSION 5.00\r\nBegin VB.Form " + formName +
        " \r\n   Caption         =   \"Relat\xF3rio\"\r\n   ClientHeight    =   3195\r\n"
        "   ClientWidth     =   4680\r\n   Begin VB.TextBox " +
        boxName +
        " \r\n      Height          =   285\r\n      Left            =   120\r\n"
        "      TabIndex        =   0\r\n      Top             =   120\r\n      Width           =   2415\r\n"
        "   End\r\nEnd\r\nAttribute VB_Name = \"" +
        formName +
        "\"\r\nAttribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n"
        "Attribute VB_PredeclaredId = True\r\nAttribute VB_Exposed = False\r\nOption Explicit\r\n\r\n"
        "Private Sub Form_Load()\r\n    " +
        boxName + ".Text = \"\"\r\nEnd Sub\r\n";
    const std::string vbp = "Type=Exe\r\nForm=" + formName + ".frm\r\nStartup=\"" + formName +
                            "\"\r\nExeName32=\"L.exe\"\r\nPath32=\"bin\"\r\nName=\"L\"\r\n";
    WriteBytes(folder / (formName + ".frm"), form);
    WriteBytes(folder / "L.vbp", vbp);
    auto vbe = VBE::Create();
    auto project = vbe->VBProjects()->AddFromFile("C:\\L\\L.vbp").front();
    ASSERT_EQ(project->VBComponents()->Count(), 1);
    auto component = project->VBComponents()->Item(1);
    EXPECT_EQ(component->Name(), formName);
    // The designer tree is built even with over-long names, so the byte-for-byte save below also
    // checks writing from that tree.
    ASSERT_NE(component->Designer(), nullptr); // the tree is built, and written back from it
    EXPECT_EQ(component->Designer()->VBControls()->Item(boxName)->Node()->name, boxName);

    std::filesystem::remove(folder / (formName + ".frm"));
    std::filesystem::remove(folder / "L.vbp");
    component->SaveAs(component->FileNames(1));
    project->SaveAs(project->FileName());
    EXPECT_EQ(ReadBytes(folder / (formName + ".frm")), form);
    EXPECT_EQ(ReadBytes(folder / "L.vbp"), vbp);

    std::filesystem::create_directories(folder / "bin");
    project->MakeCompiledFile();
    EXPECT_EQ(com::BuiltFile::Parse(ReadBytes(folder / "bin" / "L.exe")).project, "L");

    // formName + "2" is 58 bytes, and the control's new name is 42. Both are refused as invalid
    // property values.
    EXPECT_VB_ERROR(vb::err::InvalidPropertyValue, component->SetName(formName + "2"));
    EXPECT_VB_ERROR(vb::err::InvalidPropertyValue,
                    component->Designer()->VBControls()->Item(boxName)->Rename(boxName + "2"));
    EXPECT_EQ(component->Name(), formName);
}

} // namespace

namespace {

// A form whose every line ends in LF alone. It is loaded as a case below, and it is also the
// prefix of the expected bytes after an edit.
const std::string kLfForm =
    "VERSION 5.00\nBegin VB.Form frmLf \n   Caption         =   \"frmLf\"\n"
    "   ClientHeight    =   3195\n   ClientWidth     =   4680\nEnd\n"
    "Attribute VB_Name = \"frmLf\"\nAttribute VB_PredeclaredId = True\nOption Explicit\n";

// Files with LF-only ends, no final line end, mixed ends, no bytes at all, CR LF ends, and CR-only
// ends must all survive a plain save unchanged. After edits, the file keeps its one line end
// style, or gets CR LF when the file mixed them.
TEST(ProjectFilesOnDisk, UnusualLineEndsSurviveASaveAndAnEdit) {
    win::TestMachine machine;
    auto folder = win::DriveC() / "U";
    struct Case {
        const char* file;
        const char* key;
        std::string bytes;
    };
    const Case cases[] = {
        {"modLf.bas", "Module=modLf; ",
         "Attribute VB_Name = \"modLf\"\nOption Explicit\n\nSub A()\nEnd Sub\n"},
        {"modNoEnd.bas", "Module=modNoEnd; ",
         "Attribute VB_Name = \"modNoEnd\"\r\nOption Explicit\r\nSub B()\r\nEnd Sub"},
        {"modMixed.bas", "Module=modMixed; ",
         "Attribute VB_Name = \"modMixed\"\r\nOption Explicit\nDim x\r\n\r\n"},
        {"modEmpty.bas", "Module=modEmpty; ", ""},
        {"CPlain.cls", "Class=CPlain; ", "Attribute VB_Name = \"CPlain\"\r\nOption Explicit\r\n"},
        {"modCr.bas", "Module=modCr; ", "Attribute VB_Name = \"modCr\"\rOption Explicit\rSub C()\rEnd Sub\r"},
        {"frmLf.frm", "Form=", kLfForm},
    };
    std::string vbp = "Type=Exe\r\n";
    for (const auto& c : cases) {
        vbide::test::WriteBytes(folder / c.file, c.bytes);
        // Each project entry is the case's key followed by the file name. Modules and classes
        // carry a name part ("Module=modLf; "), while forms use a plain "Form=".
        vbp += std::string(c.key) + c.file + "\r\n";
    }
    vbide::test::WriteBytes(folder / "U.vbp", vbp + "Name=\"U\"\r\n");
    auto vbe = VBE::Create();
    vbe->VBProjects()->AddFromFile("C:\\U\\U.vbp");
    auto components = vbe->ActiveVBProject()->VBComponents();
    for (const auto& c : cases) {
        // BaseNameOf turns modLf.bas into modLf. Each component here is named after its file.
        auto component = components->Item(files::BaseNameOf(c.file));
        EXPECT_FALSE(component->IsDirty()) << c.file;
        // The file is deleted first, so the read afterwards shows bytes that SaveAs just wrote.
        std::filesystem::remove(folder / c.file);
        component->SaveAs(component->FileNames(1));
        EXPECT_EQ(vbide::test::ReadBytes(folder / c.file), c.bytes) << c.file;
    }
    // Replacing a line keeps the line ends of the others; an inserted line ends in CR LF.
    auto* lf = components->Item("modLf")->CodeModule();
    lf->ReplaceLine(3, "Sub A2()");
    components->Item("modLf")->SaveAs("C:\\U\\modLf.bas");
    EXPECT_EQ(vbide::test::ReadBytes(folder / "modLf.bas"),
              "Attribute VB_Name = \"modLf\"\nOption Explicit\n\nSub A2()\nEnd Sub\n");
    auto* noEnd = components->Item("modNoEnd")->CodeModule();
    // InsertLines at CountOfLines() + 1 appends after End Sub. End Sub, which had no line end,
    // gains CR LF, and the new last line is written without one.
    noEnd->InsertLines(noEnd->CountOfLines() + 1, "' last");
    components->Item("modNoEnd")->SaveAs("C:\\U\\modNoEnd.bas");
    EXPECT_EQ(vbide::test::ReadBytes(folder / "modNoEnd.bas"),
              "Attribute VB_Name = \"modNoEnd\"\r\nOption Explicit\r\nSub B()\r\nEnd Sub\r\n' last");

    // An edited file comes back in the one line end it was read with, header and designer lines
    // included; one whose lines ended in different ways in CR LF throughout.
    struct Edit {
        const char* file;
        std::function<void(VBComponent&)> edit;
        std::string expected;
    };
    const Edit edits[] = {
        {"modLf.bas", [](VBComponent& c) { c.CodeModule()->InsertLines(2, "' new"); },
         "Attribute VB_Name = \"modLf\"\nOption Explicit\n' new\n\nSub A2()\nEnd Sub\n"},
        {"modCr.bas", [](VBComponent& c) { c.CodeModule()->InsertLines(4, "' new\r\n' two"); },
         "Attribute VB_Name = \"modCr\"\rOption Explicit\rSub C()\rEnd Sub\r' new\r' two\r"},
        {"frmLf.frm", [](VBComponent& c) { c.CodeModule()->InsertLines(2, "Dim x"); }, kLfForm + "Dim x\n"},
        {"modMixed.bas", [](VBComponent& c) { c.CodeModule()->InsertLines(1, "' top"); },
         "Attribute VB_Name = \"modMixed\"\r\n' top\r\nOption Explicit\r\nDim x\r\n\r\n"},
    };
    for (const auto& e : edits) {
        auto component = components->Item(files::BaseNameOf(e.file));
        e.edit(*component);
        component->SaveAs(component->FileNames(1));
        EXPECT_EQ(vbide::test::ReadBytes(folder / e.file), e.expected) << e.file;
    }
    // A control a designer adds to a form with LF line ends ends in LF too.
    auto form = components->Item("frmLf");
    // A control added through the designer to the LF form is written into its designer block. The
    // saved file must still contain no CR byte at all.
    form->Designer()->VBControls()->Add("VB.CommandButton", "cmdGo");
    form->SaveAs(form->FileNames(1));
    const std::string saved = vbide::test::ReadBytes(folder / "frmLf.frm");
    EXPECT_NE(saved.find("Begin VB.CommandButton cmdGo"), std::string::npos) << saved;
    EXPECT_EQ(saved.find('\r'), std::string::npos) << saved;
}

// A project or group file that another editor saved with a UTF-8 byte order mark opens as it did
// without; a save keeps the mark, and an edit touches only its own line.
TEST(ProjectFilesOnDisk, AByteOrderMarkIsNotPartOfTheFirstLine) {
    // The UTF-8 byte order mark is written into one file per case. In the first case it is
    // DemoLib's own project file, opened directly. In the second it is the group file, so
    // DemoLib.vbp itself carries no mark.
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* opened;
        const char* marked;
        int projects;
    };
    const Case cases[] = {
        {"C:\\Demo\\DemoLib\\DemoLib.vbp", "DemoLib/DemoLib.vbp", 1},
        {"C:\\Demo\\Demo.vbg", "Demo.vbg", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.opened) + " with " + c.marked + " marked");
        TestExamples examples;
        examples.Write(c.marked, mark + examples.Original(c.marked));
        auto vbe = VBE::Create();
        vbe->VBProjects()->AddFromFile(c.opened);
        ASSERT_EQ(vbe->VBProjects()->Count(), c.projects);
        auto lib = vbe->VBProjects()->Item("DemoLib");
        EXPECT_EQ(lib->Type(), vbext_pt_ActiveXDll);
        EXPECT_EQ(lib->VBComponents()->Count(), 2);
        EXPECT_FALSE(lib->IsDirty());
        // marked is the mark only when DemoLib.vbp itself carried it. Both saves below must
        // reproduce exactly that prefix.
        const auto marked = std::string(c.marked) == "DemoLib/DemoLib.vbp" ? mark : "";
        std::filesystem::remove(examples.Native("DemoLib/DemoLib.vbp"));
        lib->SaveAs(lib->FileName());
        EXPECT_EQ(examples.Saved("DemoLib/DemoLib.vbp"), marked + examples.Original("DemoLib/DemoLib.vbp"));
        lib->SetName("DemoLib2");
        lib->Save();
        const std::string name = "Name=\"DemoLib\"";
        auto renamed = marked + examples.Original("DemoLib/DemoLib.vbp");
        // The rename changes only the Name line. The expected bytes are the original with that one
        // line replaced, and the mark kept where there was one.
        renamed.replace(renamed.find(name), name.size(), "Name=\"DemoLib2\"");
        EXPECT_EQ(examples.Saved("DemoLib/DemoLib.vbp"), renamed);
    }
}

} // namespace

namespace {

// Opens the file and returns 0 on success, or the vb::Error's number with its description stored
// in description. Errors of other types are not caught.
long OpenError(const std::shared_ptr<VBE>& vbe, const std::string& file, std::string& description) {
    try {
        vbe->VBProjects()->AddFromFile(file);
    } catch (const vb::Error& error) {
        description = error.Description();
        return error.Number();
    }
    return 0;
}

} // namespace

// Nobody to answer (a command-line build, whose user takes each question's default): a refused
// file fails the open with its refusal, rather than the project being built without it.
TEST(ProjectLoading, ALoadNobodyAnswersFailsOnARefusedFile) {
    win::TestMachine machine;
    WriteBytes(win::DriveC() / "R" / "frmA.frm", "VERSION 5.00\r\nAttribute VB_Name = \"frmA\"\r\n");
    WriteBytes(win::DriveC() / "R" / "R.vbp", "Type=Exe\r\nForm=frmA.frm\r\nName=\"R\"\r\n");
    auto vbe = VBE::Create();
    std::string description;
    EXPECT_EQ(OpenError(vbe, "C:\\R\\R.vbp", description), kErrInvalidFileFormat);
    EXPECT_EQ(description, "C:\\R\\R.vbp:2: C:\\R\\frmA.frm: no designer block (\"Begin\") found");
    EXPECT_EQ(vbe->VBProjects()->Count(), 0);
}

// A file that is not a project opens nothing: the error names the file.
TEST(ProjectFiles, WhatIsNotAProjectIsRefused) {
    TestExamples examples;
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
    };
    // Each case writes a file that is not a valid project or group: arbitrary bytes, no bytes at
    // all, key lines without Type, and a group whose StartupProject is the group itself.
    const Case cases[] = {
        {"random bytes", "Noise.vbp", std::string("\x01\x8f\xff\0zq=\r\n\x7f\0", 11)},
        {"an empty file", "Empty.vbp", ""},
        {"a key file without a Type line", "Keys.vbp", "Name=\"X\"\r\nModule=modA; modA.bas\r\n"},
        {"a group naming itself", "Self.vbg", "VBGROUP 5.0\r\nStartupProject=Self.vbg\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        examples.Write(c.file, c.bytes);
        auto vbe = VBE::Create();
        std::string description;
        EXPECT_EQ(OpenError(vbe, std::string("C:\\Demo\\") + c.file, description), kErrInvalidFileFormat);
        EXPECT_NE(description.find("Demo\\"), std::string::npos) << description;
        EXPECT_EQ(vbe->VBProjects()->Count(), 0);
    }
}

// A project or group file is read only when it is a regular file of at most 4 MB: a larger one,
// a folder or a pipe (which must not wait for a writer) is refused with the file and the reason.
TEST(ProjectFiles, OnlyRegularFilesOfAtMostFourMegabytesAreRead) {
    TestExamples examples;
    // The quotes alone fill win::kMaxProjectFileSize bytes. With "Type=Exe\r\n" and the final CR
    // LF, the file is 12 bytes over the bound, and the group version 13 bytes more.
    const std::string big = "Type=Exe\r\n" + std::string(win::kMaxProjectFileSize, '\'') + "\r\n";
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const std::filesystem::path&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"a project past the bound", "Big.vbp", [&](const auto& p) { WriteBytes(p, big); },
         "it is larger than 4 MB"},
        {"a group past the bound", "Big.vbg", [&](const auto& p) { WriteBytes(p, "VBGROUP 5.0\r\n" + big); },
         "it is larger than 4 MB"},
        {"a folder", "Folder.vbp", [](const auto& p) { std::filesystem::create_directory(p); },
         "it is not a regular file"},
        {"a pipe", "Pipe.vbg", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(examples.Native(c.file));
        auto vbe = VBE::Create();
        std::string description;
        EXPECT_EQ(OpenError(vbe, std::string("C:\\Demo\\") + c.file, description), kErrInvalidFileFormat);
        EXPECT_NE(description.find(std::string("'C:\\Demo\\") + c.file + "' is not a project"),
                  std::string::npos)
            << description;
        EXPECT_NE(description.find(c.why), std::string::npos) << description;
        EXPECT_EQ(vbe->VBProjects()->Count(), 0);
    }
}

namespace {

// Opening DemoApp without modUtil.bas, which cannot be read: the user is asked, naming the file and
// the reason; No opens nothing, Yes opens the rest and keeps the entry in the saved project file.
void CheckTheProjectOpensWithoutModUtilIfTheUserSaysSo(TestExamples& examples, const std::string& reason) {
    // Shared by the missing and unreadable cases. First, No must fail the open with
    // kErrOpenAbandoned and leave nothing open. Then Yes must open the other 6 components, and the
    // saved project file must keep the modUtil entry.
    const std::string vbp = examples.Original("DemoApp/DemoApp.vbp");
    {
        ui::TestUser user;
        user.ExpectMessage("'C:\\Demo\\DemoApp\\modUtil.bas' could not be loaded.\r\n" + reason +
                           "\r\nContinue loading the project?")
            .WithStyle(52)
            .Answer(ui::vbNo);
        auto vbe = VBE::Create();
        std::string description;
        EXPECT_EQ(OpenError(vbe, "C:\\Demo\\DemoApp\\DemoApp.vbp", description), kErrOpenAbandoned);
        EXPECT_EQ(vbe->VBProjects()->Count(), 0);
    }
    ui::TestUser user;
    user.ExpectMessage("Continue loading the project?").Answer(ui::vbYes);
    auto vbe = VBE::Create();
    auto app = vbe->VBProjects()->AddFromFile("C:\\Demo\\DemoApp\\DemoApp.vbp").front();
    EXPECT_EQ(app->VBComponents()->Count(), 6);
    EXPECT_THROW(app->VBComponents()->Item("modUtil"), vb::Error);
    // A module edit and a project rename make sure Save rewrites the project file, so keeping the
    // entry is actually checked.
    app->VBComponents()->Item("modMain")->CodeModule()->InsertLines(1, "' changed");
    app->SetName("DemoApp2");
    app->Save();
    const std::string saved = examples.Saved("DemoApp/DemoApp.vbp");
    EXPECT_NE(saved.find("Module=modUtil; modUtil.bas"), std::string::npos);
}

} // namespace

// A missing component file: the user is asked; Yes opens the rest and keeps the entry, No opens nothing.
TEST(ProjectFiles, MissingComponentFileAsksWhetherToContinue) {
    TestExamples examples;
    // With modUtil.bas deleted, the reason in the question is "File not found" followed by the
    // quoted path.
    std::filesystem::remove(examples.Native("DemoApp/modUtil.bas"));
    CheckTheProjectOpensWithoutModUtilIfTheUserSaysSo(examples,
                                                      "File not found: 'C:\\Demo\\DemoApp\\modUtil.bas'");
}

// A project or group file that may not be read names itself and the reason, opened alone or
// through its group, as a component's file does; for the superuser too.
TEST(ProjectFiles, AnUnreadableProjectFileIsNamedWithTheReason) {
    struct Case {
        const char* unreadable;
        const char* opened;
    };
    // DemoLib's project file is made unreadable and opened through the group or directly, and the
    // group file is made unreadable and opened itself. Each time the error is PathFileAccessError,
    // naming the unreadable file.
    for (const Case& c : {Case{"DemoLib/DemoLib.vbp", "C:\\Demo\\Demo.vbg"},
                          Case{"DemoLib/DemoLib.vbp", "C:\\Demo\\DemoLib\\DemoLib.vbp"},
                          Case{"Demo.vbg", "C:\\Demo\\Demo.vbg"}}) {
        SCOPED_TRACE(std::string(c.unreadable) + " opened as " + c.opened);
        TestExamples examples;
        std::filesystem::permissions(examples.Native(c.unreadable), std::filesystem::perms::none);
        // This object is constructed after the file's permissions were set to none and stays alive
        // through the open below.
        const win::testing::PermissionsApplyToThisThread permissions;
        ui::TestUser nobody;
        auto vbe = VBE::Create();
        std::string description;
        EXPECT_EQ(OpenError(vbe, c.opened, description), vb::err::PathFileAccessError);
        // The description uses the Windows form of the path. For example, "DemoLib/DemoLib.vbp"
        // becomes "C:\Demo\DemoLib\DemoLib.vbp".
        std::string windowsPath = "C:\\Demo\\" + std::string(c.unreadable);
        std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
        EXPECT_EQ(description, "Path/File access error: '" + windowsPath + "': Permission denied");
    }
}

// A module that cannot be read is asked about as a missing one is, for the superuser too.
TEST(ProjectFiles, AnUnreadableComponentFileAsksWhetherToContinue) {
    TestExamples examples;
    std::filesystem::permissions(examples.Native("DemoApp/modUtil.bas"), std::filesystem::perms::none);
    const win::testing::PermissionsApplyToThisThread permissions;
    // The reason in the question is the access error with the Windows path and "Permission
    // denied".
    CheckTheProjectOpensWithoutModUtilIfTheUserSaysSo(
        examples, "Path/File access error: 'C:\\Demo\\DemoApp\\modUtil.bas': Permission denied");
}

// A component's file, its companion resource file or a related document that is a pipe, a device
// without an end or larger than the bound is asked about as an unreadable one, by name, before any of
// it is read; each is read in a child process, so that a reader that waits or reads on fails here.
TEST(ProjectFiles, AComponentFileThatIsNoBoundedRegularFileIsAskedAboutByName) {
    using win::testing::FileKind;
    // Each of the three files is turned in turn into a pipe, an endless device and a sparse file
    // over the bound, giving nine runs. Each run opens the project in a child process, and the
    // child reports back as a string.
    for (const char* file : {"modUtil.bas", "DemoApp.res", "ReadMe.txt"}) {
        for (const FileKind kind : {FileKind::Fifo, FileKind::EndlessDevice, FileKind::SparseOverBound}) {
            SCOPED_TRACE(std::string(file) + " as " + win::testing::NameOf(kind));
            TestExamples examples;
            const auto native = examples.Native(std::string("DemoApp/") + file);
            // The file is replaced by the given kind. The text and the bound are passed along for
            // the kinds that use them.
            win::testing::MakeFile(kind, native, "' x\r\n", win::kMaxModuleFileSize);
            const std::string answer = win::testing::InChild([&] {
                std::string failures;
                // The callback collects every message the scripted user reports as unexpected, so
                // the child can return them as text.
                ui::ScriptedUser user([&](const std::string& message) { failures += message + "; "; });
                const ui::UserScope scope(user);
                user.ExpectMessage(std::string("'C:\\Demo\\DemoApp\\") + file + "' could not be loaded")
                    .Answer(ui::vbNo);
                auto vbe = VBE::Create();
                std::string description;
                const long number = OpenError(vbe, "C:\\Demo\\DemoApp\\DemoApp.vbp", description);
                // Verify runs before the result is built, so anything it reports through the
                // callback ends up in failures.
                user.Verify();
                return std::to_string(number) + " " + failures;
            });
            // The only accepted answer is kErrOpenAbandoned followed by a space: the user answered
            // No, and nothing unexpected was reported.
            EXPECT_EQ(answer, std::to_string(kErrOpenAbandoned) + " ");
        }
    }
}

// A form whose .frx cannot be read: missing while the form refers to it, there but unreadable, cut
// short (emptied, or a copy that stopped half-way: a record the form names runs past its end), or
// named in the form's lines by a name that is not a plain file name (not followed). Nobody answers
// an unattended open (a make): it fails naming the .frx and the reason (for a cut, the form, the
// property and its line). A person's open takes the form without the values missing and says which
// file could not be read.
TEST(ProjectFiles, AFormWhoseBinaryFileCannotBeReadFailsOnlyAnUnattendedOpen) {
    struct Case {
        std::string name;
        std::function<void(const TestExamples&)> spoil;
        long number;
        std::string reason;
        // FileCount is 1 when the .frx is missing, unreadable or not followed. It is 2 when the
        // file is present but cut short.
        short files; // the form's FileCount after a person's open
    };
    const auto frx = [](const TestExamples& examples) { return examples.Native("WebForm/frmOrder.frx"); };
    // Returns a spoiler that truncates the .frx to size bytes. size is captured by value, so each
    // case keeps its own length.
    const auto cutTo = [&](std::uintmax_t size) {
        return [&, size](const TestExamples& examples) { std::filesystem::resize_file(frx(examples), size); };
    };
    const std::string cut =
        "'C:\\Demo\\WebForm\\frmOrder.frx' is cut short: it holds no whole record for "
        "picLogo.Picture of 'C:\\Demo\\WebForm\\frmOrder.frm' (line 21: \"frmOrder.frx\":0033)";
    std::vector<Case> cases = {
        {"missing", [&](const auto& examples) { std::filesystem::remove(frx(examples)); },
         vb::err::FileNotFound, "File not found: 'C:\\Demo\\WebForm\\frmOrder.frx'", 1},
        {"unreadable",
         [&](const auto& examples) {
             std::filesystem::permissions(frx(examples), std::filesystem::perms::none);
         },
         vb::err::PathFileAccessError,
         "Path/File access error: 'C:\\Demo\\WebForm\\frmOrder.frx': Permission denied", 1},
        {"empty", cutTo(0), kErrInvalidFileFormat, cut, 2},
        {"cut to 20 bytes", cutTo(20), kErrInvalidFileFormat, cut, 2},
        {"cut inside the picture", cutTo(0x60), kErrInvalidFileFormat, cut, 2},
    };
    // The form's lines name the file; a name with a folder, a drive or a wildcard is not followed,
    // even to the very file.
    for (const std::string named :
         {"..\\WebForm\\frmOrder.frx", "C:\\Demo\\WebForm\\frmOrder.frx", "sub/frmOrder.frx", "frm*.frx"})
        cases.push_back({"named " + named,
                         [named](const auto& examples) {
                             auto text = examples.Original("WebForm/frmOrder.frm");
                             const std::string reference = "\"frmOrder.frx\":0033";
                             text.replace(text.find(reference), reference.size(), "\"" + named + "\":0033");
                             examples.Write("WebForm/frmOrder.frm", text);
                         },
                         vb::err::BadFileNameOrNumber,
                         "C:\\Demo\\WebForm\\frmOrder.frm:21: '" + named +
                             "' of picLogo.Picture is not a plain file name: it is not read",
                         1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestExamples examples;
        c.spoil(examples);
        const win::testing::PermissionsApplyToThisThread permissions;
        {
            ui::TestUser nobody; // asks nothing
            auto vbe = VBE::Create();
            vbe->SetUnattended(true);
            std::string description;
            EXPECT_EQ(OpenError(vbe, "C:\\Demo\\WebForm\\WebForm.vbp", description), c.number);
            EXPECT_EQ(description, "C:\\Demo\\WebForm\\WebForm.vbp:2: " + c.reason);
            EXPECT_EQ(vbe->VBProjects()->Count(), 0);
        }
        // A person's open shows one OK-only message with an exclamation icon that names the form
        // and the reason, then opens the form anyway.
        ui::TestUser user;
        user.ExpectMessage("'C:\\Demo\\WebForm\\frmOrder.frm' is opened without the values of its binary "
                           "file.\r\n" +
                           c.reason)
            .WithStyle(ui::vbOKOnly + ui::vbExclamation)
            .Answer(ui::vbOK);
        auto vbe = VBE::Create();
        const auto form = vbe->VBProjects()
                              ->AddFromFile("C:\\Demo\\WebForm\\WebForm.vbp")
                              .front()
                              ->VBComponents()
                              ->Item("frmOrder");
        EXPECT_EQ(form->FileCount(), c.files);
    }
}

// The .frx is the one the form's lines name, in the form's folder: a form renamed on disk (its
// project's line too) still reads "frmOrder.frx", not one of its new name left beside it.
TEST(ProjectFiles, AFormReadsTheBinaryFileItsLinesName) {
    TestExamples examples;
    // The form file is renamed on disk. The project's entry is patched too: "Form=frmOrder.frm" is
    // exactly 17 characters.
    std::filesystem::rename(examples.Native("WebForm/frmOrder.frm"),
                            examples.Native("WebForm/frmOrder2.frm"));
    auto vbp = examples.Original("WebForm/WebForm.vbp");
    vbp.replace(vbp.find("Form=frmOrder.frm"), 17, "Form=frmOrder2.frm");
    examples.Write("WebForm/WebForm.vbp", vbp);
    // With and without an empty frmOrder2.frx lying beside the form, the form still reads
    // frmOrder.frx, the file its lines name, with the original bytes.
    for (const bool strayBeside : {false, true}) {
        SCOPED_TRACE(strayBeside ? "a stray frmOrder2.frx beside it" : "alone");
        if (strayBeside)
            examples.Write("WebForm/frmOrder2.frx", "");
        ui::TestUser nobody;
        auto vbe = VBE::Create();
        vbe->SetUnattended(true);
        const auto form = vbe->VBProjects()
                              ->AddFromFile("C:\\Demo\\WebForm\\WebForm.vbp")
                              .front()
                              ->VBComponents()
                              ->Item("frmOrder");
        EXPECT_EQ(form->FileNames(2), "C:\\Demo\\WebForm\\frmOrder.frx");
        EXPECT_EQ(form->FrxBytes(), examples.Original("WebForm/frmOrder.frx"));
    }
}

// A form that refers to no .frx needs none: an unattended open takes it without one.
TEST(ProjectFiles, AFormThatRefersToNoBinaryFileOpensWithoutOne) {
    TestExamples examples;
    const auto frm = examples.Native("WebForm/frmOrder.frm");
    std::string text = examples.Original("WebForm/frmOrder.frm");
    // Every quoted "frmOrder.frx": reference is replaced, up to the end of its line, by "0". Each
    // search starts again from the top, and the loop ends once no reference remains.
    for (std::size_t at; (at = text.find("\"frmOrder.frx\":")) != std::string::npos;)
        text.replace(at, text.find("\r\n", at) - at, "0");
    WriteBytes(frm, text);
    std::filesystem::remove(examples.Native("WebForm/frmOrder.frx"));
    ui::TestUser nobody;
    auto vbe = VBE::Create();
    vbe->SetUnattended(true);
    const auto project = vbe->VBProjects()->AddFromFile("C:\\Demo\\WebForm\\WebForm.vbp").front();
    // The form opens with one file and nothing passed over, although no .frx exists.
    EXPECT_EQ(project->VBComponents()->Item("frmOrder")->FileCount(), 1);
    EXPECT_TRUE(project->PassedOver().empty());
}

// An unattended open (a make) goes on without a related document, which nothing compiles, and
// names it in PassedOver; it asks nothing. Every other file of the project is needed: a missing
// resource file is asked about, the default No fails the open, naming the file.
TEST(ProjectFiles, AnUnattendedOpenGoesOnWithoutARelatedDocumentOnly) {
    using win::testing::FileKind;
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const std::filesystem::path&)> spoil;
        // An empty passedOver marks a case where the open must fail. A non-empty one is the single
        // entry expected in PassedOver.
        std::string passedOver; // "" when the open fails
        std::string error;      // the failure's description
    };
    const std::string vbp = "C:\\Demo\\DemoApp\\DemoApp.vbp";
    const std::string goesOn = " (a related document: the make goes on without it)";
    const Case cases[] = {
        {"a missing related document", "ReadMe.txt", [](const auto& p) { std::filesystem::remove(p); },
         vbp + ":10: File not found: 'C:\\Demo\\DemoApp\\ReadMe.txt'" + goesOn, ""},
        {"a related document that is a pipe", "ReadMe.txt",
         [](const auto& p) { win::testing::MakeFile(FileKind::Fifo, p, "", 0); },
         vbp + ":10: 'C:\\Demo\\DemoApp\\ReadMe.txt' is not a regular file" + goesOn, ""},
        {"a missing resource file", "DemoApp.res", [](const auto& p) { std::filesystem::remove(p); }, "",
         vbp + ":11: File not found: 'C:\\Demo\\DemoApp\\DemoApp.res'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestExamples examples;
        c.spoil(examples.Native(std::string("DemoApp/") + c.file));
        ui::TestUser user;
        // Only the missing resource file leads to a question: Yes/No with an exclamation icon and
        // No as the default, answered No.
        if (c.passedOver.empty())
            user.ExpectMessage(std::string("'C:\\Demo\\DemoApp\\") + c.file + "' could not be loaded")
                .WithStyle(ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2)
                .Answer(ui::vbNo);
        auto vbe = VBE::Create();
        vbe->SetUnattended(true);
        std::string description;
        const long number = OpenError(vbe, vbp, description);
        EXPECT_EQ(description, c.error);
        if (c.passedOver.empty()) {
            EXPECT_NE(number, 0);
            continue;
        }
        ASSERT_EQ(number, 0);
        const auto app = vbe->VBProjects()->Item(1);
        EXPECT_EQ(app->PassedOver(), std::vector<std::string>{c.passedOver});
        // Without the related document the project has 6 components, and MakeCompiledFile still
        // builds and returns a path ending in DemoApp.exe.
        EXPECT_EQ(app->VBComponents()->Count(), 6);
        EXPECT_TRUE(app->MakeCompiledFile().ends_with("DemoApp.exe"));
    }
}

namespace {

// Installs a provider for one test and puts the one before back.
class ScopedSccProvider {
public:
    // SetSccProvider returns the provider it replaced. That one is kept here and put back by the
    // destructor, so a test's provider never outlives the test.
    explicit ScopedSccProvider(SccProvider provider) : m_previous(SetSccProvider(std::move(provider))) {}
    ~ScopedSccProvider() { SetSccProvider(std::move(m_previous)); }
    // Copying is deleted so that exactly one object restores the previous provider, exactly once.
    ScopedSccProvider(const ScopedSccProvider&) = delete;
    ScopedSccProvider& operator=(const ScopedSccProvider&) = delete;

private:
    SccProvider m_previous;
};

// The provider records each item it is asked about as "auxPath spec". It returns OutOther for
// frmMain.frm and Controlled for everything else.
TEST_F(ExampleGroup, TheIconStateIsAskedOfTheProviderForTheItemTheBindingFileNames) {
    std::vector<std::string> asked;
    ScopedSccProvider provider([&](const SccItem& item) -> long {
        asked.push_back(item.auxPath + " " + item.spec);
        return item.spec.ends_with("frmMain.frm") ? vbext_scc_OutOther : vbext_scc_Controlled;
    });
    const auto state = [&](VBProject& project, const char* name) {
        return project.VBComponents()->Item(name)->IconState();
    };
    // Without a binding file in the project's folder, the state is NotControlled and the provider
    // is never asked.
    EXPECT_EQ(state(*app, "frmMain"), vbext_scc_NotControlled) << "no binding file yet";
    EXPECT_TRUE(asked.empty());

    // The binding file's [DemoApp.vbp] section gives the aux path and the project name. An item's
    // spec is that name, a slash and the file's path under the folder.
    examples.Write("DemoApp/mssccprj.scc",
                   "SCC = This is a Source Code Control file\r\n\r\n[DemoApp.vbp]\r\n"
                   "SCC_Aux_Path = \"Z:\\vss\"\r\nSCC_Project_Name = \"$/Demo/DemoApp\", BAAAAAAA\r\n");
    EXPECT_EQ(state(*app, "frmMain"), vbext_scc_OutOther);
    EXPECT_EQ(state(*app, "modUtil"), vbext_scc_Controlled);
    // DemoLib's folder has no binding file, so COrder is not asked about. The log holds exactly
    // the two DemoApp items.
    EXPECT_EQ(state(*lib, "COrder"), vbext_scc_NotControlled) << "its folder has no binding";
    EXPECT_EQ(asked, (std::vector<std::string>{"Z:\\vss $/Demo/DemoApp/frmMain.frm",
                                               "Z:\\vss $/Demo/DemoApp/modUtil.bas"}));

    // A state set on a component replaces what the provider would say for it.
    app->VBComponents()->Item("modUtil")->SetIconState(vbext_scc_CheckedOut);
    EXPECT_EQ(state(*app, "modUtil"), vbext_scc_CheckedOut) << "a state set replaces the provider's";
}

// SccItemOf finds an item only when the project's section in its folder's binding file has a
// project name and the file lies in or below that folder. Paths match regardless of letter case, a
// subfolder is joined with forward slashes, and the name's trailing slash is not doubled.
TEST(SccItemOf, AFileBelowABoundProjectsFolderIsAnItemOfItsProject) {
    win::TestMachine machine;
    // The section for P.vbp has a project name that ends in a slash. Q.vbp's section has only an
    // aux path, and R.vbp has no section at all.
    WriteBytes(machine.DriveC() / "P" / "mssccprj.scc",
               "[P.vbp]\r\nSCC_Project_Name = \"$/Work/P/\", X\r\n[Q.vbp]\r\nSCC_Aux_Path = x\r\n");
    struct Case {
        const char* project;
        const char* file;
        const char* spec; // nullptr: not an item
    };
    const Case cases[] = {
        {"C:\\P\\P.vbp", "C:\\P\\modA.bas", "$/Work/P/modA.bas"},
        {"C:\\P\\P.vbp", "c:\\p\\Forms\\frmA.frm", "$/Work/P/Forms/frmA.frm"},
        {"C:\\P\\P.vbp", "C:\\Other\\modA.bas", nullptr},
        {"C:\\P\\Q.vbp", "C:\\P\\modA.bas", nullptr}, // no project name
        {"C:\\P\\R.vbp", "C:\\P\\modA.bas", nullptr}, // no section
        {"C:\\S\\S.vbp", "C:\\S\\modA.bas", nullptr}, // no binding file
        {"", "C:\\P\\modA.bas", nullptr},             // a project never saved
    };
    for (const auto& c : cases) {
        const auto item = SccItemOf(c.project, c.file);
        // Both sides are turned into strings, with "(none)" standing for no item, so a missing
        // item and a wrong spec both show up as plain mismatches.
        EXPECT_EQ(item ? item->spec : std::string("(none)"), c.spec ? c.spec : "(none)")
            << c.project << " " << c.file;
    }
}

} // namespace
