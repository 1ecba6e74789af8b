#include "components/RenderPathProcessor.h"

#include "components/PathComponent.h"
#include "components/WorldPivotPoint.h"
#include "core/Region.h"
#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "render/Mesh.h"
#include "render/MeshUtils.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Handles draw above every object layer.
constexpr int32_t kHandleLayer = 2100000000;
// A handle's outline is drawn four times, a screen pixel off each way.
constexpr Vector2 kHandleOffsets[] = {{-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};

// A change stamped in the frame of the last build may have come after it
// (between frames, the stamp is the last frame's number): it counts too.
bool StampedSince(int32_t built, int32_t stamp)
{
    return built <= stamp;
}

// Stores a new range under the component's id and marks the vertices changed.
void FinishMesh(RenderContext& context, PathComponent& path, int32_t frame, bool fresh, int32_t offset, int32_t count)
{
    if (fresh) {
        context.RegisterMesh(path.GetUniqueID(), offset, count);
    }
    path.SetMeshBuildFrame(frame);
    context.MarkVertexRangeChanged(offset, count);
}

} // namespace

const char* RenderPathProcessor::GetName() const
{
    return "RenderPathProcessor";
}

void RenderPathProcessor::Process()
{
    const RootServices::Found root(GetPool());
    RenderContext* context = root.Get<RenderContext>();
    if (context == nullptr) {
        return;
    }
    CameraManager* camera = root.Get<CameraManager>();
    const float zoom = camera != nullptr ? camera->GetZoom() : 1.0f;
    Frame frame;
    frame.context = context;
    frame.number = RootServices::FrameNumberOf(GetPool());
    // A zoom of 0 or less (or none at all) would make hairlines infinitely wide.
    frame.zoom = zoom > 0.0f ? zoom : 1.0f;
    frame.zoomChanged = zoom != mPreviousZoom;
    frame.editor = root.IsEditor();
    frame.whiteTexture = context->GetTextureHandle(context->GetWhiteImage());
    mPreviousZoom = zoom;

    // Registered pairs are held alive until they are unregistered.
    for (const Entry& entry : GetEntries()) {
        auto& path = static_cast<PathComponent&>(*entry.component.Get());
        if (!path.IsControlPointHandle()) {
            DrawPath(frame, *entry.object.Get(), path);
        } else if (frame.editor) {
            DrawHandle(frame, *entry.object.Get(), path);
        }
    }
}

void RenderPathProcessor::DrawPath(const Frame& frame, const GameObject& object, PathComponent& path) const
{
    // An invisible path keeps its mesh for when it shows again.
    if (!(frame.editor || path.GetDraw()) || !object.GetEnabled()) {
        return;
    }
    RenderContext& context = *frame.context;
    const uint64_t id = path.GetUniqueID();
    int32_t offset = context.GetVertexOffsetForMesh(id);
    int32_t count = context.GetVertexCountForMesh(id);
    // In this order, so the move test (which records the positions) runs only when all else held. The
    // points are normally children of the path object: moving or turning it moves them in the world.
    const int32_t built = path.GetMeshBuildFrame();
    const bool rebuild = frame.zoomChanged || offset < 0 || StampedSince(built, object.GetScaleChangeFrame()) ||
                         StampedSince(built, object.GetPositionChangeFrame()) ||
                         StampedSince(built, object.GetRotationChangeFrame()) || path.GetSplineChanged() ||
                         path.DidSplinePointsMove();
    if (rebuild) {
        Region samples;
        samples.points.reserve(101);
        for (float t = 0.0f; t < 1.0f; t += kSampleStep) {
            samples.points.push_back(path.GetPositionOnPath(t));
        }
        const float width = path.GetDraw() ? float(path.GetThickness().Get(path.GetPool())) : 1.0f / frame.zoom;
        const bool fresh =
            MeshUtils::CreateOrUpdateSegmentedLine(frame.context, samples, width * 0.5f, offset, count);
        FinishMesh(context, path, frame.number, fresh, offset, count);
        // The positions just drawn are the ones a later move is measured from.
        path.DidSplinePointsMove();
    }
    // The samples are world positions already.
    context.DrawMesh(MeshUtils::TintedRecord(offset, count, frame.whiteTexture, object.GetLayer(),
                                             path.GetDraw() ? path.GetColor() : Color::BLACK));
    path.SetSplineChanged(false);
}

void RenderPathProcessor::DrawHandle(const Frame& frame, const GameObject& object, PathComponent& path) const
{
    RenderContext& context = *frame.context;
    const uint64_t id = path.GetUniqueID();
    int32_t offset = context.GetVertexOffsetForMesh(id);
    int32_t count = context.GetVertexCountForMesh(id);
    if (frame.zoomChanged || offset < 0 || StampedSince(path.GetMeshBuildFrame(), object.GetScaleChangeFrame()) ||
        StampedSince(path.GetMeshBuildFrame(), object.GetBoundsChangeFrame())) {
        const Region outline = object.GetBounds().ApplyScale(object.GetScale());
        const bool fresh = MeshUtils::CreateOrUpdateOutline(frame.context, outline,
                                                            0.5f / frame.zoom, true, offset, count);
        FinishMesh(context, path, frame.number, fresh, offset, count);
    }
    if (!object.GetEnabled()) {
        return;
    }
    const Vector2 pivot = WorldPivotPoint(object);
    for (const Vector2& pixel : kHandleOffsets) {
        Mesh mesh = MeshUtils::TintedRecord(offset, count, frame.whiteTexture, kHandleLayer, Color::BLACK);
        const Vector2 at = pivot + pixel / frame.zoom;
        mesh.x = at.x;
        mesh.y = at.y;
        mesh.rotation = object.GetRotation();
        context.DrawMesh(mesh);
    }
}

} // namespace KS
