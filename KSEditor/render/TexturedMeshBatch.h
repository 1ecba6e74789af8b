#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/GfxTypes.h"
#include "render/Mesh.h"

namespace KS {

// A run of textured meshes that differ only in their placement, tint and
// texture mapping: same view, program, texture, sampler and blend state.
// The run is drawn with one call from vertices placed on the CPU, exactly as
// the mesh program would place them, so ten thousand images cost one draw.
// The render system writes a long run a block of entries at a time.
class TexturedMeshBatch {
public:
    struct Key {
        gfx::ViewId view = 0;
        uint16_t program = gfx::kInvalidHandle;
        uint16_t texture = gfx::kInvalidHandle;
        uint32_t samplerFlags = 0;
        uint64_t state = 0;
        friend bool operator==(const Key& a, const Key& b)
        {
            return a.view == b.view && a.program == b.program && a.texture == b.texture &&
                   a.samplerFlags == b.samplerFlags && a.state == b.state;
        }
    };
    struct Entry {
        const Mesh* mesh;
        float resolutionScale[4];  // the uniforms the mesh program would get
        float originRotation[4];
    };

    bool Empty() const { return mEntries.empty(); }
    size_t Count() const { return mEntries.size(); }
    const Key& GetKey() const { return mKey; }
    const Entry& At(size_t index) const { return mEntries[index]; }
    uint32_t VertexCount() const { return mVertexCount; }

    // Starts a new run when the key differs; answers whether it did.
    bool Begin(const Key& key);
    void Add(const Entry& entry)
    {
        mEntries.push_back(entry);
        mVertexCount += uint32_t(entry.mesh->vertexCount);
    }
    // Writes the run's vertices, placed in stage units with tint and UV mapping applied.
    void Write(const float* vertices, float* out) const;
    void Clear();

    // Writes one entry's vertices as Write does; answers the end of what it
    // wrote. Inline for the unturned: a long run places most records here.
    static float* Place(const Entry& entry, const float* vertices, float* out)
    {
        const Mesh& mesh = *entry.mesh;
        const float* in = vertices + size_t(mesh.vertexOffset) * 8;
        const float* origin = entry.originRotation;
        if (origin[2] != 0.0f) {
            return PlaceTurned(entry, in, out);
        }
        // The mesh program's arithmetic, in the same order, in float: x * 1 +
        // y * 0 is x, so an unturned vertex skips the turn, and then position
        // and texture coordinate are a product and a sum each, the colour a product.
        const float* scale = entry.resolutionScale;
        const float* uv = mesh.uvOffsetScale;
        const float factor[4] = {scale[2], scale[3], uv[2], uv[3]};
        const float offset[4] = {origin[0], origin[1], uv[0], uv[1]};
        PlaceUnturned(in, factor, offset, mesh.tintColor, mesh.vertexCount, out);
        return out + size_t(mesh.vertexCount) * 8;
    }

private:
    static float* PlaceTurned(const Entry& entry, const float* in, float* out);
    static void PlaceUnturned(const float* __restrict in, const float (&factor)[4], const float (&offset)[4],
                              const float* __restrict tint, int32_t count, float* __restrict out)
    {
        for (int32_t vertex = 0; vertex < count; ++vertex, in += 8, out += 8) {
            for (int32_t lane = 0; lane < 4; ++lane) {
                out[lane] = in[lane] * factor[lane] + offset[lane];
                out[lane + 4] = in[lane + 4] * tint[lane];
            }
        }
    }

    Key mKey;
    std::vector<Entry> mEntries;
    uint32_t mVertexCount = 0;
};

} // namespace KS
