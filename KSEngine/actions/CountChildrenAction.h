#pragma once

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class GameObjectReference;

// Stores the number of direct children of an object into a variable;
// grandchildren are not counted, and nothing is stored when the object is not found.
class CountChildrenAction : public TypedAction<CountChildrenAction, 'ATCC'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;

    // Children 'CCOB' (the target reference's u64 value) and 'CCVR' (the result's value record).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "%s has %d children (saved to %s)".
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    const ValueReference& GetResult() const { return mResult; }
    void SetResult(const ValueReference& result) { mResult = result; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    ValueReference mResult;
    Handle<GameObjectReference> mTarget;  // monitored
};

} // namespace KS
