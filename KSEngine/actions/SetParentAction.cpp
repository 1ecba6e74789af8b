/*
 * Moves one object under another, using two monitored references that Init creates: the target and
 * the new parent. Run resolves both each time it is called, turns down a parent that would close a
 * loop, and leaves the move itself to the target's SetParent. Saving and loading carry the same
 * pair as child entries, and the inspector methods trade it as object ids.
 */
#include "actions/SetParentAction.h"

#include "actions/ActionArchive.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The order fixes the cell indexes used by FillFields and ApplyFields: cells[0] is the target and
// cells[1] the new parent.
const FieldInfo kFields[] = {
    {.id = 'TARG', .label = "Target object", .type = FieldType::kObjectReference},
    {.id = 'PRNT', .label = "Set parent to", .type = FieldType::kObjectReference},
};

const char* NameOf(const GameObject& object)
{
    return object.GetName().Valid() ? object.GetName()->CString() : "";
}

} // namespace

const ActionDescription SetParentAction::sDescription('ATSP', "Sets the parent of an object to another object.",
                                                      kFields);

void SetParentAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mNewParent = GameObjectReference::CreateMonitoredReference(0, GetPool());
}

void SetParentAction::Run()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid()) {
        return;
    }
    // A parent that does not resolve is no reason to stop, unlike a missing target: the loop check
    // is skipped and SetParent receives the null handle, which makes the target a root object.
    const Handle<GameObject> parent = ResolveGameObjectReference(mNewParent);
    // With A above B above C, target A and parent C is refused because C descends from A. Target C
    // and parent A passes, and C moves up to sit directly under A.
    if (parent.Valid() && (parent.Equal(target) || parent->IsDescendantOf(target))) {
        ReportWarning("** Set Parent cannot make '%s' the parent of '%s': it is that object or inside it, "
                      "so the hierarchy is left as it was.",
                      NameOf(*parent), NameOf(*target));
        return;
    }
    target->SetParent(parent, -1);
}

int32_t SetParentAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // A negative entry means nothing was added, so there is no entry for the two children to hang
    // from.
    if (entry >= 0) {
        ActionArchive::WriteObject(*archive, 'TARG', entry, mTarget);
        ActionArchive::WriteObject(*archive, 'PRNT', entry, mNewParent);
    }
    return entry;
}

void SetParentAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    ReadChildObjectReference(*archive, 'TARG', entry, mTarget);
    ReadChildObjectReference(*archive, 'PRNT', entry, mNewParent);
}

Handle<StringObject> SetParentAction::GetSummary()
{
    return FormatSummary("Make %s the parent of %s", GetGameObjectReferenceName(mNewParent),
                         GetGameObjectReferenceName(mTarget));
}

void SetParentAction::FillFields(FieldInstance* cells)
{
    cells[0].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[1].value.objectID = GetObjectIDFromReference(mNewParent, GetPool());
}

void SetParentAction::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTarget, cells[0].value.objectID);
    SetGameObjectReferenceFromObjectID(mNewParent, cells[1].value.objectID);
}

} // namespace KS
