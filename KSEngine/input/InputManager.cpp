/*
 * Turns host events into input state that game code polls, and passes the raw events on to
 * subscribed receivers. Events change held bits and positions; the "down" and "up" queries compare
 * the held bits with those saved by the last EndFrame, so EndFrame has to run once per frame,
 * after the queries. Virtual buttons and axes keep no input state of their own: a query looks up
 * the registered record and reads the same masks, axis values and mouse positions. Event handlers
 * update this state before they notify, so a receiver that polls the manager from its callback
 * sees the event already applied.
 */
#include "input/InputManager.h"

#include <algorithm>

#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "core/EngineUtilities.h"
#include "core/Log.h"
#include "core/SceneSwitchSubscribers.h"

namespace KS {

namespace {

constexpr float kTouchStickRange = 0.1f;  // of the stage width: a drag this long is full deflection

// A component divided when both sides are non-zero, else left as it is.
float DivideIfNonZero(float value, float divisor)
{
    // The divisor is zero when, for instance, GetStageSize finds no device; the value then passes
    // through undivided instead of becoming infinite.
    return value != 0.0f && divisor != 0.0f ? value / divisor : value;
}

// Inserts or overwrites a record and returns its identifier. An identifier of 0 is replaced by a
// fresh one; a non-zero one is kept even if it is not registered yet, so a record can come back
// under the identifier it had before.
template <typename Record>
uint64_t Register(std::map<uint64_t, Record>& records, std::vector<uint64_t>& order, const Record& record)
{
    uint64_t id = record.id != 0 ? record.id : CreatePersistentIdentifier();
    auto found = records.find(id);
    if (found == records.end()) {
        // Only a new identifier joins the order. Overwriting keeps the old index, and the order
        // never lists an identifier twice.
        order.push_back(id);
        found = records.emplace(id, record).first;
    } else {
        found->second = record;
    }
    // The record passed in may still say 0, so the stored one is given the identifier it is filed
    // under.
    found->second.id = id;
    return id;
}

// Takes the identifier out of both containers, which must list the same ones. Later entries move
// down one index; an unknown identifier changes nothing.
template <typename Record>
void Remove(std::map<uint64_t, Record>& records, std::vector<uint64_t>& order, uint64_t id)
{
    records.erase(id);
    order.erase(std::remove(order.begin(), order.end(), id), order.end());
}

// Copies the records into another pool, with names of their own there.
template <typename Record>
void CopyRecords(const std::map<uint64_t, Record>& source, std::map<uint64_t, Record>& target, int32_t pool)
{
    // This also copies the name handles, which still refer to the source's strings until the loop
    // replaces them.
    target = source;
    for (auto& entry : target) {
        if (entry.second.name.Valid()) {
            entry.second.name = StringObject::CreateFromCString(entry.second.name->CString(), pool);
        }
    }
}

uint64_t IDAt(const std::vector<uint64_t>& order, int index)
{
    return index >= 0 && size_t(index) < order.size() ? order[size_t(index)] : 0;
}

int IndexOf(const std::vector<uint64_t>& order, uint64_t id)
{
    auto found = std::find(order.begin(), order.end(), id);
    return found == order.end() ? -1 : int(found - order.begin());
}

} // namespace

void InputManager::Init()
{
    // Has the exclusive list emptied through the scene switch subscription. An identifier left
    // over from a vanished object would keep the list non-empty and shut the other objects out of
    // mouse input.
    SceneSwitchSubscribers::Instance().SubscribeRootManager<InputManager, &InputManager::ClearAllExclusiveReceivers>(
        SceneSwitchSubscribers::kInput);
    mWindowMousePosition = Vector2::ZERO;
    mMousePosition = Vector2::ZERO;
    mPrevMousePosition = Vector2::ZERO;
    mMouseDelta = Vector2::ZERO;
    for (int button = 0; button < kMouseButtonCount; ++button) {
        mPressPositions[button] = Vector2::ZERO;
        mDoubleClick[button] = false;
    }
    mMouseButtons = ButtonMasks();
    mMouseVisible = true;
    mMouseInStage = false;
    mKeys.consumed = 0;
    // One string object serves all frames: TypingEvent appends to it and EndFrame empties it in
    // place. Whoever needs the text beyond the frame must copy the characters, not keep the
    // handle.
    mTypedText = StringObject::CreateFromCString("", GetPool());
}

// Saves the held bits as the baseline for the next frame. A key that went down in this frame has
// held 1 and heldBefore 0 and reads as pressed; after this call both are 1, so it reads as held
// only.
void InputManager::EndFrame()
{
    mKeys.EndFrame();
    mMouseButtons.EndFrame();
    for (bool& flag : mDoubleClick) {
        flag = false;
    }
    // Only the button masks roll over; the axis values stay at what the host last set.
    for (Controller& controller : mControllers) {
        controller.buttons.EndFrame();
    }
    if (mTypedText.Valid()) {
        mTypedText->Set("");
    }
}

Handle<InputManager> InputManager::Duplicate(int32_t pool) const
{
    Handle<InputManager> copy(ObjectTracker::GetInstance()->CreateObject<InputManager>(pool));
    CopyRecords(mVirtualButtons, copy->mVirtualButtons, pool);
    CopyRecords(mVirtualAxes, copy->mVirtualAxes, pool);
    // The maps are sorted by identifier, so registration order, and with it every index, has to be
    // copied separately. Identifiers stay the same, so a lookup by identifier works in the copy
    // too.
    copy->mButtonOrder = mButtonOrder;
    copy->mAxisOrder = mAxisOrder;
    return copy;
}

// Events

template <typename Call>
void InputManager::Notify(Call call) const
{
    std::vector<Handle<InputEventReceiver>> receivers(mReceivers.begin(), mReceivers.end());
    for (const Handle<InputEventReceiver>& receiver : receivers) {
        // Subscribe tested the handle only when it was added, so it is tested again right before
        // the call.
        if (receiver.Valid()) {
            call(*receiver);
        }
    }
}

void InputManager::MouseDownEvent(float x, float y, int button)
{
    // The per-button arrays have one slot for each known button, so an unknown number must be
    // turned away before it serves as an index.
    if (!IsMouseButton(button)) {
        KS_LOG("Mouse down of unknown button %d ignored", button);
        return;
    }
    mMouseButtons.held |= BitOf(button, kMouseButtonCount);
    Vector2 stage = ToStage({x, y});
    // The origin from which ReadTouchStick measures a drag. It outlives the release and changes
    // only with the next press of the same button.
    mPressPositions[button] = stage;
    Notify([&](InputEventReceiver& receiver) { receiver.MouseDownEvent(stage.x, stage.y, button); });
}

void InputManager::MouseUpEvent(float x, float y, bool doubleClick, int button)
{
    if (!IsMouseButton(button)) {
        KS_LOG("Mouse up of unknown button %d ignored", button);
        return;
    }
    mMouseButtons.held &= ~BitOf(button, kMouseButtonCount);
    Vector2 stage = ToStage({x, y});
    // The double click is recorded with the release, so DoubleClick can answer true from here
    // until EndFrame.
    mDoubleClick[button] = doubleClick;
    Notify([&](InputEventReceiver& receiver) { receiver.MouseUpEvent(stage.x, stage.y, doubleClick, button); });
}

void InputManager::MouseDragEvent(float x, float y, float dx, float dy, int button)
{
    // No held flag changes, so a button beyond the three kept drags like any other.
    SetWindowSpaceMousePosition(x, y);
    // A delta has no origin, so it is only scaled by the zoom and does not go through ToStage like
    // a position.
    mMouseDelta = ApplyZoom({dx, dy});
    // Local copies give every receiver the same values, even if an earlier one changes the mouse
    // position through this manager.
    Vector2 stage = mMousePosition;
    Vector2 delta = mMouseDelta;
    Notify([&](InputEventReceiver& receiver) { receiver.MouseDragEvent(stage.x, stage.y, delta.x, delta.y, button); });
}

void InputManager::MouseMoveEvent(float x, float y, float dx, float dy)
{
    SetWindowSpaceMousePosition(x, y);
    mMouseDelta = ApplyZoom({dx, dy});
    Vector2 stage = mMousePosition;
    Vector2 delta = mMouseDelta;
    Notify([&](InputEventReceiver& receiver) { receiver.MouseMoveEvent(stage.x, stage.y, delta.x, delta.y); });
}

void InputManager::MouseScrollEvent(float amount)
{
    // An amount of 30 is one step and gives the factor 2; 15 gives 1.5 and -30 gives 0.5.
    float factor = NormalizeZoomLevel(amount / kScrollUnitsPerStep);
    // The view may have moved since the last mouse event, so the stage position is brought up to
    // date before receivers can ask for it.
    RefreshWindowSpaceMousePosition();
    Notify([&](InputEventReceiver& receiver) { receiver.MouseScrollEvent(factor); });
}

// Keeps stray bits out of the held mask, where no query could ever report them. There are 60 key
// codes, so bits 60 to 63 are the ones dropped.
uint64_t InputManager::KnownKeys(uint64_t keyMask, const char* event)
{
    uint64_t keys = keyMask & kKeycodeMask;
    if (keys != keyMask) {
        KS_LOG("%s of unknown keys 0x%llx ignored", event, (unsigned long long)(keyMask & ~kKeycodeMask));
    }
    return keys;
}

void InputManager::KeyDownEvent(uint64_t keyMask)
{
    uint64_t keys = KnownKeys(keyMask, "Key down");
    if (keys == 0) {
        return;
    }
    mKeys.held |= keys;
    // Receivers get the keys of this event, not all held ones. A repeated event for a key already
    // down notifies again, while GetKeyDown stays false once the key was held at the end of a
    // frame.
    Notify([&](InputEventReceiver& receiver) { receiver.KeyDownEvent(keys); });
}

void InputManager::KeyUpEvent(uint64_t keyMask)
{
    uint64_t keys = KnownKeys(keyMask, "Key up");
    if (keys == 0) {
        return;
    }
    mKeys.held &= ~keys;
    Notify([&](InputEventReceiver& receiver) { receiver.KeyUpEvent(keys); });
}

void InputManager::TypingEvent(const char* utf8)
{
    if (mTypedText.Valid()) {
        // Several typing events in one frame add up in order of arrival. Before Init there is no
        // string and the text is dropped.
        mTypedText->Append(utf8);
    }
}

void InputManager::SetControllerButtonState(int controller, ControllerButton button, bool down)
{
    uint64_t bit = BitOf(button, kControllerButtonCount);
    // BitOf gives 0 for a code outside the table, so a zero bit doubles as the test for an unknown
    // button.
    if (!IsController(controller) || bit == 0) {
        KS_LOG("Button %d of controller %d ignored", int(button), controller);
        return;
    }
    uint64_t& held = mControllers[controller].buttons.held;
    held = down ? held | bit : held & ~bit;
}

void InputManager::SetControllerAxisState(int controller, ControllerAxis axis, float value)
{
    if (!IsController(controller) || axis < 0 || axis >= kControllerAxisCount) {
        KS_LOG("Axis %d of controller %d ignored", int(axis), controller);
        return;
    }
    // Stored as given, with no clamping and no dead zone; GetAxis returns exactly this number.
    mControllers[controller].axes[axis] = value;
}

// Positions

Handle<CameraManager> InputManager::GetCamera() const
{
    RootServices root(GetPool());
    return root.Get<CameraManager>();
}

Vector2 InputManager::ToStage(const Vector2& windowPoint) const
{
    Handle<CameraManager> camera = GetCamera();
    // Without a camera, window coordinates stand in unchanged as stage coordinates.
    return camera.Valid() ? camera->WindowSpaceToStageSpace(windowPoint) : windowPoint;
}

Vector2 InputManager::GetStageSize() const
{
    RootServices root(GetPool());
    if (!root.Valid() || !root.Get<Device>().Valid()) {
        return Vector2::ZERO;
    }
    const Device::ViewportSettings& settings = root.Get<Device>()->GetViewportSettings();
    return {float(settings.width), float(settings.height)};
}

void InputManager::SetWindowSpaceMousePosition(float x, float y)
{
    // Saved before the new position is written, or the previous position would equal the current
    // one. This happens per change, not per frame, so two moves in a frame leave the position
    // between them here.
    mPrevMousePosition = mMousePosition;
    mWindowMousePosition = {x, y};
    mMousePosition = ToStage(mWindowMousePosition);
}

void InputManager::RefreshWindowSpaceMousePosition()
{
    mPrevMousePosition = mMousePosition;
    // Works from the stored window position, which is why that is kept beside the stage position:
    // the pointer stayed where it was, only the conversion changed.
    mMousePosition = ToStage(mWindowMousePosition);
}

// Leaves the window position alone, so the next mouse move, scroll or refresh replaces the value
// set here.
void InputManager::SetMousePosition(const Vector2& stagePosition)
{
    mPrevMousePosition = mMousePosition;
    mMousePosition = stagePosition;
}

// At zoom 2, a window movement of 10 becomes 5 stage units. No camera counts as zoom 1, and a zoom
// of 0 leaves the value undivided.
Vector2 InputManager::ApplyZoom(const Vector2& value) const
{
    Handle<CameraManager> camera = GetCamera();
    float zoom = camera.Valid() ? camera->GetZoom() : 1.0f;
    return {DivideIfNonZero(value.x, zoom), DivideIfNonZero(value.y, zoom)};
}

// Maps opposite amounts to reciprocal factors, so equal scrolls back and forth cancel out: 1 gives
// 2 and -1 gives 1 / (1 + 1) = 0.5. The negative branch stays above zero however large the amount
// is.
float InputManager::NormalizeZoomLevel(float value)
{
    if (value > 0.0f) {
        return value + 1.0f;
    }
    if (value < 0.0f) {
        return 1.0f / (1.0f - value);
    }
    return 1.0f;
}

// Keys and controller buttons

bool InputManager::GetKey(Keycode key) const
{
    return HasBit(mKeys.held, key, kKeycodeCount);
}

bool InputManager::GetKeyDown(Keycode key) const
{
    return HasBit(mKeys.Pressed(), key, kKeycodeCount);
}

bool InputManager::GetKeyUp(Keycode key) const
{
    return HasBit(mKeys.Released(), key, kKeycodeCount);
}

void InputManager::ConsumeKey(Keycode key)
{
    // Claiming only sets a flag that lasts until EndFrame. GetKey and GetKeyDown go on answering
    // true, so code that respects claims must also ask GetKeyConsumed.
    mKeys.consumed |= BitOf(key, kKeycodeCount);
}

bool InputManager::GetKeyConsumed(Keycode key) const
{
    return HasBit(mKeys.consumed, key, kKeycodeCount);
}

// Turns a controller index into its masks. Callers must test for null, the answer for an index
// outside the array.
const InputManager::ButtonMasks* InputManager::GetControllerButtons(int controller) const
{
    return IsController(controller) ? &mControllers[controller].buttons : nullptr;
}

bool InputManager::GetButton(int controller, ControllerButton button) const
{
    const ButtonMasks* buttons = GetControllerButtons(controller);
    return buttons != nullptr && HasBit(buttons->held, button, kControllerButtonCount);
}

bool InputManager::GetButtonDown(int controller, ControllerButton button) const
{
    const ButtonMasks* buttons = GetControllerButtons(controller);
    return buttons != nullptr && HasBit(buttons->Pressed(), button, kControllerButtonCount);
}

bool InputManager::GetButtonUp(int controller, ControllerButton button) const
{
    const ButtonMasks* buttons = GetControllerButtons(controller);
    return buttons != nullptr && HasBit(buttons->Released(), button, kControllerButtonCount);
}

void InputManager::ConsumeButton(int controller, ControllerButton button)
{
    if (IsController(controller)) {
        mControllers[controller].buttons.consumed |= BitOf(button, kControllerButtonCount);
    }
}

bool InputManager::GetButtonConsumed(int controller, ControllerButton button) const
{
    const ButtonMasks* buttons = GetControllerButtons(controller);
    return buttons != nullptr && HasBit(buttons->consumed, button, kControllerButtonCount);
}

float InputManager::GetAxis(int controller, ControllerAxis axis) const
{
    // Rejected codes read as 0, the same as an axis at rest.
    if (!IsController(controller) || axis < 0 || axis >= kControllerAxisCount) {
        return 0.0f;
    }
    return mControllers[controller].axes[axis];
}

// Mouse buttons for objects

bool InputManager::MouseButtonFor(uint64_t objectID, uint64_t bits) const
{
    // The three primary button queries differ only in the bits they pass in: held, pressed or
    // released. Identifier 0 is filtered like any other, so it gets false while only other objects
    // are on the exclusive list.
    return CanObjectReceiveMouseEvents(objectID) && (bits & BitOf(kMouseLeft, kMouseButtonCount)) != 0;
}

bool InputManager::GetMouseButton(uint64_t objectID) const
{
    return MouseButtonFor(objectID, mMouseButtons.held);
}

bool InputManager::GetMouseButtonDown(uint64_t objectID) const
{
    return MouseButtonFor(objectID, mMouseButtons.Pressed());
}

bool InputManager::GetMouseButtonUp(uint64_t objectID) const
{
    return MouseButtonFor(objectID, mMouseButtons.Released());
}

bool InputManager::DoubleClick(uint64_t objectID) const
{
    // 0 acts for no object, so the exclusive list does not filter it.
    return mDoubleClick[kMouseLeft] && (objectID == 0 || IsExclusiveReceiver(objectID));
}

// Removes a single entry. Adding does not check for duplicates, so an object added twice stays
// exclusive until it is removed twice or the list is cleared.
void InputManager::RemoveExclusiveMouseReceiver(uint64_t objectID)
{
    auto found = std::find(mExclusiveMouseReceivers.begin(), mExclusiveMouseReceivers.end(), objectID);
    if (found != mExclusiveMouseReceivers.end()) {
        mExclusiveMouseReceivers.erase(found);
    }
}

bool InputManager::IsExclusiveReceiver(uint64_t objectID) const
{
    return std::find(mExclusiveMouseReceivers.begin(), mExclusiveMouseReceivers.end(), objectID) !=
           mExclusiveMouseReceivers.end();
}

bool InputManager::CanObjectReceiveMouseEvents(uint64_t objectID) const
{
    // An empty list means no restriction; the first entry shuts out every object that is not
    // listed.
    return mExclusiveMouseReceivers.empty() || IsExclusiveReceiver(objectID);
}

// Virtual buttons and axes

uint64_t InputManager::RegisterVirtualButton(const VirtualButton& button)
{
    return Register(mVirtualButtons, mButtonOrder, button);
}

uint64_t InputManager::RegisterVirtualAxis(const VirtualAxis& axis)
{
    return Register(mVirtualAxes, mAxisOrder, axis);
}

// Hands out a copy, so the reference survives removal of the record. A changed record takes effect
// only when it is registered again.
const InputManager::VirtualButton& InputManager::GetRegisteredVirtualButton(uint64_t id)
{
    auto found = mVirtualButtons.find(id);
    mButtonCopy = found != mVirtualButtons.end() ? found->second : VirtualButton();
    return mButtonCopy;
}

const InputManager::VirtualAxis& InputManager::GetRegisteredVirtualAxis(uint64_t id)
{
    auto found = mVirtualAxes.find(id);
    mAxisCopy = found != mVirtualAxes.end() ? found->second : VirtualAxis();
    return mAxisCopy;
}

void InputManager::RemoveVirtualButton(uint64_t id)
{
    Remove(mVirtualButtons, mButtonOrder, id);
}

void InputManager::RemoveVirtualAxis(uint64_t id)
{
    Remove(mVirtualAxes, mAxisOrder, id);
}

uint64_t InputManager::GetVirtualButtonIDByIndex(int index) const
{
    return IDAt(mButtonOrder, index);
}

uint64_t InputManager::GetVirtualAxisIDByIndex(int index) const
{
    return IDAt(mAxisOrder, index);
}

int InputManager::GetVirtualButtonIndexByID(uint64_t id) const
{
    return IndexOf(mButtonOrder, id);
}

int InputManager::GetVirtualAxisIndexByID(uint64_t id) const
{
    return IndexOf(mAxisOrder, id);
}

const char** InputManager::GetVirtualButtonNames()
{
    mButtonNames.clear();
    for (uint64_t id : mButtonOrder) {
        const VirtualButton* button = FindVirtualButton(id);
        bool named = button != nullptr && button->name.Valid();
        // A nameless button still takes a slot, so position n here matches
        // GetVirtualButtonIDByIndex(n).
        mButtonNames.push_back(named ? button->name->CString() : "");
    }
    return mButtonNames.empty() ? nullptr : mButtonNames.data();
}

// The pointer leads into the map. Registering other buttons leaves it valid, but removing this one
// does not.
const InputManager::VirtualButton* InputManager::FindVirtualButton(uint64_t id) const
{
    auto found = mVirtualButtons.find(id);
    return found != mVirtualButtons.end() ? &found->second : nullptr;
}

// Pairs each part of the record with the live masks it is tested against, so the queries below
// treat controller, keys and mouse alike.
bool InputManager::GetButtonGroups(uint64_t id, ButtonGroups& groups) const
{
    const VirtualButton* button = FindVirtualButton(id);
    if (button == nullptr) {
        return false;
    }
    groups.requireAll = button->requireAll != 0;
    // Bits beyond the tables are cut off here and below; otherwise a requireAll group would wait
    // for an input that can never be held.
    groups.group[kGroupController] = {GetControllerButtons(button->controller), button->buttons & kControllerButtonMask};
    groups.group[kGroupKeys] = {&mKeys, button->keys & kKeycodeMask};
    groups.group[kGroupMouse] = {&mMouseButtons, button->mouseButtons & kMouseButtonMask};
    return true;
}

// requireAll joins inputs within a group, never across groups. With Control and S as keys and A as
// controller button, holding Control and S is enough, and so is A alone; Control by itself is not.
// An empty group never counts as complete.
bool InputManager::IsHeld(const ButtonGroups& groups)
{
    for (const ButtonGroup& group : groups.group) {
        if (groups.requireAll ? group.AllHeld() : group.AnyHeld()) {
            return true;
        }
    }
    return false;
}

bool InputManager::GetVirtualButton(uint64_t id) const
{
    ButtonGroups groups;
    return GetButtonGroups(id, groups) && IsHeld(groups);
}

bool InputManager::GetVirtualButtonDown(uint64_t id) const
{
    ButtonGroups groups;
    // A chord can go down only in a frame in which one of its groups is completely held.
    if (!GetButtonGroups(id, groups) || (groups.requireAll && !IsHeld(groups))) {
        return false;
    }
    // One fresh input is enough. With Shift held for several frames, pressing A completes Shift+A
    // and answers true, although Shift itself is not newly pressed. Without requireAll, a second
    // alternative pressed while the first is still held counts as another down.
    if (groups.group[kGroupController].AnyPressed() || groups.group[kGroupKeys].AnyPressed()) {
        return true;
    }
    // Mouse buttons in order; a chord fails at its first button that did not just go down.
    uint64_t pressed = mMouseButtons.Pressed();
    for (int32_t bit = 0; bit < kMouseButtonCount; ++bit) {
        // Buttons the record does not use are passed over, so they cannot fail a chord.
        if (!HasBit(groups.group[kGroupMouse].mask, bit, kMouseButtonCount)) {
            continue;
        }
        if (HasBit(pressed, bit, kMouseButtonCount)) {
            return true;
        }
        if (groups.requireAll) {
            return false;
        }
    }
    return false;
}

bool InputManager::GetVirtualButtonUp(uint64_t id) const
{
    ButtonGroups groups;
    if (!GetButtonGroups(id, groups)) {
        return false;
    }
    // requireAll plays no part here: letting go of one input in any group counts, even while
    // others are still held.
    for (const ButtonGroup& group : groups.group) {
        if (group.AnyReleased()) {
            return true;
        }
    }
    return false;
}

bool InputManager::GetVirtualButtonConsumed(uint64_t id) const
{
    ButtonGroups groups;
    if (!GetButtonGroups(id, groups)) {
        return false;
    }
    // Mouse buttons cannot be claimed.
    return groups.group[kGroupController].AnyConsumed() || groups.group[kGroupKeys].AnyConsumed();
}

// Claims the underlying inputs rather than the virtual button, so another virtual button that
// shares one of these keys reads as consumed too.
void InputManager::ConsumeVirtualButton(uint64_t id)
{
    const VirtualButton* button = FindVirtualButton(id);
    if (button == nullptr) {
        return;
    }
    if (IsController(button->controller)) {
        mControllers[button->controller].buttons.consumed |= button->buttons & kControllerButtonMask;
    }
    mKeys.consumed |= button->keys & kKeycodeMask;
}

// Returns the first non-zero value in bit order, neither the sum nor the largest. With Left Stick
// X at 0 and Left Trigger at 0.5, the answer is 0.5; as soon as the stick moves, it hides the
// trigger.
float InputManager::ReadControllerAxes(const VirtualAxis& axis) const
{
    for (int32_t bit = 0; bit < kControllerAxisCount; ++bit) {
        if (HasBit(axis.axes, bit, kControllerAxisCount)) {
            float value = GetAxis(axis.controller, ControllerAxis(bit));
            if (value != 0.0f) {
                return value;
            }
        }
    }
    return 0.0f;
}

float InputManager::ReadMouseAxis(uint64_t bits) const
{
    Vector2 stage = GetStageSize();
    // If a record has both mouse bits, X decides alone, even when it is 0.
    if (HasBit(bits, kAxisMouseX, kControllerAxisCount)) {
        // Expressed as a fraction of the stage: a delta of 50 on a stage 1000 wide gives 0.05.
        return DivideIfNonZero(mMouseDelta.x, stage.x);
    }
    return DivideIfNonZero(mMouseDelta.y, stage.y);
}

float InputManager::ReadTouchStick(uint64_t bits) const
{
    if (!HasBit(mMouseButtons.held, kMouseLeft, kMouseButtonCount)) {
        return 0.0f;
    }
    // Both axes scale by the width, so a drag of a given length deflects them equally.
    float range = GetStageSize().x * kTouchStickRange;
    Vector2 drag = mMousePosition - mPressPositions[kMouseLeft];
    float value = HasBit(bits, kAxisTouchStickX, kControllerAxisCount) ? drag.x : drag.y;
    // On a stage 1000 wide the range is 100, so a drag of 50 gives 0.5 and one of 250 is clamped
    // to 1. With no device the range is 0 and the raw drag is clamped instead.
    return std::clamp(DivideIfNonZero(value, range), -1.0f, 1.0f);
}

// Tries the sources in a fixed order: controller, then mouse, then touch stick. A later one is
// read only while those before it give exactly 0, so sources are never added together.
float InputManager::GetVirtualAxis(uint64_t id) const
{
    auto found = mVirtualAxes.find(id);
    if (found == mVirtualAxes.end()) {
        return 0.0f;
    }
    const VirtualAxis& axis = found->second;
    uint64_t bits = axis.axes & kControllerAxisMask;
    float value = ReadControllerAxes(axis);
    uint64_t mouseBits = BitOf(kAxisMouseX, kControllerAxisCount) | BitOf(kAxisMouseY, kControllerAxisCount);
    if (value == 0.0f && (bits & mouseBits) != 0) {
        value = ReadMouseAxis(bits);
    }
    uint64_t touchBits = BitOf(kAxisTouchStickX, kControllerAxisCount) | BitOf(kAxisTouchStickY, kControllerAxisCount);
    if (value == 0.0f && (bits & touchBits) != 0) {
        value = ReadTouchStick(bits);
    }
    // Applied once at the end, so inversion works the same whichever source supplied the value.
    return axis.invert ? -value : value;
}

// Receivers

void InputManager::Subscribe(const Handle<InputEventReceiver>& receiver)
{
    if (receiver.Valid()) {
        mReceivers.insert(receiver);
    }
}

void InputManager::Unsubscribe(const Handle<InputEventReceiver>& receiver)
{
    // Erasing a handle that was never subscribed does nothing.
    mReceivers.erase(receiver);
}

} // namespace KS
