#pragma once

#include <cstdint>
#include <vector>

#include "components/NavigationGrid.h"
#include "core/Handle.h"
#include "core/Region.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;

// The walkable area of a scene: the world-space bounds of up to 256 region
// objects, sampled on a grid whose cells are two thirds of the minimum gap.
// The grid is rebuilt on demand, at most once a frame, and only when the
// regions or the gap changed; each rebuild raises the version, which tells
// walkers that their paths are stale. No processor serves it.
class NavigationSpaceComponent : public TypedComponent<'NVSP'> {
public:
    static constexpr int32_t kMaxRegions = 256;
    static constexpr double kDefaultGap = 20.0;
    static constexpr float kCellsPerGap = 0.66f;

    static Object* Factory(int32_t pool);

    void Init() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Brings the grid up to date with the regions as seen from the space object.
    void Refresh(const Handle<GameObject>& space);
    // One world-space polygon per reference; empty for a missing or disabled object.
    void GatherRegions(const Handle<GameObject>& space, std::vector<Region>& regions) const;
    bool RegionsMatch(const std::vector<Region>& regions) const;
    bool FindPath(const Vector2& start, const Vector2& target, float radius, bool stayAwayFromWalls,
                  std::vector<Vector2>& path);

    const std::vector<Handle<GameObjectReference>>& GetRegions() const { return mRegions; }
    // Appends a monitored reference holding the value.
    void AddRegion(uint64_t value);
    const ValueReference& GetMinimumGap() const { return mMinimumGap; }
    void SetMinimumGap(const ValueReference& gap) { mMinimumGap = gap; }
    const NavigationGrid& GetGrid() const { return mGrid; }
    int32_t GetVersion() const { return mVersion; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    std::vector<Handle<GameObjectReference>> mRegions;  // monitored, in order
    ValueReference mMinimumGap;                         // world units
    NavigationGrid mGrid;
    std::vector<Region> mLastRegions;                   // what the grid was last built from
    float mLastCellSize = -1.0f;                        // -1 before the first build
    int32_t mVersion = 0;                               // builds so far
    int32_t mLastRefreshFrame = -1;                     // frame of the last Refresh; -1 before
};

} // namespace KS
