#pragma once

#include <cstdint>
#include <vector>

#include "actions/TypedAction.h"
#include "data/ValueReference.h"
#include "scene/Snapshot.h"

namespace KS {

class AnimationComponent;
class GameObject;
class Scene;

// Brings the current scene's objects into the state a snapshot recorded: at
// once, or over a duration by moving the changed objects with tweens, or by
// fading them out, switching at half time and fading them back in. Scene
// objects get no clicks while a transition runs.
class SelectSnapshotAction : public TypedAction<SelectSnapshotAction, 'SLSP'> {
public:
    enum Method : int32_t { kMove = 0, kFade = 1 };

    // A tween the action made, and the object that carries it.
    struct ObjectAnimPair {
        uint64_t objectIdentifier = 0;
        Handle<AnimationComponent> tween;
    };

    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override;
    void Update() override;
    bool Blocking() const override { return mWait; }
    // True while no transition runs.
    bool Complete() const override { return !mActiveSnapshot.Valid(); }

    // One packed 40-byte record and no children.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // Also lists the current scene's snapshots as the snapshot field's options.
    const StructDescription* Describe() const override;

    // "Select snapshot %s", or "????" without one.
    Handle<StringObject> GetSummary() override;

    uint64_t GetSnapshotIdentifier() const { return mSnapshotIdentifier; }
    void SetSnapshotIdentifier(uint64_t identifier) { mSnapshotIdentifier = identifier; }
    int32_t GetCurve() const { return mCurve; }
    void SetCurve(int32_t curve) { mCurve = curve; }
    const ValueReference& GetDuration() const { return mDuration; }
    void SetDuration(const ValueReference& duration) { mDuration = duration; }
    int32_t GetMethod() const { return mMethod; }
    void SetMethod(int32_t method) { mMethod = method; }
    bool GetWait() const { return mWait; }
    void SetWait(bool wait) { mWait = wait; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<Scene> CurrentScene() const;
    Handle<Snapshot> FindSnapshot(const Scene& scene) const;
    // Starts a transition's tweens on one changed object.
    void StartMove(GameObject& object, const Snapshot::GameObjectSnapshot& record);
    void StartFade(GameObject& object, float duration);
    void AddTween(GameObject& object, int32_t target, float from, float to);
    // The half-time step; the end once every tween on an enabled object has completed.
    void PassHalfTime(Scene& scene);
    bool TweensHoldTheEnd(const Scene& scene) const;
    void Finish(Scene& scene);
    // Takes the action's tweens off their objects; a faded object left disabled is shown fully.
    void RemoveTweens(const Scene& scene);
    void ReleaseMouse() const;

    uint64_t mSnapshotIdentifier = 0;
    int32_t mCurve = 0;
    ValueReference mDuration;
    int32_t mMethod = kMove;
    bool mWait = true;
    Handle<Snapshot> mActiveSnapshot;  // valid exactly while a transition runs
    std::vector<ObjectAnimPair> mTweens;
    std::vector<Snapshot::GameObjectSnapshot> mChanged;
    float mStartTime = 0.0f;
    bool mHalfTimePassed = false;
    bool mFinishing = false;
};

} // namespace KS
