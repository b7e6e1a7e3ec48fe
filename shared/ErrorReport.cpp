/*
 * Shows a vb::Error as the standard Abort/Retry/Ignore message box, titled with the application's
 * title, and runs a procedure's numbered steps under it. RunSteps runs a failing step again on
 * Retry, goes past it on Ignore and stops the procedure on Abort. The first abort is also kept as
 * one line for FirstAbort.
 */
#include "shared/ErrorReport.h"

#include <mutex>
#include <new>

#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"

namespace ErrorReport {

std::string Text(const vb::Error& error, std::string_view source, long line) {
    return "Error " + std::to_string(error.Number()) + ": \r\n" + error.Description() +
           "\r\nOccurred at line " + std::to_string(line) + "in " + vb::App().Title() + std::string(source);
}

std::string Title() {
    return vb::App().Title() + " Error.";
}

namespace {

std::mutex abortGuard;
std::string firstAbort;

void NoteAbort(const vb::Error& error, std::string_view source, long line) {
    const std::scoped_lock lock(abortGuard);
    // Only the first abort is kept; later ones leave it as it is.
    if (firstAbort.empty())
        firstAbort = "Error " + std::to_string(error.Number()) + ": " + error.Description() + ", at line " +
                     std::to_string(line) + " in " + vb::App().Title() + std::string(source);
}

} // namespace

int Show(const vb::Error& error, std::string_view source, long line) {
    const int answer =
        ui::MsgBox(Text(error, source, line), ui::vbAbortRetryIgnore + ui::vbExclamation, Title());
    if (answer == ui::vbAbort)
        NoteAbort(error, source, line);
    return answer;
}

std::string FirstAbort() {
    const std::scoped_lock lock(abortGuard);
    return firstAbort;
}

int Show(const vb::Error& error) {
    return Show(error, error.Source(), error.Line());
}

namespace {

// Runs one step until it passes, is ignored or is abandoned. Answers whether the procedure goes on.
bool RunStep(std::string_view source, const Step& step) {
    // Any answer other than Abort or Ignore runs the same step again. A std::bad_alloc is reported
    // as the out-of-memory error, while any other exception type leaves the procedure.
    for (;;) {
        int answer = ui::vbIgnore;
        try {
            return step.Run();
        } catch (const vb::Error& error) {
            answer = Show(error, source, step.Line);
        } catch (const std::bad_alloc&) {
            answer = Show(vb::Error(vb::err::OutOfMemory), source, step.Line);
        }
        if (answer == ui::vbAbort)
            return false;
        if (answer == ui::vbIgnore)
            return true;
    }
}

} // namespace

bool RunSteps(std::string_view source, std::initializer_list<Step> steps) {
    for (const Step& step : steps)
        if (!RunStep(source, step))
            return false;
    return true;
}

} // namespace ErrorReport
