#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/GfxTypes.h"

// What the device records during a frame and the backend runs at its end.
namespace gfx {

enum class BufferKind : uint8_t { None, Static, Dynamic, Transient };

struct Rect {
    uint16_t x = 0, y = 0, width = 0, height = 0;  // y counts from the top, as callers think of images
};

// Settings of one view; they persist from frame to frame until changed.
struct ViewSettings {
    FrameBufferHandle frameBuffer;  // invalid: the back buffer
    Rect rect;
    Rect scissor;  // width or height 0: no scissor
    uint16_t clearFlags = 0;
    uint32_t clearRgba = 0;  // 0xRRGGBBAA
    float clearDepth = 1.0f;
    uint8_t clearStencil = 0;
    ViewMode mode = ViewMode::Default;
    bool hasTransform = false;
    float view[16] = {};
    float proj[16] = {};
    std::string name;
};

struct VertexStream {
    BufferKind kind = BufferKind::None;
    uint16_t index = kInvalidHandle;  // handle index, or transient chunk
    uint32_t start = 0;               // first vertex (transient: inside the chunk)
    uint32_t count = 0;
    VertexLayout layout;
};

struct IndexStream {
    BufferKind kind = BufferKind::None;
    uint16_t index = kInvalidHandle;
    uint32_t start = 0;
    uint32_t count = 0;
};

struct InstanceStream {
    BufferKind kind = BufferKind::None;
    uint16_t index = kInvalidHandle;
    uint32_t offset = 0;  // bytes
    uint32_t count = 0;
    uint16_t stride = 0;
};

constexpr int kMaxTextureStages = 4;

struct TextureBinding {
    uint16_t texture = kInvalidHandle;
    uint16_t sampler = kInvalidHandle;  // the sampler uniform
    uint32_t flags = 0;
};

struct UniformWrite {
    uint16_t uniform = 0;
    uint16_t count = 0;       // elements
    uint32_t firstFloat = 0;  // into the frame's uniform floats
};

struct DrawCall {
    uint64_t state = 0;
    uint16_t program = kInvalidHandle;
    VertexStream vertices;
    IndexStream indices;
    InstanceStream instances;
    TextureBinding textures[kMaxTextureStages];
    uint32_t firstUniformWrite = 0;
    uint32_t uniformWriteCount = 0;
    Rect scissor;                       // width or height 0: the view's scissor only
    uint32_t transform = UINT32_MAX;    // into the frame's matrices; none: identity
};

struct BlitCall {
    uint16_t destination = kInvalidHandle;  // texture
    uint16_t source = kInvalidHandle;       // texture
    uint16_t dx = 0, dy = 0, sx = 0, sy = 0, width = 0, height = 0;
};

// One view's share of the frame.
struct ViewWork {
    std::vector<DrawCall> draws;
    std::vector<BlitCall> blits;
    bool touched = false;
};

struct ReadRequest {
    uint16_t texture = kInvalidHandle;
    void* data = nullptr;
    uint8_t mip = 0;
};

} // namespace gfx
