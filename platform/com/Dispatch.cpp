/*
 * Finds and invokes late-bound members of Dispatch objects, and provides the argument helpers
 * their handlers use. Members live in a case-insensitive map, while a separate vector keeps names
 * in first-declaration order so positions stay stable. Get, Let, Set and Call copy the arguments
 * or append the value to them, then go through Invoke, which picks the accessor by call type.
 */
#include "platform/com/Dispatch.h"

#include "platform/vb/Error.h"

#include <algorithm>

namespace com {

namespace {

[[noreturn]] void NotSupported(std::string_view name) {
    vb::Raise(vb::err::ObjectDoesntSupport, std::string(name));
}

constexpr long kArgumentNotOptional = 449;
constexpr long kWrongArgumentCount = 450;

} // namespace

const vb::Variant& Arg(const Args& args, std::size_t index) {
    if (index >= args.size())
        vb::Raise(kArgumentNotOptional);
    return args[index];
}

vb::Variant& Arg(Args& args, std::size_t index) {
    if (index >= args.size())
        vb::Raise(kArgumentNotOptional);
    return args[index];
}

vb::Variant OptionalArg(const Args& args, std::size_t index, vb::Variant fallback) {
    // An Empty argument counts as omitted, so a caller passing Empty for an optional argument gets
    // the fallback.
    if (index >= args.size() || args[index].IsEmpty())
        return fallback;
    return args[index];
}

void CheckArgCount(const Args& args, std::size_t most) {
    if (args.size() > most)
        vb::Raise(kWrongArgumentCount);
}

void Dispatch::Declare(std::string name, Member member) {
    // Redeclaring a name replaces all its accessors, but only a new name gets a position, so the
    // member keeps its first position.
    const auto [it, added] = m_members.insert_or_assign(name, std::move(member));
    if (added)
        m_order.push_back(std::move(name));
}

const Dispatch::Member& Dispatch::Find(std::string_view name) const {
    const auto it = m_members.find(name);
    if (it == m_members.end())
        NotSupported(name);
    return it->second;
}

bool Dispatch::HasMember(std::string_view name) const {
    return m_members.find(name) != m_members.end();
}

const std::string& Dispatch::MemberName(long position) const {
    // Positions run from 1: with three members, 1 to 3 are valid, while 0 and 4 raise 5.
    if (position < 1 || position > MemberCount())
        vb::Raise(vb::err::InvalidProcedureCall);
    return m_order[static_cast<std::size_t>(position - 1)];
}

vb::Variant Dispatch::Invoke(std::string_view name, CallType type, Args& args) {
    const Member& member = Find(name);
    switch (type) {
    case vbGet:
    case vbMethod:
        // DeclareProperty fills only get, let and set, and DeclareMethod only method, so a member
        // reaches at most one of these two branches.
        if (member.method)
            return member.method(args);
        if (member.get)
            return member.get(args);
        NotSupported(name);
    case vbLet:
    case vbSet: {
        const Letter& assign = type == vbLet ? member.let : member.set;
        if (!assign) {
            // Assigning to a method raises 438; a property lacking the needed accessor raises 383
            // instead.
            if (member.method)
                NotSupported(name);
            vb::Raise(vb::err::PropertyIsReadOnly, std::string(name),
                      "'" + std::string(name) + "' property is read-only");
        }
        if (args.empty())
            vb::Raise(kArgumentNotOptional);
        // The value is the last argument and the rest are index arguments: Let("Item", v, {2})
        // gives {2, v}, so assign receives {2} and v.
        const vb::Variant value = std::move(args.back());
        args.pop_back();
        assign(args, value);
        return {};
    }
    }
    // Reached only for a call type outside the four enumerators.
    vb::Raise(vb::err::InvalidProcedureCall);
}

vb::Variant Dispatch::Get(std::string_view name, const Args& args) {
    // The copy lets Invoke take a mutable vector while the caller's const arguments stay
    // unchanged.
    Args copy = args;
    return Invoke(name, vbGet, copy);
}

void Dispatch::Let(std::string_view name, const vb::Variant& value, const Args& args) {
    Args copy = args;
    copy.push_back(value);
    Invoke(name, vbLet, copy);
}

void Dispatch::Set(std::string_view name, const vb::ObjectRef& value, const Args& args) {
    Args copy = args;
    copy.emplace_back(value);
    Invoke(name, vbSet, copy);
}

vb::Variant Dispatch::Call(std::string_view name, Args& args) {
    return Invoke(name, vbMethod, args);
}

vb::Variant CallByName(const vb::ObjectRef& object, std::string_view name, CallType type, Args args) {
    if (!object)
        vb::Raise(vb::err::ObjectVariableNotSet);
    // An object that is not a Dispatch has no late-bound members, so it raises 438 like an unknown
    // name.
    auto* target = dynamic_cast<Dispatch*>(object.get());
    if (!target)
        NotSupported(name);
    return target->Invoke(name, type, args);
}

} // namespace com
