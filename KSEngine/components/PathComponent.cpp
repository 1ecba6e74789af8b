/*
 * Keeps an ordered list of spline points, each tied by identifier to an anchor object in the
 * scene, and evaluates a Catmull-Rom curve through them. World positions are read from the points
 * at most once per frame through a stamped cache, which SetSplineChanged can invalidate early. The
 * editing methods change the list and, where they create or destroy points, the anchor objects
 * along with it, then call MarkChanged. UpdatePoints works the other way round and fits the list
 * to anchors that already exist.
 */
#include "components/PathComponent.h"

#include <algorithm>
#include <cmath>

#include "components/ComponentArchiveFields.h"
#include "components/DiscardComponentMesh.h"
#include "components/EditHistory.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

using F = ComponentArchiveFields;

// These index both kFields and the cell arrays in FillFields and ApplyFields, so the order here
// must match the order of kFields.
enum Cell { kPointsCell, kDrawCell, kThicknessCell, kColorCell, kCellCount };

constexpr int32_t kPointEntry = 'SPVI';
constexpr int32_t kDrawTag = 'RNDR';
constexpr int32_t kThicknessTag = 'THIC';
constexpr int32_t kColorTag = 'COLR';
// The value FillFields writes to the Draw cell of a drawn path; thickness and colour are shown for
// it alone.
constexpr int32_t kWhenDrawn[] = {1};

constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'PSCP', .label = "Control Points", .type = FieldType::kLabel,
     .maxElementCount = PathComponent::kMaxListedPoints},
    {.id = kDrawTag, .label = "Draw", .type = FieldType::kBoolean},
    {.id = kThicknessTag, .label = "Thickness", .type = FieldType::kFloat, .showIfField = kDrawTag,
     .showIfValues = kWhenDrawn, .showIfValueCount = 1},
    {.id = kColorTag, .label = "Color", .type = FieldType::kColor, .showIfField = kDrawTag,
     .showIfValues = kWhenDrawn, .showIfValueCount = 1},
};
const StructDescription kDescription{'PTHC', "Path", nullptr, kCellCount, kFields};

// Squared local distance a point must move to count as moved.
constexpr float kMoveTolerance = 0.001f;
// New points go this far right of the last one.
constexpr Vector2 kAppendOffset{100.0f, 0.0f};

Handle<Scene> CurrentScene(int32_t pool)
{
    return SceneManager::GetCurrentSceneOfPool(pool);
}

} // namespace

Object* PathComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<PathComponent>(pool);
}

// Colour, thickness and draw start at the same values Deserialize falls back to.
void PathComponent::Init()
{
    mColor = Color::BLACK;
    mThickness = ValueReference(1.0);
    mDraw = false;
    mPoints.clear();
    mControlPointHandle = false;
    mEditorSyncFrame = -1;
}

// Only the point handles are dropped; the anchor objects stay in the scene, since removing those
// is left to DestroyPoint.
void PathComponent::Shutdown()
{
    mPoints.clear();
    DiscardComponentMesh(*this);
    TypedComponent<'PTHC'>::Shutdown();
}

const StructDescription* PathComponent::Describe() const
{
    return &kDescription;
}

void PathComponent::SetThickness(const ValueReference& thickness)
{
    mThickness = thickness;
    MarkChanged();
}

void PathComponent::SetSplineChanged(bool changed)
{
    mSplineChanged = changed;
    if (changed) {
        // A stamp of -1 matches no real frame number, so the next read fetches the position again
        // even within the same frame. Passing false lowers the flag and leaves the cache alone.
        std::fill(mCacheStamps.begin(), mCacheStamps.end(), -1);
    }
}

// ---------------------------------------------------------------------------
// Positions

Vector2 PathComponent::CatmullRom(const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3, float u)
{
    // The four weights add up to 1 for any u, and the curve passes through the inner points: u = 0
    // gives p1 and u = 1 gives p2. At u = 0.5 the weights are -0.0625, 0.5625, 0.5625 and -0.0625,
    // so the outer points only bend the segment.
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float w0 = (2.0f * u2 - u3 - u) * 0.5f;
    const float w1 = (3.0f * u3 - 5.0f * u2 + 2.0f) * 0.5f;
    const float w2 = (-3.0f * u3 + 4.0f * u2 + u) * 0.5f;
    const float w3 = (u3 - u2) * 0.5f;
    return p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3;
}

Vector2 PathComponent::ReadPosition(size_t index, int32_t frame) const
{
    // A changed point count resets the whole cache. A reorder at the same count goes unnoticed
    // here and needs the stamps cleared through SetSplineChanged.
    if (mCacheStamps.size() != mPoints.size()) {
        mPositionCache.assign(mPoints.size(), Vector2::ZERO);
        mCacheStamps.assign(mPoints.size(), -1);
    }
    if (mCacheStamps[index] != frame) {
        const Handle<SplinePoint>& point = mPoints[index];
        // A null point reads as the origin, so it still takes part in the curve.
        mPositionCache[index] = point.Valid() ? point->GetPosition() : Vector2::ZERO;
        mCacheStamps[index] = frame;
    }
    return mPositionCache[index];
}

Vector2 PathComponent::GetPointPosition(int32_t index) const
{
    if (index < 0 || index >= GetPointCount()) {
        return Vector2::ZERO;
    }
    return CachedPosition(size_t(index), RootServices::FrameNumberOf(GetPool()));
}

Vector2 PathComponent::GetPositionOnPath(float t) const
{
    const size_t n = mPoints.size();
    if (n < 2) {
        return Vector2::ZERO;
    }
    // Callers keep t within 0 to 1; anything else (NaN too) must not index past the list.
    t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
    // t is spread evenly over the segments, not over the curve's length. With 4 points, t = 0.5
    // gives d = 1.5, so f = 1 and u = 0.5, halfway through the segment from point 1 to point 2. At
    // t = 1, f = 3 and u = 0, which yields the last point exactly.
    const size_t last = n - 1;
    const float d = t * float(last);
    const float whole = std::floor(d);
    const float u = d - whole;
    const size_t f = std::min(size_t(whole), last);
    const int32_t frame = RootServices::FrameNumberOf(GetPool());
    // At the ends a missing neighbour is replaced by the end point itself. Raising f to 1 before
    // subtracting keeps the unsigned index from wrapping when f is 0.
    return CatmullRom(CachedPosition(std::max<size_t>(f, 1) - 1, frame), CachedPosition(f, frame),
                      CachedPosition(std::min(f + 1, last), frame), CachedPosition(std::min(f + 2, last), frame), u);
}

// Compares local positions, so moving only the parent object does not count. A changed number of
// points counts as a move and takes a new snapshot of them all.
bool PathComponent::DidSplinePointsMove()
{
    auto localOf = [](const Handle<SplinePoint>& point) {
        return point.Valid() ? point->GetLocalPosition() : Vector2::ZERO;
    };
    if (mLastLocalPositions.size() != mPoints.size()) {
        mLastLocalPositions.resize(mPoints.size());
        std::transform(mPoints.begin(), mPoints.end(), mLastLocalPositions.begin(), localOf);
        return true;
    }
    bool moved = false;
    for (size_t i = 0; i < mPoints.size(); ++i) {
        const Vector2 now = localOf(mPoints[i]);
        // The tolerance is on the squared distance, so about 0.032 units. The stored position is
        // replaced only once that is passed, so slow drift adds up: two steps of 0.02 in one
        // direction give 0.0016 and count. The loop runs on after a hit to update the other points
        // too.
        if ((now - mLastLocalPositions[i]).LengthSquared() > kMoveTolerance) {
            mLastLocalPositions[i] = now;
            moved = true;
        }
    }
    return moved;
}

// ---------------------------------------------------------------------------
// Point editing

Handle<SplinePoint> PathComponent::GetPoint(int32_t index) const
{
    if (index < 0 || index >= GetPointCount()) {
        return Handle<SplinePoint>();
    }
    return mPoints[size_t(index)];
}

void PathComponent::AddPoint(const Handle<GameObject>& pathObject)
{
    if (!pathObject.Valid()) {
        return;
    }
    // On an empty list this asks for index -1 and gets a null handle, so the first point lands on
    // the path object itself.
    const Handle<SplinePoint> last = GetPoint(GetPointCount() - 1);
    const Vector2 position = last.Valid() ? last->GetPosition() + kAppendOffset : pathObject->GetPosition();
    InsertPoint(pathObject, GetPointCount(), position);
}

void PathComponent::InsertPoint(const Handle<GameObject>& pathObject, int32_t index, const Vector2& position)
{
    if (!pathObject.Valid() || !CurrentScene(GetPool()).Valid()) {
        return;
    }
    // The index serves first as the place among the path object's children, then as the place in
    // the point list.
    index = std::clamp(index, 0, pathObject->GetChildCount());
    Handle<SplinePoint> point = CreatePoint(pathObject, index, position);
    if (!point.Valid()) {
        return;
    }
    // Children that are no points can put the child index past the list.
    mPoints.insert(mPoints.begin() + std::min(index, GetPointCount()), point);
    MarkChanged();
    // In the editor the new anchor object is one undo step, recorded once the
    // point is in: the step finds the path as it will undo and redo it.
    if (Handle<EditHistory> history = EditHistoryOf(GetPool()); history.Valid()) {
        Handle<GameObject> object = CurrentScene(GetPool())->FindObjectByReference(point->GetAnchor());
        if (object.Valid()) {
            history->RecordCreatedObjects("Create Path Point Object", {object});
        }
        history->RefreshEditor();
    }
}

// Builds the anchor object and the point that refers to it, but leaves adding the point to mPoints
// to the caller.
Handle<SplinePoint> PathComponent::CreatePoint(const Handle<GameObject>& pathObject, int32_t childIndex,
                                               const Vector2& position)
{
    Handle<Scene> scene = CurrentScene(GetPool());
    if (!scene.Valid() || !pathObject.Valid()) {
        return Handle<SplinePoint>();
    }
    ObjectTracker& tracker = *ObjectTracker::GetInstance();
    Handle<GameObject> object(tracker.CreateObject<GameObject>(scene->GetPool()));
    // The parent is set before the position, because a local position only has meaning relative to
    // its parent.
    object->SetParent(pathObject, childIndex);
    object->GetName()->Set("Spline Point");
    object->SetLocalPosition(object->WorldToLocalSpace(position));
    scene->AddObject(object);
    Handle<SplinePoint> point(tracker.CreateObject<SplinePoint>(GetPool()));
    point->SetPositionGameObject(object->GetIdentifier());
    return point;
}

// Takes the anchor out of its parent and the scene. The point itself stays in mPoints, so callers
// must erase it afterwards.
void PathComponent::DestroyPoint(const Handle<SplinePoint>& point)
{
    Handle<Scene> scene = CurrentScene(GetPool());
    if (!scene.Valid() || !point.Valid()) {
        return;
    }
    Handle<GameObject> object = scene->FindObjectByReference(point->GetAnchor());
    if (object.Valid()) {
        object->SetParent(Handle<GameObject>(), -1);
        scene->RemoveObject(object);
    }
}

void PathComponent::RemovePoint(int32_t index)
{
    // A path keeps at least two points through this.
    if (index < 0 || index >= GetPointCount() || GetPointCount() < 3) {
        return;
    }
    DestroyPoint(mPoints[size_t(index)]);
    mPoints.erase(mPoints.begin() + index);
    MarkChanged();
}

// Points that already exist are moved and keep their anchors; surplus ones are destroyed from the
// back and lacking ones are appended. Unlike RemovePoint, this can leave fewer than two points.
void PathComponent::SetPoints(const Handle<GameObject>& pathObject, const std::vector<Vector2>& positions)
{
    if (!CurrentScene(GetPool()).Valid()) {
        return;
    }
    while (mPoints.size() > positions.size()) {
        DestroyPoint(mPoints.back());
        mPoints.pop_back();
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        if (i < mPoints.size()) {
            if (mPoints[i].Valid()) {
                mPoints[i]->SetPosition(positions[i]);
            }
            continue;
        }
        if (!pathObject.Valid()) {
            break;
        }
        Handle<SplinePoint> point = CreatePoint(pathObject, pathObject->GetChildCount(), positions[i]);
        if (!point.Valid()) {
            // Stopping here, instead of skipping one position, keeps every point at the index of
            // its position.
            break;
        }
        mPoints.push_back(point);
    }
    MarkChanged();
}

// Makes the list match the identifiers in content and order, reusing points where it can. With
// points A, B, C and identifiers C, A, the first pass moves C to the front, giving C, A, B; the
// second finds A in place; the final trim drops B.
void PathComponent::UpdatePoints(const std::vector<uint64_t>& identifiers)
{
    bool changed = false;
    for (size_t a = 0; a < identifiers.size(); ++a) {
        // Points before a are settled; a repeated identifier gets a point of its own.
        auto found = std::find_if(mPoints.begin() + std::min(a, mPoints.size()), mPoints.end(),
                                  [&](const Handle<SplinePoint>& point) {
                                      return point.Valid() && point->GetAnchor().Valid() &&
                                             point->GetAnchor()->GetValue() == identifiers[a];
                                  });
        Handle<SplinePoint> point;
        if (found == mPoints.end()) {
            point = Handle<SplinePoint>(ObjectTracker::GetInstance()->CreateObject<SplinePoint>(GetPool()));
            point->SetPositionGameObject(identifiers[a]);
            // A new point goes to the back first and is then moved to slot a by the same code that
            // reorders existing ones.
            mPoints.push_back(point);
            found = mPoints.end() - 1;
            changed = true;
        }
        const size_t at = size_t(found - mPoints.begin());
        if (at != a) {
            // The handle is copied out first, because erasing shifts the elements and invalidates
            // the iterator.
            point = *found;
            mPoints.erase(found);
            mPoints.insert(mPoints.begin() + std::ptrdiff_t(a), point);
            changed = true;
        }
    }
    if (mPoints.size() > identifiers.size()) {
        // Only the points go; their anchor objects are left in the scene.
        mPoints.resize(identifiers.size());
        changed = true;
    }
    if (changed) {
        MarkChanged();
    }
}

// ---------------------------------------------------------------------------
// Archive and fields

int32_t PathComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    for (const Handle<SplinePoint>& point : mPoints) {
        // A null point still gets an entry, left empty. Deserialize creates a point for each such
        // entry, so the number and order of points survive a round trip.
        const int32_t pointEntry = F::AddComponentEntry(out, kPointEntry, entry);
        if (point.Valid() && pointEntry >= 0) {
            point->Serialize(archive, pointEntry, exportFlag);
        }
    }
    F::WriteFlag(out, kDrawTag, entry, mDraw);
    F::WriteNumber(out, kThicknessTag, entry, mThickness);
    F::WriteColor(out, kColorTag, entry, mColor);
    return entry;
}

void PathComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    mPoints.clear();
    const int32_t children = in.GetChildCount(entry);
    for (int32_t i = 0; i < children; ++i) {
        // Children of other types are passed over, so the points need not be the entry's only
        // children.
        if (in.GetChildType(entry, i) != kPointEntry) {
            continue;
        }
        Handle<SplinePoint> point(ObjectTracker::GetInstance()->CreateObject<SplinePoint>(GetPool()));
        point->Deserialize(archive, in.GetChildID(entry, i));
        mPoints.push_back(point);
        MarkChanged();
    }
    mDraw = F::ReadFlag(in, kDrawTag, entry, false);
    F::ReadNumber(in, kThicknessTag, entry, 1.0, GetPool(), mThickness);
    mColor = F::ReadColor(in, kColorTag, entry, Color::BLACK);
}

void PathComponent::FillFields(FieldInstance* cells)
{
    FieldInstance& names = cells[kPointsCell];
    Handle<Scene> scene = CurrentScene(GetPool());
    // Bounded by the number of points, the room in the caller's array and the listing limit;
    // without an array nothing is listed.
    const int32_t listed = names.value.elements != nullptr
                               ? std::min({GetPointCount(), names.elementCapacity, kMaxListedPoints})
                               : 0;
    names.elementCount = listed;
    for (int32_t i = 0; i < listed; ++i) {
        const Handle<SplinePoint>& point = mPoints[size_t(i)];
        Handle<GameObject> object =
            scene.Valid() && point.Valid() ? scene->FindObjectByReference(point->GetAnchor()) : Handle<GameObject>();
        // A point whose anchor or name cannot be found gets an empty text, so the rows keep the
        // same indices as the points.
        names.value.elements[i].value.text =
            object.Valid() && object->GetName().Valid() ? object->GetName()->CString() : "";
    }
    cells[kDrawCell].value.boolValue = mDraw ? 1 : 0;
    mThickness.InitFieldInstance(cells[kThicknessCell], kFields[kThicknessCell]);
    const float colour[4] = {mColor.r, mColor.g, mColor.b, mColor.a};
    std::copy(colour, colour + 4, cells[kColorCell].value.color);
}

// The listed point names are not read back, so they are for display only. Among the values taken
// over here, only a modified thickness marks the path as changed.
void PathComponent::ApplyFields(const FieldInstance* cells)
{
    mDraw = cells[kDrawCell].value.boolValue != 0;
    // A new width needs a new line.
    if (cells[kThicknessCell].modified != 0) {
        MarkChanged();
    }
    mThickness.UpdateByFieldInstance(cells[kThicknessCell], kFields[kThicknessCell], GetPool());
    const float* colour = cells[kColorCell].value.color;
    mColor = Color{colour[0], colour[1], colour[2], colour[3]};
}

} // namespace KS
