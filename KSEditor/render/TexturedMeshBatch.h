#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // Four floats in one vector register.
    typedef float Lanes __attribute__((vector_size(16)));
    // The camera as records see it: a record's origin is (position + pan) *
    // zoom + offset, its scale its scale times the zoom. Lanes: origin x and
    // y, then scale x and y; -0 adds nothing to any float.
    struct View {
        Lanes pan = {0.0f, 0.0f, -0.0f, -0.0f};
        Lanes zoom = {1.0f, 1.0f, 1.0f, 1.0f};
        Lanes offset = {0.0f, 0.0f, -0.0f, -0.0f};
    };
    static View MakeView(float zoom, float panX, float panY, float offsetX, float offsetY)
    {
        View view;
        view.pan = Lanes{panX, panY, -0.0f, -0.0f};
        view.zoom = Lanes{zoom, zoom, zoom, zoom};
        view.offset = Lanes{offsetX, offsetY, -0.0f, -0.0f};
        return view;
    }
    // The record's origin and scale in stage units, the mesh program's uniforms.
    static Lanes OriginAndScale(const Mesh& mesh, const View& view)
    {
        static_assert(offsetof(Mesh, y) == offsetof(Mesh, x) + 4 && offsetof(Mesh, scaleX) == offsetof(Mesh, x) + 8 &&
                      offsetof(Mesh, scaleY) == offsetof(Mesh, x) + 12);
        return (Load(&mesh.x) + view.pan) * view.zoom + view.offset;
    }

    // Writes one entry's vertices as Write does; answers the end of what it
    // wrote. Inline for the unturned: a long run places most records here.
    static float* Place(const Entry& entry, const float* vertices, float* out)
    {
        const float* origin = entry.originRotation;
        if (origin[2] != 0.0f) {
            return PlaceTurned(entry, vertices + size_t(entry.mesh->vertexOffset) * 8, out);
        }
        const float* scale = entry.resolutionScale;
        return PlaceUnturned(*entry.mesh, vertices, Lanes{origin[0], origin[1], scale[2], scale[3]}, out);
    }

    // An unturned mesh's vertices, scaled and moved by originAndScale in stage
    // units, tinted and UV-mapped; answers the end of what it wrote.
    static float* PlaceUnturned(const Mesh& mesh, const float* vertices, Lanes originAndScale, float* out)
    {
        // The mesh program's arithmetic, in the same order, in float: x * 1 +
        // y * 0 is x, so an unturned vertex skips the turn, and then position
        // and texture coordinate are a product and a sum each, the colour a product.
        const Lanes uv = Load(mesh.uvOffsetScale);
        const Lanes factor = __builtin_shufflevector(originAndScale, uv, 2, 3, 6, 7);
        const Lanes offset = __builtin_shufflevector(originAndScale, uv, 0, 1, 4, 5);
        const Lanes tint = Load(mesh.tintColor);
        const float* in = vertices + size_t(mesh.vertexOffset) * 8;
        const int32_t count = mesh.vertexCount;
        if (count == 6) {
            // A quad, the usual mesh: its loop unrolled.
            PlaceVertices(in, factor, offset, tint, 6, out);
        } else {
            PlaceVertices(in, factor, offset, tint, count, out);
        }
        return out + size_t(count) * 8;
    }

private:
    static Lanes Load(const float* from)
    {
        Lanes lanes;
        std::memcpy(&lanes, from, sizeof(lanes));
        return lanes;
    }
    static float* PlaceTurned(const Entry& entry, const float* in, float* out);
    static void PlaceVertices(const float* in, Lanes factor, Lanes offset, Lanes tint, int32_t count, float* out)
    {
        for (int32_t vertex = 0; vertex < count; ++vertex, in += 8, out += 8) {
            const Lanes placed = Load(in) * factor + offset;
            const Lanes tinted = Load(in + 4) * tint;
            std::memcpy(out, &placed, sizeof(placed));
            std::memcpy(out + 4, &tinted, sizeof(tinted));
        }
    }

    Key mKey;
    std::vector<Entry> mEntries;
    uint32_t mVertexCount = 0;
};

} // namespace KS
