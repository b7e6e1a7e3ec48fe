// An in-process server for the creation tests: one class, "TamsikComTest.Counter".
#include "platform/com/Dispatch.h"
#include "platform/com/Server.h"

#include <memory>

namespace {

class Counter : public com::Dispatch {
public:
    Counter() {
        DeclareProperty(
            "Value", [this] { return vb::Variant(m_value); },
            [this](const vb::Variant& value) { m_value = *value.Get<std::int32_t>(); });
        DeclareMethod("Add", [this](com::Args& args) {
            m_value += *com::Arg(args, 0).Get<std::int32_t>();
            return vb::Variant(m_value);
        });
        DeclareProperty("Origin", [] { return vb::Variant("test server"); });
    }

private:
    std::int32_t m_value{0};
};

std::vector<com::ServerClass> Classes() {
    return {{com::GUID::Parse("{5E7A1C00-0001-4000-8000-00000000C0DE}"), "TamsikComTest.Counter",
             "Counter for tests", [] { return std::make_shared<Counter>(); }}};
}

} // namespace

TAMSIK_COM_SERVER(Classes)
