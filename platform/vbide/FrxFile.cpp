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

// Where a record's data lies in the file.
struct Span {
    std::size_t start;
    std::size_t size;
};

// The offset of a reference that points into the file; nullopt for one that cannot be parsed or
// points past the file's end.
std::optional<std::size_t> OffsetIn(const std::string& bytes, std::string_view reference) {
    auto offset = Offset(reference);
    return offset && *offset < bytes.size() ? offset : std::nullopt;
}

// A binary record's data; nullopt when the file ends before it does. A picture's header is known
// by its "lt\0\0" before the file ends within it.
std::optional<Span> RecordAt(const std::string& bytes, std::size_t at) {
    if (at + 8 <= bytes.size() && bytes.compare(at + 4, 4, std::string("lt\0\0", 4)) == 0) {
        const std::size_t size = ReadLittle(bytes, at + 8, 4);
        return at + 12 <= bytes.size() && at + 12 + size <= bytes.size() ? std::optional(Span{at + 12, size})
                                                                         : std::nullopt;
    }
    if (at + 4 <= bytes.size()) {
        const std::size_t size = ReadLittle(bytes, at, 4);
        return at + 4 + size <= bytes.size() ? std::optional(Span{at + 4, size}) : std::nullopt;
    }
    return std::nullopt;
}

// A text record's text; nullopt when the file ends before it does.
std::optional<Span> TextAt(const std::string& bytes, std::size_t at) {
    std::size_t length = static_cast<unsigned char>(bytes[at]);
    std::size_t start = at + 1;
    if (length == 0xFF) {
        length = ReadLittle(bytes, at + 1, 2);
        start = at + 3;
    }
    return start + length <= bytes.size() ? std::optional(Span{start, length}) : std::nullopt;
}

// A list record's items, read up to where the file ends; false when it ends before the list does.
bool ListAt(const std::string& bytes, std::size_t at, std::vector<std::string>* items) {
    if (at + 2 > bytes.size())
        return false;
    const auto count = ReadLittle(bytes, at, 2);
    at += 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 2 > bytes.size())
            return false;
        const auto length = ReadLittle(bytes, at, 2);
        at += 2;
        if (at + length > bytes.size())
            return false;
        if (items)
            items->push_back(bytes.substr(at, length));
        at += length;
    }
    return true;
}

std::string BytesOf(const std::string& bytes, const std::optional<Span>& span) {
    return span ? bytes.substr(span->start, span->size) : std::string();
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
    auto at = OffsetIn(bytes, reference);
    return at ? BytesOf(bytes, RecordAt(bytes, *at)) : std::string();
}

std::string Text(const std::string& bytes, std::string_view reference) {
    auto at = OffsetIn(bytes, reference);
    return at ? BytesOf(bytes, TextAt(bytes, *at)) : std::string();
}

std::vector<std::string> List(const std::string& bytes, std::string_view reference) {
    std::vector<std::string> items;
    if (auto at = OffsetIn(bytes, reference))
        ListAt(bytes, *at, &items);
    return items;
}

bool Holds(const std::string& bytes, std::string_view property, std::string_view reference) {
    auto at = OffsetIn(bytes, reference);
    if (!at)
        return false;
    const auto value = vb::TrimLeftBlanks(reference);
    if (!value.empty() && value.front() == '$')
        return TextAt(bytes, *at).has_value();
    if (vb::EqualsNoCase(property, "List"))
        return ListAt(bytes, *at, nullptr);
    if (vb::EqualsNoCase(property, "ItemData"))
        return true;
    return RecordAt(bytes, *at).has_value();
}

} // namespace vbide::frx
