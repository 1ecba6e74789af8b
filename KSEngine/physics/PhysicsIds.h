#pragma once

#include <cstdint>

namespace KS {

// Handles of the physics world's objects. An id names a slot and the
// generation the slot had when the object was made: a slot's generation moves
// on when its object goes, so a stale id fails every check instead of reaching
// a freed object. The all-zero id is null (index1 counts slots from 1).

struct PhysicsWorldId {
    uint16_t index1 = 0;
    uint16_t generation = 0;
};

struct PhysicsBodyId {
    int32_t index1 = 0;
    uint16_t world0 = 0;  // the world's slot, counted from 0
    uint16_t generation = 0;
};

// A shape may be several pieces in the world underneath; the id names them all.
struct PhysicsShapeId {
    int32_t index1 = 0;
    uint16_t world0 = 0;
    uint16_t generation = 0;
};

struct PhysicsJointId {
    int32_t index1 = 0;
    uint16_t world0 = 0;
    uint16_t generation = 0;
};

// Ids are equal when all their parts are.
template <typename Id>
constexpr bool SamePhysicsId(const Id& a, const Id& b)
{
    return a.index1 == b.index1 && a.world0 == b.world0 && a.generation == b.generation;
}
constexpr bool SamePhysicsId(const PhysicsWorldId& a, const PhysicsWorldId& b)
{
    return a.index1 == b.index1 && a.generation == b.generation;
}
template <typename Id>
constexpr bool IsNullPhysicsId(const Id& id)
{
    return id.index1 == 0;
}

} // namespace KS
