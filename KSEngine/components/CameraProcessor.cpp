#include "components/CameraProcessor.h"

#include <algorithm>
#include <cmath>

#include "components/CameraComponent.h"
#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "scene/ObjectClock.h"

namespace KS {

namespace {

// One axis of the pan moved toward the target by at most step, never past it.
// A speed is a size: a negative one moves as fast as its magnitude.
float Approach(float pan, float target, float step)
{
    step = std::fabs(step);
    if (pan > target) {
        return std::max(pan - step, target);
    }
    if (pan < target) {
        return std::min(pan + step, target);
    }
    return pan;
}

} // namespace

const char* CameraProcessor::GetName() const
{
    return "CameraAnimationProcessor";
}

void CameraProcessor::Process()
{
    CameraManager* camera = RootServices::Find<CameraManager>(GetPool());
    if (camera == nullptr) {
        return;
    }
    // Only one camera acts: the enabled one registered last.
    for (int32_t i = GetCount() - 1; i >= 0; --i) {
        Handle<GameObject> object = GetObjectAt(i);
        Handle<CameraComponent> component = HandleCast<CameraComponent>(GetComponentAt(i));
        if (!object.Valid() || !component.Valid() || !object->GetEnabledFlag()) {
            continue;
        }
        Vector2 target = object->LocalToWorldSpace(Vector2::ZERO);
        if (component->GetLimitCameraSpeed()) {
            const float delta = ObjectClock::Delta(*object);
            const Vector2 pan = camera->GetPan();
            const Vector2 speed = component->GetCameraSpeed();
            target = {Approach(pan.x, target.x, speed.x * delta), Approach(pan.y, target.y, speed.y * delta)};
        }
        camera->SetPan(target);
        camera->SetZoom(component->GetZoomAmount());
        return;
    }
}

} // namespace KS
