/*
 * Handles walkers in two passes over a snapshot of the entries. The first rebuilds paths where
 * needed and notes which walkers arrived; the second destroys the navigation components of those.
 */
#include "components/NavigationProcessor.h"

#include <vector>

#include "components/NavigationComponent.h"
#include "scene/GameObject.h"

namespace KS {

void NavigationProcessor::Process()
{
    // A copy: removing components below changes the processor's list.
    const std::vector<Entry> entries = GetEntries();
    // Points into the snapshot, which stays unchanged until the function ends, so the pointers
    // survive the removals.
    std::vector<const Entry*> arrived;
    for (const Entry& entry : entries) {
        if (!entry.object.Valid() || !entry.component.Valid() || !entry.object->GetEnabled()) {
            continue;
        }
        NavigationComponent& navigation = static_cast<NavigationComponent&>(*entry.component);
        navigation.RebuildPathIfSpaceChanged(entry.object);
        if (navigation.Arrived(entry.object)) {
            arrived.push_back(&entry);
        }
    }
    for (const Entry* entry : arrived) {
        const std::vector<Handle<GameComponent>>& components = entry->object->GetComponentList();
        // DestroyComponent takes an index, so the position is looked up afresh for each removal.
        for (size_t i = 0; i < components.size(); ++i) {
            if (components[i].Equal(entry->component)) {
                entry->object->DestroyComponent(int32_t(i));
                break;
            }
        }
    }
}

const char* NavigationProcessor::GetName() const
{
    return "NavigationProcessor";
}

} // namespace KS
