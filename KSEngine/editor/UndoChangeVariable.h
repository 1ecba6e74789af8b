#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/VariableDatabase.h"
#include "data/VariableSource.h"
#include "editor/DataOrder.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

// One edit of a variable: made, removed, given a value or a name, or the
// variables reordered (with one variable removed, for "Delete variable"). It
// holds no database: undo and redo find it again in the step's own root by
// source, and the owner reference for an object's variables, so the step
// acts on whatever database that names then, and does nothing without one.
class UndoChangeVariable : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UVAR';
    enum Operation : int32_t { kCreated = 0, kRemoved = 1, kValueChanged = 2, kRenamed = 3, kReordered = 4 };

    void Init() override;
    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    // value: the created value, the value stored at removal, the value before a
    // change, the current value of a rename. name: the variable's name, the
    // name before a rename, the removed variable of a reorder.
    void SetObject(uint64_t id, const char* name, double value, Operation operation, VariableSource source,
                   const Handle<GameObjectReference>& owner);
    // A value change's value after.
    void SetNewValue(double value) { mNewValue = value; }
    // A value change's kept values before and after (GetStoredValue): a
    // variable a getter reads keeps one apart, which undo and redo put back.
    void SetStoredValues(double before, double after)
    {
        mStoredBefore = before;
        mStoredAfter = after;
        mStoredKept = true;
    }
    // A value change's owner placements before and after: an object's world
    // placement variables set it through world values, whose way back to
    // local ones rounds, so undo and redo put the local ones back.
    void SetPlacements(const GameObject::LocalValues& before, const GameObject::LocalValues& after)
    {
        mPlacementBefore = before;
        mPlacementAfter = after;
        mPlacementKept = true;
    }
    // A removed variable's accessors (GetCustomGetterSetter), which undo
    // gives back with it: an object's placement variables read and set the
    // object, keeping their stored value apart.
    void SetRemovedAccessors(VariableDatabase::CustomGetter getter, VariableDatabase::CustomSetter setter)
    {
        mGetter = getter;
        mSetter = setter;
    }
    // A rename's name after; replaced while the rename stays open.
    void SetNameChange(const char* name);
    // The orders before and after (id 0: an empty folder named by its path);
    // nothing is kept of a count of 0 or less.
    void SetReorder(VariableSource source, const Handle<GameObjectReference>& owner, const uint64_t* oldIDs,
                    const char* const* oldNames, int32_t oldCount, const uint64_t* newIDs,
                    const char* const* newNames, int32_t newCount);

    // A removal's display order before it, so undo puts the variable back in its place.
    void SetOrderBefore(const VariableDatabase& database);

    // The database the step acts on now; null when its source names none.
    Handle<VariableDatabase> GetVariableDB() const;
    Operation GetOperation() const { return mOperation; }

private:
    // The object whose variables an object step edits; null for other sources.
    Handle<GameObject> Owner() const;
    void PutBackPlacement(const GameObject::LocalValues& placement) const;
    bool HasName() const { return mName.Valid() && mName->Length() > 0; }

    uint64_t mID = 0;
    Operation mOperation = kCreated;
    double mValue = 0.0;
    double mNewValue = 0.0;      // kValueChanged only
    double mStoredBefore = 0.0;  // kValueChanged only
    double mStoredAfter = 0.0;   // kValueChanged only
    bool mStoredKept = false;    // SetStoredValues was called
    GameObject::LocalValues mPlacementBefore;  // kValueChanged only
    GameObject::LocalValues mPlacementAfter;   // kValueChanged only
    bool mPlacementKept = false;               // SetPlacements was called
    VariableDatabase::CustomGetter mGetter = nullptr;  // kRemoved only
    VariableDatabase::CustomSetter mSetter = nullptr;  // kRemoved only
    Handle<StringObject> mName;
    Handle<StringObject> mNewName;
    VariableSource mSource = VariableSource::kScene;
    Handle<GameObjectReference> mOwner;  // the database's own; kGameObject only
    DataOrder mOldOrder;
    DataOrder mNewOrder;
};

} // namespace KS
