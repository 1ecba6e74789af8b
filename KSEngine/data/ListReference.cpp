#include "data/ListReference.h"

#include "assets/Project.h"
#include "core/RootServices.h"
#include "core/FieldInstance.h"
#include "data/ListDatabase.h"
#include "network/NetworkSync.h"
#include "scene/GameObject.h"
#include "scene/ObjectReferenceIDs.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

Handle<ListDatabase> SceneLists(const RootServices& root)
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
    return scene.Valid() ? scene->GetListDatabase() : Handle<ListDatabase>();
}

Handle<ListDatabase> ProjectLists(const RootServices& root)
{
    return root.Valid() && root.Get<Project>().Valid() ? root.Get<Project>()->mLists : Handle<ListDatabase>();
}

Handle<ListDatabase> NetworkLists(const RootServices& root)
{
    return root.Valid() && root.Get<NetworkSync>().Valid() ? root.Get<NetworkSync>()->GetLists() : Handle<ListDatabase>();
}

} // namespace

Handle<GameObject> ListReference::FindOwnerObject(int32_t pool) const
{
    if (!mOwner.Valid()) {
        return Handle<GameObject>();
    }
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(RootServices(pool));
    return scene.Valid() ? scene->FindObjectByIdentifier(mOwner->GetValue()) : Handle<GameObject>();
}

Handle<ListDatabase> ListReference::GetSourceDatabase(int32_t pool) const
{
    RootServices root(pool);
    if (!root.Valid()) {
        return Handle<ListDatabase>();
    }
    switch (mSourceKind) {
    case kSceneLists:
        return SceneLists(root);
    case kProjectLists:
        return ProjectLists(root);
    case kObjectLists: {
        Handle<GameObject> object = FindOwnerObject(pool);
        return object.Valid() ? object->GetLists() : Handle<ListDatabase>();
    }
    case kNetworkLists:
        return NetworkLists(root);
    default:
        return Handle<ListDatabase>();
    }
}

ListReference::Info ListReference::SerializeToInfo() const
{
    Info info;
    info.listID = mListID;
    info.sourceKind = mSourceKind;
    info.ownerValue = mOwner.Valid() ? mOwner->GetValue() : 0;
    return info;
}

void ListReference::DeserializeFromInfo(const Info* info, int32_t pool)
{
    if (info == nullptr) {
        *this = ListReference();
        return;
    }
    mListID = info->listID;
    mSourceKind = info->sourceKind;
    mOwner = info->ownerValue != 0 ? GameObjectReference::CreateMonitoredReference(info->ownerValue, pool)
                                   : Handle<GameObjectReference>();
}

void ListReference::InitFieldInstance(FieldInstance& cell, const FieldInfo& field) const
{
    (void)field;  // every LIST_REFERENCE cell has the same layout
    cell.value.id = mListID;
    cell.listSource = uint32_t(mSourceKind);
    cell.listOwner = mOwner.Valid() ? uint64_t(GetObjectIDFromReference(mOwner, mOwner->GetPool())) : 0;
}

void ListReference::UpdateByFieldInstance(const FieldInstance& cell, const FieldInfo& field, int32_t pool)
{
    (void)field;
    mListID = cell.value.id;
    mSourceKind = int32_t(cell.listSource);
    if (cell.listOwner == kNullObjectID) {
        mOwner = nullptr;
        return;
    }
    // Reused in place, so copies sharing the owner reference follow.
    if (mOwner.Valid()) {
        mOwner->SetValue(0);
    } else {
        mOwner = GameObjectReference::CreateMonitoredReference(0, pool);
    }
    SetGameObjectReferenceFromObjectID(mOwner, int64_t(cell.listOwner));
}

ListReference ListReference::FindListByName(const char* name, const Handle<GameObject>& object, int32_t pool)
{
    if (object.Valid() && object->GetLists().Valid()) {
        uint64_t id = object->GetLists()->GetListByPartialName(name);
        if (id != 0) {
            return ListReference(id, kObjectLists,
                                 GameObjectReference::CreateMonitoredReference(object->GetIdentifier(), object->GetPool()));
        }
    }
    RootServices root(pool);
    // Nearer lists shadow farther ones of the same name.
    const struct {
        Handle<ListDatabase> lists;
        int32_t kind;
    } searched[] = {
        {SceneLists(root), kSceneLists},
        {ProjectLists(root), kProjectLists},
        {NetworkLists(root), kNetworkLists},
    };
    for (const auto& candidate : searched) {
        uint64_t id = candidate.lists.Valid() ? candidate.lists->GetListByPartialName(name) : 0;
        if (id != 0) {
            return ListReference(id, candidate.kind, Handle<GameObjectReference>());
        }
    }
    return ListReference();
}

} // namespace KS
