#include "addin/server/PilvexClasses.h"

#include "addin/engine/clsScripter.h"
#include "addin/engine/clsTemplate.h"
#include "addin/engine/colTemplates.h"
#include "addin/ide/AddIn.h"
#include "addin/ide/Connect.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Form.h"
#include "platform/win/Paths.h"

#include <algorithm>
#include <memory>

namespace {

constexpr const char* kTypeLib = "{68D28F6E-A8F6-434B-80DC-E56A23839F6C}";

// The script hook as outside clients get it: an object without public members.
class PublicScripter : public com::Dispatch {
private:
    clsScripter mScripter;
};

// Runs the add-in's entry inside the program that creates the first object, with the folder of the
// library that serves it as the add-in's own folder.
void StartAddIn() {
    const auto library = com::ModulePath(reinterpret_cast<const void*>(&PilvexClasses));
    AddIn::StartInHost(win::ToWindows(library.parent_path()));
}

// Every object served to a client, to tell when none is left.
std::vector<std::weak_ptr<void>>& Served() {
    static std::vector<std::weak_ptr<void>> served;
    return served;
}

template <typename T> com::ServerClass Class(const char* clsid, const char* progId, const char* description) {
    return {com::GUID::Parse(clsid),
            progId,
            description,
            [] {
                StartAddIn();
                auto object = std::make_shared<T>();
                std::erase_if(Served(), [](const auto& served) { return served.expired(); });
                Served().push_back(object);
                return object;
            },
            com::GUID::Parse(kTypeLib),
            "1.0"};
}

} // namespace

bool PilvexCanUnload() {
    return !AddIn::IsRunningInHost() && !ui::AnyFormOf(reinterpret_cast<const void*>(&PilvexCanUnload)) &&
           std::all_of(Served().begin(), Served().end(), [](const auto& served) { return served.expired(); });
}

std::vector<com::ServerClass> PilvexClasses() {
    return {
        Class<Connect>("{9AFC0871-37CC-4BE3-BE4B-4E6B52C362F9}", "Pilvex.Connect", "Pilvex"),
        Class<colTemplates>("{9AFC0872-37CC-4BE3-BE4B-4E6B52C362F9}", "Pilvex.colTemplates",
                            "Code templates"),
        Class<clsTemplate>("{9AFC0873-37CC-4BE3-BE4B-4E6B52C362F9}", "Pilvex.clsTemplate", "Code template"),
        Class<PublicScripter>("{9AFC0874-37CC-4BE3-BE4B-4E6B52C362F9}", "Pilvex.clsScripter", "Script hook"),
    };
}
