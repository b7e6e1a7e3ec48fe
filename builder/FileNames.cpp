#include "builder/FileNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

std::string GetFileFromPath(std::string_view path) {
    const std::string_view name = win::FileNameOf(path);
    return std::string(name.empty() ? path : name);
}

std::string GetFileAmmendedTime(const std::string& file) {
    try {
        const int attributes = win::GetAttr(file);
        if ((attributes & (win::vbDirectory | win::vbHidden | win::vbSystem)) != 0)
            return "Not Found";
        std::ifstream in(win::ToNative(file), std::ios::binary);
        if (!in)
            return "N/A";
        return GetFileDateString(win::FileDateTime(file));
    } catch (const vb::Error&) {
        return "Not Found";
    }
}

std::string GetFileDateString(vb::Date stamp) {
    try {
        return vb::Format(vb::Variant(stamp), "dd/mm/yyyy hh:nn");
    } catch (const vb::Error&) {
        return {};
    }
}

bool SamePath(std::string_view a, std::string_view b) {
    return vb::StrComp(a, b, vb::vbTextCompare) == 0;
}

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const noexcept { return m_fd; }

private:
    int m_fd;
};

constexpr long kInvalidFileFormat = 321;

} // namespace

std::string ReadProjectFile(const std::string& path, std::string_view what) {
    const auto refuse = [&] {
        vb::Raise(kInvalidFileFormat, {}, "'" + path + "' is not " + std::string(what));
    };
    const auto native = win::ToNative(path);
    // Not blocking: opening a pipe must not wait for a writer.
    const Descriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0) {
        win::ReadFileBytes(native); // raises the error a missing or unreadable file gives
        refuse();
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > kMaxProjectFileSize)
        refuse();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const auto n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0)
            vb::Raise(vb::err::PathFileAccessError);
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxProjectFileSize) // it grew while read
            refuse();
    }
    return bytes;
}
