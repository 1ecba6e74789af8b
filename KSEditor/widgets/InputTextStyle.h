#pragma once

namespace KS {

// How a widget shows a text: plainly, underlined in red as malformed, or
// inside a bubble as a reference. Any other value draws plainly.
enum InputTextStyle : int {
    kInputTextPlain = 0,
    kInputTextUnderlined = 1,
    kInputTextBubble = 2,
};

} // namespace KS
