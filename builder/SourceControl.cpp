/*
 * Thin wrappers over the source-control automation objects. Each wrapper makes one late-bound call
 * by name through com::CallByName, either as a method or as a property get, and converts the
 * answer with the vb conversion helpers. A caller creates the database, opens it, then reaches
 * items by spec and works on them. Any call on an item depends on the object returned by Item or
 * Children.
 */
#include "builder/SourceControl.h"

#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversion.h"

namespace vss {
namespace {

// Call invokes a method and Property reads a property; both pass their arguments in order.
vb::Variant Call(const vb::ObjectRef& object, const char* name, com::Args args = {}) {
    return com::CallByName(object, name, com::vbMethod, std::move(args));
}

vb::Variant Property(const vb::ObjectRef& object, const char* name, com::Args args = {}) {
    return com::CallByName(object, name, com::vbGet, std::move(args));
}

} // namespace

vb::ObjectRef CreateDatabase() {
    return com::CreateObject("SourceSafe");
}

void Open(const vb::ObjectRef& database, const std::string& iniPath, const std::string& user,
          const std::string& password) {
    Call(database, "Open", {vb::Variant(iniPath), vb::Variant(user), vb::Variant(password)});
}

std::string UserName(const vb::ObjectRef& database) {
    return vb::CStr(Property(database, "UserName"));
}

vb::ObjectRef Item(const vb::ObjectRef& database, const std::string& spec) {
    // The second argument is false on every call from this wrapper.
    return Property(database, "VSSItem", {vb::Variant(spec), vb::Variant(false)}).Object();
}

std::string LocalSpec(const vb::ObjectRef& item) {
    return vb::CStr(Property(item, "LocalSpec"));
}

void Get(const vb::ObjectRef& item, const std::string& local, long flags) {
    // The flags travel as a 32-bit integer Variant.
    Call(item, "Get", {vb::Variant(local), vb::Variant(static_cast<std::int32_t>(flags))});
}

std::vector<vb::ObjectRef> Children(const vb::ObjectRef& item) {
    // Passes false to Items, then reads Count once.
    const vb::ObjectRef items = Property(item, "Items", {vb::Variant(false)}).Object();
    std::vector<vb::ObjectRef> children;
    const long count = vb::CLng(Property(items, "Count"));
    // The collection is read by index from 1 to Count inclusive, giving one object per child in
    // collection order.
    for (long i = 1; i <= count; ++i)
        children.push_back(Property(items, "Item", {vb::Variant(static_cast<std::int32_t>(i))}).Object());
    return children;
}

long Type(const vb::ObjectRef& item) {
    return vb::CLng(Property(item, "Type"));
}

bool IsDifferent(const vb::ObjectRef& item) {
    return vb::CBool(Property(item, "IsDifferent"));
}

void Label(const vb::ObjectRef& item, const std::string& label, const std::string& comment) {
    Call(item, "Label", {vb::Variant(label), vb::Variant(comment)});
}

void Checkout(const vb::ObjectRef& item, const std::string& comment) {
    // Checkout and Checkin send the comment, an empty string and 0, always the same second and
    // third arguments.
    Call(item, "Checkout", {vb::Variant(comment), vb::Variant(std::string()), vb::Variant(0)});
}

void Checkin(const vb::ObjectRef& item, const std::string& comment) {
    Call(item, "Checkin", {vb::Variant(comment), vb::Variant(std::string()), vb::Variant(0)});
}

} // namespace vss
