/*
 * Tests that the two ProgIDs registered by RegisterAutomation create VSSDatabase objects, and that
 * late-bound calls by name behave as a calling add-in or build tool would see them. Each test
 * works on the TestDatabase fixture's database and users and checks errors by their numbers.
 * RegisterAutomation runs first in every test, so running it more than once is part of what is
 * tested.
 */
#include "platform/sourcesafe/Automation.h"

#include "platform/com/CreateObject.h"
#include "platform/com/Dispatch.h"
#include "platform/sourcesafe/Errors.h"
#include "platform/sourcesafe/TestDatabase.h"
#include "platform/vb/Conversion.h"

#include <functional>

namespace sourcesafe::test {
namespace {

using LateBound = TestDatabase;

// Invokes a method by name, as a late-bound caller does.
vb::Variant Call(const vb::ObjectRef& object, const char* name, com::Args args = {}) {
    return com::CallByName(object, name, com::vbMethod, std::move(args));
}

// Reads a property by name; arguments make it an indexed property such as VSSItem.
vb::Variant Prop(const vb::ObjectRef& object, const char* name, com::Args args = {}) {
    return com::CallByName(object, name, com::vbGet, std::move(args));
}

// The lowercase "sourcesafe" is expected to succeed too, so ProgID lookup ignores case. An empty
// UserName shows the new database is not open.
TEST_F(LateBound, BothProgIdsCreateAClosedDatabase) {
    RegisterAutomation();
    for (const char* progId : {"SourceSafe.0", "SourceSafe", "sourcesafe"}) {
        const vb::ObjectRef db = com::CreateObject(progId);
        ASSERT_TRUE(std::dynamic_pointer_cast<VSSDatabase>(db)) << progId;
        EXPECT_EQ(vb::CStr(Prop(db, "UserName")), "");
    }
}

// Assigning CurrentProject goes through vbLet, the property-assignment kind of call, and reads
// back unchanged.
TEST_F(LateBound, TheAddInsCheckOutSequence) {
    RegisterAutomation();
    const vb::ObjectRef db = com::CreateObject("SourceSafe.0");
    Call(db, "Open", {Win(ini), "Anna", "anna-pw"});
    com::CallByName(db, "CurrentProject", com::vbLet, {"$/App"});
    EXPECT_EQ(vb::CStr(Prop(db, "CurrentProject")), "$/App");

    const vb::ObjectRef item = Prop(db, "VSSItem", {"$/App/Form1.frm"}).Object();
    ASSERT_TRUE(item);
    EXPECT_EQ(vb::CLng(Prop(item, "IsCheckedOut")), 0);
    // A writable local copy makes a plain CheckOut fail with WritableCopy. Passing 128
    // (VSSFLAG_REPREPLACE) as the third argument, with the second left empty, replaces that copy
    // with the database text "form v1\r\n".
    WriteNative(AnnaFile("Form1.frm"), "writable");
    EXPECT_VB_ERROR(err::WritableCopy, Call(item, "CheckOut", {"Pilvex"}));
    Call(item, "CheckOut", {"Pilvex", vb::Variant(), 128});
    EXPECT_EQ(vb::CLng(Prop(item, "IsCheckedOut")), 2);
    EXPECT_EQ(vb::CStr(Prop(item, "Name")), "Form1.frm");
    EXPECT_EQ(ReadNative(AnnaFile("Form1.frm")), "form v1\r\n");
}

// The wrong password is refused with InvalidUser before the right one opens the database.
TEST_F(LateBound, TheBuildManagersCalls) {
    RegisterAutomation();
    const vb::ObjectRef db = com::CreateObject("SourceSafe");
    EXPECT_VB_ERROR(err::InvalidUser, Call(db, "Open", {Win(ini), "Ben", "nope"}));
    Call(db, "Open", {Win(ini), "Ben", "ben-pw"});
    EXPECT_EQ(vb::CStr(Prop(db, "UserName")), "Ben");

    const vb::ObjectRef project = Prop(db, "VSSItem", {"$/App", false}).Object();
    const std::string local = vb::CStr(Prop(project, "LocalSpec"));
    // 0x4022000 includes VSSFLAG_RECURSYES (0x2000), so Get also fetches the Lib sub-project,
    // which is why Lib/Util.bas appears in the local folder.
    Call(project, "Get", {local, 0x4022000});
    EXPECT_EQ(ReadNative(BenFile("Lib/Util.bas")), "util v1\r\n");

    const vb::ObjectRef items = Prop(project, "Items", {false}).Object();
    ASSERT_EQ(vb::CLng(Prop(items, "Count")), 3);
    const vb::ObjectRef form = Prop(items, "Item", {2}).Object();
    EXPECT_EQ(vb::CLng(Prop(form, "Type")), 1);
    EXPECT_FALSE(vb::CBool(Prop(form, "IsDifferent")));

    // Check-out, a local edit and a check-in raise the version from 1 to 2.
    Call(form, "Checkout", {"Builder Ref Changed", "", 0});
    WriteNative(BenFile("Form1.frm"), "form v2\r\n");
    Call(form, "Checkin", {"Builder ammended ref", "", 0});
    EXPECT_EQ(vb::CLng(Prop(form, "VersionNumber")), 2);
    Call(project, "Label", {"R1", "release"});
    // Opens the database file directly to confirm that labelling the project recorded exactly one
    // label on the file.
    Store store(root / "vss" / "srcsafe.db");
    EXPECT_EQ(store.Labels(store.Find("$/App/Form1.frm")->id).size(), 1u);

    EXPECT_VB_ERROR(err::ItemNotFound, Prop(db, "VSSItem", {"$/Nothing", false}));
    EXPECT_VB_ERROR(449, Prop(db, "VSSItem")); // argument not optional
}

// Each call puts Null first and "abc" in a later argument. Error 94 rather than 13 shows that the
// first argument is converted before the later ones.
TEST_F(LateBound, ArgumentsAreConvertedLeftToRight) {
    RegisterAutomation();
    const vb::ObjectRef db = com::CreateObject("SourceSafe");
    Call(db, "Open", {Win(ini), "Ben", "ben-pw"});
    const vb::ObjectRef form = Prop(db, "VSSItem", {"$/App/Form1.frm"}).Object();
    const vb::Variant null{vb::Null{}};
    // Null where a text is wanted is error 94; "abc" where a number or a flag is wanted, 13.
    const struct {
        const char* what;
        std::function<void()> call;
        long error;
    } cases[] = {
        {"Open",
         [&] {
             Call(db, "Open", {null, vb::Variant(db)});
         },
         vb::err::InvalidUseOfNull},
        {"VSSItem",
         [&] {
             Prop(db, "VSSItem", {null, "abc"});
         },
         vb::err::InvalidUseOfNull},
        {"Get",
         [&] {
             Call(form, "Get", {null, "abc"});
         },
         vb::err::InvalidUseOfNull},
        {"Checkout",
         [&] {
             Call(form, "Checkout", {"", null, "abc"});
         },
         vb::err::InvalidUseOfNull},
        {"Checkin",
         [&] {
             Call(form, "Checkin", {null, "", "abc"});
         },
         vb::err::InvalidUseOfNull},
        {"UndoCheckout",
         [&] {
             Call(form, "UndoCheckout", {null, "abc"});
         },
         vb::err::InvalidUseOfNull},
        {"Label",
         [&] {
             Call(form, "Label", {null, vb::Variant(db)});
         },
         vb::err::InvalidUseOfNull},
    };
    for (const auto& c : cases)
        EXPECT_VB_ERROR(c.error, c.call()) << c.what;
}

} // namespace
} // namespace sourcesafe::test
