/*
 * Looks for a tag either on an object itself or on the top-most tagged object beneath it, then
 * starts one of two sequences. Run resolves the object and leaves the decision to Find, which also
 * hands the object found beneath to a channel. Complete and Stop pass straight to the branch pair,
 * which holds all the running state. The same settings go through tagged archive children on one
 * side and inspector cells on the other.
 */
#include "actions/CheckTagUnderObjectAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/NestedSequence.h"
#include "actions/ObjectChannel.h"
#include "actions/ObjectOverlap.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/EngineUtilities.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

const char* const kModeNames[] = {"Check for tags under an object", "Check an object's tag"};
// The channel row is offered in this mode alone, as Find assigns no channel when it checks the
// object itself.
const int32_t kUnder[] = {CheckTagUnderObjectAction::kUnderObject};

// Same order as kFields; FillFields and ApplyFields index the cells with these values.
enum Cell { kWaitCell, kModeCell, kObjectCell, kTagCell, kChannelCell, kFoundCell, kNotFoundCell };

const FieldInfo kFields[] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'MODE', .label = "Mode", .type = FieldType::kStringList, .options = kModeNames, .optionCount = 2},
    {.id = 'COI1', .label = "Object", .type = FieldType::kObjectReference},
    {.id = 'COTG', .label = "Tag", .type = FieldType::kString},
    ShownIf({.id = 'CHAN', .label = "Assign overlapping object to channel", .type = FieldType::kChannelList},
            'MODE', kUnder),
    {.id = 'COAT', .label = "Action if overlapping", .type = FieldType::kActionObject},
    {.id = 'COAF', .label = "Action if not overlapping:", .type = FieldType::kActionObject},
};

} // namespace

const ActionDescription CheckTagUnderObjectAction::sDescription(
    'ATCT', "Checks an object, or the top most object under it, for a specific tag.", kFields);

void CheckTagUnderObjectAction::Init()
{
    mObject = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mBranches.Create(GetPool());
    mMode = kUnderObject;
    mChannel = 0;
}

void CheckTagUnderObjectAction::Shutdown()
{
    mBranches.Clear();
    Action::Shutdown();
}

bool CheckTagUnderObjectAction::CheckOverlap(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    return ObjectOverlap::Check(a, b);
}

bool CheckTagUnderObjectAction::Find(const Handle<GameObject>& object) const
{
    // Any mode other than kUnderObject checks the object itself. The object is dereferenced here
    // without a test, so callers must pass a valid handle, as Run does.
    if (mMode != kUnderObject) {
        return mTag.MatchesAnyComponent(*object);
    }
    // The top-most tagged object under it alone decides.
    const Handle<GameObject> under = ObjectOverlap::FindTopmostTaggedBelow(GetPool(), object, nullptr);
    // The search gets no tag to filter by, so the wanted tag is compared afterwards. If the
    // top-most object is tagged X and a lower one Y, looking for Y fails, because the lower one is
    // not considered.
    if (!under.Valid() || !mTag.MatchesAnyComponent(*under)) {
        return false;
    }
    // Assigned on a match alone, and before Run starts the passed branch, so that branch can use
    // the channel. A failed check leaves the channel untouched.
    ObjectChannel::Assign(GetPool(), mChannel, under);
    return true;
}

void CheckTagUnderObjectAction::Run()
{
    const Handle<GameObject> object = ResolveGameObjectReference(mObject);
    // The order matters: Find relies on a valid object. An unresolved object or an empty tag
    // counts as not found and leads to the failed branch.
    if (object.Valid() && !mTag.IsEmpty() && Find(object)) {
        NestedSequence::StartInCurrentContext(GetPool(), mBranches.passed, "Tag Found Under Object");
        return;
    }
    NestedSequence::StartInCurrentContext(GetPool(), mBranches.failed, "Tag Not Found Under Object");
}

bool CheckTagUnderObjectAction::Complete() const
{
    return mBranches.BothIdle();
}

void CheckTagUnderObjectAction::Stop()
{
    mBranches.Stop();
}

int32_t CheckTagUnderObjectAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // Without an entry there is nothing to attach the children to, so the negative result goes
    // back to the caller.
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteFlag(out, 'WAIT', entry, mWait);
    ActionArchive::WriteObject(out, 'OBJ1', entry, mObject);
    ActionArchive::WriteChoice(out, 'CHAN', entry, mChannel);
    ActionArchive::WriteChoice(out, 'MODE', entry, mMode);
    mTag.Write(out, 'CTAG', entry);
    mBranches.Write(archive, entry, exportFlag);
    return entry;
}

void CheckTagUnderObjectAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    mWait = ActionArchive::ReadFlag(in, 'WAIT', entry, false);
    // Entries without a 'MODE' child get the check beneath the object; a missing wait flag reads
    // as false and a missing channel as 0.
    mMode = ActionArchive::ReadChoice(in, 'MODE', entry, kUnderObject);
    ReadChildObjectReference(in, 'OBJ1', entry, mObject);
    mTag.Read(in, 'CTAG', entry, GetPool());
    mBranches.Read(archive, entry);
    mChannel = ActionArchive::ReadChoice(in, 'CHAN', entry, 0);
}

Handle<StringObject> CheckTagUnderObjectAction::GetSummary()
{
    return FormatSummary("If the top-most tagged object under %s has the tag '%s'...",
                         GetGameObjectReferenceName(mObject), mTag.IsEmpty() ? "????" : mTag.CString());
}

void CheckTagUnderObjectAction::FillFields(FieldInstance* cells)
{
    // Shown as waiting whatever mWait holds. ApplyFields does not read this cell, so the stored
    // flag survives an edit.
    cells[kWaitCell].value.boolValue = 1;
    cells[kModeCell].value.intValue = mMode;
    cells[kObjectCell].value.objectID = GetObjectIDFromReference(mObject, GetPool());
    cells[kTagCell].value.text = mTag.CString();
    // The cell takes an object id, so the channel is converted here and converted back in
    // ApplyFields.
    cells[kChannelCell].value.objectID = IndirectReferenceToObjectID(mChannel);
    cells[kFoundCell].value.id = mBranches.passed.GetUniqueID();
    cells[kNotFoundCell].value.id = mBranches.failed.GetUniqueID();
}

void CheckTagUnderObjectAction::ApplyFields(const FieldInstance* cells)
{
    mMode = cells[kModeCell].value.intValue;
    SetGameObjectReferenceFromObjectID(mObject, cells[kObjectCell].value.objectID);
    // Applied in both modes, since both compare against the tag and its row is always shown. The
    // cells of the two branches are not read back.
    mTag.SetFromEditor(cells[kTagCell].value.text, GetPool());
    mChannel = ObjectIDToIndirectReference(cells[kChannelCell].value.objectID);
}

} // namespace KS
