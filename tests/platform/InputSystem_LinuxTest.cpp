#include "platform/InputSystem_Linux.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/InteractionScene.h"
#include "components/TestButton.h"
#include "input/InputCodes.h"
#include "platform/InputStageRouting.h"

namespace {

// One stage filling a window of 720 pixels; the pointer is over it unless told otherwise.
class StageStandIn : public KS::InputStageRouting {
public:
    // Player 0 owns the only stage; -1 means that no stage is under the pointer.
    int GetActivePlayerIndex() const override { return hovered ? 0 : -1; }
    Rect GetActiveStageRect() const override { return {0.0f, 0.0f, 1280.0f, kHeight}; }
    bool IsMainStageHovered() const override { return hovered; }
    float GetWindowHeight() const override { return kHeight; }
    void SetPointerWorldPosition(float, float) override {}

    static constexpr float kHeight = 720.0f;
    bool hovered = true;
};

// The sample's engine with no device: viewport points are the pane's pixels,
// so the window point of a stage point is fed as the pointer's position.
class InputSystem_LinuxTest : public ::testing::Test {
protected:
    // mButton is built from mScene and mInput is given the address of mStages, so the scene has to
    // be declared before the button, and the stages before the input system to outlive it.
    InputSystem_LinuxTest() : mButton(mScene, {200, 200}, 40)
    {
        mScene.Script(mButton.button->GetAction(), "pressed");
        mInput.SetRouting(&mStages);
    }

    void Push(const SDL_Event& event) { mInput.HandleEvent(event, 1.0f, StageStandIn::kHeight); }
    // Takes a stage point and goes back to the window pixel that SDL would report. SDL counts y
    // downwards from the top while ToWindow counts upwards, hence the flip: a window y of 500 is
    // sent as 720 - 500 = 220.
    void Button(bool down, const KS::Vector2& stage, int clicks = 1)
    {
        const KS::Vector2 window = mScene.ToWindow(stage);
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = uint8_t(clicks);
        event.button.x = int(window.x);
        event.button.y = int(StageStandIn::kHeight - window.y);
        Push(event);
    }
    // Fills in both the scancode, which is the key's place on the keyboard, and the keycode, which
    // is its meaning in the layout, as a real SDL event carries both.
    void Key(bool down, SDL_Scancode scancode, SDL_Keycode key, bool repeat = false)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        Push(event);
    }
    void Text(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // Text longer than the event's fixed array is cut, and the terminator is kept.
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        Push(event);
    }
    void Frame()
    {
        mInput.Update();
        mScene.Frame();
    }

    InteractionScene mScene;
    TestButton mButton;
    StageStandIn mStages;
    KS::InputSystem_Linux mInput;
};

TEST_F(InputSystem_LinuxTest, AClickInsideOneFrameRunsTheButtonsSequence)
{
    // Press and release are both waiting before the first Update. The button must still show as
    // down for a frame, so the release takes effect only in the second one.
    Button(true, {200, 200});
    Button(false, {200, 200});
    Frame();
    EXPECT_EQ(mButton.Showing(), "down");
    Frame();
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"pressed: Button (Hover)"}));
    EXPECT_FALSE(mInput.ButtonDownSent());
}

TEST_F(InputSystem_LinuxTest, AReleaseOffEveryStageStillArrives)
{
    Button(true, {200, 200});
    Frame();
    EXPECT_TRUE(mInput.ButtonDownSent());
    mStages.hovered = false;
    // The pointer has left the stages, yet the release has to come through, or the engine would go
    // on believing that the button is held.
    Button(false, {900, 600});
    Frame();
    EXPECT_FALSE(mInput.ButtonDownSent());
    // Off every stage, a press goes nowhere.
    Button(true, {200, 200});
    Frame();
    EXPECT_FALSE(mInput.ButtonDownSent());
}

TEST_F(InputSystem_LinuxTest, ADoubleClickGivesOneDoubleRelease)
{
    int doubleReleases = 0;
    Button(true, {200, 200}, 1);
    Button(false, {200, 200}, 1);
    Button(true, {200, 200}, 2);
    Button(false, {200, 200}, 2);
    // Six frames are more than the four events need, so a second double release would be counted
    // too. The flag is read after Update and before the scene's frame.
    for (int frame = 0; frame < 6; ++frame) {
        mInput.Update();
        doubleReleases += mScene.Input().DoubleClick(0) ? 1 : 0;
        mScene.Frame();
    }
    EXPECT_EQ(doubleReleases, 1);
}

TEST_F(InputSystem_LinuxTest, AKeyHeldThreeFramesIsDownThreeFramesAndUpInTheFourth)
{
    Key(true, SDL_SCANCODE_A, SDLK_a);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        mInput.Update();
        EXPECT_TRUE(mScene.Input().GetKey(KS::kKeyA));
        mScene.Frame();
        // Repeats follow the first and second frames only; the third is followed by the real
        // release. They must neither end the hold nor start a new press.
        if (frame < 2) {
            Key(true, SDL_SCANCODE_A, SDLK_a, true);  // the window's repeats
        }
    }
    Key(false, SDL_SCANCODE_A, SDLK_a);
    mInput.Update();
    EXPECT_FALSE(mScene.Input().GetKey(KS::kKeyA));
    EXPECT_TRUE(mScene.Input().GetKeyUp(KS::kKeyA));
    mScene.Frame();

    // Keys by where they sit: Super, Caps Lock and function keys are none.
    for (SDL_Scancode none : {SDL_SCANCODE_LGUI, SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_F1, SDL_SCANCODE_F12}) {
        // kKeycodeCount is the answer for a key that the engine has no code for.
        EXPECT_EQ(mInput.VirtualKeyToKeyCode(none), KS::kKeycodeCount);
    }
    EXPECT_EQ(mInput.VirtualKeyToKeyCode(SDL_SCANCODE_KP_ENTER), KS::kKeyReturn);
    EXPECT_EQ(mInput.VirtualKeyToKeyCode(SDL_SCANCODE_KP_0), KS::kKey0);
}

TEST_F(InputSystem_LinuxTest, ReturnAndBackspaceTypeInOrderWithTheText)
{
    Text("ab");
    Key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    Key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true);
    Text("c");
    Key(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    Key(true, SDL_SCANCODE_RETURN, SDLK_RETURN, true);
    mInput.Update();
    // Each backspace, repeat included, types a 0x7f byte, and each Return a carriage return. The
    // literal is split before the c because c is a hex digit and would otherwise be read as part
    // of the \x7f escape.
    EXPECT_STREQ(mScene.Input().GetTypedText()->CString(), "ab\x7f\x7f" "c\r\r");
}

// A virtual SDL joystick with a controller's axes and buttons.
class InputSystemControllerTest : public InputSystem_LinuxTest {
protected:
    // A failed assertion here skips the test body but not TearDown, which is why TearDown checks
    // the handle and the index before using them.
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        mDevice = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(mDevice, 0) << SDL_GetError();
        // Lets the input system see the event for the new device before a test sets an axis or a
        // button.
        Drain();
        mJoystick = SDL_JoystickOpen(mDevice);
        ASSERT_NE(mJoystick, nullptr);
    }
    void TearDown() override
    {
        if (mJoystick != nullptr) {
            SDL_JoystickClose(mJoystick);
        }
        if (mDevice >= 0) {
            SDL_JoystickDetachVirtual(mDevice);
        }
        // Passes on the removal event and lets the input system shut down while SDL's controller
        // subsystem is still running.
        Drain();
        mInput.Shutdown();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // Has SDL turn changes of the joystick into events, then empties its queue into the input
    // system.
    void Drain()
    {
        SDL_JoystickUpdate();
        SDL_PumpEvents();
        for (SDL_Event event; SDL_PollEvent(&event) != 0;) {
            Push(event);
        }
    }
    // A value set on the virtual joystick shows only after SDL_JoystickUpdate, so that comes
    // first; the state is then read, and Update hands it on. The scene's frame is not run.
    void ControllerFrame()
    {
        SDL_JoystickUpdate();
        Drain();
        mInput.ReadJoystickState();
        mInput.Update();
    }

    int mDevice = -1;
    SDL_Joystick* mJoystick = nullptr;
};

TEST_F(InputSystemControllerTest, SticksMoveTheCursorAndReachTheEngineScaled)
{
    // Full deflection, 32767, reaches the engine as 10 and moves the cursor by 10 in each frame,
    // so two frames give 20.
    SDL_JoystickSetVirtualAxis(mJoystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    ControllerFrame();
    EXPECT_FLOAT_EQ(mScene.Input().GetAxis(0, KS::kAxisLeftStickX), 10.0f);
    EXPECT_FLOAT_EQ(mInput.CursorX(), 10.0f);
    ControllerFrame();
    EXPECT_FLOAT_EQ(mInput.CursorX(), 20.0f);

    SDL_JoystickSetVirtualAxis(mJoystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(mJoystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL's up
    ControllerFrame();
    EXPECT_FLOAT_EQ(mScene.Input().GetAxis(0, KS::kAxisLeftStickY), 10.0f);
    EXPECT_FLOAT_EQ(mInput.CursorY(), 10.0f);

    // The stick is still pushed up here, so the cursor would go on to 20 if hovering were not
    // asked for.
    mStages.hovered = false;
    ControllerFrame();
    EXPECT_FLOAT_EQ(mInput.CursorY(), 10.0f) << "nothing while the stage is not hovered";
}

TEST_F(InputSystemControllerTest, UnpluggingMidPressReleases)
{
    SDL_JoystickSetVirtualButton(mJoystick, SDL_CONTROLLER_BUTTON_A, 1);
    ControllerFrame();
    EXPECT_TRUE(mInput.ButtonDownSent());
    // The handle and the index are reset as the device goes, so TearDown does not close or detach
    // it a second time.
    SDL_JoystickClose(mJoystick);
    mJoystick = nullptr;
    SDL_JoystickDetachVirtual(mDevice);
    mDevice = -1;
    ControllerFrame();
    EXPECT_FALSE(mInput.ButtonDownSent());
}

} // namespace
