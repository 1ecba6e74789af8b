/*
 * Holds the changed asset and derives the event's identifier from it.
 */
#include "assets/AssetChangedEvent.h"

namespace KS {

void AssetChangedEvent::Shutdown()
{
    mAsset.Clear();
}

uint64_t AssetChangedEvent::GetEventIdentifier() const
{
    return mAsset.Valid() ? mAsset.GetUniqueID() : 0;
}

} // namespace KS
