#include "platform/vbide/FrxFile.h"

#include "platform/vb/Text.h"

#include <cstdint>
#include <cstdlib>

namespace vbide::frx {

namespace {

std::uint32_t ReadLittle(const std::string& bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size && at + i < bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

} // namespace

std::optional<std::size_t> Offset(std::string_view reference) {
    auto colon = reference.rfind("\":");
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto digits = std::string(vb::TrimBlanks(reference.substr(colon + 2)));
    char* end = nullptr;
    auto offset = std::strtoul(digits.c_str(), &end, 16);
    if (digits.empty() || *end != '\0')
        return std::nullopt;
    return offset;
}

std::string Record(const std::string& bytes, std::string_view reference) {
    auto offset = Offset(reference);
    if (!offset || *offset >= bytes.size())
        return {};
    auto at = *offset;
    if (at + 12 <= bytes.size() && bytes.compare(at + 4, 4, std::string("lt\0\0", 4)) == 0) {
        auto size = ReadLittle(bytes, at + 8, 4);
        return at + 12 + size <= bytes.size() ? bytes.substr(at + 12, size) : std::string();
    }
    if (at + 4 <= bytes.size()) {
        auto size = ReadLittle(bytes, at, 4);
        return at + 4 + size <= bytes.size() ? bytes.substr(at + 4, size) : std::string();
    }
    return {};
}

std::string Text(const std::string& bytes, std::string_view reference) {
    auto offset = Offset(reference);
    if (!offset || *offset >= bytes.size())
        return {};
    auto at = *offset;
    if (at >= bytes.size())
        return {};
    std::size_t length = static_cast<unsigned char>(bytes[at]);
    std::size_t start = at + 1;
    if (length == 0xFF) {
        length = ReadLittle(bytes, at + 1, 2);
        start = at + 3;
    }
    return start + length <= bytes.size() ? bytes.substr(start, length) : std::string();
}

std::vector<std::string> List(const std::string& bytes, std::string_view reference) {
    auto offset = Offset(reference);
    std::vector<std::string> items;
    if (!offset || *offset >= bytes.size())
        return items;
    auto at = *offset;
    if (at + 2 > bytes.size())
        return items;
    auto count = ReadLittle(bytes, at, 2);
    at += 2;
    for (std::uint32_t i = 0; i < count && at + 2 <= bytes.size(); ++i) {
        auto length = ReadLittle(bytes, at, 2);
        at += 2;
        if (at + length > bytes.size())
            break;
        items.push_back(bytes.substr(at, length));
        at += length;
    }
    return items;
}

} // namespace vbide::frx
