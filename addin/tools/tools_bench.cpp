// The add-in's tools on large inputs: the form converter on a form of N controls, and the function
// finder listing a module of N procedures.
//
//   tamsik_tools_bench --benchmark_counters_tabular=true
//
// Both should grow about as N: compare the time at 8 N with the time at N (the counter per_item is
// the time per control or procedure, in microseconds, and stays about level when they do; the
// finder's rises slowly past some 10,000 procedures, as its key lookups miss the processor's caches).
// Wall-clock times: other work on the machine moves them.
#include "addin/engine/AddInGlobals.h"
#include "addin/engine/BenchProject.h"
#include "addin/tools/clsASPGenerator.h"
#include "addin/tools/frmFNFinder.h"
#include "platform/ui/Form.h"
#include "platform/ui/User.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBForm.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/Paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bench::DiskMachine& Machine() {
    static bench::DiskMachine machine;
    return machine;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A form holding one control array of `count` text boxes, ten to a row.
std::string FormOfTextBoxes(long count) {
    std::string text = "VERSION 5.00\r\nBegin VB.Form frmBig \r\n   Caption         =   \"Big\"\r\n"
                       "   ClientHeight    =   9000\r\n   ClientWidth     =   12000\r\n";
    for (long i = 0; i < count; ++i) {
        text +=
            "   Begin VB.TextBox txtField \r\n      Height          =   285\r\n      Index           =   " +
            std::to_string(i) + "\r\n      Left            =   " + std::to_string(120 + (i % 10) * 1200) +
            "\r\n      Top             =   " + std::to_string(120 + (i / 10) * 360) +
            "\r\n      Width           =   1095\r\n   End\r\n";
    }
    return text + "End\r\nAttribute VB_Name = \"frmBig\"\r\nOption Explicit\r\n"
                  "Private Sub txtField_Click(Index As Integer)\r\n    Beep\r\nEnd Sub\r\n";
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// "Convert to VBScript/HTML" of the form, the page written beside it.
void BM_ConvertForm(benchmark::State& state) {
    const long count = state.range(0);
    const auto folder = Machine().DriveC() / ("Form" + std::to_string(count));
    WriteFile(folder / "frmBig.frm", FormOfTextBoxes(count));
    WriteFile(folder / "Big.vbp", "Type=Exe\r\nForm=frmBig.frm\r\nName=\"Big\"\r\n");
    auto vbe = vbide::VBE::Create();
    vbe->VBProjects()->AddFromFile(win::ToWindows(folder / "Big.vbp"));
    auto form = vbe->ActiveVBProject()->VBComponents()->Item("frmBig")->Designer();
    clsASPGenerator generator;
    generator.SetHTMLHeader("<HTML><BODY>");
    generator.SetFORMHeader("<FORM method=POST action=\"x\">");
    const std::string page = win::ToWindows(folder / "frmBig.html");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (generator.ConvertForm(*form, page) != 0)
            state.SkipWithError(generator.Failure().c_str());
        total += Milliseconds(start);
    }
    state.counters["per_item"] = total * 1000 / static_cast<double>(state.iterations() * count);
}
BENCHMARK(BM_ConvertForm)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Answers the finder's Open dialog with one file.
class ChoosingUser : public ui::User {
public:
    explicit ChoosingUser(std::string file) : m_file(std::move(file)), m_scope(*this) {}
    int MessageBox(const ui::MessageRequest&) override { return ui::vbOK; }
    std::optional<std::string> InputBox(const ui::InputRequest&) override { return std::nullopt; }
    std::optional<std::string> FileDialog(const ui::FileRequest&) override { return m_file; }
    void ShowModal(ui::Form&) override {}
    ui::Menu* PopupMenu(ui::Form&, ui::Menu&) override { return nullptr; }

private:
    std::string m_file;
    ui::UserScope m_scope;
};

// A module of `count` procedures: subs, functions and property pairs, some with a description.
std::string ModuleOfProcedures(long count) {
    std::string text = "Attribute VB_Name = \"modBig\"\r\nOption Explicit\r\nPrivate mValue As Long\r\n";
    for (long i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 3) {
        case 0:
            text += "Public Sub Proc" + n + "()\r\nAttribute Proc" + n + ".VB_Description = \"Does " + n +
                    "\"\r\n    mValue = " + n + "\r\nEnd Sub\r\n\r\n";
            break;
        case 1:
            text += "Public Function Func" + n + "() As Long\r\n    Func" + n +
                    " = mValue\r\nEnd Function\r\n\r\n";
            break;
        default:
            text += "Public Property Get Value" + n + "() As Long\r\n    Value" + n +
                    " = mValue\r\nEnd Property\r\n\r\n";
        }
    }
    return text;
}

// Browse in the function finder: the file is loaded (once) and its members listed.
void BM_FunctionFinderList(benchmark::State& state) {
    const long count = state.range(0);
    const auto folder = Machine().DriveC() / ("Finder" + std::to_string(count));
    WriteFile(folder / "modMain.bas", "Attribute VB_Name = \"modMain\"\r\n");
    WriteFile(folder / "Tools.vbp", "Type=Exe\r\nModule=modMain; modMain.bas\r\nName=\"Tools\"\r\n");
    WriteFile(folder / "modBig.bas", ModuleOfProcedures(count));
    goVBE = vbide::VBE::Create();
    goVBE->VBProjects()->AddFromFile(win::ToWindows(folder / "Tools.vbp"));
    ChoosingUser user(win::ToWindows(folder / "modBig.bas"));
    auto& finder = ui::Default<frmFNFinder>();
    finder.Show(ui::vbModeless);
    finder.cmdBrowse.UserClick(); // adds the file to the project: the runs below list it again
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        finder.cmdBrowse.UserClick();
        total += Milliseconds(start);
        if (finder.lvwProcs.GetListItems().Count() != count)
            state.SkipWithError("the list does not hold every procedure");
    }
    state.counters["per_item"] = total * 1000 / static_cast<double>(state.iterations() * count);
    finder.Unload();
    goVBE.reset();
}
BENCHMARK(BM_FunctionFinderList)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
