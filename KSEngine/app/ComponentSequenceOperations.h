#pragma once

namespace KS {

// Connects the components' sequences to the action floor: real sequences,
// started through the root's action monitor.
class ComponentSequenceOperations {
public:
    static void Install();
};

} // namespace KS
