/*
 * Keeps bodies and objects in step around the simulation. Init makes the world, because Process
 * hands its id to each body it creates. Process then works in a fixed order: the first loop makes
 * or updates the bodies, the manager steps the world, and the second loop writes the results to
 * the objects. The loops can't be merged, as one step moves all bodies together and needs the
 * state of each object beforehand.
 */
#include "components/PhysicsProcessor.h"

#include "components/PhysicsComponent.h"
#include "components/PhysicsManager.h"
#include "core/RootServices.h"
#include "physics/PhysicsBody.h"

namespace KS {

const char* PhysicsProcessor::GetName() const
{
    return "PhysicsProcessor";
}

void PhysicsProcessor::Init()
{
    PhysicsManager* manager = RootServices::Find<PhysicsManager>(GetPool());
    if (manager != nullptr) {
        manager->CreateWorld();
    }
}

void PhysicsProcessor::Process()
{
    PhysicsManager* manager = RootServices::Find<PhysicsManager>(GetPool());
    if (manager == nullptr) {
        return;
    }
    const PhysicsWorldId world = manager->GetWorld();
    for (const Entry& entry : GetEntries()) {
        PhysicsComponent* body = static_cast<PhysicsComponent*>(entry.component.Get());
        if (body == nullptr || !entry.object.Valid()) {
            continue;
        }
        // Taken before the body is made: the frame that makes it neither
        // matches its enabled state nor syncs it.
        const PhysicsBodyId existing = body->GetBody();
        if (!PhysicsBody::IsValid(existing)) {
            body->CreateBody(world, entry.object);
            continue;
        }
        const bool enabled = entry.object->GetEnabled();
        if (PhysicsBody::IsEnabled(existing) != enabled) {
            if (enabled) {
                PhysicsBody::Enable(existing);
            } else {
                PhysicsBody::Disable(existing);
            }
        }
        // Enabling comes before this, so a body switched back on is synced in the same pass. A
        // disabled one is not synced.
        if (enabled) {
            body->SyncBody(entry.object);
        }
    }
    // May run no step at all on a short frame; the loop below still updates the transforms.
    manager->RunFrame();
    for (const Entry& entry : GetEntries()) {
        if (entry.component.Valid() && entry.object.Valid()) {
            static_cast<PhysicsComponent*>(entry.component.Get())->UpdateTransform(entry.object);
        }
    }
}

} // namespace KS
