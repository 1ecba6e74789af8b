/*
 * Resolves a list reference to the database that holds the list, and converts it to and from its
 * archived form, an editor cell and a name. The source kind decides the way: object lists go
 * through the owner reference to an object of the current scene, while the root's lists go through
 * one table that gives both the place of each kind and the search order. A null handle or an empty
 * reference stands for nothing found.
 */
#include "data/ListReference.h"

#include "core/RootServices.h"
#include "core/FieldInstance.h"
#include "data/GameObjectAccess.h"
#include "data/ListDatabase.h"
#include "data/ObjectReferenceIDs.h"
#include "data/VariableScopes.h"

namespace KS {

namespace {

// The root's list kinds and where their databases are offered. Nearer
// lists come first and shadow farther ones of the same name.
constexpr struct {
    int32_t kind;
    VariableScopes::Place place;
} kRootLists[] = {
    {ListReference::kSceneLists, VariableScopes::kScene},
    {ListReference::kProjectLists, VariableScopes::kProject},
    {ListReference::kNetworkLists, VariableScopes::kNetworkSession},
};

} // namespace

Handle<GameObject> ListReference::FindOwnerObject(int32_t pool) const
{
    if (!mOwner.Valid()) {
        return Handle<GameObject>();
    }
    return GameObjectAccess::Get().FindInCurrentScene(RootServices(pool), mOwner->GetValue());
}

// Kind 3 needs the owner, the other kinds only the root. kNoLists and unknown kinds match no row
// of the table and fall out of the loop to the null handle.
Handle<ListDatabase> ListReference::GetSourceDatabase(int32_t pool) const
{
    RootServices root(pool);
    if (!root.Valid()) {
        return Handle<ListDatabase>();
    }
    if (mSourceKind == kObjectLists) {
        return GameObjectAccess::Get().GetLists(FindOwnerObject(pool));
    }
    for (const auto& rootLists : kRootLists) {
        if (rootLists.kind == mSourceKind) {
            return VariableScopes::Instance().GetLists(rootLists.place, root);
        }
    }
    return Handle<ListDatabase>();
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
    // Assigning an empty value only lets go of this copy's owner handle; the owner object that
    // other copies share keeps its value.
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
    // 0 means no owner here. An owner whose object is not in the scene gives -1, which the cast
    // turns into all one bits, so the two cases stay apart in the cell.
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

// The first hit wins over a closer match farther out: with "Loot/Items" on the object and "Items"
// in the scene, a search for "Items" returns the object's list. Id 0 from a database means no
// match.
ListReference ListReference::FindListByName(const char* name, const Handle<GameObject>& object, int32_t pool)
{
    const Handle<ListDatabase>& objectLists = GameObjectAccess::Get().GetLists(object);
    if (objectLists.Valid()) {
        uint64_t id = objectLists->GetListByPartialName(name);
        if (id != 0) {
            return ListReference(id, kObjectLists, GameObjectReference::CreateMonitoredReferenceTo(object));
        }
    }
    RootServices root(pool);
    if (!root.Valid()) {
        return ListReference();
    }
    for (const auto& rootLists : kRootLists) {
        Handle<ListDatabase> lists = VariableScopes::Instance().GetLists(rootLists.place, root);
        uint64_t id = lists.Valid() ? lists->GetListByPartialName(name) : 0;
        if (id != 0) {
            return ListReference(id, rootLists.kind, Handle<GameObjectReference>());
        }
    }
    return ListReference();
}

} // namespace KS
