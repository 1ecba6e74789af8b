#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/FrameRecord.h"
#include "graphics/GfxTypes.h"
#include "graphics/TransientArena.h"

namespace gfx {

struct UniformInfo {
    std::string name;
    UniformType type = UniformType::Vec4;
    uint16_t count = 1;
    uint32_t firstFloat = 0;  // into the device's uniform values
    uint16_t references = 0;  // creations of the name not yet destroyed
};

// Everything one frame hands the backend to run.
struct FrameInput {
    const std::vector<ViewSettings>* settings = nullptr;
    std::vector<ViewWork>* work = nullptr;
    const std::vector<ViewId>* order = nullptr;  // views in the order they run
    const std::vector<UniformInfo>* uniforms = nullptr;
    std::vector<float>* uniformValues = nullptr;  // current value of every uniform, changed by the writes
    const std::vector<UniformWrite>* writes = nullptr;
    const std::vector<float>* writeFloats = nullptr;
    const std::vector<float>* matrices = nullptr;  // 16 floats each
    const TransientArena* transientVertices = nullptr;
    const TransientArena* transientIndices = nullptr;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    // The views drawing into this frame buffer draw into the back buffer instead.
    FrameBufferHandle drawnOnBackBuffer;
    // This frame buffer's image is copied onto the back buffer once every view has run.
    FrameBufferHandle copiedToBackBuffer;
};

// The one place that calls OpenGL (3.3 core). It owns the GL objects behind
// the device's handles, indexed by the handles' indices, and runs a recorded
// frame. Calls need the device's context current.
class GLBackend {
public:
    enum class BufferTable : uint8_t { Vertex, DynamicVertex, Index, DynamicIndex, Count };

    bool Init();
    void Shutdown();

    void CreateBuffer(BufferTable table, uint16_t index, const void* data, uint32_t bytes, const VertexLayout& layout,
                      bool resizable);
    // Grows a resizable buffer to hold the write; a write past a fixed buffer's end is cut off.
    void UpdateBuffer(BufferTable table, uint16_t index, uint32_t offset, const void* data, uint32_t bytes);
    void DestroyBuffer(BufferTable table, uint16_t index);
    uint32_t BufferSize(BufferTable table, uint16_t index) const;

    void CreateTexture(uint16_t index, uint16_t width, uint16_t height, uint8_t mips, TextureFormat format);
    // pitch: bytes per source row, 0 for tightly packed rows.
    void UpdateTexture(uint16_t index, uint8_t mip, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                       const void* data, uint32_t pitch);
    void DestroyTexture(uint16_t index);
    void ReadTexture(uint16_t index, uint8_t mip, void* data);

    // False when GL finds the texture unusable as a colour target.
    bool CreateFrameBuffer(uint16_t index, uint16_t texture);
    void DestroyFrameBuffer(uint16_t index);

    // False, with the compiler's words in error, when the source does not compile.
    bool CreateShader(uint16_t index, ShaderStage stage, const char* source, uint32_t length, std::string& error);
    void DestroyShader(uint16_t index);
    bool CreateProgram(uint16_t index, uint16_t vertex, uint16_t fragment, std::string& error);
    void DestroyProgram(uint16_t index);

    // Runs the frame's views in order; answers the number of draws made.
    uint32_t Execute(const FrameInput& frame);
    // GPU timestamps, in nanoseconds, of the start and end of the latest
    // frame whose timing the GPU has reported (a frame or a few behind);
    // false until one has.
    bool LatestGpuTimes(int64_t& begin, int64_t& end) const;

private:
    struct Buffer {
        unsigned name = 0;
        uint32_t bytes = 0;
        bool resizable = false;
        VertexLayout layout;
    };
    struct Texture {
        unsigned name = 0;
        TextureFormat format = TextureFormat::RGBA8;
        uint16_t width = 0, height = 0;
        uint8_t mips = 1;
        int uploadedLevels = 0;  // levels 0 .. uploadedLevels - 1 hold pixels; sampling stops there
    };
    struct FrameBuffer {
        unsigned name = 0;
        uint16_t texture = kInvalidHandle;
    };
    struct ProgramUniform {
        uint16_t uniform;
        int location;
    };
    struct Program {
        unsigned name = 0;
        size_t boundUniformCount = SIZE_MAX;  // size of the uniform table the list below was built against
        std::vector<ProgramUniform> uniforms;
        int modelViewProj = -1, viewProj = -1, model = -1, view = -1, proj = -1;
    };

    Buffer* FindBuffer(BufferTable table, uint16_t index);
    unsigned SamplerFor(uint32_t flags);
    void BindProgramUniforms(Program& program, const std::vector<UniformInfo>& uniforms);
    void RunView(const FrameInput& frame, ViewId id, uint32_t& draws);
    // The frame's copiedToBackBuffer onto the back buffer, rows as they are.
    void CopyToBackBuffer(const FrameInput& frame);
    void RunBlit(const BlitCall& blit);
    void ApplyState(uint64_t state);
    void BindVertexStreams(const DrawCall& draw);
    void Draw(const DrawCall& draw, const FrameInput& frame, const float* viewProj, const float* view, const float* proj,
              int targetHeight, const Rect& viewScissor);
    void UploadTransients(const TransientArena& arena, std::vector<unsigned>& buffers, unsigned target);
    // Takes the timings the GPU has finished; with wait, the oldest one in any case.
    void CollectGpuTimes(bool wait);

    std::vector<Buffer> mBuffers[size_t(BufferTable::Count)];
    std::vector<Texture> mTextures;
    std::vector<FrameBuffer> mFrameBuffers;
    std::vector<unsigned> mShaders;
    std::vector<uint8_t> mShaderStages;
    std::vector<Program> mPrograms;
    std::unordered_map<uint32_t, unsigned> mSamplers;
    std::vector<unsigned> mTransientVertexBuffers;  // one per arena chunk
    std::vector<unsigned> mTransientIndexBuffers;
    unsigned mVertexArray = 0;
    unsigned mBlitRead = 0, mBlitDraw = 0;
    // What the vertex array holds, so a run of draws from one buffer binds it once.
    unsigned mBoundVertexBuffer = 0;
    uint32_t mBoundVertexOffset = UINT32_MAX;
    VertexLayout mBoundLayout;
    bool mBoundInstances = false;
    uint64_t mAppliedState = UINT64_MAX;

    // Timestamp queries of the frames in flight, a ring: start and end of each.
    static constexpr size_t kTimedFrames = 4;
    unsigned mTimeQueries[kTimedFrames][2] = {};
    uint64_t mTimedIssued = 0;  // frames whose queries were issued
    uint64_t mTimedRead = 0;    // of those, frames whose results were read
    int64_t mGpuBegin = 0, mGpuEnd = 0;
};

} // namespace gfx
