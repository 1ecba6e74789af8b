#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "input/InputCodes.h"

namespace KS {

class InputStageRouting;

// Gathers mouse, keys, typed text and one controller between engine frames
// and sends each frame's change through the host interface, to the player
// whose stage the pointer is over. Every press and release is queued and
// delivered on a frame of its own, so a click quicker than a frame still
// presses and releases. Main thread only.
class InputSystem_Base {
public:
    static constexpr int kNativeKeyCount = 512;
    static constexpr float kStickSpeed = 10.0f;

    struct Controller {
        bool connected = false;
        float leftX = 0.0f, leftY = 0.0f, rightX = 0.0f, rightY = 0.0f;  // -1..1, up positive
        float leftTrigger = 0.0f, rightTrigger = 0.0f;                    // 0..1
        bool buttons[kControllerButtonCount] = {};
    };

    virtual ~InputSystem_Base() = default;
    // The engine key of a native key; kKeycodeCount for none.
    virtual int VirtualKeyToKeyCode(int nativeKey) const = 0;

    void SetRouting(InputStageRouting* routing) { mRouting = routing; }

    // The event layer's entries. Positions are drawable pixels, origin bottom-left.
    void MouseMoved(float x, float y);
    // button: 0 left, 1 right, 2 middle; clicks: 2 for a double click.
    void MouseButton(int button, bool down, int clicks);
    void Scrolled(int steps) { mScroll += steps; }
    void NativeKey(int nativeKey, bool down);
    void Typed(const std::string& text) { mTyped += text; }
    // Keys let go while the window was away stay held no longer.
    void ClearKeys();
    void SetController(const Controller& controller) { mController = controller; }

    // Immediately before each engine frame: sends what changed since the last.
    void Update();

    bool ButtonDownSent() const { return mButtonDownSent; }
    float CursorX() const { return mCursorX; }
    float CursorY() const { return mCursorY; }

private:
    struct Transition {
        bool key = false;  // a key, else a mouse button
        int index = 0;
        bool down = false;
        int clicks = 1;
    };
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };

    void ApplyTransitions();
    Point ToViewport(float x, float y) const;
    void MouseFrame();
    void KeyboardFrame();
    void ControllerFrame();

    InputStageRouting* mRouting = nullptr;
    std::deque<Transition> mPending;

    // This frame's state, and the one last sent.
    float mMouseX = 0.0f, mMouseY = 0.0f;
    float mSentMouseX = 0.0f, mSentMouseY = 0.0f;
    int mScroll = 0, mSentScroll = 0;
    bool mButtons[3] = {}, mSentButtons[3] = {};
    bool mDoubleClick = false;  // the held left press was a double click's second
    bool mNativeKeys[kNativeKeyCount] = {}, mSentNativeKeys[kNativeKeyCount] = {};
    Controller mController, mSentController;

    float mCursorX = 0.0f, mCursorY = 0.0f;  // the controller's pointer, drawable pixels
    bool mButtonDownSent = false;             // the engine holds primary button 0 down
    std::string mTyped;
    int mActivePlayer = -1;
};

} // namespace KS
