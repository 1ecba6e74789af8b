#include "components/PathComponent.h"

#include "core/ObjectTracker.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

Object* PathComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<PathComponent>(pool);
}

void PathComponent::Init()
{
    mColor = Color::BLACK;
}

void PathComponent::Shutdown()
{
    mPoints.clear();
    TypedComponent<'PTHC'>::Shutdown();
}

Handle<SplinePoint> PathComponent::GetPoint(int32_t index) const
{
    if (index < 0 || index >= GetPointCount()) {
        return Handle<SplinePoint>();
    }
    return mPoints[size_t(index)];
}

void PathComponent::SetPoints(const Handle<GameObject>& pathObject, const std::vector<Vector2>& positions)
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid() || !pathObject.Valid()) {
        return;
    }
    while (mPoints.size() > positions.size()) {
        DestroyPoint(scene, mPoints.back());
        mPoints.pop_back();
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        if (i < mPoints.size()) {
            mPoints[i]->SetPosition(positions[i]);
        } else {
            mPoints.push_back(CreatePoint(scene, pathObject, positions[i]));
        }
    }
}

Handle<SplinePoint> PathComponent::CreatePoint(const Handle<Scene>& scene, const Handle<GameObject>& pathObject,
                                               const Vector2& position) const
{
    Handle<GameObject> object(ObjectTracker::GetInstance()->CreateObject<GameObject>(GetPool()));
    object->GetName()->Set("Spline Point");
    object->Individualize();
    object->SetParent(pathObject, pathObject->GetChildCount());
    // Placed before it joins the scene: during a frame it joins only at the frame's end.
    object->SetPosition(position);
    scene->AddObject(object);
    Handle<SplinePoint> point(ObjectTracker::GetInstance()->CreateObject<SplinePoint>(GetPool()));
    point->SetPositionGameObject(object->GetIdentifier());
    return point;
}

void PathComponent::DestroyPoint(const Handle<Scene>& scene, const Handle<SplinePoint>& point) const
{
    if (point.Valid()) {
        scene->RemoveObject(scene->FindObjectByReference(point->GetAnchor()));
    }
}

} // namespace KS
