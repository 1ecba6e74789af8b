/*
 * Creates, describes and stores one event receiver: the number of its event type and the action
 * sequence it owns. Init makes the sequence that Deserialize later fills, so loading needs Init to
 * have run. Saving writes the type as the entry's payload and passes that entry to the sequence as
 * its parent.
 */
#include "actions/EventComponent.h"

#include "actions/ActionSequence.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"

namespace KS {

namespace {

// Indexed by event type, so the order must follow EventType: index 7 is "Network Player Joined",
// as kPlayerJoined is 7.
const char* const kEventTypeNames[EventComponent::kEventTypeCount] = {
    "Start",
    "Idle",
    "Trigger",
    "Enabled",
    "Disabled",
    "Network Session Started",
    "Network Session Ended",
    "Network Player Joined",
    "Network Player Left",
    "Network Invite Received",
};

// FillFields and ApplyFields address their cells by position in this table: cell 0 is the type,
// cell 1 the sequence.
const FieldInfo kFields[] = {
    {.id = 'ENTP', .label = "Event Type", .type = FieldType::kStringList, .options = kEventTypeNames,
     .optionCount = EventComponent::kEventTypeCount},
    {.id = 'ENAT', .label = "Actions", .type = FieldType::kActionObject},
};

const StructDescription kDescription{'EVNT', "Event Receiver", nullptr, 2, kFields};

} // namespace

Object* EventComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<EventComponent>(pool);
}

void EventComponent::Init()
{
    mSequence = Handle<ActionSequence>(ObjectTracker::GetInstance()->CreateObject<ActionSequence>(GetPool()));
    mEventType = kStart;
    mStarted = false;
    mLastEnabled = false;
}

void EventComponent::Shutdown()
{
    mSequence.Clear();
    GameComponent::Shutdown();
}

const StructDescription* EventComponent::Describe() const
{
    return &kDescription;
}

int32_t EventComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    if (!archive.Valid()) {
        return GameComponent::Serialize(archive, parent, exportFlag);
    }
    uint8_t payload[4];
    StoreLittleEndian32(payload, uint32_t(mEventType));
    const int32_t entry = archive->Add(kTypeIdentifier, parent, payload, sizeof(payload), true);
    // A negative entry gives the sequence no parent to be stored under, so it is left out.
    if (entry >= 0 && mSequence.Valid()) {
        mSequence->Serialize(archive, entry, exportFlag);
    }
    return entry;
}

void EventComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    if (const uint8_t* payload = GetArchivePayload(*archive, entry, sizeof(int32_t))) {
        mEventType = int32_t(LoadLittleEndian32(payload));
    }
    // Looked up whether or not the payload was usable. Without such a child the sequence stays as
    // it was.
    const int32_t sequence = archive->FindChildIDByType(ActionSequence::kTypeIdentifier, entry);
    if (sequence >= 0 && mSequence.Valid()) {
        mSequence->Deserialize(archive, sequence);
    }
}

void EventComponent::FillFields(FieldInstance* cells)
{
    cells[0].value.intValue = mEventType;
    cells[1].value.id = mSequence.Valid() ? mSequence->GetUniqueID() : 0;
}

void EventComponent::ApplyFields(const FieldInstance* cells)
{
    // Cell 1 only reports the sequence's id; it is not read back, so an edit cannot swap the
    // sequence.
    mEventType = cells[0].value.intValue;
}

} // namespace KS
