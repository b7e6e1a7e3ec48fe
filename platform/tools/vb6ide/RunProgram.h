#pragma once
// Test helper: runs a program as a process and collects what it printed.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace vb6ide::test {

struct Run {
    int exitCode{-1};
    std::string output; // standard output and error together
};

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program with the arguments (no shell words are interpreted) and standard input empty,
// in the working folder when one is given.
inline Run RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workingFolder = {}) {
    std::string command =
        workingFolder.empty() ? std::string() : "cd " + Quote(workingFolder.string()) + " && ";
    command += Quote(program);
    for (const auto& arg : args)
        command += " " + Quote(arg);
    command += " 2>&1 </dev/null";
    Run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

} // namespace vb6ide::test
