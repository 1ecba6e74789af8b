#include "components/RenderImageComponent.h"

#include "core/ObjectTracker.h"

namespace KS {

Object* RenderImageComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<RenderImageComponent>(pool);
}

void RenderImageComponent::Init()
{
    mTint = Color::WHITE;
    mOpacity = 1.0f;
}

} // namespace KS
