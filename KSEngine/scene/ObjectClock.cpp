#include "scene/ObjectClock.h"

#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"

namespace KS {

uint64_t ObjectClock::FindIdentifier(const GameObject& object)
{
    for (const GameObject* node = &object; node != nullptr;
         node = node->GetParent().Valid() ? node->GetParent().Get() : nullptr) {
        if (node->GetClockIdentifier() != 0) {
            return node->GetClockIdentifier();
        }
    }
    return 0;
}

float ObjectClock::Delta(const GameObject& object)
{
    Handle<TimeManager> time = RootServices::Of<TimeManager>(object.GetPool());
    return time.Valid() ? float(time->GetClock(FindIdentifier(object)).delta) : 0.0f;
}

} // namespace KS
