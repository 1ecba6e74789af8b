#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Vector2.h"
#include "physics/PhysicsDefinitions.h"
#include "physics/PhysicsIds.h"
#include "physics/PhysicsSlots.h"

namespace KS {

// The facade's own side of the physics library: the records behind every id,
// kept in tables shared by all worlds so that a generation never restarts
// when a world is made again. Only the facade's sources include this header;
// nothing above them sees the library.
class PhysicsRegistry {
public:
    struct World {
        b2World* world = nullptr;
        std::shared_ptr<b2DestructionListener> listener;
        std::vector<int32_t> lockedBodies;  // index1 of bodies with a lock
    };
    struct Body {
        b2Body* body = nullptr;
        uint16_t world0 = 0;
        PhysicsMotionLocks locks;
        b2Vec2 lockedPosition{0.0f, 0.0f};  // where the locked axes hold the body
    };
    struct Shape {
        b2Body* body = nullptr;
        uint16_t world0 = 0;
        // The pieces and each one's share of the shape's density, so that
        // overlapping pieces weigh what the one shape would.
        std::vector<b2Fixture*> pieces;
        std::vector<float> densityShares;
        float density = 0.0f;
        PhysicsFilter filter;
    };
    struct Joint {
        b2Joint* joint = nullptr;
        uint16_t world0 = 0;
        // A distance joint's spring, kept as its frequency and damping ratio:
        // the stiffness they give follows the bodies' masses.
        bool spring = false;
        float springHertz = 0.0f;
        float springDampingRatio = 0.0f;
    };

    static PhysicsSlots<World>& Worlds();
    static PhysicsSlots<Body>& Bodies();
    static PhysicsSlots<Shape>& Shapes();
    static PhysicsSlots<Joint>& Joints();

    // The record of a live id; null for a null, stale or unknown one.
    static World* Find(const PhysicsWorldId& id);
    static Body* Find(const PhysicsBodyId& id);
    static Shape* Find(const PhysicsShapeId& id);
    static Joint* Find(const PhysicsJointId& id);
    // The live world in a slot, whatever its generation.
    static World* FindWorld0(uint16_t world0);

    // A body's slot from its user data (0 for none).
    static int32_t SlotOf(b2Body* body) { return int32_t(body->GetUserData().pointer); }
    static int32_t SlotOf(b2Fixture* fixture) { return int32_t(fixture->GetUserData().pointer); }
    static int32_t SlotOf(b2Joint* joint) { return int32_t(joint->GetUserData().pointer); }

    static b2Vec2 ToLibrary(const Vector2& v) { return {v.x, v.y}; }
    static Vector2 FromLibrary(const b2Vec2& v) { return {v.x, v.y}; }
};

} // namespace KS
