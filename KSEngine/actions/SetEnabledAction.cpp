/*
 * Changes a target's own enabled flag and then runs the receivers affected by it. Run works out
 * the wanted state, writes the flag, and starts the recursive walk only if the target counts as
 * enabled before or after the change. The walk takes the object's own matching receivers first and
 * then goes down through its children, handing idle sequences to the pool's action monitor. The
 * settings are stored as one packed record rather than as child entries.
 */
#include "actions/SetEnabledAction.h"

#include <vector>

#include "actions/ActionArchive.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/DebugTag.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

// Indexed by Command, so the order must follow the enum.
const char* const SetEnabledAction::sModeNames[3] = {"Enable", "Disable", "Toggle"};

namespace {

const FieldInfo kFields[] = {
    {.id = 'SETO', .label = "Target object", .type = FieldType::kObjectReference},
    {.id = 'SEMD', .label = "Command", .type = FieldType::kStringList, .options = SetEnabledAction::sModeNames,
     .optionCount = 3},
};

bool Matches(const EventComponent& receiver, bool state)
{
    return receiver.GetEventType() == (state ? EventComponent::kEnabled : EventComponent::kDisabled);
}

} // namespace

const ActionDescription SetEnabledAction::sDescription('STEN', "Enables or disables a game object.", kFields);

void SetEnabledAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mCommand = kEnable;
}

void SetEnabledAction::Run()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid()) {
        return;
    }
    // Toggle inverts the object's own flag, whatever state its parents are in.
    const bool state = mCommand == kDisable ? false : mCommand == kToggle ? !target->GetEnabledFlag() : true;
    // Must be read before the flag changes: when disabling, it is the sole sign that the object
    // was active.
    const bool wasEnabled = target->GetEnabled();
    if (state == target->GetEnabledFlag()) {
        return;
    }
    target->SetEnabledFlag(state);
    // Disabling an active object passes on the first test, enabling one on the second; under a
    // disabled parent both are false and no receiver runs.
    if (wasEnabled || target->GetEnabled()) {
        SendEventToChildren(target, state, false);
    }
}

void SetEnabledAction::SendEventToChildren(const Handle<GameObject>& object, bool state, bool requireEnabled)
{
    // The target itself is visited without the flag test, since after a disable its own flag is
    // already off.
    if (!object.Valid() || (requireEnabled && !object->GetEnabledFlag())) {
        return;
    }
    std::vector<Handle<EventComponent>> receivers;
    object->GetComponents<EventComponent>(receivers);
    ActionMonitor* monitor = ActionMonitor::ForPool(GetPool());
    for (const Handle<EventComponent>& receiver : receivers) {
        const Handle<ActionSequence>& sequence = receiver->GetSequence();
        if (!Matches(*receiver, state) || !sequence.Valid()) {
            continue;
        }
        // Recorded even when the sequence is busy and is not started again.
        receiver->SetLastEnabled(state);
        if (sequence->IsIdle() && monitor != nullptr) {
            monitor->RunAction(sequence, GetInspectorName(), object, kDebugTagEnabled);
        }
    }
    // A copy: a receiver's sequence may re-parent the children.
    const std::vector<Handle<GameObject>> children = object->GetChildren();
    for (const Handle<GameObject>& child : children) {
        SendEventToChildren(child, state, true);
    }
}

int32_t SetEnabledAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    // Zeroed first so that bytes 12 to 15, which hold no field, are written as 0.
    uint8_t record[kRecordSize] = {};
    StoreLittleEndian64(record, mTarget.Valid() ? mTarget->GetValue() : 0);
    StoreLittleEndian32(record + 8, uint32_t(mCommand));
    return ActionArchive::AddPackedEntry(archive, kTypeIdentifier, parent, record, sizeof(record));
}

void SetEnabledAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    const uint8_t* record = archive.Valid() ? GetArchivePayload(*archive, entry, kRecordSize) : nullptr;
    if (record == nullptr) {
        return;
    }
    mCommand = int32_t(LoadLittleEndian32(record + 8));
    if (mTarget.Valid()) {
        mTarget->SetValue(LoadLittleEndian64(record));
    }
}

Handle<StringObject> SetEnabledAction::GetSummary()
{
    // Loading keeps out-of-range commands, so the index is checked first: a command of 7 is shown
    // with name 0.
    const bool known = mCommand >= kEnable && mCommand <= kToggle;
    return FormatSummary("%s %s", sModeNames[known ? mCommand : kEnable], GetGameObjectReferenceName(mTarget));
}

void SetEnabledAction::FillFields(FieldInstance* cells)
{
    cells[0].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[1].value.intValue = mCommand;
}

void SetEnabledAction::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTarget, cells[0].value.objectID);
    mCommand = cells[1].value.intValue;
}

} // namespace KS
