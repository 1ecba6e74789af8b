#pragma once

#include <cstdint>

#include "audio/HeldChannel.h"
#include "audio/SoundSource.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class SoundManager;

// Makes its object sound while the object is enabled: one sound file looping
// without end, or an audio set whose sounds follow each other without a gap,
// each at its own drawn volume and speed. The sound processor starts, stops,
// pauses and hands over; this class keeps the channels it holds.
class SoundComponent : public TypedComponent<'SNDC'> {
public:
    static Object* Factory(int32_t pool);

    void Init() override;
    // Stops what it plays while its root still exists.
    void Shutdown() override;
    const StructDescription* Describe() const override;
    // 'SNDC' (one zero byte) with 'VOLM', 'SMPL' and 'SNDI' children.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // Also reads the older forms: a 'MUSC' flag for the type, no volume at all.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    void SetSound(const Handle<SoundAsset>& sound);
    void SetAudioSet(const Handle<AudioSetAsset>& set);
    void SetVolume(const ValueReference& volume) { mVolume = volume; }
    const ValueReference& GetVolume() const { return mVolume; }
    void SetSampleType(int32_t type) { mSampleType = type; }
    int32_t GetSampleType() const { return mSampleType; }
    const SoundSource& GetSource() const { return mSource; }

    // Each on the root's mixer, or on the one given (the sound processor
    // passes the mixer it looked up once for the frame); without a mixer
    // nothing plays and Stop only forgets the channels.

    // Starts afresh: music and voice take exclusive channel 0, sound effects
    // any free channel; a single sound loops, audio-set sounds do not.
    void Play();
    void Play(SoundManager& sound);
    void Stop();
    void Stop(SoundManager& sound);
    bool Playing() const;
    bool Playing(const SoundManager& sound) const { return mChannel.Playing(sound); }
    void Pause();
    void Pause(SoundManager& sound);
    void Resume();
    void Resume(SoundManager& sound);
    // Queues the set's next sound behind the one playing, once.
    void QueueNext();
    void QueueNext(SoundManager& sound);
    // Adopts the queued channel once the current one has ended.
    void AdvanceQueue();
    void AdvanceQueue(const SoundManager& sound);

    // -1 when nothing is held.
    int32_t GetChannel() const { return mChannel.Index(); }
    int32_t GetNextChannel() const { return mNextChannel.Index(); }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<SoundManager> Mixer() const;
    // Gives a channel its volume and speed from the source's next draw.
    void ApplyLevels(SoundManager& sound, int32_t channel) const;

    SoundSource mSource;
    HeldChannel mChannel;      // the channel playing for this component
    HeldChannel mNextChannel;  // an audio set's next sound, queued behind it
    ValueReference mVolume;    // 0..1, a constant or a variable
    int32_t mSampleType = 0;   // a SoundManager::SampleType
};

} // namespace KS
