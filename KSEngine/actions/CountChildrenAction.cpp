/*
 * Looks up the target object when Run is called and writes its child count into the result
 * reference. The count is a snapshot: children added or removed later do not show until the next
 * Run. Init creates the target reference that the editor and archive methods then refill.
 */
#include "actions/CountChildrenAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/DesignerNumber.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The order matters: FillFields and ApplyFields use row 0 for the target and row 1 for the result.
const FieldInfo kFields[] = {
    {.id = 'CCOB', .label = "Target object", .type = FieldType::kObjectReference},
    {.id = 'CCVR', .label = "Store number of children in variable", .type = FieldType::kFloat},
};

} // namespace

const ActionDescription CountChildrenAction::sDescription('ATCC', "Counts the number of children under an object",
                                                          kFields);

void CountChildrenAction::Init()
{
    // Starts as a constant, so no variable is written until one is chosen.
    mResult = ValueReference(0.0);
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
}

void CountChildrenAction::Run()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (target.Valid()) {
        mResult.Set(double(target->GetChildCount()), GetPool());
    }
}

int32_t CountChildrenAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // The children hang under the new entry's index, so a failed entry gets none and its negative
    // result is passed on.
    if (entry >= 0) {
        ActionArchive::WriteObject(*archive, 'CCOB', entry, mTarget);
        AddChildReference(*archive, 'CCVR', entry, mResult);
    }
    return entry;
}

void CountChildrenAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    if (mTarget.Valid()) {
        mTarget->SetValue(0);  // a missing child gives no object
    }
    ActionArchive::ReadObject(*archive, 'CCOB', entry, GetPool(), mTarget);
    mResult = ReadChildReference(*archive, 'CCVR', entry, 0.0, GetPool());
}

Handle<StringObject> CountChildrenAction::GetSummary()
{
    const char* variable = mResult.GetName(GetPool());
    // Shows what the result holds now, not a fresh count: if the variable holds 3 and the target
    // has 5 children, it says 3. The value is a double, so it is converted to suit %d.
    return FormatSummary("%s has %d children (saved to %s)", GetGameObjectReferenceName(mTarget),
                         TruncateToInt32(mResult.Get(GetPool())), variable != nullptr ? variable : "????");
}

void CountChildrenAction::FillFields(FieldInstance* cells)
{
    // The editor's cell takes an object ID, whereas the archive stores the reference's own value,
    // hence the conversion here and back in ApplyFields.
    cells[0].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    FillVariableOnlyCell(mResult, cells[1], kFields[1]);
}

void CountChildrenAction::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTarget, cells[0].value.objectID);
    mResult.UpdateByFieldInstance(cells[1], kFields[1], GetPool());
}

} // namespace KS
