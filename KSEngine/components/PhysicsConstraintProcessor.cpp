/*
 * Goes through the constraints once per Process and asks each one that has no valid joint, and
 * whose object is enabled, to make it in the manager's world. Nothing records a failed attempt:
 * the joint stays invalid, so the next pass asks again.
 */
#include "components/PhysicsConstraintProcessor.h"

#include "components/PhysicsConstraintComponent.h"
#include "components/PhysicsManager.h"
#include "core/RootServices.h"

namespace KS {

const char* PhysicsConstraintProcessor::GetName() const
{
    return "PhysicsConstraintProcessor";
}

void PhysicsConstraintProcessor::Process()
{
    PhysicsManager* manager = RootServices::Find<PhysicsManager>(GetPool());
    if (manager == nullptr) {
        return;
    }
    const PhysicsWorldId world = manager->GetWorld();
    for (const Entry& entry : GetEntries()) {
        auto* constraint = static_cast<PhysicsConstraintComponent*>(entry.component.Get());
        if (constraint != nullptr && entry.object.Valid() && !constraint->JointValid() &&
            entry.object->GetEnabled()) {
            constraint->CreateJoint(entry.object, world);
        }
    }
}

} // namespace KS
