#include "scene/Scene.h"

namespace KS {

void Scene::Shutdown()
{
    for (const Handle<GameObject>& object : mObjects) {
        object->BreakFromHierarchy();
    }
}

void Scene::RegisterProcessor(const Handle<ComponentProcessor>& processor)
{
    if (processor.Valid()) {
        mProcessorsByType[processor->GetTypeIdentifier()].push_back(processor);
    }
}

void Scene::AddObject(const Handle<GameObject>& object)
{
    if (!object.Valid()) {
        return;
    }
    mObjects.insert(object);
    object->AssignToScene(object->GetScene(), Handle<Scene>(this));
    if (object->GetLayer() < 0) {
        object->SetLayer(GetObjectCount());
    }
}

void Scene::RemoveObject(const Handle<GameObject>& object)
{
    if (!object.Valid()) {
        return;
    }
    Handle<Scene> self(this);
    if (object->GetParent().Valid()) {
        object->SetParent(Handle<GameObject>(), 0);
    }
    object->RemoveChildren(self);
    mObjects.erase(object);
    object->AssignToScene(self, Handle<Scene>());
}

void Scene::RegisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    CallProcessorsOfType(&ComponentProcessor::Add, component, object);
}

void Scene::UnregisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    CallProcessorsOfType(&ComponentProcessor::Remove, component, object);
}

void Scene::CallProcessorsOfType(ProcessorCall call, const Handle<GameComponent>& component,
                                 const Handle<GameObject>& object)
{
    if (!component.Valid()) {
        return;
    }
    auto found = mProcessorsByType.find(component->GetTypeIdentifier());
    if (found == mProcessorsByType.end()) {
        return;
    }
    // A copy: a processor may register more processors while it is told.
    const std::vector<Handle<ComponentProcessor>> processors = found->second;
    for (const Handle<ComponentProcessor>& processor : processors) {
        (processor.Get()->*call)(component, object);
    }
}

Handle<GameObject> Scene::FindObjectByIdentifier(uint64_t identifier) const
{
    if (identifier == 0) {
        return Handle<GameObject>();
    }
    for (const Handle<GameObject>& object : mObjects) {
        if (object->GetIdentifier() == identifier) {
            return object;
        }
    }
    return Handle<GameObject>();
}

} // namespace KS
