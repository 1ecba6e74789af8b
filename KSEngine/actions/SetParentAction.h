#pragma once

#include "actions/TypedAction.h"

namespace KS {

class GameObjectReference;

// Re-parents an object, or makes it a root object, keeping its world
// placement; it becomes the last child of its new parent.
class SetParentAction : public TypedAction<SetParentAction, 'ATSP'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    // A new parent that is the target itself or lies inside it would close a
    // loop in the hierarchy: refused with one designer-log line, nothing changes.
    void Run() override;

    // Children 'TARG' and 'PRNT', each a u64 reference value.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Make %s the parent of %s": the new parent, then the target.
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    const Handle<GameObjectReference>& GetNewParent() const { return mNewParent; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mTarget;     // monitored
    Handle<GameObjectReference> mNewParent;  // monitored; none makes a root object
};

} // namespace KS
