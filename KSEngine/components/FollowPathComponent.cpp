#include "components/FollowPathComponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "components/PathComponent.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SplinePoint.h"

namespace KS {

namespace {

std::vector<Vector2> PointsOf(const PathComponent& path)
{
    std::vector<Vector2> points;
    for (int32_t i = 0; i < path.GetPointCount(); ++i) {
        points.push_back(path.GetPoint(i)->GetPosition());
    }
    return points;
}

float LengthOf(const std::vector<Vector2>& points)
{
    float length = 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        length += std::sqrt((points[i + 1] - points[i]).LengthSquared());
    }
    return length;
}

} // namespace

void FollowPathComponent::Init()
{
    mSpeed = ValueReference(1.0);
    mSpeedUnits = kPathsPerSecond;
    mProgress = -1.0f;
    mTargetPath = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
}

void FollowPathComponent::Shutdown()
{
    mTargetPath.Clear();
    GameComponent::Shutdown();
}

void FollowPathComponent::Play()
{
    mProgress = std::max(mProgress, 0.0f);
}

void FollowPathComponent::Rewind()
{
    if (mProgress >= 0.0f) {
        mProgress = 0.0f;
    }
}

void FollowPathComponent::Reset()
{
    mProgress = -1.0f;
}

Handle<PathComponent> FollowPathComponent::GetPathComponent() const
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    const Handle<GameObject> object = scene.Valid() ? scene->FindObjectByReference(mTargetPath) : Handle<GameObject>();
    return object.Valid() ? object->GetComponent<PathComponent>() : Handle<PathComponent>();
}

void FollowPathComponent::Advance(float dt)
{
    if (!Playing()) {
        return;
    }
    const double v = mSpeed.Get(GetPool()) * double(dt);
    if (mSpeedUnits != kWorldUnitsPerSecond) {
        mProgress = std::min(float(mProgress + v), 1.0f);
        return;
    }
    const Handle<PathComponent> path = GetPathComponent();
    const float length = path.Valid() ? LengthOf(PointsOf(*path)) : 0.0f;
    mProgress = length > 0.0f ? std::min(float(mProgress + v / length), 1.0f) : 1.0f;
}

Vector2 FollowPathComponent::GetValue() const
{
    const Handle<PathComponent> path = GetPathComponent();
    if (!path.Valid() || path->GetPointCount() == 0) {
        return Vector2::ZERO;
    }
    const std::vector<Vector2> points = PointsOf(*path);
    if (mProgress >= 1.0f) {
        return points.back();
    }
    float remaining = std::clamp(mProgress, 0.0f, 1.0f) * LengthOf(points);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector2 chord = points[i + 1] - points[i];
        const float length = std::sqrt(chord.LengthSquared());
        if (remaining < length) {
            return points[i] + chord * (remaining / length);
        }
        remaining -= length;
    }
    return points.back();
}

} // namespace KS
