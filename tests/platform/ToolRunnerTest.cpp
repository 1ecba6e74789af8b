/*
 * Runs real programs through RunTool and checks that three results agree: the return value, the
 * started flag and the output text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ToolRunner.h"

namespace {

using KS::ToolRunner;

TEST(ToolRunnerTest, ArgumentsReachTheToolAsTheyAreAndItsOutputComesBackTrimmed)
{
    std::string output;
    bool started = false;
    // No shell reads them: what a shell would expand stays text.
    ASSERT_TRUE(ToolRunner::RunTool("/bin/echo", {"  $(id); `x` | y  "}, output, ToolRunner::kJoinErrors, &started));
    EXPECT_TRUE(started);
    // Only the outer spaces and echo's newline are trimmed; the text between is kept.
    EXPECT_EQ(output, "$(id); `x` | y");
}

TEST(ToolRunnerTest, ErrorsAreJoinedOrDroppedAndAFailingStatusIsFalse)
{
    struct Case {
        ToolRunner::ErrorOutput errors;
        const char* expected;
    };
    for (const Case& c : {Case{ToolRunner::kJoinErrors, "out\nerr"}, Case{ToolRunner::kDropErrors, "out"}}) {
        std::string output;
        // Begins false so that the call has to set it: a tool that exits with 3 did start, though
        // the call returns false.
        bool started = false;
        EXPECT_FALSE(ToolRunner::RunTool("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, output, c.errors,
                                         &started));
        EXPECT_TRUE(started);
        EXPECT_EQ(output, c.expected);
    }
}

TEST(ToolRunnerTest, AToolThatCannotStartSaysWhy)
{
    // Both variables begin with wrong values, so the test passes only if a failed start overwrites
    // them.
    std::string output = "stale";
    bool started = true;
    EXPECT_FALSE(ToolRunner::RunTool("/nonexistent/tool", {}, output, ToolRunner::kJoinErrors, &started));
    EXPECT_FALSE(started);
    EXPECT_EQ(output, "/nonexistent/tool: No such file or directory");
}

} // namespace
