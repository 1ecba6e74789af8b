#include "render/TexturedMeshBatch.h"

#include <cmath>

#include "render/Mesh.h"

namespace KS {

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
        // The mesh program's arithmetic, in the same order, in float; most images are not turned.
        float angle = entry.originRotation[2] * 0.017453292f;
        float c = angle != 0.0f ? std::cos(angle) : 1.0f;
        float s = angle != 0.0f ? std::sin(angle) : 0.0f;
        const float* tint = mesh.tintColor;
        const float* uv = mesh.uvOffsetScale;
        const float* in = vertices + size_t(mesh.vertexOffset) * 8;
        for (int32_t vertex = 0; vertex < mesh.vertexCount; ++vertex, in += 8, out += 8) {
            float x = in[0] * entry.resolutionScale[2];
            float y = in[1] * entry.resolutionScale[3];
            out[0] = x * c + y * s + entry.originRotation[0];
            out[1] = -x * s + y * c + entry.originRotation[1];
            out[2] = in[2] * uv[2] + uv[0];
            out[3] = in[3] * uv[3] + uv[1];
            out[4] = in[4] * tint[0];
            out[5] = in[5] * tint[1];
            out[6] = in[6] * tint[2];
            out[7] = in[7] * tint[3];
        }
    }
}

void TexturedMeshBatch::Clear()
{
    mEntries.clear();
    mVertexCount = 0;
}

} // namespace KS
