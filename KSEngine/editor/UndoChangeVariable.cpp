/*
 * Reverses and repeats one edit of a variable, looking its database up afresh on every run. The
 * setters fill the step beforehand; Undo and Redo then get the database through GetVariableDB,
 * return without a change when there is none, and switch on the operation. Where an order is
 * recorded, it is applied while the variable concerned is in the database, so creation comes
 * before it and removal after it.
 */
#include "editor/UndoChangeVariable.h"

#include <cstring>
#include <vector>

#include "editor/DataSources.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void UndoChangeVariable::Init()
{
    Checkpoint::Init();
    // SetObject and SetNameChange write into these strings through the handles, so Init has to run
    // before either of them.
    mName = StringObject::CreateFromCString("", GetPool());
    mNewName = StringObject::CreateFromCString("", GetPool());
}

void UndoChangeVariable::SetObject(uint64_t id, const char* name, double value, Operation operation,
                                   VariableSource source, const Handle<GameObjectReference>& owner)
{
    mID = id;
    mName->Set(name);
    mValue = value;
    mOperation = operation;
    mSource = source;
    mOwner = owner;
}

void UndoChangeVariable::SetNameChange(const char* name)
{
    mNewName->Set(name);
}

void UndoChangeVariable::SetReorder(VariableSource source, const Handle<GameObjectReference>& owner,
                                    const uint64_t* oldIDs, const char* const* oldNames, int32_t oldCount,
                                    const uint64_t* newIDs, const char* const* newNames, int32_t newCount)
{
    // The id, name and value are left alone, so a variable that goes with the reorder is given
    // through SetObject. That call sets the operation too: it must come first or pass kReordered
    // itself.
    mOperation = kReordered;
    mSource = source;
    mOwner = owner;
    mOldOrder.Assign(oldIDs, oldNames, oldCount, GetPool());
    mNewOrder.Assign(newIDs, newNames, newCount, GetPool());
}

void UndoChangeVariable::SetOrderBefore(const VariableDatabase& database)
{
    // This reads the order as it is now, so it has to run before the removal; afterwards the
    // removed variable would have no place in the list that Undo applies.
    std::vector<VariableRecord> records;
    database.GetNamesAndEmptyFolders(records);
    std::vector<uint64_t> ids;
    std::vector<const char*> names;
    for (const VariableRecord& record : records) {
        ids.push_back(record.id);
        names.push_back(record.name);
    }
    mOldOrder.Assign(ids.data(), names.data(), int32_t(ids.size()), GetPool());
}

Handle<GameObject> UndoChangeVariable::Owner() const
{
    if (mSource != VariableSource::kGameObject) {
        return Handle<GameObject>();
    }
    // The reference is resolved in the pool's current scene on each call, so the step keeps no
    // object of its own between runs.
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    return scene.Valid() ? scene->FindObjectByReference(mOwner) : Handle<GameObject>();
}

Handle<VariableDatabase> UndoChangeVariable::GetVariableDB() const
{
    return VariablesOfSource(GetPool(), mSource, Owner());
}

void UndoChangeVariable::PutBackPlacement(const GameObject::LocalValues& placement) const
{
    // Without SetPlacements the two placements hold no captured state, so they must not reach the
    // owner.
    Handle<GameObject> owner = mPlacementKept ? Owner() : Handle<GameObject>();
    // Only a real change: setting stamps the placement's frames.
    if (owner.Valid()) {
        const GameObject::LocalValues present = owner->GetLocalValues();
        if (std::memcmp(&present, &placement, sizeof(placement)) != 0) {
            owner->SetLocalValues(placement);
        }
    }
}

void UndoChangeVariable::Undo()
{
    Handle<VariableDatabase> database = GetVariableDB();
    if (!database.Valid()) {
        return;
    }
    switch (mOperation) {
    case kCreated:
        database->Remove(mID);
        break;
    case kRemoved:
        // Under its old id, so every action reading it finds it again.
        database->CreateExplicit(mID, mName->CString(), mValue);
        // The accessors are attached by id, so the variable has to exist first. One accessor is
        // enough to get here; the other is then passed as null.
        if (mGetter != nullptr || mSetter != nullptr) {
            database->SetCustomGetterSetter(mID, mGetter, mSetter);
        }
        mOldOrder.ApplyTo(*database);
        break;
    case kValueChanged:
        // For a change from 3 to 5, Undo writes 3 here and Redo writes 5. The owner's local
        // placement follows last, so it replaces whatever rounding the value's way through world
        // coordinates left.
        database->UpdateValue(mID, mValue);
        if (mStoredKept) {
            database->SetStoredValue(mID, mStoredBefore);
        }
        PutBackPlacement(mPlacementBefore);
        break;
    case kRenamed:
        database->UpdateName(mID, mName->CString());
        break;
    case kReordered:
        // With a name set, the reorder also took this variable out. It comes back before the old
        // order is applied, so that its entry there finds it.
        if (HasName()) {
            database->CreateExplicit(mID, mName->CString(), mValue);
        }
        mOldOrder.ApplyTo(*database);
        break;
    default:
        break;
    }
}

void UndoChangeVariable::Redo()
{
    Handle<VariableDatabase> database = GetVariableDB();
    if (!database.Valid()) {
        return;
    }
    switch (mOperation) {
    case kCreated:
        // The old id is used again, so a later step that holds this id still finds the variable
        // when it is redone.
        database->CreateExplicit(mID, mName->CString(), mValue);
        break;
    case kRemoved:
        database->Remove(mID);
        break;
    case kValueChanged:
        database->UpdateValue(mID, mNewValue);
        if (mStoredKept) {
            database->SetStoredValue(mID, mStoredAfter);
        }
        PutBackPlacement(mPlacementAfter);
        break;
    case kRenamed:
        database->UpdateName(mID, mNewName->CString());
        break;
    case kReordered:
        // The mirror of Undo: the order goes in first and the variable leaves afterwards.
        mNewOrder.ApplyTo(*database);
        if (HasName()) {
            database->Remove(mID);
        }
        break;
    default:
        break;
    }
}

} // namespace KS
