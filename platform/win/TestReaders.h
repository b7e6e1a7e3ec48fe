#pragma once
// For tests of the readers of files a user names: the four kinds of file each reader is given (a
// named pipe without a writer, a device without an end, a sparse file over the reader's bound, an
// ordinary file), and a child process to read them in, so that a reader that waits or reads on
// fails its test instead of hanging the suite.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/vb/Error.h"

namespace win::testing {

// What `work` answers, run in a child process that an alarm ends after `seconds`: its text, "error
// N: description" for a vb::Error, "exception: what" for another; "killed by signal N" or "exited
// with N" when the child does not finish (a wait on a pipe, memory running out on a device).
inline std::string InChild(const std::function<std::string()>& work, unsigned seconds = 30) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(seconds);
        std::string answer;
        try {
            answer = work();
        } catch (const vb::Error& error) {
            answer = "error " + std::to_string(error.Number()) + ": " + error.Description();
        } catch (const std::exception& error) {
            answer = std::string("exception: ") + error.what();
        }
        for (std::size_t done = 0; done < answer.size();) {
            const auto n = ::write(channel[1], answer.data() + done, answer.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return "exited with " + std::to_string(WEXITSTATUS(status));
    return answer;
}

// The kinds of file a reader is given, made at `file` (whose folder exists).
enum class FileKind { Fifo, EndlessDevice, SparseOverBound, Ordinary };

inline const char* NameOf(FileKind kind) {
    switch (kind) {
    case FileKind::Fifo:
        return "a named pipe";
    case FileKind::EndlessDevice:
        return "/dev/zero";
    case FileKind::SparseOverBound:
        return "a sparse file over the bound";
    case FileKind::Ordinary:
        return "an ordinary file";
    }
    return "";
}

inline const std::vector<FileKind>& AllFileKinds() {
    static const std::vector<FileKind> kinds{FileKind::Fifo, FileKind::EndlessDevice,
                                             FileKind::SparseOverBound, FileKind::Ordinary};
    return kinds;
}

// Makes the file: the ordinary one holds `content`; the sparse one starts with it and is one byte
// longer than `bound` (no disk is used for the rest); the device is a link to /dev/zero.
inline void MakeFile(FileKind kind, const std::filesystem::path& file, const std::string& content,
                     std::size_t bound) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    switch (kind) {
    case FileKind::Fifo:
        ::mkfifo(file.c_str(), 0600);
        return;
    case FileKind::EndlessDevice:
        std::filesystem::create_symlink("/dev/zero", file);
        return;
    case FileKind::SparseOverBound:
    case FileKind::Ordinary:
        std::ofstream(file, std::ios::binary) << content;
        if (kind == FileKind::SparseOverBound)
            std::filesystem::resize_file(file, bound + 1);
        return;
    }
}

} // namespace win::testing
