/*
 * Converts values and objects between scripts and the COM layer, in both directions. FromVariant
 * and ToVariant convert plain values and pass objects to FromComObject and ToComObject. Those wrap
 * a foreign object in DispatchObject or NativeDispatch, and unwrap one of their own, so an object
 * that goes out and comes back is the same pointer. Calls a script makes on a COM object go
 * through CallingHost, which renumbers the host's HRESULT errors. Calls the host makes on a script
 * object become Object::Invoke or Object::Assign with a lower-case member name.
 * RegisterScriptingClasses binds three ProgIDs to factories for the run-time objects.
 */
#include "platform/script/ComBridge.h"

#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/script/Dictionary.h"
#include "platform/script/Errors.h"
#include "platform/script/FileSystem.h"
#include "platform/script/Lexer.h"
#include "platform/script/Operators.h"
#include "platform/script/RegExp.h"
#include "platform/script/Subtypes.h"

namespace script {

namespace {

// A script object offered to the host.
class NativeDispatch final : public com::Dispatch {
public:
    explicit NativeDispatch(ObjectPtr native) : m_native(std::move(native)) {}
    const ObjectPtr& Native() const noexcept { return m_native; }

    // Each argument becomes a script Value first. For a Let or Set the host passes the new value
    // last, so it is split off and the rest are indexes: Item("a") = 5 arrives as ("a", 5) and
    // reaches Assign with args ("a") and value 5. Names are lowered because script members are
    // looked up by lower-case name.
    vb::Variant Invoke(std::string_view name, com::CallType type, com::Args& args) override {
        std::vector<Value> values;
        for (const auto& a : args)
            values.push_back(FromVariant(a));
        const std::string member = LowerName(name);
        if (type == com::vbLet || type == com::vbSet) {
            // A put with no arguments has no value to assign.
            if (values.empty())
                throw vb::Error(err::ArgumentNotOptional, ScriptErrorText(err::ArgumentNotOptional));
            const Value value = values.back();
            values.pop_back();
            m_native->Assign(member, values, value, type == com::vbSet);
            return vb::Variant();
        }
        return ToVariant(m_native->Invoke(member, values));
    }

private:
    ObjectPtr m_native;
};

// Runs a call into a host object, giving an error it raises as an HRESULT the number VBScript
// gives it (ScriptNumberOf) with VBScript's text.
template <typename F> auto CallingHost(F&& call) {
    // A number that ScriptNumberOf leaves as it is (a plain VB number or an unlisted HRESULT) is
    // rethrown untouched with its own text. A mapped one, such as 0x800A01C2 becoming 450, is
    // raised again with the script's text for it and the host's source.
    try {
        return call();
    } catch (const vb::Error& e) {
        const long number = ScriptNumberOf(e.Number());
        if (number == e.Number())
            throw;
        throw vb::Error(number, ScriptErrorText(number), e.Source());
    }
}

// A COM object as a script sees it.
class DispatchObject final : public Object {
public:
    explicit DispatchObject(vb::ObjectRef object) : m_object(std::move(object)) {}
    const vb::ObjectRef& Com() const noexcept { return m_object; }

    std::string TypeName() const override { return "Object"; }

    Value Invoke(const std::string& member, std::vector<Value>& args) override {
        com::Args vargs;
        for (const auto& a : args)
            vargs.push_back(ToVariant(a));
        return CallingHost(
            [&] { return FromVariant(com::CallByName(m_object, member, com::vbMethod, std::move(vargs))); });
    }

    void Assign(const std::string& member, std::vector<Value>& args, const Value& value,
                bool isSet) override {
        com::Args vargs;
        for (const auto& a : args)
            vargs.push_back(ToVariant(a));
        // A Set must pass the object itself, so it goes straight through ToComObject. A Let
        // converts the value, which raises 13 for an array.
        vargs.push_back(isSet ? vb::Variant(ToComObject(value.Obj())) : ToVariant(value));
        CallingHost(
            [&] { com::CallByName(m_object, member, isSet ? com::vbSet : com::vbLet, std::move(vargs)); });
    }

    bool HasMember(const std::string& member) const override {
        // Only a host object built on com::Dispatch can say what it has; any other reports no
        // member.
        const auto* dispatch = dynamic_cast<const com::Dispatch*>(m_object.get());
        return dispatch && dispatch->HasMember(member);
    }

private:
    vb::ObjectRef m_object;
};

} // namespace

// Null stays null, and a script object that was wrapped for the host is unwrapped to its own
// pointer rather than wrapped twice.
ObjectPtr FromComObject(const vb::ObjectRef& object) {
    if (!object)
        return nullptr;
    if (const auto* native = dynamic_cast<const NativeDispatch*>(object.get()))
        return native->Native();
    return std::make_shared<DispatchObject>(object);
}

vb::ObjectRef ToComObject(const ObjectPtr& object) {
    if (!object)
        return nullptr;
    if (const auto* wrapped = dynamic_cast<const DispatchObject*>(object.get()))
        return wrapped->Com();
    return std::make_shared<NativeDispatch>(object);
}

// One overload for each alternative the host's Variant can hold; objects go through FromComObject,
// so they are unwrapped the same way.
Value FromVariant(const vb::Variant& v) {
    struct Visitor {
        Value operator()(std::monostate) const { return Value(); }
        Value operator()(vb::Null) const { return Value(vb::Null{}); }
        Value operator()(bool b) const { return Value(b); }
        Value operator()(std::uint8_t n) const { return Value(n); }
        Value operator()(std::int16_t n) const { return Value(n); }
        Value operator()(std::int32_t n) const { return Value(n); }
        Value operator()(double d) const { return Value(d); }
        Value operator()(vb::Date d) const { return Value(d); }
        Value operator()(const std::string& s) const { return Value::Text(s); }
        Value operator()(const vb::ObjectRef& o) const { return Value(FromComObject(o)); }
    };
    return std::visit(Visitor{}, v.Value());
}

vb::Variant ToVariant(const Value& v) {
    switch (v.Type()) {
    case Value::Kind::Empty:
        return vb::Variant();
    case Value::Kind::Null:
        return vb::Variant(vb::Null{});
    case Value::Kind::Boolean:
        return vb::Variant(v.Bool());
    case Value::Kind::Integer:
        return vb::Variant(v.Integer());
    case Value::Kind::Long:
        return vb::Variant(static_cast<long>(v.Long()));
    case Value::Kind::Double:
        return vb::Variant(v.Double());
    case Value::Kind::Date:
        return vb::Variant(v.Date());
    case Value::Kind::Byte:
        return vb::Variant(v.Byte());
    case Value::Kind::Single: // the host has no Single or Currency: the nearest is a Double
        return vb::Variant(static_cast<double>(v.Single()));
    case Value::Kind::Currency:
        return vb::Variant(CurrencyToDouble(v.Currency()));
    case Value::Kind::String:
        return vb::Variant(v.Str());
    case Value::Kind::Object:
        return vb::Variant(ToComObject(v.Obj()));
    default: // an array: the host's values hold none
        throw vb::Error(vb::err::TypeMismatch, ScriptErrorText(vb::err::TypeMismatch) + ": 'array'");
    }
}

// This stand-in's own class identifiers.
void RegisterScriptingClasses() {
    // Each factory passes no meter, so these objects are not charged; a Dictionary made here keeps
    // a null meter until AttachMeter gives it one.
    com::RegisterFactory(com::GUID::Parse("{49E68957-1B67-446F-A27D-9AA0AB4572BF}"), "Scripting.Dictionary",
                         [] { return ToComObject(std::make_shared<Dictionary>(nullptr)); });
    com::RegisterFactory(com::GUID::Parse("{844E3704-5EF5-4D09-9074-5BD8E2BD05FB}"), "VBScript.RegExp",
                         [] { return ToComObject(std::make_shared<RegExp>(nullptr)); });
    com::RegisterFactory(com::GUID::Parse("{1F7DC4A0-E76D-4E43-A19C-318A528F7A46}"),
                         "Scripting.FileSystemObject",
                         [] { return ToComObject(std::make_shared<FileSystemObject>()); });
}

} // namespace script
