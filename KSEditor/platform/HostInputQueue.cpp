/*
 * Drains the queue in order, marking changed buttons and keys, and stops at the first repeat.
 */
#include "platform/HostInputQueue.h"

namespace KS {

void HostInputQueue::SendFrame()
{
    uint32_t changedButtons = 0;  // bits of the engine's mouse buttons
    uint64_t changedKeys = 0;
    while (!mPending.empty()) {
        const HostInputEvent& event = mPending.front();
        if (event.kind == HostInputEvent::kDown || event.kind == HostInputEvent::kUp) {
            const uint32_t bit = 1u << event.button;
            // Button 0 down, up, down takes three frames: the repeated event stays at the front,
            // unsent.
            if ((changedButtons & bit) != 0) {
                return;
            }
            changedButtons |= bit;
        } else if (event.kind == HostInputEvent::kKeyDown || event.kind == HostInputEvent::kKeyUp) {
            if ((changedKeys & event.keys) != 0) {
                return;
            }
            changedKeys |= event.keys;
        }
        // The event is a reference into the queue, so popping must come after sending.
        SDLInputTranslator::Send(event);
        mPending.pop_front();
    }
}

} // namespace KS
