#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class PathComponent;
class Scene;

// Moves its object along another object's path, in whole paths or world units
// per second, once, looping or ping-ponging; the follow-path processor
// advances it by the object's clock and places the object.
class FollowPathComponent : public TypedComponent<'FOPA'> {
public:
    enum LoopType : int32_t { kOnce = 0, kLoop = 1, kPingPong = 2 };
    enum SpeedUnits : int32_t { kPathsPerSecond = 0, kWorldUnitsPerSecond = 1 };
    // The inspector's path picker offers no free-text entry.
    static constexpr uint32_t kPathPickerBehaviour = 2;

    static Object* Factory(int32_t pool);

    // Once at one path per second toward no path; stopped.
    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    FieldInstance* GetInfo(bool copy) override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // A running game starts the follower as it loads.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Settings.
    int32_t GetLoopType() const { return mLoopType; }
    void SetLoopType(int32_t loopType) { mLoopType = loopType; }
    const ValueReference& GetSpeed() const { return mSpeed; }
    void SetSpeed(const ValueReference& speed) { mSpeed = speed; }
    int32_t GetSpeedUnits() const { return mSpeedUnits; }
    void SetSpeedUnits(int32_t units) { mSpeedUnits = units; }
    bool GetRewindWhenDisabled() const { return mRewindWhenDisabled; }
    void SetRewindWhenDisabled(bool rewind) { mRewindWhenDisabled = rewind; }
    // The object carrying the path; monitored, so it follows identifier changes.
    const Handle<GameObjectReference>& GetPathReference() const { return mTargetPath; }
    void SetPathReference(const Handle<GameObjectReference>& reference) { mTargetPath = reference; }

    // Playback. Progress counts passes: its whole part the passes done, its
    // fraction the path parameter of the current one; below 0 stopped.
    void Play();
    void Pause() { mPaused = true; }
    void Rewind();
    void Reset();
    bool Playing() const { return mProgress >= 0.0f; }
    bool Paused() const { return mPaused; }
    bool Complete() const;
    float GetProgress() const { return mProgress; }
    void SetProgress(float progress) { mProgress = progress; }
    // By speed times the seconds, unless paused.
    void Advance(float seconds);
    // Along the path by a world distance, never into the next pass.
    void AdvanceByDistance(float distance);
    // Where the progress puts the object; (0, 0) without a path.
    Vector2 GetValue() const;
    // The same on a path already looked up (GetPathComponent), as a frame
    // that moves many followers does.
    void Advance(float seconds, const Handle<PathComponent>& path);
    void AdvanceByDistance(float distance, const Handle<PathComponent>& path);
    Vector2 GetValue(const Handle<PathComponent>& path) const;

    // The first path component of the target object in the current scene, or null.
    Handle<PathComponent> GetPathComponent() const;
    Handle<PathComponent> GetPathComponent(const Scene& scene) const;
    // False only on the odd passes of a ping-pong.
    bool IsForward(int32_t lap) const;
    Vector2 GetPathPosition(const PathComponent& path, bool forward, float t) const;
    // The last parameter between lo and hi known to lie within the straight
    // distance of start, by bisection; start and end are the points at lo and hi.
    float SearchPathDistance(const PathComponent& path, bool forward, float lo, const Vector2& start, float hi,
                             const Vector2& end, float distance) const;

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    int32_t mLoopType = kOnce;
    ValueReference mSpeed;
    int32_t mSpeedUnits = kPathsPerSecond;
    float mProgress = -1.0f;
    bool mRewindWhenDisabled = false;
    bool mPaused = false;
    Handle<GameObjectReference> mTargetPath;  // valid from Init to Shutdown
};

} // namespace KS
