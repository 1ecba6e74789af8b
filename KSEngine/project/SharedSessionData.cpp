/*
 * Stores, reloads and empties shared variables and lists through the two getters a derived class
 * supplies. Serialize puts both databases under one marker entry, and Deserialize searches for
 * that marker below the parent it is given, so both must be called with matching parents. A
 * database that is null is skipped without affecting the other.
 */
#include "project/SharedSessionData.h"

#include "core/Archive.h"
#include "core/RootServices.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"

namespace KS {

namespace {

constexpr int32_t kSharedDataTag = 'NSYN';

} // namespace

// Out of line so the vtable has one home.
SharedSessionData::~SharedSessionData() = default;

Handle<SharedSessionData> SharedSessionData::OfPool(int32_t pool)
{
    // The service is looked up as NetworkSync but returned as its base class, which is all the
    // callers of this function get to see.
    return RootServices(pool).GetAs<NetworkSync, SharedSessionData>();
}

int32_t SharedSessionData::Serialize(const Handle<Archive>& archive, int32_t parent) const
{
    if (!archive.Valid()) {
        return -1;
    }
    // The marker is added even when both databases are null, so a valid entry may have no
    // children.
    int32_t entry = archive->AddMarker(kSharedDataTag, parent);
    if (entry < 0) {
        return -1;
    }
    if (Handle<VariableDatabase> variables = GetVariables(); variables.Valid()) {
        variables->Serialize(archive, entry, false);
    }
    if (Handle<ListDatabase> lists = GetLists(); lists.Valid()) {
        lists->Serialize(archive, entry, false);
    }
    return entry;
}

void SharedSessionData::Deserialize(const Handle<Archive>& archive, int32_t parent)
{
    int32_t entry = archive.Valid() ? archive->FindChildIDByType(kSharedDataTag, parent) : -1;
    // Without the marker the databases are not touched and keep their present contents.
    if (entry < 0) {
        return;
    }
    if (Handle<VariableDatabase> variables = GetVariables(); variables.Valid()) {
        variables->Deserialize(archive, entry, false);
    }
    if (Handle<ListDatabase> lists = GetLists(); lists.Valid()) {
        lists->Deserialize(archive, entry, Handle<GameObject>());
    }
}

void SharedSessionData::RemoveAll()
{
    if (Handle<VariableDatabase> variables = GetVariables(); variables.Valid()) {
        variables->RemoveAll();
    }
    if (Handle<ListDatabase> lists = GetLists(); lists.Valid()) {
        lists->RemoveAll();
    }
}

} // namespace KS
