#pragma once

#include <cstdint>
#include <string>

#include "assets/AudioSetAsset.h"
#include "assets/SoundAsset.h"
#include "core/Handle.h"
#include "data/ValueReference.h"

namespace KS {

// What a looping sound or a play sound action plays: one sound file or an
// audio set (which supplies the sound and draws a volume and speed for each
// play), chosen by a project-relative path. At most one of the two is set.
class SoundSource {
public:
    // The volume and play speed to give one play.
    struct Levels {
        ValueReference volume;
        ValueReference pitch;
    };

    // What older files write for no file.
    static constexpr const char* kNoFile = "none";

    // Path "" and both assets null.
    void Clear();
    // Takes the path and loads it through the pool's asset database: an
    // ".aset" path as the audio set, anything else as the sound, blocking as
    // asked for each kind. When nothing loads the assets stay as they were.
    void Load(const std::string& path, bool blockOnSet, bool blockOnSound, int32_t pool);
    // The path becomes the asset's (when it has one) and the other asset is dropped.
    void SetSound(const Handle<SoundAsset>& sound);
    void SetAudioSet(const Handle<AudioSetAsset>& set);

    const std::string& GetPath() const { return mPath; }
    void SetPath(const std::string& path) { mPath = path; }
    const Handle<SoundAsset>& GetSound() const { return mSound; }
    const Handle<AudioSetAsset>& GetAudioSet() const { return mAudioSet; }
    bool HasAudioSet() const { return mAudioSet.Valid(); }

    // The sound of the next play: the set's next one (advancing its order) or the sound.
    Handle<SoundAsset> NextSound() const;
    // For a single sound the volume reference itself (a link stays a link) at
    // speed 1; for an audio set constants drawn from its ranges, the volume
    // scaled by the reference's current value.
    Levels DrawLevels(const ValueReference& volume, int32_t pool) const;

private:
    std::string mPath;  // project-relative, or an addressable string; "" for none
    Handle<SoundAsset> mSound;
    Handle<AudioSetAsset> mAudioSet;
};

} // namespace KS
