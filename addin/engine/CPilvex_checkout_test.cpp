// CheckOutFile against a scripted source-control database registered as "SourceSafe.0": the calls it
// makes (specs looked up in order, comment, the replace flag), the messages of every failure, and the
// database object released after each call. The real database behind the same calls is tested by the
// read-only check's tests (addin/ide).
#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TestEngine.h"

#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reinterprets the 32-bit pattern as a signed value, so a code written in hex with the top bit
// set, such as 0x8004D6C2, becomes a negative long that can be compared with the error numbers the
// engine sees.
constexpr long Hresult(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}
constexpr long kInvalidUser = Hresult(0x8004D6C2);
constexpr long kInvalidIni = Hresult(0x8004D83E);
constexpr long kWritableCopy = Hresult(0x80040000);
constexpr long kNotFound = Hresult(0x8004D902);
constexpr long kDatabaseBusy = Hresult(0x8004D90C);

// What the scripted database knows and what it was asked.
struct FakeFile {
    std::string name;
    // Returned through the item's IsCheckedOut property; ItemStates drives it with 0, 1 and 2.
    long state{0};                    // IsCheckedOut
    std::vector<long> checkOutErrors; // one per CheckOut call, 0 for success; success when used up
};

struct FakeSourceSafe {
    // When set, every Open call throws it, and nothing after Open is reached; each login case
    // overwrites it.
    std::optional<long> openError;
    std::vector<std::string> projects;
    std::map<std::string, FakeFile> files; // by spec
    // Every fake call in order ("Open/n", "CurrentProject=...", "VSSItem spec", "CheckOut"), so
    // tests can compare the whole sequence the engine made.
    std::vector<std::string> calls;
    // The arguments of each CheckOut, kept so tests can check the comment and the arguments of a
    // retried call.
    std::vector<com::Args> checkOuts;
};

// Set by the fixture's constructor and cleared by its destructor; the fakes' lambdas read it, so a
// fake object must not be used outside a running test.
FakeSourceSafe* gFake = nullptr;

class FakeItem : public com::Dispatch {
public:
    // The lambdas capture the map entry by reference; std::map keeps references valid across later
    // insertions, so an item stays bound to its file while the test adds others.
    explicit FakeItem(FakeFile& file) {
        DeclareProperty("Name", [&file] { return file.name; });
        DeclareProperty("IsCheckedOut", [&file] { return static_cast<std::int32_t>(file.state); });
        DeclareMethod("CheckOut", [&file](com::Args& args) {
            gFake->calls.push_back("CheckOut");
            gFake->checkOuts.push_back(args);
            // An exhausted script means success, so a file with no scripted errors checks out on
            // every call.
            if (file.checkOutErrors.empty())
                return;
            const long error = file.checkOutErrors.front();
            // Consuming the front makes successive calls take successive errors: with
            // {kWritableCopy, kDatabaseBusy}, the first CheckOut throws kWritableCopy and the
            // retry throws kDatabaseBusy.
            file.checkOutErrors.erase(file.checkOutErrors.begin());
            if (error != 0)
                throw vb::Error(error, "scripted failure", "SourceSafe");
        });
    }
};

class FakeDatabase : public com::Dispatch {
public:
    FakeDatabase() {
        DeclareMethod("Open", [](com::Args& args) {
            // Records the argument count so tests can require that Open is called with no
            // arguments ("Open/0").
            gFake->calls.push_back("Open/" + std::to_string(args.size()));
            if (gFake->openError)
                throw vb::Error(*gFake->openError, "scripted failure", "SourceSafe");
        });
        DeclareProperty(
            "CurrentProject", [] { return std::string("$/"); },
            [](const vb::Variant& value) {
                const std::string project = vb::CStr(value);
                gFake->calls.push_back("CurrentProject=" + project);
                // Only projects listed in fake.projects are accepted; any other name throws
                // kNotFound. The lookup tests show the engine still goes on to look up items after
                // this fails.
                if (std::find(gFake->projects.begin(), gFake->projects.end(), project) ==
                    gFake->projects.end())
                    throw vb::Error(kNotFound, "no such project", "SourceSafe");
            });
        DeclareProperty("VSSItem", [](const com::Args& args) {
            const std::string spec = vb::CStr(com::Arg(args, 0));
            gFake->calls.push_back("VSSItem " + spec);
            // Exact, case-sensitive match on the full spec, so the engine's spec text must equal
            // the map key character for character.
            const auto found = gFake->files.find(spec);
            if (found == gFake->files.end())
                throw vb::Error(kNotFound, "no such item", "SourceSafe");
            // A new item per lookup, bound to the found entry, so state changes made by a test
            // before the call are seen.
            return vb::ObjectRef(std::make_shared<FakeItem>(found->second));
        });
    }
};

const com::GUID kFakeClass = com::GUID::Parse("{6C1D3F2A-8E4B-4C57-9A60-3B2E7D1F0C84}");

class CheckOutTest : public engine_test::EngineTest {
protected:
    CheckOutTest() {
        // gFake is set before the factory is registered, so the factory never creates a database
        // without a fake to record into.
        gFake = &fake;
        com::RegisterFactory(kFakeClass, "SourceSafe.0",
                             [] { return vb::ObjectRef(std::make_shared<FakeDatabase>()); });
        // The comment the engine passes as the first CheckOut argument; the tests expect it back
        // as "Pilvex edit".
        engine.SetVSSComment("Pilvex edit");
        // Only $/App is known, so "CurrentProject=$/App" succeeds and any other project fails.
        fake.projects = {"$/App"};
    }
    ~CheckOutTest() override {
        com::RevokeFactory(kFakeClass);
        gFake = nullptr;
    }

    // A file known under $/App, found by the first lookup.
    FakeFile& AppFile(long state = 0) {
        // The key is the project plus "/" plus the file name of kFile, which is the first spec
        // looked up. checkOutErrors is left as it was, so the tests that use it assign it after
        // the call.
        FakeFile& file = fake.files["$/App/Form1.frm"];
        file.name = "Form1.frm";
        file.state = state;
        return file;
    }

    // Always checks out kFile under "$/App", and also checks that goSourceSafe is null after each
    // call.
    bool CheckOut(std::string& message) {
        const bool result = engine.CheckOutFile(kFile, "$/App", message);
        EXPECT_EQ(goSourceSafe, nullptr) << "the database object lives for one call";
        return result;
    }

    static constexpr const char* kFile = "C:\\Work\\App\\Form1.frm";
    FakeSourceSafe fake;
    CPilvex engine;
};

TEST_F(CheckOutTest, LoginFailuresAnswerFalseWithTheirMessage) {
    const struct {
        long error;
        const char* message;
    } cases[] = {
        {kInvalidUser, "Error logging into SourceSafe: Invalid user name"},
        {kInvalidIni, "Error logging into SourceSafe: Invalid SRCSAFE.INI file."},
        {kDatabaseBusy, "Error logging into SourceSafe"},
        {53, "Error logging into SourceSafe"},
    };
    // Only kInvalidUser and kInvalidIni add a specific reason; kDatabaseBusy and the plain error
    // 53 get the generic text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fake.calls.clear();
        fake.openError = c.error;
        AppFile();
        std::string message = "before";
        EXPECT_FALSE(CheckOut(message));
        EXPECT_EQ(message, c.message);
        // After a failed login, neither the project nor any item is touched.
        EXPECT_EQ(fake.calls, std::vector<std::string>{"Open/0"})
            << "Open without arguments, nothing after it";
    }
}

TEST_F(CheckOutTest, NoInstallationAnswersFalseAndLeavesTheMessage) {
    // With no factory for "SourceSafe.0" the database cannot be created: the answer is false, and
    // the message keeps its old text.
    com::RevokeFactory(kFakeClass);
    std::string message = "before";
    EXPECT_FALSE(CheckOut(message));
    EXPECT_EQ(message, "before");
}

// Worked example: "C:\Work\App\Form1.frm" under "$/Other" is tried first as "$/Other/Form1.frm",
// then with the drive dropped and backslashes turned into slashes as "$/Work/App/Form1.frm". An
// empty project gives "/Form1.frm" and then "$/Form1.frm", and the drive-relative "C:Work\..."
// gives "$/Work/Form1.frm".
TEST_F(CheckOutTest, LooksTheFileUpUnderTheProjectThenByItsPathWithoutTheDrive) {
    const struct {
        const char* file;
        const char* project;
        std::vector<std::string> calls;
    } cases[] = {
        {"C:\\Work\\App\\Form1.frm",
         "$/Other",
         {"Open/0", "CurrentProject=$/Other", "VSSItem $/Other/Form1.frm", "VSSItem $/Work/App/Form1.frm"}},
        {"C:\\Form1.frm", "", {"Open/0", "CurrentProject=", "VSSItem /Form1.frm", "VSSItem $/Form1.frm"}},
        {"C:Work\\Form1.frm",
         "$/App",
         {"Open/0", "CurrentProject=$/App", "VSSItem $/App/Form1.frm", "VSSItem $/Work/Form1.frm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fake.calls.clear();
        std::string message;
        // fake.files is empty here, so both lookups throw kNotFound and the call fails.
        EXPECT_FALSE(engine.CheckOutFile(c.file, c.project, message));
        EXPECT_EQ(message, std::string("Could not check-out file ") + c.file) << "unknown under both specs";
        EXPECT_EQ(fake.calls, c.calls);
    }
}

TEST_F(CheckOutTest, FileFoundByItsDrivelessPathIsCheckedOut) {
    // Only the driveless spec is known, so the first lookup fails and the second one finds the
    // file.
    fake.files["$/Work/App/Form1.frm"] = FakeFile{"Form1.frm", 0, {}};
    std::string message = "before";
    EXPECT_TRUE(CheckOut(message));
    EXPECT_EQ(message, "before");
    EXPECT_EQ(fake.calls.back(), "CheckOut");
}

// State 0 leads to one CheckOut; state 2 succeeds without any CheckOut; state 1 fails with a
// message that names the full path. In every case that succeeds, the message is left as it was.
TEST_F(CheckOutTest, ItemStates) {
    const struct {
        long state;
        bool result;
        const char* message;
        std::size_t checkOuts;
    } cases[] = {
        {0, true, "before", 1},
        {2, true, "before", 0},
        {1, false, "Could not check-out file C:\\Work\\App\\Form1.frm, checked out by another user.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        fake.checkOuts.clear();
        AppFile(c.state);
        std::string message = "before";
        EXPECT_EQ(CheckOut(message), c.result);
        EXPECT_EQ(message, c.message);
        // ASSERT stops the case before indexing checkOuts[0] when the count differs.
        ASSERT_EQ(fake.checkOuts.size(), c.checkOuts);
        if (c.checkOuts == 1) {
            ASSERT_EQ(fake.checkOuts[0].size(), 1u) << "only the comment";
            EXPECT_EQ(vb::CStr(fake.checkOuts[0][0]), "Pilvex edit");
        }
    }
}

TEST_F(CheckOutTest, WritableCopyIsReplacedOnlyWhenTheUserSaysYes) {
    const struct {
        int answer;
        bool result;
        const char* message;
    } cases[] = {
        {ui::vbYes, true, "before"},
        {ui::vbNo, false, "Could not check-out file Form1.frm, already writable!"},
        {ui::vbCancel, false, "Could not check-out file Form1.frm, already writable!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fake.checkOuts.clear();
        // The first CheckOut throws kWritableCopy, which makes the engine ask the user with
        // Yes/No/Cancel and a question icon, titled "Pilvex". Here the message names only the
        // file, not the full path.
        AppFile().checkOutErrors = {kWritableCopy};
        ui::TestUser user;
        user.ExpectMessage("Form1.frm is writable. Replace?")
            .WithStyle(ui::vbYesNoCancel + ui::vbQuestion)
            .Titled("Pilvex")
            .Answer(c.answer);
        std::string message = "before";
        EXPECT_EQ(CheckOut(message), c.result);
        EXPECT_EQ(message, c.message);
        // No and Cancel both end with the single refused CheckOut; only Yes leads to a second
        // call.
        if (c.answer != ui::vbYes) {
            EXPECT_EQ(fake.checkOuts.size(), 1u);
            continue;
        }
        ASSERT_EQ(fake.checkOuts.size(), 2u);
        const com::Args& forced = fake.checkOuts[1];
        // The retry passes three arguments: the comment, an empty local path and the value 128.
        ASSERT_EQ(forced.size(), 3u);
        EXPECT_EQ(vb::CStr(forced[0]), "Pilvex edit");
        EXPECT_TRUE(forced[1].IsEmpty()) << "the local path is omitted";
        EXPECT_EQ(vb::CLng(forced[2]), 128);
    }
}

// Both a plain refusal and a refused retry must give false, along with the message that names the
// full path and ends in a period.
TEST_F(CheckOutTest, FailedCheckOutIsNotReportedAsSuccess) {
    const struct {
        const char* what;
        std::vector<long> errors;
        bool asked;
    } cases[] = {
        {"check-out refused", {kDatabaseBusy}, false},
        {"replacing the writable copy refused", {kWritableCopy, kDatabaseBusy}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppFile().checkOutErrors = c.errors;
        ui::TestUser user;
        if (c.asked)
            user.ExpectMessage("is writable. Replace?").Answer(ui::vbYes);
        std::string message;
        EXPECT_FALSE(CheckOut(message));
        EXPECT_EQ(message, "Could not check-out file C:\\Work\\App\\Form1.frm.");
    }
}

} // namespace
