#pragma once
// The RegExp object (New RegExp, or CreateObject("VBScript.RegExp")) on PCRE2.
//
// Properties Pattern, Global, IgnoreCase, Multiline; methods Test(text), Replace(text, with) and
// Execute(text), which answers a Matches collection (Count, Item(i) as the default, For Each) of
// Match objects (Value as the default, FirstIndex from 0, Length, SubMatches: Count, Item(i)).
// In a replacement, $1..$99 stand for the groups, $& for the match, $` and $' for the text before
// and after it, $$ for "$".
//
// The pattern syntax is VBScript's JavaScript-like one: PCRE2 is set to treat \u, \x and [^]
// as JavaScript does and to match an unset group's back-reference as empty; "." matches anything
// but a line break, and with Multiline ^ and $ match at CR and LF too. Texts are the narrow code
// page's bytes. A pattern PCRE2 rejects raises VBScript's 5017..5021.
//
// Bounded backtracking: each match may take at most kMatchLimit steps of PCRE2's matcher (and a
// bounded depth), so that a hostile pattern such as (a+)+b on a long text cannot hang the host; past
// it the call raises error 5 "Regular expression too complex" instead of answering wrongly.
//
// Limits: the matches found, a Replace's result and an Execute's collection count against the
// script's memory limit (error 7), and the walk over the matches reads the run's time-out now and
// then, so that a text of millions of matches cannot hold the host past either.
#include "platform/script/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace script {

namespace objects {
template <typename T> class MemberTable;
}

class RegExp final : public Object {
public:
    static constexpr std::uint32_t kMatchLimit = 1000000;
    static constexpr std::uint32_t kDepthLimit = 10000;

    explicit RegExp(MeterRef meter);
    ~RegExp() override;
    RegExp(const RegExp&) = delete;
    RegExp& operator=(const RegExp&) = delete;

    std::string TypeName() const override { return "IRegExp2"; }
    Value Invoke(const std::string& member, std::vector<Value>& args) override;
    void Assign(const std::string& member, std::vector<Value>& args, const Value& value, bool isSet) override;
    bool HasMember(const std::string& member) const override;
    void AttachMeter(const MeterRef& meter) override {
        if (!m_meter)
            m_meter = meter;
    }

    struct Found {
        std::size_t start{0}, length{0};
        std::vector<std::pair<bool, std::pair<std::size_t, std::size_t>>> groups; // set, (start, length)
    };

private:
    static const objects::MemberTable<RegExp>& Members();
    void Compile();
    // The matches in text: all of them with Global, else the first.
    std::vector<Found> Matches(const std::string& text);
    std::string Replace(const std::string& text, const std::string& with);
    Value Test(const std::string& text);
    Value Execute(const std::string& text);

    MeterRef m_meter;
    std::string m_pattern;
    bool m_global{false};
    bool m_ignoreCase{false};
    bool m_multiline{false};
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled; // null until used, and after a property changes
};

} // namespace script
