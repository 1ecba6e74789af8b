/*
 * Creates hit regions through the object tracker, sets their fill state, passes them to
 * DiscardComponentMesh at shutdown and keeps them out of exports.
 */
#include "components/HitRegionComponent.h"

#include "components/DiscardComponentMesh.h"
#include "core/ObjectTracker.h"

namespace KS {

Object* HitRegionComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<HitRegionComponent>(pool);
}

void HitRegionComponent::Init()
{
    mBuiltFrame = -1;
    mFillColor = Color{0.0f, 0.0f, 1.0f, 0.2f};
}

void HitRegionComponent::Shutdown()
{
    DescribableObject::Shutdown();
    DiscardComponentMesh(*this);
}

int32_t HitRegionComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    // An export gets -1 in place of an entry index and nothing is written to the archive.
    return exportFlag ? -1 : GameComponent::Serialize(archive, parent, exportFlag);
}

} // namespace KS
