/*
 * Forwards a change event of the watched image to the image component, which is looked up by id at
 * each event.
 */
#include "components/ImageChangedEventReceiver.h"

#include "assets/ImageAsset.h"
#include "components/RenderImageComponent.h"
#include "core/ObjectTracker.h"

namespace KS {

uint64_t ImageChangedEventReceiver::GetEventIdentifier() const
{
    return mWatchedImage.Valid() ? mWatchedImage.GetUniqueID() : 0;
}

void ImageChangedEventReceiver::ReceiveEvent(const Handle<Event>& event)
{
    (void)event;
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    if (!tracker->ValidateType<RenderImageComponent>(mComponentId)) {
        return;
    }
    Object* object = tracker->AcquireObject(mComponentId);
    if (object == nullptr) {
        return;
    }
    Handle<RenderImageComponent> component(static_cast<RenderImageComponent*>(object));
    // Released only after the handle is made: the acquired reference must keep the object alive
    // until then.
    object->ReleaseReference();
    component->ImageSizeChanged();
}

} // namespace KS
