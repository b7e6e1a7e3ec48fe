// The build run's own cost: a queue of generated projects against a compiler that does nothing but
// write a successful build log (bench/NullCompiler.cpp). The baseline starts that compiler as often
// on its own; what the run adds is the difference. Queues of 100 to 400 projects show the growth.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "builder/Compiler.h"
#include "builder/frmBuilder.h"
#include "platform/ui/Form.h"
#include "platform/ui/User.h"
#include "platform/vb/App.h"
#include "platform/win/Registry.h"
#include "shared/RegistryTools.h"

namespace {

// Takes every default and says nothing.
class QuietUser : public ui::User {
public:
    int MessageBox(const ui::MessageRequest& request) override { return ui::DefaultAnswer(request.Style); }
    std::optional<std::string> InputBox(const ui::InputRequest&) override { return std::nullopt; }
    std::optional<std::string> FileDialog(const ui::FileRequest&) override { return std::nullopt; }
    void ShowModal(ui::Form&) override {}
    ui::Menu* PopupMenu(ui::Form&, ui::Menu&) override { return nullptr; }
};

// A temporary machine with `count` small projects in C:\Bench and the null compiler as the VB program.
class Machine {
public:
    explicit Machine(long count) {
        char pattern[] = "/tmp/tamsik-bench-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        ::setenv("TAMSIK_MACHINE", m_folder.c_str(), 1);
        const auto drive = m_folder / "drive_c";
        std::filesystem::create_directories(drive / "Bench" / "bin");
        std::filesystem::create_directories(drive / "VB");
        std::filesystem::create_directories(drive / "Tools");
        std::filesystem::create_symlink(NULL_COMPILER, drive / "VB" / "vb6.exe");
        for (long i = 0; i < count; ++i) {
            const std::string name = "P" + std::to_string(i);
            std::ofstream(drive / "Bench" / (name + ".vbp"), std::ios::binary)
                << "Type=OleDll\r\nClass=C; C.cls\r\nExeName32=\"" << name << ".dll\"\r\nName=\"" << name
                << "\"\r\nCompatibleMode=\"2\"\r\nMajorVer=1\r\nMinorVer=0\r\nRevisionVer=0\r\n"
                << "OptimizationType=0\r\nCodeViewDebugInfo=0\r\n";
            projects.push_back("C:\\Bench\\" + name + ".vbp");
        }
        RegistryTools::subSetRegistryValue(frmBuilder::VBCommandKey, "", "\"C:\\VB\\vb6.exe\" \"%1\"");
        vb::App().SetPath("C:\\Tools");
    }
    ~Machine() {
        win::Registry::CloseHive();
        std::filesystem::remove_all(m_folder);
        ::unsetenv("TAMSIK_MACHINE");
    }

    std::vector<std::string> projects;

private:
    std::filesystem::path m_folder;
};

frmBuilder& WindowWithQueue(const std::vector<std::string>& projects, bool changeRefs) {
    auto& window = ui::Default<frmBuilder>();
    window.Show(ui::vbModeless);
    for (const auto& project : projects) {
        window.AddProject(project);
        auto& row = window.lvwQueue.GetListItems().Add({}, project, "", "", "vbproject");
        row.SetChecked(true);
        row.SetSubItems(1, project);
        row.SetSubItems(3, "Compatible");
    }
    window.msBuildPath = "C:\\Bench\\bin\\";
    window.moOptions->SetChangeRefs(changeRefs);
    window.moOptions->SetCompatible(true);
    window.moOptions->SetStopProcessing(false);
    window.moOptions->SetVersionComponents("1.0.0");
    return window;
}

void BuildRun(benchmark::State& state, bool changeRefs) {
    QuietUser user;
    ui::UserScope scope(user);
    Machine machine(state.range(0));
    auto& window = WindowWithQueue(machine.projects, changeRefs);
    for (auto _ : state)
        window.mnuFileBuild_Click();
    ui::ReleaseDefaultForms();
    state.SetComplexityN(state.range(0));
}

void BM_BuildRun(benchmark::State& state) {
    BuildRun(state, false);
}

void BM_BuildRunWithReferenceUpdate(benchmark::State& state) {
    BuildRun(state, true);
}

// The baseline: the compiler started and waited for as often as the run does, and nothing else.
void BM_CompilerAlone(benchmark::State& state) {
    Machine machine(0);
    for (auto _ : state)
        for (long i = 0; i < state.range(0); ++i)
            ShellAndWait({"C:\\VB\\vb6.exe", "p.vbp", "/make", "/out", "C:\\Tools\\VBResult.log"});
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_CompilerAlone)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BuildRun)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BuildRunWithReferenceUpdate)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
