#pragma once

#include <cstdint>

namespace KS {

class SoundManager;

// A mixer channel as one holder (a component, an action) started it. The
// mixer hands a released channel to the next sound that asks, so the holder
// keeps the channel's generation with its number and acts on the channel only
// while that generation is still the channel's: a stale holder never stops,
// pauses or re-volumes a sound someone else started since.
class HeldChannel {
public:
    // Takes channel as the mixer answered it (-1: none held).
    void Hold(const SoundManager& sound, int32_t channel);
    void Clear() { mChannel = -1; }

    // The number held, -1 for none; meaningful only while Current.
    int32_t Index() const { return mChannel; }
    bool Empty() const { return mChannel < 0; }
    // A channel is held and the mixer has not handed it to another sound since.
    bool Current(const SoundManager& sound) const;
    // Current and the mixer reports it playing (a paused channel plays).
    bool Playing(const SoundManager& sound) const;
    // Stops the channel when it is still this holder's; always empties the holder.
    void Stop(SoundManager& sound);

private:
    int32_t mChannel = -1;
    uint32_t mGeneration = 0;  // the channel's generation when it was taken
};

} // namespace KS
