#include "builder/FileNames.h"

#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

std::string GetFileFromPath(std::string_view path) {
    const std::string_view name = win::FileNameOf(path);
    return std::string(name.empty() ? path : name);
}

namespace {

// True when the file can be opened for reading (without blocking, as a pipe would); nothing is read.
bool Readable(const std::string& file) {
    try {
        return win::ReadBoundedFile(win::ToNative(file), 0).refusal != win::ReadRefusal::NotRegularFile;
    } catch (const vb::Error&) {
        return false;
    }
}

} // namespace

std::string GetFileAmmendedTime(const std::string& file) {
    try {
        const int attributes = win::GetAttr(file);
        if ((attributes & (win::vbDirectory | win::vbHidden | win::vbSystem)) != 0)
            return "Not Found";
        if (!Readable(file))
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

std::size_t ByteOrderMarkLength(std::string_view text) {
    return text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
}

bool SamePath(std::string_view a, std::string_view b) {
    return vb::StrComp(a, b, vb::vbTextCompare) == 0;
}
