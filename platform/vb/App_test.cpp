/*
 * Checks three things: App's defaults, taken from the test executable; that setters show through
 * the shared instance; and how WindowsFolderOf maps plain, slash-ended, root and empty folders.
 */
#include "platform/vb/App.h"

#include <gtest/gtest.h>

namespace {

TEST(App, DefaultsComeFromTheRunningExecutable) {
    auto& app = vb::App();
    EXPECT_EQ(app.EXEName(), "tamsik_vb_test");
    EXPECT_EQ(app.Title(), "tamsik_vb_test");
    // Path must start with "Z:\", contain no "/", and end without a backslash, as any folder below
    // the root does.
    ASSERT_GE(app.Path().size(), 3u);
    EXPECT_EQ(app.Path().substr(0, 3), "Z:\\");
    EXPECT_EQ(app.Path().find('/'), std::string::npos);
    EXPECT_NE(app.Path().back(), '\\');
    EXPECT_EQ(app.HelpFile(), "");
    EXPECT_EQ(&app, &vb::App()); // one per process
}

TEST(App, PropertiesCanBeSet) {
    auto& app = vb::App();
    // App is one instance shared by the process, so the test copies it and restores it at the end,
    // leaving later tests the defaults.
    const auto saved = app;
    app.SetTitle("Plindor");
    app.SetHelpFile("C:\\Tools\\Pilvex.hlp");
    app.SetMajor(2);
    EXPECT_EQ(vb::App().Title(), "Plindor");
    EXPECT_EQ(vb::App().HelpFile(), "C:\\Tools\\Pilvex.hlp");
    EXPECT_EQ(vb::App().Major(), 2);
    app = saved;
}

TEST(App, WindowsFormOfAFolder) {
    struct Case {
        const char* native;
        const char* windows;
    } cases[] = {
        {"/opt/tamsik/bin", "Z:\\opt\\tamsik\\bin"},
        {"/opt/tamsik/bin/", "Z:\\opt\\tamsik\\bin"},
        {"/", "Z:\\"},
        {"", "Z:\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::WindowsFolderOf(c.native), c.windows) << "[" << c.native << "]";
}

} // namespace
