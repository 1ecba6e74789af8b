#include "components/ClickableComponent.h"

#include "core/ObjectTracker.h"

namespace KS {

Object* ClickableComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<ClickableComponent>(pool);
}

} // namespace KS
