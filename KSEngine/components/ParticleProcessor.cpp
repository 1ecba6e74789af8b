/*
 * Each Process pass takes the emitters one by one: it resolves their settings, steps their pools
 * and queues one draw record for those with live particles. Instance records are written straight
 * into the render context's vertex array, in a block that an emitter holds from frame to frame, so
 * a paused emitter can be drawn again from what is already there. In the editor the preview set
 * decides who plays; it follows the selection and grows during the pass as followers of previewed
 * emitters join it.
 */
#include "components/ParticleProcessor.h"

#include "assets/ImageAsset.h"
#include "components/ObjectClock.h"
#include "components/ObjectSelection.h"
#include "components/ParticleComponent.h"
#include "components/WorldPivotPoint.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/ResolveGameObjectReference.h"

namespace KS {

const char* ParticleProcessor::GetName() const
{
    return "ParticleProcessor";
}

void ParticleProcessor::UpdateEditorPreview()
{
    Handle<ObjectSelection> selection = SelectionOf(GetPool());
    if (!selection.Valid()) {
        return;
    }
    // The set is rebuilt only when the signature differs, so followers that Process added stay in
    // it until the selection changes.
    const uint64_t signature = selection->GetSelectionSignature();
    if (signature == mLastSelectionSignature) {
        return;
    }
    mPreviewSet.clear();
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        Handle<GameObject> object = selection->GetSelected(i);
        if (object.Valid() && object->GetComponent<ParticleComponent>().Valid()) {
            mPreviewSet.insert(object->GetIdentifier());
        }
    }
    mLastSelectionSignature = signature;
}

// The block is sized by Max Particles, not by the live count, so particles can be born and die
// without it moving. A new Max Particles gives up the old block before another is looked for, and
// the array grows only when no free range fits.
int32_t ParticleProcessor::ReserveInstanceBlock(const Handle<RenderContext>& context,
                                                const Handle<ParticleComponent>& emitter)
{
    const uint64_t id = emitter->GetUniqueID();
    const int32_t count = emitter->GetMaxParticles();
    int32_t offset = context->GetVertexOffsetForMesh(id);
    if (offset != -1 && context->GetVertexCountForMesh(id) == count) {
        return offset;
    }
    if (offset != -1) {
        context->DiscardMesh(id);
    }
    offset = context->FindFreeVertexOffset(count);
    if (offset == -1) {
        offset = context->AllocateVerts(count);
    }
    context->RegisterMesh(id, offset, count);
    return offset;
}

// The record reuses mesh fields for other purposes: vertexOffset holds the PARTICLES marker,
// vertexCount the number of instances, objectId the first vertex of the block, the scale the
// image's pixel size, and the first UV value the reduce-overdraw switch. The tint stays white
// because the instance records carry the colours.
void ParticleProcessor::SubmitParticles(const Handle<RenderContext>& context, const Handle<ParticleComponent>& emitter,
                                        const Handle<GameObject>& object, int32_t firstVertex, bool player)
{
    Handle<Object> image = emitter->GetImage().Valid() ? Handle<Object>(emitter->GetImage().Get())
                                                       : context->GetSoftDotImage();
    const ImageAsset* asset = image.Valid() ? dynamic_cast<const ImageAsset*>(image.Get()) : nullptr;
    Mesh mesh;
    mesh.vertexOffset = PARTICLES;
    mesh.vertexCount = emitter->GetLiveCount();
    mesh.textureId = context->GetTextureHandle(image);
    mesh.scaleX = asset != nullptr ? float(asset->GetWidth()) : 0.0f;
    mesh.scaleY = asset != nullptr ? float(asset->GetHeight()) : 0.0f;
    mesh.layer = object->GetLayer();
    for (float& channel : mesh.tintColor) {
        channel = 1.0f;
    }
    mesh.uvOffsetScale[0] = emitter->GetReduceOverdraw() ? 1.0f : 0.0f;
    mesh.objectId = uint64_t(int64_t(firstVertex));
    mesh.ignoreCameraZoom = player && (object->GetFlags() & GameObject::kFlagIgnoreCameraZoom) != 0;
    mesh.ignoreCameraPan = player && (object->GetFlags() & GameObject::kFlagIgnoreCameraPan) != 0;
    mesh.blendMode = emitter->GetBlendMode();
    context->DrawMesh(mesh);
}

void ParticleProcessor::Process()
{
    const RootServices::Found root(GetPool());
    RenderContext* context = root.Get<RenderContext>();
    if (context == nullptr) {
        return;
    }
    TimeManager* time = root.Get<TimeManager>();
    const bool editor = root.IsEditor();
    const bool player = root.IsPlayer();
    if (editor) {
        UpdateEditorPreview();
    }
    for (int32_t index = 0; index < GetCount(); ++index) {
        Handle<GameObject> object = GetObjectAt(index);
        Handle<ParticleComponent> emitter = HandleCast<ParticleComponent>(GetComponentAt(index));
        if (!object.Valid() || !emitter.Valid()) {
            continue;
        }
        if (!object->GetEnabled()) {
            if (emitter->GetRewindWhenDisabled()) {
                // This only raises a request, repeated on each disabled frame; the reseed itself
                // runs in AllocateParticles once the object is enabled again.
                emitter->Rewind();
            }
            continue;
        }
        if (emitter->GetMaxParticles() <= 0) {
            continue;
        }
        // Taken before the link is examined, so an object added to the set below is still held
        // paused for this frame.
        const bool previewed = editor && mPreviewSet.count(object->GetIdentifier()) != 0;
        if (editor) {
            if (previewed && emitter->IsPaused()) {
                emitter->Play();
            } else if (!previewed && !emitter->IsPaused()) {
                emitter->Pause();
            }
        }
        const int32_t first = ReserveInstanceBlock(context, emitter);

        ParticleComponent::EmitterConstants constants;
        emitter->ResolveConstants(WorldPivotPoint(*object), &constants);
        Handle<GameObject> target = ResolveGameObjectReference(object, emitter->GetLinkReference());
        if (target.Valid()) {
            Handle<ParticleComponent> linked = target->GetComponent<ParticleComponent>();
            // An emitter linked to itself is treated as unlinked.
            if (linked.Valid() && !linked.Equal(emitter)) {
                constants.linkedEmitter = linked;
                if (!mPreviewSet.empty() && mPreviewSet.count(target->GetIdentifier()) != 0) {
                    // A follower of a previewed emitter plays from the next frame.
                    mPreviewSet.insert(object->GetIdentifier());
                } else if (previewed) {
                    // Selected on its own, an emitter shows its own emission.
                    constants.linkedEmitter.Clear();
                }
            }
        }

        // This must come before Advance, which needs the pool at its current size.
        const bool reseeded = emitter->AllocateParticles(constants);
        const float dt = emitter->IsPaused() ? 0.0f : ObjectClockDelta(*object, time);
        // With dt at 0 the old records still hold and the step is skipped. A reseed or a changed
        // active count forces a step even then, so a paused emitter shows the new state.
        if (dt > 0.0f || reseeded || emitter->ActiveCountChanged(constants)) {
            // The offset counts vertices, so it is added before the cast to float. The array
            // pointer is fetched anew for each emitter, after its block is reserved.
            auto* out = reinterpret_cast<float*>(context->GetVertices() + first);
            emitter->Advance(dt, constants, out);
            if (emitter->GetLiveCount() > 0) {
                context->MarkVertexRangeChanged(first, emitter->GetLiveCount());
            }
        }
        if (emitter->GetLiveCount() > 0) {
            SubmitParticles(context, emitter, object, first, player);
        }
    }
}

} // namespace KS
