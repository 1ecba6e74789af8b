/*
 * Puts overlay vertices into the render context's vertex buffer and draws them from there. Store
 * reuses or finds a range for an id, copies the vertices in and hands the range to Settle, which
 * registers, marks or discards it. Submit later fills a record from MakeRecord with that range and
 * draws it.
 */
#include "editor/EditorMesh.h"

#include <cstring>

#include "core/Color.h"
#include "render/Mesh.h"

namespace KS {

namespace EditorMesh {

Mesh MakeRecord(RenderContext& context, int32_t layer, int32_t blendMode, const Color& colour, bool screenFixed)
{
    Mesh record = MeshUtils::TintedRecord(-1, 0, context.GetTextureHandle(context.GetWhiteImage()), layer, colour);
    record.ignoreCameraZoom = screenFixed;
    record.ignoreCameraPan = screenFixed;
    record.blendMode = blendMode;
    return record;
}

void Submit(RenderContext& context, const RenderContext::MeshRange& range, int32_t layer, int32_t blendMode,
            const Color& colour, const Vector2& position, float rotation, const Vector2& scale)
{
    // A range without an offset or vertices draws nothing, so callers need not test it first.
    if (range.offset < 0 || range.count <= 0) {
        return;
    }
    Mesh record = MakeRecord(context, layer, blendMode, colour, false);
    record.vertexOffset = range.offset;
    record.vertexCount = range.count;
    record.x = position.x;
    record.y = position.y;
    record.rotation = rotation;
    record.scaleX = scale.x;
    record.scaleY = scale.y;
    context.DrawMesh(record);
}

RenderContext::MeshRange Settle(RenderContext& context, uint64_t id, bool fresh, const RenderContext::MeshRange& range)
{
    if (range.offset < 0 || range.count <= 0) {
        context.DiscardMesh(id);
        return {};
    }
    if (fresh) {
        context.RegisterMesh(id, range.offset, range.count);
    } else {
        context.MarkVertexRangeChanged(range.offset, range.count);
    }
    return range;
}

RenderContext::MeshRange Store(RenderContext& context, uint64_t id, const std::vector<RenderContext::Vertex>& vertices)
{
    const int32_t count = int32_t(vertices.size());
    RenderContext::MeshRange range = context.GetMeshRange(id);
    // Only an equal count is rewritten in place: an id holding 6 vertices keeps its range for 6
    // new ones and gets another for 9.
    const bool fresh = range.offset < 0 || range.count != count;
    if (count == 0) {
        return Settle(context, id, fresh, {});
    }
    if (fresh) {
        range.offset = context.FindFreeVertexOffset(count);
        if (range.offset < 0) {
            range.offset = context.AllocateVerts(count);
        }
        range.count = count;
    }
    // The buffer's address is asked for after any allocation, so it is never one from before
    // AllocateVerts.
    std::memcpy(context.GetVertices() + range.offset, vertices.data(), vertices.size() * sizeof(RenderContext::Vertex));
    return Settle(context, id, fresh, range);
}

} // namespace EditorMesh

} // namespace KS
