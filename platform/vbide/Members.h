#pragma once
// vbide::Members: the members of a code module (procedures, properties, module-level variables,
// events, constants and Declare statements), a snapshot taken by CodeModule::Members().
//
// Rules of the stand-in:
//   - Order: the order of the declarations in the module.
//   - A property with several accessors (Get, Let, Set) is one member; its CodeLocation is the
//     declaration line of the first accessor in the module.
//   - Declare statements are methods. Members of Type and Enum blocks are not module members.
//   - Scope: Private 1, Public 2, Friend 3. Without a keyword, Sub, Function, Property, Event and
//     Declare are public; Dim and Const are private.
//   - Description: the text of the hidden line 'Attribute <name>.VB_Description = "..."', if any.
//   - CodeLocation: the (first physical) line where the member is declared.
//   - Item takes a position from 1 or a name (any case); anything else raises error 9.
#include <string>
#include <string_view>
#include <vector>

namespace vbide {

inline constexpr long vbext_mt_Method = 1;
inline constexpr long vbext_mt_Property = 2;
inline constexpr long vbext_mt_Variable = 3;
inline constexpr long vbext_mt_Event = 4;
inline constexpr long vbext_mt_Const = 5;

inline constexpr long vbext_Private = 1;
inline constexpr long vbext_Public = 2;
inline constexpr long vbext_Friend = 3;

struct Member {
    std::string Name;
    long Type{vbext_mt_Method};
    long Scope{vbext_Public};
    long CodeLocation{0};
    std::string Description;
    bool Static{false};
};

class Members {
public:
    Members() = default;
    explicit Members(std::vector<Member> items) : m_items(std::move(items)) {}

    long Count() const { return static_cast<long>(m_items.size()); }
    const Member& Item(long index) const;
    const Member& Item(std::string_view name) const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<Member> m_items;
};

} // namespace vbide
