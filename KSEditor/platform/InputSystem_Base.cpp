/*
 * Turns input gathered between frames into host interface calls, once per Update. Queued
 * transitions are first folded into the current state, then the mouse, keyboard, typed text and
 * controller steps compare it with the state last sent. The mouse step must precede the controller
 * step: both share the primary button flag, and mouse movement sets the pointer the stick then
 * moves. Copying current state to sent state comes last, since the steps still need the old values
 * and may change the current ones.
 */
#include "platform/InputSystem_Base.h"

#include <algorithm>

#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "input/InputManager.h"
#include "platform/InputStageRouting.h"

namespace KS {

void InputSystem_Base::MouseMoved(float x, float y)
{
    mMouseX = x;
    mMouseY = y;
}

void InputSystem_Base::MouseButton(int button, bool down, int clicks)
{
    if (button >= 0 && button < 3) {
        mPending.push_back({false, button, down, clicks});
    }
}

void InputSystem_Base::NativeKey(int nativeKey, bool down)
{
    if (nativeKey >= 0 && nativeKey < kNativeKeyCount) {
        mPending.push_back({true, nativeKey, down, 1});
    }
}

void InputSystem_Base::ClearKeys()
{
    // Mouse transitions stay queued. The sent key state is left alone, so the next frame still
    // sees the held keys go up and sends their releases.
    std::erase_if(mPending, [](const Transition& transition) { return transition.key; });
    std::fill(std::begin(mNativeKeys), std::end(mNativeKeys), false);
}

void InputSystem_Base::ApplyTransitions()
{
    // The engine sees one state a frame: a second change of the same button
    // or key waits for the next frame, so a press and its release both count.
    bool changedButtons[3] = {};
    bool changedKeys[kNativeKeyCount] = {};
    while (!mPending.empty()) {
        const Transition transition = mPending.front();
        bool& changed = transition.key ? changedKeys[transition.index] : changedButtons[transition.index];
        if (changed) {
            // Press, release, press of one button takes three frames. Transitions of other keys
            // behind the repeated one wait as well, which keeps the order of input.
            return;
        }
        changed = true;
        mPending.pop_front();
        if (transition.key) {
            mNativeKeys[transition.index] = transition.down;
            continue;
        }
        mButtons[transition.index] = transition.down;
        if (transition.index == 0 && transition.down) {
            // A press with a click count of 1 or 3 clears the flag again.
            mDoubleClick = transition.clicks == 2;
        }
    }
}

// Converts drawable pixels to viewport pixels. With routing set it also reports the world
// position, so when both the mouse and controller steps call it in a frame, the later call's
// position stands.
InputSystem_Base::Point InputSystem_Base::ToViewport(float x, float y) const
{
    if (mRouting != nullptr) {
        const InputStageRouting::Rect stage = mRouting->GetActiveStageRect();
        x -= stage.left;
        // The stage is measured from the top, y from the bottom. In a window 1000 high, a stage
        // with top 100 and height 600 has its lower edge at 300, so y 450 becomes 150.
        y -= mRouting->GetWindowHeight() - (stage.top + stage.height);
    }
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
    // A zero scale yields 0 instead of a division by zero.
    const Point viewport{scaleX != 0.0f ? (x - offsetX) / scaleX : 0.0f, scaleY != 0.0f ? (y - offsetY) / scaleY : 0.0f};
    if (mRouting != nullptr) {
        Point world;
        ViewportPixelsToWorld(viewport.x, viewport.y, &world.x, &world.y);
        mRouting->SetPointerWorldPosition(world.x, world.y);
    }
    return viewport;
}

void InputSystem_Base::Update()
{
    ApplyTransitions();
    // Without routing the player is 0, so the mouse always counts as over a stage.
    mActivePlayer = mRouting != nullptr ? mRouting->GetActivePlayerIndex() : 0;
    const bool pushed = mActivePlayer >= 1;
    // Player 0 and no player at all use the pool already current. The push and the pop must stay
    // paired around all the sending steps.
    if (pushed) {
        PushCurrentPool(GetPlayerPool(mActivePlayer));
    }
    MouseFrame();
    KeyboardFrame();
    if (!mTyped.empty()) {
        TypedKeys(mTyped.c_str());
        mTyped.clear();
    }
    ControllerFrame();
    if (pushed) {
        PopCurrentPool();
    }
    mSentMouseX = mMouseX;
    mSentMouseY = mMouseY;
    mSentScroll = mScroll;
    std::copy(std::begin(mButtons), std::end(mButtons), std::begin(mSentButtons));
    std::copy(std::begin(mNativeKeys), std::end(mNativeKeys), std::begin(mSentNativeKeys));
    mSentController = mController;
}

void InputSystem_Base::MouseFrame()
{
    const Point at = ToViewport(mMouseX, mMouseY);
    // The deltas stay in drawable pixels; only the position is converted to the viewport.
    const float dx = mMouseX - mSentMouseX;
    const float dy = mMouseY - mSentMouseY;
    const bool moved = dx != 0.0f || dy != 0.0f;
    // A press already sent keeps this branch from running, so a drag that leaves the stage still
    // gets its moves and its release.
    if (mActivePlayer < 0 && !mButtonDownSent) {
        // Off every stage: moves still reach the current root, clicks go nowhere.
        if (moved) {
            MouseMovedEvent(at.x, at.y, dx, dy);
        }
        // Dropping the state here means a button pressed off stage and carried onto one does not
        // count as a press there, and scrolling done outside is not delivered later.
        std::fill(std::begin(mButtons), std::end(mButtons), false);
        mScroll = mSentScroll;
        mDoubleClick = false;
        return;
    }
    if (mButtons[0] && !mSentButtons[0]) {
        MouseDownEvent(at.x, at.y, kMouseLeft);
        mButtonDownSent = true;
    } else if (!mButtons[0] && mSentButtons[0]) {
        // The engine's release lets go of the button, so a double click is
        // told on its second release, once, never while the button is held.
        MouseUpEvent(at.x, at.y, mDoubleClick, kMouseLeft);
        mButtonDownSent = false;
        mDoubleClick = false;
    }
    if (mScroll != mSentScroll) {
        MouseScrolledEvent(float(mScroll - mSentScroll) * InputManager::kScrollUnitsPerStep);
    }
    if (moved) {
        MouseMovedEvent(at.x, at.y, dx, dy);
        if (mButtons[0] && mButtonDownSent) {
            MouseDragEvent(at.x, at.y, dx, dy, kMouseLeft);
        }
        // The middle button pans the editor's camera.
        if (mButtons[2]) {
            MouseDragEvent(at.x, at.y, dx, dy, kMouseMiddle);
        }
        // The controller's pointer continues from where the mouse last moved.
        mCursorX = mMouseX;
        mCursorY = mMouseY;
    }
}

void InputSystem_Base::KeyboardFrame()
{
    for (int nativeKey = 0; nativeKey < kNativeKeyCount; ++nativeKey) {
        const int code = VirtualKeyToKeyCode(nativeKey);
        if (code < 0 || code >= kKeycodeCount) {
            continue;
        }
        // The mask has 64 bits, so engine key codes must stay below 64.
        const uint64_t mask = uint64_t(1) << code;
        if (mNativeKeys[nativeKey]) {
            // A held key is sent again each frame; its release is sent once.
            KeyDown(mask);
        } else if (mSentNativeKeys[nativeKey]) {
            KeyUp(mask);
        }
    }
}

void InputSystem_Base::ControllerFrame()
{
    const bool aWasHeld = mSentController.buttons[kButtonA];
    // Without routing the stage test is skipped and connection alone decides.
    if (!mController.connected || (mRouting != nullptr && !mRouting->IsMainStageHovered())) {
        // A controller unplugged or left mid-press still lets go of the button it held.
        if (aWasHeld && mButtonDownSent && !mButtons[0]) {
            const Point at = ToViewport(mCursorX, mCursorY);
            MouseUpEvent(at.x, at.y, false, kMouseLeft);
            mButtonDownSent = false;
        }
        // This is saved as the sent state, so if A is read as held once the stage is hovered
        // again, it counts as a new press.
        mController.buttons[kButtonA] = false;
        return;
    }
    for (int button = 0; button < kControllerButtonCount; ++button) {
        ControllerButtonState(0, button, mController.buttons[button] ? 1 : 0);
    }
    // The order must match the axis constants, which index this array. Triggers are not scaled.
    const float axes[] = {mController.leftX * kStickSpeed,  mController.leftY * kStickSpeed,
                          mController.rightX * kStickSpeed, mController.rightY * kStickSpeed,
                          mController.leftTrigger,          mController.rightTrigger};
    for (int axis = 0; axis <= kAxisRightTrigger; ++axis) {
        ControllerAxisMoved(0, axis, axes[axis]);
    }
    // The stick moves the pointer by up to 10 pixels a frame: half deflection gives 5.
    mCursorX += axes[kAxisLeftStickX];
    mCursorY += axes[kAxisLeftStickY];
    const Point at = ToViewport(mCursorX, mCursorY);
    const bool aHeld = mController.buttons[kButtonA];
    if (aHeld && !aWasHeld) {
        MouseDownEvent(at.x, at.y, kMouseLeft);
        mButtonDownSent = true;
    } else if (!aHeld && aWasHeld) {
        MouseUpEvent(at.x, at.y, false, kMouseLeft);
        mButtonDownSent = false;
    }
    const float dx = axes[kAxisLeftStickX];
    const float dy = axes[kAxisLeftStickY];
    if (dx * dx + dy * dy > 0.0f) {
        MouseMovedEvent(at.x, at.y, dx, dy);
        // The drag carries the button its press and release carry.
        if (aHeld) {
            MouseDragEvent(at.x, at.y, dx, dy, kMouseLeft);
        }
    }
}

} // namespace KS
