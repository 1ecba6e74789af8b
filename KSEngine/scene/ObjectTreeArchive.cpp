#include "scene/ObjectTreeArchive.h"

#include <cstddef>

#include "core/RootServices.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "scene/GameObject.h"
#include "scene/ListGameObjectFinder.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneManager.h"

namespace KS {

void SerializeObjectTree(const Handle<Archive>& archive, const Handle<GameObject>& object, int32_t parent,
                         bool exportFlag)
{
    if (!archive.Valid() || !object.Valid()) {
        return;
    }
    object->Serialize(archive, parent, exportFlag);
    for (const Handle<GameObject>& child : object->GetChildren()) {
        SerializeObjectTree(archive, child, parent, exportFlag);
    }
}

Handle<Archive> ArchiveGameObjects(const std::vector<Handle<GameObject>>& objects, int32_t pool)
{
    if (objects.empty()) {
        return Handle<Archive>();
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(pool));
    RootServices root(pool);
    const bool exportFlag = root.Valid() && root.IsPlayer();
    for (const Handle<GameObject>& object : objects) {
        if (!object.Valid()) {
            continue;
        }
        // Written detached, so the record names no parent and reads back as a root.
        const Handle<GameObject> parent = object->GetParent();
        if (!parent.Valid()) {
            SerializeObjectTree(archive, object, -1, exportFlag);
            continue;
        }
        const int32_t index = parent->GetChildIndex(object);
        // The trip through world space rounds; copying must not move the
        // original, nor change a variable its transform is bound to.
        const GameObject::LocalValues local = object->GetLocalValues();
        object->SetParent(Handle<GameObject>(), -1);
        SerializeObjectTree(archive, object, -1, exportFlag);
        object->SetParent(parent, index);
        object->SetLocalValues(local);
    }
    return archive;
}

Handle<Archive> ArchiveGameObject(const Handle<GameObject>& object)
{
    if (!object.Valid()) {
        return Handle<Archive>();
    }
    return ArchiveGameObjects({object}, object->GetPool());
}

void UnarchiveGameObject(const Handle<Archive>& archive, std::vector<Handle<GameObject>>& out, bool individualize,
                         int32_t pool)
{
    if (!archive.Valid()) {
        return;
    }
    // Listed once: asking for the k-th record each time would scan from the start.
    const std::vector<int32_t> records = archive->GetIDs(GameObject::kTypeIdentifier);
    RootServices root(pool);
    Handle<SceneManager> sceneManager = root.Get<SceneManager>();
    // Every reference read from the records is recorded here, so it can follow
    // the new identifiers the copies receive.
    if (sceneManager.Valid()) {
        sceneManager->PushNewReferenceMonitor();
    }
    const size_t first = out.size();
    out.reserve(first + records.size());
    for (int32_t record : records) {
        Handle<GameObject> object(ObjectTracker::GetInstance()->CreateObject<GameObject>(pool));
        // A damaged record still gives an object, with defaults where it
        // fails; the record reader has logged why.
        (void)object->Deserialize(archive, record);
        out.push_back(object);
    }
    const std::vector<Handle<GameObject>> created(out.begin() + std::ptrdiff_t(first), out.end());
    ListGameObjectFinder finder(created);
    std::vector<Handle<GameObject>> roots;
    for (const Handle<GameObject>& object : created) {
        object->ConnectParent(finder);
        if (individualize && object->GetParentIdentifier() == 0) {
            roots.push_back(object);
        }
    }
    for (const Handle<GameObject>& object : created) {
        object->ValidateChildList();
    }
    for (const Handle<GameObject>& object : roots) {
        object->Individualize();
    }
    if (sceneManager.Valid()) {
        Handle<ReferenceMonitor> monitor = sceneManager->GetReferenceMonitor();
        if (monitor.Valid()) {
            monitor->BringReferencesUpToDate();
        }
        sceneManager->PopReferenceMonitor(true);
    }
}

} // namespace KS
