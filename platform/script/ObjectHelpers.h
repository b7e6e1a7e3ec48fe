#pragma once
// Small helpers for the run-time objects' late-bound members (Dictionary, RegExp, FileSystem).
#include "platform/script/Errors.h"
#include "platform/script/Operators.h"
#include "platform/script/Value.h"

#include <span>
#include <string>
#include <string_view>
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

// The one rule for the number of arguments of a run-time object's member: outside [min, max] 450
// "Wrong number of arguments or invalid property assignment"; a required one left out ("d.Add , 1")
// 449 "Argument not optional".
inline void CheckArguments(const std::vector<Value>& args, int min, int max) {
    if (static_cast<int>(args.size()) < min || static_cast<int>(args.size()) > max)
        Raise(err::WrongArguments);
    for (int i = 0; i < min; ++i)
        if (args[static_cast<std::size_t>(i)].IsOmitted())
            Raise(err::ArgumentNotOptional);
}

// One member of a run-time object as its class's table names it: the lower-case name, the
// arguments a read or call takes (an assignment takes as many index arguments, then the value),
// and its handlers: get answers a read or a call (null for a write-only property: reading it is
// 450), let takes an assignment (null: 438, the object has no such property to assign). The
// default member also answers to the name "". A method is marked as one: given arguments it
// does not take, it is 450 without running, where a property that takes none passes them on to
// its value's default member (MemberTable::Invoke).
template <typename T> struct Member {
    std::string_view name;
    int minArgs;
    int maxArgs;
    Value (*get)(T& self, std::vector<Value>& args);
    void (*let)(T& self, std::vector<Value>& args, const Value& value);
    bool isDefault{false};
    bool isMethod{false};
};

// A class's members: the one list that HasMember, Invoke and Assign all walk.
template <typename T> class MemberTable {
public:
    constexpr MemberTable(std::span<const Member<T>> members) : m_members(members) {}

    const Member<T>* Find(const std::string& name) const {
        for (const Member<T>& m : m_members)
            if (name.empty() ? m.isDefault : m.name == name)
                return &m;
        return nullptr;
    }
    bool Has(const std::string& name) const { return Find(name) != nullptr; }

    // A property that takes no arguments, given some, reads the property and passes them to its
    // value's default member, as late binding does: folder.SubFolders("x") is
    // folder.SubFolders.Item("x"). A value that is no object takes none (450).
    Value Invoke(T& self, const std::string& name, std::vector<Value>& args) const {
        const Member<T>* m = Find(name);
        if (!m)
            NoMember(name);
        if (!m->get)
            Raise(err::WrongArguments);
        if (m->maxArgs == 0 && !args.empty() && !m->isMethod) {
            std::vector<Value> none;
            const Value value = m->get(self, none);
            if (!value.IsObject() || !value.Obj())
                Raise(err::WrongArguments);
            return value.Obj()->Invoke("", args);
        }
        CheckArguments(args, m->minArgs, m->maxArgs);
        return m->get(self, args);
    }
    void Assign(T& self, const std::string& name, std::vector<Value>& args, const Value& value) const {
        const Member<T>* m = Find(name);
        if (!m || !m->let)
            NoMember(name);
        CheckArguments(args, m->minArgs, m->maxArgs);
        m->let(self, args, value);
    }

private:
    std::span<const Member<T>> m_members;
};

// 449 when the argument is missing.
inline const Value& Arg(const std::vector<Value>& args, std::size_t i) {
    if (args.size() <= i)
        Raise(err::ArgumentNotOptional);
    return args[i];
}

// Bytes charged to a meter while the holder lives: charged when it is made (Abort with error 7
// when they do not fit, and nothing is charged), released when it goes. Without a meter, nothing.
class MeterCharge {
public:
    MeterCharge(MeterRef meter, std::size_t bytes) : m_meter(std::move(meter)), m_bytes(m_meter ? bytes : 0) {
        if (m_meter)
            m_meter->Charge(m_bytes);
    }
    ~MeterCharge() {
        if (m_meter)
            m_meter->Release(m_bytes);
    }
    MeterCharge(const MeterCharge&) = delete;
    MeterCharge& operator=(const MeterCharge&) = delete;

private:
    MeterRef m_meter;
    std::size_t m_bytes;
};

// A read-only list: Count, Item(i) from 0 (its default member) and For Each. With a meter, the
// bytes given stay charged to it while the list lives (Abort with error 7 when they do not fit).
class ListObject final : public Object {
public:
    ListObject(std::string typeName, std::vector<Value> items, MeterRef meter = nullptr,
               std::size_t bytes = 0)
        : m_typeName(std::move(typeName)), m_items(std::move(items)), m_charge(std::move(meter), bytes) {}
    ListObject(const ListObject&) = delete;
    ListObject& operator=(const ListObject&) = delete;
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
    MeterCharge m_charge;
};

} // namespace script::objects
