#pragma once

#include <cstdint>
#include <vector>

#include "core/Color.h"
#include "core/Handle.h"
#include "core/Vector2.h"
#include "render/Mesh.h"
#include "render/MeshUtils.h"
#include "render/RenderContext.h"

namespace KS {

// The editor overlays' meshes live in the root's render context under an id
// of their owner between frames; these keep the registration in step with a build.
namespace EditorMesh {

// A record drawn with the built-in white image, in stage space unless screen-fixed.
Mesh MakeRecord(RenderContext& context, int32_t layer, int32_t blendMode, const Color& colour, bool screenFixed);

// After a build into range: a new range is registered, a rewritten one
// marked changed, no vertices discard the id. Answers the range.
RenderContext::MeshRange Settle(RenderContext& context, uint64_t id, bool fresh, const RenderContext::MeshRange& range);

// Builds through a MeshUtils builder, given the in-out offset and count,
// into id's range, then settles it.
template <typename Build>
RenderContext::MeshRange Rebuild(const Handle<RenderContext>& context, uint64_t id, Build&& build)
{
    RenderContext::MeshRange range = context->GetMeshRange(id);
    const bool fresh = build(range.offset, range.count);
    return Settle(*context, id, fresh, range);
}

// Draws a registered range in stage space with the built-in white image.
void Submit(RenderContext& context, const RenderContext::MeshRange& range, int32_t layer, int32_t blendMode,
            const Color& colour, const Vector2& position, float rotation, const Vector2& scale);

// As Rebuild, for vertices made by the caller.
RenderContext::MeshRange Store(RenderContext& context, uint64_t id, const std::vector<RenderContext::Vertex>& vertices);

} // namespace EditorMesh

} // namespace KS
