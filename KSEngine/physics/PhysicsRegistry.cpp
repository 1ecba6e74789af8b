/*
 * Owns one table of records for each kind of physics object and resolves ids against them. The
 * tables are function statics, built on first use, so they do not depend on the start-up order of
 * other files. A lookup matches slot and generation, and for bodies, shapes and joints also the
 * world.
 */
#include "physics/PhysicsRegistry.h"

namespace KS {

PhysicsSlots<PhysicsRegistry::World>& PhysicsRegistry::Worlds()
{
    static PhysicsSlots<World> slots;
    return slots;
}

PhysicsSlots<PhysicsRegistry::Body>& PhysicsRegistry::Bodies()
{
    static PhysicsSlots<Body> slots;
    return slots;
}

PhysicsSlots<PhysicsRegistry::Shape>& PhysicsRegistry::Shapes()
{
    static PhysicsSlots<Shape> slots;
    return slots;
}

PhysicsSlots<PhysicsRegistry::Joint>& PhysicsRegistry::Joints()
{
    static PhysicsSlots<Joint> slots;
    return slots;
}

PhysicsRegistry::World* PhysicsRegistry::Find(const PhysicsWorldId& id)
{
    return Worlds().Find(id.index1, id.generation);
}

// Slots count from 1, so world0 2 looks in slot 3.
PhysicsRegistry::World* PhysicsRegistry::FindWorld0(uint16_t world0)
{
    return Worlds().FindAny(int32_t(world0) + 1);
}

PhysicsRegistry::Body* PhysicsRegistry::Find(const PhysicsBodyId& id)
{
    Body* body = Bodies().Find(id.index1, id.generation);
    // An id with the right slot and generation but another world0 finds nothing.
    return body != nullptr && body->world0 == id.world0 ? body : nullptr;
}

PhysicsRegistry::Shape* PhysicsRegistry::Find(const PhysicsShapeId& id)
{
    Shape* shape = Shapes().Find(id.index1, id.generation);
    return shape != nullptr && shape->world0 == id.world0 ? shape : nullptr;
}

PhysicsRegistry::Joint* PhysicsRegistry::Find(const PhysicsJointId& id)
{
    Joint* joint = Joints().Find(id.index1, id.generation);
    return joint != nullptr && joint->world0 == id.world0 ? joint : nullptr;
}

} // namespace KS
