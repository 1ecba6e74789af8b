#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/FrameRecord.h"
#include "graphics/GLBackend.h"
#include "graphics/GfxTypes.h"
#include "graphics/HandleAllocator.h"
#include "graphics/TransientArena.h"

namespace gfx {

class GLContext;

// The graphics layer: resources behind handles, views whose settings persist
// across frames, and draw calls recorded into views that run at the end of
// the frame in the views' order, each view's draws in submission order.
// Views are not limited in number beyond their 16-bit id. Main thread only.
class GraphicsDevice {
public:
    using LogFunction = void (*)(const char* line);

    // False, with the reason logged, when the context is not an OpenGL 3.3 core one.
    bool Init(GLContext* context, LogFunction logError);
    void Shutdown();
    bool Initialized() const { return mContext != nullptr; }

    const Caps& GetCaps() const { return mCaps; }
    const Stats& GetStats() const { return mStats; }

    // Buffers. Sizes are in bytes; vertex starts count vertices.
    VertexBufferHandle CreateVertexBuffer(const void* data, uint32_t bytes, const VertexLayout& layout);
    DynamicVertexBufferHandle CreateDynamicVertexBuffer(uint32_t vertices, const VertexLayout& layout, uint16_t flags);
    void Update(DynamicVertexBufferHandle handle, uint32_t startVertex, const void* data, uint32_t bytes);
    IndexBufferHandle CreateIndexBuffer(const uint16_t* indices, uint32_t count);
    DynamicIndexBufferHandle CreateDynamicIndexBuffer(uint32_t indices, uint16_t flags);
    void Update(DynamicIndexBufferHandle handle, uint32_t startIndex, const uint16_t* indices, uint32_t count);
    void Destroy(VertexBufferHandle handle);
    void Destroy(DynamicVertexBufferHandle handle);
    void Destroy(IndexBufferHandle handle);
    void Destroy(DynamicIndexBufferHandle handle);

    // Transient memory lives until the end of the frame it was taken in.
    uint32_t GetAvailTransientVertexBuffer(uint32_t vertices, const VertexLayout& layout) const;
    uint32_t GetAvailTransientIndexBuffer(uint32_t indices) const;
    bool AllocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t vertices, const VertexLayout& layout);
    // Keeps the buffer's first vertices and gives the rest back for later
    // allocations of the frame; the room stays taken when one came after it.
    void ShrinkTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t vertices);
    bool AllocTransientIndexBuffer(TransientIndexBuffer* buffer, uint32_t indices);
    bool AllocInstanceDataBuffer(InstanceDataBuffer* buffer, uint32_t instances, uint16_t stride);

    // Textures. A texture with mips gets the whole chain; levels never filled
    // are not sampled, so a chain may stop early.
    TextureHandle CreateTexture2D(uint16_t width, uint16_t height, bool hasMips, uint16_t layers, TextureFormat format,
                                  uint64_t flags, const void* data = nullptr, uint32_t bytes = 0);
    // pitch: bytes per source row; UINT16_MAX for tightly packed rows.
    void UpdateTexture2D(TextureHandle handle, uint16_t layer, uint8_t mip, uint16_t x, uint16_t y, uint16_t width,
                         uint16_t height, const void* data, uint32_t bytes, uint16_t pitch = UINT16_MAX);
    // New storage of another size, mip chain or format for a live texture,
    // under the same handle; the old storage and its pixels go at once. Draws
    // recorded this frame sample the new storage, as they see an update; reads
    // queued for it are dropped, their buffers fit the old size. False for a
    // handle not live, a frame buffer's texture, or no size.
    bool ReshapeTexture2D(TextureHandle handle, uint16_t width, uint16_t height, bool hasMips, TextureFormat format);
    static void CalcTextureSize(TextureInfo& info, uint16_t width, uint16_t height, bool hasMips, uint16_t layers,
                                TextureFormat format);
    // Copies a level into data once the frame ends; answers the frame number
    // (as Frame returns it) from which data holds the pixels, 0 on failure.
    uint32_t ReadTexture(TextureHandle handle, void* data, uint8_t mip = 0);
    void Destroy(TextureHandle handle);

    FrameBufferHandle CreateFrameBuffer(uint16_t width, uint16_t height, TextureFormat format, uint64_t textureFlags);
    TextureHandle GetTexture(FrameBufferHandle handle) const;
    // Destroys the frame buffer and its texture.
    void Destroy(FrameBufferHandle handle);

    // Live handles, frame buffers' textures among the textures; destroys count once the frame ends.
    uint32_t TextureCount() const { return mTextures.Count(); }
    uint32_t FrameBufferCount() const { return mFrameBuffers.Count(); }

    // Shaders are GLSL 330 source; a failure to compile is logged and gives an invalid handle.
    ShaderHandle CreateShader(ShaderStage stage, const void* source, uint32_t bytes);
    void SetName(ShaderHandle handle, const char* name);
    ProgramHandle CreateProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders);
    void Destroy(ShaderHandle handle);
    void Destroy(ProgramHandle handle);
    // A second uniform of the same name is the same uniform; it lives until destroyed as often as created.
    UniformHandle CreateUniform(const char* name, UniformType type, uint16_t count = 1);
    void Destroy(UniformHandle handle);

    // View settings persist until changed. Rectangles count y from the top.
    void SetViewName(ViewId view, const char* name);
    void SetViewRect(ViewId view, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    void SetViewScissor(ViewId view, uint16_t x = 0, uint16_t y = 0, uint16_t width = 0, uint16_t height = 0);
    void SetViewClear(ViewId view, uint16_t flags, uint32_t rgba = 0x000000ff, float depth = 1.0f, uint8_t stencil = 0);
    void SetViewMode(ViewId view, ViewMode mode);
    void SetViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer);
    // Column-major matrices; null for identity.
    void SetViewTransform(ViewId view, const float* viewMatrix, const float* projection);
    // Position first + i runs view order[i]; a null order restores first .. first + count - 1.
    void SetViewOrder(ViewId first, uint16_t count, const ViewId* order);
    void Touch(ViewId view);
    const ViewSettings& GetViewSettings(ViewId view);

    // Draw state for the next Submit, which then clears it.
    void SetState(uint64_t state);
    void SetVertexBuffer(VertexBufferHandle handle, uint32_t startVertex = 0, uint32_t vertices = UINT32_MAX);
    void SetVertexBuffer(DynamicVertexBufferHandle handle, uint32_t startVertex = 0, uint32_t vertices = UINT32_MAX);
    void SetVertexBuffer(const TransientVertexBuffer* buffer, uint32_t startVertex = 0, uint32_t vertices = UINT32_MAX);
    void SetIndexBuffer(IndexBufferHandle handle, uint32_t firstIndex = 0, uint32_t indices = UINT32_MAX);
    void SetIndexBuffer(DynamicIndexBufferHandle handle, uint32_t firstIndex = 0, uint32_t indices = UINT32_MAX);
    void SetIndexBuffer(const TransientIndexBuffer* buffer, uint32_t firstIndex = 0, uint32_t indices = UINT32_MAX);
    void SetInstanceDataBuffer(const InstanceDataBuffer* buffer, uint32_t start = 0, uint32_t count = UINT32_MAX);
    // Instances read from a dynamic vertex buffer: one instance per vertex-sized record.
    void SetInstanceDataBuffer(DynamicVertexBufferHandle handle, uint32_t startVertex, uint32_t count);
    void SetTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t flags = kSamplerFromTexture);
    void SetUniform(UniformHandle handle, const void* value, uint16_t count = 1);
    void SetScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    void SetTransform(const float* matrix);
    void Submit(ViewId view, ProgramHandle program);
    // Copies a rectangle between textures before the view's draws.
    void Blit(ViewId view, TextureHandle destination, uint16_t dx, uint16_t dy, TextureHandle source, uint16_t sx,
              uint16_t sy, uint16_t width, uint16_t height);
    void Discard();
    // Shows this frame's image of the frame buffer on the back buffer, for
    // this frame only. When the two are as large and nothing in the frame
    // reads or blits the image's texture, the views drawing into it draw
    // straight into the back buffer and the texture keeps its last image;
    // else the image is copied onto the back buffer once every view has run.
    void PresentFrameBuffer(FrameBufferHandle frameBuffer);
    // Whether the last frame drew the presented image straight into the back buffer.
    bool PresentedStraight() const { return mPresentedStraight; }

    // Runs the frame; answers the new frame number.
    uint32_t Frame();

private:
    struct TextureRecord {
        uint16_t width = 0, height = 0;
        uint8_t mips = 1;
        TextureFormat format = TextureFormat::RGBA8;
        uint32_t samplerFlags = 0;
        bool renderTarget = false;
    };
    struct VertexBufferRecord {
        VertexLayout layout;
        uint32_t vertices = 0;
    };
    struct FrameBufferRecord {
        TextureHandle texture;
    };
    struct DestroyRequest {
        enum Kind : uint8_t { Vertex, DynamicVertex, Index, DynamicIndex, Texture, FrameBuffer, Shader, Program } kind;
        uint16_t index;
    };

    void Log(const std::string& line) const;
    ViewSettings& Settings(ViewId view);
    ViewWork& Work(ViewId view);
    void Defer(DestroyRequest::Kind kind, uint16_t index);
    HandleAllocator& AllocatorFor(DestroyRequest::Kind kind);
    void RunDestroys();
    void BuildRunOrder();
    // Whether a draw, blit or read-back of this frame uses the texture.
    bool FrameUses(TextureHandle texture) const;

    GLContext* mContext = nullptr;
    LogFunction mLogError = nullptr;
    GLBackend mBackend;
    Caps mCaps;
    Stats mStats;
    uint32_t mFrameNumber = 0;

    HandleAllocator mVertexBuffers, mDynamicVertexBuffers, mIndexBuffers, mDynamicIndexBuffers;
    HandleAllocator mTextures, mFrameBuffers, mShaders, mPrograms, mUniforms;
    std::vector<VertexBufferRecord> mVertexBufferRecords;
    std::vector<VertexBufferRecord> mDynamicVertexBufferRecords;
    std::vector<TextureRecord> mTextureRecords;
    std::vector<FrameBufferRecord> mFrameBufferRecords;
    std::vector<std::string> mShaderNames;
    struct ProgramShaders {
        uint16_t vertex = kInvalidHandle, fragment = kInvalidHandle;  // destroyed with the program; invalid: kept
    };
    std::vector<ProgramShaders> mProgramShaders;
    std::vector<UniformInfo> mUniformInfos;
    std::vector<float> mUniformValues;

    std::vector<ViewSettings> mViews;
    std::vector<ViewWork> mWork;
    std::vector<ViewId> mOrder;     // position -> view
    std::vector<ViewId> mRunOrder;  // this frame's views with work, each once
    std::vector<uint8_t> mQueued;   // per view: already in the run order

    DrawCall mPending;
    std::vector<UniformWrite> mWrites;
    std::vector<float> mWriteFloats;
    uint32_t mFirstPendingWrite = 0;
    std::vector<float> mMatrices;
    TransientArena mTransientVertices;
    TransientArena mTransientIndices;
    std::vector<ReadRequest> mReads;
    FrameBufferHandle mPresented;  // this frame's, until Frame
    bool mPresentedStraight = false;
    std::vector<DestroyRequest> mDestroys;
};

} // namespace gfx
