#pragma once
// VB6's own command-line switches, which make the environment a compiler for build scripts:
//
//   vb6ide "project.vbp" /make /out "log" [/outdir "folder"]
//   vb6ide "project.vbp" /run
//
// /make opens the project (without add-ins or a user), runs the structure check of every module and,
// when it passes, writes the compiled file (into /outdir when given) and registers it. The log file
// then holds the check's message, if any, and the line "Build of '<compiled file>' succeeded." or
// "... failed."; without /out it goes to standard output. A file the make needs that cannot be read
// (a component, or a form's .frx) fails it, the log naming the file and the reason; a related
// document, which nothing compiles, gets a line of its own before the build's
// (VBProject::PassedOver) and the make goes on. A stream named as the log ("-",
// /dev/stdout, /dev/stderr, /dev/fd/N) gets the lines at its descriptor, after what it holds (a
// shell's ">> all.log" keeps the file's earlier lines). Exit code 0 on success, 1 on failure.
// A group (.vbg) makes every project in the group's order, as the environment's group build does,
// one log line each, and stops at the first project that fails.
// /run opens the project and ends when the environment closes, which is at once since nobody is
// there to use it. Switches take "/" or "-" and any case; paths may be native or Windows paths.
#include <optional>
#include <string>
#include <vector>

namespace vb6ide {

struct VbCommandLine {
    std::string project;
    bool make{false};
    bool run{false};
    std::string log;
    std::string outdir;
};

// Nothing when the arguments hold neither /make nor /run. Raises std::invalid_argument for a switch
// without its value, /out or /outdir without /make (with /run alone too), or a missing project.
std::optional<VbCommandLine> ParseVbCommandLine(const std::vector<std::string>& args);
int RunVbCommandLine(const VbCommandLine& command);

} // namespace vb6ide
