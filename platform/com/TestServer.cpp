// An in-process server for the creation tests: one class, "TamsikComTest.Counter". It can be
// unloaded once every counter it made is gone; "Serial" numbers the counters made since it was loaded.
#include "platform/com/Dispatch.h"
#include "platform/com/Server.h"

#include <algorithm>
#include <memory>
#include <vector>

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
        DeclareProperty("Serial", [this] { return vb::Variant(m_serial); });
    }

private:
    std::int32_t m_value{0};
    std::int32_t m_serial{static_cast<std::int32_t>(Served().size() + 1)};

public:
    static std::vector<std::weak_ptr<Counter>>& Served() {
        static std::vector<std::weak_ptr<Counter>> served;
        return served;
    }
};

std::vector<com::ServerClass> Classes() {
    return {{com::GUID::Parse("{5E7A1C00-0001-4000-8000-00000000C0DE}"), "TamsikComTest.Counter",
             "Counter for tests", [] {
                 auto counter = std::make_shared<Counter>();
                 Counter::Served().push_back(counter);
                 return counter;
             }}};
}

} // namespace

TAMSIK_COM_SERVER(Classes)

extern "C" __attribute__((visibility("default"))) com::HRESULT TamsikCanUnloadNow() {
    const auto& served = Counter::Served();
    return std::all_of(served.begin(), served.end(), [](const auto& counter) { return counter.expired(); })
               ? com::S_OK
               : com::S_FALSE;
}
