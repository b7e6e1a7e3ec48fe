/*
 * Turns the Variant arguments of Collection's Add, Item and Remove into case-folded keys or
 * CLng-rounded indexes, raising error 13 for kinds that are neither.
 */
#include "platform/vb/Collection.h"

#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"

namespace vb::detail {

std::string FoldKey(std::string_view key) {
    return LCase(key);
}

IndexOrKey ReadIndexOrKey(const Variant& value) {
    if (const auto* text = value.String())
        return {FoldKey(*text), 0};
    // Text was handled above; Empty and numbers go on to CLng as an index.
    if (value.IsObject() || value.IsNull())
        Raise(err::TypeMismatch);
    return {std::nullopt, CLng(value)};
}

std::optional<std::string> ReadKey(const Variant& value) {
    if (value.IsEmpty())
        return std::nullopt;
    const auto* text = value.String();
    if (!text)
        Raise(err::TypeMismatch);
    return FoldKey(*text);
}

} // namespace vb::detail
