#pragma once

#include <cstdint>

#include "core/Vector2.h"
#include "physics/PhysicsDefinitions.h"
#include "physics/PhysicsIds.h"

namespace KS {

// The physics worlds, reached by id. Main thread only: a step runs on the
// calling thread and nothing else touches a world.
class PhysicsWorld {
public:
    // Each step is solved in sub-steps.
    static constexpr int32_t kDefaultSubSteps = 4;

    // A null id when the gravity is not finite.
    static PhysicsWorldId Create(const PhysicsWorldDef& def);
    // Destroys the world with every body, shape and joint in it; their ids go stale.
    static void Destroy(const PhysicsWorldId& id);
    static bool IsValid(const PhysicsWorldId& id);

    // Advances the world by timeStep seconds (not finite or 0 and less: no step).
    static void Step(const PhysicsWorldId& id, float timeStep, int32_t subSteps);

    // A gravity that is not finite is refused.
    static void SetGravity(const PhysicsWorldId& id, const Vector2& gravity);
    static Vector2 GetGravity(const PhysicsWorldId& id);

    // The nearest shape the segment from origin along translation meets that
    // the filter lets a query see; a miss for an empty or non-finite segment.
    static PhysicsRayResult CastRayClosest(const PhysicsWorldId& id, const Vector2& origin,
                                           const Vector2& translation, const PhysicsFilter& filter);

    static int32_t GetBodyCount(const PhysicsWorldId& id);
    static int32_t GetJointCount(const PhysicsWorldId& id);
};

} // namespace KS
