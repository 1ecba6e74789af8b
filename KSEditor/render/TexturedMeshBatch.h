#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/GfxTypes.h"

struct Mesh;

namespace KS {

// A run of textured meshes that differ only in their placement, tint and
// texture mapping: same view, program, texture, sampler and blend state.
// The run is drawn with one call from vertices placed on the CPU, exactly as
// the mesh program would place them, so ten thousand images cost one draw.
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
    void Add(const Entry& entry);
    // Writes the run's vertices, placed in stage units with tint and UV mapping applied.
    void Write(const float* vertices, float* out) const;
    void Clear();

private:
    Key mKey;
    std::vector<Entry> mEntries;
    uint32_t mVertexCount = 0;
};

} // namespace KS
