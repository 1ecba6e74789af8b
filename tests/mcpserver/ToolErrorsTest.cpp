/*
 * Pins down how tool failures are worded, numbered and raised. ThrowMcpError builds the text from
 * a category and up to three parts, and CategorizeErrorMessage gives a category to messages that
 * lack one. RequireEditMode and the selection and input functions depend on what
 * ServerThread::Record last stored, so the tests that use them set it first. Clients see code
 * -32602 for what the caller can fix and -32603 for a failure inside the server.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>

#include "mcp/mcp_exception.h"
#include "mcpserver/InjectedInput.h"
#include "mcpserver/SelectionBorrow.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolErrors.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

// What ThrowMcpError threw: code and text.
std::pair<int, std::string> Thrown(McpErrorCategory category, const std::string& statement,
                                   const std::string& reason, const std::string& remedy)
{
    try {
        ThrowMcpError(category, statement, reason, remedy);
    } catch (const mcp::mcp_exception& error) {
        return {error.code(), error.what()};
    }
    // Reached when nothing was thrown. Code 0 matches no expected result, so a missing exception
    // fails the comparison.
    return {0, ""};
}

} // namespace

// The category and its colon are written even for an empty statement. "Why:" and "Fix:" each get a
// line only when their text isn't empty, and either can appear without the other.
TEST(ToolErrorsTest, ThrowMcpErrorWritesTheCategoryAndOnlyTheLinesGiven)
{
    struct Case {
        McpErrorCategory category;
        const char* statement;
        const char* reason;
        const char* remedy;
        const char* text;
    };
    const Case cases[] = {
        {McpErrorCategory::kUserError, "", "", "", "USER_ERROR: "},
        {McpErrorCategory::kStateError, "Not now.", "", "Stop first.", "STATE_ERROR: Not now.\nFix: Stop first."},
        {McpErrorCategory::kUserError, "Bad name.", "Names are unique.", "",
         "USER_ERROR: Bad name.\nWhy: Names are unique."},
        {McpErrorCategory::kUserError, "Bad name.", "Names are unique.", "Pick another.",
         "USER_ERROR: Bad name.\nWhy: Names are unique.\nFix: Pick another."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // STATE_ERROR too is -32602: a legal call in the wrong state is the caller's to fix.
        EXPECT_EQ(Thrown(c.category, c.statement, c.reason, c.remedy), std::make_pair(-32602, std::string(c.text)));
    }
}

TEST(ToolErrorsTest, ANulQuotedBackIsWrittenSoTheTextGoesOnPastIt)
{
    EXPECT_EQ(Thrown(McpErrorCategory::kUserError, std::string("'a\0.sne' is wrong.", 18), "", "Fix it."),
              std::make_pair(-32602, std::string("USER_ERROR: 'a\\u0000.sne' is wrong.\nFix: Fix it.")));
}

// A category already in the message wins over the code, as the -32603 row with USER_ERROR shows.
// Otherwise -32603 becomes INTERNAL_ERROR, and -32601 and -32602 become USER_ERROR.
TEST(ToolErrorsTest, CategorizeErrorMessageKeepsACategoryAndOtherwisePrefixesByCode)
{
    struct Case {
        int code;
        const char* message;
        const char* categorised;
    };
    const Case cases[] = {
        {-32602, "STATE_ERROR: x", "STATE_ERROR: x"},
        {-32603, "USER_ERROR: y", "USER_ERROR: y"},
        {-32602, "UNSUPPORTED: z", "UNSUPPORTED: z"},
        {-32602, "INTERNAL_ERROR: w", "INTERNAL_ERROR: w"},
        {-32601, "no such thing", "USER_ERROR: no such thing"},
        {-32602, "bad", "USER_ERROR: bad"},
        {-32603, "boom", "INTERNAL_ERROR: boom"},
        // Only the exact word and its colon count.
        {-32602, "state_error: x", "USER_ERROR: state_error: x"},
        {-32603, "STATE_ERROR x", "INTERNAL_ERROR: STATE_ERROR x"},
        {-32602, "", "USER_ERROR: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(CategorizeErrorMessage(c.code, c.message), c.categorised);
    }
}

TEST(ToolErrorsTest, RequireEditModeRefusesOnlyWhileTheGameRuns)
{
    EditorUI editor;
    // RequireEditMode is given only the tool's name, so the editor has to be recorded before the
    // first call.
    ServerThread::Record(&editor);
    EXPECT_NO_THROW(RequireEditMode("delete_list"));

    editor.SetPlaying(true);
    try {
        RequireEditMode("delete_list");
        ADD_FAILURE() << "no refusal in play mode";
    } catch (const mcp::mcp_exception& error) {
        EXPECT_EQ(error.code(), -32602);
        EXPECT_STREQ(error.what(),
                     "STATE_ERROR: delete_list is disabled in play mode.\nWhy: Edits made while the player is "
                     "running apply to the running player's state, not the real scene, and are discarded when play "
                     "stops.\nFix: Call play_stop first, then retry.");
    }

    // The state is looked up on each call, so the same tool is allowed again as soon as play ends.
    editor.SetPlaying(false);
    EXPECT_NO_THROW(RequireEditMode("delete_list"));

    // The editor is a local object, so the recorded pointer is cleared before it dangles.
    ServerThread::Record(nullptr);
}

// Each step is run on a thread other than the one that called Record, and must throw instead of
// touching the editor.
TEST(ToolErrorsTest, WhatTouchesTheEditorRefusesARequestThreadThatForgotItsHandOff)
{
    ServerThread::Record(nullptr);
    const std::function<void()> steps[] = {
        [] { RequireEditMode("delete_list"); },
        [] { SaveSelection(); },
        [] { RestoreSelection({}); },
        [] { PrepareGameObjectSelection("1"); },
        [] { InjectedInputQueue::Queue(InjectedInput()); },
        [] { InjectedInputQueue::QueueTap(InjectedInput()); },
    };
    for (const std::function<void()>& step : steps) {
        // The async policy forces a new thread; a deferred task would run on this one inside get()
        // and test nothing. The exception is turned into a pair there, so its code and text can be
        // compared here.
        auto elsewhere = std::async(std::launch::async, [&step] {
            try {
                step();
            } catch (const mcp::mcp_exception& error) {
                return std::make_pair(error.code(), std::string(error.what()));
            }
            return std::make_pair(0, std::string());
        });
        const auto [code, text] = elsewhere.get();
        EXPECT_EQ(code, -32603);
        EXPECT_EQ(text.rfind("INTERNAL_ERROR: ", 0), 0u) << text;
    }
    // The two refused queue calls must not have left any input behind.
    EXPECT_TRUE(InjectedInputQueue::IsEmpty());
}

} // namespace KS
