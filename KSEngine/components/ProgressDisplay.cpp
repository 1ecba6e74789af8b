/*
 * Finds an editor pool's progress bar and keeps its owner in a handle beside it.
 */
#include "components/ProgressDisplay.h"

#include "core/RootServices.h"

namespace KS {

ProgressDisplayHold ProgressDisplayHold::Of(int32_t pool)
{
    ProgressDisplayHold hold;
    if (!RootServices::IsEditor(pool)) {
        return hold;
    }
    hold.mOwner = RootServices(pool).GetAs<Editor, Object>();
    hold.mDisplay = hold.mOwner.Valid() ? dynamic_cast<ProgressDisplay*>(hold.mOwner.Get()) : nullptr;
    // An owner that is no ProgressDisplay is let go, leaving the hold empty.
    if (hold.mDisplay == nullptr) {
        hold.mOwner.Clear();
    }
    return hold;
}

} // namespace KS
