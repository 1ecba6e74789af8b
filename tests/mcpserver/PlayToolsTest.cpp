/*
 * Tests the play-mode and input tools by calling them as a client would and comparing their reply
 * texts word for word. The fixture starts a game, subscribes a recorder to its input manager and
 * then runs counted updates, so a test can state in which update an input arrived. Input tests
 * therefore run in a fixed order: start play, submit, advance the updates, read the log. The
 * recorder and the fixture share one update counter, which keeps running through a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "api/PlayerCommands.h"
#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "input/CameraManager.h"
#include "input/InputCodes.h"
#include "input/InputManager.h"
#include "mcpserver/CatalogueFixture.h"

namespace KS {

namespace {

// Every key event the running game's input manager hands on, with the update it came in.
class KeyRecorder : public InputManager::InputEventReceiver {
public:
    // Button events are logged as "6 down 100 200 0": update, event, x, y, button. Keys use "1
    // keydown" followed by the mask in hex. Drags, moves and scrolls leave no entry, so an exact
    // comparison of the log concerns presses and releases alone.
    void MouseDownEvent(float x, float y, int button) override { Record("down", x, y, button); }
    void MouseUpEvent(float x, float y, bool, int button) override { Record("up", x, y, button); }
    void MouseDragEvent(float, float, float, float, int) override {}
    void MouseMoveEvent(float, float, float, float) override {}
    void KeyDownEvent(uint64_t keyMask) override { mLog.push_back(std::to_string(*mUpdate) + " keydown " + Hex(keyMask)); }
    void KeyUpEvent(uint64_t keyMask) override { mLog.push_back(std::to_string(*mUpdate) + " keyup " + Hex(keyMask)); }
    void MouseScrollEvent(float) override {}

    // Points at the fixture's counter, so an entry takes the number current when its event
    // arrives. It has to be set before the recorder is subscribed, because the handlers
    // dereference it unchecked.
    const int* mUpdate = nullptr;
    std::vector<std::string> mLog;

private:
    static std::string Hex(uint64_t mask)
    {
        char text[20];
        std::snprintf(text, sizeof(text), "%llx", (unsigned long long)mask);
        return text;
    }
    void Record(const char* what, float x, float y, int button)
    {
        char text[80];
        // %g writes whole coordinates without decimals, so 100.0f appears as "100" in the expected
        // strings.
        std::snprintf(text, sizeof(text), "%d %s %g %g %d", *mUpdate, what, x, y, button);
        mLog.push_back(text);
    }
};

class PlayToolsTest : public CatalogueFixture {
protected:
    void TearDown() override
    {
        // Tests that never call Play() have no recorder, and no input manager to unsubscribe it
        // from.
        if (mRecorder.Valid()) {
            mInput->Unsubscribe(mRecorder);
        }
    }

    // In play mode, with the game's key and mouse events recorded from here on.
    void Play()
    {
        ASSERT_EQ(Text(Call("play_start")), "Play mode started.");
        ASSERT_TRUE(IsPlayerRunning());
        GetEditorPlayerRoot(false, 0)->Get<AssetDatabase>()->SetSynchronous(true);
        // Runs before the recorder subscribes and bypasses Updates(), so this first update is
        // neither logged nor counted: the next one is number 1.
        Update(1);
        mInput = RootServices::Current().Get<InputManager>();
        ASSERT_TRUE(mInput.Valid());
        mRecorder = Handle<KeyRecorder>(ObjectTracker::GetInstance()->CreateObject<KeyRecorder>(mInput->GetPool()));
        mRecorder->mUpdate = &mUpdates;
        mInput->Subscribe(mRecorder);
    }
    // Updates counted from the one that follows a call.
    void Updates(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Counted before the engine runs, so events raised inside the update carry its own
            // number. The counter is not reset between calls: after Updates(5), the next call
            // begins at 6.
            ++mUpdates;
            Update(1);
        }
    }

    Handle<InputManager> mInput;
    Handle<KeyRecorder> mRecorder;
    int mUpdates = 0;
};

} // namespace

TEST_F(PlayToolsTest, TheControlToolsAnswerEveryStateWithASentence)
{
    struct Step {
        const char* tool;
        const char* answer;
    };
    // One session walked through in order, where an answer depends on the state the earlier steps
    // left. For instance, play_resume succeeds right after play_step, which shows that stepping
    // leaves the player paused. Requests that don't fit the state, such as stopping outside play,
    // get a plain sentence and not an error reply.
    const Step steps[] = {
        {"get_play_state", R"({"inPlayMode":false,"paused":false})"},
        {"play_stop", "Not in play mode."},
        {"play_pause", "Not in play mode."},
        {"play_resume", "Not in play mode."},
        {"play_step", "Not in play mode."},
        {"play_start", "Play mode started."},
        {"play_start", "Already in play mode."},
        {"play_step", "Player must be paused to step."},
        {"play_resume", "Player is not paused."},
        {"get_play_state", R"({"inPlayMode":true,"paused":false})"},
        {"play_pause", "Player paused."},
        {"play_pause", "Player is already paused."},
        {"get_play_state", R"({"inPlayMode":true,"paused":true})"},
        {"play_step", "Advanced one frame."},
        {"play_resume", "Player resumed."},
        {"play_pause", "Player paused."},
        {"play_stop", "Play mode stopped."},
        // The paused flag left set means nothing outside play.
        {"get_play_state", R"({"inPlayMode":false,"paused":false})"},
    };
    for (const Step& step : steps) {
        const mcp::json reply = Call(step.tool);
        EXPECT_FALSE(IsError(reply)) << step.tool;
        EXPECT_EQ(Text(reply), step.answer) << step.tool;
    }
    // Asks the player itself, so the result doesn't rest on the tools' own account of the state.
    EXPECT_FALSE(IsPlayerRunning());
}

TEST_F(PlayToolsTest, APlayThatCannotStartIsAnErrorNotAStart)
{
    // No settings folder, and one the play copy of the scene cannot be written to.
    for (const std::string& folder : {std::string(), mTemp.Path() + "/missing"}) {
        mEditor.SetLocalDataFolder(folder);
        const mcp::json reply = Call("play_start");
        EXPECT_TRUE(IsError(reply)) << folder;
        // rfind with position 0 tests for a prefix: the reason after "Why: " may vary, but the
        // lines before it may not.
        EXPECT_EQ(Text(reply).rfind("STATE_ERROR: Play mode did not start.\nWhy: ", 0), 0u) << Text(reply);
        // A failed start has to leave editor mode intact, which also lets the second folder be
        // tried from the same state.
        EXPECT_EQ(Text(Call("get_play_state")), R"({"inPlayMode":false,"paused":false})") << folder;
    }
}

TEST_F(PlayToolsTest, SubmitInputRefusesWhatItCannotDeliverWithItsWhyAndFix)
{
    // Sent before Play(), with arguments that are valid in play, so the missing game is the sole
    // ground for refusal.
    EXPECT_EQ(Text(Call("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "Space"}})),
              "STATE_ERROR: submit_input requires play mode.\nWhy: Input is delivered to the running game; there is no "
              "game to receive it in editor mode.\nFix: Start play mode (play_start) first.");
    Play();
    struct Case {
        mcp::json arguments;
        const char* text;
    };
    // The first case has a bad type as well as a bad action, and the reply names the action, so
    // that is checked first. "Press" and "space" show that names are matched with their exact
    // case.
    const Case cases[] = {
        {{{"type", "nonsense"}, {"action", "Press"}},
         "USER_ERROR: Invalid 'action'.\nWhy: action must be press, release, or tap.\nFix: Use one of: press, "
         "release, tap."},
        {{{"type", "joystick"}, {"action", "press"}},
         "USER_ERROR: Invalid 'type'.\nWhy: type must be key, mouse, or virtual_button.\nFix: Use one of: key, mouse, "
         "virtual_button."},
        {{{"type", "key"}, {"action", "tap"}, {"key", "space"}},
         "USER_ERROR: Unknown key 'space'.\nFix: Use a key name from Check For Key's values, e.g. \"Space\" or \"Left "
         "Arrow\"."},
        {{{"type", "mouse"}, {"action", "tap"}, {"x", 10}},
         "USER_ERROR: Mouse input requires 'x' and 'y'.\nFix: Pass stage-space x and y."},
        // Beyond a 32-bit float: the camera's mapping would make it NaN.
        {{{"type", "mouse"}, {"action", "tap"}, {"x", 1e39}, {"y", 0}},
         "USER_ERROR: Mouse 'x' is not a finite stage coordinate.\nWhy: Stage coordinates are 32-bit floats.\nFix: "
         "Pass x and y within the stage, in stage units."},
        {{{"type", "mouse"}, {"action", "press"}, {"x", 0}, {"y", -1e39}},
         "USER_ERROR: Mouse 'y' is not a finite stage coordinate.\nWhy: Stage coordinates are 32-bit floats.\nFix: "
         "Pass x and y within the stage, in stage units."},
        {{{"type", "virtual_button"}, {"action", "tap"}, {"name", "No Such Button"}},
         "USER_ERROR: Virtual button 'No Such Button' not found or not key-mapped.\nWhy: Only key-mapped virtual "
         "buttons can be injected; controller/mouse-only mappings cannot.\nFix: Check the name, or inject the mapped "
         "key directly."},
    };
    for (const Case& c : cases) {
        const mcp::json reply = Call("submit_input", c.arguments);
        EXPECT_TRUE(IsError(reply)) << c.arguments.dump();
        EXPECT_EQ(Text(reply), c.text) << c.arguments.dump();
    }
    // Longer than a whole tap, whose release comes in the fourth update, so an input queued by a
    // refused call would have shown up in the log.
    Updates(5);
    EXPECT_TRUE(mRecorder->mLog.empty()) << "a failed call queues nothing";
}

TEST_F(PlayToolsTest, ATapIsHeldThreeFramesAndReleasedInTheFourthUpdate)
{
    Play();
    EXPECT_EQ(Text(Call("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "Space"}})), "OK");
    // The press arrives in update 1 and is held through 2 and 3, then the release arrives in 4.
    // The fifth update shows that nothing follows it.
    Updates(5);
    char space[20];
    // A key's bit is 1 shifted by its code. The 1 is widened to 64 bits first, since shifting a
    // plain int by 32 or more is undefined.
    std::snprintf(space, sizeof(space), "%llx", (unsigned long long)(uint64_t(1) << kKeySpace));
    EXPECT_EQ(mRecorder->mLog, (std::vector<std::string>{std::string("1 keydown ") + space,
                                                          std::string("4 keyup ") + space}));

    // At its stage point however the game's camera is zoomed and moved; any button but right is the left one.
    mRecorder->mLog.clear();
    Handle<CameraManager> camera = GetEditorPlayerRoot(false, 0)->Get<CameraManager>();
    // Zoom and pan are changed before the tap, so a stage point passed on without regard to the
    // camera would not come back as 100, 200.
    camera->SetZoom(2.0f);
    camera->SetPan(camera->GetPan() + Vector2(64.0f, -32.0f));
    EXPECT_EQ(Text(Call("submit_input", {{"type", "mouse"}, {"action", "tap"}, {"button", "middle"}, {"x", 100},
                                         {"y", 200}})),
              "OK");
    // Five updates have been counted already, so the press falls in 6 and the release three later,
    // in 9.
    Updates(4);
    EXPECT_EQ(mRecorder->mLog, (std::vector<std::string>{"6 down 100 200 0", "9 up 100 200 0"}));
    EXPECT_EQ(mInput->GetMouseDownPosition(), Vector2(100.0f, 200.0f));

    // A tap stopped before its release never sends it.
    mRecorder->mLog.clear();
    EXPECT_EQ(Text(Call("submit_input", {{"type", "key"}, {"action", "tap"}, {"key", "A"}})), "OK");
    // Just enough for the press to be delivered. The four updates after the stop run past the
    // point where the release was due, so the log must still hold one entry.
    Updates(1);
    EXPECT_EQ(Text(Call("play_stop")), "Play mode stopped.");
    Updates(4);
    EXPECT_EQ(mRecorder->mLog.size(), 1u);
}

TEST_F(PlayToolsTest, AVirtualButtonSendsAllItsMappedKeysAsOneMask)
{
    Play();
    InputManager::VirtualButton both;
    both.name = StringObject::CreateFromCString("Jump", mInput->GetPool());
    // Two bits in one mask: the log must show a single keydown with both, not one event per key.
    both.keys = (uint64_t(1) << kKeyA) | (uint64_t(1) << kKeySpace);
    mInput->RegisterVirtualButton(both);
    InputManager::VirtualButton pad;
    pad.name = StringObject::CreateFromCString("Pad Only", mInput->GetPool());
    // Gives this button a controller mapping and no keys. It is registered under its name, yet is
    // refused with the same text as an unknown one.
    pad.buttons = 1;
    mInput->RegisterVirtualButton(pad);

    EXPECT_EQ(Text(Call("submit_input", {{"type", "virtual_button"}, {"action", "press"}, {"name", "Jump"}})), "OK");
    Updates(1);
    char mask[20];
    std::snprintf(mask, sizeof(mask), "%llx", (unsigned long long)both.keys);
    EXPECT_EQ(mRecorder->mLog, (std::vector<std::string>{std::string("1 keydown ") + mask}));
    const mcp::json padOnly = Call("submit_input", {{"type", "virtual_button"}, {"action", "press"}, {"name", "Pad Only"}});
    EXPECT_TRUE(IsError(padOnly));
    EXPECT_EQ(Text(padOnly).rfind("USER_ERROR: Virtual button 'Pad Only' not found or not key-mapped.", 0), 0u);
}

} // namespace KS
