// The example build project over the example projects: its file reads back byte for byte, its
// projects read, DemoReport's reference names the library DemoLib builds, and Arrange orders the
// queue so that DemoLib is built before DemoReport.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/BuildProjectFile.h"
#include "builder/QueueOrder.h"
#include "builder/References.h"
#include "builder/TestBuilder.h"
#include "builder/VBProjectFile.h"

namespace {

// The example vb6 and builder folders are copied side by side under C:\Work, so the build
// project's relative paths ("..\vb6\...") resolve as they do in the examples.
class ExampleTest : public builder_test::BuilderTest {
protected:
    void SetUp() override {
        const auto work = machine.DriveC() / "Work";
        std::filesystem::create_directories(work);
        for (const char* folder : {"vb6", "builder"})
            std::filesystem::copy(std::filesystem::path(EXAMPLES_FOLDER) / folder, work / folder,
                                  std::filesystem::copy_options::recursive);
    }
};

TEST_F(ExampleTest, DemoBuildProjectOrdersTheLibraryFirst) {
    const std::string text = ReadFile("C:\\Work\\builder\\Demo.bpf");
    const auto project = ReadBuildProject(text, {});
    // Writing the read project back must give the file's text byte for byte.
    EXPECT_EQ(WriteBuildProject(project), text);
    ASSERT_EQ(project.Projects.size(), 3u);

    MemberCollection members;
    for (const auto& path : project.Projects) {
        // The paths are relative to the build project's folder.
        const auto read = ReadVBProject("C:\\Work\\builder\\" + path);
        // Each member keeps the path as the build project gives it, and is added under that path,
        // so later lookups and reference resolution work relative to it.
        read.Member->Setpath(path);
        members.Add(read.Member, path);
    }
    const auto& report = *members.Item("demoreport\\demoreport.vbp");
    ASSERT_EQ(report.Refs().size(), 2u);
    // DemoReport's second reference is resolved, relative to DemoReport's own path, to DemoLib's
    // project. The next check confirms that project builds DemoLib.dll.
    EXPECT_EQ(GetDependantProject(&members, ReferencedFile(report.Refs()[1]), report.path()),
              "..\\vb6\\demolib\\demolib.vbp");
    EXPECT_EQ(members.Item("..\\vb6\\demolib\\demolib.vbp")->EXEName(), "DemoLib.dll");

    std::vector<QueueRow> rows;
    for (const auto& entry : project.Queue)
        rows.push_back({entry.Checked, entry.Project, entry.Dependancy, "", ""});
    // For one queue row, gives the projects that its references resolve to, skipping references
    // that name no member.
    const auto referencesOf = [&](const QueueRow& row) {
        std::vector<std::string> named;
        for (const auto& reference : members.Item(row.Project)->Refs())
            if (auto found = GetDependantProject(&members, ReferencedFile(reference), row.Project);
                !found.empty())
                named.push_back(found);
        return named;
    };
    // The arranged queue must put DemoLib before DemoReport, which references it; DemoApp is
    // expected first.
    const auto arranged = ArrangeQueue(rows, referencesOf).Rows;
    ASSERT_EQ(arranged.size(), 3u);
    EXPECT_EQ(arranged[0].Project, "..\\vb6\\demoapp\\demoapp.vbp");
    EXPECT_EQ(arranged[1].Project, "..\\vb6\\demolib\\demolib.vbp");
    EXPECT_EQ(arranged[2].Project, "demoreport\\demoreport.vbp");
}

} // namespace
