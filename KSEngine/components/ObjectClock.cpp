/*
 * Finds which clock a scene object runs by and reads its delta and time, walking up the parents on
 * each call, so a changed id or parent counts from the next read.
 */
#include "components/ObjectClock.h"

#include "core/TimeManager.h"
#include "scene/GameObject.h"

namespace KS {

uint64_t FindObjectClockID(const GameObject& object)
{
    for (const GameObject* o = &object; o != nullptr; o = o->GetParent().Get()) {
        if (o->GetClockIdentifier() != 0) {
            return o->GetClockIdentifier();
        }
    }
    return 0;
}

float ObjectClockDelta(const GameObject& object, TimeManager* time)
{
    return time != nullptr ? float(time->GetClock(FindObjectClockID(object)).delta) : 0.0f;
}

float ObjectClockTime(const GameObject& object, TimeManager* time)
{
    return time != nullptr ? float(time->GetClock(FindObjectClockID(object)).time) : 0.0f;
}

} // namespace KS
