/*
 * Runs the scripting RegExp object on PCRE2. The setters in the member table store the pattern and
 * flags and drop the compiled form. Compile then rebuilds the PCRE2 code, a match context with
 * step and depth limits, and match data on the next use. Matches walks the text and records each
 * match's span and group spans as Found records, checking the meter's room and time every
 * kMatchesPerCheck matches. Replace, Test and Execute all start from Matches: Replace expands the
 * template between matches, Test turns Global off for one call, and Execute wraps each Found in a
 * MatchObject inside metered lists.
 */
#include "platform/script/RegExp.h"

#include "platform/script/Errors.h"
#include "platform/script/ObjectHelpers.h"
#include "platform/script/Operators.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace script {

namespace {

using objects::NoMember;
using objects::Raise;

// A Null argument becomes empty text without going through ToText; any other value is converted by
// ToText.
std::string TextArg(const Value& v) {
    return v.IsNull() ? std::string() : ToText(v);
}

// VBScript's number for what PCRE2 found wrong with a pattern.
long CompileErrorNumber(int code) {
    // Only the quantifier, square bracket, closing parenthesis and range order codes get their own
    // numbers; every other PCRE2 compile code falls back to err::RegExpSyntax.
    switch (code) {
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
    case PCRE2_ERROR_QUANTIFIER_INVALID:
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
        return 5018;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        return 5019;
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        return 5020;
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
        return 5021;
    default:
        return err::RegExpSyntax;
    }
}

// A finished match: its text, where it starts and its groups.
class MatchObject final : public Object {
public:
    // Execute builds these: the matched text as a Value, its byte offset in the searched text, and
    // a shared list holding one Value per group.
    MatchObject(Value value, long firstIndex, ObjectPtr subMatches)
        : m_value(std::move(value)), m_firstIndex(firstIndex), m_subMatches(std::move(subMatches)) {}
    std::string TypeName() const override { return "IMatch2"; }
    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        return Members().Invoke(*this, member, args);
    }
    // Every assignment raises through NoMember, so all four properties are read-only.
    void Assign(const std::string& member, std::vector<Value>&, const Value&, bool) override {
        NoMember(member);
    }

private:
    // Properties without arguments; Value is the default. m.SubMatches(i) reads SubMatches's
    // default member.
    static const objects::MemberTable<MatchObject>& Members() {
        using Args = std::vector<Value>;
        // Length is not stored: it is read from the byte size of the stored text each time, so it
        // always agrees with Value.
        static constexpr objects::Member<MatchObject> rows[] = {
            {"value", 0, 0, [](MatchObject& m, Args&) { return m.m_value; }, nullptr, true},
            {"firstindex", 0, 0,
             [](MatchObject& m, Args&) { return Value(static_cast<std::int32_t>(m.m_firstIndex)); }, nullptr},
            {"length", 0, 0,
             [](MatchObject& m, Args&) { return Value(static_cast<std::int32_t>(m.m_value.Str().size())); },
             nullptr},
            {"submatches", 0, 0, [](MatchObject& m, Args&) { return Value(m.m_subMatches); }, nullptr},
        };
        // The table is static and built once, so all MatchObjects share it.
        static constexpr objects::MemberTable<MatchObject> table{rows};
        return table;
    }

    Value m_value;
    long m_firstIndex;
    ObjectPtr m_subMatches;
};

} // namespace

// Owns the three PCRE2 objects and frees them in the reverse order of creation; PCRE2's free
// functions accept null, so a half-built Compiled is freed too.
struct RegExp::Compiled {
    pcre2_code* code{nullptr};
    pcre2_match_context* context{nullptr};
    pcre2_match_data* data{nullptr};
    ~Compiled() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

RegExp::RegExp(MeterRef meter) : m_meter(std::move(meter)) {}
RegExp::~RegExp() = default;

// The cached compile is kept until a setter resets m_compiled, and then the next Test, Replace or
// Execute rebuilds it from the current pattern and flags.
void RegExp::Compile() {
    if (m_compiled)
        return;
    // The build happens in a local unique_ptr, so if pcre2_compile fails and Raise throws,
    // m_compiled stays null and the partial object is freed.
    auto compiled = std::make_unique<Compiled>();
    std::uint32_t options = PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;
    if (m_ignoreCase)
        options |= PCRE2_CASELESS;
    if (m_multiline)
        options |= PCRE2_MULTILINE;
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    // With ANYCRLF, a CR, an LF or a CRLF each ends a line, for "." and for Multiline's ^ and $.
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The pattern is passed with an explicit length, so an embedded NUL byte is part of the
    // pattern.
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(), options,
                                   &error, &offset, cc);
    // The compile context is needed only while compiling, so it is freed whether or not compiling
    // succeeded.
    pcre2_compile_context_free(cc);
    if (!compiled->code)
        Raise(CompileErrorNumber(error));
    compiled->context = pcre2_match_context_create(nullptr);
    // The limits sit on the match context, so a pcre2_match call that exceeds them returns
    // MATCHLIMIT or DEPTHLIMIT, which Matches turns into error 5.
    pcre2_set_match_limit(compiled->context, kMatchLimit);
    pcre2_set_depth_limit(compiled->context, kDepthLimit);
    // The match data is sized from the pattern, so its ovector has a pair for the whole match and
    // for each capture group.
    compiled->data = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    m_compiled = std::move(compiled);
}

namespace {

// How often the walk over the matches looks at the limits.
constexpr std::size_t kMatchesPerCheck = 1024;

// What one match found takes, its groups and the vector's spare room included.
std::size_t FoundBytes(std::size_t groups) {
    // The factor 2 allows for a vector that has doubled its capacity. For example, with 2 groups
    // one match counts 2 * (sizeof(Found) + 2 * sizeof(group pair)).
    return 2 * (sizeof(RegExp::Found) + groups * sizeof(decltype(RegExp::Found::groups)::value_type));
}

// What one match of an Execute takes beyond its texts: the Match, its SubMatches list, their values
// and the shared pointers' blocks.
std::size_t MatchObjectBytes(std::size_t groups) {
    // This is a fixed 256-byte estimate plus one Value per group and three more. For 2 groups that
    // is 256 + 5 * sizeof(Value).
    return 256 + (groups + 3) * sizeof(Value);
}

} // namespace

std::vector<RegExp::Found> RegExp::Matches(const std::string& text) {
    Compile();
    std::vector<Found> found;
    std::size_t at = 0;
    // The loop runs while at <= size so that an empty match at the very end is found. For example,
    // "a*" on "b" matches empty at 0, then at becomes 1 and matches empty at 1, then at becomes 2
    // and the walk stops: two matches.
    while (at <= text.size()) {
        // The whole subject is passed with the start offset at, so lookbehinds and ^ still see the
        // text before at.
        const int rc = pcre2_match(m_compiled->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                   at, 0, m_compiled->data, m_compiled->context);
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        // Step, depth and heap limits raise error 5; any other matcher failure raises
        // err::RegExpSyntax.
        if (rc < 0) {
            if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
                throw vb::Error(vb::err::InvalidProcedureCall, "Regular expression too complex");
            Raise(err::RegExpSyntax);
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_compiled->data);
        Found f;
        f.start = ov[0];
        f.length = ov[1] - ov[0];
        std::uint32_t groups = 0;
        pcre2_pattern_info(m_compiled->code, PCRE2_INFO_CAPTURECOUNT, &groups);
        for (std::uint32_t g = 1; g <= groups; ++g) {
            // rc is one more than the highest group that was set. For (a)|(b) on "a", rc is 2, so
            // group 2 (g=2, not < 2) is unset. On "b", rc is 3 and group 1's ovector entry is
            // PCRE2_UNSET.
            const bool set = static_cast<int>(g) < rc && ov[2 * g] != PCRE2_UNSET;
            // An unset group is stored as (false, (0, 0)), so callers can tell it from an empty
            // group that was set.
            f.groups.push_back({set, {set ? ov[2 * g] : 0, set ? ov[2 * g + 1] - ov[2 * g] : 0}});
        }
        found.push_back(std::move(f));
        // The meter is consulted only on each 1024th match. At 2048 matches it is charged for all
        // 2048 Found records at once, not just the last 1024.
        if (m_meter && found.size() % kMatchesPerCheck == 0) {
            m_meter->CheckRoom(found.size() * FoundBytes(groups));
            m_meter->CheckTime();
        }
        // Without Global, the first match ends the walk.
        if (!m_global)
            break;
        // After a match that ends at 5, the next search starts at 5. After an empty match at 3, it
        // starts at 4, so the loop cannot find the same empty match forever.
        at = ov[1] > ov[0] ? ov[1] : ov[1] + 1; // an empty match moves on by one
    }
    return found;
}

std::string RegExp::Replace(const std::string& text, const std::string& with) {
    const std::vector<Found> found = Matches(text);
    std::string out;
    std::size_t done = 0;
    std::size_t checked = 0;
    for (const Found& f : found) {
        // done never passes f.start, because each search starts at or after the previous match's
        // end, so the matches come in order and do not overlap.
        out.append(text, done, f.start - done);
        for (std::size_t i = 0; i < with.size(); ++i) {
            const char c = with[i];
            // A '$' as the template's last character, and every character other than '$', are
            // copied as they are.
            if (c != '$' || i + 1 >= with.size()) {
                out += c;
                continue;
            }
            const char n = with[i + 1];
            if (n == '$') {
                out += '$';
                ++i;
            } else if (n == '&') {
                out.append(text, f.start, f.length);
                ++i;
            } else if (n == '`') {
                // $` copies from the start of the whole text, not from the previous match's end.
                out.append(text, 0, f.start);
                ++i;
            } else if (n == '\'') {
                // $' copies from this match's end to the end of the whole text, including the
                // later matches.
                out.append(text, f.start + f.length, std::string::npos);
                ++i;
            } else if (n >= '0' && n <= '9') {
                // A second digit is taken only when the two-digit number names an existing group.
                // With 12 groups, "$12" is group 12. With 5 groups, "$12" is group 1 followed by a
                // literal "2", and "$05" is group 5.
                std::size_t g = static_cast<std::size_t>(n - '0');
                std::size_t used = 1;
                if (i + 2 < with.size() && with[i + 2] >= '0' && with[i + 2] <= '9') {
                    const std::size_t two = g * 10 + static_cast<std::size_t>(with[i + 2] - '0');
                    if (two >= 1 && two <= f.groups.size()) {
                        g = two;
                        used = 2;
                    }
                }
                if (g >= 1 && g <= f.groups.size()) {
                    const auto& grp = f.groups[g - 1];
                    // An unset group adds nothing, but its reference is still consumed.
                    if (grp.first)
                        out.append(text, grp.second.first, grp.second.second);
                    i += used;
                } else {
                    // For a number with no such group (for example "$0"), the '$' is copied, and
                    // the digits are copied on the next passes.
                    out += c;
                }
            } else {
                out += c;
            }
        }
        // The next stretch of copied text starts just past this match.
        done = f.start + f.length;
        if (m_meter) {
            // Room is checked after every match against the result built so far; time is checked
            // only on each 1024th match.
            m_meter->CheckRoom(out.size());
            if (++checked % kMatchesPerCheck == 0)
                m_meter->CheckTime();
        }
    }
    // The text after the last match is copied; with no matches the result equals the input.
    out.append(text, done, std::string::npos);
    return out;
}

// Global is not a compile option, so clearing it here does not make Compile rebuild anything.
Value RegExp::Test(const std::string& text) {
    const bool global = m_global;
    m_global = false; // Test looks for the first match only
    // The guard puts Global back whether Matches returns or throws.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_global, global};
    return Value(!Matches(text).empty());
}

Value RegExp::Execute(const std::string& text) {
    const std::vector<Found> found = Matches(text);
    // Every Found from one compiled pattern has the same group count, so the first match's cost
    // stands for all of them. The total is charged before any object is built.
    const std::size_t eachBytes = found.empty() ? 0 : MatchObjectBytes(found.front().groups.size());
    if (m_meter)
        m_meter->CheckRoom(found.size() * eachBytes);
    std::vector<Value> matches;
    matches.reserve(found.size());
    for (const Found& f : found) {
        // The time is checked before the 1st, 1025th, 2049th match and so on.
        if (m_meter && matches.size() % kMatchesPerCheck == 0)
            m_meter->CheckTime();
        std::vector<Value> groups;
        for (const auto& g : f.groups)
            groups.push_back(g.first ? Value::Text(text.substr(g.second.first, g.second.second), m_meter)
                                     : Value());
        matches.push_back(Value(ObjectPtr(std::make_shared<MatchObject>(
            Value::Text(text.substr(f.start, f.length), m_meter), static_cast<long>(f.start),
            std::make_shared<objects::ListObject>("ISubMatches", std::move(groups))))));
    }
    // The collection receives the meter together with the same byte estimate that was charged
    // above.
    return Value(ObjectPtr(std::make_shared<objects::ListObject>("IMatchCollection2", std::move(matches),
                                                                 m_meter, found.size() * eachBytes)));
}

// The members: one row each, walked by HasMember, Invoke and Assign. Setting a property drops the
// compiled pattern.
const objects::MemberTable<RegExp>& RegExp::Members() {
    using Args = std::vector<Value>;
    // Each setter resets m_compiled, so the next Test, Replace or Execute compiles again with the
    // new settings.
    static constexpr objects::Member<RegExp> rows[] = {
        {"pattern", 0, 0, [](RegExp& r, Args&) { return Value::Text(r.m_pattern); },
         [](RegExp& r, Args&, const Value& value) {
             r.m_pattern = TextArg(value);
             r.m_compiled.reset();
         },
         true},
        {"global", 0, 0, [](RegExp& r, Args&) { return Value(r.m_global); },
         [](RegExp& r, Args&, const Value& value) {
             r.m_global = ToBool(value);
             r.m_compiled.reset();
         }},
        {"ignorecase", 0, 0, [](RegExp& r, Args&) { return Value(r.m_ignoreCase); },
         [](RegExp& r, Args&, const Value& value) {
             r.m_ignoreCase = ToBool(value);
             r.m_compiled.reset();
         }},
        {"multiline", 0, 0, [](RegExp& r, Args&) { return Value(r.m_multiline); },
         [](RegExp& r, Args&, const Value& value) {
             r.m_multiline = ToBool(value);
             r.m_compiled.reset();
         }},
        {"test", 1, 1, [](RegExp& r, Args& a) { return r.Test(TextArg(a[0])); }, nullptr},
        {"replace", 2, 2,
         [](RegExp& r, Args& a) { return Value::Text(r.Replace(TextArg(a[0]), TextArg(a[1])), r.m_meter); },
         nullptr},
        {"execute", 1, 1, [](RegExp& r, Args& a) { return r.Execute(TextArg(a[0])); }, nullptr},
    };
    static constexpr objects::MemberTable<RegExp> table{rows};
    return table;
}

bool RegExp::HasMember(const std::string& member) const {
    return Members().Has(member);
}

Value RegExp::Invoke(const std::string& member, std::vector<Value>& args) {
    return Members().Invoke(*this, member, args);
}

// The isSet flag is ignored, so Set and Let assignments behave the same.
void RegExp::Assign(const std::string& member, std::vector<Value>& args, const Value& value, bool) {
    Members().Assign(*this, member, args, value);
}

} // namespace script
