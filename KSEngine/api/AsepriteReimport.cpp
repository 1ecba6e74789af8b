/*
 * Re-applies an Aseprite asset to the frame animations of those objects in the editor's current
 * scene whose image is that asset. A loaded asset is handled at once; for one still loading, a
 * receiver is subscribed under the asset's unique id, runs the same pass when the event arrives,
 * then unsubscribes itself.
 */
#include "api/AsepriteReimport.h"

#include "api/CommandContext.h"
#include "assets/AsepriteAsset.h"
#include "components/FrameAnimationComponent.h"
#include "components/RenderImageComponent.h"
#include "core/EventManager.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Runs the re-import once, when the load it waits for is announced, then
// lets the event manager release it.
class AsepriteLoadedReceiver : public EventManager::EventReceiver {
public:
    void SetAsset(const Handle<AsepriteAsset>& asset) { mAsset = asset; }
    uint64_t GetEventIdentifier() const override { return mAsset.Valid() ? mAsset->GetUniqueID() : 0; }
    void ReceiveEvent(const Handle<Event>&) override
    {
        // The manager holds the last reference: keep this alive to the end.
        Handle<EventManager::EventReceiver> self(this);
        ReimportAsepriteAnimations(mAsset);
        if (Handle<EventManager> events = RootServices(GetPool()).Get<EventManager>(); events.Valid()) {
            events->Unsubscribe(self);
        }
        // Cleared only after Unsubscribe: GetEventIdentifier reads mAsset and would give 0 from
        // here on.
        mAsset.Clear();
    }

private:
    Handle<AsepriteAsset> mAsset;
};

// Matches by receiver type, since an event id alone does not tell who is listening.
bool IsAwaited(const EventManager& events, uint64_t identifier)
{
    for (const Handle<EventManager::EventReceiver>& receiver : events.GetReceivers(identifier)) {
        if (dynamic_cast<const AsepriteLoadedReceiver*>(receiver.Get()) != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

void ReimportAsepriteAnimations(const Handle<AsepriteAsset>& asset)
{
    Handle<SceneManager> scenes = Command::EditorServices().Get<SceneManager>();
    Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    if (!asset.Valid() || !scene.Valid()) {
        return;
    }
    // Walked as a set: an indexed lookup would walk it from the start for every object.
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        Handle<RenderImageComponent> image = object.Valid() ? object->GetComponent<RenderImageComponent>()
                                                            : Handle<RenderImageComponent>();
        if (!image.Valid() || image->GetImage().Get() != asset.Get()) {
            continue;
        }
        Handle<FrameAnimationComponent> animation = object->GetComponent<FrameAnimationComponent>();
        if (!animation.Valid()) {
            continue;
        }
        // Both are read before the apply, so the earlier playback state decides what happens after
        // it.
        const int32_t sequence = animation->GetCurrentSequence();
        const bool playing = animation->IsPlaying();
        asset->ApplyToFrameAnimation(*animation);
        // The count is the one after the apply: if sequence 2 was playing and only 2 remain, 2 < 2
        // fails and the animation goes to frame 0; with 3 it plays again. A stopped animation also
        // goes to frame 0.
        if (sequence >= 0 && playing && sequence < animation->GetSequenceCount()) {
            animation->Play(sequence);
        } else {
            animation->SetCurrentFrameIndex(0);
        }
    }
}

void ReimportAsepriteAnimationsWhenLoaded(const Handle<AsepriteAsset>& asset)
{
    if (!asset.Valid()) {
        return;
    }
    if (asset->Loaded()) {
        ReimportAsepriteAnimations(asset);
        return;
    }
    RootServices root = RootServices::Current();
    Handle<EventManager> events = root.Get<EventManager>();
    // Repeated requests before the load finishes share one receiver, so the pass is not run once
    // per request.
    if (!events.Valid() || IsAwaited(*events, asset->GetUniqueID())) {
        return;
    }
    Handle<AsepriteLoadedReceiver> receiver(
        ObjectTracker::GetInstance()->CreateObject<AsepriteLoadedReceiver>(root.GetPool()));
    if (receiver.Valid()) {
        // The asset must be set before subscribing, as the receiver's event identifier is 0
        // without it.
        receiver->SetAsset(asset);
        events->Subscribe(receiver);
    }
}

} // namespace KS
