#include "components/WorldPivotPoint.h"

#include "scene/GameObject.h"

namespace KS {

Vector2 WorldPivotPoint(const GameObject& object)
{
    const GameObject::WorldTransform world = object.GetWorldTransform();
    // Rotated turns the offset with the object, in the object's own sense of rotation.
    return world.position + object.GetPivotOffset().Scaled(world.scale).Rotated(world.rotation);
}

} // namespace KS
