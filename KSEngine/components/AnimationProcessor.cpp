#include "components/AnimationProcessor.h"

#include <vector>

#include "components/AnimationComponent.h"
#include "components/FrameClockCache.h"
#include "components/TweenTargetWriter.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "scene/CarriedFrame.h"

namespace KS {

const char* AnimationProcessor::GetName() const
{
    return "AnimationProcessor";
}

void AnimationProcessor::Process()
{
    TimeManager* time = RootServices::Find<TimeManager>(GetPool());
    FrameClockCache clocks(time);
    CarriedFrame frame(GetPool());
    std::vector<Entry> stopped;
    // Registered pairs are held alive until they are unregistered.
    const std::vector<Entry>& entries = GetEntries();
    for (size_t index = 0; index < entries.size(); ++index) {
        // A tween reads its object's first two lines and its own first two.
        PrefetchAhead(index, 2 * kCacheLine, 2 * kCacheLine);
        const Entry& entry = entries[index];
        GameObject& object = *entry.object.Get();
        auto& tween = static_cast<AnimationComponent&>(*entry.component.Get());
        const bool enabled = object.GetEnabled();
        if ((enabled || tween.GetAnimateWhenDisabled()) && tween.Playing() && !tween.Paused()) {
            tween.Advance(clocks.Delta(object));
            TweenTargetWriter::Write(entry.object, tween, frame.For(object));
            if (tween.Complete()) {
                tween.Reset();  // the target keeps the last value written
            }
        } else if (!enabled && !tween.GetAnimateWhenDisabled() && tween.GetRewindWhenDisabled() && tween.Playing()) {
            // Every frame while disabled, so the tween starts afresh once enabled.
            tween.Rewind();
            tween.Play();
        }
        if (!tween.Playing() && tween.GetRemoveWhenStopped()) {
            stopped.push_back(entry);
        }
    }
    // Removing unregisters from this processor, so only after the walk.
    for (const Entry& entry : stopped) {
        const std::vector<Handle<GameComponent>>& components = entry.object->GetComponentList();
        for (int32_t index = 0; index < int32_t(components.size()); ++index) {
            if (components[size_t(index)].Equal(entry.component)) {
                entry.object->DestroyComponent(index);
                break;
            }
        }
    }
}

} // namespace KS
