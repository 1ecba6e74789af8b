#pragma once

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

// Sets the mixer's master volume or one sound category's. A volume linked to
// a variable keeps following it until another volume is set.
class SetVolumeAction : public TypedAction<SetVolumeAction, 'VOLM'> {
public:
    enum VolumeType : int32_t { kMaster = 0, kSoundEffects = 1, kMusic = 2, kVoice = 3 };

    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // A missing volume reads as the constant 0.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // "Set %s volume to %g".
    Handle<StringObject> GetSummary() override;

    void SetVolumeType(int32_t type) { mVolumeType = type; }
    void SetVolume(const ValueReference& volume) { mVolume = volume; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    int32_t mVolumeType = kMaster;
    ValueReference mVolume;  // 0 to 1, clamped by the mixer
};

} // namespace KS
