/*
 * Takes components out of objects and puts the same ones back as one step. AddObject records the
 * component with its index, the object's bounds and, for the two animation types, what the image
 * showed. Undo and Redo both end up in Apply, which inserts or destroys the recorded components
 * and swaps the saved bounds and image with the live ones, leaving each record ready for the
 * opposite direction.
 */
#include "editor/UndoChangeGameComponent.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "components/FlipbookComponent.h"
#include "components/FrameAnimationComponent.h"
#include "editor/UndoCreateDeleteObject.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"
#include "scene/ProcessorRemovalBatch.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

// An index outside the list still makes a record, with a null component, and Apply passes over it.
void UndoChangeGameComponent::AddObject(const Handle<GameObject>& object, int32_t componentIndex)
{
    Handle<GameComponent> component;
    Region bounds;
    std::unique_ptr<RenderImageComponent::Shown> shown;
    if (object.Valid()) {
        if (componentIndex >= 0 && componentIndex < object->GetComponentCount()) {
            component = object->GetComponentList()[size_t(componentIndex)];
        }
        bounds = object->GetBounds();
        Handle<RenderImageComponent> image = object->GetComponent<RenderImageComponent>();
        if (image.Valid() && component.Valid() &&
            (component->GetTypeIdentifier() == FrameAnimationComponent::kTypeIdentifier ||
             component->GetTypeIdentifier() == FlipbookComponent::kTypeIdentifier)) {
            shown = std::make_unique<RenderImageComponent::Shown>(image->GetShown());
        }
    }
    mRecords.push_back(ChangeRecord{object, componentIndex, component, std::move(bounds), std::move(shown)});
}

void UndoChangeGameComponent::Undo()
{
    if (mCreated.Valid()) {
        mCreated->Undo();
    }
    // Undoing a removal inserts, undoing an addition destroys; Redo passes the opposite value.
    Apply(mOperation == kRemoved);
}

void UndoChangeGameComponent::Redo()
{
    Apply(mOperation != kRemoved);
    if (mCreated.Valid()) {
        mCreated->Redo();
    }
}

void UndoChangeGameComponent::Apply(bool insert)
{
    const auto apply = [insert](ChangeRecord& record) {
        if (!record.object.Valid() || !record.component.Valid()) {
            return;
        }
        if (insert) {
            record.object->InsertComponent(record.component, record.componentIndex);
        } else {
            record.object->DestroyComponent(record.componentIndex);
        }
        // Only a real change: setting stamps the bounds, which a text box follows.
        if (!(record.object->GetBounds() == record.bounds)) {
            // The live bounds move into the record as the saved ones go out: with A on the object
            // and B in the record, the object gets B and the record keeps A for the next run.
            Region now = record.object->GetBounds();
            record.object->SetBounds(record.bounds);
            record.bounds = std::move(now);
        }
        if (Handle<RenderImageComponent> image = record.object->GetComponent<RenderImageComponent>();
            record.shown != nullptr && image.Valid()) {
            RenderImageComponent::Shown now = image->GetShown();
            image->SetShown(*record.shown);
            *record.shown = std::move(now);
        }
    };
    if (insert) {
        // Records with indices 2 and then 1 were removed in that order, so they return as 1 and
        // then 2, each to a place that exists by then.
        std::for_each(mRecords.rbegin(), mRecords.rend(), apply);
        return;
    }
    // Each processor drops the step's components in one pass, not with one
    // search and erase each: a step may span thousands of objects.
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    ProcessorRemovalBatch batch;
    // The swap returns the batch that was installed before. Null means that this step's own batch
    // is now in place and must be closed below.
    ProcessorRemovalBatch* outer = scene.Valid() ? scene->SwapRemovalBatch(&batch) : nullptr;
    if (outer != nullptr) {
        scene->SwapRemovalBatch(outer);  // a batch is open already: it takes them
    }
    std::for_each(mRecords.begin(), mRecords.end(), apply);
    if (scene.Valid() && outer == nullptr) {
        // Detached before it is applied and before the function returns, because the batch is a
        // local and the scene must not keep a pointer to it.
        scene->SwapRemovalBatch(nullptr);
        batch.Apply();
    }
}

} // namespace KS
