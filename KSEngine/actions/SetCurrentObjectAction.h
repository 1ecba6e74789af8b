#pragma once

#include "actions/TypedAction.h"
#include "data/GameObjectReference.h"

namespace KS {

// Puts an object into an object channel for later actions to refer to: the
// current object of the running invocation, or a colour or project channel
// of the current scene. An unset target clears the channel.
class SetCurrentObjectAction : public TypedAction<SetCurrentObjectAction, 'STCO'> {
public:
    static const ActionDescription sDescription;
    static constexpr int32_t kTargetTag = 'TARG';  // the 'SETO' field's archive tag

    void Init() override;
    void Run() override;

    // Children 'TARG' (the target reference's u64 value) and 'CHAN' (i32).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // A missing or short 'CHAN' gives the current object.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    int32_t GetChannel() const { return mChannel; }
    void SetChannel(int32_t channel) { mChannel = channel; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mTarget;  // monitored
    int32_t mChannel = int32_t(GameObjectReference::kCurrentObject);  // a reference value
};

} // namespace KS
