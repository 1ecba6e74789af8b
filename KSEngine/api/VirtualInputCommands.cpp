/*
 * Lets a C caller edit the virtual buttons and axes of the current root's input manager, read the
 * name tables and inject key and mouse events. Records are edited by value: a setter fetches a
 * copy of the registered record, changes its own fields and registers it again. The manager is
 * fetched anew for each call that needs it; without one the readers give defaults and the changing
 * commands do nothing or report 0 or false.
 */
#include "api/VirtualInputCommands.h"

#include <cmath>

#include "core/RootServices.h"
#include "core/StringObject.h"
#include "input/CameraManager.h"
#include "input/InputCodes.h"
#include "input/InputManager.h"

namespace {

using KS::Handle;
using KS::InputManager;

constexpr const char* kNewButtonName = "Untitled Button";

Handle<InputManager> Input()
{
    return KS::RootServices::Current().Get<InputManager>();
}

// Skips a null output. T is deduced from both arguments, which must agree, hence a cast to int or
// a != 0 at some calls.
template <typename T>
void Write(T* out, T value)
{
    if (out != nullptr) {
        *out = value;
    }
}

// The record's name takes the text, in place: the registered record shares the string.
void Rename(Handle<KS::StringObject>& name, const char* text, int32_t pool)
{
    // A null text is taken as an empty name. A record that has no string yet gets a new one in the
    // given pool, which reaches the manager when the caller registers the record.
    if (name.Valid()) {
        name->Set(text != nullptr ? text : "");
    } else {
        name = KS::StringObject::CreateFromCString(text != nullptr ? text : "", pool);
    }
}

// The text outlives the local record it is read through, because the registered record holds the
// same string object. A later rename changes that string, so the pointer should not be kept.
const char* TextOf(const Handle<KS::StringObject>& name)
{
    return name.Valid() ? name->CString() : nullptr;
}

const char* const* NameTable(const char* const* names, int entries, int* count)
{
    Write(count, entries);
    return names;
}

} // namespace

extern "C" {

int GetVirtualButtonCount(void)
{
    Handle<InputManager> input = Input();
    return input.Valid() ? input->GetVirtualButtonCount() : 0;
}

uint64_t GetVirtualButtonID(int index)
{
    Handle<InputManager> input = Input();
    return input.Valid() ? input->GetVirtualButtonIDByIndex(index) : 0;
}

// Non-null outputs are written even without an input manager: they then get the fields of a
// default record.
void GetVirtualButtonInfo(uint64_t buttonID, const char** name, int* controller, bool* requireAll)
{
    Handle<InputManager> input = Input();
    const InputManager::VirtualButton button =
        input.Valid() ? input->GetRegisteredVirtualButton(buttonID) : InputManager::VirtualButton();
    Write(name, TextOf(button.name));
    Write(controller, int(button.controller));
    Write(requireAll, button.requireAll != 0);
}

void GetVirtualButtonButtons(uint64_t buttonID, uint64_t* controllerButtons, uint64_t* keys, uint64_t* mouseButtons)
{
    Handle<InputManager> input = Input();
    const InputManager::VirtualButton button =
        input.Valid() ? input->GetRegisteredVirtualButton(buttonID) : InputManager::VirtualButton();
    Write(controllerButtons, button.buttons);
    Write(keys, button.keys);
    Write(mouseButtons, button.mouseButtons);
}

uint64_t AddVirtualButton(void)
{
    Handle<InputManager> input = Input();
    if (!input.Valid()) {
        return 0;
    }
    InputManager::VirtualButton button;
    button.name = KS::StringObject::CreateFromCString(kNewButtonName, input->GetPool());
    return input->RegisterVirtualButton(button);
}

void DeleteVirtualButton(uint64_t buttonID)
{
    if (Handle<InputManager> input = Input(); input.Valid()) {
        input->RemoveVirtualButton(buttonID);
    }
}

// The buttons, keys and mouse buttons are not passed in here; they survive because the registered
// record is fetched whole and only name, controller and requireAll are replaced.
void SetVirtualButtonInfo(uint64_t buttonID, const char* name, int controller, bool requireAll)
{
    Handle<InputManager> input = Input();
    // An unknown id is turned away before anything is registered, so a setter edits a record but
    // does not add one.
    if (!input.Valid() || input->GetVirtualButtonIndexByID(buttonID) < 0) {
        return;
    }
    InputManager::VirtualButton button = input->GetRegisteredVirtualButton(buttonID);
    Rename(button.name, name, input->GetPool());
    button.controller = controller;
    button.requireAll = requireAll ? 1 : 0;
    input->RegisterVirtualButton(button);
}

// The counterpart of SetVirtualButtonInfo: the three masks are replaced whole, so a bit left out
// is cleared, while the name, controller and requireAll stay.
void SetVirtualButtonButtons(uint64_t buttonID, uint64_t controllerButtons, uint64_t keys, uint64_t mouseButtons)
{
    Handle<InputManager> input = Input();
    if (!input.Valid() || input->GetVirtualButtonIndexByID(buttonID) < 0) {
        return;
    }
    InputManager::VirtualButton button = input->GetRegisteredVirtualButton(buttonID);
    button.buttons = controllerButtons;
    button.keys = keys;
    button.mouseButtons = mouseButtons;
    input->RegisterVirtualButton(button);
}

int GetVirtualAxisCount(void)
{
    Handle<InputManager> input = Input();
    return input.Valid() ? input->GetVirtualAxisCount() : 0;
}

uint64_t GetVirtualAxisID(int index)
{
    Handle<InputManager> input = Input();
    return input.Valid() ? input->GetVirtualAxisIDByIndex(index) : 0;
}

void GetVirtualAxisInfo(uint64_t axisID, const char** name, int* controller, bool* invert, uint64_t* axisSources)
{
    Handle<InputManager> input = Input();
    const InputManager::VirtualAxis axis =
        input.Valid() ? input->GetRegisteredVirtualAxis(axisID) : InputManager::VirtualAxis();
    Write(name, TextOf(axis.name));
    Write(controller, int(axis.controller));
    Write(invert, axis.invert);
    Write(axisSources, axis.axes);
}

// Unlike a new button, a new axis is registered as a plain default record, with no name set here.
uint64_t AddVirtualAxis(void)
{
    Handle<InputManager> input = Input();
    return input.Valid() ? input->RegisterVirtualAxis(InputManager::VirtualAxis()) : 0;
}

void DeleteVirtualAxis(uint64_t axisID)
{
    if (Handle<InputManager> input = Input(); input.Valid()) {
        input->RemoveVirtualAxis(axisID);
    }
}

void SetVirtualAxisInfo(uint64_t axisID, const char* name, int controller, bool invert, uint64_t axisSources)
{
    Handle<InputManager> input = Input();
    if (!input.Valid() || input->GetVirtualAxisIndexByID(axisID) < 0) {
        return;
    }
    InputManager::VirtualAxis axis = input->GetRegisteredVirtualAxis(axisID);
    Rename(axis.name, name, input->GetPool());
    axis.controller = controller;
    axis.invert = invert;
    axis.axes = axisSources;
    input->RegisterVirtualAxis(axis);
}

const char* const* GetKeycodeNames(int* count)
{
    return NameTable(KS::KEYCODE_NAMES, KS::kKeycodeCount, count);
}

const char* const* GetControllerButtonNames(int* count)
{
    return NameTable(KS::CONTROLLER_BUTTON_NAMES, KS::kControllerButtonCount, count);
}

const char* const* GetControllerAxisNames(int* count)
{
    return NameTable(KS::CONTROLLER_AXIS_NAMES, KS::kControllerAxisCount, count);
}

const char* const* GetMouseButtonNames(int* count)
{
    return NameTable(KS::MOUSE_BUTTON_NAMES, KS::kMouseButtonCount, count);
}

bool InjectKeyEvent(uint64_t keyMask, bool down)
{
    Handle<InputManager> input = Input();
    if (!input.Valid()) {
        return false;
    }
    down ? input->KeyDownEvent(keyMask) : input->KeyUpEvent(keyMask);
    return true;
}

bool InjectMouseEvent(float stageX, float stageY, int button, bool down)
{
    Handle<InputManager> input = Input();
    // An infinite point would reach the hit tests as NaN once the camera maps it.
    if (!input.Valid() || !std::isfinite(stageX) || !std::isfinite(stageY) || button < 0 ||
        button >= KS::kMouseButtonCount) {
        return false;
    }
    const KS::Vector2 stage(stageX, stageY);
    // The camera is taken from the input manager's pool so that both belong to the same root;
    // without a camera the stage point serves as the window point.
    const Handle<KS::CameraManager> camera = KS::RootServices(input->GetPool()).Get<KS::CameraManager>();
    const KS::Vector2 window = camera.Valid() ? camera->StageSpaceToWindowSpace(stage) : stage;
    // The position is given in stage space while the button events take window space. It is set
    // first so that the mouse is already at the point when the press or release is handled.
    input->SetMousePosition(stage);
    if (down) {
        input->MouseDownEvent(window.x, window.y, button);
    } else {
        input->MouseUpEvent(window.x, window.y, false, button);
    }
    return true;
}

} // extern "C"
