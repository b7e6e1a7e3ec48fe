/*
 * Exercises com::Dispatch through a Sample class that declares each kind of member the tests need.
 * It has plain properties with a getter and a Let handler, an indexed property whose first
 * argument is a key into a map, and an object property that only has a Set handler. It also has
 * methods that take no arguments, by-reference arguments or an optional one. Members are found by
 * name without regard to case, and Get and Call each reach both properties and methods. Misuse
 * surfaces as vb::Error carrying a VB error number, and members have 1-based positions in the
 * order the constructor declares them.
 */
#include "platform/com/Dispatch.h"
#include "platform/vb/TestError.h"

#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace com {
namespace {

// The order of the declarations in the constructor fixes member positions: Caption 1, Count 2,
// Item 3, Owner 4, Clear 5, Swap 6, Greet 7, as MembersHavePositionsInDeclarationOrder checks.
class Sample : public Dispatch {
public:
    Sample() {
        // The arguments are the name, the getter and the Let handler; a property given no Let
        // handler, like Count, is read-only, and Let on it raises the read-only error tested
        // below.
        DeclareProperty(
            "Caption", [this] { return vb::Variant(m_caption); },
            [this](const vb::Variant& value) { m_caption = *value.String(); });
        DeclareProperty("Count", [this] { return vb::Variant(static_cast<long>(m_items.size())); });
        // Item is indexed by its first argument; m_items.at throws std::out_of_range for a key
        // that was never set, while a Get with no argument at all raises the missing-index error.
        DeclareProperty(
            "Item", [this](const Args& args) { return vb::Variant(m_items.at(*Arg(args, 0).String())); },
            [this](const Args& args, const vb::Variant& value) {
                m_items[*Arg(args, 0).String()] = *value.String();
            });
        // nullptr in the Let slot leaves only a Set handler, so Owner takes objects by Set and
        // refuses Let, while Caption, with no Set handler, refuses Set.
        DeclareProperty(
            "Owner", [this] { return vb::Variant(m_owner); }, nullptr,
            [this](const vb::Variant& value) { m_owner = value.Object(); });
        DeclareMethod("Clear", [this] { m_items.clear(); });
        // The handler takes Args& so it works on the caller's own vector, which is how the swap
        // becomes visible to whoever called Call.
        DeclareMethod("Swap", [](Args& args) {
            CheckArgCount(args, 2);
            std::swap(Arg(args, 0), Arg(args, 1)); // ByRef: written back into the caller's arguments
        });
        DeclareMethod("Greet", [](Args& args) {
            // With no argument OptionalArg supplies "world", so Greet() answers "Hello world" and
            // Greet("you") answers "Hello you".
            return vb::Variant("Hello " + *OptionalArg(args, 0, vb::Variant("world")).String());
        });
    }

    std::string m_caption;
    std::map<std::string, std::string> m_items;
    vb::ObjectRef m_owner;
};

TEST(Dispatch, MembersAreReachedByNameWithoutRegardToCase) {
    auto sample = std::make_shared<Sample>();
    sample->Let("caption", "Hello");
    EXPECT_EQ(sample->Get("CAPTION"), vb::Variant("Hello"));
    // Only member names ignore case; "a" and "b" are ordinary map keys and make two entries, so
    // Count becomes 2.
    sample->Let("Item", "one", {"a"});
    sample->Let("item", "two", {"b"});
    EXPECT_EQ(sample->Get("Item", {"b"}), vb::Variant("two"));
    EXPECT_EQ(sample->Get("Count"), vb::Variant(2L));
    EXPECT_EQ(sample->Call("Greet"), vb::Variant("Hello world"));
    EXPECT_EQ(sample->Get("greet", {"you"}), vb::Variant("Hello you")) << "Get runs a method";
    EXPECT_EQ(sample->Call("Count"), vb::Variant(2L)) << "Call reads a property";
    sample->Call("Clear");
    EXPECT_EQ(sample->Get("Count"), vb::Variant(0L));

    auto other = std::make_shared<Sample>();
    // Set takes an object reference; a second Sample is used so Owner does not point back at
    // sample itself.
    sample->Set("Owner", other);
    EXPECT_EQ(sample->Get("Owner").Object(), other);
}

TEST(Dispatch, CallWritesByRefArgumentsBack) {
    Sample sample;
    // Args holds Variants made from a string and a long; Swap exchanges them in place, types
    // included.
    Args args{"left", 2L};
    sample.Call("Swap", args);
    EXPECT_EQ(args[0], vb::Variant(2L));
    EXPECT_EQ(args[1], vb::Variant("left"));
}

TEST(Dispatch, WrongUseRaisesVbErrors) {
    auto sample = std::make_shared<Sample>();
    // Each case pairs a label, the VB error number the misuse must raise and the action that
    // commits it.
    const std::vector<std::tuple<const char*, long, std::function<void()>>> cases{
        {"unknown property", 438, [&] { sample->Get("Colour"); }},
        {"unknown method", 438, [&] { sample->Call("Launch"); }},
        {"let an unknown name", 438, [&] { sample->Let("Colour", 1L); }},
        {"let a read-only property", 383, [&] { sample->Let("Count", 1L); }},
        {"let a property that only has Set", 383, [&] { sample->Let("Owner", 1L); }},
        {"set a property that only has Let", 383, [&] { sample->Set("Caption", nullptr); }},
        {"assign to a method", 438, [&] { sample->Let("Clear", 1L); }},
        {"missing index", 449, [&] { sample->Get("Item"); }},
        {"too many arguments to a property", 450, [&] { sample->Get("Count", {1L}); }},
        {"too many arguments to a method", 450, [&] { sample->Call("Clear", {1L}); }},
        {"too many for Swap", 450,
         [&] {
             // Swap checks its own count with CheckArgCount(args, 2), so three arguments raise the
             // same error number as too many arguments to a property.
             sample->Call("Swap", {1L, 2L, 3L});
         }},
        {"call by name on nothing", 91, [&] { CallByName(nullptr, "Caption", vbGet); }},
        {"call by name on a plain object", 438,
         [&] { CallByName(std::make_shared<vb::Object>(), "Caption", vbGet); }},
        {"member position 0", 5, [&] { sample->MemberName(0); }},
    };
    for (const auto& [what, number, action] : cases) {
        const auto& call = action; // a structured binding cannot be captured by the check's lambda
        EXPECT_VB_ERROR(number, call()) << what;
    }
    // Besides the number, the error's description names the member and says why the Let was
    // refused.
    try {
        sample->Let("Count", 1L);
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Description(), "'Count' property is read-only");
    }
}

TEST(Dispatch, CallByNameUsesVbsCallTypes) {
    const vb::ObjectRef sample = std::make_shared<Sample>();
    CallByName(sample, "Caption", vbLet, {"Set by name"});
    EXPECT_EQ(CallByName(sample, "Caption", vbGet), vb::Variant("Set by name"));
    EXPECT_EQ(CallByName(sample, "Greet", vbMethod, {"there"}), vb::Variant("Hello there"));
    // Owner is set to sample itself, so the object holds a shared reference to itself until the
    // last line clears it and lets the Sample be destroyed.
    CallByName(sample, "Owner", vbSet, {sample});
    EXPECT_EQ(CallByName(sample, "Owner", vbGet).Object(), sample);
    CallByName(sample, "Owner", vbSet, {vb::ObjectRef()}); // break the cycle
}

TEST(Dispatch, MembersHavePositionsInDeclarationOrder) {
    Sample sample;
    // ASSERT stops the test here if the count is not seven, since the positions checked next would
    // then mean nothing.
    ASSERT_EQ(sample.MemberCount(), 7);
    EXPECT_EQ(sample.MemberName(1), "Caption");
    EXPECT_EQ(sample.MemberName(5), "Clear");
    EXPECT_EQ(sample.MemberName(7), "Greet");
    // HasMember ignores case like the other look-ups but matches whole names only, so "Swapped" is
    // not found.
    EXPECT_TRUE(sample.HasMember("SWAP"));
    EXPECT_FALSE(sample.HasMember("Swapped"));
}

} // namespace
} // namespace com
