/*
 * Checks that input arriving faster than the frames isn't lost: a press and its release queued
 * together are given to the game on separate frames. Tests push events, then alternate SendFrame,
 * which passes on one frame's share, with the scene's own frame, which acts on it.
 */
#include "platform/HostInputQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/InteractionScene.h"
#include "components/TestButton.h"
#include "input/InputCodes.h"

namespace {

using KS::HostInputEvent;

// A game played as kestrine-run plays it: the window's events, as its
// translator makes them, go through the queue, and each frame takes its share.
class HostInputQueueTest : public ::testing::Test {
protected:
    // mScene must be declared before mButton, which is built from it.
    HostInputQueueTest() : mButton(mScene, {200, 200}, 40) { mScene.Script(mButton.button->GetAction(), "pressed"); }

    void Mouse(HostInputEvent::Kind kind, const KS::Vector2& stage)
    {
        const KS::Vector2 window = mScene.ToWindow(stage);
        HostInputEvent event;
        event.kind = kind;
        event.x = window.x;
        event.y = window.y;
        event.button = KS::kMouseLeft;
        mQueue.Push(event);
    }
    void Key(HostInputEvent::Kind kind, KS::Keycode key)
    {
        HostInputEvent event;
        event.kind = kind;
        // The key is a bit in a 64-bit mask, so its code must be below 64. The 1 is widened before
        // the shift, as a plain int is too narrow for the higher codes.
        event.keys = uint64_t(1) << key;
        mQueue.Push(event);
    }
    void Frame()
    {
        // The queue goes first, so the scene sees this frame's input in the same frame.
        mQueue.SendFrame();
        mScene.Frame();
    }

    InteractionScene mScene;
    TestButton mButton;
    KS::HostInputQueue mQueue;
};

TEST_F(HostInputQueueTest, AClickInsideOneFrameIsAPressOnOneFrameAndAReleaseOnTheNext)
{
    Mouse(HostInputEvent::kMove, {200, 200});
    Mouse(HostInputEvent::kDown, {200, 200});
    Mouse(HostInputEvent::kUp, {200, 200});
    Frame();
    EXPECT_EQ(mButton.Showing(), "down") << "the move and the press";
    // The release is still waiting, because it undoes a press sent in this frame.
    EXPECT_FALSE(mQueue.Empty());
    Frame();
    EXPECT_TRUE(mQueue.Empty());
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"pressed: Button (Hover)"}));

    // Two quick clicks take four frames, each click running the action.
    for (int click = 0; click < 2; ++click) {
        Mouse(HostInputEvent::kDown, {200, 200});
        Mouse(HostInputEvent::kUp, {200, 200});
    }
    // The four events go out one per frame: down, up, down, up. The second press has to wait for
    // the first release to be seen.
    for (int frame = 0; frame < 4; ++frame) {
        Frame();
    }
    EXPECT_TRUE(mQueue.Empty());
    EXPECT_EQ(mScene.TakeLog().size(), 2u);
}

TEST_F(HostInputQueueTest, AKeyTappedInsideOneFrameIsSeenDownThenUp)
{
    Key(HostInputEvent::kKeyDown, KS::kKeySpace);
    Key(HostInputEvent::kKeyDown, KS::kKeyA);  // another key changes in the same frame
    // Space has already changed in this frame, so its release waits for the next. The press of A
    // is a different key and shares the first frame.
    Key(HostInputEvent::kKeyUp, KS::kKeySpace);
    mQueue.SendFrame();
    EXPECT_TRUE(mScene.Input().GetKeyDown(KS::kKeySpace));
    EXPECT_TRUE(mScene.Input().GetKeyDown(KS::kKeyA));
    // The scene's frame has to run between the two sends, so that the release is seen as a new
    // change.
    mScene.Frame();
    mQueue.SendFrame();
    EXPECT_TRUE(mScene.Input().GetKeyUp(KS::kKeySpace));
    // A was not released, so it still reads as held in the second frame.
    EXPECT_TRUE(mScene.Input().GetKey(KS::kKeyA));
    EXPECT_TRUE(mQueue.Empty());
}

} // namespace
