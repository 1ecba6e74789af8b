#include "components/ButtonComponent.h"

#include "core/ObjectTracker.h"

namespace KS {

Object* ButtonComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<ButtonComponent>(pool);
}

} // namespace KS
