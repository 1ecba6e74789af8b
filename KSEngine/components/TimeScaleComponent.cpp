/*
 * Keeps the id of the project clock an object is bound to, and moves it between memory, archive
 * and inspector. In memory and in the archive it is the clock's id, but the inspector cell holds
 * an index into the project's clock list, so FillFields turns id into index and ApplyFields turns
 * the index back. Both look up the project of the component's own pool.
 */
#include "components/TimeScaleComponent.h"

#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "project/ClockChoice.h"
#include "project/Project.h"

namespace KS {

namespace {

constexpr int32_t kClockTag = 'TMSL';

// Not const: Describe points the options at the asking project's clock names.
FieldInfo kFields[] = {
    {.id = kClockTag, .label = "Time scale", .type = FieldType::kStringList},
};
const StructDescription kDescription{'TIME', "Time Scale", nullptr, 1, kFields};

} // namespace

Object* TimeScaleComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<TimeScaleComponent>(pool);
}

void TimeScaleComponent::Init()
{
    mClock = 0;
}

const StructDescription* TimeScaleComponent::Describe() const
{
    // The field table is shared by all components of this type, so the options are pointed anew on
    // each call and belong to the pool that asked last.
    ClockChoice::PointOptions(kFields[0], RootServices::Of<Project>(GetPool()));
    return &kDescription;
}

int32_t TimeScaleComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry >= 0) {
        AddChildValue(*archive, kClockTag, entry, mClock);
    }
    return entry;
}

void TimeScaleComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    // Cleared first, so an invalid archive does not leave the previous id standing.
    mClock = 0;
    if (archive.Valid()) {
        ReadChildValue(*archive, kClockTag, entry, mClock);
    }
}

void TimeScaleComponent::FillFields(FieldInstance* cells)
{
    cells[0].value.intValue = ClockChoice::IndexOf(RootServices::Of<Project>(GetPool()), mClock);
}

void TimeScaleComponent::ApplyFields(const FieldInstance* cells)
{
    // Without clocks there is no first one to take: the id stays.
    ClockChoice::IdentifierAt(RootServices::Of<Project>(GetPool()), cells[0].value.intValue, mClock);
}

} // namespace KS
