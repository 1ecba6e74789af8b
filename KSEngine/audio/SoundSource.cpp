/*
 * Keeps one path together with the sound or audio set loaded from it. Load, SetSound and
 * SetAudioSet clear one asset whenever they store the other, and NextSound and DrawLevels rely on
 * that by testing only the audio set to choose their branch.
 */
#include "audio/SoundSource.h"

#include "assets/AssetDatabase.h"
#include "core/RootServices.h"

namespace KS {

void SoundSource::Clear()
{
    mPath.clear();
    mSound.Clear();
    mAudioSet.Clear();
}

void SoundSource::Load(const std::string& path, bool blockOnSet, bool blockOnSound, int32_t pool)
{
    // Stored before the early return, so the path survives a missing database or a failed load.
    mPath = path;
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(pool);
    if (!assets.Valid() || path.empty()) {
        return;
    }
    if (AudioSetAsset::IsFileAnAudioSet(path.c_str())) {
        Handle<AudioSetAsset> set = assets->LoadAsset<AudioSetAsset>(path.c_str(), blockOnSet);
        if (set.Valid()) {
            mAudioSet = set;
            mSound.Clear();
        }
        return;
    }
    Handle<SoundAsset> sound = assets->LoadAsset<SoundAsset>(path.c_str(), blockOnSound);
    if (sound.Valid()) {
        mSound = sound;
        mAudioSet.Clear();
    }
}

void SoundSource::SetSound(const Handle<SoundAsset>& sound)
{
    mSound = sound;
    mAudioSet.Clear();
    // An asset without a path leaves the previous mPath in place.
    if (sound.Valid() && sound->GetPath() != nullptr) {
        mPath = sound->GetPath();
    }
}

void SoundSource::SetAudioSet(const Handle<AudioSetAsset>& set)
{
    mAudioSet = set;
    mSound.Clear();
    if (set.Valid() && set->GetPath() != nullptr) {
        mPath = set->GetPath();
    }
}

Handle<SoundAsset> SoundSource::NextSound() const
{
    return mAudioSet.Valid() ? mAudioSet->GetNextSound() : mSound;
}

SoundSource::Levels SoundSource::DrawLevels(const ValueReference& volume, int32_t pool) const
{
    if (!mAudioSet.Valid()) {
        return Levels{volume, ValueReference(1.0)};
    }
    // A reference worth 0.5 and a drawn volume of 0.8 give a constant 0.4.
    return Levels{ValueReference(volume.Get(pool) * double(mAudioSet->GetNextVolume())),
                  ValueReference(double(mAudioSet->GetNextPitch()))};
}

} // namespace KS
