/*
 * Passes one audio set to LoadSounds when the job runs. The handle is dropped before the done flag
 * is raised, so a finished job holds no set.
 */
#include "assets/AudioSetAssetSoundLoaderJob.h"

namespace KS {

void AudioSetAsset::SoundLoaderJob::Setup(const Handle<AudioSetAsset>& audioSet)
{
    mDone.store(false, std::memory_order_release);
    mAudioSet = audioSet;
    SetName("AUDIO SET SOUND LOADER");
}

void AudioSetAsset::SoundLoaderJob::ProcessSingleItem()
{
    if (mAudioSet.Valid()) {
        mAudioSet->LoadSounds();
    }
    mAudioSet.Clear();
    mDone.store(true, std::memory_order_release);
}

} // namespace KS
