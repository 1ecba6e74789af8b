/*
 * Hands the host the current scene's object records in place, and a number it can compare to learn
 * whether they changed. Both list calls go through one helper, which takes the Scene method to run
 * and passes on the buffer that method fills, without copying a record. The cast between the two
 * record types rests on the size and offset asserts, so a field added to one must be added to the
 * other at the same place. The revision call fills no list, so the host can ask for it first and
 * fetch only on a difference.
 */
#include "api/ObjectListCommands.h"

#include <cstddef>

#include "core/Revision.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"
#include "scene/GameObjectRecord.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

using EngineRecord = KS::GameObjectRecord;

// The host reads the scene's own buffer: the two records must be one layout.
static_assert(sizeof(GameObjectRecord) == sizeof(EngineRecord));
static_assert(offsetof(GameObjectRecord, name) == offsetof(EngineRecord, name));
static_assert(offsetof(GameObjectRecord, layerPath) == offsetof(EngineRecord, layerPath));
static_assert(offsetof(GameObjectRecord, id) == offsetof(EngineRecord, uniqueID));
static_assert(offsetof(GameObjectRecord, layer) == offsetof(EngineRecord, layer));
static_assert(offsetof(GameObjectRecord, enabled) == offsetof(EngineRecord, enabled));
static_assert(offsetof(GameObjectRecord, parentId) == offsetof(EngineRecord, parentID));
static_assert(offsetof(GameObjectRecord, kind) == offsetof(EngineRecord, iconKind));
static_assert(offsetof(GameObjectRecord, locked) == offsetof(EngineRecord, locked));
static_assert(offsetof(GameObjectRecord, persistentId) == offsetof(EngineRecord, persistentIdentifier));

using Fill = void (KS::Scene::*)(const EngineRecord*&, int32_t&);

void List(Fill fill, const GameObjectRecord** records, int* count)
{
    if (records == nullptr || count == nullptr) {
        return;
    }
    *records = nullptr;
    *count = 0;
    // The outputs are already null and 0 here, so a return without a scene leaves an empty list,
    // not the caller's old pointer.
    KS::Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    if (!scene.Valid()) {
        return;
    }
    const EngineRecord* filled = nullptr;
    int32_t filledCount = 0;
    (scene.Get()->*fill)(filled, filledCount);
    *count = filledCount;
    *records = filledCount > 0 ? reinterpret_cast<const GameObjectRecord*>(filled) : nullptr;
}

} // namespace

extern "C" {

void GetGameObjectList(const GameObjectRecord** records, int* count)
{
    List(&KS::Scene::GetGameObjectRecordList, records, count);
}

void GetGameObjectAndEmptyFolderList(const GameObjectRecord** records, int* count)
{
    List(&KS::Scene::GetGameObjectAndEmptyFolderRecordList, records, count);
}

uint64_t GetObjectListRevision(void)
{
    KS::Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    if (!scene.Valid()) {
        return 0;
    }
    // The scene's id is mixed in so that switching between two scenes at the same membership
    // revision still shows.
    const uint64_t own = KS::MixRevision(scene.GetUniqueID(), scene->GetMembershipRevision());
    return KS::MixRevision(own, KS::GameObject::GetRecordChangeCount());
}

} // extern "C"
