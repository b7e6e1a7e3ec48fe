#pragma once
// com::Dispatch: an object whose members can be reached by name at run time (late binding).
//
// Get, Let, Set and Call address a member by name, without regard to case, with vb::Variant
// arguments. Members are declared in the class's constructor:
//
//     class Counter : public com::Dispatch {
//     public:
//         Counter() {
//             DeclareProperty("Value", [this] { return vb::Variant(m_value); },
//                             [this](const vb::Variant& v) { m_value = *v.Get<std::int32_t>(); });
//             DeclareMethod("Add", [this](com::Args& args) {
//                 m_value += *com::Arg(args, 0).Get<std::int32_t>();
//                 return vb::Variant(m_value);
//             });
//         }
//     private:
//         std::int32_t m_value{0};
//     };
//
// Rules (as VB's late binding behaves):
// - An unknown name raises 438 "Object doesn't support this property or method".
// - Get and Call both read a property or run a method (VB sends "method or property get").
// - Let needs a property with a Let accessor, Set one with a Set accessor; a property without it
//   raises 383 ("'<name>' property is read-only"), a method raises 438.
// - A missing required argument raises 449 "Argument not optional" (com::Arg); handlers raise 450
//   for too many arguments through com::CheckArgCount.
// - Call passes the argument vector by reference, so a method may write back into it (ByRef).
// - Members have positions in declaration order, from 1 (MemberName), for callers that address
//   them by position.
//
// A class with members that are not known in advance overrides Invoke.
#include "platform/vb/Text.h"
#include "platform/vb/Variant.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace com {

using Args = std::vector<vb::Variant>;

// VB's VbCallType.
enum CallType : int { vbMethod = 1, vbGet = 2, vbLet = 4, vbSet = 8 };

// The index-th argument (from 0); raises 449 when it is missing.
const vb::Variant& Arg(const Args& args, std::size_t index);
vb::Variant& Arg(Args& args, std::size_t index);
// The index-th argument, or the fallback when it is missing or Empty.
vb::Variant OptionalArg(const Args& args, std::size_t index, vb::Variant fallback);
// Raises 450 when more than `most` arguments were given.
void CheckArgCount(const Args& args, std::size_t most);

class Dispatch : public vb::Object {
public:
    using Getter = std::function<vb::Variant(const Args& args)>;
    using Letter = std::function<void(const Args& args, const vb::Variant& value)>;
    using Method = std::function<vb::Variant(Args& args)>;

    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    vb::Variant Get(std::string_view name, const Args& args = {});
    void Let(std::string_view name, const vb::Variant& value, const Args& args = {});
    void Set(std::string_view name, const vb::ObjectRef& value, const Args& args = {});
    vb::Variant Call(std::string_view name, Args& args);
    vb::Variant Call(std::string_view name, Args&& args = {}) { return Call(name, args); }

    // The one entry point behind the four above. For vbLet and vbSet the value is the last
    // argument, as IDispatch passes it.
    virtual vb::Variant Invoke(std::string_view name, CallType type, Args& args);

    bool HasMember(std::string_view name) const;
    long MemberCount() const noexcept { return static_cast<long>(m_order.size()); }
    // The member at a position from 1, in declaration order; raises 5 outside.
    const std::string& MemberName(long position) const;

protected:
    Dispatch() = default;

    // A property. get and let may take the index arguments (const Args&) or nothing.
    template <typename G, typename L = std::nullptr_t, typename S = std::nullptr_t>
    void DeclareProperty(std::string name, G get, L let = nullptr, S set = nullptr) {
        Member member;
        member.get = AdaptGetter(std::move(get));
        member.let = AdaptLetter(std::move(let));
        member.set = AdaptLetter(std::move(set));
        Declare(std::move(name), std::move(member));
    }

    // A method; fn takes Args& or nothing and answers a vb::Variant or nothing.
    template <typename F> void DeclareMethod(std::string name, F fn) {
        Member member;
        if constexpr (std::is_invocable_v<F, Args&>) {
            if constexpr (std::is_void_v<std::invoke_result_t<F, Args&>>)
                member.method = [fn = std::move(fn)](Args& args) {
                    fn(args);
                    return vb::Variant();
                };
            else
                member.method = [fn = std::move(fn)](Args& args) { return vb::Variant(fn(args)); };
        } else if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            member.method = [fn = std::move(fn)](Args& args) {
                CheckArgCount(args, 0);
                fn();
                return vb::Variant();
            };
        } else {
            member.method = [fn = std::move(fn)](Args& args) {
                CheckArgCount(args, 0);
                return vb::Variant(fn());
            };
        }
        Declare(std::move(name), std::move(member));
    }

private:
    struct Member {
        Getter get;
        Letter let;
        Letter set;
        Method method;
    };

    template <typename G> static Getter AdaptGetter(G get) {
        if constexpr (std::is_null_pointer_v<G>)
            return {};
        else if constexpr (std::is_invocable_v<G, const Args&>)
            return [get = std::move(get)](const Args& a) { return vb::Variant(get(a)); };
        else
            return [get = std::move(get)](const Args& a) {
                CheckArgCount(a, 0);
                return vb::Variant(get());
            };
    }
    template <typename L> static Letter AdaptLetter(L let) {
        if constexpr (std::is_null_pointer_v<L>)
            return {};
        else if constexpr (std::is_invocable_v<L, const Args&, const vb::Variant&>)
            return Letter(std::move(let));
        else
            return [let = std::move(let)](const Args& a, const vb::Variant& v) {
                CheckArgCount(a, 0);
                let(v);
            };
    }

    void Declare(std::string name, Member member);
    const Member& Find(std::string_view name) const;

    std::map<std::string, Member, vb::NoCaseLess> m_members;
    std::vector<std::string> m_order;
};

// VB's CallByName: raises 91 for nothing and 438 for an object without late-bound members.
vb::Variant CallByName(const vb::ObjectRef& object, std::string_view name, CallType type, Args args = {});

} // namespace com
