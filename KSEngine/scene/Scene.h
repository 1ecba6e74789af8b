#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "scene/ComponentProcessor.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"

namespace KS {

// The objects of one scene and the processors that serve their components.
// Only what game objects need of a scene so far: its objects and the
// processors found by component type.
class Scene : public Object {
public:
    // Releases the handles that parents and children hold on each other.
    void Shutdown() override;

    // Files the processor under the component type it serves.
    void RegisterProcessor(const Handle<ComponentProcessor>& processor);

    // Joins the object (once) and moves its components here from its old
    // scene; a negative layer becomes the new object count.
    void AddObject(const Handle<GameObject>& object);
    // Detaches the object, removes its subtree and unregisters its components.
    void RemoveObject(const Handle<GameObject>& object);

    // Hands the pair to every processor of the component's type; an invalid
    // component is ignored.
    void RegisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object);
    void UnregisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object);

    // Null for identifier 0 or when no object has it. A linear scan.
    Handle<GameObject> FindObjectByIdentifier(uint64_t identifier) const;
    int32_t GetObjectCount() const { return int32_t(mObjects.size()); }

private:
    using ProcessorCall = void (ComponentProcessor::*)(const Handle<GameComponent>&, const Handle<GameObject>&);
    void CallProcessorsOfType(ProcessorCall call, const Handle<GameComponent>& component,
                              const Handle<GameObject>& object);

    std::set<Handle<GameObject>> mObjects;  // ascending unique id: creation order
    std::map<int32_t, std::vector<Handle<ComponentProcessor>>> mProcessorsByType;
};

} // namespace KS
