/*
 * Pairs a channel number with the generation it had when taken, and compares that with the mixer's
 * before acting on the channel.
 */
#include "audio/HeldChannel.h"

#include "audio/SoundManager.h"

namespace KS {

void HeldChannel::Hold(const SoundManager& sound, int32_t channel)
{
    // A number outside the mixer's range becomes -1, so it is not used as a channel later.
    mChannel = channel >= 0 && channel < SoundManager::kChannelCount ? channel : -1;
    mGeneration = mChannel >= 0 ? sound.GetGeneration(mChannel) : 0;
}

bool HeldChannel::Current(const SoundManager& sound) const
{
    return mChannel >= 0 && sound.GetState(mChannel) != SoundManager::kFree &&
           sound.GetGeneration(mChannel) == mGeneration;
}

bool HeldChannel::Playing(const SoundManager& sound) const
{
    return Current(sound) && sound.Playing(mChannel);
}

void HeldChannel::Stop(SoundManager& sound)
{
    if (Current(sound)) {
        sound.Stop(mChannel);
    }
    mChannel = -1;
}

} // namespace KS
