/*
 * Stores which slot owns the object and carries that number through archives and edited fields.
 * Loading and field edits both go through SetOwnerSlot, which also raises a counter shared by all
 * network components, so a reader can skip its work while the count stands still.
 */
#include "components/NetworkComponent.h"

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"

namespace KS {

namespace {

// The position in this list is the slot number that FillFields and ApplyFields exchange, so the
// order matters.
const char* const kSlotNames[NetworkComponent::kSlotCount] = {
    "Host (Player 0)", "Player 1", "Player 2", "Player 3", "Player 4", "Player 5", "Player 6", "Player 7",
};

const FieldInfo kFields[] = {
    {.id = 'OWNS', .label = "Owner Slot", .type = FieldType::kStringList, .options = kSlotNames,
     .optionCount = NetworkComponent::kSlotCount},
};

const StructDescription kDescription{'NETC', "Network",
                                     "Marks this object and its children as synchronized across all clients.", 1,
                                     kFields};

uint64_t sOwnerChanges = 0;  // main thread only

} // namespace

Object* NetworkComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<NetworkComponent>(pool);
}

const StructDescription* NetworkComponent::Describe() const
{
    return &kDescription;
}

int32_t NetworkComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    if (!archive.Valid()) {
        return GameComponent::Serialize(archive, parent, exportFlag);
    }
    uint8_t payload[4];
    // Written in a fixed byte order, so the archive reads the same on any platform.
    StoreLittleEndian32(payload, uint32_t(mOwnerSlot));
    return archive->Add(kTypeIdentifier, parent, payload, sizeof(payload), true);
}

void NetworkComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    const uint8_t* payload = archive.Valid() ? GetArchivePayload(*archive, entry, sizeof(int32_t)) : nullptr;
    if (payload != nullptr) {
        SetOwnerSlot(int32_t(LoadLittleEndian32(payload)));
    }
}

void NetworkComponent::FillFields(FieldInstance* cells)
{
    cells[0].value.intValue = mOwnerSlot;
}

void NetworkComponent::ApplyFields(const FieldInstance* cells)
{
    SetOwnerSlot(cells[0].value.intValue);
}

void NetworkComponent::SetOwnerSlot(int32_t slot)
{
    mOwnerSlot = slot;
    // Setting the same slot again counts too; a reader may look once too often but misses no
    // change.
    ++sOwnerChanges;
}

uint64_t NetworkComponent::GetOwnerChangeCount()
{
    return sOwnerChanges;
}

} // namespace KS
