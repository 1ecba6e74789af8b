#pragma once

#include <cstdint>

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class GameObjectReference;

// Sets the tint and opacity of every image, text box and path of an object,
// or saves the first one's into variables (or the action's own constants).
class TintAndOpacityAction : public TypedAction<TintAndOpacityAction, 'ATNT'> {
public:
    enum Mode : int32_t { kSet = 0, kSave = 1 };
    enum Channel : int32_t { kRed, kGreen, kBlue, kAlpha, kChannelCount };

    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override;

    // Children 'TARG', 'TINT', 'OPCY', the four channels, 'OPVL' and 'MODE'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "%s tint: (...) opacity: %g " to set; "Save %s ..." with the target's
    // values and the receiving variables to save.
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    bool GetSetsTint() const { return mTint; }
    void SetSetsTint(bool tint) { mTint = tint; }
    bool GetSetsOpacity() const { return mOpacity; }
    void SetSetsOpacity(bool opacity) { mOpacity = opacity; }
    const ValueReference& GetChannel(Channel channel) const { return mChannels[channel]; }
    void SetChannel(Channel channel, const ValueReference& value) { mChannels[channel] = value; }
    const ValueReference& GetOpacityValue() const { return mOpacityValue; }
    void SetOpacityValue(const ValueReference& value) { mOpacityValue = value; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mTarget;  // monitored
    bool mTint = false;
    ValueReference mChannels[kChannelCount];
    bool mOpacity = false;
    ValueReference mOpacityValue;
    int32_t mMode = kSet;
};

} // namespace KS
