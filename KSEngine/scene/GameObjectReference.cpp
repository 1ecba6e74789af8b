/*
 * Creates references and turns their values into display names or objects. A value is either a
 * reserved one up to kLastColorChannel, a project channel, or else a persistent identifier.
 * ResolveGameObjectReference settles the values that need only the context object first, and asks
 * the current scene for channels and identifiers after that.
 */
#include "scene/GameObjectReference.h"

#include <iterator>

#include "project/Project.h"
#include "core/RootServices.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"
#include "scene/ReferenceMonitor.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Indexed by value, 0 to kLastColorChannel.
constexpr const char* kReservedValueNames[] = {
    "????",   "(this object)", "(current object)", "(parent object)", "(this layer folder)",
    "Red",    "Green",         "Blue",             "Yellow",          "Orange",
    "Purple", "Pink",          "Brown",            "Cyan",            "Gray",
};
// GetReferenceValueName indexes the table with any value up to kLastColorChannel, so the table
// must reach exactly that far.
static_assert(std::size(kReservedValueNames) == GameObjectReference::kLastColorChannel + 1);

} // namespace

Handle<GameObjectReference> GameObjectReference::CreateMonitoredReference(uint64_t value, int32_t pool)
{
    Handle<GameObjectReference> reference(ObjectTracker::GetInstance()->CreateObject<GameObjectReference>(pool));
    // Set before registration, so the monitor is handed a reference that already holds its value.
    reference->SetValue(value);
    RootServices root(pool);
    if (root.Valid() && root.Get<SceneManager>().Valid()) {
        Handle<ReferenceMonitor> monitor = root.Get<SceneManager>()->GetReferenceMonitor();
        if (monitor.Valid()) {
            monitor->RegisterReference(reference);
        }
    }
    return reference;
}

// Identifiers have no name here and give an empty string, as does a project channel without a
// valid project or name. Channel names count from zero: kFirstProjectChannel + 2 asks for name 2.
const char* GameObjectReference::GetReferenceValueName(uint64_t value, int32_t pool)
{
    if (value <= kLastColorChannel) {
        return kReservedValueNames[value];
    }
    if (value < kFirstProjectChannel || value > kLastProjectChannel) {
        return "";
    }
    RootServices root(pool);
    if (!root.Valid() || !root.Get<Project>().Valid()) {
        return "";
    }
    Handle<StringObject> name = root.Get<Project>()->GetChannelName(int32_t(value - kFirstProjectChannel));
    return name.Valid() ? name->CString() : "";
}

bool GameObjectReference::IsChannel(uint64_t value)
{
    return (value >= kFirstColorChannel && value <= kLastColorChannel) ||
           (value >= kFirstProjectChannel && value <= kLastProjectChannel);
}

Handle<GameObject> ResolveGameObjectReference(const Handle<GameObject>& context,
                                              const Handle<GameObjectReference>& reference)
{
    if (!reference.Valid()) {
        return Handle<GameObject>();
    }
    const uint64_t value = reference->GetValue();
    // These values must not reach the identifier lookup below. The current object and the layer
    // folder give null even with a valid context, since neither is worked out here.
    switch (value) {
    case GameObjectReference::kNone:
    case GameObjectReference::kCurrentObject:
    case GameObjectReference::kThisLayerFolder:
        return Handle<GameObject>();
    case GameObjectReference::kThisObject:
        return context.Valid() ? context : Handle<GameObject>();
    case GameObjectReference::kParentObject:
        return context.Valid() && context->GetParent().Valid() ? context->GetParent() : Handle<GameObject>();
    default:
        break;
    }
    // The scene is that of the reference's pool; the context object plays no part from here on.
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(reference->GetPool());
    if (!scene.Valid()) {
        return Handle<GameObject>();
    }
    if (GameObjectReference::IsChannel(value)) {
        return scene->GetColorChannel(value);
    }
    return scene->FindObjectByIdentifier(value);
}

} // namespace KS
