/*
 * Drives KS::InputManager with raw mouse, key, controller and text events and checks the state it
 * keeps, the events it passes on and the virtual buttons and axes built on top. Window coordinates
 * go through the root's camera before they are stored or sent to receivers, which write each event
 * as a line of text so that whole sequences can be compared. EndFrame separates frames: held state
 * survives it, while down, up and consumed marks, double clicks and typed text do not. Virtual
 * buttons and axes are records of bit masks, evaluated against that state when asked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/TestRoot.h"
#include "project/Project.h"
#include "core/Log.h"

namespace {

using KS::InputManager;
using KS::Vector2;

// Builds the one-bit masks used for keys, buttons and axes; the argument must lie in 0 to 63.
uint64_t Bit(int32_t bit)
{
    // The cast comes before the shift because key bits pass 31: Shift is bit 36, which an int
    // could not hold.
    return uint64_t(1) << bit;
}

// Writes every event it hears as one line, so whole sequences compare at once.
class RecordingReceiver : public InputManager::InputEventReceiver {
public:
    // The %g format drops trailing zeros, so 120.0f is recorded as 120 and the expected lines stay
    // short.
    void MouseDownEvent(float x, float y, int button) override { Record("down %g %g %d", x, y, button); }
    void MouseUpEvent(float x, float y, bool doubleClick, int button) override
    {
        // The double-click flag is written before the button, so "up 210 50 1 0" is a double click
        // of button 0.
        Record("up %g %g %d %d", x, y, int(doubleClick), button);
    }
    void MouseDragEvent(float x, float y, float dx, float dy, int button) override
    {
        Record("drag %g %g %g %g %d", x, y, dx, dy, button);
    }
    void MouseMoveEvent(float x, float y, float dx, float dy) override { Record("move %g %g %g %g", x, y, dx, dy); }
    // The cast matches %llx on platforms where uint64_t is unsigned long.
    void KeyDownEvent(uint64_t keyMask) override { Record("keydown %llx", (unsigned long long)keyMask); }
    void KeyUpEvent(uint64_t keyMask) override { Record("keyup %llx", (unsigned long long)keyMask); }
    void MouseScrollEvent(float zoomFactor) override { Record("scroll %g", zoomFactor); }

    // Prefix that tells receivers apart when several write to the same log.
    std::string mTag;
    // Borrowed, and dereferenced on every event, so it must be set before the receiver is
    // subscribed.
    std::vector<std::string>* mLog = nullptr;

private:
    template <typename... Arguments>
    void Record(const char* format, Arguments... arguments)
    {
        char line[128];
        // snprintf cuts a line off at 127 characters instead of overrunning the buffer.
        std::snprintf(line, sizeof(line), format, arguments...);
        mLog->push_back(mTag + line);
    }
};

// A player root whose stage is 1000 by 800 with a bottom-left origin: the camera
// starts as the identity between window and stage.
class InputManagerTest : public ::testing::Test {
protected:
    // kSettings is static, so its address is valid before any member of the fixture is
    // constructed.
    InputManagerTest() : mRoot(KS::AppRoot::kModePlayer, &kSettings) {}

    // Creates a receiver in the root's pool and subscribes it last, once its tag and log are in
    // place.
    KS::Handle<RecordingReceiver> AddReceiver(const char* tag)
    {
        KS::Handle<RecordingReceiver> receiver(
            KS::ObjectTracker::GetInstance()->CreateObject<RecordingReceiver>(mRoot.Pool()));
        receiver->mTag = tag;
        receiver->mLog = &mEvents;
        Input().Subscribe(receiver);
        return receiver;
    }

    InputManager& Input() { return mRoot.Input(); }

    // Round stage sizes keep the fractions in the axis tests simple: 250 of 1000 is 0.25.
    static constexpr KS::Device::ViewportSettings kSettings{KS::Project::kOriginBottomLeft, KS::Project::kDontResize,
                                                            1000, 800};
    TestRoot mRoot;
    std::vector<std::string> mEvents;
};

TEST_F(InputManagerTest, InitDefaults)
{
    EXPECT_TRUE(Input().GetMouseVisibility());
    EXPECT_FALSE(Input().GetMouseInStage());
    EXPECT_EQ(Input().GetMousePosition(), Vector2::ZERO);
    // The argument is the identifier of the asking object, with 0 for none; it does not select a
    // mouse button.
    EXPECT_FALSE(Input().GetMouseButton(0));
    ASSERT_TRUE(Input().GetTypedText().Valid());
    EXPECT_STREQ(Input().GetTypedText()->CString(), "");
    // The typed text must belong to the manager's own pool.
    EXPECT_EQ(Input().GetTypedText()->GetPool(), mRoot.Pool());
}

TEST_F(InputManagerTest, EventsReachReceiversInStageSpace)
{
    KS::Handle<RecordingReceiver> receiver = AddReceiver("");
    // Zoom 2 with the pan moved 100 right: stage = window / 2 + (100, 0).
    mRoot.Camera().SetZoom(2);
    // The untouched pan is the stage centre, (500, 400), so only x is shifted, by 100.
    mRoot.Camera().SetPan({600, 400});

    // The position becomes (40 / 2 + 100, 60 / 2) = (120, 30). The delta is a distance, so it is
    // only divided by the zoom: (2, -4).
    Input().MouseMoveEvent(40, 60, 4, -8);
    EXPECT_EQ(Input().GetWindowSpaceMousePosition(), (Vector2{40, 60}));
    EXPECT_EQ(Input().GetMousePosition(), (Vector2{120, 30}));
    EXPECT_EQ(Input().GetMouseDelta(), (Vector2{2, -4}));

    Input().MouseDownEvent(200, 100, KS::kMouseLeft);
    EXPECT_TRUE(Input().GetMouseButton(0));
    EXPECT_EQ(Input().GetMouseDownPosition(), (Vector2{200, 50}));
    EXPECT_EQ(Input().GetMousePosition(), (Vector2{120, 30}));  // a press does not move the pointer

    // The previous position is that of the last move, (120, 30), because the press at (200, 50)
    // did not change it. The new one is 220 / 2 + 100 = 210, and the drag of 20 becomes 10.
    Input().MouseDragEvent(220, 100, 20, 0, KS::kMouseLeft);
    EXPECT_EQ(Input().GetPrevMousePosition(), (Vector2{120, 30}));
    EXPECT_EQ(Input().GetMousePosition(), (Vector2{210, 50}));

    // Whether this is a double click is decided by the caller; the manager only stores the flag.
    Input().MouseUpEvent(220, 100, true, KS::kMouseLeft);
    EXPECT_FALSE(Input().GetMouseButton(0));
    EXPECT_TRUE(Input().DoubleClick(0));

    Input().KeyDownEvent(Bit(KS::kKeyShift));
    Input().KeyUpEvent(Bit(KS::kKeyShift));
    Input().MouseScrollEvent(30);

    // One line for each call, in call order, with stage coordinates throughout. The key masks are
    // hexadecimal: 1000000000 is bit 36, Shift.
    EXPECT_EQ(mEvents, (std::vector<std::string>{
                           "move 120 30 2 -4",
                           "down 200 50 0",
                           "drag 210 50 10 0 0",
                           "up 210 50 1 0",
                           "keydown 1000000000",
                           "keyup 1000000000",
                           "scroll 2",
                       }));
}

TEST_F(InputManagerTest, ReceiversAreCalledInCreationOrderOnceEach)
{
    KS::Handle<RecordingReceiver> first = AddReceiver("first ");
    KS::Handle<RecordingReceiver> second = AddReceiver("second ");
    Input().Subscribe(first);   // already in: still called once
    Input().Subscribe(KS::Handle<InputManager::InputEventReceiver>());  // ignored
    Input().KeyDownEvent(Bit(KS::kKeyA));
    // After this only the second receiver hears the B key, recorded as mask 2.
    Input().Unsubscribe(first);
    Input().Unsubscribe(first);  // absent: ignored
    Input().KeyDownEvent(Bit(KS::kKeyB));
    EXPECT_EQ(mEvents, (std::vector<std::string>{"first keydown 1", "second keydown 1", "second keydown 2"}));
}

TEST_F(InputManagerTest, ScrollAmountsBecomePositiveZoomFactors)
{
    AddReceiver("");
    // An amount of 30 is one whole step: positive amounts give 1 + amount / 30, so 60 gives 3 and
    // 15 gives 1.5. Negative ones give the reciprocal, so -60 gives 1 / 3 and the factor does not
    // reach zero. No scroll gives 1.
    const float amounts[] = {30, 60, -30, -60, 0, 15};
    for (float amount : amounts) {
        Input().MouseScrollEvent(amount);
    }
    EXPECT_EQ(mEvents, (std::vector<std::string>{"scroll 2", "scroll 3", "scroll 0.5", "scroll 0.333333",
                                                 "scroll 1", "scroll 1.5"}));
}

TEST_F(InputManagerTest, ScrollRederivesTheStagePositionUnderAStillPointer)
{
    Input().MouseMoveEvent(100, 100, 0, 0);
    // Changes the camera while the pointer rests; the stored stage position is now out of date
    // until the next event.
    mRoot.Camera().SetZoom(2);
    // Scrolling converts the kept window position again, 100 / 2 = 50, and the old stage position
    // becomes the previous one.
    Input().MouseScrollEvent(30);
    EXPECT_EQ(Input().GetPrevMousePosition(), (Vector2{100, 100}));
    // The pan stays on the viewport centre, so only the zoom changes the stage position.
    EXPECT_EQ(Input().GetMousePosition(), (Vector2{50, 50}));
}

TEST_F(InputManagerTest, DragsWithAnyButtonMoveThePointerAndLeaveTheHeldFlags)
{
    // Mice with more buttons than the three kept still drag; only held flags are per button.
    const int buttons[] = {KS::kMouseRight, 3, 4, 5, -1};
    // Carried through the loop: each drag starts where the one before ended, which is what makes
    // the previous position checkable.
    float x = 10;
    Input().MouseMoveEvent(x, 40, 0, 0);
    AddReceiver("");
    for (int button : buttons) {
        SCOPED_TRACE(button);
        mEvents.clear();
        Input().MouseDragEvent(x + 20, 40, 20, -5, button);
        EXPECT_EQ(Input().GetPrevMousePosition(), (Vector2{x, 40}));
        EXPECT_EQ(Input().GetWindowSpaceMousePosition(), (Vector2{x + 20, 40}));
        EXPECT_EQ(Input().GetMousePosition(), (Vector2{x + 20, 40}));
        EXPECT_EQ(Input().GetMouseDelta(), (Vector2{20, -5}));
        ASSERT_EQ(mEvents.size(), 1u);
        // Converted to int first, since std::to_string on a float would add six decimals.
        EXPECT_EQ(mEvents[0], "drag " + std::to_string(int(x) + 20) + " 40 20 -5 " + std::to_string(button));
        // No press was sent, and a drag by itself must not mark a button as held.
        EXPECT_FALSE(Input().GetMouseButton(0));
        x += 20;
    }
}

TEST_F(InputManagerTest, CodesOutsideTheTablesAreIgnored)
{
    // Swallows whatever is logged while bad codes are fed in; the hook is taken out again at the
    // end of the test.
    KS::HostCallbacks::SetLog([](const char*) {}, nullptr);
    AddReceiver("");
    // Held flags exist for buttons 0 to 2, so 3 is the first code past the end.
    const int badButtons[] = {-1, 3, 1000};
    for (int button : badButtons) {
        Input().MouseDownEvent(1, 1, button);
        Input().MouseUpEvent(1, 1, true, button);
    }
    EXPECT_FALSE(Input().GetMouseButton(0));
    EXPECT_FALSE(Input().DoubleClick(0));
    EXPECT_EQ(Input().GetMousePosition(), Vector2::ZERO);

    // Bits above the last key are dropped; a mask of only such bits is no event at all.
    Input().KeyDownEvent(Bit(60) | Bit(63));
    // Bit 63 is stripped and Z, bit 25, goes through, which is the 2000000 expected in the log
    // below.
    Input().KeyDownEvent(Bit(63) | Bit(KS::kKeyZ));
    EXPECT_TRUE(Input().GetKey(KS::kKeyZ));
    // Valid keys are 0 to 59. Codes of 64 and above also matter because shifting a 64-bit value
    // that far is undefined in C++, so they must be rejected before a mask is formed.
    const int32_t badKeys[] = {-1, 60, 63, 64, 200};
    for (int32_t key : badKeys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Input().GetKey(KS::Keycode(key)));
        EXPECT_FALSE(Input().GetKeyDown(KS::Keycode(key)));
        Input().ConsumeKey(KS::Keycode(key));
        EXPECT_FALSE(Input().GetKeyConsumed(KS::Keycode(key)));
    }
    // A release made up only of unknown bits is dropped as well, so the log holds just the one key
    // press.
    Input().KeyUpEvent(Bit(62));
    EXPECT_EQ(mEvents, (std::vector<std::string>{"keydown 2000000"}));

    // Controllers 0-3, buttons 0-13, axes 0-9: nothing else is stored or read.
    for (int controller = 0; controller < InputManager::kControllerCount; ++controller) {
        // Gives every controller a known value, so that a stray write into a neighbouring entry
        // shows up in the last loop.
        Input().SetControllerAxisState(controller, KS::kAxisTouchStickY, 0.25f);
    }
    const int badControllers[] = {-1, 4, 99};
    for (int controller : badControllers) {
        Input().SetControllerButtonState(controller, KS::kButtonA, true);
        Input().SetControllerAxisState(controller, KS::kAxisLeftStickX, 1);
        EXPECT_FALSE(Input().GetButton(controller, KS::kButtonA));
        EXPECT_EQ(Input().GetAxis(controller, KS::kAxisLeftStickX), 0.0f);
        Input().ConsumeButton(controller, KS::kButtonA);
        EXPECT_FALSE(Input().GetButtonConsumed(controller, KS::kButtonA));
    }
    const int32_t badAxes[] = {-1, 10, 11, 64};
    for (int32_t axis : badAxes) {
        // Tried on the last controller as well as the first: an index past the end of one row
        // could run off the table or into the next controller's entries.
        Input().SetControllerAxisState(3, KS::ControllerAxis(axis), 9);
        Input().SetControllerAxisState(0, KS::ControllerAxis(axis), 9);
        EXPECT_EQ(Input().GetAxis(3, KS::ControllerAxis(axis)), 0.0f);
    }
    const int32_t badControllerButtons[] = {-1, 14, 64};
    for (int32_t button : badControllerButtons) {
        Input().SetControllerButtonState(0, KS::ControllerButton(button), true);
        EXPECT_FALSE(Input().GetButton(0, KS::ControllerButton(button)));
    }
    // Nothing written with a bad code may have reached a real controller.
    for (int controller = 0; controller < InputManager::kControllerCount; ++controller) {
        EXPECT_EQ(Input().GetAxis(controller, KS::kAxisTouchStickY), 0.25f);
        EXPECT_EQ(Input().GetAxis(controller, KS::kAxisLeftStickX), 0.0f);
        EXPECT_FALSE(Input().GetButton(controller, KS::kButtonA));
    }
    KS::HostCallbacks::SetLog(nullptr, nullptr);
}

TEST_F(InputManagerTest, DownAndUpLastExactlyOneFrame)
{
    // Pressed and released between two frames: neither held, nor down, nor up afterwards.
    Input().KeyDownEvent(Bit(KS::kKeyQ));
    // Release in the same frame cancels the press completely. Up is not reported either, since the
    // key was not held when the frame began.
    Input().KeyUpEvent(Bit(KS::kKeyQ));
    EXPECT_FALSE(Input().GetKey(KS::kKeyQ));
    EXPECT_FALSE(Input().GetKeyDown(KS::kKeyQ));
    EXPECT_FALSE(Input().GetKeyUp(KS::kKeyQ));

    Input().KeyDownEvent(Bit(KS::kKeySpace));
    Input().SetControllerButtonState(2, KS::kButtonY, true);
    Input().MouseDownEvent(0, 0, KS::kMouseLeft);
    EXPECT_TRUE(Input().GetKeyDown(KS::kKeySpace));
    EXPECT_TRUE(Input().GetButtonDown(2, KS::kButtonY));
    EXPECT_FALSE(Input().GetButtonDown(1, KS::kButtonY));
    EXPECT_TRUE(Input().GetMouseButtonDown(0));
    Input().ConsumeKey(KS::kKeySpace);
    Input().ConsumeButton(2, KS::kButtonY);
    EXPECT_TRUE(Input().GetKeyConsumed(KS::kKeySpace));
    EXPECT_TRUE(Input().GetButtonConsumed(2, KS::kButtonY));
    EXPECT_TRUE(Input().GetKeyDown(KS::kKeySpace));  // consuming only marks

    // The current state becomes the one the next frame is compared with: held input stays held,
    // but is no longer newly down, and the consumed marks are dropped.
    Input().EndFrame();
    EXPECT_TRUE(Input().GetKey(KS::kKeySpace));
    EXPECT_FALSE(Input().GetKeyDown(KS::kKeySpace));
    EXPECT_FALSE(Input().GetKeyConsumed(KS::kKeySpace));
    EXPECT_TRUE(Input().GetButton(2, KS::kButtonY));
    EXPECT_FALSE(Input().GetButtonDown(2, KS::kButtonY));
    EXPECT_FALSE(Input().GetButtonConsumed(2, KS::kButtonY));
    EXPECT_TRUE(Input().GetMouseButton(0));
    EXPECT_FALSE(Input().GetMouseButtonDown(0));

    // These were held when the frame began, so unlike Q above their release counts as up until the
    // next EndFrame.
    Input().KeyUpEvent(Bit(KS::kKeySpace));
    Input().SetControllerButtonState(2, KS::kButtonY, false);
    Input().MouseUpEvent(0, 0, false, KS::kMouseLeft);
    EXPECT_TRUE(Input().GetKeyUp(KS::kKeySpace));
    EXPECT_TRUE(Input().GetButtonUp(2, KS::kButtonY));
    EXPECT_TRUE(Input().GetMouseButtonUp(0));
    Input().EndFrame();
    EXPECT_FALSE(Input().GetKeyUp(KS::kKeySpace));
    EXPECT_FALSE(Input().GetButtonUp(2, KS::kButtonY));
    EXPECT_FALSE(Input().GetMouseButtonUp(0));
}

TEST_F(InputManagerTest, EndFrameClearsTypedTextAndDoubleClicksButKeepsPositions)
{
    // Two UTF-8 bytes form one character here, and the pieces are appended in order. In the joined
    // literal below, the l ends the hex escape; a letter from a to f would have been read as part
    // of it.
    Input().TypingEvent("h\xC3\xA9");
    Input().TypingEvent("llo");
    // Null adds nothing and leaves the text typed so far.
    Input().TypingEvent(nullptr);
    EXPECT_STREQ(Input().GetTypedText()->CString(), "h\xC3\xA9llo");
    Input().MouseMoveEvent(10, 20, 3, 4);
    Input().MouseUpEvent(10, 20, true, KS::kMouseLeft);
    Input().SetControllerAxisState(0, KS::kAxisRightTrigger, 0.5f);
    // Positions, the last delta and axis values are states rather than events, so they remain
    // until something new arrives.
    Input().EndFrame();
    EXPECT_STREQ(Input().GetTypedText()->CString(), "");
    EXPECT_FALSE(Input().DoubleClick(0));
    EXPECT_EQ(Input().GetMousePosition(), (Vector2{10, 20}));
    EXPECT_EQ(Input().GetMouseDelta(), (Vector2{3, 4}));
    EXPECT_EQ(Input().GetAxis(0, KS::kAxisRightTrigger), 0.5f);
}

TEST_F(InputManagerTest, ExclusiveReceiversFilterThePrimaryButton)
{
    // The release comes first so that the double-click flag is set while the later press leaves
    // the button held; both are needed below.
    Input().MouseUpEvent(0, 0, true, KS::kMouseLeft);
    Input().MouseDownEvent(0, 0, KS::kMouseLeft);
    EXPECT_TRUE(Input().GetMouseButton(0));
    // While no exclusive receiver is listed, any identifier may see the primary button.
    EXPECT_TRUE(Input().GetMouseButton(42));
    EXPECT_FALSE(Input().DoubleClick(42));  // only listed objects see double clicks
    EXPECT_TRUE(Input().CanObjectReceiveMouseEvents(42));

    Input().AddExclusiveMouseReceiver(7);
    // The list keeps duplicates, so each Add needs a Remove of its own.
    Input().AddExclusiveMouseReceiver(7);
    // Once 7 is listed, other objects and the anonymous 0 see the button as not held, although it
    // physically still is.
    EXPECT_FALSE(Input().GetMouseButton(0));
    EXPECT_FALSE(Input().GetMouseButtonDown(42));
    EXPECT_TRUE(Input().GetMouseButton(7));
    EXPECT_TRUE(Input().GetMouseButtonDown(7));
    // Double clicks follow a different rule from held buttons: 0 still sees them while a list
    // exists, but an unlisted object does not.
    EXPECT_TRUE(Input().DoubleClick(0));
    EXPECT_TRUE(Input().DoubleClick(7));
    EXPECT_FALSE(Input().DoubleClick(42));

    Input().RemoveExclusiveMouseReceiver(7);  // the first of two
    EXPECT_TRUE(Input().IsExclusiveReceiver(7));
    Input().RemoveExclusiveMouseReceiver(7);
    EXPECT_FALSE(Input().IsExclusiveReceiver(7));
    // With the list empty again the button is open to everyone, without a new press.
    EXPECT_TRUE(Input().GetMouseButton(42));

    Input().AddExclusiveMouseReceiver(1);
    Input().ClearAllExclusiveReceivers();
    EXPECT_TRUE(Input().CanObjectReceiveMouseEvents(42));
}

// Adds short helpers that build and register virtual records, returning the identifier used to
// query them.
class VirtualInputTest : public InputManagerTest {
protected:
    // The three masks cover controller buttons, keys and mouse buttons. A non-zero requireAll asks
    // for a chord; with 0 a single member is enough. No identifier is set, so the manager assigns
    // one.
    uint64_t AddButton(int32_t controller, uint64_t buttons, uint64_t keys, uint64_t mouseButtons, int32_t requireAll)
    {
        InputManager::VirtualButton button;
        button.controller = controller;
        button.buttons = buttons;
        button.keys = keys;
        button.mouseButtons = mouseButtons;
        button.requireAll = requireAll;
        return Input().RegisterVirtualButton(button);
    }
    // The mask may name several axes, and invert flips the sign of the result.
    uint64_t AddAxis(int32_t controller, uint64_t axes, bool invert)
    {
        InputManager::VirtualAxis axis;
        axis.controller = controller;
        axis.axes = axes;
        axis.invert = invert;
        return Input().RegisterVirtualAxis(axis);
    }
};

TEST_F(VirtualInputTest, KeyChordNeedsEveryKey)
{
    // The same two keys are registered both ways, so each event below shows the difference between
    // a chord and a plain alternative.
    uint64_t chord = AddButton(0, 0, Bit(KS::kKeyShift) | Bit(KS::kKeyA), 0, 1);
    uint64_t either = AddButton(0, 0, Bit(KS::kKeyShift) | Bit(KS::kKeyA), 0, 0);

    Input().KeyDownEvent(Bit(KS::kKeyA));
    EXPECT_FALSE(Input().GetVirtualButton(chord));
    EXPECT_FALSE(Input().GetVirtualButtonDown(chord));
    EXPECT_TRUE(Input().GetVirtualButton(either));
    EXPECT_TRUE(Input().GetVirtualButtonDown(either));
    Input().EndFrame();

    Input().KeyDownEvent(Bit(KS::kKeyShift));
    EXPECT_TRUE(Input().GetVirtualButton(chord));
    // A key chord counts as down when all its keys are held and at least one of them was pressed
    // in this frame.
    EXPECT_TRUE(Input().GetVirtualButtonDown(chord));  // the second key went down now
    Input().EndFrame();
    EXPECT_TRUE(Input().GetVirtualButton(chord));
    EXPECT_FALSE(Input().GetVirtualButtonDown(chord));

    // Losing one key breaks the chord, which reports up. The alternative reports up as well,
    // although Shift still holds it, so held and up can be true together.
    Input().KeyUpEvent(Bit(KS::kKeyA));
    EXPECT_FALSE(Input().GetVirtualButton(chord));
    EXPECT_TRUE(Input().GetVirtualButtonUp(chord));
    EXPECT_TRUE(Input().GetVirtualButton(either));
    EXPECT_TRUE(Input().GetVirtualButtonUp(either));
}

TEST_F(VirtualInputTest, MouseChordFailsAtItsFirstButtonHeldFromBefore)
{
    uint64_t chord = AddButton(0, 0, 0, Bit(KS::kMouseLeft) | Bit(KS::kMouseRight), 1);
    uint64_t either = AddButton(0, 0, 0, Bit(KS::kMouseLeft) | Bit(KS::kMouseRight), 0);
    Input().MouseDownEvent(0, 0, KS::kMouseLeft);
    Input().EndFrame();
    Input().MouseDownEvent(0, 0, KS::kMouseRight);
    EXPECT_TRUE(Input().GetVirtualButton(chord));
    // Mouse chords are stricter than key chords: the left button was pressed a frame earlier, so
    // the chord is held but does not count as down.
    EXPECT_FALSE(Input().GetVirtualButtonDown(chord));
    EXPECT_TRUE(Input().GetVirtualButtonDown(either));
}

TEST_F(VirtualInputTest, ControllerButtonsCountOnlyOnTheRecordsController)
{
    uint64_t second = AddButton(1, Bit(KS::kButtonStart), 0, 0, 0);
    // Controllers run from 0 to 3, so 4 here and -1 below name none, and their controller masks
    // can match nothing.
    uint64_t outside = AddButton(4, Bit(KS::kButtonStart), 0, 0, 0);
    uint64_t outsideChord = AddButton(-1, Bit(KS::kButtonStart), Bit(KS::kKeyX), 0, 1);
    // Pressed on all controllers, so a wrong lookup would find a match somewhere.
    for (int controller = 0; controller < InputManager::kControllerCount; ++controller) {
        Input().SetControllerButtonState(controller, KS::kButtonStart, true);
    }
    Input().KeyDownEvent(Bit(KS::kKeyX));
    EXPECT_TRUE(Input().GetVirtualButton(second));
    EXPECT_TRUE(Input().GetVirtualButtonDown(second));
    EXPECT_FALSE(Input().GetVirtualButton(outside));
    EXPECT_FALSE(Input().GetVirtualButtonDown(outside));
    // Its key group still counts on its own.
    EXPECT_TRUE(Input().GetVirtualButton(outsideChord));

    // Consuming a virtual button marks the real button behind it, and only on the record's
    // controller: 1 is marked and 0 is not.
    Input().ConsumeVirtualButton(second);
    EXPECT_TRUE(Input().GetVirtualButtonConsumed(second));
    EXPECT_TRUE(Input().GetButtonConsumed(1, KS::kButtonStart));
    EXPECT_FALSE(Input().GetButtonConsumed(0, KS::kButtonStart));
    // Without a valid controller there is nothing to mark, so the query stays false.
    Input().ConsumeVirtualButton(outside);
    EXPECT_FALSE(Input().GetVirtualButtonConsumed(outside));
    Input().EndFrame();
    EXPECT_FALSE(Input().GetVirtualButtonConsumed(second));

    Input().SetControllerButtonState(1, KS::kButtonStart, false);
    EXPECT_TRUE(Input().GetVirtualButtonUp(second));
    EXPECT_FALSE(Input().GetVirtualButtonUp(outside));
}

TEST_F(VirtualInputTest, UnregisteredIdsAnswerNothing)
{
    // Live key input is present, so the empty answers below are due to the unknown identifier and
    // not to idle keys.
    Input().KeyDownEvent(KS::kKeycodeMask);
    EXPECT_FALSE(Input().GetVirtualButton(12345));
    EXPECT_FALSE(Input().GetVirtualButtonDown(12345));
    EXPECT_FALSE(Input().GetVirtualButtonUp(12345));
    Input().ConsumeVirtualButton(12345);
    EXPECT_FALSE(Input().GetVirtualButtonConsumed(12345));
    EXPECT_EQ(Input().GetVirtualAxis(12345), 0.0f);
    // An unknown identifier yields a blank record whose id is 0, so callers can test the id
    // instead of a pointer.
    EXPECT_EQ(Input().GetRegisteredVirtualButton(12345).id, 0u);
    EXPECT_FALSE(Input().GetRegisteredVirtualButton(12345).name.Valid());
    EXPECT_EQ(Input().GetRegisteredVirtualAxis(12345).axes, 0u);
}

TEST_F(VirtualInputTest, AxisTakesTheFirstNonZeroControllerAxis)
{
    // Both records read the same two axes, to show that inversion is applied to the chosen value:
    // -0.5 becomes 0.5.
    uint64_t plain = AddAxis(2, Bit(KS::kAxisLeftStickX) | Bit(KS::kAxisRightStickX), false);
    uint64_t inverted = AddAxis(2, Bit(KS::kAxisLeftStickX) | Bit(KS::kAxisRightStickX), true);
    // Controller 7 does not exist, so this axis reads 0 whatever the sticks do.
    uint64_t outside = AddAxis(7, Bit(KS::kAxisRightStickX), false);
    Input().SetControllerAxisState(2, KS::kAxisRightStickX, -0.5f);
    EXPECT_EQ(Input().GetVirtualAxis(plain), -0.5f);
    EXPECT_EQ(Input().GetVirtualAxis(inverted), 0.5f);
    EXPECT_EQ(Input().GetVirtualAxis(outside), 0.0f);
    // The left stick is looked at before the right, so any non-zero value there hides the -0.5;
    // the two are not added together.
    Input().SetControllerAxisState(2, KS::kAxisLeftStickX, 0.25f);
    EXPECT_EQ(Input().GetVirtualAxis(plain), 0.25f);
}

TEST_F(VirtualInputTest, MouseAxesDivideTheDeltaByTheStage)
{
    uint64_t mouseX = AddAxis(0, Bit(KS::kAxisMouseX) | Bit(KS::kAxisMouseY), false);
    uint64_t mouseY = AddAxis(0, Bit(KS::kAxisMouseY), true);
    // Each axis is divided by its own stage size: 250 / 1000 = 0.25, and -200 / 800 = -0.25, which
    // inversion makes positive. With both mouse axes in the mask, X is the one used.
    Input().MouseMoveEvent(0, 0, 250, -200);
    EXPECT_FLOAT_EQ(Input().GetVirtualAxis(mouseX), 0.25f);
    EXPECT_FLOAT_EQ(Input().GetVirtualAxis(mouseY), 0.25f);
    // Not clamped.
    Input().MouseMoveEvent(0, 0, 3000, 0);
    EXPECT_FLOAT_EQ(Input().GetVirtualAxis(mouseX), 3.0f);
    // A controller axis in the mask wins while it is not zero.
    uint64_t stickFirst = AddAxis(0, Bit(KS::kAxisLeftStickY) | Bit(KS::kAxisMouseX), false);
    // The mouse delta is still 3000 here, yet the stick's -1 is returned.
    Input().SetControllerAxisState(0, KS::kAxisLeftStickY, -1);
    EXPECT_EQ(Input().GetVirtualAxis(stickFirst), -1.0f);
}

TEST_F(VirtualInputTest, TouchStickFollowsTheDragFromThePressClamped)
{
    uint64_t touchX = AddAxis(0, Bit(KS::kAxisTouchStickX), false);
    uint64_t touchY = AddAxis(0, Bit(KS::kAxisTouchStickY), false);
    // The press fixes the centre of the touch stick; later drags are measured from this point.
    Input().MouseDownEvent(300, 300, KS::kMouseLeft);
    // Full deflection is 1000 / 10 = 100 units, so the offset (50, -30) reads as 0.5 and -0.3.
    Input().MouseDragEvent(350, 270, 50, -30, KS::kMouseLeft);
    // A tenth of the 1000-unit width is full deflection, on both axes.
    EXPECT_FLOAT_EQ(Input().GetVirtualAxis(touchX), 0.5f);
    EXPECT_FLOAT_EQ(Input().GetVirtualAxis(touchY), -0.3f);
    // Now 200 units from the press, which would be 2 and is clamped to 1. The drag's own delta of
    // 150 plays no part.
    Input().MouseDragEvent(500, 300, 150, 30, KS::kMouseLeft);
    EXPECT_EQ(Input().GetVirtualAxis(touchX), 1.0f);
    // Releasing the button returns the stick to 0, even though the pointer stays away from the
    // press point.
    Input().MouseUpEvent(500, 300, false, KS::kMouseLeft);
    EXPECT_EQ(Input().GetVirtualAxis(touchX), 0.0f);
}

TEST_F(VirtualInputTest, RegistrationKeepsOrderAndReplacesInPlace)
{
    InputManager::VirtualButton jump;
    jump.name = KS::StringObject::CreateFromCString("Jump", mRoot.Pool());
    jump.keys = Bit(KS::kKeySpace);
    // The record carries no identifier, so the manager picks one, which must not be 0 because 0
    // means not found.
    uint64_t jumpID = Input().RegisterVirtualButton(jump);
    EXPECT_NE(jumpID, 0u);

    InputManager::VirtualButton fire;
    // An identifier set by the caller is kept, and registering it again later addresses the same
    // record.
    fire.id = 99;
    fire.name = KS::StringObject::CreateFromCString("Fire", mRoot.Pool());
    EXPECT_EQ(Input().RegisterVirtualButton(fire), 99u);
    InputManager::VirtualButton nameless;
    uint64_t namelessID = Input().RegisterVirtualButton(nameless);

    fire.keys = Bit(KS::kKeyF);
    // A known identifier overwrites its record where it stands: the count stays 3 and the index
    // stays 1.
    EXPECT_EQ(Input().RegisterVirtualButton(fire), 99u);
    EXPECT_EQ(Input().GetVirtualButtonCount(), 3);
    EXPECT_EQ(Input().GetVirtualButtonIndexByID(99), 1);
    EXPECT_EQ(Input().GetRegisteredVirtualButton(99).keys, Bit(KS::kKeyF));
    EXPECT_EQ(Input().GetRegisteredVirtualButton(jumpID).id, jumpID);

    // The names run parallel to the indices, and a record without a name gives an empty string, so
    // the entries can be used without a null check.
    const char** names = Input().GetVirtualButtonNames();
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "Jump");
    EXPECT_STREQ(names[1], "Fire");
    EXPECT_STREQ(names[2], "");

    EXPECT_EQ(Input().GetVirtualButtonIDByIndex(0), jumpID);
    // Failed lookups differ by direction: a bad index gives identifier 0, an unknown identifier
    // gives index -1.
    EXPECT_EQ(Input().GetVirtualButtonIDByIndex(-1), 0u);
    EXPECT_EQ(Input().GetVirtualButtonIDByIndex(3), 0u);
    EXPECT_EQ(Input().GetVirtualButtonIndexByID(12345), -1);

    Input().RemoveVirtualButton(99);
    Input().RemoveVirtualButton(99);
    // Removal closes the gap, so the nameless record moves from index 2 to 1; indices must not be
    // kept across a removal.
    EXPECT_EQ(Input().GetVirtualButtonIDByIndex(1), namelessID);
    Input().RemoveVirtualButton(jumpID);
    Input().RemoveVirtualButton(namelessID);
    // With no buttons left the result is null instead of an empty array, so callers must check it.
    EXPECT_EQ(Input().GetVirtualButtonNames(), nullptr);

    InputManager::VirtualAxis steer;
    steer.id = 5;
    // Axes follow the same rules as buttons: the caller's identifier is kept and a second
    // registration replaces the first.
    EXPECT_EQ(Input().RegisterVirtualAxis(steer), 5u);
    steer.invert = true;
    EXPECT_EQ(Input().RegisterVirtualAxis(steer), 5u);
    EXPECT_EQ(Input().GetVirtualAxisCount(), 1);
    EXPECT_TRUE(Input().GetRegisteredVirtualAxis(5).invert);
    EXPECT_EQ(Input().GetVirtualAxisIDByIndex(0), 5u);
    EXPECT_EQ(Input().GetVirtualAxisIDByIndex(1), 0u);
    EXPECT_EQ(Input().GetVirtualAxisIndexByID(5), 0);
    Input().RemoveVirtualAxis(5);
    EXPECT_EQ(Input().GetVirtualAxisIndexByID(5), -1);
}

TEST_F(VirtualInputTest, DuplicateCopiesOnlyTheVirtualRecords)
{
    InputManager::VirtualButton jump;
    jump.id = 11;
    jump.name = KS::StringObject::CreateFromCString("Jump", mRoot.Pool());
    jump.keys = Bit(KS::kKeySpace);
    Input().RegisterVirtualButton(jump);
    // This one gets a generated identifier, which the copy must keep, since lookups go by
    // identifier.
    AddButton(0, 0, Bit(KS::kKeyA), 0, 0);
    InputManager::VirtualAxis steer;
    steer.id = 22;
    steer.axes = Bit(KS::kAxisLeftStickX);
    Input().RegisterVirtualAxis(steer);

    KS::Handle<RecordingReceiver> receiver = AddReceiver("");
    // From here on the original gathers live state that the copy must not take over.
    Input().KeyDownEvent(Bit(KS::kKeySpace));
    Input().AddExclusiveMouseReceiver(3);
    Input().SetControllerAxisState(0, KS::kAxisLeftStickX, 1);
    mEvents.clear();

    // A second root supplies a different pool, so shared objects can be told from copied ones.
    TestRoot other(KS::AppRoot::kModePlayer);
    KS::Handle<InputManager> copy = Input().Duplicate(other.Pool());
    ASSERT_TRUE(copy.Valid());
    EXPECT_EQ(copy->GetPool(), other.Pool());
    EXPECT_EQ(copy->GetVirtualButtonCount(), 2);
    EXPECT_EQ(copy->GetVirtualButtonIDByIndex(0), 11u);
    EXPECT_EQ(copy->GetVirtualButtonIDByIndex(1), Input().GetVirtualButtonIDByIndex(1));
    EXPECT_EQ(copy->GetVirtualAxisIDByIndex(0), 22u);
    EXPECT_EQ(copy->GetRegisteredVirtualAxis(22).axes, Bit(KS::kAxisLeftStickX));

    // The copy's names live in its own pool: renaming the original leaves them alone.
    const InputManager::VirtualButton& copied = copy->GetRegisteredVirtualButton(11);
    ASSERT_TRUE(copied.name.Valid());
    EXPECT_EQ(copied.name->GetPool(), other.Pool());
    // Changes the string in place; a copy that merely shared the handle would now read Leap.
    jump.name->Set("Leap");
    EXPECT_STREQ(copy->GetVirtualButtonNames()[0], "Jump");

    // No live input, receivers or exclusive receivers come along.
    EXPECT_FALSE(copy->GetKey(KS::kKeySpace));
    EXPECT_FALSE(copy->GetVirtualButton(11));
    EXPECT_EQ(copy->GetVirtualAxis(22), 0.0f);
    EXPECT_TRUE(copy->CanObjectReceiveMouseEvents(42));
    EXPECT_TRUE(copy->GetTypedText().Valid());
    // Also proves that the receiver was left behind: the copy accepts the key, but nothing is
    // written to the log.
    copy->KeyDownEvent(Bit(KS::kKeyA));
    EXPECT_TRUE(mEvents.empty());
}

// Names are looked up by code, so each table must keep the order of its enum. The INVALID entry
// sits directly after the last valid code: 60 for keys, 14 for controller buttons, 10 for axes and
// 3 for mouse buttons, the same limits the manager enforces on incoming codes.
TEST(InputCodesTest, NameTablesEndWithInvalid)
{
    EXPECT_STREQ(KS::KEYCODE_NAMES[KS::kKeyA], "A");
    EXPECT_STREQ(KS::KEYCODE_NAMES[KS::kKeyZ], "Z");
    EXPECT_STREQ(KS::KEYCODE_NAMES[KS::kKey0], "0");
    EXPECT_STREQ(KS::KEYCODE_NAMES[KS::kKeyShift], "Shift");
    EXPECT_STREQ(KS::KEYCODE_NAMES[KS::kKeyControl], "Control");
    EXPECT_STREQ(KS::KEYCODE_NAMES[KS::kKeyComma], "Comma");
    EXPECT_STREQ(KS::KEYCODE_NAMES[KS::kKeyBackspace], "Backspace");
    EXPECT_STREQ(KS::KEYCODE_NAMES[60], "INVALID");
    EXPECT_STREQ(KS::CONTROLLER_BUTTON_NAMES[KS::kButtonDPadRight], "Dpad Right");
    EXPECT_STREQ(KS::CONTROLLER_BUTTON_NAMES[KS::kButtonBack], "Dpad Back");
    EXPECT_STREQ(KS::CONTROLLER_BUTTON_NAMES[14], "INVALID");
    EXPECT_STREQ(KS::CONTROLLER_AXIS_NAMES[KS::kAxisTouchStickY], "Touch Stick Y");
    EXPECT_STREQ(KS::CONTROLLER_AXIS_NAMES[10], "INVALID");
    EXPECT_STREQ(KS::MOUSE_BUTTON_NAMES[KS::kMouseMiddle], "Middle");
    EXPECT_STREQ(KS::MOUSE_BUTTON_NAMES[3], "INVALID");
}

} // namespace
