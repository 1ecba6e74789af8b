#pragma once

#include <cstdint>
#include <vector>

#include "platform/InputSystem_Base.h"

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace KS {

// The input system fed by SDL: keys by scancode (where they sit, not what
// they type), the pointer in drawable pixels, and game controllers opened
// and closed as they come and go. The current controller is the last one
// connected that is still present.
class InputSystem_Linux : public InputSystem_Base {
public:
    InputSystem_Linux() = default;
    InputSystem_Linux(const InputSystem_Linux&) = delete;
    InputSystem_Linux& operator=(const InputSystem_Linux&) = delete;

    int VirtualKeyToKeyCode(int scancode) const override;

    // One SDL event. pixelScale: drawable pixels per window unit;
    // drawableHeight: the window's height in drawable pixels.
    void HandleEvent(const SDL_Event& event, float pixelScale, float drawableHeight);
    // Once per loop iteration, after the events are drained.
    void ReadJoystickState();
    // Closes every controller; before SDL_Quit, which frees them itself.
    void Shutdown();

private:
    struct Device {
        int32_t instance = -1;
        _SDL_GameController* controller = nullptr;  // null for a joystick SDL has no mapping of
        _SDL_Joystick* joystick = nullptr;
    };

    void Connect(int deviceIndex);
    void Disconnect(int32_t instance);

    std::vector<Device> mDevices;  // in the order they connected
};

// The client's one input system, and the same as the base the rest reaches.
extern InputSystem_Linux gInputSystem_Linux;
extern InputSystem_Base* gInputSystem;

} // namespace KS
