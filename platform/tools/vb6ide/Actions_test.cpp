#include "platform/tools/vb6ide/Actions.h"

#include <gtest/gtest.h>

namespace vb6ide {
namespace {

TEST(Actions, WordsAreSplitAtBlanksWithVbQuotes) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases{
        {"save", {"save"}},
        {"  select   Module1\tApp  ", {"select", "Module1", "App"}},
        {R"(click "Project Window Module/Class Folder" "Insert Test Comment")",
         {"click", "Project Window Module/Class Folder", "Insert Test Comment"}},
        {R"(answer "He said ""yes""")", {"answer", "He said \"yes\""}},
        {R"(answer "")", {"answer", ""}},
        {"cursor 3 5\r", {"cursor", "3", "5"}},
        {"", {}},
    };
    for (const auto& [line, words] : cases) EXPECT_EQ(SplitWords(line), words) << line;
    EXPECT_THROW(SplitWords(R"(click "Code Window)"), std::invalid_argument);
}

TEST(Actions, ScriptsSkipCommentsAndBlankLinesAndKnowTheirLines) {
    const auto actions = ParseActions("# a script\r\n\r\nselect Module1\r\n  # indented comment\nsave\n", "run.txt");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].words, (std::vector<std::string>{"select", "Module1"}));
    EXPECT_EQ(actions[0].where, "run.txt:3");
    EXPECT_EQ(actions[1].where, "run.txt:5");
    try {
        ParseActions("list\nclick \"Code Window\n", "bad.txt");
        FAIL();
    } catch (const ActionError& e) {
        EXPECT_STREQ(e.what(), "bad.txt:2: a quote is not closed");
    }
}

} // namespace
} // namespace vb6ide
