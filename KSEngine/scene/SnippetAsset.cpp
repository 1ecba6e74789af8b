#include "scene/SnippetAsset.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "assets/AssetArchiveDecoder.h"
#include "core/RootServices.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "scene/GameObject.h"
#include "scene/ObjectTreeArchive.h"
#include "scene/ReferenceMonitor.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SnippetComponent.h"

namespace KS {

namespace {

// Set at start-up, read by the main thread's refreshes.
std::atomic<SnippetAsset::InstanceReplacedHook> sInstanceReplacedHook{nullptr};

// Stored layers come from files: a huge one must not overflow when raised.
int32_t RaiseLayer(int32_t layer, int64_t base)
{
    return int32_t(std::clamp<int64_t>(int64_t(layer) + base, INT32_MIN, INT32_MAX));
}

// The topmost ancestor, so a damaged file whose first record has a parent
// among the copies still gives the whole copied tree. Walked without
// handles: thousands of spawns a frame each walk every copy up.
GameObject* TopPointerOf(GameObject* object)
{
    while (object->GetParent().Valid()) {
        object = object->GetParent().Get();
    }
    return object;
}

Handle<GameObject> TopOf(const Handle<GameObject>& object)
{
    return Handle<GameObject>(TopPointerOf(object.Get()));
}

// A damaged file may hold several top-level records. Each extra tree would
// count as an instance of its own and be rebuilt into a whole copy at every
// refresh, so only the first record's tree is kept; the others become null
// entries, since record positions index the copies.
void KeepFirstTree(std::vector<Handle<GameObject>>& copies, const Asset& snippet)
{
    const GameObject* top = TopPointerOf(copies.front().Get());
    size_t dropped = 0;
    for (Handle<GameObject>& copy : copies) {
        if (copy.Valid() && TopPointerOf(copy.Get()) != top) {
            copy->BreakFromHierarchy();
            copy = Handle<GameObject>();
            ++dropped;
        }
    }
    if (dropped > 0) {
        KS_ERROR("Snippet %s holds more than one top-level object; %zu objects outside the first are left out",
                 snippet.GetPathCopy().c_str(), dropped);
    }
}

} // namespace

void SnippetAsset::SetInstanceReplacedHook(InstanceReplacedHook hook)
{
    sInstanceReplacedHook.store(hook, std::memory_order_release);
}

void SnippetAsset::Init()
{
    Asset::Init();
    mReloadFlag.store(0, std::memory_order_release);
}

void SnippetAsset::DecodeRawData(ByteBuffer& bytes)
{
    Publish(AssetArchiveDecoder::Decode(*this, bytes, "Snippet"));
}

void SnippetAsset::Publish(const Handle<Archive>& archive)
{
    Handle<SnippetContent> content;
    if (archive.Valid()) {
        content = ObjectTracker::GetInstance()->CreateObject<SnippetContent>(GetPool());
        content->Build(archive);
    }
    SetContent(content);
    // Raised only once archive and index are both in place for the main thread.
    mReloadFlag.store(1, std::memory_order_release);
}

ByteBuffer SnippetAsset::ContentBytes(const SnippetContent& content, bool forExport) const
{
    (void)forExport;
    ByteBuffer bytes = content.GetArchive()->Encode();
    if (bytes.Empty()) {
        KS_ERROR("Snippet %s could not be written", GetPathCopy().c_str());
    }
    return bytes;
}

void SnippetAsset::ArchiveObjectHierarchy(const Handle<GameObject>& root)
{
    Discard();
    if (!root.Valid()) {
        KS_ERROR("Snippet %s: no object to make it from", GetPathCopy().c_str());
        return;
    }
    AddSnippetComponentToTree(root);
    Handle<SnippetContent> content(ObjectTracker::GetInstance()->CreateObject<SnippetContent>(GetPool()));
    content->Build(ArchiveGameObject(root));
    // No reload: the objects it was made from are its instance already.
    SetContent(content);
}

void SnippetAsset::AddSnippetComponentToTree(const Handle<GameObject>& object)
{
    if (!object.Valid()) {
        return;
    }
    Handle<SnippetComponent> component = object->GetComponent<SnippetComponent>();
    if (!component.Valid()) {
        component = object->AddComponent<SnippetComponent>();
        component->SetAsset(Handle<SnippetAsset>(this));
    }
    component->SetSourceIdentifier(object->GetIdentifier());
    for (const Handle<GameObject>& child : object->GetChildren()) {
        AddSnippetComponentToTree(child);
    }
}

Handle<GameObject> SnippetAsset::CreateInstance(const Handle<Scene>& scene, const char* layerPath)
{
    if (!scene.Valid() || !Loaded()) {
        return Handle<GameObject>();
    }
    // Lowered before the content is taken, as a refresh does, so a decode
    // published meanwhile still rebuilds this instance next frame.
    mReloadFlag.store(0, std::memory_order_release);
    Handle<SnippetContent> content = GetContent();
    if (!content.Valid()) {
        return Handle<GameObject>();
    }
    std::vector<Handle<GameObject>> copies;
    UnarchiveGameObject(content->GetArchive(), copies, true, scene->GetPool());
    if (copies.empty()) {
        KS_ERROR("Snippet %s holds no objects to place", GetPathCopy().c_str());
        return Handle<GameObject>();
    }
    KeepFirstTree(copies, *this);
    const int64_t base = int64_t(scene->GetMaxLayer()) + 1;
    const bool prefixed = layerPath != nullptr && layerPath[0] != '\0';
    std::string path;  // one buffer for every copy: thousands of spawns a frame each build their paths
    for (const Handle<GameObject>& copy : copies) {
        if (!copy.Valid()) {
            continue;
        }
        copy->SetLayer(RaiseLayer(copy->GetLayer(), base));
        if (prefixed) {
            const Handle<StringObject>& own = copy->GetLayerPath();
            path.assign(layerPath);
            if (own.Valid() && own->CString()[0] != '\0') {
                path += '/';
                path += own->CString();
            }
            copy->SetLayerPath(path.c_str());
        }
        scene->AddObject(copy);
    }
    // Within a frame the copies join at its end, which renumbers once for
    // all of them: renumbering per instance would make many spawns quadratic.
    if (!scene->IsInFrame()) {
        scene->RecomputeAllSceneLayers();
    }
    return TopOf(copies.front());
}

bool SnippetAsset::IsInstanceRoot(const GameObject& object) const
{
    Handle<SnippetComponent> component = object.GetComponent<SnippetComponent>();
    if (!component.Valid() || component->GetAsset().Get() != this) {
        return false;
    }
    const Handle<GameObject>& parent = object.GetParent();
    Handle<SnippetComponent> parentComponent =
        parent.Valid() ? parent->GetComponent<SnippetComponent>() : Handle<SnippetComponent>();
    return !parentComponent.Valid() || parentComponent->GetAsset().Get() != this;
}

void SnippetAsset::RefreshSceneInstances(const Handle<Scene>& scene)
{
    // Lowered before the content is read: a decode published meanwhile raises
    // it again and is picked up next frame instead of being lost.
    mReloadFlag.store(0, std::memory_order_release);
    Handle<SnippetContent> content = GetContent();
    if (!scene.Valid() || !content.Valid()) {
        return;
    }
    std::vector<Handle<GameObject>> objects;
    scene->FindObjectsByComponent<SnippetComponent>(objects);
    std::set<Handle<GameObject>> rootSet;
    for (const Handle<GameObject>& object : objects) {
        if (IsInstanceRoot(*object)) {
            rootSet.insert(object);
        }
    }
    // An instance inside another instance of the same snippet goes with its
    // outer one: rebuilt first, its copies would be added under a removed tree.
    std::vector<Handle<GameObject>> roots;
    for (const Handle<GameObject>& object : objects) {
        bool nested = false;
        for (Handle<GameObject> up = object->GetParent(); up.Valid() && !nested; up = up->GetParent()) {
            nested = rootSet.count(up) != 0;
        }
        if (rootSet.count(object) != 0 && !nested) {
            roots.push_back(object);
        }
    }
    if (roots.empty()) {
        return;
    }

    RootServices root(scene->GetPool());
    Handle<SceneManager> sceneManager = root.Get<SceneManager>();
    // The scene's monitor also keeps the changes of every earlier copy, whose
    // sources may still be in the scene: this refresh records its own changes
    // in a monitor of its own and applies only those.
    const Handle<ReferenceMonitor> sceneMonitor =
        sceneManager.Valid() ? sceneManager->GetReferenceMonitor() : Handle<ReferenceMonitor>();
    Handle<ReferenceMonitor> monitor;
    if (sceneManager.Valid()) {
        sceneManager->PushNewReferenceMonitor();
        monitor = sceneManager->GetReferenceMonitor();
    } else {
        monitor = ObjectTracker::GetInstance()->CreateObject<ReferenceMonitor>(scene->GetPool());
    }

    std::vector<Handle<GameObject>> toRemove;
    std::vector<Handle<GameObject>> toAdd;
    for (const Handle<GameObject>& oldRoot : roots) {
        if (RebuildInstance(*content, oldRoot, *monitor, toAdd)) {
            toRemove.push_back(oldRoot);
        }
    }
    for (const Handle<GameObject>& object : toRemove) {
        scene->RemoveObject(object);
    }
    for (const Handle<GameObject>& object : toAdd) {
        scene->AddObject(object);
    }
    if (sceneManager.Valid()) {
        // The scene's monitor takes the copies' references, for later refreshes.
        sceneManager->PopReferenceMonitor(true);
    }
    if (sceneMonitor.Valid()) {
        Handle<ReferenceMonitor> remap(ObjectTracker::GetInstance()->CreateObject<ReferenceMonitor>(scene->GetPool()));
        for (const Handle<GameObjectReference>& reference : sceneMonitor->GetReferences()) {
            remap->RegisterReference(reference);
        }
        for (const auto& [oldIdentifier, newIdentifier] : monitor->GetChanges()) {
            remap->IdentifierChanged(oldIdentifier, newIdentifier);
        }
        monitor = remap;
    }
    monitor->BringReferencesUpToDate();
    scene->RecomputeAllSceneLayers();
}

bool SnippetAsset::RebuildInstance(const SnippetContent& content, const Handle<GameObject>& oldRoot,
                                   ReferenceMonitor& monitor, std::vector<Handle<GameObject>>& toAdd)
{
    std::vector<Handle<GameObject>> copies;
    UnarchiveGameObject(content.GetArchive(), copies, true, oldRoot->GetPool());
    if (copies.empty()) {
        // Keeping the old instance loses nothing; a snippet without objects has nothing to put there.
        KS_ERROR("Snippet %s holds no objects; its instance %llu is kept", GetPathCopy().c_str(),
                 (unsigned long long)oldRoot->GetIdentifier());
        return false;
    }
    KeepFirstTree(copies, *this);
    MatchObjects(content, oldRoot, copies, monitor);

    const Handle<GameObject> parent = oldRoot->GetParent();
    const int32_t childIndex = parent.Valid() ? parent->GetChildIndex(oldRoot) : -1;
    std::copy_if(copies.begin(), copies.end(), std::back_inserter(toAdd),
                 [](const Handle<GameObject>& copy) { return copy.Valid(); });

    // The copies are roots yet, so world and local values agree until the re-parenting keeps them.
    Handle<GameObject> newRoot = TopOf(copies.front());
    newRoot->SetLayer(oldRoot->GetLayer());
    newRoot->SetPosition(oldRoot->GetPosition());
    newRoot->SetRotation(oldRoot->GetRotation());
    newRoot->SetScale(oldRoot->GetScale());
    newRoot->SetEnabledFlag(oldRoot->GetEnabledFlag());
    monitor.IdentifierChanged(oldRoot->GetIdentifier(), newRoot->GetIdentifier());

    if (InstanceReplacedHook hook = sInstanceReplacedHook.load(std::memory_order_acquire); hook != nullptr) {
        hook(oldRoot, newRoot);
    }
    // Inserted before the old root, so its removal leaves the new one in its place.
    if (parent.Valid()) {
        newRoot->SetParent(parent, childIndex);
    }
    return true;
}

void SnippetAsset::MatchObjects(const Handle<GameObject>& oldObject, const std::vector<Handle<GameObject>>& copies,
                                const Handle<ReferenceMonitor>& monitor)
{
    // The copies must come from this same content: record positions index them.
    Handle<SnippetContent> content = GetContent();
    if (content.Valid() && monitor.Valid()) {
        MatchObjects(*content, oldObject, copies, *monitor);
    }
}

void SnippetAsset::MatchObjects(const SnippetContent& content, const Handle<GameObject>& oldObject,
                                const std::vector<Handle<GameObject>>& copies, ReferenceMonitor& monitor)
{
    if (!oldObject.Valid()) {
        return;
    }
    Handle<SnippetComponent> component = oldObject->GetComponent<SnippetComponent>();
    if (!component.Valid()) {
        return;  // an object added by hand: neither it nor its children have a match
    }
    const int32_t record = content.FindRecord(component->GetSourceIdentifier());
    if (record >= 0 && size_t(record) < copies.size() && copies[size_t(record)].Valid()) {
        copies[size_t(record)]->SetLayer(oldObject->GetLayer());
        monitor.IdentifierChanged(oldObject->GetIdentifier(), copies[size_t(record)]->GetIdentifier());
    }
    for (const Handle<GameObject>& child : oldObject->GetChildren()) {
        MatchObjects(content, child, copies, monitor);
    }
}

} // namespace KS
