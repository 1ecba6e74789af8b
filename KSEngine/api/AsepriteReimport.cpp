#include "api/AsepriteReimport.h"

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
    void SetAsset(const Handle<Asset>& asset) { mAsset = asset; }
    uint64_t GetEventIdentifier() const override { return mAsset.Valid() ? mAsset->GetUniqueID() : 0; }
    void ReceiveEvent(const Handle<Event>&) override
    {
        // The manager holds the last reference: keep this alive to the end.
        Handle<EventManager::EventReceiver> self(this);
        ReimportAsepriteAnimations(mAsset, GetPool());
        if (Handle<EventManager> events = RootServices(GetPool()).Get<EventManager>(); events.Valid()) {
            events->Unsubscribe(self);
        }
        mAsset.Clear();
    }

private:
    Handle<Asset> mAsset;
};

} // namespace

void ReimportAsepriteAnimations(const Handle<Asset>& asset, int32_t pool)
{
    AsepriteAsset* aseprite = asset.Valid() ? dynamic_cast<AsepriteAsset*>(asset.Get()) : nullptr;
    if (aseprite == nullptr) {
        return;
    }
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
    if (!scene.Valid()) {
        return;
    }
    for (int32_t i = 0; i < scene->GetObjectCount(); ++i) {
        Handle<GameObject> object = scene->GetObject(i);
        Handle<RenderImageComponent> image = object.Valid() ? object->GetComponent<RenderImageComponent>()
                                                            : Handle<RenderImageComponent>();
        if (!image.Valid() || image->GetImage().Get() != aseprite) {
            continue;
        }
        Handle<FrameAnimationComponent> animation = object->GetComponent<FrameAnimationComponent>();
        if (!animation.Valid()) {
            continue;
        }
        const int32_t sequence = animation->GetCurrentSequence();
        const bool playing = animation->IsPlaying();
        aseprite->ApplyToFrameAnimation(*animation);
        if (sequence >= 0 && playing && sequence < animation->GetSequenceCount()) {
            animation->Play(sequence);
        } else {
            animation->SetCurrentFrameIndex(0);
        }
    }
}

void ReimportAsepriteAnimationsWhenLoaded(const Handle<Asset>& asset)
{
    if (!asset.Valid()) {
        return;
    }
    RootServices root = RootServices::Current();
    if (asset->Loaded()) {
        ReimportAsepriteAnimations(asset, root.GetPool());
        return;
    }
    Handle<EventManager> events = root.Get<EventManager>();
    if (!events.Valid()) {
        return;
    }
    Handle<AsepriteLoadedReceiver> receiver(
        ObjectTracker::GetInstance()->CreateObject<AsepriteLoadedReceiver>(root.GetPool()));
    if (receiver.Valid()) {
        receiver->SetAsset(asset);
        events->Subscribe(receiver);
    }
}

} // namespace KS
