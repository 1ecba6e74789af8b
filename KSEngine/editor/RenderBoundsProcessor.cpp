/*
 * Draws outlines from meshes kept in the render context under each component's unique id. Process
 * filters the entries, rebuilds a mesh when its zoom or the object's scale or bounds no longer
 * match, and submits it five times, four in black and one inverted. Position and rotation are
 * given at submission, so moving or turning an object needs no new vertices. The frame and zoom
 * stored on the component decide whether the next draw can reuse the mesh.
 */
#include "editor/RenderBoundsProcessor.h"

#include "components/RenderBoundsComponent.h"
#include "components/WorldPivotPoint.h"
#include "core/RootServices.h"
#include "editor/EditorMesh.h"
#include "editor/EditorOverlay.h"
#include "editor/SelectionManager.h"
#include "input/CameraManager.h"
#include "scene/GameObject.h"

namespace KS {

const char* RenderBoundsProcessor::GetName() const
{
    return "RenderBoundsProcessor";
}

void RenderBoundsProcessor::Process()
{
    const RootServices root(GetPool());
    Handle<RenderContext> context = root.Get<RenderContext>();
    Handle<CameraManager> camera = root.Get<CameraManager>();
    Handle<SelectionManager> selection = root.Get<SelectionManager>();
    if (!context.Valid()) {
        return;
    }
    const float zoom = EditorOverlay::ZoomOf(camera);
    const int32_t frame = RootServices::FrameNumberOf(GetPool());
    // One screen pixel in stage units: at zoom 2 it is 0.5, so the black copies stay one pixel off
    // at any zoom.
    const Vector2 pixel{1.0f / zoom, 0.0f};
    const Vector2 frameOffsets[] = {-pixel, {0.0f, -pixel.x}, pixel, {0.0f, pixel.x}};
    for (const Entry& entry : GetEntries()) {
        GameObject* object = entry.object.Get();
        if (object == nullptr || !entry.component.Valid() || object->GetBoundsPointCount() == 0 ||
            !object->GetEnabled()) {
            continue;
        }
        auto& bounds = static_cast<RenderBoundsComponent&>(*entry.component.Get());
        // Without a selection manager the components marked selected-only are skipped, while the
        // others are still drawn.
        if (bounds.GetSelectedOnly() && (!selection.Valid() || !selection->IsSelected(entry.object))) {
            continue;
        }
        const uint64_t id = bounds.GetUniqueID();
        RenderContext::MeshRange range = context->GetMeshRange(id);
        const GameObject::WorldTransform world = object->GetWorldTransform();
        // Only what is drawn is rebuilt: an outline last built at another
        // zoom is rebuilt when next drawn, not with every zoom step.
        if (range.count <= 0 || bounds.GetBuiltZoom() != zoom || bounds.GetBuiltFrame() < object->GetScaleChangeFrame() ||
            bounds.GetBuiltFrame() < object->GetBoundsChangeFrame()) {
            // The scale goes into the polygon and not into the submission, which passes a scale of
            // one; otherwise a stretched object would stretch its line width too.
            const Region polygon = object->GetBounds().ApplyScale(world.scale);
            // Dividing by the zoom cancels the camera's magnification: a line width of 2 at zoom 4
            // becomes 0.5 stage units. This is why a change of zoom needs new vertices.
            const float halfWidth = bounds.GetLineWidth() / zoom;
            range = EditorMesh::Rebuild(context, id, [&](int32_t& offset, int32_t& count) {
                return MeshUtils::CreateOrUpdateOutline(context, polygon, halfWidth, true, offset, count);
            });
            bounds.SetBuiltFrame(frame);
            bounds.SetBuiltZoom(zoom);
        }
        // Framed by a black pixel on every side, the line inverts what lies beneath.
        const Vector2 pivot = WorldPivotPoint(*object);
        // The black copies have to go first, so that the inverted line is submitted over them.
        for (const Vector2& offset : frameOffsets) {
            EditorMesh::Submit(*context, range, EditorOverlay::kLayer, EditorOverlay::kOpaque, Color::BLACK,
                               pivot + offset, world.rotation, Vector2::ONE);
        }
        EditorMesh::Submit(*context, range, EditorOverlay::kLayer, EditorOverlay::kInverse, bounds.GetLineColor(), pivot,
                           world.rotation, Vector2::ONE);
    }
}

} // namespace KS
