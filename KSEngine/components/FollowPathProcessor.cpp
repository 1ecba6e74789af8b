#include "components/FollowPathProcessor.h"

#include "components/FollowPathComponent.h"
#include "components/FrameClockCache.h"
#include "components/FramePathCache.h"
#include "components/PathComponent.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "scene/CarriedFrame.h"
#include "scene/SceneManager.h"

namespace KS {

const char* FollowPathProcessor::GetName() const
{
    return "FollowPathProcessor";
}

void FollowPathProcessor::Process()
{
    TimeManager* time = RootServices::Find<TimeManager>(GetPool());
    FrameClockCache clocks(time);
    FramePathCache paths(SceneManager::GetCurrentSceneOfPool(GetPool()));
    CarriedFrame frame(GetPool());
    // Registered pairs are held alive until they are unregistered.
    for (const Entry& entry : GetEntries()) {
        GameObject& object = *entry.object.Get();
        auto& follower = static_cast<FollowPathComponent&>(*entry.component.Get());
        const bool enabled = object.GetEnabled();
        if (enabled && follower.Playing()) {
            const Handle<PathComponent>& path = paths.Find(follower);
            follower.Advance(clocks.Delta(object), path);
            // Placed also while paused, so the object stays on a path that moves.
            object.SetLocalPosition(object.WorldToLocalSpace(follower.GetValue(path)), frame.For(object));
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
