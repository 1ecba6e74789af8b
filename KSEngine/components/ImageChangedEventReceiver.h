#pragma once

#include <cstdint>

#include "core/EventManager.h"
#include "core/Handle.h"

namespace KS {

class ImageAsset;

// Listens for the change events of an image component's image and tells the
// component, found again by its unique id, so a component that has gone is
// never reached.
class ImageChangedEventReceiver : public EventManager::EventReceiver {
public:
    // The watched image's unique id, 0 while none is valid.
    uint64_t GetEventIdentifier() const override;
    void ReceiveEvent(const Handle<Event>& event) override;

    const Handle<ImageAsset>& GetWatchedImage() const { return mWatchedImage; }
    void SetWatchedImage(const Handle<ImageAsset>& image) { mWatchedImage = image; }
    void SetComponentId(uint64_t id) { mComponentId = id; }

private:
    Handle<ImageAsset> mWatchedImage;
    uint64_t mComponentId = 0;  // the owning image component's unique id
};

} // namespace KS
