/*
 * Makes a sequence wait while other sequences run on a target object, or on the objects gathered
 * from its hierarchy. Each poll of Complete resolves the target, builds the list of objects to
 * watch and asks RunsWatched about them one by one, stopping at the first that is busy. The mode
 * decides whether event receivers or action libraries are searched, and the name matters only for
 * libraries. The same four settings pass through the archive and the editor cells.
 */
#include "actions/WaitForTrigger.h"

#include <cstdio>
#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "actions/ActionLibraryComponent.h"
#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "core/Archive.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"
#include "scene/ObjectFamily.h"

namespace KS {

namespace {

const char* const kIncludeNames[] = {"Target only", "Target and children"};
const char* const kModeNames[] = {"Triggers", "Named Triggers"};
const int32_t kNamedOnly[] = {WaitForTrigger::kNamedTriggers};

// The order here fixes the cell numbers in FillFields and ApplyFields: 0 target, 1 include, 2
// mode, 3 name. The order of the options matters as well, because a choice is held as its
// position: "Named Triggers" is at position 1, which equals kNamedTriggers, and the name field is
// shown for that value only.
const FieldInfo kFields[] = {
    {.id = 'TARG', .label = "Target", .type = FieldType::kObjectReference},
    {.id = 'SRCH', .label = "Include", .type = FieldType::kStringList, .options = kIncludeNames, .optionCount = 2},
    {.id = 'MODE', .label = "Wait for", .type = FieldType::kStringList, .options = kModeNames, .optionCount = 2},
    {.id = 'NAME', .label = "Trigger name", .type = FieldType::kString, .showIfField = 'MODE',
     .showIfValues = kNamedOnly, .showIfValueCount = 1},
};

// A current index of zero or more counts as running. An invalid handle counts as not running, so
// the result of a lookup can be passed in unchecked.
bool IsRunning(const Handle<ActionSequence>& sequence)
{
    return sequence.Valid() && sequence->GetCurrentIndex() >= 0;
}

// Whether one object has a watched sequence running.
bool RunsWatched(const GameObject& object, int32_t mode, const char* name)
{
    if (mode == WaitForTrigger::kTriggers) {
        std::vector<Handle<EventComponent>> receivers;
        object.GetComponents(receivers);
        for (const Handle<EventComponent>& receiver : receivers) {
            // Receivers of other event types are passed over, so a sequence started by some other
            // event on the object does not hold the wait.
            if (receiver->GetEventType() == EventComponent::kTrigger && IsRunning(receiver->GetSequence())) {
                return true;
            }
        }
        return false;
    }
    std::vector<Handle<ActionLibraryComponent>> libraries;
    object.GetComponents(libraries);
    for (const Handle<ActionLibraryComponent>& library : libraries) {
        // The name is looked up in each library of the object, since a command that is idle or
        // absent in one may be running in the next.
        if (IsRunning(library->GetAction(name))) {
            return true;
        }
    }
    return false;
}

} // namespace

const ActionDescription WaitForTrigger::sDescription(
    'ATTR', "Waits until sequences running in trigger events on the target complete.", kFields);

void WaitForTrigger::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mIncludeChildren = false;
    mMode = kTriggers;
}

void WaitForTrigger::SetName(const char* name)
{
    // Null leaves the present name alone, so applying a cell without text does not erase it. An
    // existing string object is rewritten in place; one is created only for the first name.
    if (name == nullptr) {
        return;
    }
    if (mName.Valid()) {
        mName->Set(name);
    } else {
        mName = StringObject::CreateFromCString(name, GetPool());
    }
}

bool WaitForTrigger::Complete() const
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    // An unknown mode ends the wait here. Without this test RunsWatched would take it for a named
    // search, as it compares only with kTriggers.
    if (!target.Valid() || (mMode != kTriggers && mMode != kNamedTriggers)) {
        return true;
    }
    // A named wait without a name watches nothing.
    const char* name = mName.Valid() ? mName->CString() : nullptr;
    if (mMode == kNamedTriggers && name == nullptr) {
        return true;
    }
    std::vector<Handle<GameObject>> watched;
    if (mIncludeChildren) {
        CollectChildrenRecursive(target, watched);
    } else {
        watched.push_back(target);
    }
    for (const Handle<GameObject>& object : watched) {
        if (RunsWatched(*object, mMode, name)) {
            return false;
        }
    }
    return true;
}

int32_t WaitForTrigger::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry < 0) {
        return entry;
    }
    ActionArchive::WriteObject(*archive, 'TARG', entry, mTarget);
    ActionArchive::WriteFlag(*archive, 'SRCH', entry, mIncludeChildren);
    ActionArchive::WriteChoice(*archive, 'MODE', entry, mMode);
    // An unset name writes no 'NAME' child, which keeps it distinct from a name that is set but
    // empty.
    if (mName.Valid()) {
        ActionArchive::WriteText(*archive, 'NAME', entry, mName->CString());
    }
    return entry;
}

void WaitForTrigger::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    ActionArchive::ReadObject(*archive, 'TARG', entry, GetPool(), mTarget);
    mIncludeChildren = ActionArchive::ReadFlag(*archive, 'SRCH', entry, false);
    mMode = ActionArchive::ReadChoice(*archive, 'MODE', entry, kTriggers);
    std::string name;
    if (ActionArchive::ReadText(*archive, 'NAME', entry, name)) {
        SetName(name.c_str());
    }
}

Handle<StringObject> WaitForTrigger::GetSummary()
{
    // The trailing space belongs to this part, so the summary reads correctly with or without it.
    // The fixed wording takes 9 characters and the terminator 1, which leaves room for a name of
    // 290 bytes; snprintf cuts off a longer text.
    char named[300] = "";
    if (mMode == kNamedTriggers && mName.Valid()) {
        snprintf(named, sizeof(named), "named '%s' ", mName->CString());
    }
    const char* target = GetGameObjectReferenceName(mTarget);
    return mIncludeChildren ? FormatSummary("Wait for trigger %sin %s and children to complete.", named, target)
                            : FormatSummary("Wait for trigger %sin %s to complete.", named, target);
}

void WaitForTrigger::FillFields(FieldInstance* cells)
{
    cells[0].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[1].value.intValue = mIncludeChildren ? 1 : 0;
    cells[2].value.intValue = mMode;
    cells[3].value.text = mName.Valid() ? mName->CString() : nullptr;
}

void WaitForTrigger::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTarget, cells[0].value.objectID);
    // Only option 1 includes the children; another value means the target alone.
    mIncludeChildren = cells[1].value.intValue == 1;
    mMode = cells[2].value.intValue;
    SetName(cells[3].value.text);
}

} // namespace KS
