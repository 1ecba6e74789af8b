#pragma once

#include <cstdint>

#include "actions/BranchPair.h"
#include "actions/SensingTag.h"
#include "actions/TypedAction.h"
#include "core/Vector2.h"
#include "data/ValueReference.h"

namespace KS {

class GameObjectReference;

// Line of sight: traces the segment from one object's position to a
// target's, through the objects' bounds (filtered by tags) or the physics
// shapes, and runs one sequence when the target is reached first (or
// nothing is hit) and the other when something else is in the way. The hit
// point goes into two numbers and the hit object can be handed on.
class RaycastAction : public TypedAction<RaycastAction, 'ATRC'> {
public:
    enum Mode : int32_t { kObjectBounds = 0, kPhysicsShapes = 1 };

    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override;
    bool Blocking() const override { return true; }
    bool Complete() const override;
    void Stop() override;

    // Children 'OBJ1', 'OBJ2', 'CHAN', 'MODE', 'HITX', 'HITY', 'CTAG' and
    // 'ITAG' (each with its tag), 'ACTN'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetHitTargetActions() const { return mBranches.passed; }
    const Handle<ActionSequence>& GetHitElseActions() const { return mBranches.failed; }
    const Handle<GameObjectReference>& GetFrom() const { return mFrom; }
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    const SensingTag& GetRequireTag() const { return mRequire; }
    void SetRequireTag(const char* text) { mRequire.SetFromEditor(text, GetPool()); }
    const SensingTag& GetIgnoreTag() const { return mIgnore; }
    void SetIgnoreTag(const char* text) { mIgnore.SetFromEditor(text, GetPool()); }
    ValueReference& GetHitX() { return mHitX; }
    ValueReference& GetHitY() { return mHitY; }
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetChannel() const { return mChannel; }
    void SetChannel(int32_t channel) { mChannel = channel; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // What the segment hits first in the mode; false when nothing.
    bool Trace(const Handle<GameObject>& from, const Vector2& p0, const Vector2& p1, Handle<GameObject>& hit,
               Vector2& point) const;

    BranchPair mBranches;  // passed: hit the target; failed: hit something else
    Handle<GameObjectReference> mFrom;
    Handle<GameObjectReference> mTarget;
    SensingTag mRequire;
    SensingTag mIgnore;
    ValueReference mHitX;
    ValueReference mHitY;
    int32_t mMode = kObjectBounds;
    int32_t mChannel = 0;
};

} // namespace KS
