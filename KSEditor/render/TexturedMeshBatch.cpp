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

// Places count vertices of eight floats: each float times its factor plus its offset.
inline void PlaceUnturned(const float* __restrict in, const float (&factor)[8], const float (&offset)[8],
                          int32_t count, float* __restrict out)
{
    for (int32_t vertex = 0; vertex < count; ++vertex, in += 8, out += 8) {
        for (int32_t lane = 0; lane < 8; ++lane) {
            out[lane] = in[lane] * factor[lane] + offset[lane];
        }
    }
}

} // namespace

bool TexturedMeshBatch::Begin(const Key& key)
{
    if (!mEntries.empty() && key == mKey) {
        return false;
    }
    mEntries.clear();
    mVertexCount = 0;
    mKey = key;
    return true;
}

void TexturedMeshBatch::Add(const Entry& entry)
{
    mEntries.push_back(entry);
    mVertexCount += uint32_t(entry.mesh->vertexCount);
}

void TexturedMeshBatch::Write(const float* vertices, float* out) const
{
    for (const Entry& entry : mEntries) {
        const Mesh& mesh = *entry.mesh;
        const float* tint = mesh.tintColor;
        const float* uv = mesh.uvOffsetScale;
        const float* in = vertices + size_t(mesh.vertexOffset) * 8;
        const float* scale = entry.resolutionScale;
        const float* origin = entry.originRotation;
        // The mesh program's arithmetic, in the same order, in float. Most
        // images are not turned: x * 1 + y * 0 is x, so they skip the turn,
        // and then every float of a vertex is one product and one sum (the
        // colour's sum with 0 changes nothing), eight lanes at once.
        if (origin[2] == 0.0f) {
            const float factor[8] = {scale[2], scale[3], uv[2], uv[3], tint[0], tint[1], tint[2], tint[3]};
            const float offset[8] = {origin[0], origin[1], uv[0], uv[1], 0.0f, 0.0f, 0.0f, 0.0f};
            PlaceUnturned(in, factor, offset, mesh.vertexCount, out);
            out += size_t(mesh.vertexCount) * 8;
            continue;
        }
        const float angle = origin[2] * 0.017453292f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        for (int32_t vertex = 0; vertex < mesh.vertexCount; ++vertex, in += 8, out += 8) {
            float x = in[0] * scale[2];
            float y = in[1] * scale[3];
            out[0] = x * c + y * s + origin[0];
            out[1] = -x * s + y * c + origin[1];
            MapAndTint(in, uv, tint, out);
        }
    }
}

void TexturedMeshBatch::Clear()
{
    mEntries.clear();
    mVertexCount = 0;
}

} // namespace KS
