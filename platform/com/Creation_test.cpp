/*
 * Checks object creation end to end against a test machine's hive: the keys RegisterClass,
 * RegisterTypeLib and RegisterInterface write, ProgID lookup, factories taking precedence, the
 * reasons kept for 429, and a server library registering itself, serving objects and being
 * unloaded. Every test runs in the Creation fixture, whose destructor revokes the two factories
 * the tests use and frees unused libraries, so each test starts with no factory and a freshly
 * loaded server. The server library's path comes from the TAMSIK_COM_TESTSERVER macro.
 */
#include "platform/com/CreateObject.h"
#include "platform/vb/TestError.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Registration.h"
#include "platform/com/Server.h"
#include "platform/vb/Error.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/TestMachine.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace com {
namespace {

using win::HKEY_CLASSES_ROOT;
namespace Registry = win::Registry;

const GUID kCounter = GUID::Parse("{5E7A1C00-0001-4000-8000-00000000C0DE}");
const GUID kLocal = GUID::Parse("{5E7A1C00-0002-4000-8000-00000000C0DE}");

// Reads the key's default value; "<missing>" makes an absent key show plainly in failure output
// instead of comparing as an empty string.
std::string Default(const std::string& path) {
    return Registry::GetString(HKEY_CLASSES_ROOT, path, "").value_or("<missing>");
}

class Named : public Dispatch {
public:
    // A single read-only Name property is enough to tell which factory made an object.
    explicit Named(std::string name) : m_name(std::move(name)) {
        DeclareProperty("Name", [this] { return vb::Variant(m_name); });
    }

private:
    std::string m_name;
};

class Creation : public win::MachineTest {
protected:
    ~Creation() override {
        // Revoking a factory a test never registered only erases an absent key, so both are
        // revoked every time.
        RevokeFactory(kLocal);
        RevokeFactory(kCounter);
        // A server library a test loaded goes with it: loaded again, it counts its objects afresh.
        FreeUnusedLibraries();
    }
};

TEST_F(Creation, RegisteredClassesAreWrittenAsOnWindows) {
    const GUID lib = GUID::Parse("{5E7A1C00-00FF-4000-8000-00000000C0DE}");
    const GUID iid = GUID::Parse("{5E7A1C00-0100-4000-8000-00000000C0DE}");
    RegisterClass(
        {kCounter, "Tamsik.Counter", "A counter", "C:\\Lib\\counter.dll", false, "Apartment", lib, "1.0"});
    RegisterTypeLib({lib, "1.0", "Counter library", "C:\\Lib\\counter.dll", "C:\\Lib"});
    RegisterInterface({iid, "_Counter", lib, "1.0"});

    const std::string clsid = "CLSID\\" + kCounter.ToString();
    const std::string typelib = "TypeLib\\" + lib.ToString() + "\\1.0";
    // Each pair is a key path under HKEY_CLASSES_ROOT and its expected default value; the
    // interface also gets a fixed ProxyStubClsid32 besides its name and TypeLib.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Tamsik.Counter", "A counter"},
        {"Tamsik.Counter\\CLSID", kCounter.ToString()},
        {clsid, "A counter"},
        {clsid + "\\ProgID", "Tamsik.Counter"},
        {clsid + "\\InprocServer32", "C:\\Lib\\counter.dll"},
        {clsid + "\\TypeLib", lib.ToString()},
        {clsid + "\\VERSION", "1.0"},
        {typelib, "Counter library"},
        {typelib + "\\0\\win32", "C:\\Lib\\counter.dll"},
        {typelib + "\\FLAGS", "0"},
        {typelib + "\\HELPDIR", "C:\\Lib"},
        {"Interface\\" + iid.ToString(), "_Counter"},
        {"Interface\\" + iid.ToString() + "\\ProxyStubClsid32", "{00020424-0000-0000-C000-000000000046}"},
        {"Interface\\" + iid.ToString() + "\\TypeLib", lib.ToString()},
    };
    for (const auto& [path, value] : expected)
        EXPECT_EQ(Default(path), value) << path;
    // ThreadingModel and Version are named values, not defaults, so they are read apart from the
    // table.
    EXPECT_EQ(Registry::GetString(HKEY_CLASSES_ROOT, clsid + "\\InprocServer32", "ThreadingModel"),
              "Apartment");
    EXPECT_EQ(Registry::GetString(HKEY_CLASSES_ROOT, "Interface\\" + iid.ToString() + "\\TypeLib", "Version"),
              "1.0");

    // ProgID lookup ignores case: the lower-case name finds Tamsik.Counter.
    EXPECT_EQ(CLSIDFromProgID("tamsik.counter"), kCounter);
    EXPECT_EQ(ProgIDFromCLSID(kCounter), "Tamsik.Counter");
    EXPECT_EQ(TypeLibPath(lib, "1.0"), "C:\\Lib\\counter.dll");

    UnregisterClass(kCounter);
    UnregisterTypeLib(lib, "1.0");
    UnregisterInterface(iid);
    // Unregistering removes whole keys, including TypeLib\{lib} itself and not only its 1.0
    // subkey.
    for (const auto& path :
         {std::string("Tamsik.Counter"), clsid, "TypeLib\\" + lib.ToString(), "Interface\\" + iid.ToString()})
        EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, path)) << path;
    UnregisterClass(kCounter); // again: nothing to do, no error
}

TEST_F(Creation, UnregisteringLeavesAProgIdTakenOverByAnotherClass) {
    // Both classes claim one ProgID; the second registration points it at kLocal, so removing
    // kCounter must leave the ProgID key that now belongs to another class.
    RegisterClass({kCounter, "Tamsik.Shared", "old", "C:\\old.dll"});
    RegisterClass({kLocal, "Tamsik.Shared", "new", "C:\\new.dll"});
    UnregisterClass(kCounter);
    EXPECT_EQ(CLSIDFromProgID("Tamsik.Shared"), kLocal);
}

TEST_F(Creation, FactoriesOfTheProgramCreateByProgIdAndClsid) {
    RegisterFactory(kLocal, "Tamsik.Local", [] { return std::make_shared<Named>("local"); });
    // The hive has no such ProgID, so lookup falls back to the factories' ProgIDs, compared
    // without case.
    const auto byProgId = std::dynamic_pointer_cast<Dispatch>(CreateObject("TAMSIK.LOCAL"));
    ASSERT_TRUE(byProgId);
    EXPECT_EQ(byProgId->Get("Name"), vb::Variant("local"));
    const auto byClsid = CreateObject(kLocal);
    // The factory runs on each creation, so two creations give two distinct objects.
    EXPECT_NE(byClsid, byProgId) << "a new object each time";

    // The program's factory wins over what the hive says about the class.
    RegisterClass({kLocal, "Tamsik.Local", "registered", "C:\\missing.dll"});
    // The hive now names a missing DLL for kLocal, yet the factory still answers, so the DLL is
    // never loaded.
    EXPECT_EQ(CallByName(CreateObject("Tamsik.Local"), "Name", vbGet), vb::Variant("local"));

    RevokeFactory(kLocal);
    // With the factory gone, the hive's server cannot be loaded, so creation raises 429.
    EXPECT_VB_ERROR(vb::err::CannotCreateObject, CreateObject(kLocal));
}

TEST_F(Creation, UnknownClassesRaise429WithTheReasonKept) {
    RegisterClass({kLocal, "Tamsik.Missing", "gone", "C:\\Lib\\missing.dll"});
    // A text file is neither a built file nor a shared library: IsBuiltFile rejects it and dlopen
    // then fails on it.
    const auto notALibrary = win::DriveC() / "text.dll";
    std::ofstream(notALibrary) << "not a library";
    RegisterClass({kCounter, "Tamsik.Text", "text", "C:\\text.dll"});
    // Each case holds a label, an action expected to raise, and a piece of text expected in
    // LastCreateError.
    const std::vector<std::tuple<const char*, std::function<void()>, const char*>> cases{
        {"unknown ProgID", [] { CreateObject("Nobody.Home"); }, "ProgID \"Nobody.Home\" is not registered"},
        {"unknown CLSID", [] { CreateObject(GUID::New()); }, "is not registered"},
        {"library missing", [] { CreateObject("Tamsik.Missing"); }, "cannot load"},
        {"not a library", [] { CreateObject("Tamsik.Text"); }, "cannot load"},
    };
    for (const auto& [what, action, reason] : cases) {
        try {
            action();
            ADD_FAILURE() << what;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), 429) << what;
            // The description stays VB's standard text while LastCreateError carries the specific
            // reason.
            EXPECT_EQ(e.Description(), "ActiveX component can't create object") << what;
            EXPECT_NE(LastCreateError().find(reason), std::string::npos) << what << ": " << LastCreateError();
        }
    }
}

TEST_F(Creation, InProcessServerRegistersItselfAndServesItsClass) {
    const std::filesystem::path library = TAMSIK_COM_TESTSERVER;
    // With one argument it registers; the library writes its own keys, giving its own path as a
    // Windows path.
    ASSERT_EQ(CallServerRegistration(library), S_OK);
    EXPECT_EQ(Default("CLSID\\" + kCounter.ToString() + "\\InprocServer32"), win::ToWindows(library));
    EXPECT_EQ(Default("TamsikComTest.Counter\\CLSID"), kCounter.ToString());

    const auto counter = std::dynamic_pointer_cast<Dispatch>(CreateObject("TamsikComTest.Counter"));
    ASSERT_TRUE(counter) << "the library's objects are late-bound objects of this program";
    counter->Let("Value", 40L);
    EXPECT_EQ(counter->Call("Add", {2L}), vb::Variant(42L));
    EXPECT_EQ(counter->Get("Origin"), vb::Variant("test server"));
    EXPECT_VB_ERROR(438, counter->Get("Missing"));
    // A new object starts at 0, independent of the first object, which was set to 40 and then
    // added 2 to reach 42.
    EXPECT_EQ(CallByName(CreateObject(kCounter), "Value", vbGet), vb::Variant(0L));

    // The library serves only its own classes.
    RegisterClass({kLocal, "Tamsik.Other", "other", win::ToWindows(library)});
    EXPECT_VB_ERROR(429, CreateObject("Tamsik.Other"));
    EXPECT_NE(LastCreateError().find("does not serve"), std::string::npos);

    ASSERT_EQ(CallServerRegistration(library, false), S_OK);
    EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, "TamsikComTest.Counter"));
    EXPECT_VB_ERROR(429, CreateObject("TamsikComTest.Counter"));
}

TEST_F(Creation, AServerLibraryIsUnloadedOnceItsObjectsAreGoneAndLoadsAfreshAfterwards) {
    const std::filesystem::path library = TAMSIK_COM_TESTSERVER;
    ASSERT_EQ(CallServerRegistration(library), S_OK);
    const auto isLoaded = [&] {
        // RTLD_NOLOAD gives a handle only for a library already loaded and never loads it; the
        // extra reference it takes is dropped right away with dlclose.
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            ::dlclose(handle);
        return handle != nullptr;
    };
    auto first = std::dynamic_pointer_cast<Dispatch>(CreateObject("TamsikComTest.Counter"));
    auto second = std::dynamic_pointer_cast<Dispatch>(CreateObject("TamsikComTest.Counter"));
    ASSERT_TRUE(first && second);
    // The library counts the objects made since it was loaded, so the second object gets 2.
    EXPECT_EQ(second->Get("Serial"), vb::Variant(2L));

    first.reset();
    // While one object is alive, TamsikCanUnloadNow does not answer S_OK, so nothing is unloaded.
    EXPECT_TRUE(FreeUnusedLibraries().empty()) << "one of its objects is alive";
    EXPECT_TRUE(isLoaded());

    second.reset();
    const auto unloaded = FreeUnusedLibraries();
    ASSERT_EQ(unloaded.size(), 1u);
    // The answered native path names the same file as the library, though possibly spelled
    // differently.
    EXPECT_TRUE(std::filesystem::equivalent(unloaded.front(), library));
    EXPECT_FALSE(isLoaded());

    const auto again = std::dynamic_pointer_cast<Dispatch>(CreateObject("TamsikComTest.Counter"));
    ASSERT_TRUE(again);
    // After reloading, the count restarts, so the first new object gets 1.
    EXPECT_EQ(again->Get("Serial"), vb::Variant(1L)) << "a library loaded again starts afresh";
    EXPECT_EQ(CallServerRegistration(library, false), S_OK);
}

TEST_F(Creation, RegisteringALibraryThatIsNoServerFails) {
    // dlopen fails on the absent file; CannotCreate records the reason, and CallServerRegistration
    // turns the raised error into E_FAIL.
    EXPECT_EQ(CallServerRegistration(win::DriveC() / "absent.so"), E_FAIL);
    EXPECT_NE(LastCreateError().find("cannot load"), std::string::npos);
}

} // namespace
} // namespace com
