/*
 * Walks the registered flipbooks once per Process call. For each it settles whether the flipbook
 * should run, from the object's enabled state and, in the editor, the selection, then steps it to
 * the object's clock time and passes the frame image on. mDisabled carries state between calls: an
 * entry exists from the first pass that finds the object disabled until the first full pass after
 * it is enabled.
 */
#include "components/FlipbookProcessor.h"

#include "components/FlipbookComponent.h"
#include "components/ObjectClock.h"
#include "components/ObjectSelection.h"
#include "components/RenderImageComponent.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"

namespace KS {

const char* FlipbookProcessor::GetName() const
{
    return "FlipbookProcessor";
}

void FlipbookProcessor::Process()
{
    const RootServices::Found root(GetPool());
    TimeManager* time = root.Get<TimeManager>();
    const bool editor = root.IsEditor();
    Handle<ObjectSelection> selection = editor ? SelectionOf(GetPool()) : Handle<ObjectSelection>();
    for (int32_t index = 0; index < GetCount(); ++index) {
        Handle<GameObject> object = GetObjectAt(index);
        Handle<FlipbookComponent> flipbook = HandleCast<FlipbookComponent>(GetComponentAt(index));
        if (!object.Valid() || !flipbook.Valid()) {
            continue;
        }
        const uint64_t id = flipbook->GetUniqueID();
        if (!object->GetEnabled()) {
            // Recorded on the first disabled pass only, so the answer from before the pause is
            // kept.
            if (mDisabled.count(id) == 0) {
                const bool running = flipbook->IsRunning();
                mDisabled[id] = running;
                if (running) {
                    flipbook->Pause();
                }
            }
            continue;
        }
        Handle<RenderImageComponent> image = object->GetComponent<RenderImageComponent>();
        if (!image.Valid()) {
            continue;
        }
        const float now = ObjectClockTime(*object, time);
        if (editor) {
            if (selection.Valid() && selection->IsSelected(object)) {
                if (!flipbook->IsRunning()) {
                    flipbook->Play(now);
                }
            } else if (flipbook->IsRunning()) {
                flipbook->Stop();
            }
        }
        if (auto found = mDisabled.find(id); found != mDisabled.end()) {
            const bool wasRunning = found->second;
            // Erased even when nothing was running, so that the next disabling records afresh.
            mDisabled.erase(found);
            if (wasRunning) {
                flipbook->Resume(now);
            }
        }
        if (flipbook->CheckLoadCompleted()) {
            flipbook->RenderFrame(now);
        }
        // Handed over in each full pass, because the component can drop or replace its frame
        // image, as SetAsset and CreateCurrentFrame do.
        image->SetImage(flipbook->GetFrameImage());
    }
}

} // namespace KS
