#pragma once

#include "physics/PhysicsDefinitions.h"
#include "physics/PhysicsIds.h"

namespace KS {

// The shapes of a physics body, reached by id, with the checks of
// PhysicsBody. Sizes below PhysicsValues::kMinExtent are raised to it, so a
// shape always has an area; a density that is not above 0 weighs nothing.
//
// The library underneath knows circles and polygons only. A capsule is made
// of its two end circles and the box between them, the circles at half the
// density, so that the pieces weigh exactly what the capsule's area does; a
// rounded box of its box widened by the radius, two strips above and below
// and four corner circles at a quarter of the density (together the four
// quarters outside the strips). Outlines, masses and centres of mass match the
// single shapes; the rotational inertia differs slightly, as the overlaps
// weigh more than the rims.
class PhysicsShape {
public:
    // Null ids for an invalid body or a non-finite place.
    static PhysicsShapeId CreateCircle(const PhysicsBodyId& body, const PhysicsShapeDef& def,
                                       const PhysicsCircle& circle);
    static PhysicsShapeId CreateBox(const PhysicsBodyId& body, const PhysicsShapeDef& def, const PhysicsBox& box);
    static PhysicsShapeId CreateCapsule(const PhysicsBodyId& body, const PhysicsShapeDef& def,
                                        const PhysicsCapsule& capsule);
    // With updateBodyMass the body's mass follows at once.
    static void Destroy(const PhysicsShapeId& id, bool updateBodyMass);
    static bool IsValid(const PhysicsShapeId& id);
    static PhysicsBodyId GetBody(const PhysicsShapeId& id);

    static void SetFriction(const PhysicsShapeId& id, float friction);
    static float GetFriction(const PhysicsShapeId& id);
    static void SetRestitution(const PhysicsShapeId& id, float restitution);
    static float GetRestitution(const PhysicsShapeId& id);
    static void SetDensity(const PhysicsShapeId& id, float density, bool updateBodyMass);
    static float GetDensity(const PhysicsShapeId& id);
    static void SetFilter(const PhysicsShapeId& id, const PhysicsFilter& filter);
    // The default filter for an invalid id.
    static PhysicsFilter GetFilter(const PhysicsShapeId& id);
};

} // namespace KS
