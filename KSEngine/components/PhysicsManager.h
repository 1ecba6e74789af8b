#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "physics/PhysicsIds.h"

namespace KS {

class GameObject;

// The one physics world of a player root: its fixed simulation clock, the
// conversion between world units (scene coordinates) and physics units
// (metres), gravity, ray casts and the way back from a shape to its object.
// Editor roots have none, so nothing simulates while a scene is edited.
class PhysicsManager : public Object {
public:
    static constexpr float kScale = 0.01f;            // 100 world units are one physics unit
    static constexpr float kFixedStep = 0.016666668f;  // seconds per world step
    static constexpr int32_t kSubSteps = 4;
    static constexpr float kMaxAccumulated = 0.06666667f;  // four steps: a hitch runs no more
    static constexpr float kGravityY = -9.8f;              // physics units per second squared

    void Init() override;
    // Destroys the world if it exists.
    void Shutdown() override;

    // Makes the world unless one exists.
    void CreateWorld();
    void DestroyWorld();
    const PhysicsWorldId& GetWorld() const { return mWorld; }

    // Runs as many fixed steps as this frame's delta (the time manager's,
    // never a clock's) and the time left over allow, four at most.
    void RunFrame();
    // How far the present lies between the last step and the next, [0, 1).
    float GetStepAlpha() const { return mAccumulator / kFixedStep; }
    int32_t GetStepCount() const { return mStepCount; }
    float GetAccumulator() const { return mAccumulator; }

    Vector2 WorldToPhysicsPoint(const Vector2& point) const { return point * mScale; }
    Vector2 PhysicsToWorldPoint(const Vector2& point) const { return point / mScale; }
    float WorldToPhysicsLength(float length) const { return length * mScale; }
    float PhysicsToWorldLength(float length) const { return length / mScale; }
    float GetScale() const { return mScale; }

    // Physics units, not scaled; nothing without a world.
    void SetGravity(float x, float y);

    // The nearest shape on the segment between two world points, with the
    // hit point written in world units; a null id, and hit left alone, on a
    // miss or without a world.
    PhysicsShapeId Raycast(const Vector2& from, const Vector2& to, Vector2& hit) const;
    // The object of the current scene whose shape component holds the
    // shape, compared in all three parts of the id; null when none does.
    Handle<GameObject> GetGameObjectFromShape(const PhysicsShapeId& shape) const;

private:
    PhysicsWorldId mWorld;  // null while there is none
    float mScale = kScale;
    float mAccumulator = 0.0f;  // seconds of frame time not yet simulated
    int32_t mStepCount = 0;     // fixed steps since Init; only grows
};

} // namespace KS
