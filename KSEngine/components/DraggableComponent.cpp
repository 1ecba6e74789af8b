#include "components/DraggableComponent.h"

#include "core/ObjectTracker.h"

namespace KS {

Object* DraggableComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<DraggableComponent>(pool);
}

} // namespace KS
