#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;
class NavigationSpaceComponent;

// One character's running request to walk to a point through a navigation
// space. The path goes into the path component of a separate path object;
// the character's follow-path component does the walking. The navigation
// processor rebuilds the path when the space changes and removes this
// component once the character stands on the path's end. Not offered in
// menus, without fields, and not read back from files.
class NavigationComponent : public TypedComponent<'NVCH'> {
public:
    // Squared world distance from the path end that counts as arrived.
    static constexpr float kArrivedDistanceSquared = 1e-4f;

    static Object* Factory(int32_t pool);

    void Init() override;
    const StructDescription* Describe() const override { return nullptr; }

    void SetRequest(const Handle<GameObject>& space, const Handle<GameObject>& pathObject, const Vector2& target,
                    float radius, bool stayAwayFromWalls);
    // Computes the path from the character's position and hands it over.
    void CreatePath(const Handle<GameObject>& character);
    void RebuildPathIfSpaceChanged(const Handle<GameObject>& character);
    bool Arrived(const Handle<GameObject>& character) const;

    const Handle<GameObjectReference>& GetSpace() const { return mSpace; }
    const Handle<GameObjectReference>& GetPathObject() const { return mPathObject; }
    const Vector2& GetTarget() const { return mTarget; }
    const Vector2& GetPathEnd() const { return mPathEnd; }
    float GetRadius() const { return mRadius; }
    bool GetStayAwayFromWalls() const { return mStayAwayFromWalls; }
    int32_t GetSpaceVersion() const { return mSpaceVersion; }

private:
    // The space's first navigation space component in the current scene;
    // null without one. spaceObject is the object found, or null.
    Handle<NavigationSpaceComponent> FindSpace(Handle<GameObject>& spaceObject) const;

    Handle<GameObjectReference> mSpace;       // monitored; the object with the navigation space
    Handle<GameObjectReference> mPathObject;  // monitored; the object whose path receives the points
    Vector2 mTarget;                          // world units
    Vector2 mPathEnd;                         // last point written, world units
    float mRadius = 0.0f;                     // world units
    bool mStayAwayFromWalls = false;
    int32_t mSpaceVersion = 0;                // the space's version when the path was built
};

} // namespace KS
