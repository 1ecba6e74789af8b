/*
 * Reports a wait as complete once no play-once animation is still running on a target, or on the
 * target and its children. Complete keeps no state between calls: it resolves the target and
 * gathers the animation components each time, so animations that start or vanish during the wait
 * are taken into account. The remaining methods carry the two settings, the target and the include
 * choice, between the members, the archive and the editor cells.
 */
#include "actions/WaitForAnimation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "actions/ActionArchive.h"
#include "components/AnimationComponent.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

enum Cell : int32_t { kCellTarget, kCellInclude, kCellCount };

// Position 0 stands for false and 1 for true in mIncludeChildren; FillFields and ApplyFields rely
// on this order.
const char* const kIncludeNames[] = {"Target only", "Target and children"};

constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'TARG', .label = "Target", .type = FieldType::kObjectReference},
    {.id = 'SRCH', .label = "Include", .type = FieldType::kStringList, .options = kIncludeNames, .optionCount = 2},
};

// An animation counts only if it is playing, unfinished and set to run once. One that was never
// started or that loops is left out, since it could otherwise hold the sequence without end.
bool HoldsTheWait(const AnimationComponent& tween)
{
    return tween.Playing() && !tween.Complete() && tween.GetLoopType() == AnimationComponent::kOnce;
}

} // namespace

const ActionDescription WaitForAnimation::sDescription(
    'ATWA', "Waits until all non-looping animations on the target complete.", kFields);

void WaitForAnimation::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mIncludeChildren = false;
}

void WaitForAnimation::Shutdown()
{
    mTarget.Clear();
    Action::Shutdown();
}

bool WaitForAnimation::Complete() const
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    // A missing target has nothing to wait for; answering false would leave the sequence stuck.
    if (!target.Valid()) {
        return true;
    }
    std::vector<Handle<AnimationComponent>> tweens;
    if (mIncludeChildren) {
        std::vector<std::pair<Handle<GameObject>, Handle<AnimationComponent>>> found;
        // The search returns each component paired with its object; only the component matters
        // here, so both branches fill the same list.
        target->RecursiveGetComponentsInChildren(found);
        for (const auto& pair : found) {
            tweens.push_back(pair.second);
        }
    } else {
        target->GetComponents(tweens);
    }
    // For an empty list none_of is true, so a target without animations completes at once. A
    // single animation that still holds the wait is enough to make it false.
    return std::none_of(tweens.begin(), tweens.end(),
                        [](const Handle<AnimationComponent>& tween) { return HoldsTheWait(*tween); });
}

int32_t WaitForAnimation::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // Children need a valid parent entry, so a failed base call is passed on without writing
    // anything.
    if (entry >= 0) {
        ActionArchive::WriteObject(*archive, 'TARG', entry, mTarget);
        AddChildFlag(*archive, 'SRCH', entry, mIncludeChildren);
    }
    return entry;
}

void WaitForAnimation::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    ReadChildObjectReference(*archive, 'TARG', entry, mTarget);
    // Starts at 0 so that an entry without this child means target only; any stored byte other
    // than 1 means the same.
    uint8_t include = 0;
    ReadChildValue(*archive, 'SRCH', entry, include);
    mIncludeChildren = include == 1;
}

Handle<StringObject> WaitForAnimation::GetSummary()
{
    // Both formats take exactly one "%s", so the target's name fits whichever is chosen.
    return FormatSummary(mIncludeChildren ? "Wait for animations in %s and children to complete."
                                          : "Wait for animations in %s to complete.",
                         GetGameObjectReferenceName(mTarget));
}

void WaitForAnimation::FillFields(FieldInstance* cells)
{
    cells[kCellTarget].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kCellInclude].value.intValue = mIncludeChildren ? 1 : 0;
}

void WaitForAnimation::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTarget, cells[kCellTarget].value.objectID);
    // The list index is turned into a flag, and any index but 1 selects the target alone.
    mIncludeChildren = cells[kCellInclude].value.intValue == 1;
}

} // namespace KS
