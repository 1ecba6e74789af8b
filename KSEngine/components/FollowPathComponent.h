#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class PathComponent;

// Moves its object once along the points of another object's path, at a
// speed in paths or world units per second, by straight chords between the
// points. Loaded in a running game it starts by itself.
class FollowPathComponent : public TypedComponent<'FOPA'> {
public:
    enum SpeedUnits : int32_t { kPathsPerSecond = 0, kWorldUnitsPerSecond = 1 };

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override { return nullptr; }
    // Children 'FPLP', 'FPRW', 'FPSP', 'FPSU' and 'FPTG' under a marker entry.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    void Play();
    void Rewind();
    void Reset();
    // Also at the end of the path, until Reset.
    bool Playing() const { return mProgress >= 0.0f; }
    void Advance(float dt);
    // The world position for the progress; (0, 0) without a path.
    Vector2 GetValue() const;
    // The target object's path in the current scene; null without one.
    Handle<PathComponent> GetPathComponent() const;

    void SetPathReference(const Handle<GameObjectReference>& reference) { mTargetPath = reference; }
    void SetSpeed(const ValueReference& speed) { mSpeed = speed; }
    void SetSpeedUnits(int32_t units) { mSpeedUnits = units; }
    float GetProgress() const { return mProgress; }

private:
    int32_t mLoopType = 0;                     // kept for files; every follower here runs once
    bool mRewindWhenDisabled = false;          // kept for files
    ValueReference mSpeed;                     // paths or world units per second
    int32_t mSpeedUnits = kPathsPerSecond;
    float mProgress = -1.0f;                   // 0 to 1 along the path; below 0 stopped
    Handle<GameObjectReference> mTargetPath;   // monitored; the object with the path
};

} // namespace KS
