#include "scene/ObjectClock.h"

#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"

namespace KS {

uint64_t ObjectClock::FindIdentifier(const GameObject& object)
{
    // The parent's handle is read and tested once a level: each test reads the tracker.
    for (const GameObject* node = &object;;) {
        if (const uint64_t clock = node->GetClockIdentifier(); clock != 0) {
            return clock;
        }
        const Handle<GameObject>& parent = node->GetParent();
        if (!parent.Valid()) {
            return 0;
        }
        node = parent.Get();
    }
}

float ObjectClock::Delta(const GameObject& object)
{
    Handle<TimeManager> time = RootServices::Of<TimeManager>(object.GetPool());
    return time.Valid() ? float(time->GetClock(FindIdentifier(object)).delta) : 0.0f;
}

} // namespace KS
