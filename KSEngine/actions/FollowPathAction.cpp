/*
 * Moves a target object by adding a FollowPathComponent to it, and cleans up after the movement.
 * Run configures and starts that component and keeps a handle to it in mFollower; Update polls it
 * and removes it when it stops playing; Complete merely asks whether the handle is still held. So
 * a waiting action depends on Update being called after Run. The rest carries the settings to and
 * from archive children, field cells and the summary.
 */
#include "actions/FollowPathAction.h"

#include <vector>

#include "actions/ActionArchive.h"
#include "components/FollowPathComponent.h"
#include "core/Archive.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

// mLoopType and mSpeedUnits index these lists directly, so their order has to match the values the
// follower component takes.
const char* const FollowPathAction::sLoopNames[kLoopTypeCount] = {"Once", "Loop", "Ping Pong"};
const char* const FollowPathAction::sSpeedUnitNames[kSpeedUnitCount] = {"Paths Per Second",
                                                                        "World Units Per Second"};

namespace {

// Each value is the position of the same setting in kFields and in the cell arrays.
enum Cell : int32_t { kCellWait, kCellTarget, kCellPath, kCellLoop, kCellSpeed, kCellUnits, kCellCount };

constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'FPTO', .label = "Target Object", .type = FieldType::kObjectReference},
    {.id = 'FPTG', .label = "Target Path", .type = FieldType::kObjectReference},
    {.id = 'FPLP', .label = "Loop Type", .type = FieldType::kStringList, .options = FollowPathAction::sLoopNames,
     .optionCount = FollowPathAction::kLoopTypeCount},
    {.id = 'FPSP', .label = "Speed", .type = FieldType::kFloat},
    {.id = 'FPSU', .label = "Speed Units", .type = FieldType::kStringList,
     .options = FollowPathAction::sSpeedUnitNames, .optionCount = FollowPathAction::kSpeedUnitCount},
};

// An option read from a file may lie outside its list.
const char* OptionName(const char* const* names, int32_t count, int32_t index)
{
    // With two names, 0 and 1 are found and 2 or -1 give the question marks.
    return index >= 0 && index < count ? names[index] : "????";
}

} // namespace

const ActionDescription FollowPathAction::sDescription('FPAC', "Makes a target object follow a specified path.",
                                                       kFields);

void FollowPathAction::Init()
{
    mLoopType = FollowPathComponent::kOnce;
    mSpeed = ValueReference(1.0);
    mSpeedUnits = FollowPathComponent::kPathsPerSecond;
    mPath = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mWait = false;
    mTarget = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mFollower.Clear();
}

void FollowPathAction::Shutdown()
{
    // Lets go of the follower without destroying it: one that is still moving stays on the target.
    mFollower.Clear();
    mPath.Clear();
    mTarget.Clear();
    Action::Shutdown();
}

void FollowPathAction::Run()
{
    // Cleared before the target is looked up, so a failed run leaves no follower and Complete
    // returns true at once. A follower of an earlier run is let go, not removed.
    mFollower.Clear();
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid()) {
        return;
    }
    // A follower of its own, even beside one the object already has.
    const Handle<FollowPathComponent> follower = target->AddComponent<FollowPathComponent>();
    if (!follower.Valid()) {
        return;
    }
    follower->SetLoopType(mLoopType);
    follower->SetSpeed(mSpeed);  // a bound speed stays bound
    follower->SetSpeedUnits(mSpeedUnits);
    // The follower has a reference of its own, and the path's value is copied into it; the
    // settings are all in place before Play.
    follower->GetPathReference()->SetValue(mPath.Valid() ? mPath->GetValue() : GameObjectReference::kNone);
    follower->Play();
    mFollower = follower;
}

void FollowPathAction::Update()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid()) {
        mFollower.Clear();  // the follower stays where it is
        return;
    }
    // A follower set to loop keeps the action running for as long as it plays.
    if (!mFollower.Valid() || mFollower->Playing()) {
        return;
    }
    // Only the follower this action added; an object that no longer holds it keeps all it has.
    const std::vector<Handle<GameComponent>>& components = target->GetComponentList();
    for (size_t i = 0; i < components.size(); ++i) {
        if (components[i].Equal(mFollower)) {
            // DestroyComponent takes an index, hence the search. The loop stops right after it, as
            // the list being walked belongs to the target and may have changed.
            target->DestroyComponent(int32_t(i));
            break;
        }
    }
    // Cleared even when the search found nothing, otherwise Complete would stay false.
    mFollower.Clear();
}

// True before the first Run too, and after a Run that found no target or could not add the
// follower.
bool FollowPathAction::Complete() const
{
    return !mFollower.Valid();
}

int32_t FollowPathAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry >= 0) {
        Archive& a = *archive;
        ActionArchive::WriteFlag(a, 'WAIT', entry, mWait);
        ActionArchive::WriteObject(a, 'FPTO', entry, mTarget);
        ActionArchive::WriteChoice(a, 'FPLP', entry, mLoopType);
        ActionArchive::WriteNumber(a, 'FPSP', entry, mSpeed);
        ActionArchive::WriteChoice(a, 'FPSU', entry, mSpeedUnits);
        ActionArchive::WriteObject(a, 'FPTG', entry, mPath);
    }
    return entry;
}

void FollowPathAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& a = *archive;
    // Walks pointers to the handles, so the two members themselves are reset.
    for (const Handle<GameObjectReference>* reference : {&mTarget, &mPath}) {
        if (reference->Valid()) {
            (*reference)->SetValue(GameObjectReference::kNone);  // a missing child names no object
        }
    }
    mWait = ActionArchive::ReadFlag(a, 'WAIT', entry, false);
    ActionArchive::ReadObject(a, 'FPTO', entry, GetPool(), mTarget);
    mLoopType = ActionArchive::ReadChoice(a, 'FPLP', entry, FollowPathComponent::kOnce);
    ActionArchive::ReadNumber(a, 'FPSP', entry, GetPool(), mSpeed);
    mSpeedUnits = ActionArchive::ReadChoice(a, 'FPSU', entry, FollowPathComponent::kPathsPerSecond);
    ActionArchive::ReadObject(a, 'FPTG', entry, GetPool(), mPath);
}

Handle<StringObject> FollowPathAction::GetSummary()
{
    return FormatSummary("Make %s follow the path: %s at %g %s (%s)", GetGameObjectReferenceName(mTarget),
                         GetGameObjectReferenceName(mPath), mSpeed.Get(GetPool()),
                         OptionName(sSpeedUnitNames, kSpeedUnitCount, mSpeedUnits),
                         OptionName(sLoopNames, kLoopTypeCount, mLoopType));
}

void FollowPathAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    cells[kCellTarget].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kCellPath].value.objectID = GetObjectIDFromReference(mPath, GetPool());
    cells[kCellLoop].value.intValue = mLoopType;
    mSpeed.InitFieldInstance(cells[kCellSpeed], kFields[kCellSpeed]);
    cells[kCellUnits].value.intValue = mSpeedUnits;
}

void FollowPathAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kCellWait].value.boolValue != 0;
    SetGameObjectReferenceFromObjectID(mTarget, cells[kCellTarget].value.objectID);
    SetGameObjectReferenceFromObjectID(mPath, cells[kCellPath].value.objectID);
    // Taken without a range check; OptionName copes with a value outside the list.
    mLoopType = cells[kCellLoop].value.intValue;
    mSpeed.UpdateByFieldInstance(cells[kCellSpeed], kFields[kCellSpeed], GetPool());
    mSpeedUnits = cells[kCellUnits].value.intValue;
}

} // namespace KS
