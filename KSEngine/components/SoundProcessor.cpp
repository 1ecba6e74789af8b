/*
 * Once a frame this moves the mixer forward, then brings the sound of each registered object in
 * line with the object's enabled state and clock. Mixer and time manager are looked up once per
 * frame; without a mixer nothing happens, without a time manager clocks count as running.
 */
#include "components/SoundProcessor.h"

#include "audio/SoundManager.h"
#include "components/SoundComponent.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"
#include "scene/ObjectClock.h"

namespace KS {

const char* SoundProcessor::GetName() const
{
    return "SoundProcessor";
}

void SoundProcessor::Process()
{
    const RootServices::Found root(GetPool());
    SoundManager* sound = root.Get<SoundManager>();
    if (sound == nullptr) {
        return;
    }
    sound->Update();
    TimeManager* time = root.Get<TimeManager>();
    for (int32_t i = 0; i < GetCount(); ++i) {
        Handle<GameObject> object = GetObjectAt(i);
        Handle<SoundComponent> component = HandleCast<SoundComponent>(GetComponentAt(i));
        if (!object.Valid() || !component.Valid()) {
            continue;
        }
        // Has to come before the Playing check: when a set's sound has just ended, the queued one
        // takes its place here, whereas checking first would find silence and start the component
        // afresh.
        component->AdvanceQueue(*sound);
        const bool enabled = object->GetEnabled();
        const bool playing = component->Playing(*sound);
        if (enabled && !playing) {
            component->Play(*sound);
        } else if (!enabled && playing) {
            component->Stop(*sound);
        } else if (enabled) {
            // A stopped clock holds the sound where it is; any other scale, negative too, lets it run.
            const float scale = time != nullptr ? time->GetClock(ObjectClock::FindIdentifier(*object)).scale : 1.0f;
            if (scale == 0.0f) {
                component->Pause(*sound);
            } else {
                component->Resume(*sound);
            }
            component->QueueNext(*sound);
        }
    }
}

} // namespace KS
