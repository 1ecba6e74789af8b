/*
 * Translates both ways between the value a game object reference stores and the 64-bit id the
 * editor uses. Special references are tried first in each direction, then a real object is looked
 * up: by stored value in the current scene one way, through the tracker's slot and pool the other.
 */
#include "data/ObjectReferenceIDs.h"

#include "core/RootServices.h"
#include "core/EngineUtilities.h"
#include "core/ObjectTracker.h"
#include "data/GameObjectAccess.h"
#include "data/ReferenceWriteLog.h"

namespace KS {

namespace {

// The log reads the value the reference holds at that moment, so the note has to come before
// SetValue.
void Store(const Handle<GameObjectReference>& reference, uint64_t value)
{
    if (reference->GetValue() != value) {
        ReferenceWriteLog::NoteChange(reference);
        reference->SetValue(value);
    }
}

} // namespace

int64_t GetObjectIDFromReference(const Handle<GameObjectReference>& reference, int32_t pool)
{
    if (!reference.Valid() || reference->GetValue() == 0) {
        return -1;
    }
    uint64_t value = reference->GetValue();
    // The range test comes before the cast: 0x100000005 cut to 32 bits would be 5 and could pass
    // for a special reference.
    int64_t special = value <= uint64_t(INT32_MAX) ? IndirectReferenceToObjectID(int32_t(value)) : -1;
    if (special != -1) {
        return special;
    }
    Handle<GameObject> object = GameObjectAccess::Get().FindInCurrentScene(RootServices(pool), value);
    return object.Valid() ? int64_t(object.GetUniqueID()) : -1;
}

void SetGameObjectReferenceFromObjectID(const Handle<GameObjectReference>& reference, int64_t objectID)
{
    // A cell still showing what the reference shows leaves it as it is: one
    // naming an object out of the scene (deleted, its undo held) shows none.
    if (!reference.Valid() || objectID == GetObjectIDFromReference(reference, reference->GetPool())) {
        return;
    }
    int32_t special = ObjectIDToIndirectReference(objectID);
    if (special != 0) {
        Store(reference, uint64_t(special));
        return;
    }
    uint64_t identifier = 0;
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    {
        // Held over both the validity test and the read of the identifier, so they see the same
        // tracker state. Slot and pool come from the id, not from the reference.
        ScopedObjectMutex lock(tracker->GetMutex());
        int32_t slot = ObjectTracker::SlotOf(uint64_t(objectID));
        int32_t pool = ObjectTracker::PoolOf(uint64_t(objectID));
        const Object* object = tracker->IsValidLocked(slot, pool) ? tracker->GetObjectLocked(slot, pool) : nullptr;
        identifier = object != nullptr ? GameObjectAccess::Get().GetIdentifierOf(*object) : 0;
    }
    Store(reference, identifier);
}

} // namespace KS
