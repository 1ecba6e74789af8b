/*
 * Keeps a NavigationGrid in step with a list of region objects and a minimum gap, which come from
 * an archive, from edited fields or from the setters. Refresh gathers the regions' world polygons,
 * compares them and the cell size with those of the last build, and builds again only on a
 * difference, raising the version. FindPath searches whatever grid the last Refresh left, so a
 * caller that needs current regions refreshes first. Edits to the regions or the gap reach the
 * grid only through a later Refresh.
 */
#include "components/NavigationSpaceComponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/DebugManager.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/StructDescription.h"
#include "data/ObjectReferenceIDs.h"
#include "data/ValueReferenceEntry.h"
#include "scene/GameObject.h"
#include "scene/ObjectName.h"
#include "scene/ResolveGameObjectReference.h"

namespace KS {

namespace {

// The order must match kFields, because these values index both that table and the cells.
enum Field : int32_t { kRegionsField, kGapField, kFieldCount };

constexpr FieldInfo kFields[] = {
    {.id = 'NSRG', .label = "Regions", .type = FieldType::kObjectReference,
     .maxElementCount = NavigationSpaceComponent::kMaxRegions},
    {.id = 'NSGP', .label = "Minimum Gap", .type = FieldType::kFloat},
};
const StructDescription sDescription{'NVSP', "Navigation Space", nullptr, kFieldCount, kFields};

constexpr int32_t kGapEntry = 'NSGP';
constexpr int32_t kListEntry = 'NSRL';
constexpr int32_t kRegionEntry = 'NSRG';

} // namespace

Object* NavigationSpaceComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<NavigationSpaceComponent>(pool);
}

void NavigationSpaceComponent::Init()
{
    mMinimumGap = ValueReference(kDefaultGap);
    // No positive gap gives a cell size of -1, so the first Refresh builds even when there are no
    // regions to compare.
    mLastCellSize = -1.0f;
    mVersion = 0;
    mLastRefreshFrame = -1;
    mRegions.clear();
}

const StructDescription* NavigationSpaceComponent::Describe() const
{
    return &sDescription;
}

void NavigationSpaceComponent::AddRegion(uint64_t value)
{
    mRegions.push_back(GameObjectReference::CreateMonitoredReference(value, GetPool()));
}

// ---------------------------------------------------------------------------
// Archive

int32_t NavigationSpaceComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& a = *archive;
    ValueReferenceEntry::Add(a, kGapEntry, entry, mMinimumGap);
    const int32_t list = AddChildValue(a, kListEntry, entry, int32_t(mRegions.size()));
    // Without the list entry the regions have no parent to go under; the component's entry is
    // still returned, with the gap alone.
    if (list < 0) {
        return entry;
    }
    for (const Handle<GameObjectReference>& region : mRegions) {
        AddChildObjectReference(a, kRegionEntry, list, region);
    }
    return entry;
}

void NavigationSpaceComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& a = *archive;
    ValueReferenceEntry::Read(a, entry, kGapEntry, mMinimumGap, GetPool());
    mRegions.clear();
    const int32_t list = a.FindChildIDByType(kListEntry, entry);
    if (list < 0) {
        return;
    }
    // One reference per child, however many the count child claims, and no
    // more than the list holds: each region costs a pass over its cells.
    const int32_t count = std::min(a.GetChildCount(list), kMaxRegions);
    for (int32_t n = 0; n < count; ++n) {
        // A child without a whole payload still adds an empty reference, so the regions after it
        // keep their positions.
        uint64_t value = GameObjectReference::kNone;
        if (const uint8_t* payload = GetArchivePayload(a, a.GetChildID(list, n), sizeof(value)); payload != nullptr) {
            std::memcpy(&value, payload, sizeof(value));
        }
        AddRegion(value);
    }
}

// ---------------------------------------------------------------------------
// Fields

void NavigationSpaceComponent::FillFields(FieldInstance* cells)
{
    FieldInstance& regions = cells[kRegionsField];
    // Shows no more regions than the caller's element array can hold, and none when there is no
    // array.
    const int32_t shown = regions.value.elements != nullptr
                              ? std::min(int32_t(mRegions.size()), regions.elementCapacity)
                              : 0;
    regions.elementCount = shown;
    for (int32_t i = 0; i < shown; ++i) {
        regions.value.elements[i].value.objectID = GetObjectIDFromReference(mRegions[size_t(i)], GetPool());
    }
    mMinimumGap.InitFieldInstance(cells[kGapField], kFields[kGapField]);
}

void NavigationSpaceComponent::ApplyFields(const FieldInstance* cells)
{
    const FieldInstance& regions = cells[kRegionsField];
    if (regions.modified != 0) {
        const size_t count = size_t(GetUsedElementCount(regions));
        // Surplus references are dropped from the end and missing ones appended empty, then every
        // one is pointed at its element's object. Going from 5 regions to 3 keeps the first three
        // reference objects and retargets them.
        mRegions.resize(std::min(mRegions.size(), count));
        while (mRegions.size() < count) {
            AddRegion(GameObjectReference::kNone);
        }
        for (size_t i = 0; i < count; ++i) {
            SetGameObjectReferenceFromObjectID(mRegions[i], regions.value.elements[i].value.objectID);
        }
    }
    mMinimumGap.UpdateByFieldInstance(cells[kGapField], kFields[kGapField], GetPool());
}

// ---------------------------------------------------------------------------
// The grid

void NavigationSpaceComponent::GatherRegions(const Handle<GameObject>& space, std::vector<Region>& regions) const
{
    regions.clear();
    regions.reserve(mRegions.size());
    // A missing or disabled object still takes a place, as an empty region. The list thus stays
    // parallel to mRegions, and enabling or disabling an object with bounds shows up as a changed
    // polygon in RegionsMatch.
    for (const Handle<GameObjectReference>& reference : mRegions) {
        const Handle<GameObject> object = ResolveGameObjectReference(space, reference);
        regions.push_back(object.Valid() && object->GetEnabled() ? object->LocalToWorldSpace(object->GetBounds())
                                                                 : Region{});
    }
}

// Compares by position, so the same polygons in another order count as a change.
bool NavigationSpaceComponent::RegionsMatch(const std::vector<Region>& regions) const
{
    if (regions.size() != mLastRegions.size()) {
        return false;
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        // Bitwise-equal points count too: a point that is not a number never
        // compares equal, and would rebuild the grid every frame.
        const std::vector<Vector2>& points = regions[i].points;
        const std::vector<Vector2>& last = mLastRegions[i].points;
        // The empty test comes first because memcmp must not be given the null pointer that an
        // empty vector's data may return.
        const bool sameBits = points.size() == last.size() &&
                              (points.empty() || std::memcmp(points.data(), last.data(),
                                                             points.size() * sizeof(Vector2)) == 0);
        if (!sameBits && !regions[i].Equals(mLastRegions[i])) {
            return false;
        }
    }
    return true;
}

void NavigationSpaceComponent::Refresh(const Handle<GameObject>& space)
{
    const int32_t frame = RootServices::FrameNumberOf(GetPool());
    if (frame == mLastRefreshFrame) {
        return;
    }
    // Recorded before the comparison, so further calls in this frame return at once even when
    // nothing was rebuilt. A region that moves later in the frame is picked up by the next frame's
    // Refresh.
    mLastRefreshFrame = frame;
    std::vector<Region> regions;
    GatherRegions(space, regions);
    const double gap = mMinimumGap.Get(GetPool());
    // A gap that is not a number builds nothing, as 0 does; kept as 0 so it
    // compares equal next frame instead of rebuilding every frame.
    const float scaled = float(gap * double(kCellsPerGap));
    // The default gap of 20 gives cells of about 13.2 world units.
    const float cellSize = std::isnan(scaled) ? 0.0f : scaled;
    if (cellSize == mLastCellSize && RegionsMatch(regions)) {
        return;
    }
    // A grid that is too large is left cleared, so path searches fail until the regions or the gap
    // change.
    if (mGrid.Build(regions, cellSize) == NavigationGrid::kTooLarge) {
        DebugManager::ReportDesignerError(GetPool(),
                                          "** The navigation space '%s' is too large to prepare at a minimum gap of "
                                          "%g. Use a larger minimum gap, or a smaller space.",
                                          ObjectNameOf(space), gap);
    }
    // Runs after a failed build too: remembering the rejected input keeps the error from being
    // reported again every frame, and the new version tells walkers that the old grid is gone.
    mLastRegions = std::move(regions);
    mLastCellSize = cellSize;
    ++mVersion;
}

bool NavigationSpaceComponent::FindPath(const Vector2& start, const Vector2& target, float radius,
                                        bool stayAwayFromWalls, std::vector<Vector2>& path)
{
    return mGrid.FindPath(start, target, radius, stayAwayFromWalls, path);
}

} // namespace KS
