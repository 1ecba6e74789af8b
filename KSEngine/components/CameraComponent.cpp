/*
 * Holds a camera's zoom, speed limit switch and two speeds, and moves them between memory, the
 * archive and the inspector cells. Zoom and speeds are kept as value references and evaluated in
 * the component's pool each time a getter asks, so a reader gets the current value. One set of
 * tags identifies the fields both in the inspector table and in the archive.
 */
#include "components/CameraComponent.h"

#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "data/ValueReferenceEntry.h"

namespace KS {

namespace {

// Field ids double as the tags of the archive entries.
constexpr uint32_t kZoomTag = 'CZML';
constexpr uint32_t kLimitTag = 'CZLS';
constexpr uint32_t kSpeedXTag = 'CAMX';
constexpr uint32_t kSpeedYTag = 'CAMY';

// Reflection order.
enum Field { kZoomField, kLimitField, kSpeedXField, kSpeedYField, kFieldCount };

// The speed fields show only while the limit cell equals 1, the number FillFields writes there for
// a limit that is on.
constexpr int32_t kShownWhenOn[] = {1};
// Rows must stand in the order of Field, because FillFields and ApplyFields index both the cells
// and this table with that enum.
constexpr FieldInfo kFields[kFieldCount] = {
    {.id = kZoomTag, .label = "Zoom level", .type = FieldType::kFloat},
    {.id = kLimitTag, .label = "Limit camera speed", .type = FieldType::kBoolean},
    {.id = kSpeedXTag, .label = "Camera speed X", .type = FieldType::kFloat, .showIfField = kLimitTag,
     .showIfValues = kShownWhenOn, .showIfValueCount = 1},
    {.id = kSpeedYTag, .label = "Camera speed Y", .type = FieldType::kFloat, .showIfField = kLimitTag,
     .showIfValues = kShownWhenOn, .showIfValueCount = 1},
};
constexpr StructDescription kDescription{'CNIM', "Camera", nullptr, kFieldCount, kFields};

} // namespace

Object* CameraComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<CameraComponent>(pool);
}

void CameraComponent::Init()
{
    mZoomLevel = ValueReference(1.0);
    mSpeedX = ValueReference(0.0);
    mSpeedY = ValueReference(0.0);
    mLimitCameraSpeed = true;
}

const StructDescription* CameraComponent::Describe() const
{
    return &kDescription;
}

float CameraComponent::GetZoomAmount() const
{
    return float(mZoomLevel.Get(GetPool()));
}

Vector2 CameraComponent::GetCameraSpeed() const
{
    return {float(mSpeedX.Get(GetPool())), float(mSpeedY.Get(GetPool()))};
}

// Keeps the references themselves; their numbers are worked out later, in GetCameraSpeed.
void CameraComponent::SetCameraSpeed(const ValueReference& x, const ValueReference& y)
{
    mSpeedX = x;
    mSpeedY = y;
}

int32_t CameraComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    // A negative entry means there is no parent for the children, so the failure goes back to the
    // caller unchanged.
    if (entry < 0) {
        return entry;
    }
    // The order of the children is free, since Deserialize looks each one up by its tag.
    ValueReferenceEntry::Add(*archive, kZoomTag, entry, mZoomLevel);
    ValueReferenceEntry::Add(*archive, kSpeedXTag, entry, mSpeedX);
    ValueReferenceEntry::Add(*archive, kSpeedYTag, entry, mSpeedY);
    const uint8_t limit = mLimitCameraSpeed ? 1 : 0;
    archive->Add(kLimitTag, entry, &limit, sizeof(limit), true);
    return entry;
}

void CameraComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || archive->FindChildIDByType(kZoomTag, entry) < 0) {
        return;
    }
    ValueReferenceEntry::Read(*archive, entry, kZoomTag, mZoomLevel, GetPool());
    ValueReferenceEntry::Read(*archive, entry, kSpeedXTag, mSpeedX, GetPool());
    ValueReferenceEntry::Read(*archive, entry, kSpeedYTag, mSpeedY, GetPool());
    const uint8_t* limit = GetArchivePayload(*archive, archive->FindChildIDByType(kLimitTag, entry), 1);
    // Without a stored limit the flag turns on, matching Init; otherwise any byte but 0 counts as
    // on.
    mLimitCameraSpeed = limit == nullptr || limit[0] != 0;
}

void CameraComponent::FillFields(FieldInstance* cells)
{
    mZoomLevel.InitFieldInstance(cells[kZoomField], kFields[kZoomField]);
    cells[kLimitField].value.boolValue = mLimitCameraSpeed ? 1 : 0;
    mSpeedX.InitFieldInstance(cells[kSpeedXField], kFields[kSpeedXField]);
    mSpeedY.InitFieldInstance(cells[kSpeedYField], kFields[kSpeedYField]);
}

void CameraComponent::ApplyFields(const FieldInstance* cells)
{
    mZoomLevel.UpdateByFieldInstance(cells[kZoomField], kFields[kZoomField], GetPool());
    mLimitCameraSpeed = cells[kLimitField].value.boolValue != 0;
    mSpeedX.UpdateByFieldInstance(cells[kSpeedXField], kFields[kSpeedXField], GetPool());
    mSpeedY.UpdateByFieldInstance(cells[kSpeedYField], kFields[kSpeedYField], GetPool());
}

} // namespace KS
