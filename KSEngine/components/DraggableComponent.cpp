/*
 * Owns the two sequences and the region reference that the drag processor reads, and maps them to
 * editor cells and archive entries. Init makes all three and Shutdown lets them go; in between,
 * loading refills the same objects. Their order in the archive matters, because the sequences are
 * told apart only by position.
 */
#include "components/DraggableComponent.h"

#include "components/ComponentArchive.h"
#include "components/ComponentSequence.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "data/ObjectReferenceIDs.h"

namespace KS {

namespace {

constexpr uint32_t kRegionTag = 'DRCR';
constexpr int32_t kSequencesTag = 'DRAI';

// The order must match kFields, since these values index the cells.
enum Cell { kStartCell, kEndCell, kRegionCell, kCellCount };

const FieldInfo kFields[kCellCount] = {
    {.id = 'DRSA', .label = "Drag start action", .type = FieldType::kActionObject},
    {.id = 'DRSE', .label = "Drag end action", .type = FieldType::kActionObject},
    {.id = kRegionTag, .label = "Keep within region", .type = FieldType::kObjectReference},
};
const StructDescription kDescription{'DRAG', "Draggable", nullptr, kCellCount, kFields};

} // namespace

Object* DraggableComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<DraggableComponent>(pool);
}

void DraggableComponent::Init()
{
    mStartActions = ComponentSequence::Create(GetPool());
    mEndActions = ComponentSequence::Create(GetPool());
    mRegion = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
}

void DraggableComponent::Shutdown()
{
    mStartActions.Clear();
    mEndActions.Clear();
    mRegion.Clear();
    GameComponent::Shutdown();
}

const StructDescription* DraggableComponent::Describe() const
{
    return &kDescription;
}

FieldInstance* DraggableComponent::GetInfo(bool copy)
{
    // The base may return null, so the picker kind is set only on real cells.
    FieldInstance* cells = GameComponent::GetInfo(copy);
    if (cells != nullptr) {
        cells[kRegionCell].pickerKind = kRegionPickerBehaviour;
    }
    return cells;
}

int32_t DraggableComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    AddChildObjectReference(*archive, kRegionTag, entry, mRegion);
    // The start sequence is written together with the marker and the end sequence is added to that
    // marker afterwards, which makes them children 0 and 1. Deserialize relies on these positions.
    const int32_t sequences = ComponentSequence::WriteUnderMarker(archive, kSequencesTag, entry, mStartActions, exportFlag);
    ComponentSequence::Write(archive, sequences, mEndActions, exportFlag);
    return entry;
}

void DraggableComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    // Older files keep no region, and the two sequences right under the entry.
    int32_t sequences = entry;
    // The region child decides which layout is read. Without it the sequences are children 0 and 1
    // of the entry itself; with it they are children 0 and 1 of the marker, and a missing marker
    // gives a negative parent, from which nothing is read.
    if (archive->FindChildIDByType(kRegionTag, entry) >= 0) {
        ReadChildObjectReference(*archive, kRegionTag, entry, mRegion);
        sequences = archive->FindChildIDByType(kSequencesTag, entry);
    }
    ComponentSequence::ReadChild(archive, sequences, 0, mStartActions);
    ComponentSequence::ReadChild(archive, sequences, 1, mEndActions);
}

void DraggableComponent::FillFields(FieldInstance* cells)
{
    cells[kStartCell].value.id = ComponentSequence::CellValue(mStartActions);
    cells[kEndCell].value.id = ComponentSequence::CellValue(mEndActions);
    cells[kRegionCell].value.objectID = GetObjectIDFromReference(mRegion, GetPool());
}

void DraggableComponent::ApplyFields(const FieldInstance* cells)
{
    // Only the region is taken back from the cells. The sequence cells carry ids of objects this
    // component keeps for life.
    SetGameObjectReferenceFromObjectID(mRegion, cells[kRegionCell].value.objectID);
}

} // namespace KS
