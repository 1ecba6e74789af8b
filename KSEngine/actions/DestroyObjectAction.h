#pragma once

#include "actions/TypedAction.h"

namespace KS {

class GameObjectReference;

// Removes an object with its children from the current scene at the end of
// the frame; a second request in the same frame removes it once.
class DestroyObjectAction : public TypedAction<DestroyObjectAction, 'KILO'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;

    // One child 'SETO', the target's u64 reference value.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Destroy %s".
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mTarget;  // monitored
};

} // namespace KS
