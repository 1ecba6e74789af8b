/*
 * Keeps one callback per place and calls them in place order around a scene switch: NotifyLeaving
 * runs the places before kUndo, NotifyEntered those from kUndo on.
 */
#include "core/SceneSwitchSubscribers.h"

namespace KS {

SceneSwitchSubscribers& SceneSwitchSubscribers::Instance()
{
    // Never deleted, so it still stands while other statics are destroyed at exit.
    static SceneSwitchSubscribers* sInstance = new SceneSwitchSubscribers();
    return *sInstance;
}

void SceneSwitchSubscribers::Subscribe(Place place, Callback callback)
{
    if (place >= 0 && place < kPlaceCount) {
        mCallbacks[place].store(callback);
    }
}

void SceneSwitchSubscribers::NotifyLeaving(int32_t pool) const
{
    Notify(kRenderContext, kUndo, pool);
}

void SceneSwitchSubscribers::NotifyEntered(int32_t pool) const
{
    Notify(kUndo, kPlaceCount, pool);
}

void SceneSwitchSubscribers::Notify(int32_t first, int32_t end, int32_t pool) const
{
    for (int32_t place = first; place < end; ++place) {
        Callback callback = mCallbacks[place].load();
        if (callback != nullptr) {
            callback(pool);
        }
    }
}

} // namespace KS
