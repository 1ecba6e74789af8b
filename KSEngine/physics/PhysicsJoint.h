#pragma once

#include "physics/PhysicsDefinitions.h"
#include "physics/PhysicsIds.h"

namespace KS {

// The joints between two bodies of one world, reached by id. A joint needs
// two valid, different bodies of the same world: otherwise, or with an anchor
// that is not finite, the result is a null id. A joint goes with either of
// its bodies.
class PhysicsJoint {
public:
    static PhysicsJointId CreateDistance(const PhysicsDistanceJointDef& def);
    static PhysicsJointId CreateRevolute(const PhysicsRevoluteJointDef& def);
    static void Destroy(const PhysicsJointId& id);
    static bool IsValid(const PhysicsJointId& id);
};

} // namespace KS
