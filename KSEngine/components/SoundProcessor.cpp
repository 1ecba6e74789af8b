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
    RootServices root(GetPool());
    Handle<SoundManager> sound = root.Get<SoundManager>();
    if (sound.Valid()) {
        sound->Update();
    }
    Handle<TimeManager> time = root.Get<TimeManager>();
    for (int32_t i = 0; i < GetCount(); ++i) {
        Handle<GameObject> object = GetObjectAt(i);
        Handle<SoundComponent> component = HandleCast<SoundComponent>(GetComponentAt(i));
        if (!object.Valid() || !component.Valid()) {
            continue;
        }
        component->AdvanceQueue();
        const bool enabled = object->GetEnabled();
        const bool playing = component->Playing();
        if (enabled && !playing) {
            component->Play();
        } else if (!enabled && playing) {
            component->Stop();
        } else if (enabled) {
            // A stopped clock holds the sound where it is; any other scale, negative too, lets it run.
            const float scale = time.Valid() ? time->GetClock(ObjectClock::FindIdentifier(*object)).scale : 1.0f;
            if (scale == 0.0f) {
                component->Pause();
            } else {
                component->Resume();
            }
            component->QueueNext();
        }
    }
}

} // namespace KS
