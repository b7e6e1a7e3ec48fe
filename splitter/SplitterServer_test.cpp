// The control library as hosts find it: registered by its own entry points, created by ProgID.
#include <gtest/gtest.h>

#include "platform/com/CreateObject.h"
#include "platform/com/Registration.h"
#include "platform/com/Server.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/TestMachine.h"
#include "splitter/SplitterTypes.h"
#include "splitter/tqvSplitter2.h"

namespace TamsikSplitter::test {
namespace {

using win::HKEY_CLASSES_ROOT;
namespace Registry = win::Registry;

std::string Default(const std::string& path) {
    return Registry::GetString(HKEY_CLASSES_ROOT, path, "").value_or("<missing>");
}

class SplitterServer : public win::MachineTest {
protected:
    const std::filesystem::path library = TAMSIK_SPLITTER_OCX;
};

TEST_F(SplitterServer, RegistersItselfWithItsFixedIdentifiers) {
    ASSERT_EQ(com::CallServerRegistration(library), com::S_OK);
    const std::string path = win::ToWindows(library);
    const std::string clsid = "CLSID\\" + std::string(ids::Class);
    const std::string typelib = "TypeLib\\" + std::string(ids::TypeLibrary) + "\\1.0";
    const std::vector<std::pair<std::string, std::string>> expected{
        {"TamsikSplitter.tqvSplitter2\\CLSID", std::string(ids::Class)},
        {clsid + "\\ProgID", "TamsikSplitter.tqvSplitter2"},
        {clsid + "\\InprocServer32", path},
        {clsid + "\\TypeLib", std::string(ids::TypeLibrary)},
        {clsid + "\\VERSION", "1.0"},
        {clsid + "\\Control", ""},
        {typelib, "Tamsik Splitter Control"},
        {typelib + "\\0\\win32", path},
        {"Interface\\" + std::string(ids::DefaultInterface), "_tqvSplitter2"},
        {"Interface\\" + std::string(ids::EventInterface), "__tqvSplitter2"},
        {"Interface\\" + std::string(ids::DefaultInterface) + "\\TypeLib", std::string(ids::TypeLibrary)},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Default(key), value) << key;
    EXPECT_EQ(Registry::GetString(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32", "FileVersion"), "1.0.0.8");

    ASSERT_EQ(com::CallServerRegistration(library, false), com::S_OK);
    for (const std::string& key :
         {std::string("TamsikSplitter.tqvSplitter2"), clsid, "TypeLib\\" + std::string(ids::TypeLibrary),
          "Interface\\" + std::string(ids::DefaultInterface),
          "Interface\\" + std::string(ids::EventInterface)})
        EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, key)) << key;
}

TEST_F(SplitterServer, CreatesTheControlByProgId) {
    ASSERT_EQ(com::CallServerRegistration(library), com::S_OK);
    const auto control = std::dynamic_pointer_cast<ui::Control>(com::CreateObject(ProgId));
    ASSERT_TRUE(control) << "a control of this program's toolkit";
    EXPECT_EQ(control->TypeName(), "tqvSplitter2");
    EXPECT_EQ(control->Parent(), nullptr) << "not sited yet";
    auto* splitter = dynamic_cast<tqvSplitter2*>(control.get());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->InitTop(), 1110);
}

} // namespace
} // namespace TamsikSplitter::test
