/*
 * Feeds SDL events and controller readings into the shared input system. HandleEvent converts
 * positions, keys and text to the base class's terms and queues them there, while device events
 * open and close controllers. ReadJoystickState polls the newest device and replaces the stored
 * controller state, so it has to run before Update for a frame to see fresh values. Opened SDL
 * handles are kept in the device list and closed by Disconnect, which Shutdown uses as well.
 */
#include "platform/InputSystem_Linux.h"

#include <SDL.h>

#include <algorithm>

#include "platform/SDLInputTranslator.h"

namespace KS {

namespace {

// Engine keys by SDL scancode; every other key (Super, Caps Lock, function keys) is none.
int ScancodeToKeycode(int scancode)
{
    // The ranges rely on the engine's letter and digit codes being consecutive, as SDL's are. SDL
    // places 0 after 9, so zero is left to the switch.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return kKeyA + (scancode - SDL_SCANCODE_A);
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return kKey1 + (scancode - SDL_SCANCODE_1);
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return kKey1 + (scancode - SDL_SCANCODE_KP_1);
    }
    switch (scancode) {
    case SDL_SCANCODE_0:
    case SDL_SCANCODE_KP_0: return kKey0;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return kKeyShift;
    case SDL_SCANCODE_LEFT: return kKeyLeftArrow;
    case SDL_SCANCODE_RIGHT: return kKeyRightArrow;
    case SDL_SCANCODE_UP: return kKeyUpArrow;
    case SDL_SCANCODE_DOWN: return kKeyDownArrow;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return kKeyReturn;
    case SDL_SCANCODE_DELETE: return kKeyDelete;
    case SDL_SCANCODE_TAB: return kKeyTab;
    case SDL_SCANCODE_SPACE: return kKeySpace;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return kKeyOption;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return kKeyControl;
    case SDL_SCANCODE_COMMA: return kKeyComma;
    case SDL_SCANCODE_PERIOD:
    case SDL_SCANCODE_KP_PERIOD: return kKeyPeriod;
    case SDL_SCANCODE_BACKSLASH: return kKeyBackSlash;
    case SDL_SCANCODE_SLASH:
    case SDL_SCANCODE_KP_DIVIDE: return kKeyForwardSlash;
    case SDL_SCANCODE_LEFTBRACKET: return kKeyOpenBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return kKeyCloseBracket;
    case SDL_SCANCODE_SEMICOLON: return kKeySemiColon;
    case SDL_SCANCODE_APOSTROPHE: return kKeyQuote;
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS: return kKeyMinus;
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_EQUALS: return kKeyEquals;
    case SDL_SCANCODE_GRAVE: return kKeyTilde;
    case SDL_SCANCODE_ESCAPE: return kKeyEscape;
    case SDL_SCANCODE_BACKSPACE: return kKeyBackspace;
    default: return kKeycodeCount;
    }
}

float StickValue(int16_t raw)
{
    // SDL's range is lopsided: -32768 / 32767 falls just below -1 and is clamped.
    return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
}

// SDL's button of each engine controller button, in engine order.
constexpr SDL_GameControllerButton kButtons[kControllerButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_BACK,
};

} // namespace

InputSystem_Linux gInputSystem_Linux;
InputSystem_Base* gInputSystem = &gInputSystem_Linux;

void InputSystem_Linux::Shutdown()
{
    // Each Disconnect erases the entry it was given, which is what ends the loop. SDL's joystick
    // support must still be running, since the handles are closed through it.
    while (!mDevices.empty()) {
        Disconnect(mDevices.back().instance);
    }
}

int InputSystem_Linux::VirtualKeyToKeyCode(int scancode) const
{
    return ScancodeToKeycode(scancode);
}

// Expects pixelScale as drawable pixels per window unit and drawableHeight in drawable pixels,
// both for the window the event belongs to.
void InputSystem_Linux::HandleEvent(const SDL_Event& event, float pixelScale, float drawableHeight)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        // SDL measures y downwards from the top, the base class upwards from the bottom. With
        // scale 2 and height 1200, y 100 becomes 1200 - 200 = 1000.
        MouseMoved(float(event.motion.x) * pixelScale, drawableHeight - float(event.motion.y) * pixelScale);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                           : event.button.button == SDL_BUTTON_RIGHT ? 1
                           : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
        // The click's own position is applied first, so the pointer is right even when no motion
        // event came before it.
        MouseMoved(float(event.button.x) * pixelScale, drawableHeight - float(event.button.y) * pixelScale);
        // Other buttons arrive as -1, which MouseButton ignores.
        MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks);
        break;
    }
    case SDL_MOUSEWHEEL: Scrolled(event.wheel.y); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.type == SDL_KEYDOWN) {
            // Return and Backspace type too, repeats included, in order with the text.
            if (const char typed = SDLInputTranslator::TypedByKey(event.key.keysym.sym); typed != 0) {
                Typed(std::string(1, typed));
            }
        }
        // Repeats must stay out of the transition queue. Each would be another change of the same
        // key and wait for a frame of its own, so five repeats would hold back the release, and
        // all input behind it, by several frames.
        if (event.key.repeat == 0) {
            NativeKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
        }
        break;
    case SDL_TEXTINPUT: Typed(event.text.text); break;
    // SDL puts a device index in the added event but an instance id in the removed one, so the two
    // handlers take different numbers.
    case SDL_JOYDEVICEADDED: Connect(event.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED: Disconnect(event.jdevice.which); break;
    default: break;
    }
}

void InputSystem_Linux::Connect(int deviceIndex)
{
    // The device index can shift as devices come and go, while the instance id stays with the
    // device until it is unplugged; only the id is stored.
    const int32_t instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id means SDL no longer knows the index. A device already in the list is skipped,
    // since SDL counts opens and a second one would need a second close.
    if (instance < 0 || std::any_of(mDevices.begin(), mDevices.end(),
                                    [instance](const Device& device) { return device.instance == instance; })) {
        return;
    }
    Device device;
    device.instance = instance;
    if (SDL_IsGameController(deviceIndex)) {
        device.controller = SDL_GameControllerOpen(deviceIndex);
    }
    // Reached for a joystick without a mapping and also when opening it as a controller failed. An
    // entry therefore holds exactly one of the two handles.
    if (device.controller == nullptr) {
        device.joystick = SDL_JoystickOpen(deviceIndex);
        if (device.joystick == nullptr) {
            return;
        }
    }
    mDevices.push_back(device);
}

void InputSystem_Linux::Disconnect(int32_t instance)
{
    const auto found = std::find_if(mDevices.begin(), mDevices.end(),
                                    [instance](const Device& device) { return device.instance == instance; });
    // The id of a device that could not be opened was never stored, so its removal ends here.
    if (found == mDevices.end()) {
        return;
    }
    if (found->controller != nullptr) {
        SDL_GameControllerClose(found->controller);
    }
    if (found->joystick != nullptr) {
        SDL_JoystickClose(found->joystick);
    }
    // Erasing comes after both closes, because the entry holds the only handles kept here.
    mDevices.erase(found);
}

// Builds the state from defaults on each call, so nothing lingers from a device that has gone.
// Buttons are polled, not queued: the frame sees what is held at the moment of reading.
void InputSystem_Linux::ReadJoystickState()
{
    Controller state;
    if (mDevices.empty()) {
        SetController(state);
        return;
    }
    state.connected = true;
    // An unmapped joystick counts as connected and reads as all zeros.
    if (SDL_GameController* controller = mDevices.back().controller) {
        state.leftX = StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
        // SDL reports stick up as negative, the controller state wants it positive, hence the sign
        // change on both y axes.
        state.leftY = -StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
        state.rightX = StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX));
        state.rightY = -StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
        // Triggers have no negative half, so anything below zero is raised to 0.
        state.leftTrigger = std::max(StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)), 0.0f);
        state.rightTrigger =
            std::max(StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)), 0.0f);
        for (int button = 0; button < kControllerButtonCount; ++button) {
            // The table is in engine order, so the same index serves both sides.
            state.buttons[button] = SDL_GameControllerGetButton(controller, kButtons[button]) != 0;
        }
    }
    SetController(state);
}

} // namespace KS
