#include "components/FollowPathProcessor.h"

#include "components/FollowPathComponent.h"
#include "components/ObjectClock.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"

namespace KS {

const char* FollowPathProcessor::GetName() const
{
    return "FollowPathProcessor";
}

void FollowPathProcessor::Process()
{
    Handle<TimeManager> time = RootServices::Of<TimeManager>(GetPool());
    for (const Entry& entry : GetEntries()) {
        if (!entry.object.Valid() || !entry.component.Valid()) {
            continue;
        }
        GameObject& object = *entry.object;
        auto& follower = static_cast<FollowPathComponent&>(*entry.component);
        const bool enabled = object.GetEnabled();
        if (enabled && follower.Playing()) {
            follower.Advance(ObjectClockDelta(object, time.Valid() ? time.Get() : nullptr));
            // Placed also while paused, so the object stays on a path that moves.
            object.SetLocalPosition(object.WorldToLocalSpace(follower.GetValue()));
            if (follower.Complete()) {
                follower.Reset();  // the object stays where it was placed last
            }
        } else if (!enabled && follower.GetRewindWhenDisabled()) {
            // A finished follower too: it runs again once the object is enabled.
            follower.Rewind();
            follower.Play();
        }
    }
}

} // namespace KS
