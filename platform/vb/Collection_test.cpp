/*
 * Tests vb::Collection from outside: items kept in insertion order or placed before or after an
 * index or key, keys matched without regard to case, VB error numbers for bad lookups and edits,
 * indexes that close up after Remove, copies that share nothing, and the typed KeyedCollection.
 * The Items helper turns the collection's contents and order into one string that a single
 * comparison can check.
 */
#include "platform/vb/Collection.h"
#include "platform/vb/TestError.h"

#include "platform/vb/Conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Concatenates CStr of each item in iteration order, so a test checks contents and order at once
// against a string such as "abcde".
std::string Items(const vb::Collection& c) {
    std::string out;
    for (const auto& item : c)
        out += vb::CStr(item);
    return out;
}

TEST(Collection, AddsInOrderOrBeforeAndAfterAnIndexOrKey) {
    vb::Collection c;
    c.Add("b", "KB");
    c.Add("d");
    // Traced: after "b" and "d" the list is b d; this puts "a" in front (a b d), the next Add
    // lands after "b" (a b c d), and index 4 is then "d", so "e" goes last.
    c.Add("a", "KA", 1);        // before index 1
    c.Add("c", "KC", {}, "kb"); // after the item with key "KB", any case
    c.Add("e", {}, {}, 4);      // after index 4
    EXPECT_EQ(Items(c), "abcde");
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(c.Item(1), vb::Variant("a"));
    EXPECT_EQ(c.Item("kc"), vb::Variant("c"));
    // 2.5 rounds to 2 and 3.5 to 4, halves going to the even neighbour, which gives "b" and "d".
    EXPECT_EQ(c.Item(2.5), vb::Variant("b")); // indexes round as CLng does
    EXPECT_EQ(c.Item(3.5), vb::Variant("d"));
}

TEST(Collection, KeysIgnoreCaseInTheCodePage) {
    vb::Collection c;
    c.Add(1, "\xC4pfel"); // Äpfel
    EXPECT_EQ(c.Item("\xE4PFEL"), vb::Variant(1));
    EXPECT_TRUE(c.Exists("\xE4pfel"));
    EXPECT_FALSE(c.Exists("Apfel"));
    EXPECT_VB_ERROR(457, c.Add(2, "\xE4pfel"));
    EXPECT_EQ(c.Count(), 1); // the failed Add left nothing behind
}

TEST(Collection, RaisesVbErrorsForMissingKeysAndBadIndexes) {
    vb::Collection c;
    c.Add("x", "k");
    struct Case {
        const char* what;
        std::function<void()> call;
        long error;
    } cases[] = {
        {"Item missing key", [&] { c.Item("nope"); }, 5},
        {"Item index 0", [&] { c.Item(0); }, 9},
        {"Item index past count", [&] { c.Item(2); }, 9},
        {"Item by Null", [&] { c.Item(vb::Null{}); }, 13},
        {"Remove missing key", [&] { c.Remove("nope"); }, 5},
        {"Remove index 2", [&] { c.Remove(2); }, 9},
        {"Add before and after", [&] { c.Add("y", {}, 1, 1); }, 5},
        {"Add before missing key", [&] { c.Add("y", {}, "nope"); }, 5},
        {"Add after bad index", [&] { c.Add("y", {}, {}, 5); }, 9},
        {"Add with a numeric key", [&] { c.Add("y", 5); }, 13},
        {"Add duplicate key", [&] { c.Add("y", "K"); }, 457},
    };
    // All cases run against the same one-item collection, and the checks after the loop show that
    // no failing call added or removed anything. "K" counts as a duplicate of the existing "k"
    // because keys ignore case.
    for (const auto& k : cases)
        EXPECT_VB_ERROR(k.error, k.call()) << k.what;
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(Items(c), "x");
}

TEST(Collection, RemoveFreesTheKeyAndShiftsIndexes) {
    vb::Collection c;
    c.Add("a", "A");
    c.Add("b", "B");
    c.Add("c", "C");
    // Removing "b" closes the gap, so "c" moves from index 3 to index 2.
    c.Remove("b");
    EXPECT_EQ(Items(c), "ac");
    EXPECT_EQ(c.Item(2), vb::Variant("c"));
    c.Add("b2", "B"); // the key can be used again
    c.Remove(1);
    EXPECT_EQ(Items(c), "cb2");
    EXPECT_FALSE(c.Exists("A"));
    EXPECT_VB_ERROR(5, c.Item("A"));
}

TEST(Collection, CopiesAreIndependent) {
    vb::Collection a;
    a.Add("1", "one");
    vb::Collection b = a;
    // Item returns something assignable; writing through the copy must not show in the original.
    b.Item("one") = "changed";
    b.Add("2", "two");
    EXPECT_EQ(Items(a), "1");
    EXPECT_FALSE(a.Exists("two"));
    EXPECT_EQ(Items(b), "changed2");
}

TEST(KeyedCollection, KeepsTypedObjects) {
    struct Template {
        std::string name;
    };
    vb::KeyedCollection<std::shared_ptr<Template>> templates;
    templates.Add(std::make_shared<Template>(Template{"Default"}), "Default");
    templates.Add(std::make_shared<Template>(Template{"Logging"}), "Logging");
    // Lookup by "default" finds the item added as "Default"; iteration yields the stored
    // shared_ptr values in insertion order.
    EXPECT_EQ(templates.Item("default")->name, "Default");
    std::string names;
    for (const auto& t : templates)
        names += t->name + ";";
    EXPECT_EQ(names, "Default;Logging;");
    templates.Clear();
    EXPECT_EQ(templates.Count(), 0);
}

} // namespace
