#include "scene/HierarchyLinker.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "scene/GameObject.h"
#include "scene/GameObjectFinder.h"

namespace KS {

namespace {

constexpr size_t kOutside = std::numeric_limits<size_t>::max();

// The position of each parent inside the set, kOutside for one outside it or none.
std::vector<size_t> PositionsInSet(const std::vector<Handle<GameObject>>& objects,
                                   const std::vector<Handle<GameObject>>& parents)
{
    std::vector<std::pair<const GameObject*, size_t>> byAddress;
    byAddress.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        byAddress.emplace_back(objects[i].Get(), i);
    }
    std::sort(byAddress.begin(), byAddress.end());
    std::vector<size_t> up(objects.size(), kOutside);
    for (size_t i = 0; i < parents.size(); ++i) {
        if (!parents[i].Valid()) {
            continue;
        }
        const std::pair<const GameObject*, size_t> key{parents[i].Get(), 0};
        auto found = std::lower_bound(byAddress.begin(), byAddress.end(), key);
        if (found != byAddress.end() && found->first == key.first) {
            up[i] = found->second;
        }
    }
    return up;
}

// A child saved without an index goes after those with one.
int64_t PlacementKey(int32_t savedIndex)
{
    return savedIndex < 0 ? std::numeric_limits<int64_t>::max() : savedIndex;
}

} // namespace

void HierarchyLinker::Link(const std::vector<Handle<GameObject>>& objects, const GameObjectFinder& finder)
{
    const size_t count = objects.size();
    std::vector<Handle<GameObject>> parents(count);
    for (size_t i = 0; i < count; ++i) {
        GameObject& object = *objects[i];
        object.SetParentPointer(Handle<GameObject>());
        if (object.mDetails->parentIdentifier == 0) {
            continue;
        }
        parents[i] = finder.FindByIdentifier(object.mDetails->parentIdentifier);
        if (!parents[i].Valid()) {
            object.mDetails->parentIdentifier = 0;
        }
    }
    std::vector<size_t> up = PositionsInSet(objects, parents);
    auto refuse = [&](size_t i) {
        objects[i]->RefuseCyclicParent();
        parents[i].Clear();
        up[i] = kOutside;
    };

    // Each walk follows links until it meets a finished object, one outside
    // the set or its own path: then a cycle, whose member latest in set order
    // is the one whose link would close it.
    enum : uint8_t { kUnseen, kOnWalk, kDone };
    std::vector<uint8_t> state(count, kUnseen);
    std::vector<size_t> walk;
    for (size_t start = 0; start < count; ++start) {
        walk.clear();
        size_t at = start;
        while (at != kOutside && state[at] == kUnseen) {
            state[at] = kOnWalk;
            walk.push_back(at);
            at = up[at];
        }
        if (at != kOutside && state[at] == kOnWalk) {
            refuse(*std::max_element(std::find(walk.begin(), walk.end(), at), walk.end()));
        }
        for (size_t i : walk) {
            state[i] = kDone;
        }
    }
    // A parent from outside the set has links of its own, which may lead back.
    for (size_t i = 0; i < count; ++i) {
        if (parents[i].Valid() && up[i] == kOutside && parents[i]->IsDescendantOf(objects[i])) {
            refuse(i);
        }
    }

    // The sort keys are read once into the array sorted: a comparison that
    // read them from the objects missed the cache on every step at 100,000.
    struct Placement {
        const GameObject* parent;
        int64_t key;
        size_t index;
        bool operator<(const Placement& other) const
        {
            return std::tie(parent, key, index) < std::tie(other.parent, other.key, other.index);
        }
    };
    std::vector<Placement> placements;
    placements.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (parents[i].Valid()) {
            placements.push_back({parents[i].Get(), PlacementKey(objects[i]->mDetails->childIndex), i});
        }
    }
    std::sort(placements.begin(), placements.end());
    std::vector<size_t> linked;
    linked.reserve(placements.size());
    for (const Placement& placement : placements) {
        linked.push_back(placement.index);
    }
    for (size_t first = 0; first < linked.size();) {
        GameObject& parent = *parents[linked[first]];
        size_t last = first;
        while (last < linked.size() && placements[last].parent == &parent) {
            ++last;
        }
        // A parent with children already falls back to placing one at a time.
        const bool fresh = parent.mDetails->children.empty();
        parent.mDetails->children.reserve(parent.mDetails->children.size() + (last - first));
        for (size_t n = first; n < last; ++n) {
            const Handle<GameObject>& child = objects[linked[n]];
            child->SetParentPointer(parents[linked[n]]);
            if (fresh) {
                parent.mDetails->children.push_back(child);
            } else {
                parent.AttachChild(child, parent.LoadedChildPosition(child->mDetails->childIndex));
            }
        }
        first = last;
    }
}

} // namespace KS
