/*
 * Turns each usable view into two records for the render context: a capture of the focal area,
 * then a draw of it through the view's mesh. UpdateMesh runs first, since the draw record needs
 * the mesh's offset and count. The view's unique ID ties things together: the mesh is registered
 * under it and both records carry it. Build frame and feather are stored on the view, so unchanged
 * views reuse their mesh.
 */
#include "components/ClipViewProcessor.h"

#include "components/ClipViewComponent.h"
#include "components/WorldPivotPoint.h"
#include "core/RootServices.h"
#include "render/MeshUtils.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// The last channel, 0, lets the border fade out towards the bounds' edge, while the ones leave the
// picture's colours as they are.
constexpr float kFadedEdge[4] = {1.0f, 1.0f, 1.0f, 0.0f};

} // namespace

const char* ClipViewProcessor::GetName() const
{
    return "ClipViewProcessor";
}

void ClipViewProcessor::UpdateMesh(RenderContext& context, ClipViewComponent& view, const GameObject& object,
                                   int32_t frame, int32_t& offset, int32_t& count)
{
    const uint64_t id = view.GetUniqueID();
    // An offset of -1 means no mesh is registered under this ID, which forces a build below.
    offset = context.GetVertexOffsetForMesh(id);
    count = context.GetVertexCountForMesh(id);
    const float feather = view.GetFeather();
    // Bounds edited between frames carry the number of the frame already drawn,
    // so a build in that same frame is stale too.
    if (offset != -1 && view.GetBuiltFrame() > object.GetBoundsChangeFrame() && feather == view.GetBuiltFeather()) {
        return;
    }
    const Handle<RenderContext> handle(&context);
    const Region& bounds = object.GetBounds();
    if (feather > 0.0f) {
        // The solid part shrinks by the feather width so that the border fills the gap and the
        // whole mesh still ends at the bounds.
        const Region shrunk = MeshUtils::OffsetPolygon(bounds, MeshUtils::INSIDE, feather);
        MeshUtils::TesselatePolygon(handle, Vector2::ONE, shrunk, offset, count);
        // Registered, so the registration of the bordered copy below frees this range.
        context.RegisterMesh(id, offset, count);
        // offset and count enter naming the inner mesh and leave naming the bordered copy.
        MeshUtils::AddBorderToMesh(handle, bounds, MeshUtils::INSIDE, feather, kFadedEdge, offset, count);
    } else {
        MeshUtils::TesselatePolygon(handle, Vector2::ONE, bounds, offset, count);
    }
    // Done last and against the full bounds, not the shrunk polygon, so border and interior share
    // one continuous mapping and a feather doesn't rescale the picture.
    MeshUtils::StampParametricUVs(handle, bounds, offset, count);
    context.RegisterMesh(id, offset, count);
    view.MarkBuilt(frame, feather);
}

void ClipViewProcessor::Process()
{
    if (GetCount() == 0) {
        return;
    }
    const RootServices root(GetPool());
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
    Handle<RenderContext> context = root.Get<RenderContext>();
    if (!scene.Valid() || !context.Valid()) {
        return;
    }
    const int32_t frame = RootServices::FrameNumberOf(GetPool());
    const bool player = root.IsPlayer();
    for (int32_t index = 0; index < GetCount(); ++index) {
        Handle<GameObject> object = GetObjectAt(index);
        Handle<ClipViewComponent> view = HandleCast<ClipViewComponent>(GetComponentAt(index));
        if (!object.Valid() || !view.Valid() || !object->GetEnabledFlag() || object->GetBounds().points.size() < 3) {
            continue;
        }
        int32_t offset = -1;
        int32_t count = 0;
        UpdateMesh(*context, *view, *object, frame, offset, count);

        const uint64_t id = view->GetUniqueID();
        // Without a usable focal object the view captures the area around itself, on its own
        // layer.
        Vector2 capturePoint = object->GetPosition();
        int32_t captureLayer = object->GetLayer();
        if (Handle<GameObject> focal = ResolveFocalPoint(view, scene); focal.Valid()) {
            capturePoint = focal->GetPosition();
            captureLayer = focal->GetLayer();
        }
        // World size, so scaling the view up widens the captured area too.
        const Vector2 captureSize = object->LocalToWorldSpace(object->GetBounds()).GetSize();

        Mesh capture;
        // This is a command, not geometry: vertexOffset holds the command code, and position and
        // scale give the centre and size of the area to capture.
        capture.vertexOffset = CLIP_CAPTURE;
        capture.vertexCount = 1;
        capture.x = capturePoint.x;
        capture.y = capturePoint.y;
        capture.scaleX = captureSize.x;
        capture.scaleY = captureSize.y;
        capture.layer = captureLayer;
        capture.objectId = id;
        context->DrawMesh(capture);

        const GameObject::WorldTransform world = object->GetWorldTransform();
        const Vector2 pivot = WorldPivotPoint(*object);
        Mesh draw;
        draw.vertexOffset = CLIP_DRAW;
        draw.vertexCount = count;
        // vertexOffset is taken by the command code, so the mesh's real offset travels in
        // textureId.
        draw.textureId = offset;
        // The mesh is in local coordinates; pivot, scale and rotation place it in the world.
        draw.x = pivot.x;
        draw.y = pivot.y;
        draw.scaleX = world.scale.x;
        draw.scaleY = world.scale.y;
        draw.layer = object->GetLayer();
        draw.rotation = world.rotation;
        for (float& channel : draw.tintColor) {
            channel = 1.0f;
        }
        draw.objectId = id;
        // The camera flags count in the player only; elsewhere the view follows camera zoom and
        // pan like an unflagged object.
        draw.ignoreCameraZoom = player && (object->GetFlags() & GameObject::kFlagIgnoreCameraZoom) != 0;
        draw.ignoreCameraPan = player && (object->GetFlags() & GameObject::kFlagIgnoreCameraPan) != 0;
        draw.blendMode = 1;
        context->DrawMesh(draw);
    }
}

} // namespace KS
