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
// points. Playback only: no fields, nothing archived beyond the type.
class FollowPathComponent : public TypedComponent<'FOPA'> {
public:
    enum SpeedUnits : int32_t { kPathsPerSecond = 0, kWorldUnitsPerSecond = 1 };

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override { return nullptr; }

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
    ValueReference mSpeed;                     // paths or world units per second
    int32_t mSpeedUnits = kPathsPerSecond;
    float mProgress = -1.0f;                   // 0 to 1 along the path; below 0 stopped
    Handle<GameObjectReference> mTargetPath;   // monitored; the object with the path
};

} // namespace KS
