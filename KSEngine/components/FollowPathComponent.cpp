#include "components/FollowPathComponent.h"

#include <cmath>

#include "components/ComponentArchive.h"
#include "components/ComponentArchiveFields.h"
#include "components/PathComponent.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

using F = ComponentArchiveFields;

enum Cell { kPathCell, kLoopCell, kSpeedCell, kUnitsCell, kRewindCell, kCellCount };

constexpr int32_t kPathTag = 'FPTG';
constexpr int32_t kLoopTag = 'FPLP';
constexpr int32_t kSpeedTag = 'FPSP';
constexpr int32_t kUnitsTag = 'FPSU';
constexpr int32_t kRewindTag = 'FPRW';

const char* const kLoops[] = {"Once", "Loop", "Ping Pong"};
const char* const kUnits[] = {"Paths Per Second", "World Units Per Second"};

constexpr FieldInfo kFields[kCellCount] = {
    {.id = kPathTag, .label = "Target Path", .type = FieldType::kObjectReference},
    {.id = kLoopTag, .label = "Loop Type", .type = FieldType::kStringList, .options = kLoops, .optionCount = 3},
    {.id = kSpeedTag, .label = "Speed", .type = FieldType::kFloat},
    {.id = kUnitsTag, .label = "Speed Units", .type = FieldType::kStringList, .options = kUnits, .optionCount = 2},
    {.id = kRewindTag, .label = "Rewind When Disabled", .type = FieldType::kBoolean},
};
const StructDescription kDescription{'FOPA', "Follow Path", nullptr, kCellCount, kFields};

constexpr float kEndTolerance = 1e-5f;
// The bisection stops once its bracketing points are this close (squared).
constexpr float kSearchPrecision = 0.0001f;

} // namespace

Object* FollowPathComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<FollowPathComponent>(pool);
}

void FollowPathComponent::Init()
{
    mLoopType = kOnce;
    mSpeed = ValueReference(1.0);
    mSpeedUnits = kPathsPerSecond;
    mTargetPath = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mProgress = -1.0f;
    mRewindWhenDisabled = false;
    mPaused = false;
}

void FollowPathComponent::Shutdown()
{
    mTargetPath.Clear();
    TypedComponent<'FOPA'>::Shutdown();
}

const StructDescription* FollowPathComponent::Describe() const
{
    return &kDescription;
}

FieldInstance* FollowPathComponent::GetInfo(bool copy)
{
    FieldInstance* cells = GameComponent::GetInfo(copy);
    if (cells != nullptr) {
        cells[kPathCell].pickerKind = kPathPickerBehaviour;
    }
    return cells;
}

// ---------------------------------------------------------------------------
// Playback

void FollowPathComponent::Play()
{
    if (mProgress < 0.0f) {
        mProgress = 0.0f;
    }
    mPaused = false;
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
    mPaused = false;
}

bool FollowPathComponent::Complete() const
{
    return mProgress < 0.0f || (mLoopType == kOnce && mProgress > 1.0f);
}

void FollowPathComponent::Advance(float seconds)
{
    // Paths per second need no path.
    Advance(seconds, mSpeedUnits == kWorldUnitsPerSecond ? GetPathComponent() : Handle<PathComponent>());
}

void FollowPathComponent::Advance(float seconds, const Handle<PathComponent>& path)
{
    if (mPaused) {
        return;
    }
    const double step = mSpeed.Get(GetPool()) * double(seconds);
    if (mSpeedUnits == kWorldUnitsPerSecond) {
        AdvanceByDistance(float(step), path);
    } else {
        mProgress = float(double(mProgress) + step);
    }
}

bool FollowPathComponent::IsForward(int32_t lap) const
{
    return !(mLoopType == kPingPong && lap % 2 != 0);
}

Vector2 FollowPathComponent::GetPathPosition(const PathComponent& path, bool forward, float t) const
{
    return path.GetPositionOnPath(forward ? t : 1.0f - t);
}

Handle<PathComponent> FollowPathComponent::GetPathComponent() const
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    return scene.Valid() ? GetPathComponent(*scene) : Handle<PathComponent>();
}

Handle<PathComponent> FollowPathComponent::GetPathComponent(const Scene& scene) const
{
    Handle<GameObject> object = scene.FindObjectByReference(mTargetPath);
    return object.Valid() ? object->GetComponent<PathComponent>() : Handle<PathComponent>();
}

Vector2 FollowPathComponent::GetValue() const
{
    return GetValue(GetPathComponent());
}

Vector2 FollowPathComponent::GetValue(const Handle<PathComponent>& path) const
{
    float t = mProgress;
    if (t >= 1.0f || std::fabs(t - 1.0f) < kEndTolerance) {
        const float whole = std::floor(t);
        const float fraction = t - whole;
        switch (mLoopType) {
        case kOnce: t = 1.0f; break;
        case kLoop: t = fraction; break;
        case kPingPong: t = std::fmod(whole, 2.0f) != 0.0f ? 1.0f - fraction : fraction; break;
        default: break;
        }
    }
    return path.Valid() ? path->GetPositionOnPath(t) : Vector2::ZERO;
}

void FollowPathComponent::AdvanceByDistance(float distance)
{
    AdvanceByDistance(distance, GetPathComponent());
}

void FollowPathComponent::AdvanceByDistance(float distance, const Handle<PathComponent>& path)
{
    const float lapStart = std::floor(mProgress);
    if (!path.Valid()) {
        // Without a path the pass counts as done.
        mProgress = lapStart + 1.0f;
        return;
    }
    const int32_t points = path->GetPointCount();
    const int32_t nodes = points >= 3 ? points : 2;
    const float segments = float(nodes - 1);
    // A lap count past what an int holds reads as even; it only picks a direction.
    const int32_t lap = lapStart < 2147483520.0f ? int32_t(lapStart) : 0;
    const bool forward = IsForward(lap);
    float f = mProgress - lapStart;
    const int32_t segment = std::min(int32_t(f * segments), nodes - 2);
    Vector2 from = GetPathPosition(*path, forward, f);
    float t = f;
    if (distance > 0.0f) {
        // Chord by chord to the segment ends, bisecting inside the chord that is too long.
        for (int32_t k = segment + 1;; ++k) {
            const float u = float(k) / segments;
            const Vector2 to = GetPathPosition(*path, forward, u);
            const float chord = std::sqrt((to - from).LengthSquared());
            if (distance < chord) {
                t = SearchPathDistance(*path, forward, f, from, u, to, distance);
                break;
            }
            from = to;
            distance -= chord;
            if (!(distance > 0.0f) || float(k) >= segments) {
                t = u;  // used up, or the end of the pass: the rest is dropped
                break;
            }
            f = u;
        }
    }
    mProgress = lapStart + t;
}

float FollowPathComponent::SearchPathDistance(const PathComponent& path, bool forward, float lo, const Vector2& start,
                                              float hi, const Vector2& end, float distance) const
{
    const float reach = distance * distance;
    Vector2 low = start;
    Vector2 high = end;
    do {
        const float middle = (lo + hi) * 0.5f;
        // The interval no longer splits in single precision.
        if (lo >= middle || middle >= hi) {
            return lo;
        }
        const Vector2 point = GetPathPosition(path, forward, middle);
        if ((point - start).LengthSquared() <= reach) {
            lo = middle;
            low = point;
        } else {
            hi = middle;
            high = point;
        }
    } while ((high - low).LengthSquared() > kSearchPrecision);
    return lo;
}

// ---------------------------------------------------------------------------
// Archive and fields

int32_t FollowPathComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    F::WriteInteger(out, kLoopTag, entry, mLoopType);
    F::WriteFlag(out, kRewindTag, entry, mRewindWhenDisabled);
    F::WriteNumber(out, kSpeedTag, entry, mSpeed);
    F::WriteInteger(out, kUnitsTag, entry, mSpeedUnits);
    AddChildObjectReference(out, kPathTag, entry, mTargetPath);
    return entry;
}

void FollowPathComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    mLoopType = F::ReadInteger(in, kLoopTag, entry, kOnce);
    mRewindWhenDisabled = F::ReadFlag(in, kRewindTag, entry, false);
    F::ReadNumber(in, kSpeedTag, entry, 0.0, GetPool(), mSpeed);
    mSpeedUnits = F::ReadInteger(in, kUnitsTag, entry, kPathsPerSecond);
    ReadChildObjectReference(in, kPathTag, entry, mTargetPath);
    // Followers saved in a scene start as a running game loads it; the editor leaves them stopped.
    if (RootServices(GetPool()).IsPlayer()) {
        Play();
    }
}

void FollowPathComponent::FillFields(FieldInstance* cells)
{
    cells[kPathCell].value.objectID = GetObjectIDFromReference(mTargetPath, GetPool());
    cells[kLoopCell].value.intValue = mLoopType;
    mSpeed.InitFieldInstance(cells[kSpeedCell], kFields[kSpeedCell]);
    cells[kUnitsCell].value.intValue = mSpeedUnits;
    cells[kRewindCell].value.boolValue = mRewindWhenDisabled ? 1 : 0;
}

void FollowPathComponent::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTargetPath, cells[kPathCell].value.objectID);
    mLoopType = cells[kLoopCell].value.intValue;
    mSpeed.UpdateByFieldInstance(cells[kSpeedCell], kFields[kSpeedCell], GetPool());
    mSpeedUnits = cells[kUnitsCell].value.intValue;
    mRewindWhenDisabled = cells[kRewindCell].value.boolValue != 0;
}

} // namespace KS
