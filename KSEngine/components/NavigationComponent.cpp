/*
 * Turns a stored walk request into points on a separate path object. SetRequest records the space,
 * path object, target and radius; CreatePath then resolves both references in the pool's current
 * scene, asks the space for a path from the character's position, writes it and notes its end and
 * the space's version. RebuildPathIfSpaceChanged compares that version and calls CreatePath again,
 * and Arrived compares the character with that end. SetRequest alone computes nothing, so
 * CreatePath must follow it.
 */
#include "components/NavigationComponent.h"

#include <vector>

#include "components/FollowPathComponent.h"
#include "components/NavigationSpaceComponent.h"
#include "components/PathComponent.h"
#include "core/DebugManager.h"
#include "core/ObjectTracker.h"
#include "scene/GameObject.h"
#include "scene/ObjectName.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

uint64_t IdentifierOf(const Handle<GameObject>& object)
{
    return object.Valid() ? object->GetIdentifier() : GameObjectReference::kNone;
}

} // namespace

Object* NavigationComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<NavigationComponent>(pool);
}

void NavigationComponent::Init()
{
    mSpace = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mPathObject = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mTarget = Vector2::ZERO;
    mPathEnd = Vector2::ZERO;
    mRadius = 0.0f;
    mStayAwayFromWalls = false;
    mSpaceVersion = 0;
}

void NavigationComponent::SetRequest(const Handle<GameObject>& space, const Handle<GameObject>& pathObject,
                                     const Vector2& target, float radius, bool stayAwayFromWalls)
{
    mSpace->SetValue(IdentifierOf(space));
    mPathObject->SetValue(IdentifierOf(pathObject));
    mTarget = target;
    mRadius = radius;
    mStayAwayFromWalls = stayAwayFromWalls;
}

// Looks the space up anew at each call, so this component keeps no handle to the space object
// between calls, only the reference.
Handle<NavigationSpaceComponent> NavigationComponent::FindSpace(Handle<GameObject>& spaceObject) const
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    spaceObject = scene.Valid() ? scene->FindObjectByReference(mSpace) : Handle<GameObject>();
    return spaceObject.Valid() ? spaceObject->GetComponent<NavigationSpaceComponent>()
                               : Handle<NavigationSpaceComponent>();
}

void NavigationComponent::CreatePath(const Handle<GameObject>& character)
{
    Handle<GameObject> spaceObject;
    const Handle<NavigationSpaceComponent> space = FindSpace(spaceObject);
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    const Handle<GameObject> pathObject =
        scene.Valid() ? scene->FindObjectByReference(mPathObject) : Handle<GameObject>();
    const Handle<PathComponent> path =
        pathObject.Valid() ? pathObject->GetComponent<PathComponent>() : Handle<PathComponent>();
    // With a piece missing nothing is written: the old points, their end and the noted version
    // stay as they were.
    if (!character.Valid() || !space.Valid() || !path.Valid()) {
        return;
    }
    const Vector2 start = character->LocalToWorldSpace(Vector2::ZERO);
    // Refreshed before the search, so that the path and the version noted below belong to the same
    // state of the space.
    space->Refresh(spaceObject);
    std::vector<Vector2> points;
    if (!space->FindPath(start, mTarget, mRadius, mStayAwayFromWalls, points)) {
        DebugManager::ReportDesignerError(GetPool(),
                                          "** The navigation space '%s' has nowhere for '%s' to stand, so it stays in "
                                          "place.",
                                          ObjectNameOf(spaceObject), ObjectNameOf(character));
        // Two equal points make a path of no length that ends where the character stands, so
        // Arrived holds as long as it has not moved.
        points.assign(2, start);
    }
    path->SetPoints(pathObject, points);
    mPathEnd = points.back();
    mSpaceVersion = space->GetVersion();
    // A walking follower starts the new path from its beginning; a stopped
    // one stays stopped: a designer or a Follow Path action starts it.
    if (const Handle<FollowPathComponent> follower = character->GetComponent<FollowPathComponent>();
        follower.Valid() && follower->Playing()) {
        follower->Rewind();
    }
}

void NavigationComponent::RebuildPathIfSpaceChanged(const Handle<GameObject>& character)
{
    Handle<GameObject> spaceObject;
    const Handle<NavigationSpaceComponent> space = FindSpace(spaceObject);
    if (!space.Valid()) {
        return;
    }
    space->Refresh(spaceObject);
    if (space->GetVersion() != mSpaceVersion) {
        CreatePath(character);
    }
}

bool NavigationComponent::Arrived(const Handle<GameObject>& character) const
{
    // Compares squares, which saves a root: the limit of 1e-4 means within 0.01 world units of the
    // last point written.
    return character.Valid() &&
           (character->LocalToWorldSpace(Vector2::ZERO) - mPathEnd).LengthSquared() <= kArrivedDistanceSquared;
}

} // namespace KS
