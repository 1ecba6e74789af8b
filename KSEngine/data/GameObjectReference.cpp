/*
 * Creates references that hold only a 64-bit value, registers them with the scene's monitor
 * through GameObjectAccess, and turns reserved and channel values into display names. Both create
 * methods end in SetMonitoredValue, so a new reference and a reused one are registered alike.
 */
#include "data/GameObjectReference.h"

#include <iterator>

#include "core/RootServices.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"
#include "data/GameObjectAccess.h"

namespace KS {

namespace {

// Indexed by value, 0 to kLastColorChannel.
constexpr const char* kReservedValueNames[] = {
    "????",   "(this object)", "(current object)", "(parent object)", "(this layer folder)",
    "Red",    "Green",         "Blue",             "Yellow",          "Orange",
    "Purple", "Pink",          "Brown",            "Cyan",            "Gray",
};
// GetReferenceValueName indexes the table with any value up to 14, so it must hold exactly 15
// names.
static_assert(std::size(kReservedValueNames) == GameObjectReference::kLastColorChannel + 1);

} // namespace

Handle<GameObjectReference> GameObjectReference::CreateMonitoredReference(uint64_t value, int32_t pool)
{
    Handle<GameObjectReference> reference(ObjectTracker::GetInstance()->CreateObject<GameObjectReference>(pool));
    reference->SetMonitoredValue(value, pool);
    return reference;
}

void GameObjectReference::SetMonitoredValue(uint64_t value, int32_t pool)
{
    // Set before registering, so the monitor is handed a reference that already names its target.
    SetValue(value);
    GameObjectAccess::Get().MonitorReference(RootServices(pool), Handle<GameObjectReference>(this));
}

Handle<GameObjectReference> GameObjectReference::CreateMonitoredReferenceTo(const Handle<GameObject>& object)
{
    return CreateMonitoredReference(GameObjectAccess::Get().GetIdentifier(object),
                                    ObjectTracker::PoolOf(object.GetUniqueID()));
}

const char* GameObjectReference::GetReferenceValueName(uint64_t value, int32_t pool)
{
    if (value <= kLastColorChannel) {
        return kReservedValueNames[value];
    }
    if (value < kFirstProjectChannel || value > kLastProjectChannel) {
        return "";
    }
    // Project channels count from 0 here: value 1026 asks for channel 2.
    Handle<StringObject> name =
        GameObjectAccess::Get().GetChannelName(RootServices(pool), int32_t(value - kFirstProjectChannel));
    return name.Valid() ? name->CString() : "";
}

bool GameObjectReference::IsChannel(uint64_t value)
{
    // The values 15 to 1023 between the two ranges are no channels.
    return (value >= kFirstColorChannel && value <= kLastColorChannel) ||
           (value >= kFirstProjectChannel && value <= kLastProjectChannel);
}

} // namespace KS
