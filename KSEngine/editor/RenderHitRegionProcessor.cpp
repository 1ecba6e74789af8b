/*
 * Draws each hit region as a filled polygon whose mesh is kept in the render context under the
 * component's unique id. Process skips entries without a live object, bounds or the enabled state,
 * rebuilds the mesh when it is absent or older than the last bounds change, and submits it with
 * the object's current transform.
 */
#include "editor/RenderHitRegionProcessor.h"

#include "components/HitRegionComponent.h"
#include "components/WorldPivotPoint.h"
#include "core/RootServices.h"
#include "editor/EditorMesh.h"
#include "editor/EditorOverlay.h"
#include "scene/GameObject.h"

namespace KS {

const char* RenderHitRegionProcessor::GetName() const
{
    return "RenderHitRegionProcessor";
}

void RenderHitRegionProcessor::Process()
{
    const RootServices root(GetPool());
    Handle<RenderContext> context = root.Get<RenderContext>();
    if (!context.Valid()) {
        return;
    }
    const int32_t frame = RootServices::FrameNumberOf(GetPool());
    for (const Entry& entry : GetEntries()) {
        GameObject* object = entry.object.Get();
        if (object == nullptr || !entry.component.Valid() || object->GetBoundsPointCount() == 0 ||
            !object->GetEnabled()) {
            continue;
        }
        auto& region = static_cast<HitRegionComponent&>(*entry.component.Get());
        const uint64_t id = region.GetUniqueID();
        RenderContext::MeshRange range = context->GetMeshRange(id);
        // The scale is applied at drawing: only new bounds need new vertices.
        if (range.count <= 0 || region.GetBuiltFrame() < object->GetBoundsChangeFrame()) {
            const Region bounds = object->GetBounds();
            // Tessellated at a scale of one because the submission below applies the world scale:
            // bounds 10 wide on an object scaled by 3 are drawn 30 wide from the same vertices.
            range = EditorMesh::Rebuild(context, id, [&](int32_t& offset, int32_t& count) {
                return MeshUtils::TesselatePolygon(context, Vector2::ONE, bounds, offset, count);
            });
            // This stamp is what the next frame compares with the bounds' change frame; without it
            // the mesh would be rebuilt needlessly.
            region.SetBuiltFrame(frame);
        }
        const GameObject::WorldTransform world = object->GetWorldTransform();
        EditorMesh::Submit(*context, range, EditorOverlay::kLayer, EditorOverlay::kAlpha, region.GetFillColor(),
                           WorldPivotPoint(*object), world.rotation, world.scale);
    }
}

} // namespace KS
