#pragma once
// Small helpers for the run-time objects' late-bound members (Dictionary, RegExp, FileSystem).
#include "platform/script/Errors.h"
#include "platform/script/Operators.h"
#include "platform/script/Value.h"

#include <string>
#include <vector>

namespace script::objects {

[[noreturn]] inline void Raise(long number) {
    throw vb::Error(number, ScriptErrorText(number));
}

[[noreturn]] inline void NoMember(const std::string& member) {
    throw vb::Error(err::NoSuchMember, ScriptErrorText(err::NoSuchMember) + ": '" + member + "'");
}

// 450 unless exactly count arguments were given.
inline void ArgCount(const std::vector<Value>& args, std::size_t count) {
    if (args.size() != count)
        Raise(err::WrongArguments);
}

// 449 when the argument is missing.
inline const Value& Arg(const std::vector<Value>& args, std::size_t i) {
    if (args.size() <= i)
        Raise(err::ArgumentNotOptional);
    return args[i];
}

// A read-only list: Count, Item(i) from 0 (its default member) and For Each.
class ListObject final : public Object {
public:
    ListObject(std::string typeName, std::vector<Value> items)
        : m_typeName(std::move(typeName)), m_items(std::move(items)) {}
    std::string TypeName() const override { return m_typeName; }
    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        if (member == "count") {
            ArgCount(args, 0);
            return Value(static_cast<std::int32_t>(m_items.size()));
        }
        if (member.empty() || member == "item") {
            ArgCount(args, 1);
            const long i = ToLong(args[0]);
            if (i < 0 || static_cast<std::size_t>(i) >= m_items.size())
                Raise(vb::err::InvalidProcedureCall);
            return m_items[static_cast<std::size_t>(i)];
        }
        NoMember(member);
    }
    void Assign(const std::string& member, std::vector<Value>&, const Value&, bool) override {
        NoMember(member);
    }
    std::vector<Value> Elements() override { return m_items; }
    const std::vector<Value>& Items() const noexcept { return m_items; }

private:
    std::string m_typeName;
    std::vector<Value> m_items;
};

} // namespace script::objects
