#pragma once
// VB's "On Error Resume Next" for one statement, in one place:
//
//   vb::ResumeNext([&] { control.SetTop(0); });                 // a run-time error skips the statement
//   if (auto error = vb::ResumeNextReporting([&] { ... }))      // the same, telling what skipped it
//       status.push_back(error->Description());
//
// A run-time error is a vb::Error, and running out of memory (std::bad_alloc) is VB's error 7, "Out
// of memory", as everywhere else (the standard error report says so too); both skip the statement.
// Any other exception is not a VB run-time error and passes through.
#include <new>
#include <optional>
#include <utility>

#include "platform/vb/Error.h"

namespace vb {

// Runs the statement; answers the run-time error that skipped it, or nothing when it ran through.
template <typename Statement> std::optional<Error> ResumeNextReporting(Statement&& statement) {
    try {
        statement();
        return std::nullopt;
    } catch (const Error& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return Error(err::OutOfMemory);
    }
}

// Runs the statement; a run-time error skips it.
template <typename Statement> void ResumeNext(Statement&& statement) {
    (void)ResumeNextReporting(std::forward<Statement>(statement));
}

} // namespace vb
