#pragma once

#include <cstdint>

#include "assets/Asset.h"
#include "core/Event.h"
#include "core/Handle.h"

namespace KS {

// An asset got new content; receivers subscribe under the asset's unique id.
class AssetChangedEvent : public Event {
public:
    void Shutdown() override;

    // The asset's unique id; 0 once the asset is gone, so no receiver hears it.
    uint64_t GetEventIdentifier() const override;

    void SetAsset(const Handle<Asset>& asset) { mAsset = asset; }
    const Handle<Asset>& GetAsset() const { return mAsset; }

private:
    Handle<Asset> mAsset;
};

} // namespace KS
