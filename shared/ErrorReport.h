#pragma once
// The standard error report of the programs, and the way a procedure is written around it.
//
// The report is a message box with Abort, Retry and Ignore and the exclamation icon (style 50), titled
// App.Title & " Error.", with the text
//
//     "Error " & Number & ": " & vbCrLf & Description & vbCrLf & "Occurred at line " & Line & "in " &
//     App.Title & Source
//
// where Source is the procedure's literal, a colon and a blank before the object's and the procedure's
// names (": frmBuilder.SaveProject"), and Line the number of the failing step.
//
// A procedure with the report is written as numbered steps, the numbers being the source line numbers
// the report shows:
//
//     void frmBuilder::SaveProject() {
//         ErrorReport::RunSteps(": frmBuilder.SaveProject", {
//             {10, [&] { ... }},
//             {20, [&] { if (msBuildPath.empty()) return false; ... return true; }},  // false: Exit Sub
//             {30, [&] { ... }},
//         });
//     }
//
// A step that raises a vb::Error shows the report: Abort leaves the procedure (RunSteps answers false),
// Retry runs the same step again, Ignore goes on with the next step. A step may return a bool; false
// leaves the procedure as VB's Exit Sub does (RunSteps answers false). Errors other than vb::Error are
// not VB run-time errors and pass through, except running out of memory, which is VB's error 7.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/vb/Error.h"

namespace ErrorReport {

// The report's text and title.
std::string Text(const vb::Error& error, std::string_view source, long line);
std::string Title();

// Shows the report and answers ui::vbAbort, ui::vbRetry or ui::vbIgnore.
int Show(const vb::Error& error, std::string_view source, long line);
// The same with the error's own Source and Line.
int Show(const vb::Error& error);

struct Step {
    long Line;
    std::function<bool()> Run;

    template <typename F> Step(long line, F action) : Line(line) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>)
            Run = [action]() mutable {
                action();
                return true;
            };
        else
            Run = [action]() mutable { return static_cast<bool>(action()); };
    }
};

// A run that a report ended (answered Abort) did not do its work: every program with the report ends
// with a non-zero exit code then. The first such report of the process, on one line for the terminal
// ("Error 6: Overflow, at line 1080 in Plindor: frmBuilder.mnuFileBuild_Click"); "" when no report
// was answered Abort.
std::string FirstAbort();

// Runs the steps in order under the report. True when every step ran or was ignored; false when the
// user chose Abort or a step left the procedure.
bool RunSteps(std::string_view source, std::initializer_list<Step> steps);

} // namespace ErrorReport
