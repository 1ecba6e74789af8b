#include "components/PathComponent.h"

#include "core/ObjectTracker.h"

namespace KS {

Object* PathComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<PathComponent>(pool);
}

void PathComponent::Init()
{
    mColor = Color::BLACK;
}

void PathComponent::Shutdown()
{
    mPoints.clear();
    TypedComponent<'PTHC'>::Shutdown();
}

Handle<SplinePoint> PathComponent::GetPoint(int32_t index) const
{
    if (index < 0 || index >= GetPointCount()) {
        return Handle<SplinePoint>();
    }
    return mPoints[size_t(index)];
}

} // namespace KS
