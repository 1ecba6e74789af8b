#include "components/DraggableComponent.h"

#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "data/ObjectReferenceIDs.h"

namespace KS {

namespace {

constexpr uint32_t kRegionTag = 'DRCR';

const FieldInfo kFields[] = {
    {.id = kRegionTag, .label = "Keep within region", .type = FieldType::kObjectReference},
};
const StructDescription kDescription{'DRAG', "Draggable", nullptr, 1, kFields};

} // namespace

Object* DraggableComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<DraggableComponent>(pool);
}

void DraggableComponent::Init()
{
    mRegion = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
}

void DraggableComponent::Shutdown()
{
    mRegion.Clear();
    GameComponent::Shutdown();
}

const StructDescription* DraggableComponent::Describe() const
{
    return &kDescription;
}

FieldInstance* DraggableComponent::GetInfo(bool copy)
{
    FieldInstance* cells = GameComponent::GetInfo(copy);
    if (cells != nullptr) {
        cells[0].pickerKind = kRegionPickerBehaviour;
    }
    return cells;
}

int32_t DraggableComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    AddChildObjectReference(*archive, kRegionTag, entry, mRegion);
    return entry;
}

void DraggableComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    // Older files keep no region.
    if (archive->FindChildIDByType(kRegionTag, entry) >= 0) {
        ReadChildObjectReference(*archive, kRegionTag, entry, mRegion);
    }
}

void DraggableComponent::FillFields(FieldInstance* cells)
{
    cells[0].value.objectID = GetObjectIDFromReference(mRegion, GetPool());
}

void DraggableComponent::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mRegion, cells[0].value.objectID);
}

} // namespace KS
