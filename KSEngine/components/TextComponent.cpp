#include "components/TextComponent.h"

#include "core/ObjectTracker.h"

namespace KS {

Object* TextComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<TextComponent>(pool);
}

} // namespace KS
