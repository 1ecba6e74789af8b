#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {

// Memory for one frame's transient vertices, indices or instance data, in
// chunks that never move while the frame is recorded, so pointers handed out
// stay valid. Reset at the end of every frame; the chunks are kept.
class TransientArena {
public:
    static constexpr uint32_t kChunkBytes = 4u << 20;
    static constexpr uint64_t kFrameLimitBytes = 256u << 20;  // per frame, so a runaway caller fails instead of swapping

    struct Allocation {
        uint8_t* data = nullptr;
        uint16_t chunk = 0;
        uint32_t offset = 0;  // bytes into the chunk, a multiple of the alignment asked for
    };

    // False when the frame's limit would be passed.
    bool Allocate(uint32_t bytes, uint32_t alignment, Allocation& out);
    // Keeps the first kept bytes of an allocation of bytes and gives the rest
    // back, when nothing was allocated after it in its chunk; else keeps it all.
    void Shrink(const Allocation& allocation, uint32_t bytes, uint32_t kept);
    // Bytes one more allocation of that alignment could still take.
    uint64_t Available() const { return kFrameLimitBytes - mUsedBytes; }
    void Reset();

    size_t ChunkCount() const { return mChunks.size(); }
    const uint8_t* ChunkData(size_t chunk) const { return mChunks[chunk].bytes.get(); }
    uint32_t ChunkUsed(size_t chunk) const { return mChunks[chunk].used; }

private:
    struct Chunk {
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t capacity = 0;
        uint32_t used = 0;
    };
    std::vector<Chunk> mChunks;
    size_t mCurrent = 0;
    uint64_t mUsedBytes = 0;
};

} // namespace gfx
