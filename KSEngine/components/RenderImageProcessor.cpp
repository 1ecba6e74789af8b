#include "components/RenderImageProcessor.h"

#include <cmath>
#include <vector>

#include "assets/ImageAsset.h"
#include "components/ObjectSelection.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "core/RootServices.h"
#include "render/MeshUtils.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The centred rectangle of the size, corners in the order the mesh builders read.
Region CentredBounds(const Vector2& size)
{
    const Vector2 h = size * 0.5f;
    return Region{{{-h.x, -h.y}, {-h.x, h.y}, {h.x, h.y}, {h.x, -h.y}}};
}

bool IsUprightRectangle(const Region& bounds)
{
    const std::vector<Vector2>& p = bounds.points;
    const float tolerance = RenderImageProcessor::kUprightTolerance;
    return std::fabs(p[0].x - p[1].x) < tolerance && std::fabs(p[3].x - p[2].x) < tolerance &&
           std::fabs(p[0].y - p[3].y) < tolerance && std::fabs(p[1].y - p[2].y) < tolerance;
}

} // namespace

const char* RenderImageProcessor::GetName() const
{
    return "RenderImageProcessor";
}

int32_t RenderImageProcessor::RebuildVertices(RenderContext& context, const Handle<RenderContext>& contextHandle,
                                              RenderImageComponent& image, const GameObject& object, int32_t offset)
{
    const uint64_t id = image.GetUniqueID();
    int32_t count = context.GetVertexCountForMesh(id);
    if (image.GetNinePatch()) {
        const Vector2 authored = image.GetAuthoredImageSize();
        const Region region = object.GetBounds().ApplyScale(object.GetScale());
        const RenderImageComponent::NineSliceUVs& uvs = image.GetNineSliceUVs();
        MeshUtils::Create9PatchFromRegion(contextHandle, authored.x, authored.y, region, {uvs.uLeft, uvs.vBottom},
                                          {uvs.uRight, uvs.vTop}, offset, count);
    } else {
        const Region& bounds = object.GetBounds();
        if (bounds.points.size() == 4) {
            const int32_t subdivisions = IsUprightRectangle(bounds) ? 1 : kSkewedSubdivisions;
            MeshUtils::CreateQuadFromRegion(contextHandle, bounds, subdivisions, offset, count);
        } else {
            MeshUtils::TesselatePolygon(contextHandle, image.GetAuthoredImageSize(), bounds, offset, count);
        }
    }
    context.RegisterMesh(id, offset, count);
    image.SetBuiltFrame(RootServices::FrameNumberOf(image.GetPool()));
    return offset;
}

void RenderImageProcessor::Process()
{
    const RootServices::Found root(GetPool());
    // Held once here: the vertex builders below take the handle.
    const Handle<RenderContext> contextHandle(root.Get<RenderContext>());
    if (!contextHandle.Valid()) {
        return;
    }
    RenderContext& context = *contextHandle;
    const Handle<ObjectSelection> selection = SelectionOf(GetPool());
    const bool editor = root.IsEditor();
    const bool player = root.IsPlayer();
    const bool dragging = selection.Valid() && selection->IsDraggingSelection();
    // Images of one sheet follow each other: the texture is asked for, and
    // the image's handle checked, once per run of them.
    uint64_t lastImage = 0;
    int32_t lastTexture = -1;
    bool textureKnown = false;  // lastTexture is lastImage's
    const Object* lastValidImage = nullptr;

    // Neighbouring images are mostly alike: one with a mapping is taken as a
    // sign that the image ahead has its mapping copies' line to read too.
    size_t imageLines = 2;

    const std::vector<Entry>& entries = GetEntries();
    for (size_t index = 0; index < entries.size(); ++index) {
        // An image reads its object's first four lines (flags, transform,
        // pivot, the bounds' point count) and its own first two or three.
        PrefetchAhead(index, 4 * kCacheLine, imageLines * kCacheLine);
        const Entry& entry = entries[index];
        auto& image = static_cast<RenderImageComponent&>(*entry.component.Get());
        GameObject& object = *entry.object.Get();
        imageLines = image.HasPlainMapping() ? 2 : 3;
        // A cleared handle keeps its id but not its pointer, so both are compared.
        const Handle<ImageAsset>& imageHandle = image.GetImage();
        if (imageHandle.Get() != lastValidImage || imageHandle.GetUniqueID() != lastImage) {
            if (!imageHandle.Valid()) {
                continue;
            }
            lastValidImage = imageHandle.Get();
            lastImage = imageHandle.GetUniqueID();
            textureKnown = false;  // asked for below, once an image of the run is drawn
        }
        image.UpdateCellMapping();
        const bool sizeChanged = image.GetBuiltFrame() < image.GetSizeChangedFrame();
        if (object.GetBoundsPointCount() == 0 || sizeChanged) {
            object.SetBounds(CentredBounds(image.GetSize()));
        }
        if (!object.GetEnabled()) {
            continue;
        }
        if (editor && object.GetBoundsPointCount() == 4) {
            Handle<RenderBoundsComponent> bounds = object.GetComponent<RenderBoundsComponent>();
            if (bounds.Valid() && bounds->GetEditMode() != RenderBoundsComponent::kImage) {
                bounds->SetEditMode(RenderBoundsComponent::kImage);
            }
        }
        const uint64_t id = image.GetUniqueID();
        RenderContext::MeshRange range = context.GetMeshRange(id, image.GetCachedMeshRange());
        int32_t offset = range.offset;
        const int32_t built = image.GetBuiltFrame();
        if (offset == -1 || sizeChanged || (image.GetNinePatch() && built < object.GetScaleChangeFrame()) ||
            built < image.GetNineSliceChangedFrame() || built < object.GetBoundsChangeFrame()) {
            offset = RebuildVertices(context, contextHandle, image, object, offset);
            range = context.GetMeshRange(id, image.GetCachedMeshRange());
        }

        const GameObject::WorldTransform world = object.GetWorldTransform();
        const Vector2 pivot = world.position + object.GetPivotOffset().Scaled(world.scale).Rotated(world.rotation);
        Mesh mesh;
        mesh.vertexOffset = offset;
        mesh.vertexCount = range.count;
        if (!textureKnown) {
            lastTexture = context.GetTextureHandle(imageHandle);
            textureKnown = true;
        }
        mesh.textureId = lastTexture;
        mesh.x = pivot.x + image.GetFrameOffset().x;
        mesh.y = pivot.y + image.GetFrameOffset().y;
        const Vector2 scale = image.GetNinePatch() ? Vector2::ONE : world.scale;
        mesh.scaleX = scale.x;
        mesh.scaleY = scale.y;
        mesh.layer = object.GetLayer();
        mesh.rotation = world.rotation;
        const Color& tint = image.GetTint();
        float alpha = tint.a * image.GetOpacity();
        if (dragging && selection->IsSelected(entry.object)) {
            alpha *= 0.5f;
        }
        mesh.tintColor[0] = tint.r;
        mesh.tintColor[1] = tint.g;
        mesh.tintColor[2] = tint.b;
        mesh.tintColor[3] = alpha;
        image.GetUVOffsetScale(mesh.uvOffsetScale);
        const uint64_t flags = object.GetFlags();
        mesh.ignoreCameraZoom = player && (flags & GameObject::kFlagIgnoreCameraZoom) != 0;
        mesh.ignoreCameraPan = player && (flags & GameObject::kFlagIgnoreCameraPan) != 0;
        mesh.blendMode = image.GetBlending();
        mesh.filterMode = image.GetFiltering();
        context.DrawMesh(mesh);
    }
}

} // namespace KS
