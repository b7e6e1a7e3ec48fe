#include "platform/vb/Error.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorText, StandardTextsAndInserts) {
    struct Case {
        long number;
        const char* text;
    } cases[] = {
        {5, "Invalid procedure call or argument"},
        {9, "Subscript out of range"},
        {13, "Type mismatch"},
        {53, "File not found"},
        {75, "Path/File access error"},
        {93, "Invalid pattern string"},
        {457, "This key is already associated with an element of this collection"},
        {35601, "Element not found"},
        {340, "Control array element doesn't exist"},
        {1, "Application-defined or object-defined error"},
        {60059, "Application-defined or object-defined error"},
    };
    // The last two cases expect the generic application-defined text for numbers that have no
    // message of their own.
    for (const auto& c : cases)
        EXPECT_EQ(vb::ErrorText(c.number), c.text) << c.number;
    EXPECT_EQ(vb::ErrorText(340, "3"), "Control array element '3' doesn't exist");
    EXPECT_EQ(vb::ErrorText(383, "Text"), "'Text' property is read-only");
    // Error 13's text has no insert, so the extra argument must leave it unchanged.
    EXPECT_EQ(vb::ErrorText(13, "ignored"), "Type mismatch");
}

TEST(Error, RaiseCarriesNumberSourceAndStandardText) {
    try {
        vb::Raise(53, ": frmBuilder.SaveProject");
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 53);
        EXPECT_EQ(e.Description(), "File not found");
        EXPECT_EQ(e.Source(), ": frmBuilder.SaveProject");
        EXPECT_EQ(e.Line(), 0);
    }
    // A description given to the constructor is kept in place of a standard text.
    const vb::Error custom(vb::vbObjectError + 1, "Own text");
    EXPECT_EQ(custom.Description(), "Own text");
}

} // namespace
