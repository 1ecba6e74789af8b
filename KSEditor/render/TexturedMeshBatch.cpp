/*
 * Gathers meshes that share a key and writes their placed vertices, eight floats each, into one
 * buffer. Begin decides whether a run goes on, Add appends, and Write places the entries in the
 * order they were added; turned meshes take the slower path defined here.
 */
#include "render/TexturedMeshBatch.h"

#include <cmath>

#include "render/Mesh.h"

namespace KS {

namespace {

// A placed vertex's texture coordinate and colour, as the mesh program maps and tints them.
inline void MapAndTint(const float* in, const float* uv, const float* tint, float* out)
{
    out[2] = in[2] * uv[2] + uv[0];
    out[3] = in[3] * uv[3] + uv[1];
    out[4] = in[4] * tint[0];
    out[5] = in[5] * tint[1];
    out[6] = in[6] * tint[2];
    out[7] = in[7] * tint[3];
}

} // namespace

bool TexturedMeshBatch::Begin(const Key& key)
{
    // An empty batch starts a run even when the key matches, which is why Clear can leave mKey as
    // it is.
    if (!mEntries.empty() && key == mKey) {
        return false;
    }
    mEntries.clear();
    mVertexCount = 0;
    mKey = key;
    return true;
}

// The caller provides room for VertexCount() * 8 floats in out.
void TexturedMeshBatch::Write(const float* vertices, float* out) const
{
    for (const Entry& entry : mEntries) {
        out = Place(entry, vertices, out);
    }
}

float* TexturedMeshBatch::PlaceTurned(const Entry& entry, const float* in, float* out)
{
    const Mesh& mesh = *entry.mesh;
    const float* scale = entry.resolutionScale;
    const float* origin = entry.originRotation;
    // Degrees to radians. At 90, the scaled point (1, 0) lands at (0, -1) from the origin.
    const float angle = origin[2] * 0.017453292f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int32_t vertex = 0; vertex < mesh.vertexCount; ++vertex, in += 8, out += 8) {
        float x = in[0] * scale[2];
        float y = in[1] * scale[3];
        out[0] = x * c + y * s + origin[0];
        out[1] = -x * s + y * c + origin[1];
        MapAndTint(in, mesh.uvOffsetScale, mesh.tintColor, out);
    }
    return out;
}

void TexturedMeshBatch::Clear()
{
    mEntries.clear();
    mVertexCount = 0;
}

} // namespace KS
