#pragma once

#include <cstdint>

#include "actions/TypedAction.h"
#include "core/Handle.h"
#include "data/ValueReference.h"

namespace KS {

class FollowPathComponent;
class GameObjectReference;

// Walks a target object once along a path object's spline, or keeps it
// looping or ping-ponging: the action gives the target a follower of its own
// for the movement and takes that follower away when a single pass is over.
// The follower keeps the speed's variable link, so the pace follows it.
class FollowPathAction : public TypedAction<FollowPathAction, 'FPAC'> {
public:
    static constexpr int32_t kLoopTypeCount = 3;
    static constexpr int32_t kSpeedUnitCount = 2;

    static const ActionDescription sDescription;
    static const char* const sLoopNames[kLoopTypeCount];
    static const char* const sSpeedUnitNames[kSpeedUnitCount];

    void Init() override;
    void Shutdown() override;
    // Adds a new follower to the target and starts it; nothing when the target is not found.
    void Run() override;
    // Removes the follower once it has stopped; lets go of it when the target is gone.
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override;

    // Children 'WAIT', 'FPTO', 'FPLP', 'FPSP', 'FPSU' and 'FPTG'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Make %s follow the path: %s at %g %s (%s)".
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    const Handle<GameObjectReference>& GetPath() const { return mPath; }
    int32_t GetLoopType() const { return mLoopType; }
    void SetLoopType(int32_t loopType) { mLoopType = loopType; }
    const ValueReference& GetSpeed() const { return mSpeed; }
    void SetSpeed(const ValueReference& speed) { mSpeed = speed; }
    int32_t GetSpeedUnits() const { return mSpeedUnits; }
    void SetSpeedUnits(int32_t units) { mSpeedUnits = units; }
    bool GetWait() const { return mWait; }
    void SetWait(bool wait) { mWait = wait; }
    // The follower added by the last run while the action still watches it.
    const Handle<FollowPathComponent>& GetFollower() const { return mFollower; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    int32_t mLoopType = 0;
    ValueReference mSpeed;
    int32_t mSpeedUnits = 0;
    Handle<GameObjectReference> mPath;    // monitored; the object carrying the path
    bool mWait = false;
    Handle<GameObjectReference> mTarget;  // monitored; the object that moves
    Handle<FollowPathComponent> mFollower;  // run state, never stored
};

} // namespace KS
