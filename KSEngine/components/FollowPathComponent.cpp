/*
 * Carries a follower along another object's path as a single number, the progress: below 0 while
 * stopped, and from 0 to 1 along the chords between the path's points. Play starts it, Advance
 * raises it by speed and time, and GetValue turns it into a position. The path is looked up
 * through the target reference whenever it is needed, so no points or length are kept between
 * calls.
 */
#include "components/FollowPathComponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "components/ComponentArchive.h"
#include "components/PathComponent.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/ValueReferenceEntry.h"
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

// Zero for fewer than two points. Testing i + 1 keeps the bound from wrapping round on an empty
// list.
float LengthOf(const std::vector<Vector2>& points)
{
    float length = 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        length += std::sqrt((points[i + 1] - points[i]).LengthSquared());
    }
    return length;
}

} // namespace

Object* FollowPathComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<FollowPathComponent>(pool);
}

void FollowPathComponent::Init()
{
    mLoopType = 0;
    mRewindWhenDisabled = false;
    mSpeed = ValueReference(1.0);
    mSpeedUnits = kPathsPerSecond;
    mProgress = -1.0f;
    mTargetPath = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
}

int32_t FollowPathComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& a = *archive;
    AddChildValue(a, 'FPLP', entry, mLoopType);
    AddChildFlag(a, 'FPRW', entry, mRewindWhenDisabled);
    ValueReferenceEntry::Add(a, 'FPSP', entry, mSpeed);
    AddChildValue(a, 'FPSU', entry, mSpeedUnits);
    AddChildObjectReference(a, 'FPTG', entry, mTargetPath);
    return entry;
}

void FollowPathComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& a = *archive;
    mLoopType = 0;
    ReadChildValue(a, 'FPLP', entry, mLoopType);
    mRewindWhenDisabled = ReadChildFlag(a, 'FPRW', entry, false);
    ValueReferenceEntry::Read(a, entry, 'FPSP', mSpeed, GetPool());
    mSpeedUnits = kPathsPerSecond;
    ReadChildValue(a, 'FPSU', entry, mSpeedUnits);
    ReadChildObjectReference(a, 'FPTG', entry, mTargetPath);
    if (RootServices(GetPool()).IsPlayer()) {
        Play();
    }
}

void FollowPathComponent::Shutdown()
{
    mTargetPath.Clear();
    GameComponent::Shutdown();
}

void FollowPathComponent::Play()
{
    // A follower already under way keeps its progress, so a second call does not send it back to
    // the start.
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
    // Any unit other than world units counts as paths, and the step needs no length: speed 0.5 for
    // 0.1 seconds adds 0.05.
    if (mSpeedUnits != kWorldUnitsPerSecond) {
        mProgress = std::min(float(mProgress + v), 1.0f);
        return;
    }
    const Handle<PathComponent> path = GetPathComponent();
    const float length = path.Valid() ? LengthOf(PointsOf(*path)) : 0.0f;
    // World units are divided by the length: speed 100 for 0.5 seconds on a path 200 long adds
    // 0.25. With no path or no length the progress goes straight to the end.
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
    // The distance to cover is used up chord by chord. For (0, 0), (10, 0), (10, 30) at progress
    // 0.5 it is 20 of 40: the first chord takes 10, and the other 10 are a third of the second,
    // giving (10, 10).
    float remaining = std::clamp(mProgress, 0.0f, 1.0f) * LengthOf(points);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector2 chord = points[i + 1] - points[i];
        const float length = std::sqrt(chord.LengthSquared());
        // A chord between equal points has length 0 and fails this test, so the division below
        // never meets a zero.
        if (remaining < length) {
            return points[i] + chord * (remaining / length);
        }
        remaining -= length;
    }
    return points.back();
}

} // namespace KS
