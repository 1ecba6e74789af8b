#pragma once

#include <string>

#include "actions/TypedAction.h"
#include "audio/HeldChannel.h"
#include "audio/SoundSource.h"
#include "data/ValueReference.h"

namespace KS {

class SoundManager;

// Starts one sound: a sound effect (optionally in a named category where one
// plays at a time, cross-fading), a music track or a voice line, from a file,
// an audio set, or a path a list cell or text-database entry holds. It may
// wait for the sound to end. A sound not loaded yet starts on a later frame.
class PlaySoundAction : public TypedAction<PlaySoundAction, 'ATPS'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    // Stops the sound this action started, while its root still plays.
    void Shutdown() override;
    void Run() override;
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Also the oldest form (the wait flag as the payload) and the older volume and music children.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // "Play %s as %s".
    Handle<StringObject> GetSummary() override;

    void SetPath(const std::string& path);
    void SetSampleType(int32_t type) { mSampleType = type; }
    void SetWait(bool wait) { mWait = wait; }
    void SetCategory(const std::string& name) { mCategory = name; }
    void SetCrossFadeSeconds(float seconds) { mCrossFadeSeconds = seconds; }
    void SetVolume(const ValueReference& volume) { mVolume = volume; }
    // The channel the last run started; -1 before it has.
    int32_t GetChannel() const { return mChannel.Index(); }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // Starts the sound once it is loaded; each try draws the set's levels anew.
    void PlayTheSound();
    int32_t StartChannel(SoundManager& sound, const ValueReference& volume);
    // Loads the file an addressable path names now, for this run.
    void ResolveAddressablePath();

    SoundSource mSource;
    HeldChannel mChannel;
    bool mWait = false;
    int32_t mSampleType = 0;      // a SoundManager::SampleType
    std::string mCategory;        // a sound effect's exclusive category; "" none
    float mCrossFadeSeconds = 0;  // hand-over time inside the category
    ValueReference mVolume;
    bool mPlayed = false;         // this run's sound has started
    Handle<SoundAsset> mRunSound; // what this run plays: the sound, or the set's sound drawn at the run
};

} // namespace KS
