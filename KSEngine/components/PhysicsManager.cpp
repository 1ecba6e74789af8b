/*
 * Turns uneven frame times into equal simulation steps and hides the physics scale from callers
 * that work in world units. RunFrame adds the frame's delta to mAccumulator, spends it in whole
 * steps and carries the remainder to the next frame. CreateWorld has to come first, since
 * stepping, gravity and ray casts all go to the world held in mWorld.
 */
#include "components/PhysicsManager.h"

#include <vector>

#include "components/PhysicsShapeComponent.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "physics/PhysicsWorld.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void PhysicsManager::Init()
{
    mWorld = PhysicsWorldId{};
    mScale = kScale;
    mAccumulator = 0.0f;
    mStepCount = 0;
}

void PhysicsManager::Shutdown()
{
    if (PhysicsWorld::IsValid(mWorld)) {
        PhysicsWorld::Destroy(mWorld);
    }
    mWorld = PhysicsWorldId{};
}

void PhysicsManager::CreateWorld()
{
    if (PhysicsWorld::IsValid(mWorld)) {
        return;
    }
    PhysicsWorldDef def;
    def.gravity = {0.0f, kGravityY};
    mWorld = PhysicsWorld::Create(def);
}

void PhysicsManager::DestroyWorld()
{
    PhysicsWorld::Destroy(mWorld);
}

void PhysicsManager::RunFrame()
{
    Handle<TimeManager> time = RootServices::Of<TimeManager>(GetPool());
    if (time.Valid()) {
        mAccumulator += time->GetFrameDelta();
    }
    // Time above the limit is dropped, not caught up later: after a hitch of 0.5 s the game
    // simulates four steps and falls behind the clock. Below it, a frame of 0.04 s runs two steps
    // and leaves about 0.0067 s.
    if (mAccumulator > kMaxAccumulated) {
        mAccumulator = kMaxAccumulated;
    }
    while (mAccumulator >= kFixedStep) {
        PhysicsWorld::Step(mWorld, kFixedStep, kSubSteps);
        mAccumulator -= kFixedStep;
        ++mStepCount;
    }
}

void PhysicsManager::SetGravity(float x, float y)
{
    PhysicsWorld::SetGravity(mWorld, {x, y});
}

PhysicsShapeId PhysicsManager::Raycast(const Vector2& from, const Vector2& to, Vector2& hit) const
{
    // The ray is a start and a displacement, not two points. From x 100 to x 300 it starts at 1
    // with a displacement of 2, and a hit at 1.5 comes back as 150.
    const PhysicsRayResult result = PhysicsWorld::CastRayClosest(mWorld, from * mScale, (to - from) * mScale,
                                                                 PhysicsFilter{});
    if (!result.hit) {
        return PhysicsShapeId{};
    }
    hit = result.point / mScale;
    return result.shape;
}

Handle<GameObject> PhysicsManager::GetGameObjectFromShape(const PhysicsShapeId& shape) const
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid()) {
        return Handle<GameObject>();
    }
    std::vector<Handle<GameObject>> objects;
    // This walks all objects of the scene with a shape component, so the cost grows with their
    // number. One object may carry several shapes, hence the inner loop.
    scene->FindObjectsByComponent<PhysicsShapeComponent>(objects);
    std::vector<Handle<PhysicsShapeComponent>> shapes;
    for (const Handle<GameObject>& object : objects) {
        object->GetComponents(shapes);
        for (const Handle<PhysicsShapeComponent>& component : shapes) {
            if (SamePhysicsId(component->GetShape(), shape)) {
                return object;
            }
        }
    }
    return Handle<GameObject>();
}

} // namespace KS
