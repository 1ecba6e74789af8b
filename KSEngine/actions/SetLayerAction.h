#pragma once

#include "actions/LayerReference.h"
#include "actions/TypedAction.h"

namespace KS {

// Moves an object or a whole layer folder directly in front of or behind
// another object or layer folder in the scene's drawing order, into the
// folder that holds the reference.
class SetLayerAction : public TypedAction<SetLayerAction, 'ATSL'> {
public:
    static const ActionDescription sDescription;

    enum LayerChange : int32_t { kInFront = 0, kBehind = 1 };

    void Init() override;
    void Run() override;

    // Children 'TARG', 'LREF', 'TATP', 'LRTP', 'LYTP', then the paths 'TAPT'
    // and 'LRPT' when they are not empty.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Move %s in front of %s" or "Move %s behind %s".
    Handle<StringObject> GetSummary() override;
    FieldInstance* GetInfo(bool copy) override;

    LayerReference& GetTargetSide() { return mTarget; }
    LayerReference& GetReferenceSide() { return mReference; }
    int32_t GetLayerChange() const { return mLayerChange; }
    void SetLayerChange(int32_t change) { mLayerChange = change; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    LayerReference mTarget;
    LayerReference mReference;
    int32_t mLayerChange = kInFront;
};

} // namespace KS
