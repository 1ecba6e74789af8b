#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/Handle.h"
#include "input/InputCodes.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "core/StringObject.h"

namespace KS {

class CameraManager;

// One root's picture of the player's input: mouse in window and stage space, the
// keyboard, four controllers, the text typed this frame, and the project's
// virtual buttons and axes built from them. The host feeds events between and
// during frames and calls EndFrame after each frame, so "down" and "up" hold for
// exactly one frame. Codes outside the input tables are ignored. Main thread only.
class InputManager : public Object {
public:
    static constexpr int32_t kControllerCount = 4;
    // Scroll units of one step of a wheel: one step doubles or halves the zoom.
    static constexpr float kScrollUnitsPerStep = 30.0f;

    // Listener of the raw events, called synchronously from inside them. Positions
    // are stage coordinates, deltas stage units. Must not subscribe or unsubscribe
    // while being called.
    class InputEventReceiver : public Object {
    public:
        virtual void MouseDownEvent(float x, float y, int button) = 0;
        virtual void MouseUpEvent(float x, float y, bool doubleClick, int button) = 0;
        virtual void MouseDragEvent(float x, float y, float dx, float dy, int button) = 0;
        virtual void MouseMoveEvent(float x, float y, float dx, float dy) = 0;
        virtual void KeyDownEvent(uint64_t keyMask) { (void)keyMask; }
        virtual void KeyUpEvent(uint64_t keyMask) { (void)keyMask; }
        virtual void MouseScrollEvent(float zoomFactor) = 0;
    };

    struct VirtualButton {
        Handle<StringObject> name;
        uint64_t id = 0;          // persistent identifier; 0 until registered
        int32_t controller = 0;   // 0-3; any other index never counts as held
        uint64_t buttons = 0;     // ControllerButton bits
        uint64_t keys = 0;        // Keycode bits
        uint64_t mouseButtons = 0;
        int32_t requireAll = 0;   // 1: a group counts only while every input in it is held
    };

    struct VirtualAxis {
        Handle<StringObject> name;
        uint64_t id = 0;
        int32_t controller = 0;
        uint64_t axes = 0;  // ControllerAxis bits; 6-9 read the mouse and the touch stick
        bool invert = false;
    };

    void Init() override;
    // Ends the frame for every "down", "up", consumed and double-click query.
    void EndFrame();
    // A new manager in the pool with copies of the virtual buttons and axes; no live input.
    Handle<InputManager> Duplicate(int32_t pool) const;

    // Events. Window positions are converted to stage space with the root's camera.
    void MouseDownEvent(float x, float y, int button);
    void MouseUpEvent(float x, float y, bool doubleClick, int button);
    void MouseDragEvent(float x, float y, float dx, float dy, int button);
    void MouseMoveEvent(float x, float y, float dx, float dy);
    // Only reports a zoom factor to the receivers; the camera is left alone.
    void MouseScrollEvent(float amount);
    void KeyDownEvent(uint64_t keyMask);
    void KeyUpEvent(uint64_t keyMask);
    void TypingEvent(const char* utf8);
    void SetControllerButtonState(int controller, ControllerButton button, bool down);
    void SetControllerAxisState(int controller, ControllerAxis axis, float value);

    // Positions.
    void SetWindowSpaceMousePosition(float x, float y);
    // Re-derives the stage position after the view moved under a still pointer.
    void RefreshWindowSpaceMousePosition();
    void SetMousePosition(const Vector2& stagePosition);
    // Divides each non-zero component by the camera's zoom.
    Vector2 ApplyZoom(const Vector2& value) const;
    // A scroll amount as a zoom factor: always positive, 1 for no scrolling.
    static float NormalizeZoomLevel(float value);
    Vector2 GetMousePosition() const { return mMousePosition; }
    Vector2 GetPrevMousePosition() const { return mPrevMousePosition; }
    Vector2 GetMouseDelta() const { return mMouseDelta; }
    Vector2 GetMouseDownPosition() const { return mPressPositions[kMouseLeft]; }
    Vector2 GetWindowSpaceMousePosition() const { return mWindowMousePosition; }
    void SetMouseVisibility(bool visible) { mMouseVisible = visible; }
    bool GetMouseVisibility() const { return mMouseVisible; }
    void SetMouseInStage(bool inside) { mMouseInStage = inside; }
    bool GetMouseInStage() const { return mMouseInStage; }
    Handle<StringObject> GetTypedText() const { return mTypedText; }

    // Keys and controller buttons; an unknown code or a controller outside 0-3 answers false.
    bool GetKey(Keycode key) const;
    bool GetKeyDown(Keycode key) const;
    bool GetKeyUp(Keycode key) const;
    void ConsumeKey(Keycode key);
    bool GetKeyConsumed(Keycode key) const;
    bool GetButton(int controller, ControllerButton button) const;
    bool GetButtonDown(int controller, ControllerButton button) const;
    bool GetButtonUp(int controller, ControllerButton button) const;
    void ConsumeButton(int controller, ControllerButton button);
    bool GetButtonConsumed(int controller, ControllerButton button) const;
    float GetAxis(int controller, ControllerAxis axis) const;

    // The primary mouse button as seen by one object (0: no particular object),
    // filtered by the exclusive receivers.
    bool GetMouseButton(uint64_t objectID) const;
    bool GetMouseButtonDown(uint64_t objectID) const;
    bool GetMouseButtonUp(uint64_t objectID) const;
    bool DoubleClick(uint64_t objectID) const;
    void AddExclusiveMouseReceiver(uint64_t objectID) { mExclusiveMouseReceivers.push_back(objectID); }
    void RemoveExclusiveMouseReceiver(uint64_t objectID);
    void ClearAllExclusiveReceivers()
    {
        mExclusiveMouseReceivers.clear();
        ++mExclusiveClears;
    }
    // Grows with every ClearAllExclusiveReceivers, so a lister can tell that its entries are gone.
    uint64_t GetExclusiveReceiverClearCount() const { return mExclusiveClears; }
    bool IsExclusiveReceiver(uint64_t objectID) const;
    bool CanObjectReceiveMouseEvents(uint64_t objectID) const;

    // Virtual buttons and axes, keyed by persistent identifier. Register gives a
    // record without an id a new one and replaces an earlier record in place.
    uint64_t RegisterVirtualButton(const VirtualButton& button);
    uint64_t RegisterVirtualAxis(const VirtualAxis& axis);
    // A copy valid until the next such call; a default record for an unknown id.
    const VirtualButton& GetRegisteredVirtualButton(uint64_t id);
    const VirtualAxis& GetRegisteredVirtualAxis(uint64_t id);
    void RemoveVirtualButton(uint64_t id);
    void RemoveVirtualAxis(uint64_t id);
    int GetVirtualButtonCount() const { return int(mButtonOrder.size()); }
    int GetVirtualAxisCount() const { return int(mAxisOrder.size()); }
    // 0 for an index outside the registration order.
    uint64_t GetVirtualButtonIDByIndex(int index) const;
    uint64_t GetVirtualAxisIDByIndex(int index) const;
    // -1 for an unknown id.
    int GetVirtualButtonIndexByID(uint64_t id) const;
    int GetVirtualAxisIndexByID(uint64_t id) const;
    // Names in registration order ("" for a nameless button); null when there are
    // none. Valid until the next call or a change of a name.
    const char** GetVirtualButtonNames();
    bool GetVirtualButton(uint64_t id) const;
    bool GetVirtualButtonDown(uint64_t id) const;
    bool GetVirtualButtonUp(uint64_t id) const;
    bool GetVirtualButtonConsumed(uint64_t id) const;
    void ConsumeVirtualButton(uint64_t id);
    float GetVirtualAxis(uint64_t id) const;

    // An absent handle is ignored; a handle is held only once.
    void Subscribe(const Handle<InputEventReceiver>& receiver);
    void Unsubscribe(const Handle<InputEventReceiver>& receiver);

private:
    // Held now, held at the end of the previous frame, and claimed this frame, as bits.
    struct ButtonMasks {
        uint64_t held = 0;
        uint64_t heldBefore = 0;
        uint64_t consumed = 0;

        uint64_t Pressed() const { return held & ~heldBefore; }
        uint64_t Released() const { return ~held & heldBefore; }
        void EndFrame()
        {
            heldBefore = held;
            consumed = 0;
        }
    };

    struct Controller {
        ButtonMasks buttons;
        float axes[kControllerAxisCount] = {};
    };

    // One input group of a virtual button: the record's bits and the state they are read from.
    struct ButtonGroup {
        const ButtonMasks* state;  // null: a controller outside 0-3, never held
        uint64_t mask;

        bool AnyHeld() const { return state != nullptr && (state->held & mask) != 0; }
        bool AllHeld() const { return mask != 0 && state != nullptr && (state->held & mask) == mask; }
        bool AnyPressed() const { return state != nullptr && (state->Pressed() & mask) != 0; }
        bool AnyReleased() const { return state != nullptr && (state->Released() & mask) != 0; }
        bool AnyConsumed() const { return state != nullptr && (state->consumed & mask) != 0; }
    };
    enum { kGroupController = 0, kGroupKeys, kGroupMouse, kGroupCount };
    // A virtual button's groups in the order they are tried.
    struct ButtonGroups {
        bool requireAll = false;
        ButtonGroup group[kGroupCount] = {};
    };

    static bool IsController(int controller) { return controller >= 0 && controller < kControllerCount; }
    static bool HasBit(uint64_t mask, int32_t bit, int32_t count) { return bit >= 0 && bit < count && (mask >> bit) & 1; }
    static uint64_t BitOf(int32_t bit, int32_t count) { return bit >= 0 && bit < count ? uint64_t(1) << bit : 0; }
    static bool IsMouseButton(int button) { return button >= 0 && button < kMouseButtonCount; }

    // The mask's bits that name keys; the others are logged and dropped.
    static uint64_t KnownKeys(uint64_t keyMask, const char* event);
    Handle<CameraManager> GetCamera() const;
    Vector2 ToStage(const Vector2& windowPoint) const;
    // The project's stage size in stage units; (0, 0) without a device.
    Vector2 GetStageSize() const;
    const ButtonMasks* GetControllerButtons(int controller) const;
    // False for an unregistered id.
    bool GetButtonGroups(uint64_t id, ButtonGroups& groups) const;
    static bool IsHeld(const ButtonGroups& groups);
    const VirtualButton* FindVirtualButton(uint64_t id) const;
    bool MouseButtonFor(uint64_t objectID, uint64_t bits) const;
    float ReadControllerAxes(const VirtualAxis& axis) const;
    float ReadMouseAxis(uint64_t bits) const;
    float ReadTouchStick(uint64_t bits) const;
    // Calls every receiver; a snapshot, so a receiver that unsubscribes cannot break the walk.
    template <typename Call>
    void Notify(Call call) const;

    Vector2 mWindowMousePosition;  // window pixels as the host reports them
    Vector2 mMousePosition;        // stage
    Vector2 mPrevMousePosition;    // stage, before the last change of the mouse position
    Vector2 mMouseDelta;           // stage units; kept until the next move or drag
    Vector2 mPressPositions[kMouseButtonCount];
    ButtonMasks mMouseButtons;  // consumed unused: mouse buttons cannot be claimed
    bool mDoubleClick[kMouseButtonCount] = {};
    ButtonMasks mKeys;
    Controller mControllers[kControllerCount];
    std::map<uint64_t, VirtualButton> mVirtualButtons;
    std::map<uint64_t, VirtualAxis> mVirtualAxes;
    std::vector<uint64_t> mButtonOrder;  // ids in registration order
    std::vector<uint64_t> mAxisOrder;
    std::vector<const char*> mButtonNames;  // rebuilt by GetVirtualButtonNames
    VirtualButton mButtonCopy;              // what GetRegisteredVirtualButton hands out
    VirtualAxis mAxisCopy;
    bool mMouseVisible = false;
    bool mMouseInStage = false;
    // Persistent object identifiers; a value that matches no object blocks every object.
    std::vector<uint64_t> mExclusiveMouseReceivers;
    uint64_t mExclusiveClears = 0;
    std::set<Handle<InputEventReceiver>> mReceivers;  // by unique id: creation order within a pool
    Handle<StringObject> mTypedText;                  // UTF-8 typed during this frame
};

} // namespace KS
