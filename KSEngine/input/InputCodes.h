#pragma once

#include <cstdint>

namespace KS {

// Bit numbers in a 64-bit key mask.
enum Keycode : int32_t {
    kKeyA = 0,
    kKeyB,
    kKeyC,
    kKeyD,
    kKeyE,
    kKeyF,
    kKeyG,
    kKeyH,
    kKeyI,
    kKeyJ,
    kKeyK,
    kKeyL,
    kKeyM,
    kKeyN,
    kKeyO,
    kKeyP,
    kKeyQ,
    kKeyR,
    kKeyS,
    kKeyT,
    kKeyU,
    kKeyV,
    kKeyW,
    kKeyX,
    kKeyY,
    kKeyZ,
    kKey0,
    kKey1,
    kKey2,
    kKey3,
    kKey4,
    kKey5,
    kKey6,
    kKey7,
    kKey8,
    kKey9,
    kKeyShift,
    kKeyLeftArrow,
    kKeyRightArrow,
    kKeyUpArrow,
    kKeyDownArrow,
    kKeyReturn,
    kKeyDelete,
    kKeyTab,
    kKeySpace,
    kKeyOption,
    kKeyControl,
    kKeyComma,
    kKeyPeriod,
    kKeyBackSlash,
    kKeyForwardSlash,
    kKeyOpenBracket,
    kKeyCloseBracket,
    kKeySemiColon,
    kKeyQuote,
    kKeyMinus,
    kKeyEquals,
    kKeyTilde,
    kKeyEscape,
    kKeyBackspace,
    kKeycodeCount,
};

// Bit numbers in a controller's 64-bit button mask.
enum ControllerButton : int32_t {
    kButtonA = 0,
    kButtonB,
    kButtonX,
    kButtonY,
    kButtonLeftThumbstick,
    kButtonRightThumbstick,
    kButtonLeftShoulder,
    kButtonRightShoulder,
    kButtonDPadUp,
    kButtonDPadDown,
    kButtonDPadLeft,
    kButtonDPadRight,
    kButtonStart,
    kButtonBack,
    kControllerButtonCount,
};

// Indices of a controller's axis values; bit numbers in a virtual axis's mask.
enum ControllerAxis : int32_t {
    kAxisLeftStickX = 0,
    kAxisLeftStickY,
    kAxisRightStickX,
    kAxisRightStickY,
    kAxisLeftTrigger,
    kAxisRightTrigger,
    kAxisMouseX,
    kAxisMouseY,
    kAxisTouchStickX,
    kAxisTouchStickY,
    kControllerAxisCount,
};

enum MouseButton : int32_t {
    kMouseLeft = 0,  // the primary button
    kMouseRight,
    kMouseMiddle,
    kMouseButtonCount,
};

// Display names by value; each table holds "INVALID" at the index equal to its count.
extern const char* const KEYCODE_NAMES[kKeycodeCount + 1];
extern const char* const CONTROLLER_BUTTON_NAMES[kControllerButtonCount + 1];
extern const char* const CONTROLLER_AXIS_NAMES[kControllerAxisCount + 1];
extern const char* const MOUSE_BUTTON_NAMES[kMouseButtonCount + 1];

// The bits of a mask that name a code of the table; the rest must never be stored.
constexpr uint64_t LowBits(int32_t count)
{
    return count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
}
constexpr uint64_t kKeycodeMask = LowBits(kKeycodeCount);
constexpr uint64_t kControllerButtonMask = LowBits(kControllerButtonCount);
constexpr uint64_t kControllerAxisMask = LowBits(kControllerAxisCount);
constexpr uint64_t kMouseButtonMask = LowBits(kMouseButtonCount);

} // namespace KS
