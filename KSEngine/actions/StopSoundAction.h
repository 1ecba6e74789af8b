#pragma once

#include <string>

#include "actions/TypedAction.h"

namespace KS {

// Fades out and stops what plays on one exclusive channel of the mixer: the
// music track, the voice line, or a named sound-effect category. A waiting
// action holds its sequence for the fade time of its invocation's clock.
class StopSoundAction : public TypedAction<StopSoundAction, 'ATSM'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    void SetSampleType(int32_t type) { mSampleType = type; }
    void SetCategory(const std::string& name) { mCategory = name; }
    void SetFadeSeconds(float seconds) { mFadeSeconds = seconds; }
    void SetWait(bool wait) { mWait = wait; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    bool mWait = true;
    float mFadeSeconds = 0.5f;
    float mEndTime = 0.0f;   // the invocation clock's time at which the run is complete
    int32_t mSampleType = 1; // a SoundManager::SampleType
    std::string mCategory;   // the sound-effect category to stop
};

} // namespace KS
