#include "components/FollowPathProcessor.h"

#include "components/FollowPathComponent.h"
#include "components/ObjectClock.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"

namespace KS {

void FollowPathProcessor::Process()
{
    const Handle<TimeManager> time = RootServices::Of<TimeManager>(GetPool());
    for (const Entry& entry : GetEntries()) {
        if (!entry.object.Valid() || !entry.component.Valid() || !entry.object->GetEnabled()) {
            continue;
        }
        FollowPathComponent& follower = static_cast<FollowPathComponent&>(*entry.component);
        if (!follower.Playing()) {
            continue;
        }
        follower.Advance(ObjectClockDelta(*entry.object, time.Get()));
        entry.object->SetPosition(follower.GetValue());
    }
}

const char* FollowPathProcessor::GetName() const
{
    return "FollowPathProcessor";
}

} // namespace KS
