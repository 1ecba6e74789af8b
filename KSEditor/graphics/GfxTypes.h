#pragma once

#include <cstddef>
#include <cstdint>

// Plain types of the graphics layer: handles, formats, state and sampler
// flags. Nothing here includes OpenGL; only the backend does.
namespace gfx {

constexpr uint16_t kInvalidHandle = UINT16_MAX;

// A handle is an index into one of the device's tables; kInvalidHandle means none.
#define KS_GFX_HANDLE(Name)                                                  \
    struct Name {                                                            \
        uint16_t idx = kInvalidHandle;                                       \
        bool Valid() const { return idx != kInvalidHandle; }                 \
        friend bool operator==(Name a, Name b) { return a.idx == b.idx; }    \
    };

KS_GFX_HANDLE(VertexBufferHandle)
KS_GFX_HANDLE(DynamicVertexBufferHandle)
KS_GFX_HANDLE(IndexBufferHandle)
KS_GFX_HANDLE(DynamicIndexBufferHandle)
KS_GFX_HANDLE(TextureHandle)
KS_GFX_HANDLE(FrameBufferHandle)
KS_GFX_HANDLE(ShaderHandle)
KS_GFX_HANDLE(ProgramHandle)
KS_GFX_HANDLE(UniformHandle)

#undef KS_GFX_HANDLE

using ViewId = uint16_t;

enum class TextureFormat : uint8_t {
    RGBA8,
    BGRA8,   // uploaded from B, G, R, A bytes; stored and read back as RGBA8
    A8,      // stored as one red channel; sampled as (0, 0, 0, value)
    RGB8,    // stored as RGBA8; sampled with alpha 1
    RGBA32F,
};

// Bytes one pixel of the format takes in memory handed to or read from the layer.
uint32_t BytesPerPixel(TextureFormat format);

enum class ShaderStage : uint8_t { Vertex, Fragment };

enum class UniformType : uint8_t { Sampler, Vec4, Mat4 };

enum class ViewMode : uint8_t {
    Default,     // draws run in submission order as well; kept for callers that say so
    Sequential,
};

// Vertex attributes; each has a fixed shader input name (a_position, a_color0, a_texcoord0).
enum class Attrib : uint8_t { Position, Color0, TexCoord0, Count };

// How an attribute is stored: the engine's vertices are all floats; the UI's
// colours are four bytes read as 0..1.
enum class AttribType : uint8_t { Float, Uint8Normalized };

struct VertexLayout {
    struct Element {
        uint8_t components = 0;  // 0: attribute absent
        AttribType type = AttribType::Float;
        uint16_t offset = 0;     // bytes from the vertex start
    };
    Element elements[size_t(Attrib::Count)] = {};
    uint16_t stride = 0;  // bytes per vertex

    VertexLayout& Begin();
    VertexLayout& Add(Attrib attrib, uint8_t components, AttribType type = AttribType::Float);
    VertexLayout& End() { return *this; }
};

// Render state: write masks, blending and primitive type.
constexpr uint64_t kStateWriteR = 1u << 0;
constexpr uint64_t kStateWriteG = 1u << 1;
constexpr uint64_t kStateWriteB = 1u << 2;
constexpr uint64_t kStateWriteA = 1u << 3;
constexpr uint64_t kStateWriteRGB = kStateWriteR | kStateWriteG | kStateWriteB;
constexpr uint64_t kStateWriteRGBA = kStateWriteRGB | kStateWriteA;
constexpr uint64_t kStatePtTriStrip = 1u << 4;

enum class BlendFactor : uint8_t {
    None = 0,  // blending off
    Zero,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DstAlpha,
    InvDstAlpha,
    DstColor,
    InvDstColor,
};

enum class BlendEquation : uint8_t { Add = 0, Sub, RevSub, Min, Max };

constexpr int kStateBlendShift = 8;           // four factors of 4 bits each
constexpr int kStateBlendEquationShift = 24;  // two equations of 3 bits each

constexpr uint64_t StateBlendFuncSeparate(BlendFactor srcRGB, BlendFactor dstRGB, BlendFactor srcA, BlendFactor dstA)
{
    return (uint64_t(srcRGB) | uint64_t(dstRGB) << 4 | uint64_t(srcA) << 8 | uint64_t(dstA) << 12) << kStateBlendShift;
}

constexpr uint64_t StateBlendFunc(BlendFactor src, BlendFactor dst)
{
    return StateBlendFuncSeparate(src, dst, src, dst);
}

constexpr uint64_t StateBlendEquationSeparate(BlendEquation rgb, BlendEquation alpha)
{
    return (uint64_t(rgb) | uint64_t(alpha) << 3) << kStateBlendEquationShift;
}

// Sampler flags; 0 is linear filtering with wrapping.
constexpr uint32_t kSamplerUClamp = 1u << 0;
constexpr uint32_t kSamplerVClamp = 1u << 1;
constexpr uint32_t kSamplerMinPoint = 1u << 2;
constexpr uint32_t kSamplerMagPoint = 1u << 3;
constexpr uint32_t kSamplerMipPoint = 1u << 4;
constexpr uint32_t kSamplerPoint = kSamplerMinPoint | kSamplerMagPoint | kSamplerMipPoint;
constexpr uint32_t kSamplerClamp = kSamplerUClamp | kSamplerVClamp;

// Passing this for the sampler flags of a draw samples with the texture's own.
constexpr uint32_t kSamplerFromTexture = UINT32_MAX;

// Creation flags of textures and frame buffers; the low 32 bits are the
// texture's own sampler flags.
constexpr uint64_t kTextureRenderTarget = 1ull << 32;
constexpr uint64_t kTextureReadBack = 1ull << 33;
constexpr uint64_t kTextureBlitDestination = 1ull << 34;

// Buffer creation flags.
constexpr uint16_t kBufferAllowResize = 1u << 0;

// View clear flags.
constexpr uint16_t kClearColor = 1u << 0;
constexpr uint16_t kClearDepth = 1u << 1;
constexpr uint16_t kClearStencil = 1u << 2;

struct Caps {
    bool originBottomLeft = true;   // frame-buffer row 0 is the bottom row
    bool homogeneousDepth = true;   // clip-space depth runs from -1 to 1
    bool instancing = true;
    uint32_t maxViews = 0;          // highest usable view id + 1
};

// Timings of the last frame; a frequency of 0 means the timing is not measured.
struct Stats {
    int64_t cpuTimeFrame = 0;
    int64_t cpuTimerFreq = 0;
    int64_t gpuTimeBegin = 0;
    int64_t gpuTimeEnd = 0;
    int64_t gpuTimerFreq = 0;
    int64_t waitRender = 0;
    int64_t waitSubmit = 0;
    uint32_t numDraw = 0;
    uint32_t numViews = 0;  // views that ran
};

struct TextureInfo {
    TextureFormat format = TextureFormat::RGBA8;
    uint32_t storageSize = 0;  // bytes of all layers and mips
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t numMips = 1;
};

// Per-frame vertex or index memory; valid until the frame it was taken in ends.
struct TransientVertexBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;         // bytes
    uint32_t startVertex = 0;  // first vertex inside its chunk
    uint16_t stride = 0;
    uint16_t chunk = kInvalidHandle;
    VertexLayout layout;
};

struct TransientIndexBuffer {
    uint8_t* data = nullptr;  // 16-bit indices
    uint32_t size = 0;
    uint32_t startIndex = 0;
    uint16_t chunk = kInvalidHandle;
};

struct InstanceDataBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t offset = 0;  // bytes inside its chunk
    uint32_t num = 0;
    uint16_t stride = 0;
    uint16_t chunk = kInvalidHandle;
};

} // namespace gfx
