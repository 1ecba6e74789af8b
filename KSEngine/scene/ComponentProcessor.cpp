#include "scene/ComponentProcessor.h"

#include <algorithm>
#include <set>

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
        ++mEntryRevision;
    }
}

const ComponentProcessor::Entry* ComponentProcessor::EntryAt(int32_t index) const
{
    if (index < 0 || size_t(index) >= mComponents.size()) {
        KS_ERROR("%s: no entry %d of %zu", GetName(), index, mComponents.size());
        return nullptr;
    }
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
    std::stable_sort(processors.begin(), processors.end(),
                     [](const Handle<ComponentProcessor>& left, const Handle<ComponentProcessor>& right) {
                         return left->GetPhasePriority() < right->GetPhasePriority();
                     });
}

} // namespace KS
