/*
 * Keeps a processor's list of component and object pairs in registration order and answers queries
 * on it. Single and batch removal both match a pair by unique ids and leave the survivors in
 * order. Every change to the list also moves the entry revision, which tells derived processors
 * that data built from the entries is stale.
 */
#include "scene/ComponentProcessor.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/Log.h"

namespace KS {

void ComponentProcessor::Add(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    mComponents.push_back({component, object});
    ++mEntryRevision;
}

void ComponentProcessor::Remove(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    auto found = std::find_if(mComponents.begin(), mComponents.end(), [&](const Entry& entry) {
        return entry.component.Equal(component) && entry.object.Equal(object);
    });
    if (found != mComponents.end()) {
        mComponents.erase(found);
        // A pair that is not in the list leaves the revision alone, so nothing derived is rebuilt
        // for it.
        ++mEntryRevision;
    }
}

void ComponentProcessor::RemoveEntries(const std::vector<Entry>& removed)
{
    if (removed.empty()) {
        return;
    }
    // Pairs by unique ids, as Equal compares; the count is how many entries of the pair go.
    struct PairHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& ids) const
        {
            // Multiplying one id first makes the hash depend on which id is which. A collision
            // costs only time, since the map still compares whole pairs.
            return std::hash<uint64_t>()(ids.first * 0x9E3779B97F4A7C15ull ^ ids.second);
        }
    };
    std::unordered_map<std::pair<uint64_t, uint64_t>, size_t, PairHash> counts;
    counts.reserve(removed.size());
    for (const Entry& entry : removed) {
        // A pair listed twice gets count 2: of three equal entries the first two go and the third
        // stays.
        ++counts[{entry.component.GetUniqueID(), entry.object.GetUniqueID()}];
    }
    std::vector<Entry> kept;
    kept.reserve(mComponents.size());
    // The dropped handles are let go only once the list is whole again: the
    // last of them may free an object whose shutdown reaches this processor.
    std::vector<Entry> dropped;
    for (Entry& entry : mComponents) {
        auto found = counts.find({entry.component.GetUniqueID(), entry.object.GetUniqueID()});
        if (found != counts.end() && found->second > 0) {
            --found->second;
            dropped.push_back(std::move(entry));
        } else {
            kept.push_back(std::move(entry));
        }
    }
    mComponents.swap(kept);
    // One step covers the whole batch, however many entries went.
    if (!dropped.empty()) {
        ++mEntryRevision;
    }
}

const ComponentProcessor::Entry* ComponentProcessor::EntryAt(int32_t index) const
{
    if (index < 0 || size_t(index) >= mComponents.size()) {
        KS_ERROR("%s: no entry %d of %zu", GetName(), index, mComponents.size());
        return nullptr;
    }
    // Points into the vector, so it is good only until an entry is added or removed.
    return &mComponents[size_t(index)];
}

Handle<GameComponent> ComponentProcessor::GetComponentAt(int32_t index) const
{
    const Entry* entry = EntryAt(index);
    return entry != nullptr ? entry->component : Handle<GameComponent>();
}

Handle<GameObject> ComponentProcessor::GetObjectAt(int32_t index) const
{
    const Entry* entry = EntryAt(index);
    return entry != nullptr ? entry->object : Handle<GameObject>();
}

void ComponentProcessor::AppendDistinctObjects(std::vector<Handle<GameObject>>& objects) const
{
    // The set both drops repeats and gives the order; objects already in the caller's list are not
    // checked against it.
    std::set<Handle<GameObject>> distinct;
    for (const Entry& entry : mComponents) {
        if (entry.object.Valid()) {
            distinct.insert(entry.object);
        }
    }
    objects.insert(objects.end(), distinct.begin(), distinct.end());
}

void ComponentProcessor::SortByPhasePriority(std::vector<Handle<ComponentProcessor>>& processors)
{
    // Phases are not compared, and each handle is dereferenced, so none may be null. Priorities
    // 100, 50, 100 become 50 and then the two 100s as they stood.
    std::stable_sort(processors.begin(), processors.end(),
                     [](const Handle<ComponentProcessor>& left, const Handle<ComponentProcessor>& right) {
                         return left->GetPhasePriority() < right->GetPhasePriority();
                     });
}

} // namespace KS
