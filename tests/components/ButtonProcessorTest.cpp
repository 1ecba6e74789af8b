/*
 * Drives a button with simulated mouse input and checks which of its idle, hover and down looks is
 * enabled, then when its action script runs. Each step moves, presses or releases the mouse and
 * runs a frame; the outcome is read from the looks through Showing or from the scene's log through
 * TakeLog. The mouse position and the held state carry over from step to step, so the order of
 * steps within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ButtonComponent.h"
#include "components/ButtonProcessor.h"
#include "components/InteractionScene.h"
#include "components/TestButton.h"

namespace {

using KS::ButtonComponent;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;

class ButtonProcessorTest : public ::testing::Test {
protected:
    ButtonProcessorTest() : mButton(mScene, {200, 200}, 40) {}

    // Must stay above mButton: members are built in declaration order and destroyed in reverse, so
    // the scene exists before the button that is built from it and outlives it.
    InteractionScene mScene;
    TestButton mButton;
};

TEST_F(ButtonProcessorTest, LooksFollowTheMouseAndThePress)
{
    mScene.MoveAndFrame({210, 190});
    EXPECT_EQ(mButton.Showing(), "hover");
    mScene.PressAndFrame();
    EXPECT_EQ(mButton.Showing(), "down");
    mScene.ReleaseAndFrame();
    EXPECT_EQ(mButton.Showing(), "hover");
    mScene.MoveAndFrame({400, 400});
    EXPECT_EQ(mButton.Showing(), "idle");

    // Pressing outside and moving onto the button with the button held shows it down.
    mScene.PressAndFrame();
    mScene.MoveAndFrame({200, 200});
    EXPECT_EQ(mButton.Showing(), "down");
    mScene.MoveAndFrame({400, 200});
    EXPECT_EQ(mButton.Showing(), "idle");
    mScene.ReleaseAndFrame();
}

TEST_F(ButtonProcessorTest, NothingIsTouchedWhileTheMouseRestsAndTheButtonKeepsItsState)
{
    mScene.MoveAndFrame({200, 200});
    ASSERT_EQ(mButton.Showing(), "hover");
    mButton.looks[ButtonComponent::kDown]->SetEnabledFlag(true);  // a script shows another look
    mScene.Frames(3);
    // Showing gives one digit per look when the set has no name of its own. Here idle is off while
    // hover and down are both on, hence "011".
    EXPECT_EQ(mButton.Showing(), "011") << "an unmoved mouse leaves the designer's change alone";
    // One unit of movement is enough to have the looks set again, which undoes the change made by
    // hand.
    mScene.MoveAndFrame({200, 201});
    EXPECT_EQ(mButton.Showing(), "hover");

    // A button on a disabled object keeps whatever look it had.
    mButton.object->SetEnabledFlag(false);
    mScene.MoveAndFrame({400, 400});
    EXPECT_EQ(mButton.Showing(), "hover");
}

TEST_F(ButtonProcessorTest, ExclusiveReceiversShowOtherButtonsIdleAndNeverPressAReceiver)
{
    mScene.MoveAndFrame({200, 200});
    // This identifier is not the button's, so the list is not empty but leaves the button out, and
    // it goes idle with the mouse still over it.
    mScene.Input().AddExclusiveMouseReceiver(0xDEADBEEF);
    mScene.MoveAndFrame({200, 201});
    EXPECT_EQ(mButton.Showing(), "idle");
    mScene.Input().ClearAllExclusiveReceivers();
    mScene.Input().AddExclusiveMouseReceiver(mButton.object->GetIdentifier());
    mScene.MoveAndFrame({200, 200});
    EXPECT_EQ(mButton.Showing(), "hover");
    mScene.PressAndFrame();
    mScene.MoveAndFrame({200, 201});
    EXPECT_EQ(mButton.Showing(), "hover") << "the held state reads false while receivers are listed";
}

TEST_F(ButtonProcessorTest, OverlappingButtonsAllReactAndOnlyTheLooksBoundsCount)
{
    TestButton second(mScene, {230, 200}, 40);
    // The point x = 215 is 15 units from both buttons, at 200 and 230, so it lies on the looks of
    // each. No button takes the mouse away from the other.
    mScene.MoveAndFrame({215, 200});
    EXPECT_EQ(mButton.Showing(), "hover");
    EXPECT_EQ(second.Showing(), "hover");

    // The button object itself is large, but only its looks count.
    mButton.object->SetBounds(KS::Region{{{-500, -500}, {-500, 500}, {500, 500}, {500, -500}}});
    mScene.MoveAndFrame({600, 600});
    EXPECT_EQ(mButton.Showing(), "idle");

    // A missing look is skipped.
    mButton.button->GetLook(ButtonComponent::kHover)->SetValue(0);
    mButton.looks[ButtonComponent::kHover]->SetEnabledFlag(false);
    mScene.MoveAndFrame({200, 200});
    EXPECT_EQ(mButton.Showing(), "000") << "no hover look: the idle and down looks hide";
}

TEST_F(ButtonProcessorTest, AMouseRestingAtTheOriginIsNotEvaluatedAtStart)
{
    TestButton origin(mScene, {0, 0}, 10);
    mScene.MoveAndFrame({0, 0});
    EXPECT_EQ(origin.Showing(), "idle") << "unevaluated: the looks stay as built";
    // Idle is switched off by hand to make an evaluation visible: had the next frame set the
    // looks, one of them would show again instead of "000".
    origin.looks[ButtonComponent::kIdle]->SetEnabledFlag(false);
    mScene.Frame();
    EXPECT_EQ(origin.Showing(), "000");
    mScene.MoveAndFrame({1, 0});
    EXPECT_EQ(origin.Showing(), "hover");
}

} // namespace

namespace {

class ButtonActionTest : public ButtonProcessorTest {
protected:
    // The base constructor has already built the button here, so its action can be given a script,
    // which adds a "pressed" line to the log at each run.
    ButtonActionTest() { mScene.Script(mButton.button->GetAction(), "pressed"); }
};

TEST_F(ButtonActionTest, TheActionRunsOnTheReleaseOverTheButton)
{
    mScene.MoveAndFrame({200, 200});
    mScene.PressAndFrame();
    EXPECT_TRUE(mScene.TakeLog().empty());
    mScene.ReleaseAndFrame();
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"pressed: Button (Hover)"}));

    // Pressed on the button and released off it: no action.
    mScene.PressAndFrame();
    mScene.MoveAndFrame({400, 400});
    mScene.ReleaseAndFrame();
    // Pressed off the button, carried onto it and released there: the action runs.
    mScene.PressAndFrame();
    mScene.MoveAndFrame({200, 200});
    mScene.ReleaseAndFrame();
    // One line, not two: the earlier TakeLog emptied the log, and the release off the button added
    // nothing to it.
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"pressed: Button (Hover)"}));
}

TEST_F(ButtonActionTest, AHiddenOrMissingDownLookRunsNothing)
{
    mScene.MoveAndFrame({200, 200});
    mScene.PressAndFrame();
    mButton.looks[ButtonComponent::kDown]->SetEnabledFlag(false);  // a script hides it while held
    mScene.ReleaseAndFrame();
    EXPECT_EQ(mButton.Showing(), "hover");
    // With the reference at 0 the button has no down look at all, so this press has none to show
    // and the release after it runs no action.
    mButton.button->GetLook(ButtonComponent::kDown)->SetValue(0);
    mScene.PressAndFrame();
    mScene.ReleaseAndFrame();
    // The log is read once for both cases, the hidden look and the missing one.
    EXPECT_TRUE(mScene.TakeLog().empty());
}

} // namespace
