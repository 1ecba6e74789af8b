/*
 * Holds the display strings of the input codes, one table per enum, indexed directly by a code's
 * value.
 */
#include "input/InputCodes.h"

namespace KS {

// Order is the only link to Keycode: a code inserted in the enum needs its string at the same
// place. For example, kKey0 follows the 26 letters, so its value 26 selects "0". The array size
// comes from the enum, so one string too few still compiles and leaves a null pointer in the last
// slot, where "INVALID" belongs.
const char* const KEYCODE_NAMES[kKeycodeCount + 1] = {
    "A",         "B",           "C",           "D",            "E",          "F",
    "G",         "H",           "I",           "J",            "K",          "L",
    "M",         "N",           "O",           "P",            "Q",          "R",
    "S",         "T",           "U",           "V",            "W",          "X",
    "Y",         "Z",           "0",           "1",            "2",          "3",
    "4",         "5",           "6",           "7",            "8",          "9",
    "Shift",     "Left Arrow",  "Right Arrow", "Up Arrow",     "Down Arrow", "Return",
    "Delete",    "Tab",         "Space",       "Option",       "Control",    "Comma",
    "Period",    "Back Slash",  "Forward Slash", "Open Bracket", "Close Bracket", "Semi Colon",
    "Quote",     "Minus",       "Equals",      "Tilde",        "Escape",     "Backspace",
    "INVALID",
};

const char* const CONTROLLER_BUTTON_NAMES[kControllerButtonCount + 1] = {
    "A",
    "B",
    "X",
    "Y",
    "Left Thumbstick Button",
    "Right Thumbstick Button",
    "Left Shoulder",
    "Right Shoulder",
    "DPad Up",
    "DPad Down",
    "DPad Left",
    "Dpad Right",
    "Dpad Start",
    "Dpad Back",
    "INVALID",
};

const char* const CONTROLLER_AXIS_NAMES[kControllerAxisCount + 1] = {
    "Left Stick X", "Left Stick Y", "Right Stick X", "Right Stick Y", "Left Trigger", "Right Trigger",
    "Mouse X",      "Mouse Y",      "Touch Stick X", "Touch Stick Y", "INVALID",
};

const char* const MOUSE_BUTTON_NAMES[kMouseButtonCount + 1] = {"Left", "Right", "Middle", "INVALID"};

} // namespace KS
