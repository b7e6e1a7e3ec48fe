/*
 * Checks the error report's text, title and dialog through a scripted test user, and how RunSteps
 * turns the user's answers into which steps run. Each test fixes the application title to
 * "Plindor", which every expected text contains, and restores the previous title afterwards. The
 * step cases form one table that runs as a parameterized test, each case named by its name field.
 */
#include "shared/ErrorReport.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/TestUser.h"
#include "platform/vb/App.h"

namespace {

// Saves the application title before each test and sets "Plindor"; TearDown puts the saved title
// back so later suites see the title they had.
class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_title = vb::App().Title();
        vb::App().SetTitle("Plindor");
    }
    void TearDown() override { vb::App().SetTitle(m_title); }

private:
    std::string m_title;
};

TEST_F(ErrorReportTest, TextAndTitleFollowTheConvention) {
    const vb::Error error(53, "File not found");
    EXPECT_EQ(ErrorReport::Text(error, ": frmBuilder.SaveProject", 120),
              "Error 53: \r\nFile not found\r\nOccurred at line 120in Plindor: frmBuilder.SaveProject");
    EXPECT_EQ(ErrorReport::Title(), "Plindor Error.");
}

TEST_F(ErrorReportTest, ShowsAbortRetryIgnoreWithTheExclamationIcon) {
    ui::TestUser user;
    user.ExpectMessage("Error 13: \r\nType mismatch\r\nOccurred at line 7in Plindor: modX.Go")
        .WithStyle(ui::vbAbortRetryIgnore + ui::vbExclamation)
        .Titled("Plindor Error.")
        .Answer(ui::vbIgnore);
    // The error carries its own source and line (": modX.Go", 7), so the one-argument Show builds
    // the same text as the three-argument form; the test user's answer comes back unchanged.
    EXPECT_EQ(ErrorReport::Show(vb::Error(13, {}, ": modX.Go", 7)), ui::vbIgnore);
}

// Each case: the answers given to the reports, the steps that ran (a failing step is marked with !),
// and whether the procedure ran to its end.
struct StepCase {
    const char* name;
    std::vector<int> answers;
    // Step 20 raises error 76 while this count, decremented on each run, is still above zero; with
    // 2 and the answers Retry, Abort, both runs fail.
    int failuresOfStep20; // how many times step 20 fails before it passes
    std::vector<std::string> ran;
    bool completed;
};
// Lets test output name a case by its name field rather than by its bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class RunStepsTest : public ErrorReportTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(RunStepsTest, AnswersDecideWhatRunsNext) {
    const StepCase& c = GetParam();
    ui::TestUser user;
    // One expected report per answer, in order; a case with no answers expects no report at all.
    for (int answer : c.answers)
        user.ExpectMessage("Occurred at line 20in Plindor: frmBuilder.SaveProject").Answer(answer);
    std::vector<std::string> ran;
    int failures = c.failuresOfStep20;
    const bool completed =
        ErrorReport::RunSteps(": frmBuilder.SaveProject", {
                                                              {10, [&] { ran.push_back("10"); }},
                                                              {20,
                                                               [&] {
                                                                   // Post-decrement compares the count before it drops,
                                                                   // so a count of 1 fails only the first run and lets
                                                                   // a retried run pass.
                                                                   if (failures-- > 0) {
                                                                       ran.push_back("20!");
                                                                       vb::Raise(76);
                                                                   }
                                                                   ran.push_back("20");
                                                               }},
                                                              {30, [&] { ran.push_back("30"); }},
                                                          });
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(completed, c.completed);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RunStepsTest,
    ::testing::Values(StepCase{"NoError", {}, 0, {"10", "20", "30"}, true},
                      StepCase{"AbortLeavesTheProcedure", {ui::vbAbort}, 1, {"10", "20!"}, false},
                      StepCase{"IgnoreGoesOnWithTheNextStep", {ui::vbIgnore}, 1, {"10", "20!", "30"}, true},
                      StepCase{"RetryRunsTheStepAgain", {ui::vbRetry}, 1, {"10", "20!", "20", "30"}, true},
                      StepCase{"RetryThenAbort", {ui::vbRetry, ui::vbAbort}, 2, {"10", "20!", "20!"}, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ErrorReportTest, AStepReturningFalseLeavesLikeExitSub) {
    std::vector<int> ran;
    const bool completed = ErrorReport::RunSteps(": modX.Go", {
                                                                  {10,
                                                                   [&] {
                                                                       ran.push_back(10);
                                                                       // Returning false from step 10 makes RunSteps skip
                                                                       // step 20 and answer false without any report.
                                                                       return false;
                                                                   }},
                                                                  {20, [&] { ran.push_back(20); }},
                                                              });
    EXPECT_EQ(ran, std::vector<int>{10});
    EXPECT_FALSE(completed);
}

TEST_F(ErrorReportTest, WithoutAnyoneToAskTheReportAborts) {
    // The quiet default user takes the default button, Abort, so a failing step never loops.
    int runs = 0;
    EXPECT_FALSE(ErrorReport::RunSteps(": modX.Go", {{10, [&] {
                                                          ++runs;
                                                          vb::Raise(5);
                                                      }}}));
    // A single run shows Abort was taken on the first report; Retry would have run the step again.
    EXPECT_EQ(runs, 1);
}

} // namespace
