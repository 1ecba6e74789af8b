#include "components/ScreenShakeProcessor.h"

#include "components/ScreenShakeComponent.h"
#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "scene/ObjectClock.h"

namespace KS {

const char* ScreenShakeProcessor::GetName() const
{
    return "ScreenShakeProcessor";
}

void ScreenShakeProcessor::Process()
{
    CameraManager* camera = RootServices::Find<CameraManager>(GetPool());
    if (camera == nullptr) {
        return;
    }
    // Summed from zero every frame, so a stopped or removed shake leaves nothing
    // behind; the camera hears of it only when the sum moves.
    Vector2 offset = Vector2::ZERO;
    for (int32_t i = 0; i < GetCount(); ++i) {
        Handle<GameObject> object = GetObjectAt(i);
        Handle<ScreenShakeComponent> shake = HandleCast<ScreenShakeComponent>(GetComponentAt(i));
        if (!object.Valid() || !shake.Valid() || !object->GetEnabledFlag() || !shake->Playing()) {
            continue;
        }
        shake->Advance(ObjectClock::Delta(*object));
        offset = offset + shake->GetShakeOffset();
        // The frame in which a shake completes still adds its offset.
        if (shake->Complete()) {
            shake->Rewind();
        }
    }
    if (offset != camera->GetShakeOffset()) {
        camera->SetShakeOffset(offset);
    }
}

} // namespace KS
