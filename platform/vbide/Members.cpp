/*
 * Finds a member of the snapshot by 1-based position or by name ignoring case, and raises error 9
 * for a position outside 1..Count or a name no member has.
 */
#include "platform/vbide/Members.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodeLexer.h"

namespace vbide {

const Member& Members::Item(long index) const {
    if (index < 1 || index > Count())
        vb::Raise(vb::err::SubscriptOutOfRange, "VBIDE.Members");
    return m_items[static_cast<std::size_t>(index - 1)];
}

const Member& Members::Item(std::string_view name) const {
    // A linear scan, so when two names differ only in case, the earlier member in declaration
    // order is the one returned.
    for (const auto& member : m_items) {
        if (vb::EqualsNoCase(member.Name, name))
            return member;
    }
    vb::Raise(vb::err::SubscriptOutOfRange, "VBIDE.Members");
}

} // namespace vbide
